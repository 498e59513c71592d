// The mission markers drawn into a recording on a real physics world: which
// target icon shows, how icons fade and bob, the ground disk under the
// helicopter and the fade it leaves for the flight, and the workstation's
// menu call.
#include "active_vehicle.h"
#include "asset_lists.h"
#include "bucket_rope.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "draw_ops.h"
#include "frame_rate.h"
#include "game_hooks.h"
#include "heli_controls.h"
#include "heli_fixture.h"
#include "input_manager.h"
#include "mission_block.h"
#include "mission_markers.h"
#include "mission_debug_spheres.h"
#include "dev_mode.h"
#include "vek_keys.h"
#include "model_lists.h"
#include "player_state.h"
#include "vehicle_physics.h"
#include "vek_actionmap.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Values returned by the test reader, indexed by binding; a test presses an action by setting its
// entry to 1.
float sActions[INPUT_ACTION_COUNT];
// SetUp binds each action a to binding a, so cell->binding indexes sActions directly.
void ReadTestAction(VEK_ActionCell* cell) { cell->value = sActions[cell->binding]; }
// Counts calls of the menu hook so a test can check that holding the action opens the menu only
// once.
int sMenuRuns = 0;

TEST(TargetIcons, FollowThePointTypePartAndWhoIsAtTheControls)
{
    struct Case {
        const char* name;
        TargetIconInput in;
        MarkerIcon icon;
    };
    // pointType, partType, actorGoal, ropeKind, walker, carOrShip, cargo, building
    const Case cases[] = {
        {"walker's goal, walking", {0, 1, 0, -1, true, false, false, false}, MARKER_TARGET},
        {"walker's goal, flying", {0, 1, 0, -1, false, false, false, false}, MARKER_NONE},
        {"put the hanging load down", {0, 4, 1, 1, false, false, true, true}, MARKER_PUT},
        {"a drive to the point", {0, 1, 1, -1, false, true, false, true}, MARKER_TARGET},
        {"a load to hook shows no icon", {0, 3, 1, -1, false, false, false, true}, MARKER_NONE},
        {"a rope part shows no icon", {0, 3, 1, 0, false, false, false, false}, MARKER_NONE},
        {"landing for the helicopter", {0, 3, 1, -1, false, false, false, false}, MARKER_LANDING},
        {"a walker at a plain point", {0, 3, 1, -1, true, false, false, false}, MARKER_TARGET},
        {"type 1 point, building, part 2", {1, 2, 1, -1, false, false, false, true}, MARKER_NONE},
        {"type 1 point, part 2, flying", {1, 2, 1, -1, false, false, false, false}, MARKER_LANDING},
        {"type 1 point, part 1, car", {1, 1, 1, -1, false, true, false, true}, MARKER_TARGET},
        {"type 1 point, part 1, flying", {1, 1, 1, -1, false, false, false, false}, MARKER_NONE},
        {"type 1 point, part 1, walker's goal", {1, 1, 0, -1, true, false, false, false}, MARKER_TARGET},
        {"type 1 point, part 3", {1, 3, 1, -1, true, false, false, false}, MARKER_NONE},
        {"point type 2", {2, 1, 0, -1, true, true, false, false}, MARKER_NONE},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE attaches the case name to any failing expectation in the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TargetIcon(c.in), c.icon);
    }
}

TEST(MarkerLooks, IconsFadeInWithDistanceAndGrowFarAway)
{
    // At distance 2 the icon is fully transparent at unit scale, at 10 its alpha is 0.75, and at
    // 250 its scale reaches 10. The door icon at 5 gets 0.75 squared. The ground fade takes 0.45
    // at height 3 and 1 at height 7.
    float a = 0, s = 0;
    MarkerIconLook(2.0f, &a, &s);
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    MarkerIconLook(10.0f, &a, &s);
    EXPECT_FLOAT_EQ(a, 0.75f);
    MarkerIconLook(250.0f, &a, &s);
    EXPECT_FLOAT_EQ(s, 10.0f);
    EXPECT_FLOAT_EQ(DoorIconOpacity(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(DoorIconOpacity(5.0f), 0.75f * 0.75f);
    EXPECT_NEAR(GroundMarkerFadeFor(3.0f, 0.0f), 0.45f, 1e-6f);
    EXPECT_FLOAT_EQ(GroundMarkerFadeFor(7.0f, 0.0f), 1.0f);
}

class MissionMarkers : public helitest::HeliTest {
protected:
    void SetUp() override
    {
        helitest::HeliTest::SetUp();
        // The input manager is replaced so the actions read sActions through ReadTestAction and
        // not through a real device.
        delete gInputManager;
        gInputManager = new VEK_ActionMap(INPUT_ACTION_COUNT, 1);
        for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
            VEK_SetActionBinding(gInputManager, a, 0, a);
            VEK_SetActionReader(gInputManager, a, 0, ReadTestAction);
            sActions[a] = 0.0f;
        }
        // Mission parts, state and marker phase are cleared so neither counts nor bob phases carry
        // over from another test.
        FreeMissionParts();
        ResetMissionState();
        gMission.active = 0;
        ResetMissionMarkers();
        gCamera = {};
        gCargoHookBody = nullptr;
        gCargoHookJoint = nullptr;
        sMenuRuns = 0;
        // The hook expects to be called with inGame 0 and with returnToMenu already set by the
        // marker code.
        gRunMenuHook = [](int32_t inGame) {
            EXPECT_EQ(inGame, 0);
            EXPECT_EQ(gMission.returnToMenu, 1);
            ++sMenuRuns;
        };
        // Distinct texture ids let a test tell from the recording which HUD icon was drawn: index
        // 1 is checked as the door icon and index 2 as the landing icon.
        for (int i = 0; i < HUD_ICON_COUNT; ++i)
            gHudIconTextures[i] = 200 + i;
        // Draw calls are recorded into rec_ and not sent to GL.
        gDrawRecording = &rec_;
    }
    void TearDown() override
    {
        gDrawRecording = nullptr;
        gRunMenuHook = nullptr;
        // Only the ground-disk test creates ground_.
        if (ground_) {
            VEK_DestroyPhysicObject(ground_);
            delete ground_;
        }
        if (gPlayerBody) {
            VEK_DestroyPhysicObject(gPlayerBody);
            delete gPlayerBody;
            gPlayerBody = nullptr;
        }
        gPlayerOnFoot = 0;
        FreeMissionParts();
        ResetMissionState();
        ClearControlledVehicles();
        helitest::HeliTest::TearDown();
    }
    void Walker(float x, float y, float z)
    {
        // A static sphere with zero mass stands in for the walker, and gPlayerOnFoot marks that
        // someone is on foot.
        gPlayerBody = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btSphereShape(0.5f), 0.0f,
                                                      phystest::Translation(x, y, z));
        gPlayerOnFoot = 1;
    }
    // One part of the type with n open targets at (0, 0, 0) for the helicopter.
    void Part(int32_t type, int32_t n)
    {
        ASSERT_TRUE(AllocateMissionParts(1));
        gMission.active = 1;
        gMission.currentPart = 0;
        MissionPart& p = gMission.parts[0];
        p.type = type;
        p.actorGoal = 1;
        p.ropeKind = -1;
        p.targetCount = n;
        for (int32_t t = 0; t < n; ++t) {
            p.targets[t].objectIndex = -1;
            // The fourth component is the size the debug sphere is drawn with, as the Y test shows
            // with 7.
            p.targets[t].point = VEK_Vec4(0, 0, 0, 5);
        }
    }
    std::vector<DrawOp> Icons() const { return rec_.Of(DRAW_OP_ICON); }
    DrawRecording rec_;
    VEK_PhysicObject* ground_ = nullptr;
};

TEST_F(MissionMarkers, TwoOpenTargetsBobTwiceAsFastAsOne)
{
    // The phase is cleared and the recording emptied between the two parts, so the second reading
    // and icon count come from the two-target draw alone.
    Part(3, 1);
    DrawMissionMarkers();
    const float one = TargetIconPhase();
    ResetMissionMarkers();
    FreeMissionParts();
    rec_.ops.clear();
    Part(3, 2);
    DrawMissionMarkers();
    EXPECT_FLOAT_EQ(TargetIconPhase(), 2.0f * one);
    EXPECT_EQ(Icons().size(), 2u);
}

TEST_F(MissionMarkers, DrawnTwiceInAFrameTheIconsBobOncePerFrame)
{
    // The cockpit view draws the markers in its own pass and again in the main one.
    Part(3, 1);
    DrawMissionMarkers();
    const float one = TargetIconPhase();
    ASSERT_GT(one, 0.0f);
    DrawMissionMarkers();
    EXPECT_FLOAT_EQ(TargetIconPhase(), one) << "the second draw of the frame";
    const std::vector<DrawOp> icons = Icons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_FLOAT_EQ(icons[0].values[3], icons[1].values[3]) << "the same bob in both draws";
    EXPECT_FLOAT_EQ(icons[0].values[1], icons[1].values[1]);
    // The frame step changes gFrameFactor, and restoring it keeps the next frame's bob step equal
    // to the first, so the phase is exactly doubled.
    const float factor = gFrameFactor;
    StepFrameRate(60.0f);
    gFrameFactor = factor;
    DrawMissionMarkers();
    EXPECT_FLOAT_EQ(TargetIconPhase(), 2.0f * one) << "the next frame bobs on";
}

TEST_F(MissionMarkers, ATargetIconIsInvisibleNearAndHalfSeenFar)
{
    Part(3, 1);
    struct Case {
        float distance;
        float alpha;
    };
    // The expected alpha at 10 and at 40 is the same 0.75 squared: past the fade-in distance the
    // target icon keeps that opacity.
    for (const Case& c : {Case{2.0f, 0.0f}, Case{10.0f, 0.75f * 0.75f}, Case{40.0f, 0.75f * 0.75f}}) {
        SCOPED_TRACE(c.distance);
        rec_.ops.clear();
        gCamera.x = c.distance;  // with no one at the controls the camera looks
        DrawMissionMarkers();
        const std::vector<DrawOp> icons = Icons();
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_FLOAT_EQ(icons[0].colour[3], c.alpha);
        // With no one at the controls a part of type 3 shows the landing icon, matching the table
        // case "landing for the helicopter".
        EXPECT_EQ(rec_.Of(DRAW_OP_TEXTURE).back().texture, gHudIconTextures[2]) << "landing";
    }
}

TEST_F(MissionMarkers, PartTypeFiveShowsIconsOnlyToTheWalker)
{
    Part(5, 1);
    // Here actorGoal is still 1 and nobody is on foot, so no icon appears; with actorGoal 0 a
    // walker 20 units away sees one.
    DrawMissionMarkers();
    EXPECT_TRUE(Icons().empty());
    gMission.parts[0].actorGoal = 0;
    Walker(20, 0, 0);
    DrawMissionMarkers();
    EXPECT_EQ(Icons().size(), 1u);
}

TEST_F(MissionMarkers, AnActiveMissionWithoutPartsShowsNothingOfAPart)
{
    gMission.active = 1;
    gMission.currentPart = 0;
    Walker(20, 0, 0);
    // The mission is active but no parts are allocated, so the draw must not take anything from a
    // part.
    DrawMissionMarkers();
    EXPECT_TRUE(Icons().empty());
}

TEST_F(MissionMarkers, TheGroundDiskFadesInTheLastSixUnitsAboveTheGround)
{
    ground_ = phystest::GroundBox(500, 1, 500, 100, 0, 100, 0);
    // At hull height 4 the bottom is 3 above the ground, which gives a fade of 0.45; at 8 it is 7
    // above, which gives 1.
    VehicleInstance* heli = Spawn(phystest::Translation(100, 4, 100));  // hull bottom 3 above the ground
    gControlledHeli = heli->index;
    gActiveHeli = heli;
    struct Case {
        float hullY;
        float fade;
    };
    for (const Case& c : {Case{4.0f, 0.45f}, Case{8.0f, 1.0f}}) {
        SCOPED_TRACE(c.hullY);
        VEK_SetBodyTransform(heli->hullBody->body, phystest::Translation(100, c.hullY, 100));
        rec_.ops.clear();
        // The fade is zeroed before each draw so the value checked is the one this draw sets.
        gGroundMarkerFade = 0.0f;
        DrawMissionMarkers();
        EXPECT_NEAR(gGroundMarkerFade, c.fade, 1e-4f);
        const std::vector<DrawOp> disks = rec_.Of(DRAW_OP_DISK);
        ASSERT_EQ(disks.size(), 1u);
        // The disk's alpha is half the fade, and m[13], the y translation, puts it at height 0.5.
        EXPECT_NEAR(disks[0].colour[3], 0.5f * c.fade, 1e-4f);
        EXPECT_NEAR(disks[0].matrix.m[13], 0.5f, 1e-4f);
        EXPECT_NEAR(std::fabs(disks[0].matrix.m[9]), 1.0f, 1e-4f) << "laid flat on the ground";
        EXPECT_FLOAT_EQ(disks[0].values[0], 0.5f);
    }
}

TEST_F(MissionMarkers, OverNothingTheFadeIsOneAndAHangingCargoKeepsIt)
{
    VehicleInstance* heli = Spawn(phystest::Translation(100, 4, 100));
    gControlledHeli = heli->index;
    gActiveHeli = heli;
    gGroundMarkerFade = 0.3f;
    // With no ground under the helicopter no disk is drawn and the fade goes straight to 1.
    DrawMissionMarkers();
    EXPECT_FLOAT_EQ(gGroundMarkerFade, 1.0f);
    EXPECT_TRUE(rec_.Of(DRAW_OP_DISK).empty());
    gGroundMarkerFade = 0.3f;
    int cargo = 0;
    // While a cargo hangs from the hook the draw leaves the fade at 0.3 as it found it.
    gCargoHookJoint = reinterpret_cast<btTypedConstraint*>(&cargo);  // only tested for null here
    DrawMissionMarkers();
    gCargoHookJoint = nullptr;
    EXPECT_FLOAT_EQ(gGroundMarkerFade, 0.3f);
}

TEST_F(MissionMarkers, HoldingTheActionAtTheWorkstationOpensTheMenuOncePerPress)
{
    // The walker at x 52 is 2 units from the workstation at (50, 0, 50), inside the 3 stored as
    // its fourth value; at x 80 it is 30 units away.
    gWorkstation[0] = 50.0f;
    gWorkstation[1] = 0.0f;
    gWorkstation[2] = 50.0f;
    gWorkstation[3] = 3.0f;
    Walker(52, 0, 50);
    sActions[11] = 1.0f;
    // Three frames with action 11 held open the menu once; only a release followed by a new press
    // opens it again.
    for (int frame = 0; frame < 3; ++frame)
        DrawMissionMarkers();
    EXPECT_EQ(sMenuRuns, 1);
    EXPECT_EQ(gMission.endPointReached, 1);
    sActions[11] = 0.0f;
    DrawMissionMarkers();
    sActions[11] = 1.0f;
    DrawMissionMarkers();
    EXPECT_EQ(sMenuRuns, 2);
    // The workstation's own icon is the door icon.
    EXPECT_EQ(rec_.Of(DRAW_OP_TEXTURE).back().texture, gHudIconTextures[1]);
    // Out of reach the walker is no longer at the end point.
    VEK_SetBodyTransform(gPlayerBody->body, phystest::Translation(80, 0, 50));
    DrawMissionMarkers();
    EXPECT_EQ(gMission.endPointReached, 0);
    EXPECT_EQ(sMenuRuns, 2);
}

TEST_F(MissionMarkers, YShowsTheDebugSpheresOncePerPressInDeveloperMode)
{
    Part(3, 1);
    gMission.parts[0].targets[0].point = VEK_Vec4(1, 2, 3, 7);
    gMission.parts[0].targets[0].explosion = VEK_Vec4(4, 5, 6, 8);
    VehicleInstance* heli = Spawn(phystest::Translation(100, 4, 100));
    gControlledHeli = heli->index;
    gActiveHeli = heli;
    // The spheres start hidden, and each new press of Y toggles them.
    gMissionDebugSpheresShown = 0;
    auto frame = [&](bool y) {
        // 0x59 is the character code of Y.
        Key(0x59, y);
        rec_.ops.clear();
        DrawMissionDebugSpheres();
        return rec_.Of(DRAW_OP_SPHERE);
    };
    gDevMode = 0;
    EXPECT_TRUE(frame(true).empty()) << "outside developer mode Y does nothing";
    // Releasing the key between presses makes the next press a fresh one; otherwise a held key
    // would not toggle.
    frame(false);
    gDevMode = 1;
    const std::vector<DrawOp> shown = frame(true);
    ASSERT_EQ(shown.size(), 3u);  // target, explosion, helicopter
    EXPECT_FLOAT_EQ(shown[0].values[0], 7.0f);
    // The first sphere is the target: its size is the point's fourth value 7, m[14] carries its z
    // of 3, and its blue component is 0.1. The explosion sphere uses size 8.
    EXPECT_FLOAT_EQ(shown[0].matrix.m[14], 3.0f);
    EXPECT_FLOAT_EQ(shown[0].colour[2], 0.1f);
    EXPECT_FLOAT_EQ(shown[1].values[0], 8.0f);
    EXPECT_FLOAT_EQ(shown[2].values[0], 0.25f * 9.0f) << "a quarter of the camera distance";
    EXPECT_EQ(frame(true).size(), 3u) << "held: no flicker";
    EXPECT_EQ(frame(false).size(), 3u);
    EXPECT_TRUE(frame(true).empty()) << "pressed again: hidden";
    gDevMode = 0;
    // Developer mode and key state are reset so they do not leak into other tests.
    ReleaseKeys();
}

}  // namespace
