// The mission actors' frame on a real physics world: the screen fade's timing
// and its once-only steps, getting in and out at full black, the rope key,
// hooking and releasing cargo, the part-done action and the stretcher
// carriers of a landing part.
#include "active_vehicle.h"
#include "actor_record.h"
#include "actor_runner.h"
#include "bucket_rope.h"
#include "building_models.h"
#include "buildings.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "editor_mode.h"
#include "game_clock.h"
#include "game_hooks.h"
#include "game_texts.h"
#include "gen_vehicles.h"
#include "heli_fixture.h"
#include "input_manager.h"
#include "mission_actors.h"
#include "mission_block.h"
#include "mission_fade_actions.h"
#include "placed_buildings.h"
#include "rope_rescue.h"
#include "text_tables.h"
#include "player_on_foot.h"
#include "player_state.h"
#include "screen_fade.h"
#include "ship_instance.h"
#include "terrain_grid.h"
#include "vehicle_physics.h"
#include "vehicles_fixture.h"
#include "vek_actionmap.h"
#include "vek_flight_params.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using phystest::Translation;

// Input values by binding. SetUp binds each action a to binding a, so sActions[a] is what action a
// reads; a test presses the rope key by setting sActions[12] to 1 and releases it by setting it
// back to 0.
float sActions[INPUT_ACTION_COUNT];
// Installed as the reader of every action. Each read copies the test's value for the cell's
// binding into the cell, so tests drive input without SDL.
void ReadTestAction(VEK_ActionCell* cell) { cell->value = sActions[cell->binding]; }

// Counts of the calls the mission actors make through their seams. SetUp zeroes them and points
// the seams at lambdas that bump them, so a test can check that a step ran exactly once.
int sRespawnSaves = 0;
int sMenuReturns = 0;
int sAdvances = 0;

// One frame at 60 frames per second. With the fade step of 0.05 that SetUp gives gScreenFade,
// twenty such frames take the level from 0 to black.
const float kFrame = 1.0f / 60.0f;

// Builds on the helicopter fixture. It swaps the global input map for one read from sActions,
// gives the player flight parameters, and resets the fade, the mission, the rope and the
// buildings. Tests that share these globals therefore start from the same state.
class MissionActors : public helitest::HeliTest {
protected:
    void SetUp() override
    {
        helitest::HeliTest::SetUp();
        GiveHullRopeJoint();
        // The fixture owns the global map for the test: it deletes whatever map was there, then
        // installs one with every action and a single column.
        delete gInputManager;
        gInputManager = new VEK_ActionMap(INPUT_ACTION_COUNT, 1);
        // Column 0 of action a gets binding a and the test reader, and each value starts released.
        for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
            VEK_SetActionBinding(gInputManager, a, 0, a);
            VEK_SetActionReader(gInputManager, a, 0, ReadTestAction);
            sActions[a] = 0.0f;
        }
        // Freed and nulled again in TearDown.
        gPlayerFlightParams = new VEK_FlightParams;
        contentgen::PlayerFlightParams(gPlayerFlightParams);
        // A fade at rest with level 0 and a step of 0.05 per frame, as the timing test expects:
        // black on the twentieth frame.
        gScreenFade = {0, 0, 0.0f, 0.05f, 0, 0};
        gFadeTargetIndex = -1;
        ResetMissionActors();
        // The seams are cleared before the three below are set, so any seam a test does not set
        // stays empty.
        gMissionActorSeams = {};
        sRespawnSaves = sMenuReturns = sAdvances = 0;
        gMissionActorSeams.saveRespawnPoint = [] { ++sRespawnSaves; };
        gMissionActorSeams.menuReturned = [] { ++sMenuReturns; };
        gMissionActorSeams.advanceMissionPart = [] { ++sAdvances; };
        FreeMissionParts();
        ResetMissionState();
        gMission.currentPart = 0;
        gMission.hookedTarget = -1;
        gMission.reachedTarget = -1;
        gMission.landingState = 0;
        gRopeReachTarget = -1;
        // Several expected numbers follow from this length of 9. For example, the rope rescue pays
        // out to 9 - 2 = 7.
        SetRopeLength(9.0f);
        gPlayerSeated = 0;
        gCarResetHintTimer = 0.0f;
        gProgramActorCount = 0;
        gBuildingCount = 0;
    }
    void TearDown() override
    {
        // Ropes come off while the helicopters they hang from still exist; the base TearDown runs
        // last.
        for (int32_t i = 0; i < gVehicleInstanceCount; ++i)
            DetachHoistRope(&gVehicleInstances[i]);
        DestroyPlayerBody();
        delete gPlayerFlightParams;
        gPlayerFlightParams = nullptr;
        // Only the CargoHook tests create building bodies; the others leave gBuildingCount at 0,
        // so this loop does nothing for them.
        for (int32_t i = 0; i < gBuildingCount; ++i)
            ReleaseBuildingBody(i);
        gBuildingCount = 0;
        // Walks the whole array, not just gProgramActorCount, so carriers a landing added and
        // removed are released too.
        for (ProgramActor& a : gProgramActors)
            ReleaseProgramActor(&a);
        gProgramActorCount = 0;
        FreeMissionParts();
        gMissionActorSeams = {};
        ClearControlledVehicles();
        helitest::HeliTest::TearDown();
    }
    // A fade frame at 60 frames per second.
    static void Frame() { UpdateMissionActors(kFrame); }
    // The player sits in helicopter h as the get-in action leaves it.
    static void Seat(VehicleInstance* h)
    {
        gControlledHeli = h->index;
        gActiveHeli = h;
        // Pilot 0 marks the player as the pilot; the getting-out tests expect -1 afterwards.
        h->pilot = 0;
        gPlayerOnFoot = 0;
    }
    static btVector3 PlayerAt()
    {
        // Needs a walking body; callers first check that gPlayerBody is not null.
        return gPlayerBody->body->getWorldTransform().getOrigin();
    }
};

// Action 19 must not run while the screen is still going dark. The level reaches 1 on frame 20,
// the action runs on frame 21 as the fade turns back (state 2), and the return to level 0 takes 20
// to 22 more frames.
TEST_F(MissionActors, AFadeIsBlackOnItsTwentiethFrameAndActsOnTheNext)
{
    gCarResetHintTimer = 50.0f;  // action 19 clears it
    StartScreenFade(19);
    for (int f = 1; f <= 19; ++f)
        Frame();
    EXPECT_LT(gScreenFade.level, 1.0f);
    Frame();
    EXPECT_EQ(gScreenFade.level, 1.0f) << "the 20th frame passes 1 and stops on it";
    EXPECT_EQ(gCarResetHintTimer, 50.0f) << "the action waits for the next frame";
    Frame();
    EXPECT_EQ(gCarResetHintTimer, 0.0f);
    EXPECT_EQ(gScreenFade.state, 2);
    EXPECT_EQ(gScreenFade.action, 0);
    int back = 0;
    // The cap of 100 frames ends the loop even if the fade never returns to state 0.
    while (gScreenFade.state != 0 && back < 100) {
        Frame();
        ++back;
    }
    EXPECT_EQ(gScreenFade.level, 0.0f);
    EXPECT_GE(back, 20);
    EXPECT_LE(back, 22) << "the way back takes about as long";
}

// In the editor, 40 frames move neither the fade level nor the pending action.
TEST_F(MissionActors, TheFadeStandsStillInTheEditor)
{
    StartScreenFade(19);
    gCarResetHintTimer = 5.0f;
    gEditorMode = 1;
    for (int f = 0; f < 40; ++f)
        Frame();
    gEditorMode = 0;
    EXPECT_EQ(gScreenFade.level, 0.0f);
    EXPECT_EQ(gCarResetHintTimer, 5.0f);
}

// A part change seen while a fade of action 13 runs saves the respawn point once. A later change
// with no fade running goes unseen, so the count stays at 1.
TEST_F(MissionActors, APartChangeDuringAFadeSavesTheRespawnPointOnce)
{
    AllocateMissionParts(3);
    StartScreenFade(13);
    for (int f = 0; f < 10; ++f)
        Frame();
    gMission.currentPart = 1;
    for (int f = 0; f < 60; ++f)
        Frame();
    EXPECT_EQ(gScreenFade.state, 0);
    EXPECT_EQ(sRespawnSaves, 1);
    gMission.currentPart = 2;  // no fade runs: nothing notices
    Frame();
    EXPECT_EQ(sRespawnSaves, 1);
}

// The fade starts already black and on its way back, with action 7 and a texture set. Forty frames
// bring it to rest, call the menu-return seam once, clear the texture and leave the hint timer
// alone.
TEST_F(MissionActors, TheMenusFadeBackRunsItsStepOnceAndNoActionAtBlack)
{
    gCarResetHintTimer = 5.0f;
    gScreenFade = {2, 0, 1.0f, 0.05f, 7, 1234};
    for (int f = 0; f < 40; ++f)
        Frame();
    EXPECT_EQ(sMenuReturns, 1);
    EXPECT_EQ(gScreenFade.state, 0);
    EXPECT_EQ(gScreenFade.texture, 0u);
    EXPECT_EQ(gCarResetHintTimer, 5.0f);
}

TEST_F(MissionActors, ThePhysicsStepIsTimedWithTheInjectedClock)
{
    // A captureless lambda cannot reach a local, so the clock lives in a static. It is set back to
    // 10 so that a repeated run starts over.
    static double sNow = 10.0;
    sNow = 10.0;
    gMissionActorSeams.seconds = [] {
        const double t = sNow;
        sNow += 0.25;
        return t;
    };
    // The seam returns 10 and then 10.25 within one frame, and the step is their difference: 10.25
    // - 10 = 0.25.
    Frame();
    EXPECT_FLOAT_EQ(gPhysicsStepSeconds, 0.25f);
}

// Getting in is fade action 1. The door-use globals name the helicopter and the door. The action
// seats the player as pilot 0, removes the walking body, sets the camera distance to 9, closes the
// used door (request 2), clears the door-use globals and saves the respawn point.
TEST_F(MissionActors, GettingInSeatsThePlayerAndRemovesTheWalkingBody)
{
    VehicleInstance* h = Spawn(Translation(10, 1, 10));
    h->pilot = -1;
    RecreatePlayerBody(Translation(8, 1, 10));
    gPlayerOnFoot = 1;
    gFadeTargetIndex = 0;
    gDoorUseAction = 1;
    gDoorUseHeli = 0;
    gDoorUseDoor = 1;
    RunScreenFadeAction(1, kFrame);
    EXPECT_EQ(gControlledHeli, 0);
    EXPECT_EQ(gActiveHeli, h);
    EXPECT_EQ(h->pilot, 0);
    EXPECT_EQ(gPlayerOnFoot, 0);
    EXPECT_EQ(gPlayerBody, nullptr);
    EXPECT_EQ(gPlayerSeated, 1);
    EXPECT_EQ(h->camDistance, 9.0f);
    EXPECT_EQ(h->camDistanceTarget, 9.0f);
    EXPECT_EQ(h->doors[1].request, 2) << "the used door closes";
    EXPECT_EQ(gDoorUseAction, 0);
    EXPECT_EQ(gDoorUseHeli, -1);
    EXPECT_EQ(gDoorUseDoor, -1);
    EXPECT_EQ(sRespawnSaves, 1);
}

// Getting out is fade action 2. Both cases put the player at the entry door joint, 1.5 to the left
// and 0.25 up: x = 10 - 1.5 = 8.5. Only the jump from 12 above open ground counts as a crash. Each
// exit saves the respawn point once, two in all.
TEST_F(MissionActors, JumpingOutHighOverOpenGroundCountsAsACrash)
{
    struct Case {
        const char* name;
        float height;
        int crash;
    };
    const Case cases[] = {{"12 above open ground", 12.0f, 1}, {"landed", 1.0f, 0}};
    std::unique_ptr<VEK_PhysicObject> ground(phystest::GroundBox(50, 1, 50, 10, 0, 10, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case spawns its helicopter at index 0 and releases its physics at the end, so the
        // cases do not pile up vehicles.
        gVehicleInstanceCount = 0;
        VehicleInstance* h = Spawn(Translation(10, c.height, 10));
        h->position = VEK_Vec4(10, c.height, 10);
        h->groundHeight = 0.0f;
        h->entryDoor = 0;  // joint 1, 1.5 to the left
        Seat(h);
        gCrashState = 0;
        gFadeTargetIndex = 0;
        RunScreenFadeAction(2, kFrame);
        ASSERT_NE(gPlayerBody, nullptr);
        EXPECT_EQ(gPlayerOnFoot, 1);
        EXPECT_EQ(gCrashState, c.crash);
        EXPECT_NEAR(PlayerAt().x(), 8.5f, 1e-4f);
        EXPECT_NEAR(PlayerAt().y(), c.height + 0.25f, 1e-4f);
        EXPECT_EQ(h->pilot, -1);
        EXPECT_EQ(gControlledHeli, -1);
        EXPECT_EQ(gActiveHeli, nullptr);
        EXPECT_EQ(gPlayerSeated, 0);
        DestroyPlayerBody();
        ReleaseVehiclePhysics(h);
    }
    EXPECT_EQ(sRespawnSaves, 2);
}

// Fade action 17 leaves a ship. With doorJoints[0] at -1 there is no exit joint, so the player is
// put 1.25 to the ship's side, here along z from z = 20, and 0.25 above its origin height of 5.
TEST_F(MissionActors, LeavingAShipWithoutAnExitJointStepsOutToItsSide)
{
    // Room for two ships, but only instance 0 is used.
    AllocShipInstances(2);
    gShipInstanceCount = 1;
    ShipInstance& ship = gShipInstances[0];
    ship.index = 0;
    ship.doorJoints[0] = -1;
    // Turned a quarter about y: its side axis points along -z.
    ship.body = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 3)), 0.0f,
                                                phystest::MakeMatrix(0, 1, 0, 90, 10, 5, 20));
    ship.driver = 0;
    gControlledShip = 0;
    gActiveShip = &ship;
    gPlayerOnFoot = 0;
    gFadeTargetIndex = 0;
    RunScreenFadeAction(17, kFrame);
    ASSERT_NE(gPlayerBody, nullptr);
    const btVector3 at = PlayerAt();
    EXPECT_NEAR(at.x(), 10.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(at.z() - 20.0f), 1.25f, 1e-4f);
    EXPECT_NEAR(at.y(), 5.25f, 1e-4f);
    EXPECT_EQ(ship.driver, -1);
    EXPECT_EQ(gActiveShip, nullptr);
    EXPECT_EQ(gControlledShip, -1);
    ship.body->body->setActivationState(ACTIVE_TAG);
    DestroyVehicleBody(&ship.body);
    FreeShipInstances();
}

// Fade action 11 uprights the helicopter: it ends upright at its x and z and faces the terrain's
// middle. The middle is 10 cells of 20, that is (100, 100), which lies straight along +z from
// (100, 50).
TEST_F(MissionActors, UprightingTurnsTheHelicopterToTheMapMiddle)
{
    gTerrain.columns = gTerrain.rows = 10;
    gTerrain.cellSizeX = gTerrain.cellSizeZ = 20.0f;  // middle at (100, 100)
    VehicleInstance* h = Spawn(phystest::MakeMatrix(1, 0, 0, 120, 100, 30, 50));
    Seat(h);
    // With dt 0 the helicopter only turns; the second call with dt 2 also moves it 2 along its
    // forward axis.
    RunScreenFadeAction(11, 0.0f);
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, h->hullBody->body);
    EXPECT_NEAR(m[5], 1.0f, 1e-4f) << "upright";
    EXPECT_NEAR(m[12], 100.0f, 1e-4f);
    EXPECT_NEAR(m[14], 50.0f, 1e-4f);
    // Its forward axis points at the middle, straight along +z.
    EXPECT_NEAR(std::fabs(m[10]), 1.0f, 1e-3f);
    RunScreenFadeAction(11, 2.0f);
    VEK_GetBodyTransform(&m, h->hullBody->body);
    EXPECT_NEAR(std::fabs(m[14] - 50.0f), 2.0f, 1e-3f) << "moved dt along its forward axis";
    gTerrain.columns = gTerrain.rows = 0;
}

// The rope key is action 12. A target in reach starts fade action 3 (hook), a hanging load starts
// 4 (release), and nothing starts no fade. Holding the key over two frames starts the fade once;
// the frame with the key up lets the next case press it again.
TEST_F(MissionActors, TheRopeKeyHooksWithinReachAndReleasesWhatHangs)
{
    struct Case {
        const char* name;
        int32_t reach;
        bool carrying;
        int32_t action;
    };
    const Case cases[] = {
        {"a target in reach", 2, false, 3},
        {"carrying", -1, true, 4},
        {"nothing", -1, false, 0},
    };
    VehicleInstance* h = Spawn();
    Seat(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gScreenFade = {0, 0, 0.0f, 0.05f, 0, 0};
        gRopeReachTarget = c.reach;
        btGeneric6DofConstraint* fake = nullptr;
        if (c.carrying) {
            fake = new btGeneric6DofConstraint(*h->hullBody->body, btTransform::getIdentity(), true);
            gCargoHookJoint = fake;
        }
        sActions[12] = 1.0f;
        Frame();
        Frame();  // held: one press acts once
        EXPECT_EQ(gScreenFade.action, c.action);
        EXPECT_EQ(gScreenFade.state, c.action ? 1 : 0);
        sActions[12] = 0.0f;
        Frame();
        gCargoHookJoint = nullptr;
        delete fake;
    }
}

// A crate building of mass 3 at (100, 40, 100), named by target 2 of the only mission part, and a
// seated helicopter whose rope hangs from joint 3.
class CargoHook : public MissionActors {
protected:
    void SetUp() override
    {
        MissionActors::SetUp();
        // A crate of mass 3 with its hook joint 0.5 above its middle.
        model_ = 290;
        vehiclestest::BuildJointBox(&gBuildingModels[model_], 0.5f, {{"hook", "", {0, 0.5f, 0}}});
        gBuildingModelInfos[model_].mass = 3.0f;
        gBuildingCount = 1;
        gBuildings[0].modelIndex = model_;
        const VEK_Matrix at = Translation(100, 40, 100);
        for (int i = 0; i < 16; ++i)
            gBuildings[0].matrix[i] = at[i];
        CreateBuildingBody(0, 3.0f);
        gBuildingBodyInfos[0].mass = 3.0f;
        ASSERT_TRUE(AllocateMissionParts(1));
        gMission.parts[0].targetCount = 3;
        gMission.parts[0].targets[2].objectIndex = 0;
        heli_ = Spawn();
        Seat(heli_);
        heli_->ropeJoint = 3;
    }
    void TearDown() override
    {
        VEK_ReleaseModel(&gBuildingModels[model_], 0);
        gBuildingModelInfos[model_].mass = 0.0f;
        gBuildingBodyInfos[0].mass = 0.0f;
        MissionActors::TearDown();
    }
    // Bullet keeps the inverse mass; an inverse of 0 marks a static body, reported here as mass 0.
    static float Mass(btRigidBody* b) { return b->getInvMass() > 0.0f ? 1.0f / b->getInvMass() : 0.0f; }
    int32_t model_ = 0;
    VehicleInstance* heli_ = nullptr;
};

// Hooking (action 3) with target 2 in reach does several things. It makes the hook body, the rope
// joint and the cargo joint, raises the crate's mass to 100, records target 2 as hooked, and
// stamps the helicopter's last impact time with the game time. Releasing (action 4) clears all
// three joints and gives the crate back its mass of 3.
TEST_F(CargoHook, HookingLiftsTheCrateWithMass100AndReleasingRestoresItsMass)
{
    gRopeReachTarget = 2;
    gGameTimeMs = 123456;
    RunScreenFadeAction(3, kFrame);
    ASSERT_NE(gCargoHookBody, nullptr);
    ASSERT_NE(gRopeJoint, nullptr);
    ASSERT_NE(gCargoHookJoint, nullptr);
    btRigidBody* crate = gBuildingBodies[0].body;
    EXPECT_FLOAT_EQ(Mass(crate), 100.0f);
    EXPECT_EQ(gMission.hookedTarget, 2);
    EXPECT_EQ(heli_->lastImpactTime, 123456);
    EXPECT_TRUE(gCargoHookBody->body->getCollisionFlags() & 0x404);
    // The hook body hangs a rope length below the rope joint.
    const btVector3 hook = gCargoHookBody->body->getWorldTransform().getOrigin();
    EXPECT_NEAR(hook.y(), 50.0f - 8.0f, 1e-3f);

    RunScreenFadeAction(4, kFrame);
    EXPECT_FLOAT_EQ(Mass(crate), 3.0f);
    EXPECT_EQ(gCargoHookJoint, nullptr);
    EXPECT_EQ(gRopeJoint, nullptr);
    EXPECT_EQ(gCargoHookBody, nullptr);
}

// Hooking needs a reachable target that names an object with mass, and a seated player. When the
// player walks, nothing is made. For target 1, which names no object, and for a massless crate,
// the hook body is made but no cargo joint.
TEST_F(CargoHook, HookingNeedsTheRopeUpAndATargetThatNamesAMassiveObject)
{
    struct Case {
        const char* name;
        int32_t reach;
        float crateMass;
        bool onFoot;
        bool hookBody;
        bool cargo;
    };
    const Case cases[] = {
        {"no target in reach", -1, 3.0f, false, false, false},
        {"target without an object", 1, 3.0f, false, true, false},
        {"an object without mass", 2, 0.0f, false, true, false},
        {"the player walks", 2, 3.0f, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gRopeReachTarget = c.reach;
        gBuildingBodyInfos[0].mass = c.crateMass;
        gPlayerOnFoot = c.onFoot;
        RunScreenFadeAction(3, kFrame);
        EXPECT_EQ(gCargoHookBody != nullptr, c.hookBody);
        EXPECT_EQ(gCargoHookJoint != nullptr, c.cargo);
        // Each case starts from a helicopter with no rope.
        DetachHoistRope(heli_);
        gPlayerOnFoot = 0;
    }
}

// Action 5 lowers the rope with the rescuer of model heroIndex 3 riding it, from length 0; a
// second action 5 leaves the hanging hook as it is. Action 6 takes the rope up. It clears the
// rope, resets the part's start time, and seats the rope person (actor 4) in seat 1, the free one
// beside actor 7.
TEST_F(MissionActors, LoweringTheRescuerAndTakingTheRopeUpSeatsTheHookedPerson)
{
    ASSERT_TRUE(AllocateMissionParts(1));
    gMission.parts[0].heroIndex = 3;
    vehiclestest::BuildJointBox(&gActorModels[3], 0.3f, {{"root", "", {0, 0, 0}}});
    VehicleInstance* h = Spawn();
    Seat(h);
    h->ropeJoint = 3;
    h->seatCount = 2;
    h->seats[0].actor = 7;  // somebody sits in the first seat already
    h->passengerCount = 1;
    RunScreenFadeAction(5, kFrame);
    ASSERT_NE(gCargoHookBody, nullptr);
    EXPECT_EQ(h->ropeRider.active, 1);
    EXPECT_EQ(h->ropeLength, 0.0f);
    // A second lowering while the hook hangs does nothing.
    VEK_PhysicObject* hook = gCargoHookBody;
    RunScreenFadeAction(5, kFrame);
    EXPECT_EQ(gCargoHookBody, hook);

    gProgramActorCount = 5;
    gMission.ropePerson = &gProgramActors[4].person;
    h->hookedPerson.active = 1;
    h->hookedSlot = 0;
    h->ropeLength = 3.0f;
    gGameTimeMs = 5000;
    RunScreenFadeAction(6, kFrame);
    EXPECT_EQ(gCargoHookBody, nullptr);
    EXPECT_EQ(gRopeJoint, nullptr);
    EXPECT_EQ(h->ropeRider.active, 0);
    EXPECT_EQ(gMission.ropePerson, nullptr);
    EXPECT_EQ(gMission.partStartMs, 5000u);
    EXPECT_EQ(h->hookedPerson.active, 0);
    EXPECT_EQ(h->seats[1].actor, 4) << "the free seat, not the one numbered by the count";
    EXPECT_EQ(h->seats[0].actor, 7);
    EXPECT_EQ(h->passengerCount, 2);
    EXPECT_EQ(h->ropeLength, 0.0f);
    EXPECT_EQ(h->hookedSlot, -1);
    VEK_ReleaseModel(&gActorModels[3], 0);
}

// A rescuer model index of 40 still lowers the rope, but with no rider.
TEST_F(MissionActors, ARescuerOutsideTheActorModelsIsSkippedWithALogLine)
{
    ASSERT_TRUE(AllocateMissionParts(1));
    gMission.parts[0].heroIndex = 40;
    VehicleInstance* h = Spawn();
    Seat(h);
    h->ropeJoint = 3;
    RunScreenFadeAction(5, kFrame);
    EXPECT_NE(gCargoHookBody, nullptr) << "the rope still goes down";
    EXPECT_EQ(h->ropeRider.active, 0);
}

// Part done is fade action 8. It removes only the mission's placed object, the last of the three
// buildings, resets the created count, advances the part through the seam once and restarts the
// part timer at the game time.
TEST_F(MissionActors, PartDoneRemovesOnlyTheMissionsOwnObjects)
{
    // Two level buildings, then the one object the mission placed.
    gBuildingCount = 3;
    for (int32_t i = 0; i < 3; ++i) {
        gBuildings[i].modelIndex = 0;
        gBuildingPlacementInfos[i].inUse = 1;
    }
    ASSERT_TRUE(AllocateMissionParts(2));
    gMission.parts[0].removeObjects = 1;
    gMission.parts[0].unreplaceIndex = 5;  // outside the replacements: skipped
    gMission.createdObjectCount = 2;       // a kind 0 object was never placed
    gMission.placedObjectCount = 1;
    gMission.replacementCount = 0;
    gMission.active = 1;
    RunScreenFadeAction(8, kFrame);
    EXPECT_EQ(gBuildingCount, 2);
    EXPECT_EQ(gBuildingPlacementInfos[2].inUse, 0);
    EXPECT_EQ(gBuildingPlacementInfos[1].inUse, 1);
    EXPECT_EQ(gMission.createdObjectCount, 0);
    EXPECT_EQ(sAdvances, 1);
    EXPECT_EQ(gMission.partStartMs, gGameTimeMs);
}

// Two parts of two targets each; target t names actor 3 + t. Actor 4 is a visible person at (30,
// 0), and the seated helicopter is at the origin with three seats. The landing actor is 4, the
// reached target is 1 and the hooked target is 0. Actor model 21 has a second joint, index 1,
// which the carriers use for the stretcher.
class LandingTarget : public MissionActors {
protected:
    void SetUp() override
    {
        MissionActors::SetUp();
        vehiclestest::BuildJointBox(&gActorModels[21], 0.3f, {{"root", "", {0, 0, 0}}, {"wieloryb", "", {0, 1, 0}}});
        ASSERT_TRUE(AllocateMissionParts(2));
        for (int p = 0; p < 2; ++p) {
            MissionPart& part = gMission.parts[p];
            part.targetCount = 2;
            for (int t = 0; t < 2; ++t) {
                part.targets[t].actorCount = 1;
                part.targets[t].entries[0] = {3 + t, 0};
            }
        }
        gProgramActorCount = 5;
        for (int i = 0; i < 5; ++i)
            InitActorRecord(&gProgramActors[i]);
        ProgramActor& person = gProgramActors[4];
        person.active = 1;
        person.person.active = person.person.visible = 1;
        person.person.x = 30.0f;
        person.person.z = 0.0f;
        person.pointCount = 1;
        person.points[0].position[0] = 30.0f;
        person.points[0].position[2] = 0.0f;
        heli_ = Spawn(Translation(0, 1, 0));
        Seat(heli_);
        heli_->seatCount = 3;
        gMission.landingActor = 4;
        gMission.reachedTarget = 1;
        gMission.hookedTarget = 0;
    }
    void TearDown() override
    {
        VEK_ReleaseModel(&gActorModels[21], 0);
        MissionActors::TearDown();
    }
    VehicleInstance* heli_ = nullptr;
};

// At landing state 1, action 18 adds one carrier actor at slot 5 and moves to state 2. Its three
// points loop from beside the helicopter to the person (where animation 26 plays) and back. The
// start lies toward the person at x = 30: 9 / 4 = 2.25 along +x.
TEST_F(LandingTarget, TheCarriersWalkFromBesideTheHelicopterToThePersonAndBack)
{
    gMission.landingState = 1;
    RunScreenFadeAction(18, kFrame);
    EXPECT_EQ(gMission.landingState, 2);
    EXPECT_EQ(gMission.landingActorSlot, 5);
    EXPECT_EQ(gProgramActorCount, 6);
    const ProgramActor& c = gProgramActors[5];
    EXPECT_EQ(c.pointCount, 3);
    EXPECT_EQ(c.modelIndex, 21);
    EXPECT_EQ(c.carryJoint, 1) << "the stretcher joint";
    // The person stands along +x: the start is a quarter of 9 out that way.
    EXPECT_NEAR(c.points[0].position[0], 2.25f, 1e-3f);
    EXPECT_NEAR(c.points[0].position[2], 0.0f, 1e-3f);
    EXPECT_EQ(c.points[1].position[0], 30.0f);
    EXPECT_EQ(c.points[1].animationCount, 1);
    EXPECT_EQ(c.points[1].animations[0].animation, 26);
    EXPECT_EQ(c.points[0].next, 1);
    EXPECT_EQ(c.points[2].next, 0);
    EXPECT_EQ(c.ignoreControlledVehicle, 1);
}

// The watch runs inside Frame. Carriers at point 1 change nothing. At point 2, the last, with
// animation 28 playing, state 3 begins and fade action 18 starts.
TEST_F(LandingTarget, TheWatchStartsTheNextStageWhenTheCarriersWaitAtTheirLastPoint)
{
    gMission.landingState = 1;
    RunScreenFadeAction(18, kFrame);
    ProgramActor& c = gProgramActors[gMission.landingActorSlot];
    c.targetPoint = 1;
    c.person.animation = 28;
    Frame();
    EXPECT_EQ(gMission.landingState, 2) << "not at the last point yet";
    c.targetPoint = 2;
    Frame();
    EXPECT_EQ(gMission.landingState, 3);
    EXPECT_EQ(gScreenFade.action, 18);
}

// States 3 and 5 drive the rest. State 3 hides the person and moves to 4; state 5 seats the
// person, marks the reached target's entry 2, records the person as carried, removes the carriers
// and returns to 0. After the first part the next part starts; after the last, the part stays and
// the advance seam is called instead.
TEST_F(LandingTarget, AboardTheNextPartStartsAndTheReachedTargetsPersonIsMarked)
{
    struct Case {
        const char* name;
        int32_t part;
        int32_t partAfter;
        int advances;
    };
    const Case cases[] = {{"first of two parts", 0, 1, 0}, {"last part", 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gMission.currentPart = c.part;
        gMission.landingState = 1;
        RunScreenFadeAction(18, kFrame);
        // The target to mark was taken at state 1, so clearing reachedTarget now does not change
        // which entry gets marked.
        gMission.reachedTarget = -1;  // the state machine moved on meanwhile
        gMission.landingState = 3;
        RunScreenFadeAction(18, kFrame);
        EXPECT_EQ(gMission.landingState, 4);
        EXPECT_EQ(gProgramActors[4].person.visible, 0);
        gMission.landingState = 5;
        sAdvances = 0;
        RunScreenFadeAction(18, kFrame);
        EXPECT_EQ(gMission.landingState, 0);
        EXPECT_EQ(gMission.currentPart, c.partAfter) << "never past the parts";
        EXPECT_EQ(sAdvances, c.advances);
        EXPECT_EQ(gProgramActorCount, 5) << "the carriers are gone";
        MissionPart& part = gMission.parts[c.part];
        EXPECT_EQ(part.targets[1].entries[0].state, 2) << "the target the person came from";
        EXPECT_EQ(part.targets[0].entries[0].state, 0);
        EXPECT_EQ(part.carriedCount, 1);
        EXPECT_EQ(part.carriedActors[0], 4);
        int seated = 0;
        for (int s = 0; s < heli_->seatCount; ++s)
            seated += heli_->seats[s].actor == 4;
        EXPECT_EQ(seated, 1);
        // Passengers and the reached target are reset so the next case seats the same person
        // again.
        ClearPassengers(&heli_->passengerCount, heli_->seatCount, heli_->seats);
        gMission.reachedTarget = 1;
    }
}

// ---- the rope rescue -------------------------------------------------------------------

// A person rope part with one target of radius 10 at the origin, its people
// standing on height 0, and the helicopter hovering over it with its rope
// joint 1 below the hull's middle.
class RopeRescue : public MissionActors {
protected:
    void SetUp() override
    {
        MissionActors::SetUp();
        // Thirty texts named by their index, so a HUD message check reads as "text n".
        gGameTexts.clear();
        for (int i = 0; i < 30; ++i)
            gGameTexts.push_back("text " + std::to_string(i));
        // The spin-up hook writes a level of 20 and returns true.
        gHeliSpinUpHook = [](float* level) {
            *level = 20.0f;
            return true;
        };
        ClearHudMessages();
        gHudMessageRepeatTimer = 0.0f;
        ASSERT_TRUE(AllocateMissionParts(1));
        part_ = &gMission.parts[0];
        // A person rope part with a hold time of 3000 ms. The hoist lowers at 0.5 and reels in at
        // 1.0 when the helicopter drifts out; the vehicle capacity is 4.
        part_->rescueType = 1;
        part_->ropeKind = 0;
        part_->pointTimeMs = 3000;
        part_->targetCount = 1;
        part_->targets[0].point = VEK_Vec4(0, 0, 0, 10);
        People(1);
        hoist_.ropeSpeedDown = 0.5f;
        hoist_.ropeSpeedDanger = 1.0f;
        gVehicleDefs[0].capacity = 4;
        gGameTimeMs = 100000;
    }
    void TearDown() override
    {
        gHeliSpinUpHook = nullptr;
        gGameTexts.clear();
        ClearHudMessages();
        MissionActors::TearDown();
    }
    // n people of target 0, side by side along x from the origin.
    void People(int n)
    {
        MissionTarget& t = part_->targets[0];
        t.actorCount = n;
        for (int i = 0; i < n; ++i) {
            t.entries[i] = {i, 0};
            InitActorRecord(&gProgramActors[i]);
            gProgramActors[i].person.x = 0.5f * i;
        }
        gProgramActorCount = n;
    }
    // The helicopter with its hull at height h over (x, 0), moving at speed.
    VehicleInstance* Hover(float h, float x = 0.0f, float speed = 0.0f)
    {
        for (int32_t i = 0; i < gVehicleInstanceCount; ++i) {
            DetachHoistRope(&gVehicleInstances[i]);
            ReleaseVehiclePhysics(&gVehicleInstances[i]);
        }
        gVehicleInstanceCount = 0;
        heli_ = Spawn(Translation(x, h, 0));
        Seat(heli_);
        heli_->ropeJoint = 3;
        heli_->hoistDef = &hoist_;
        SetVelocity(heli_, speed, 0, 0);
        return heli_;
    }
    void MoveTo(float x, float h)
    {
        // Moves the hull without touching its velocity.
        VEK_SetBodyTransform(heli_->hullBody->body, Translation(x, h, 0));
    }
    static std::string Newest() { return gHudMessages[0].text; }
    static void Step() { UpdateRopeRescue(0); }

    MissionPart* part_ = nullptr;
    HoistAddon hoist_;
    VehicleInstance* heli_ = nullptr;
};

// The rope goes down (fade 5, text 11) only 29 above the person and still. Higher than 30 gives
// text 17, moving at 16 gives text 18, and too low or with a box under the rope end gives text 16.
// Every case still picks person 0 into slot 0.
TEST_F(RopeRescue, TheRopeGoesDownOnlyLowSlowAndClearOfObstacles)
{
    struct Case {
        const char* name;
        float winchAbovePerson;  // above the person's height + 2
        float speed;
        float obstacleTop;       // a box under the rope end; below 0: none
        int32_t fade;
        const char* text;
    };
    const Case cases[] = {
        {"29 above, slow", 29, 0, -1, 5, "text 11"},
        {"31 above", 31, 0, -1, 0, "text 17"},
        {"moving at 16", 29, 16, -1, 0, "text 18"},
        {"less than a rope length over height 0", 2, 0, -1, 0, "text 16"},
        {"something under the rope end", 29, 0, 25, 0, "text 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<VEK_PhysicObject> box;
        if (c.obstacleTop >= 0.0f)
            box.reset(phystest::GroundBox(2, 1, 2, 0, c.obstacleTop, 0, 0));
        // The winch is 1 below the hull; the person's reference is 2 up.
        Hover(c.winchAbovePerson + 2.0f + 1.0f, 0.0f, c.speed);
        gScreenFade = {0, 0, 0.0f, 0.05f, 0, 0};
        ClearHudMessages();
        Step();
        EXPECT_EQ(gScreenFade.action, c.fade);
        EXPECT_EQ(Newest(), c.text);
        EXPECT_EQ(gMission.ropePerson, &gProgramActors[0].person);
        EXPECT_EQ(heli_->hookedSlot, 0);
    }
}

// Paying out at 0.5 per step stops at 9 - 2 = 7 without overshooting, since the largest length
// seen equals the last. Forty steps are more than the 14 needed.
TEST_F(RopeRescue, TheRopePaysOutToTwoShortOfItsLength)
{
    Hover(20.0f);
    RunScreenFadeAction(5, kFrame);
    ASSERT_NE(gRopeJoint, nullptr);
    float most = 0.0f;
    for (int f = 0; f < 40; ++f) {
        Step();
        most = std::fmax(most, heli_->ropeLength);
    }
    EXPECT_EQ(most, 7.0f);
    EXPECT_EQ(heli_->ropeLength, 7.0f);
    EXPECT_EQ(Newest(), "text 11");
    EXPECT_EQ(gScreenFade.state, 0);
}

// Outside the radius the rope reels in at the danger speed of 1 per step: 2.5, 1.5, 0.5, then
// clamped to 0, and that same step starts action 6.
TEST_F(RopeRescue, DriftingOutReelsInAndTakesTheRopeUpAtLengthZero)
{
    Hover(20.0f);
    RunScreenFadeAction(5, kFrame);
    heli_->ropeLength = 3.5f;
    MoveTo(15.0f, 20.0f);  // outside the radius of 10
    for (int f = 1; f <= 3; ++f) {
        Step();
        EXPECT_FLOAT_EQ(heli_->ropeLength, 3.5f - f) << "falls by the danger speed";
        EXPECT_EQ(gScreenFade.state, 0);
    }
    Step();
    EXPECT_EQ(heli_->ropeLength, 0.0f);
    EXPECT_EQ(gScreenFade.action, 6) << "in the frame it reaches 0";
}

// A person in reach starts the hold at t0 and is marked. Leaving the 4.0 reach drops the hold, and
// coming back restarts it at t0 + 2500. The person goes aboard only after more than 3000 ms, at t0
// + 5501. Being the last person, that starts action 8.
TEST_F(RopeRescue, APersonGoesAboardAfterTheHoldAndLeavingReachRestartsIt)
{
    // The hook body's lower end hangs 12.5 below the hull: at 13 it is
    // within reach of a person standing at the origin.
    Hover(13.0f);
    RunScreenFadeAction(5, kFrame);
    const uint32_t t0 = gGameTimeMs;
    Step();
    EXPECT_EQ(gMission.holding, 1);
    EXPECT_EQ(gMission.holdStartMs, t0);
    EXPECT_EQ(gProgramActors[0].person.marked, 1);
    EXPECT_EQ(heli_->ropeLatch, 1);

    gGameTimeMs = t0 + 2000;
    gProgramActors[0].person.x = 5.0f;  // out of the 4.0 reach
    Step();
    EXPECT_EQ(gMission.holding, 0);
    gGameTimeMs = t0 + 2500;
    gProgramActors[0].person.x = 0.0f;
    Step();
    EXPECT_EQ(gMission.holdStartMs, t0 + 2500);
    gGameTimeMs = t0 + 3001;
    Step();
    EXPECT_EQ(gScreenFade.state, 0) << "the hold restarted";
    gGameTimeMs = t0 + 2500 + 3000;
    Step();
    EXPECT_EQ(gScreenFade.state, 0) << "exactly the hold time is not more";
    EXPECT_EQ(part_->targets[0].entries[0].state, 0);
    gGameTimeMs = t0 + 2500 + 3001;
    Step();
    EXPECT_EQ(part_->targets[0].entries[0].state, 2);
    EXPECT_EQ(part_->carriedCount, 1);
    EXPECT_EQ(part_->carriedActors[0], 0);
    EXPECT_EQ(gMission.ropePerson, &gProgramActors[0].person) << "seated when the rope comes up";
    EXPECT_EQ(gScreenFade.action, 8) << "the last person";
    EXPECT_EQ(gMission.holding, 0);
}

// One hoisted person can end the part (action 8) or make room for the next one (action 13). Action
// 8 comes with the last person or the last seat. A full helicopter also ends the part but leaves
// the entry waiting (state 0). The target is done only when its one person is aboard.
TEST_F(RopeRescue, TheHoistedPersonEndsThePartOrMakesRoomForTheNext)
{
    struct Case {
        const char* name;
        int people;
        int capacity;
        int carried;
        int32_t fade;
        int stateAfter;
    };
    const Case cases[] = {
        {"the last person of the last target", 1, 4, 0, 8, 2},
        {"another person waits", 2, 4, 0, 13, 2},
        {"the last seat taken", 2, 2, 1, 8, 2},
        {"full: capacity 2 and 2 carried", 2, 2, 2, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        People(c.people);
        part_->carriedCount = c.carried;
        part_->targets[0].done = 0;
        gVehicleDefs[0].capacity = c.capacity;
        Hover(13.0f);
        gScreenFade = {0, 0, 0.0f, 0.05f, 0, 0};
        gMission.holding = 0;
        RunScreenFadeAction(5, kFrame);
        Step();
        gGameTimeMs += 3001;
        Step();
        EXPECT_EQ(gScreenFade.action, c.fade);
        EXPECT_EQ(part_->targets[0].entries[0].state, c.stateAfter);
        EXPECT_EQ(part_->targets[0].done, c.people == 1 ? 1 : 0);
    }
}

// Waiting people only: actor 1 is nearer but already aboard. On a tie at 6 the first chosen stays;
// 5.9 is strictly nearer and wins. While a fade is under way (level 0.5), the choice holds even
// for a nearer person.
TEST_F(RopeRescue, TheNearestWaitingPersonIsChosenAndAStrictlyNearerOneWins)
{
    People(3);
    gProgramActors[0].person.x = 6.0f;
    gProgramActors[1].person.x = -4.0f;  // nearest, but already aboard
    gProgramActors[2].person.x = 6.0f;   // as near as the first: the first stays
    part_->targets[0].entries[1].state = 2;
    Hover(20.0f);
    Step();
    EXPECT_EQ(heli_->hookedSlot, 0);
    EXPECT_EQ(gMission.ropePerson, &gProgramActors[0].person);
    gProgramActors[2].person.x = 5.9f;
    Step();
    EXPECT_EQ(heli_->hookedSlot, 2);
    // During a fade the choice stands.
    gProgramActors[0].person.x = 0.0f;
    gScreenFade.level = 0.5f;
    Step();
    EXPECT_EQ(heli_->hookedSlot, 2);
}

// The whole cycle, frame by frame as the game frame runs it: the rope goes
// down with the rescuer, pays out, each person holds on for the hold time,
// hangs on the rope, is reeled up and takes a free seat; the last one ends
// the part. The hull is held where the script puts it.
TEST_F(RopeRescue, EachPersonIsHoistedAndSeatedOneAtATime)
{
    People(2);
    hoist_.ropeSpeedUp = 0.5f;
    Hover(12.0f);
    heli_->seatCount = 3;
    heli_->seats[0].actor = 9;  // somebody sits in the first seat already
    heli_->passengerCount = 1;
    std::vector<int> actions;
    // Runs until the last action seen is 6 with three passengers aboard, or for 2000 frames at
    // most.
    for (int f = 0; f < 2000 && (actions.empty() || actions.back() != 6 || heli_->passengerCount < 3); ++f) {
        gGameTimeMs += 17;
        VEK_SetBodyTransform(heli_->hullBody->body, Translation(0, 12, 0));
        SetVelocity(heli_, 0, 0, 0);
        Step();
        UpdateProgramsFrame();
        // An action at black before the update that has turned the fade back (state 2) after it is
        // the action that ran this frame.
        const int pending = gScreenFade.state == 1 && gScreenFade.phaseDone ? gScreenFade.action : 0;
        UpdateMissionActors(kFrame);
        if (pending && gScreenFade.state == 2) {
            actions.push_back(pending);
            if (pending == 13 || pending == 8) {
                EXPECT_EQ(heli_->hookedPerson.visible, 1) << "hanging on the rope";
                EXPECT_EQ(heli_->ropeLength > 0.0f, true) << "paid out before the hold";
            }
        }
    }
    EXPECT_EQ(actions, (std::vector<int>{5, 13, 6, 5, 8, 6}));
    EXPECT_EQ(sAdvances, 1);
    EXPECT_EQ(heli_->passengerCount, 3);
    // Seat 0 was already taken by actor 9, so people 0 and 1 fill seats 1 and 2 in turn.
    EXPECT_EQ(heli_->seats[1].actor, 0);
    EXPECT_EQ(heli_->seats[2].actor, 1);
    EXPECT_EQ(part_->targets[0].entries[0].state, 2);
    EXPECT_EQ(part_->targets[0].entries[1].state, 2);
    EXPECT_EQ(part_->targets[0].done, 1);
    EXPECT_EQ(gRopeJoint, nullptr);
    EXPECT_EQ(gCargoHookBody, nullptr);
    EXPECT_EQ(gMission.ropePerson, nullptr);
}

// With the carried count at the capacity of 4, the part ends with action 8 before anyone hangs on
// the rope. Running action 8 leaves the person visible and the hook empty.
TEST_F(RopeRescue, AFullHelicopterEndsThePartWithoutHangingAnybody)
{
    People(1);
    gProgramActors[0].person.visible = 1;
    part_->carriedCount = 4;  // the capacity, taken by others
    for (int k = 0; k < 4; ++k)
        part_->carriedActors[k] = 10 + k;
    Hover(13.0f);
    RunScreenFadeAction(5, kFrame);
    Step();
    gGameTimeMs += 3001;
    Step();
    ASSERT_EQ(gScreenFade.action, 8);
    RunScreenFadeAction(8, kFrame);
    EXPECT_EQ(heli_->hookedPerson.active, 0);
    EXPECT_EQ(gProgramActors[0].person.visible, 1) << "still waiting";
}

}  // namespace
