// The real program in the test process on the generated content, torn down
// with a busy scene: the level with its helicopter, cars, boat and program
// actors, a crate hooked on the cargo rope under the helicopter with the
// rope chain let down, the player out of the helicopter and walking away
// with the rope still down. The shutdown releases it all; the sanitizers
// (a double free at once, a leak at the process exit) say whether anything
// was freed twice or not at all.
#include "active_vehicle.h"
#include "actor_record.h"
#include "bucket_rope.h"
#include "building_models.h"
#include "buildings.h"
#include "car_instance.h"
#include "flight_start.h"
#include "game_loop.h"
#include "mission_actors.h"
#include "mission_block.h"
#include "mission_fade_actions.h"
#include "placed_buildings.h"
#include "player_state.h"
#include "program_start.h"
#include "rope_chain.h"
#include "screen_fade.h"
#include "ship_instance.h"
#include "startup.h"
#include "stepped_flight.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_hooks.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void Frames(int n)
{
    for (int i = 0; i < n; ++i)
        steppedflight::StepFrame();
}

// A get-in (1) or get-out (2) of the helicopter through the screen fade.
void Fade(VehicleInstance* heli, int32_t action)
{
    gFadeTargetIndex = heli->index;
    StartScreenFade(action);
    ASSERT_TRUE(steppedflight::FlyUntil([] { return gScreenFade.state == 0; }, 200, steppedflight::StepFrame));
}

// A movable placed object the cargo hook can take: a mass and a joint.
int32_t HookableObject()
{
    for (int32_t i = 0; i < gBuildingCount; ++i) {
        const int32_t model = gBuildings[i].modelIndex;
        if (gBuildingBodies[i].body && gBuildingBodyInfos[i].mass > 0.0f && model >= 0 &&
            model < BUILDING_MODEL_COUNT && gBuildingModels[model].jointCount > 0)
            return i;
    }
    return -1;
}

TEST(TeardownProgram, ABusySceneGoesWithTheShutdown)
{
    vektest::TempDir home;
    steppedflight::UseSmallSettings();
    std::string why;
    ASSERT_TRUE(vektest::StartProgramInProcess(home.path(), vektest::RunDir(), &why)) << why;
    srand(1);
    StartFlight();
    steppedflight::StartSteppedClock();
    Frames(5);

    ASSERT_GT(gVehicleInstanceCount, 0);
    VehicleInstance* heli = &gVehicleInstances[0];
    ASSERT_EQ(gActiveHeli, heli);
    // Out and in again through the fade: seated as a get-in leaves the
    // player, without the walking body the helipad start keeps.
    Fade(heli, 2);
    Fade(heli, 1);
    ASSERT_EQ(gPlayerBody, nullptr);
    ASSERT_EQ(gActiveHeli, heli);
    EXPECT_GT(gCarInstanceCount, 0) << "the level's cars";
    EXPECT_GT(gShipInstanceCount, 0) << "the level's boat";
    EXPECT_GT(gProgramActorCount, 0) << "the level's program actors";
    FindRopeGroup(1);  // a cargo part's rope
    ASSERT_GE(heli->ropeJoint, 0) << "the helicopter has a cargo rope joint";

    // The crate under the helicopter, hooked as the rope key's fade does it.
    const int32_t crate = HookableObject();
    ASSERT_GE(crate, 0) << "the level has a hookable object";
    VEK_Matrix below;
    VEK_GetBodyTransform(&below, heli->hullBody->body);
    below[13] -= 12.0f;
    VEK_SetBodyTransform(gBuildingBodies[crate].body, below);
    ASSERT_TRUE(AllocateMissionParts(1));
    gMission.currentPart = 0;
    gMission.parts[0].targetCount = 1;
    gMission.parts[0].targets[0].objectIndex = crate;
    gRopeReachTarget = 0;
    RunScreenFadeAction(3, 1.0f / 60.0f);
    ASSERT_NE(gCargoHookJoint, nullptr) << "the crate hangs on the hook";
    ASSERT_NE(gRopeJoint, nullptr);
    CreateRopeChain(2, below);
    EXPECT_NE(gRopeChain, nullptr);
    Frames(5);

    // Out of the helicopter through the fade, and away on foot.
    Fade(heli, 2);
    EXPECT_EQ(gPlayerOnFoot, 1);
    EXPECT_EQ(gActiveHeli, nullptr);
    ASSERT_NE(gPlayerBody, nullptr);
    steppedflight::Key(SDL_SCANCODE_W, true);
    Frames(20);
    steppedflight::Key(SDL_SCANCODE_W, false);
    Frames(2);
    EXPECT_NE(gCargoHookBody, nullptr) << "the rope stays down";

    gGameLoopSeams.clockMs = nullptr;
    // The shutdown ends with the process exit: held back, so the test reports.
    VEK_SetExitHook([](int) {});
    ShutdownGame();
    VEK_SetExitHook(nullptr);
    EXPECT_EQ(VEK_PHYSICS_WORLD, nullptr);
    EXPECT_EQ(gRopeChain, nullptr);
    EXPECT_EQ(gRopeJoint, nullptr);
    EXPECT_EQ(gCargoHookJoint, nullptr);
    EXPECT_EQ(gCargoHookBody, nullptr);
    EXPECT_EQ(gPlayerBody, nullptr);
    EXPECT_EQ(gVehicleInstances, nullptr);
    EXPECT_EQ(gCarInstances, nullptr);
    EXPECT_EQ(gShipInstances, nullptr);
    EXPECT_EQ(gProgramActorCount, 0);
}

}  // namespace
