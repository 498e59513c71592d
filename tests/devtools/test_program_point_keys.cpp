// Editing a program actor's path with the keys and the mouse at the pick
// point, and the panel's add and delete: the ring links, the selection at the
// ends of the path and after deleting point 0, the radius floor, dragging the
// whole path, and the panel refreshes that follow each change.
#include "program_point_keys.h"

#include "actor_record.h"
#include "day_lighting.h"
#include "editor_state.h"
#include "game_hooks.h"
#include "map_editor.h"
#include "mission_block.h"
#include "physics_fixture.h"
#include "player_state.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Each panel hook appends its own word and a space, so a test can compare the exact order of
// refreshes as one string, for example "points point-status programs program-status ".
std::string gRefreshes;

// Every test starts with three programs, program 1 selected with point 0 selected, a four-point
// ring and the pick at (50, 3, 60), and with every key up both before and after.
class PointKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing the keys before ResetProgramEditorKeys keeps a key left down by an earlier test
        // from being seen as held by the handler.
        memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
        ResetProgramEditorKeys();
        // With three programs, slot 1 is a valid selection; other tests set 3 or -1 to fall
        // outside this count.
        gProgramActorCount = 3;
        gSelectedProgram = 1;
        gSelectedPoint = 0;
        // The radius cases expect steps of 0.05 and 0.01 in one frame, with this factor set to 1.
        gFrameFactor = 1.0f;
        // These are the panel values a new point takes; the height 7 is used only when the program
        // does not follow the ground (raycast 0).
        gNewPointRadius = 1.5f;
        gNewPointIdle = 30;
        gNewPointReverse = 40;
        gNewPointDefaultY = 7.0f;
        // Four points at x 0, 10, 20 and 30.
        Path(4);
        // The new and moved points below land at this pick's x 50 and z 60.
        Pick(50, 3, 60);
        gRefreshes.clear();
        gRefreshPointRowHook = [] { gRefreshes += "row "; };
        gShowPointRadiusHook = [] { gRefreshes += "radius "; };
        gFillPointListHook = [] { gRefreshes += "points "; };
        gShowPointStatusHook = [] { gRefreshes += "point-status "; };
        gFillProgramListHook = [] { gRefreshes += "programs "; };
        gShowProgramStatusHook = [] { gRefreshes += "program-status "; };
    }
    void TearDown() override
    {
        memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
        // The hooks are cleared so that no later test calls into this file's recorder.
        gRefreshPointRowHook = gShowPointRadiusHook = gFillPointListHook = nullptr;
        gShowPointStatusHook = gFillProgramListHook = gShowProgramStatusHook = nullptr;
        gProgramActorCount = 0;
        gSelectedProgram = 0;
        gSelectedPoint = 0;
    }
    // The fixture always builds paths in slot 1, so a refused add on another program shows up as
    // an unchanged count here.
    static ProgramActor& Program() { return gProgramActors[1]; }
    // n points on a line, x = 10 i, z = i, radius 1, linked as a ring.
    static void Path(int n)
    {
        ProgramActor& a = Program();
        // Every slot is zeroed, including those past n, so a test sees only what it set itself in
        // the unused slots.
        memset(a.points, 0, sizeof a.points);
        a.pointCount = n;
        a.raycast = 0;
        for (int i = 0; i < n; ++i) {
            ProgramPoint& p = a.points[i];
            p.position[0] = 10.0f * (float)i;
            p.position[1] = 1.0f;
            p.position[2] = (float)i;
            p.radius = 1.0f;
            // The links wrap: with n 4, point 3's next is 0 and point 0's prev is 3. With n 0 the
            // loop does not run, so there is no modulo by zero.
            p.next = (i + 1) % n;
            p.prev = (i + n - 1) % n;
        }
    }
    static void Pick(float x, float y, float z)
    {
        gEditorPickPoint[0] = x;
        gEditorPickPoint[1] = y;
        gEditorPickPoint[2] = z;
        gEditorPickPoint[3] = 1;
    }
    // One frame of the key handler with exactly these keys held.
    static void Frame(std::initializer_list<int> down)
    {
        // Keys missing from the list count as released in this frame, and the once-per-press
        // checks rely on that.
        memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
        for (int k : down)
            VEK_KEY_DOWN[k] = 1;
        UpdateProgramEditorKeys();
    }
    static void ExpectRing()
    {
        const ProgramActor& a = Program();
        for (int i = 0; i < a.pointCount; ++i) {
            // The links must match the array order, so after an insert or a delete every link has
            // to be renumbered, not just spliced.
            EXPECT_EQ(a.points[i].next, i + 1 < a.pointCount ? i + 1 : 0) << i;
            EXPECT_EQ(a.points[i].prev, i > 0 ? i - 1 : a.pointCount - 1) << i;
        }
    }
};

// These are indices into VEK_KEY_DOWN. kLeft and kRight are the mouse buttons, and kEquals and
// kMinus are the main-row keys, as the tests use them.
const int kLeft = 0x01, kRight = 0x02, kInsert = 0x2D, kDelete = 0x2E, kA = 0x41, kM = 0x4D;
const int kNumAdd = 0x6B, kNumSubtract = 0x6D, kRightShift = 0xA1, kEquals = 0xBB, kMinus = 0xBD;

TEST_F(PointKeys, AddingAfterTheLastPointMakesItTheLastOneOfTheRingWithThePanelDefaults)
{
    ProgramActor& a = Program();
    // Slot 4 lies past the four points, so it holds leftovers. The checks below show that Add
    // clears the animations and keeps these two fields.
    a.points[4].run = 1;  // what the slot held stays
    a.points[4].repeatPause = 1;
    a.points[4].animationCount = 3;
    a.points[4].animations[2].animation = 9;
    gSelectedPoint = 3;
    // The new point goes after the selected point 3. Its index is returned and it becomes the
    // selection.
    EXPECT_EQ(AddProgramPoint(), 4);
    EXPECT_EQ(gSelectedPoint, 4);
    ASSERT_EQ(a.pointCount, 5);
    const ProgramPoint& p = a.points[4];
    EXPECT_EQ(p.position[0], 50.0f);
    EXPECT_EQ(p.position[1], 7.0f) << "a program that does not follow the ground takes the default height";
    EXPECT_EQ(p.position[2], 60.0f);
    EXPECT_EQ(p.radius, 1.5f);
    EXPECT_EQ(p.idleChance, 30);
    EXPECT_EQ(p.reverseChance, 40);
    EXPECT_EQ(p.animationCount, 0);
    EXPECT_EQ(p.animations[2].animation, 0);
    EXPECT_EQ(p.run, 1);
    EXPECT_EQ(p.repeatPause, 1);
    EXPECT_EQ(p.next, 0);
    EXPECT_EQ(a.points[3].next, 4);
    ExpectRing();
    // The refreshes run in this order: the point list, the point status, the program list, then
    // the program status.
    EXPECT_EQ(gRefreshes, "points point-status programs program-status ");

    // In the middle: the later points move up; a ground-following program
    // takes the pick height.
    a.raycast = 1;
    // The new point is inserted at 2, so the old points 2 and 3 move to 3 and 4, and the x 50
    // point added above moves from 4 to 5.
    gSelectedPoint = 1;
    EXPECT_EQ(AddProgramPoint(), 2);
    // A ground-following program takes the pick's y of 3 instead of the default 7.
    EXPECT_EQ(a.points[2].position[1], 3.0f);
    EXPECT_EQ(a.points[3].position[0], 20.0f);
    EXPECT_EQ(a.points[5].position[0], 50.0f);
    ExpectRing();
}

TEST_F(PointKeys, AddRefusesAFullOrUnselectedProgramAndAppendsForAStaleSelection)
{
    struct Case {
        const char* what;
        int program, points, selected;
        int result, countAfter, selectedAfter;
    };
    // The columns are: the program index, the points built, the selection, the expected return,
    // the count after and the selection after. A program index of 3 equals the count and is
    // refused, as is -1; selection 9 appends at 4, selection -1 inserts at 0, and 100 points is
    // full.
    const Case cases[] = {
        {"100 points", 1, 100, 5, 0, 100, 5},
        {"program past the count", 3, 4, 0, 0, 4, 0},
        {"negative program", -1, 4, 0, 0, 4, 0},
        {"selection past the points", 1, 4, 9, 4, 5, 4},
        {"selection -1", 1, 4, -1, 0, 5, 0},
        {"no points yet", 1, 0, 6, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Path(c.points);
        gSelectedProgram = c.program;
        gSelectedPoint = c.selected;
        gRefreshes.clear();
        EXPECT_EQ(AddProgramPoint(), c.result) << c.what;
        EXPECT_EQ(Program().pointCount, c.countAfter) << c.what;
        EXPECT_EQ(gSelectedPoint, c.selectedAfter) << c.what;
        // The panel is refreshed exactly when a point was added.
        EXPECT_EQ(gRefreshes.empty(), c.countAfter == c.points) << c.what;
        if (c.countAfter > c.points) {
            EXPECT_EQ(Program().points[c.result].position[0], 50.0f) << c.what;
            ExpectRing();
        }
    }
}

TEST_F(PointKeys, AfterDeletingPointZeroNothingMovesUntilAPointIsSelectedAgain)
{
    ProgramActor& a = Program();
    gSelectedPoint = 0;
    // Deleting point 0 leaves no selection (-1) instead of moving the selection to a neighbour.
    DeleteProgramPoint();
    EXPECT_EQ(gSelectedPoint, -1);
    ASSERT_EQ(a.pointCount, 3);
    // The later points move down, so the old point 1 at x 10 is now point 0.
    EXPECT_EQ(a.points[0].position[0], 10.0f);
    ExpectRing();

    ProgramPoint before[4];
    // All four slots are copied, so the check below also covers the slot past the three points.
    memcpy(before, a.points, sizeof before);
    // With the selection at -1, none of the panel delete, Delete, Equals, M with the left button,
    // keypad add or A with the left button changes anything, and Equals does not pick a point
    // either.
    DeleteProgramPoint();  // the panel's button
    Frame({kDelete});
    Frame({kEquals});
    Frame({kM, kLeft});
    Frame({kNumAdd});
    Frame({kA, kLeft});
    EXPECT_EQ(gSelectedPoint, -1);
    EXPECT_EQ(a.pointCount, 3);
    EXPECT_EQ(memcmp(before, a.points, sizeof before), 0);

    // The right button picks the nearest point again, and the keys work.
    Pick(11, 0, 1);
    Frame({kRight});
    EXPECT_EQ(gSelectedPoint, 0);
    // Point 0 is deleted again, and the old x 20 point moves down to index 0.
    Frame({kDelete});
    EXPECT_EQ(a.pointCount, 2);
    EXPECT_EQ(a.points[0].position[0], 20.0f);
}

TEST_F(PointKeys, EqualsAndMinusWrapAtTheEndsOfThePath)
{
    gSelectedPoint = 3;
    // With four points, Equals from 3 wraps to 0 and Minus from 0 wraps to 3.
    Frame({kEquals});
    EXPECT_EQ(gSelectedPoint, 0);
    Frame({kEquals});
    EXPECT_EQ(gSelectedPoint, 0) << "held: one step per press";
    Frame({kMinus});
    EXPECT_EQ(gSelectedPoint, 3);
    // An empty frame releases Minus, so the next Minus counts as a new press.
    Frame({});
    Frame({kMinus});
    EXPECT_EQ(gSelectedPoint, 2);
}

TEST_F(PointKeys, TheRadiusGrowsAndShrinksByTheStepAndNeverDropsBelowZero)
{
    struct Case {
        float radius;
        bool fine;
        int key;
        float after;
    };
    // A normal step is 0.05 and a fine step with right shift is 0.01. The shrink of 0.02 would
    // give -0.03, so it is floored at 0, and 0 minus 0.01 stays at 0.
    const Case cases[] = {
        {0.02f, false, kNumSubtract, 0.0f},
        {1.0f, false, kNumAdd, 1.05f},
        {1.0f, true, kNumAdd, 1.01f},
        {0.0f, true, kNumSubtract, 0.0f},
    };
    for (const Case& c : cases) {
        Program().points[0].radius = c.radius;
        gRefreshes.clear();
        if (c.fine)
            Frame({c.key, kRightShift});
        else
            Frame({c.key});
        EXPECT_FLOAT_EQ(Program().points[0].radius, c.after) << c.radius;
        // A radius change refreshes only the radius display, once per frame.
        EXPECT_EQ(gRefreshes, "radius ");
    }
}

TEST_F(PointKeys, MWithTheLeftButtonMovesThePointOrWithRightShiftTheWholePath)
{
    ProgramActor& a = Program();
    gSelectedPoint = 1;
    Frame({kM});  // without the button nothing moves
    EXPECT_EQ(a.points[1].position[0], 10.0f);
    Frame({kM, kLeft});
    // The point takes the pick's x and z, 50 and 60, while its y stays at 1.
    EXPECT_EQ(a.points[1].position[0], 50.0f);
    EXPECT_EQ(a.points[1].position[1], 1.0f) << "the height stays";
    EXPECT_EQ(a.points[1].position[2], 60.0f);
    EXPECT_EQ(a.points[2].position[0], 20.0f);
    EXPECT_EQ(gRefreshes, "row ");

    Path(4);
    Pick(-5, 0, 8);
    // The whole path moves by the offset that puts the selected point 1 on the pick. That offset
    // is (-15, +7): point 1 at x 10, z 1 goes to (-5, 8), and point 3 goes to (15, 10).
    Frame({kM, kLeft, kRightShift});
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(a.points[i].position[0], 10.0f * (float)i - 15.0f) << i;
        EXPECT_FLOAT_EQ(a.points[i].position[2], (float)i + 7.0f) << i;
    }
}

TEST_F(PointKeys, ALeftButtonAddsWithAAndTheNearestPointTiesToTheLowerIndex)
{
    gSelectedPoint = 0;
    Frame({kA});
    EXPECT_EQ(Program().pointCount, 4) << "A alone adds nothing";
    Frame({kA, kLeft});
    EXPECT_EQ(Program().pointCount, 5);
    // The point is added after the selected point 0, so the new index 1 is selected.
    EXPECT_EQ(gSelectedPoint, 1);
    Frame({kA, kLeft});
    EXPECT_EQ(Program().pointCount, 5) << "once per press";

    Path(4);
    // Points 1 (10, 1) and 2 (20, 2) are each 5 in x and 0.5 in z from the pick, so the tie goes
    // to the lower index.
    Pick(15, 0, 1.5f);  // halfway between points 1 and 2
    EXPECT_EQ(FindNearestActorPathPoint(), 1);
    Pick(29, 0, 100);
    EXPECT_EQ(FindNearestActorPathPoint(), 3);
    gSelectedProgram = 5;
    // Program 5 is past the count of three, and an empty path also gives 0, the same as the index
    // of point 0.
    EXPECT_EQ(FindNearestActorPathPoint(), 0);
    gSelectedProgram = 1;
    Path(0);
    EXPECT_EQ(FindNearestActorPathPoint(), 0);
}

// This fixture runs in a physics world, which the player body below needs.
class InsertKey : public phystest::WorldTest {};

TEST_F(InsertKey, InsertPutsTheWalkingPlayerAboveThePickPoint)
{
    memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
    ResetProgramEditorKeys();
    gProgramActorCount = 0;  // no valid program: Insert works all the same
    VEK_PhysicObject player(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.3f, 0.9f, 0.3f)), 1.0f,
                            phystest::MakeMatrix(0, 1, 0, 90, 1, 2, 3));
    gPlayerBody = &player;
    gEditorPickPoint[0] = 40;
    gEditorPickPoint[1] = 5;
    gEditorPickPoint[2] = -6;
    // While the player is not on foot, Insert must leave the body where it is.
    gPlayerOnFoot = 0;
    VEK_KEY_DOWN[kInsert] = 1;
    UpdateProgramEditorKeys();
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, player.body);
    EXPECT_FLOAT_EQ(m.m[12], 1.0f) << "only while the player walks";
    // A frame with Insert released lets the next press count as new.
    VEK_KEY_DOWN[kInsert] = 0;
    UpdateProgramEditorKeys();
    gPlayerOnFoot = 1;
    VEK_KEY_DOWN[kInsert] = 1;
    UpdateProgramEditorKeys();
    VEK_GetBodyTransform(&m, player.body);
    EXPECT_FLOAT_EQ(m.m[12], 40.0f);
    // The player is placed 0.6 above the pick's y of 5.
    EXPECT_FLOAT_EQ(m.m[13], 5.6f);
    EXPECT_FLOAT_EQ(m.m[14], -6.0f);
    // Only the position changes; the rotation part of the matrix keeps the turn from MakeMatrix.
    EXPECT_NEAR(m.m[2], -1.0f, 1e-5f) << "the turn stays";
    gPlayerOnFoot = 0;
    // The pointer is cleared because the player object is destroyed when the test returns.
    gPlayerBody = nullptr;
    memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
}

}  // namespace
