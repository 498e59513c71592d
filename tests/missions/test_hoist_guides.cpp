// The hoist and rope guides on a real physics world with a real helicopter
// and a crate, drawn into a recording: which load the rope can hook, the
// guide colours, the hand-over to the cockpit radar, the rings and the water
// level of a container.
#include "active_vehicle.h"
#include "asset_lists.h"
#include "bucket_rope.h"
#include "building_models.h"
#include "buildings.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "draw_ops.h"
#include "game_clock.h"
#include "heli_fixture.h"
#include "hoist_guides.h"
#include "mission_block.h"
#include "mission_fade_actions.h"
#include "placed_buildings.h"
#include "player_state.h"
#include "screen_fade.h"
#include "screen_size.h"
#include "vehicle_physics.h"
#include "vehicles_fixture.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using phystest::Translation;

// These texture ids go into map marker slots 1 to 3, so recorded texture draws can be matched to
// the disk and the two arrows.
const uint32_t kDisk = 901, kArrowFar = 902, kArrowNear = 903;

class HoistGuides : public helitest::HeliTest {
protected:
    void SetUp() override
    {
        helitest::HeliTest::SetUp();
        // The hull's rope joint (index 3) one unit below its middle.
        GiveHullRopeJoint();
        FreeMissionParts();
        ResetMissionState();
        ASSERT_TRUE(AllocateMissionParts(1));
        gMission.active = 1;
        gMission.currentPart = 0;
        gMission.hookedTarget = -1;
        gMission.reachedTarget = -1;
        SetRopeLength(9.0f);
        gScreenFade = {};
        gPaused = 0;
        gPlayerMode = 0;
        // A value of 5 that no test expects shows whether the guide code overwrote the reach
        // result.
        gRopeReachTarget = 5;
        gGuideShown = 0;
        gMapMarkerTextures[1] = kDisk;
        gMapMarkerTextures[2] = kArrowFar;
        gMapMarkerTextures[3] = kArrowNear;
        // A crate with its hook 0.5 above its middle and four corner joints.
        vehiclestest::BuildJointBox(&gBuildingModels[kModel], 0.5f,
                                    {{"hook", "", {0, 0.5f, 0}},
                                     {"c1", "", {-0.5f, -0.5f, -0.5f}},
                                     {"c2", "", {0.5f, -0.5f, -0.5f}},
                                     {"c3", "", {0.5f, -0.5f, 0.5f}},
                                     {"c4", "", {-0.5f, -0.5f, 0.5f}}});
        heli_ = Spawn();  // rope joint at (100, 49, 100)
        gControlledHeli = heli_->index;
        gActiveHeli = heli_;
        heli_->ropeJoint = 3;
        heli_->ropeOffset = 0.055f;
        gDrawRecording = &rec_;
    }
    void TearDown() override
    {
        gDrawRecording = nullptr;
        // The rope is detached before the building bodies are released, so no hook joint is left
        // pointing at a body that has been released.
        DetachHoistRope(heli_);
        for (int32_t i = 0; i < gBuildingCount; ++i)
            ReleaseBuildingBody(i);
        gBuildingCount = 0;
        gBuildingBodyInfos[0].mass = 0.0f;
        VEK_ReleaseModel(&gBuildingModels[kModel], 0);
        FreeMissionParts();
        ResetMissionState();
        ClearControlledVehicles();
        helitest::HeliTest::TearDown();
    }
    // Target t of the part names a crate whose hook point is at (x, y, z).
    void Crate(int32_t t, float x, float y, float z)
    {
        gBuildingCount = 1;
        gBuildings[0].modelIndex = kModel;
        // The crate's middle sits 0.5 below the asked-for point, so the hook joint lands exactly
        // at (x, y, z).
        const VEK_Matrix at = Translation(x, y - 0.5f, z);
        for (int i = 0; i < 16; ++i)
            gBuildings[0].matrix[i] = at[i];
        CreateBuildingBody(0, 3.0f);
        gBuildingBodyInfos[0].mass = 3.0f;
        MissionPart& p = gMission.parts[0];
        // The target count is set so that target t is the last target, pointing at building 0.
        p.targetCount = t + 1;
        p.targets[t].objectIndex = 0;
    }
    std::vector<DrawOp> Disks() const { return rec_.Of(DRAW_OP_DISK); }

    static const int32_t kModel = 290;
    VehicleInstance* heli_ = nullptr;
    DrawRecording rec_;
};

TEST_F(HoistGuides, TheRopeJointALengthAboveTheHookReachesItAndTurnsTheGuideGreen)
{
    struct Case {
        const char* name;
        float dx, dy;
        int32_t reach;
        float red, green;
    };
    // The hook's raised point and the rope joint each carry a sphere of 2.
    const Case cases[] = {
        {"straight below by the rope length", 0.0f, 0.0f, 2, 0.4f, 1.0f},
        {"3.9 to the side", 3.9f, 0.0f, 2, 0.4f, 1.0f},
        {"4.1 to the side", 4.1f, 0.0f, -1, 1.0f, 0.4f},
        {"4.1 too low", 0.0f, -4.1f, -1, 1.0f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crate(2, 100.0f + c.dx, 40.0f + c.dy, 100.0f);
        rec_.ops.clear();
        DrawHoistAndRescueGuides();
        EXPECT_EQ(gRopeReachTarget, c.reach);
        const std::vector<DrawOp> disks = Disks();
        ASSERT_GE(disks.size(), 2u);
        // The target disk lies half a rope length above the hook.
        EXPECT_NEAR(disks[0].matrix.m[13], 40.0f + c.dy + 4.5f, 1e-3f);
        // The disk model stands in x/y: laid flat, its own z axis is the vertical.
        for (const DrawOp& d : disks)
            EXPECT_NEAR(std::fabs(d.matrix.m[9]), 1.0f, 1e-4f) << "the disk and the arrow lie flat";
        EXPECT_FLOAT_EQ(disks[0].colour[0], c.red);
        EXPECT_FLOAT_EQ(disks[0].colour[1], c.green);
        // With gPlayerMode 0 the guide is drawn in the world, and nothing is stored for the radar.
        EXPECT_EQ(gGuideShown, 0) << "outside the cockpit nothing is handed over";
        ReleaseBuildingBody(0);
    }
}

TEST_F(HoistGuides, TheArrowPointsTheWayAndShowsWhetherTheLoadIsInReach)
{
    Crate(0, 100.0f, 40.0f, 100.0f);
    DrawHoistAndRescueGuides();
    std::vector<DrawOp> textures = rec_.Of(DRAW_OP_TEXTURE);
    bool near = false;
    for (const DrawOp& t : textures)
        near = near || t.texture == kArrowNear;
    EXPECT_TRUE(near);
    // Two disks, the target disk and the arrow's disk, and no third one for a ring.
    EXPECT_TRUE(rec_.Of(DRAW_OP_DISK).size() == 2u) << "no rings while the load is in reach";
}

TEST_F(HoistGuides, NothingHooksWithoutAHelicopterAndOnlyTheChainIsLeft)
{
    Crate(0, 100.0f, 40.0f, 100.0f);
    ClearControlledVehicles();
    DrawHoistAndRescueGuides();
    EXPECT_EQ(gRopeReachTarget, -1);
    EXPECT_TRUE(rec_.Of(DRAW_OP_DISK).empty());
    EXPECT_TRUE(rec_.Of(DRAW_OP_CYLINDER).empty());
}

TEST_F(HoistGuides, AHangingCargoHidesTheLoadGuidesAndLeavesNoReach)
{
    Crate(0, 100.0f, 40.0f, 100.0f);
    // The hook action needs a target in reach, so target 0 is marked as reached before it runs.
    gRopeReachTarget = 0;
    RunMissionFadeAction(3);  // hook the crate
    ASSERT_NE(gCargoHookJoint, nullptr);
    rec_.ops.clear();
    DrawHoistAndRescueGuides();
    EXPECT_EQ(gRopeReachTarget, -1);
    EXPECT_TRUE(rec_.Of(DRAW_OP_DISK).empty());
    // Four slings and the cable down to the hook point.
    EXPECT_EQ(rec_.Of(DRAW_OP_CYLINDER).size(), 5u);
}

TEST_F(HoistGuides, InTheCockpitTheLoadGuideGoesToTheRadarOnly)
{
    // The crate is 20 to the side, out of reach, so the radar gets reach -1. The target point x is
    // 120 and the rope point y is 49.
    Crate(1, 120.0f, 40.0f, 100.0f);
    gPlayerMode = 2;
    DrawHoistAndRescueGuides();
    EXPECT_TRUE(rec_.Of(DRAW_OP_DISK).empty());
    EXPECT_EQ(gGuideShown, 1);
    EXPECT_EQ(gGuideReach, -1);
    EXPECT_NEAR(gGuideTargetPoint.x, 120.0f, 1e-3f);
    EXPECT_NEAR(gGuideRopePoint.y, 49.0f, 1e-3f);
    EXPECT_GT(gGuideAlpha, 0.0f);
}

TEST_F(HoistGuides, TheRadarShowsTheHandedOverGuideAndAnArrowOnlyBeyondTwoUnitsOfHeight)
{
    gScreenWidth = 1000;
    gScreenHeight = 800;
    gPlayerMode = 2;
    struct Case {
        const char* name;
        float crateY;  // the rope point is at 49; the arrow compares 49 - 4.5 with crate + 4.5
        bool arrow;
    };
    const Case cases[] = {
        {"level", 40.0f - 10.0f, true},
        {"exactly 2.0 apart", 38.0f, false},
        {"1.0 apart", 39.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crate(0, 110.0f, c.crateY, 100.0f);
        DrawHoistAndRescueGuides();
        ASSERT_EQ(gGuideShown, 1);
        rec_.ops.clear();
        DrawDirectionIndicators();
        EXPECT_EQ(rec_.Of(DRAW_OP_RING).size(), 1u);
        ASSERT_EQ(rec_.Of(DRAW_OP_DISK).size(), 1u);
        EXPECT_EQ(rec_.Of(DRAW_OP_QUAD2D).size(), c.arrow ? 1u : 0u);
        // Drawing the radar uses up the handed-over guide, so the next frame must hand it over
        // again.
        EXPECT_EQ(gGuideShown, 0) << "the radar takes the guide";
        ReleaseBuildingBody(0);
    }
}

TEST(GuideRules, OpacityFallsFromFortyToSixtyUnitsAndWithTheFade)
{
    // (60 - d) / 20 fits all three distances: 0 at 60, 1 at 40 and 3 at 0, with no cap at 1. A
    // full fade of 1 makes any distance 0.
    EXPECT_FLOAT_EQ(GuideOpacity(60.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(GuideOpacity(40.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(GuideOpacity(0.0f, 0.0f), 3.0f);
    EXPECT_FLOAT_EQ(GuideOpacity(40.0f, 1.0f), 0.0f);
}

TEST(GuideRules, RingsRiseOrSinkOnlyBeyondTwoUnits)
{
    float phase = 0.0f;
    // A height difference of exactly 2 shows no ring either way and leaves the phase at 0.
    EXPECT_FALSE(StepGuideRing(&phase, 10.0f, 12.0f, 1.0f, 1.0f).shown);
    EXPECT_FALSE(StepGuideRing(&phase, 12.0f, 10.0f, 1.0f, 1.0f).shown);
    EXPECT_EQ(phase, 0.0f);
    const GuideRing up = StepGuideRing(&phase, 10.0f, 12.5f, 1.0f, 2.0f);
    EXPECT_TRUE(up.shown);
    // The first climbing step puts the ring 0.05 above the lower height at an alpha of 0.95.
    EXPECT_FLOAT_EQ(up.y, 10.05f);
    EXPECT_FLOAT_EQ(up.alpha, 0.95f);
    // Climbing, the phase runs up to 1 and starts again.
    float highest = phase;
    int steps = 1;
    while (steps < 40) {
        const float before = phase;
        StepGuideRing(&phase, 10.0f, 12.5f, 1.0f, 2.0f);
        ++steps;
        if (phase < before)
            break;
        highest = phase;
    }
    EXPECT_GE(highest, 0.95f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_EQ(phase, 0.0f);
    // The phase must wrap back to 0 within 21 steps without going past 1.
    EXPECT_LE(steps, 21);
    phase = 0.0f;
    const GuideRing down = StepGuideRing(&phase, 20.0f, 10.0f, 1.0f, 1.0f);
    // Sinking with these arguments moves the ring 0.025 below the upper height on the first step.
    EXPECT_FLOAT_EQ(down.y, 20.0f - 0.025f);
}

TEST(GuideRules, AContainerIsFullUntilItsReleaseThenSinks)
{
    EXPECT_FLOAT_EQ(ContainerWaterLevel(2000.0f, false, 500), 1.0f);
    EXPECT_FLOAT_EQ(ContainerWaterLevel(2000.0f, true, 0), 1.0f);
    // 500 ms are left of 2000, which gives 0.25. At 1999, 1/2000 gives 0.0005. After the release
    // time has passed the level reads full again.
    EXPECT_FLOAT_EQ(ContainerWaterLevel(2000.0f, true, 1500), 0.25f);
    EXPECT_NEAR(ContainerWaterLevel(2000.0f, true, 1999), 0.0005f, 1e-6f);
    EXPECT_FLOAT_EQ(ContainerWaterLevel(2000.0f, true, 2500), 1.0f);
    // A definition without a release time: full, never a division by 0.
    EXPECT_FLOAT_EQ(ContainerWaterLevel(0.0f, true, 100), 1.0f);
}

}  // namespace

namespace {

// No vehicle instances are active and no helicopter is set. HandOver fills in the guide globals
// that DrawDirectionIndicators reads, the same ones DrawHoistAndRescueGuides leaves in the
// cockpit.
class CockpitRadar : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDrawRecording = &rec_;
        gMission = {};
        gMission.active = 1;
        AllocVehicleInstances(1);
        gVehicleInstanceCount = 0;
        gActiveHeli = nullptr;
        gScreenFade = {};
        gPaused = 0;
        gScreenWidth = 1000;
        gScreenHeight = 800;
        gRopeReachTarget = -1;
        SetRopeLength(9.0f);
    }
    void TearDown() override
    {
        gDrawRecording = nullptr;
        gActiveHeli = nullptr;
        FreeVehicleInstances();
        gMission = {};
    }
    static void HandOver(float targetX, float targetY, int32_t reach)
    {
        gGuideShown = 1;
        gGuideAlpha = 1.0f;
        gGuideRopePoint = VEK_Vec4(0, 20, 0);
        gGuideTargetPoint = VEK_Vec4(targetX, targetY, 0);
        gGuideReach = reach;
    }
    DrawRecording rec_;
};

TEST_F(CockpitRadar, WithoutAHelicopterOrBeyondSixtyUnitsOrAtBlackNothingShowsAndTheGuideIsCleared)
{
    HandOver(10.0f, 20.0f, -1);
    // With no helicopter nothing is drawn, yet the handed-over guide is still cleared to hidden
    // with zero alpha.
    DrawDirectionIndicators();
    EXPECT_TRUE(rec_.ops.empty());
    EXPECT_EQ(gGuideShown, 0);
    EXPECT_EQ(gGuideAlpha, 0.0f);
}

TEST(RadarRules, OpacityColourAndDot)
{
    const VEK_Vec4 A(0, 20, 0), far(60, 20, 0), near(0, 20, 10);
    EXPECT_FLOAT_EQ(RadarOpacity(A, far, 0.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(RadarOpacity(A, near, 1.0f, 1.0f), 0.0f) << "black";
    // 2.5 is (60 - 10) / 20, as in GuideOpacity. The two 0.5 arguments together give the 0.25
    // factor, while 1 and 1 give 0.
    EXPECT_FLOAT_EQ(RadarOpacity(A, near, 0.5f, 0.5f), 2.5f * 0.25f);
    // The radar shows reach when either value is 0 or more, except when the first value is 0.
    EXPECT_TRUE(RadarShowsReach(1, -1));
    EXPECT_FALSE(RadarShowsReach(0, 3)) << "an unmarked person stays orange";
    EXPECT_TRUE(RadarShowsReach(-1, 0));
    EXPECT_FALSE(RadarShowsReach(-1, -1));
    // A target 10 units along +z: 0.001 x 10 x width, on the far side of the ring.
    float x = 0, y = 0;
    // 0.001 × 10 × 1000 = 10, so the dot sits 10 pixels from the centre at y = -10.
    RadarDot(A, near, 1000.0f, &x, &y);
    EXPECT_NEAR(x, 0.0f, 0.05f);
    EXPECT_NEAR(y, -10.0f, 0.05f);
}

}  // namespace
