// The program runner in a real physics world with a seeded random source, an
// injected clock and a fixed frame factor: the path ends, turning back, the
// walking player in the way, the rotor wash, swimming, the frame factor, the
// vehicle drive states and a broken link.
#include "actor_record.h"
#include "actor_runner.h"
#include "actor_walkers.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "mission_block.h"
#include "physics_fixture.h"
#include "player_state.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "water_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// This is the clock the runner's seam returns. Frames() adds 16 to it each frame, and tests jump
// it by 10001 to make a timed wait run out.
uint32_t sNow = 1000;

// Each test owns program actor slot 0, with collision off, a fixed rand seed, frame factor 1 and
// the clock read from sNow.
class Runner : public phystest::WorldTest {
protected:
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        srand(5);
        gFrameFactor = 1.0f;
        // The seams are cleared before 'now' is set, so no seam from an earlier test is left
        // behind.
        gProgramRunnerSeams = {};
        gProgramRunnerSeams.now = [] { return sNow; };
        sNow = 1000;
        gProgramActorCount = 1;
        a_ = &gProgramActors[0];
        // The slot is released before it is initialised, so it starts empty even when a test
        // reruns SetUp after TearDown.
        ReleaseProgramActor(a_);
        InitActorRecord(a_);
        // Collision starts off; the player-blocking, vehicle and floor-clamp tests switch it on.
        a_->collision = 0;
    }
    void TearDown() override
    {
        // This undoes every global a test may change, so that cases run in one TEST_F through
        // TearDown/SetUp start from the same state.
        ReleaseProgramActors();
        gPlayerOnFoot = 0;
        if (gPlayerBody) {
            VEK_DestroyPhysicObject(gPlayerBody);
            delete gPlayerBody;
            gPlayerBody = nullptr;
        }
        gDevMode = 0;
        // The key the wash tests hold is released and copied into the snapshot, so the next test
        // sees it up.
        VEK_KeysHandleKey(0x48, false, true);
        VEK_KeysCopyHeldToSnapshot();
        gProgramRunnerSeams = {};
        phystest::WorldTest::TearDown();
    }
    // n points 10 apart along x, a chain (prev/next clamped at the ends) or ring.
    void Line(int n, bool ring)
    {
        a_->pointCount = n;
        for (int k = 0; k < n; ++k) {
            ProgramPoint& p = a_->points[k];
            p = {};
            p.position[0] = 10.0f * k;
            // With n = 4 as a chain, point 3's next is 3 and point 0's prev is 0; as a ring, they
            // are 0 and 3.
            p.next = k + 1 < n ? k + 1 : ring ? 0 : k;
            p.prev = k > 0 ? k - 1 : ring ? n - 1 : 0;
        }
        a_->loopPath = ring;
        // The radius of 0 places the person exactly on point 0. The direction and target are then
        // forced to forward and point 1, so the walk does not depend on the random roll.
        PlaceWalkerFlares(a_, 0, 0.0f);
        a_->reverseDirection = 0;
        a_->targetPoint = n > 1 ? 1 : 0;
        a_->targetPosition[0] = a_->points[a_->targetPoint].position[0];
        a_->targetPosition[2] = 0;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the update, so a wait measured against it sees time pass in
            // that same frame.
            sNow += 16;
            UpdatePrograms(a_);
        }
    }
    ProgramActor* a_ = nullptr;
};

TEST_F(Runner, OnePointWithAPauseEntryNeverWalks)
{
    Line(1, true);
    ProgramPoint& p = a_->points[0];
    p.idleChance = 100;
    p.repeatPause = 1;
    p.animationCount = 1;
    // The second field is the clip, as the check on animation 12 below shows.
    p.animations[0] = {1, 12, 200, 400};
    int standing = 0;
    for (int i = 0; i < 2000; ++i) {
        Frames(1);
        ASSERT_NEAR(a_->person.x, 0.0f, 0.05f) << i;
        standing += a_->moving == 0;
    }
    EXPECT_GE(standing, 1999);
    EXPECT_EQ(a_->person.animation, 12);
    EXPECT_EQ(a_->finished, 0);
}

struct PathCase {
    const char* name;
    bool ring, repeat;
    bool finishes;
    float finishX;      // where a finishing actor stands
    int turnsAtLeast;   // direction changes seen
};

TEST_F(Runner, PathEnds)
{
    // On a plain chain the actor stops at point 3 (x = 30) and plays clip 7 from entry 0. With
    // repeat on a chain it turns once and finishes back at x = 0. A ring with repeat is still
    // going after 20000 frames and has turned at least 4 times.
    const PathCase cases[] = {
        {"end without repeat finishes", false, false, true, 30.0f, 0},
        {"repeat walks back once", false, true, true, 0.0f, 1},
        {"ring with repeat swings for ever", true, true, false, 0.0f, 4},
    };
    bool first = true;
    for (const PathCase& c : cases) {
        if (!first) {
            // All cases share one TEST_F, so the fixture is rebuilt between them.
            TearDown();
            SetUp();
        }
        first = false;
        Line(4, c.ring);
        a_->repeatPath = c.repeat;
        a_->points[3].animationCount = 1;
        a_->points[3].animations[0] = {1, 7, 0, 0};
        int turns = 0;
        uint8_t direction = a_->reverseDirection;
        float maxX = 0;
        for (int i = 0; i < 20000 && !a_->finished; ++i) {
            Frames(1);
            // This counts each frame on which reverseDirection differs from the frame before.
            turns += a_->reverseDirection != direction;
            direction = a_->reverseDirection;
            maxX = std::fmax(maxX, a_->person.x);
        }
        EXPECT_EQ(a_->finished != 0, c.finishes) << c.name;
        EXPECT_GE(turns, c.turnsAtLeast) << c.name;
        EXPECT_GT(maxX, 29.0f) << c.name;
        if (c.finishes) {
            EXPECT_NEAR(a_->person.x, c.finishX, 1.0f) << c.name;
            EXPECT_EQ(a_->moving, 0) << c.name;
            const float x = a_->person.x;
            // The x position must not change at all during the 100 frames after finishing.
            Frames(100);
            EXPECT_EQ(a_->person.x, x) << c.name << ": a finished actor stays";
        }
        if (c.finishes && !c.repeat)
            EXPECT_EQ(a_->person.animation, 7) << "entry 0 of the last point";
    }
}

// The player box has half-width 0.3, zero mass and sits at x = 5. The actor heading for x = 40
// must stop between 3.5 and 5. While it stands, it holds a body the player can push.
TEST_F(Runner, TheWalkingPlayerBlocksThenTheActorWalksOn)
{
    Line(2, false);
    a_->points[1].position[0] = 40;
    a_->targetPosition[0] = 40;
    a_->collision = 1;
    gPlayerBody = new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.3f, 0.9f, 0.3f)), 0.0f,
                                       phystest::Translation(5, 0, 0));
    gPlayerOnFoot = 1;
    for (int i = 0; i < 400 && a_->moving; ++i)
        Frames(1);
    ASSERT_EQ(a_->moving, 0) << "stopped in front of the player";
    EXPECT_LT(a_->person.x, 5.0f);
    EXPECT_GT(a_->person.x, 3.5f);
    EXPECT_EQ(a_->person.animation, 0) << "idle";
    ASSERT_NE(a_->body, nullptr) << "a box the player can push";
    EXPECT_TRUE(a_->body->body->getCollisionFlags() & VEK_CF_ACTOR);
    // The body is woken before its velocity is set, so Step(30) moves it along z.
    a_->body->body->activate(true);
    a_->body->body->setLinearVelocity(btVector3(0, 0, 3));
    Step(30);
    Frames(1);
    EXPECT_GT(a_->person.z, 0.5f) << "the standing person follows its pushed body";
    gPlayerOnFoot = 0;
    Frames(1);
    EXPECT_EQ(a_->body, nullptr) << "the body goes with the player";
    Frames(10);
    EXPECT_EQ(a_->moving, 0) << "the wait runs on";
    // A jump of 10001 is enough to end the wait; with 10 frames of 16 it had not ended.
    sNow += 10001;
    Frames(2);
    EXPECT_EQ(a_->moving, 1) << "walks on once the wait ran out";
}

TEST_F(Runner, TheRotorWashGivesIdleHeliAndBack)
{
    Line(1, true);
    a_->moving = 0;
    a_->pauseLoops = 1;
    a_->pauseDelay = -1;  // an entry that never ends
    SetActorAnimation(&a_->person, 0, 1);
    // Dev mode together with the held key gives the wash. Clip 22 appears only while the key is
    // held, because the pause entry never ends by itself.
    gDevMode = 1;
    VEK_KeysHandleKey(0x48, true, true);
    VEK_KeysCopyHeldToSnapshot();
    Frames(1);
    EXPECT_EQ(a_->person.animation, 22);
    VEK_KeysHandleKey(0x48, false, true);
    VEK_KeysCopyHeldToSnapshot();
    Frames(1);
    EXPECT_EQ(a_->person.animation, 0);
}

// The stretcher carriers set the farmer down (or pick him up) while the
// stopped engine's rotor still turns: they keep the set-down clip in the wash
// and go on to the wait clip the landing watches for, during the wash and
// after it.
TEST_F(Runner, CarriersKeepTheStretcherPoseInTheRotorWash)
{
    // The wash is held for 1 or 3 frames and then released for 3. Either way the carrier must
    // never take clip 22 and must end on clip 28.
    for (const bool washEndsFirst : {false, true}) {
        Line(1, true);
        a_->carryJoint = 0;
        a_->moving = 0;
        a_->finished = 1;
        a_->pauseLoops = 0;
        a_->person.animation = -1;
        SetActorAnimation(&a_->person, 26, 0);
        gDevMode = 1;
        VEK_KeysHandleKey(0x48, true, true);
        VEK_KeysCopyHeldToSnapshot();
        Frames(washEndsFirst ? 1 : 3);
        EXPECT_NE(a_->person.animation, 22) << "no ducking with the stretcher";
        VEK_KeysHandleKey(0x48, false, true);
        VEK_KeysCopyHeldToSnapshot();
        Frames(3);
        EXPECT_EQ(a_->person.animation, 28) << (washEndsFirst ? "a short wash" : "a long wash");
    }
}

TEST_F(Runner, SwimmersFloatAtTheWaterNeverBelowItsFloor)
{
    Line(1, true);
    a_->moving = 0;
    a_->pauseLoops = 1;
    a_->pauseDelay = -1;
    a_->height = 0.7f;
    SetActorAnimation(&a_->person, 6, 1);
    // At z of 0 and of 250, y is max(water height, -0.1) + 0.7, which is never below 0.6.
    for (float z : {0.0f, 250.0f}) {
        a_->person.z = z;
        Frames(1);
        const float water = std::fmax(GetWaterHeight(a_->person.x, a_->person.z), -0.1f);
        EXPECT_FLOAT_EQ(a_->person.y, water + 0.7f);
        EXPECT_GE(a_->person.y, 0.6f - 1e-5f);
    }
    SetActorAnimation(&a_->person, 0, 1);
    a_->collision = 1;
    // With collision on and clip 0, a y of -5 is raised to -0.8.
    a_->person.y = -5;
    Frames(1);
    EXPECT_FLOAT_EQ(a_->person.y, -0.8f) << "a colliding person never stands below -0.8";
}

// A heading 10 degrees off the goal turns by 10 × 0.075 = 0.75 degrees in one frame at factor 1,
// and 1.5 at factor 2. The step length doubles the same way.
TEST_F(Runner, FrameFactorTwoDoublesStepAndTurn)
{
    float moved[2], turned[2];
    for (int f = 0; f < 2; ++f) {
        if (f) {
            TearDown();
            SetUp();
        }
        Line(2, false);
        a_->points[1].position[2] = 0;
        a_->targetPosition[0] = 40, a_->targetPosition[2] = 0;
        a_->person.heading = 80.0f;  // 10 degrees off the goal (90)
        gFrameFactor = f ? 2.0f : 1.0f;
        const float x = a_->person.x, h = a_->person.heading;
        Frames(1);
        // Point 0 is at z = 0, so person.z alone is the z offset.
        moved[f] = std::hypot(a_->person.x - x, a_->person.z);
        turned[f] = a_->person.heading - h;
    }
    EXPECT_NEAR(turned[0], 10 * 0.075f, 1e-4);
    EXPECT_NEAR(turned[1], 2 * turned[0], 1e-4);
    EXPECT_GT(moved[0], 0.02f);
    EXPECT_NEAR(moved[1], 2 * moved[0], 1e-4);
}

// The message strings name drive state 2 as driving, 1 as braking and 0 as stopped. A stopped
// vehicle holds a static body until its timer runs out.
TEST_F(Runner, VehicleDrivesBrakesStopsAndDrivesOn)
{
    Line(2, true);
    a_->points[1].position[0] = 60;
    a_->targetPosition[0] = 60;
    a_->isVehicle = 1;
    a_->driveState = 2;
    a_->walkSpeed = 0.125f;
    a_->collision = 1;
    Frames(200);
    EXPECT_FLOAT_EQ(a_->vehicleSpeed, 0.125f) << "accelerates up to its speed";
    gPlayerBody = new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.3f, 0.9f, 0.3f)), 0.0f,
                                       phystest::Translation(a_->person.x + 0.5f, 0, 0));
    gPlayerOnFoot = 1;
    Frames(1);
    EXPECT_EQ(a_->driveState, 1) << "brakes for the player";
    Frames(20);
    EXPECT_EQ(a_->driveState, 0);
    EXPECT_EQ(a_->vehicleSpeed, 0.0f);
    ASSERT_NE(a_->body, nullptr) << "stands as a static body";
    gPlayerOnFoot = 0;
    Frames(1);
    EXPECT_EQ(a_->driveState, 0) << "waits out its timer";
    sNow += 10001;
    Frames(1);
    EXPECT_EQ(a_->driveState, 2);
    EXPECT_EQ(a_->body, nullptr);
}

// Link 7 points past the three points. Both a walker and a vehicle stop near point 1 (x = 10),
// finish, and then stay put for 50 frames.
TEST_F(Runner, ABrokenLinkFinishesTheActor)
{
    for (bool vehicle : {false, true}) {
        if (vehicle) {
            TearDown();
            SetUp();
        }
        Line(3, true);
        a_->points[1].next = 7;
        if (vehicle) {
            a_->isVehicle = 1;
            a_->driveState = 2;
            a_->walkSpeed = 0.125f;
        }
        for (int i = 0; i < 2000 && !a_->finished; ++i)
            Frames(1);
        EXPECT_EQ(a_->finished, 1) << vehicle;
        EXPECT_NEAR(a_->person.x, 10.0f, 1.0f) << "stops at the point with the broken link";
        const float x = a_->person.x;
        Frames(50);
        EXPECT_EQ(a_->person.x, x) << vehicle;
    }
}

// The first table maps clips 2 and 16 to 19 to mode 1, and clips 3, 20 and 21 to mode 2;
// everything else, including -1, gives mode 0.
TEST(ActorAnimations, CarryModeAndApproachClips)
{
    MissionPerson p = {};
    struct Case {
        int animation, mode;
    } modes[] = {{2, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 1}, {3, 2}, {20, 2}, {21, 2}, {0, 0}, {22, 0}, {-1, 0}};
    for (const Case& c : modes) {
        SetActorCarryMode(&p, c.animation);
        EXPECT_EQ(p.moveMode, c.mode) << c.animation;
    }
    // Leaving the wash returns to walkAnimation or runAnimation and not to the clip held before.
    // So 2 goes to 17 in the wash, and 17 comes back as 16.
    p.walkAnimation = 16, p.runAnimation = 20;
    struct Approach {
        int from;
        bool wash;
        int to;
    } approach[] = {{2, true, 17}, {16, true, 17}, {3, true, 21}, {20, true, 21}, {18, true, 19}, {0, true, 0},
                    {17, false, 16}, {21, false, 20}, {19, false, 18}, {2, false, 2}};
    for (const Approach& c : approach) {
        p.animation = c.from;
        UpdateApproachAnimation(&p, c.wash);
        EXPECT_EQ(p.animation, c.to) << c.from << (c.wash ? " in the wash" : "");
    }
}

}  // namespace
