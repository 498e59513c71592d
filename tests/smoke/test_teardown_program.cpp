// The real program in the test process on the generated content, torn down
// with a busy scene: a mission started on the level with its helicopter,
// cars, boat and program actors; in through the door, the part's crate
// hooked on the cargo rope with the rope chain let down, out again and
// walking away with the rope still down, a restart tap back to the exit.
// The shutdown releases it all; the sanitizers (a double free at once, a
// leak at the process exit) say whether anything was freed twice or not at
// all.
#include "active_vehicle.h"
#include "actor_record.h"
#include "buildings.h"
#include "car_instance.h"
#include "flight_start.h"
#include "game_loop.h"
#include "level_loader.h"
#include "loading_screen.h"
#include "map_description.h"
#include "mission_block.h"
#include "mission_load.h"
#include "mission_run.h"
#include "mission_world.h"
#include "mission_fade_actions.h"
#include "placed_buildings.h"
#include "profile.h"
#include "player_state.h"
#include "program_start.h"
#include "respawn.h"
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

// Frames until the condition holds, at most limit; true when it held.
template <typename Done>
bool Until(Done done, int limit)
{
    return steppedflight::FlyUntil(done, limit, steppedflight::StepFrame);
}

void Tap(SDL_Scancode key)
{
    steppedflight::Key(key, true);
    steppedflight::StepFrame();
    steppedflight::Key(key, false);
    steppedflight::StepFrame();
}

btVector3 WalkerAt() { return gPlayerBody->body->getWorldTransform().getOrigin(); }

TEST(TeardownProgram, AMissionWithACrateOnTheHookGoesWithTheShutdown)
{
    vektest::TempDir home;
    steppedflight::UseSmallSettings();
    std::string why;
    ASSERT_TRUE(vektest::StartProgramInProcess(home.path(), vektest::RunDir(), &why)) << why;
    srand(1);
    // The harbour cargo mission as the flight start runs it: hook the big
    // crate on the quay.
    gFreeFlightMode = 0;
    gCurrentLevel = 1;
    ASSERT_TRUE(LoadMission(4));
    LoadMapBuildings();
    ReadMapDescription();
    LoadMap(1);
    SetupMissionWorld();
    StartMission();
    InstallFlightControls();
    steppedflight::StartSteppedClock();
    Frames(5);
    EXPECT_EQ(gRespawnSnapshot.valid, 0) << "the mission start forgets the checkpoint";
    ASSERT_GT(gVehicleInstanceCount, 0);
    VehicleInstance* heli = &gVehicleInstances[0];
    EXPECT_GT(gCarInstanceCount, 0) << "the level's cars";
    EXPECT_GT(gShipInstanceCount, 0) << "the level's boat";
    EXPECT_GT(gProgramActorCount, 0) << "the level's program actors";
    ASSERT_NE(gPlayerBody, nullptr) << "the mission starts on foot";

    // At the helicopter's boarding door (a frame to settle there), Enter
    // opens it and gets in through the fade.
    const int32_t d = PickBoardingDoor(heli->doors, heli->doorCount, heli->entryDoor);
    ASSERT_GE(d, 0);
    VEK_Vec4 door;
    ASSERT_TRUE(VEK_GetBodyJointPosition(heli->hullBody->body, heli->doorJoints[d], &door));
    VEK_SetBodyPosition(gPlayerBody->body, btVector3(door.x, door.y + 0.25f, door.z));
    Frames(1);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(Until([] { return gControlledHeli == 0 && gScreenFade.state == 0; }, 150)) << "seated";
    EXPECT_EQ(gRespawnSnapshot.kind, RESPAWN_HELICOPTER);
    EXPECT_EQ(gRespawnSnapshot.door, d);
    EXPECT_GE(heli->ropeJoint, 0) << "the cargo part's rope joint";

    // The part's crate under the helicopter, hooked by the rope's fade
    // action; the rope chain let down as the use key does.
    const int32_t crate = gMission.parts[0].targets[0].objectIndex;
    ASSERT_TRUE(IsBuildingIndex(crate));
    ASSERT_NE(gBuildingBodies[crate].body, nullptr);
    VEK_Matrix below;
    VEK_GetBodyTransform(&below, heli->hullBody->body);
    below[13] -= 12.0f;
    VEK_SetBodyTransform(gBuildingBodies[crate].body, below);
    StartScreenFade(3);
    ASSERT_TRUE(Until(
        [] {
            gRopeReachTarget = 0;  // the rope guides' choice
            return gScreenFade.state == 0;
        },
        200));
    ASSERT_NE(gCargoHookJoint, nullptr) << "the crate hangs on the hook";
    EXPECT_EQ(gMission.hookedTarget, 0);
    CreateRopeChain(2, below);
    EXPECT_NE(gRopeChain, nullptr);
    Frames(5);

    // Out through the door and away on foot, the rope still down.
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(Until([] { return gControlledHeli == -1 && gScreenFade.state == 0; }, 300)) << "out";
    ASSERT_NE(gPlayerBody, nullptr);
    EXPECT_EQ(gActiveHeli, nullptr);
    EXPECT_EQ(gRespawnSnapshot.kind, RESPAWN_ON_FOOT);
    const btVector3 exit = WalkerAt();
    steppedflight::Key(SDL_SCANCODE_W, true);
    Frames(20);
    steppedflight::Key(SDL_SCANCODE_W, false);
    Frames(2);
    EXPECT_GT((WalkerAt() - exit).length(), 2.0f) << "walked away";
    EXPECT_NE(gCargoHookBody, nullptr) << "the rope stays down";

    // A Backspace tap: back at the checkpoint, where the player stood up
    // out of the door (the frame's physics steps after it, a 60th at a time,
    // move the body off the hull a little).
    const VEK_Matrix checkpoint = gRespawnSnapshot.playerTransform;
    const btVector3 standUp(checkpoint[12], checkpoint[13], checkpoint[14]);
    EXPECT_GT((WalkerAt() - standUp).length(), 2.0f);
    Tap(SDL_SCANCODE_BACKSPACE);
    EXPECT_LT((WalkerAt() - standUp).length(), 1.0f);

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
