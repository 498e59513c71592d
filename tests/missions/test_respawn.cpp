// The respawn checkpoint and the restart tap in a real physics world: a
// helicopter with two doors whose boarding animations tell them apart (30
// and 40 frames), the walking player with a one-bone ragdoll, placed objects
// as plain boxes, a ship record with its boarding doors.
#include "active_vehicle.h"
#include "buildings.h"
#include "camera_state.h"
#include "car_instance.h"
#include "demo_cars.h"
#include "game_clock.h"
#include "heli_fixture.h"
#include "mission_actors.h"
#include "mission_block.h"
#include "object_fires.h"
#include "placed_buildings.h"
#include "player_on_foot.h"
#include "player_state.h"
#include "respawn.h"
#include "screen_fade.h"
#include "ship_instance.h"
#include "vehicle_physics.h"
#include "test_util.h"
#include "vehicles_fixture.h"
#include "vek_flight_params.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "water_decals.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstring>

namespace {

using phystest::Translation;

const float kFrame = 1.0f / 60.0f;

btVector3 Origin(btRigidBody* body) { return body->getWorldTransform().getOrigin(); }

// Compares with exact zero rather than a tolerance, so it passes only if the respawn wrote zero
// velocities and left no small remainder.
void ExpectAtRest(btRigidBody* body)
{
    EXPECT_EQ(VEK_GetBodyLinearVelocity(body).length(), 0.0f);
    EXPECT_EQ(VEK_GetBodyAngularVelocity(body).length(), 0.0f);
}

// Moves the body and gives it nonzero linear and angular velocity. A later reset then shows in
// both the position and ExpectAtRest; the linear velocity (3, -2, 1) has a length of about 3.74,
// so a body that was not stopped fails the exact-zero check.
void Push(btRigidBody* body, const btVector3& to)
{
    VEK_SetBodyPosition(body, to);
    VEK_SetBodyLinearVelocity(body, 3, -2, 1);
    VEK_SetBodyAngularVelocity(body, 0.5f, 0, 0);
}

// A boarding animation of one joint (the player's count) and n frames.
void BuildBoarding(VEK_Ms3d_model* m, int32_t frames)
{
    vehiclestest::BuildJointBox(m, 0.1f, {{"root", "", {0, 0, 0}}});
    // The frame count is the only mark the tests read back: after a respawn,
    // gPlayerModel.totalFrames tells which door's animation posed the player.
    m->totalFrames = frames;
}

// HeliTest fixture extended with boarding animations on both doors of vehicle definition 0, a
// loaded test player and flight params. The respawn snapshot, mission, buildings, fade and mission
// actors are reset, so each test starts with no checkpoint.
class Respawn : public helitest::HeliTest {
protected:
    void SetUp() override
    {
        helitest::HeliTest::SetUp();
        // i = 0 gives door 0 thirty frames and i = 1 gives door 1 forty, so 40 frames after a
        // respawn can only mean door 1.
        for (int i = 0; i < 2; ++i)
            BuildBoarding(&gVehicleDefs[0].doors[i].boardingAnimation, 30 + 10 * i);
        ASSERT_TRUE(vehiclestest::LoadTestPlayer());
        gPlayerFlightParams = new VEK_FlightParams;
        // An empty snapshot: until a test calls SaveRespawnPoint, a respawn is expected to change
        // nothing.
        gRespawnSnapshot = RespawnSnapshot{};
        FreeMissionParts();
        ResetMissionState();
        gBuildingCount = 0;
        gPlayerMode = 1;
        gScreenFade = {0, 0, 0.0f, 0.05f, 0, 0};
        ResetMissionActors();
        // Clears every hook, then wires only saveRespawnPoint, so UpdateMissionActors takes its
        // checkpoint through the real SaveRespawnPoint.
        gMissionActorSeams = {};
        gMissionActorSeams.saveRespawnPoint = SaveRespawnPoint;
    }
    void TearDown() override
    {
        // The hoist rope and walking body are released first; the base TearDown runs last, after
        // everything this fixture and its tests made.
        DetachAnyHoistRope();
        DestroyPlayerBody();
        delete gPlayerFlightParams;
        gPlayerFlightParams = nullptr;
        // Runs over every slot up to BUILDING_CAPACITY, not just gBuildingCount, and zeroes each
        // mass. One test sets a mass on a slot that has no body.
        for (int32_t i = 0; i < BUILDING_CAPACITY; ++i) {
            ReleaseBuildingBody(i);
            gBuildingBodyInfos[i].mass = 0.0f;
        }
        gBuildingCount = 0;
        FreeShipInstances();
        FreeMissionParts();
        RemoveAllObjectFires();
        ClearWaterDecals();
        gMissionActorSeams = {};
        ClearControlledVehicles();
        vehiclestest::FreeTestPlayer();
        helitest::HeliTest::TearDown();
    }
    static void Walk(const VEK_Matrix& at)
    {
        gPlayerOnFoot = 1;
        RecreatePlayerBody(at);
    }
    // Null when there is no walking body, for example after DestroyPlayerBody or after getting
    // into a vehicle.
    static btRigidBody* Walker() { return gPlayerBody ? gPlayerBody->body : nullptr; }
    static btRigidBody* Hull(VehicleInstance* h) { return h->hullBody->body; }
    // Placed object i: a box body of the mass at the matrix, stored as its placement.
    static btRigidBody* PlaceObject(int32_t i, float mass, const VEK_Matrix& at)
    {
        memcpy(gBuildings[i].matrix, at.m, sizeof at.m);
        gBuildingBodyInfos[i].mass = mass;
        gBuildingBodyInfos[i].object =
            VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), mass, at);
        gBuildingBodies[i].body = gBuildingBodyInfos[i].object->body;
        // Keeps the count at the highest placed index plus one, so placing slot 2 before slot 1
        // still counts three.
        gBuildingCount = std::max(gBuildingCount, i + 1);
        return gBuildingBodies[i].body;
    }
    // One part whose target 0 is placed object 0, hanging on the hook.
    static void HookTargetIsObjectZero()
    {
        ASSERT_TRUE(AllocateMissionParts(1));
        gMission.currentPart = 0;
        gMission.parts[0].targetCount = 1;
        gMission.parts[0].targets[0].objectIndex = 0;
        gMission.hookedTarget = 0;
    }
    // One ship of two doors, without boarding animations, afloat at (300, 300).
    static ShipInstance& OneShipAt300()
    {
        AllocShipInstances(1);
        gShipInstanceCount = 1;
        ShipInstance& ship = gShipInstances[0];
        ship.index = 0;
        ship.body = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(2, 1, 4)), 100.0f,
                                                    Translation(300, 0.5f, 300));
        ship.doorCount = 2;
        return ship;
    }
    // The get-in fade's action with the door in use, as the door code leaves it.
    static void GetIn(VehicleInstance* h, int32_t door)
    {
        gFadeTargetIndex = h->index;
        gDoorUseHeli = h->index;
        gDoorUseDoor = door;
        gDoorUseAction = 1;
        RunScreenFadeAction(1, kFrame);
    }
};

// SaveRespawnPoint is never called, so the snapshot is still the empty one from SetUp. Every value
// set here, including the pushed walker's position, must be unchanged afterwards.
TEST_F(Respawn, ATapBeforeTheFirstCheckpointDoesNothing)
{
    Walk(Translation(5, 1, 5));
    Push(Walker(), btVector3(9, 1, 9));
    gMission.failed = 1;
    gCrashState = 2;
    gPlayerMode = 2;
    AddWaterDecal(Translation(0, 0, 0));
    RespawnPlayer();
    EXPECT_EQ(gMission.failed, 1);
    EXPECT_EQ(gCrashState, 2);
    EXPECT_EQ(gPlayerMode, 2);
    EXPECT_EQ(gWaterDecals.size(), 1u);
    EXPECT_XYZ_EQ(Origin(Walker()), btVector3(9, 1, 9));
}

TEST_F(Respawn, DeadOnFootAWalkingBodyStandsAtTheCheckpointAndTheRagdollGoes)
{
    // One pass keeps the walking body beside the ragdoll and the other destroys it. Either way,
    // the respawn must end with exactly one walking body at the checkpoint.
    for (const bool bodyKept : {true, false}) {
        SCOPED_TRACE(bodyKept ? "walking body kept beside the ragdoll" : "walking body gone");
        // Counted before Walk, so the expected count is this plus one: the walking body alone,
        // with no ragdoll bone left behind.
        const int bodies = VEK_PHYSICS_WORLD->getNumCollisionObjects();
        Walk(Translation(5, 1, 5));
        gPlayerMode = 0;
        SaveRespawnPoint();
        EXPECT_EQ(gRespawnSnapshot.kind, RESPAWN_ON_FOOT);
        Push(Walker(), btVector3(20, 4, 20));
        KillPlayerToRagdoll();
        ASSERT_NE(gPlayerRagdoll, nullptr);
        if (!bodyKept)
            DestroyPlayerBody();
        gPlayerMode = 2;
        RespawnPlayer();
        EXPECT_EQ(gPlayerRagdoll, nullptr);
        ASSERT_NE(Walker(), nullptr);
        EXPECT_XYZ_EQ(Origin(Walker()), btVector3(5, 1, 5));
        ExpectAtRest(Walker());
        EXPECT_EQ(gPlayerMode, 0);
        EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), bodies + 1) << "the bones left the world";
        // Destroyed so the next pass starts from the same body count.
        DestroyPlayerBody();
    }
}

TEST_F(Respawn, IntoTheHelicopterTheWalkingBodyGoesAndTheHelicopterComesBackRepairedAndRunning)
{
    VehicleInstance* h = Spawn(Translation(100, 50, 100));
    Walk(Translation(90, 1, 90));
    // Getting in through door 1 takes a helicopter checkpoint and removes the walking body. The
    // snapshot's door is what the respawn later poses with.
    GetIn(h, 1);
    ASSERT_EQ(gPlayerBody, nullptr) << "sat down";
    EXPECT_EQ(gRespawnSnapshot.kind, RESPAWN_HELICOPTER);
    // Elements 12 to 14 of the matrix are its translation, which is compared with the hull origin
    // after the respawn.
    const VEK_Matrix checkpoint = gRespawnSnapshot.playerTransform;
    const float cleanVertex = h->hullModel.vertices[0].position[0];
    // Counted while the rotors are hinged; DetachVehicleRotors removes hinges, and the respawn
    // must add back exactly as many.
    const int constraints = VEK_PHYSICS_WORLD->getNumConstraints();

    // Crashed, dented, a door torn off, rotors off, the player walking away.
    Push(Hull(h), btVector3(130, 3, 140));
    DetachVehicleRotors(h);
    h->hullModel.vertices[0].position[0] = cleanVertex + 0.5f;
    h->doors[0].looseBody =
        VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.3f, 0.3f, 0.3f)), 5.0f,
                                        Translation(131, 2, 140));
    h->engineOn = 0;
    h->rotorSpeed = 0.0f;
    h->engineFailure = 1;
    // A nonzero value in every control channel, so the loop below can check that each one was
    // reset.
    for (float& c : h->controlState)
        c = 7.0f;
    h->groundEffect = 3.0f;
    gCrashState = 2;
    gMission.failed = 1;
    gPlayerMode = 2;
    Walk(Translation(132, 1, 140));

    RespawnPlayer();
    EXPECT_EQ(gPlayerBody, nullptr);
    EXPECT_EQ(gPlayerOnFoot, 0);
    EXPECT_XYZ_EQ(Origin(Hull(h)), btVector3(checkpoint[12], checkpoint[13], checkpoint[14]));
    ExpectAtRest(Hull(h));
    EXPECT_EQ(h->hullModel.vertices[0].position[0], cleanVertex) << "dents gone";
    EXPECT_EQ(h->doors[0].looseBody, nullptr);
    EXPECT_NE(h->mainRotorHinge, nullptr);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), constraints) << "rotors hinged again";
    EXPECT_EQ(h->engineOn, 1);
    // Exact values, not tolerances: the respawn sets the engine fields directly instead of
    // spinning them up over frames.
    EXPECT_EQ(h->rotorSpeed, 20.0f);
    EXPECT_EQ(h->enginePower, 1.0f);
    EXPECT_EQ(h->engineStartup, 1.0f);
    EXPECT_EQ(h->controlState[0], 0.0f) << "the collective that holds the height";
    for (int i = 1; i < CONTROL_STATE_COUNT; ++i)
        EXPECT_EQ(h->controlState[i], 0.0f) << i;
    EXPECT_EQ(h->engineFailure, 0);
    EXPECT_EQ(h->hoverMode, 1);
    EXPECT_EQ(h->groundEffect, 0.0f);
    EXPECT_EQ(gCrashState, 0) << "the walking controller takes input again";
    EXPECT_EQ(gMission.failed, 0);
    EXPECT_EQ(gPlayerMode, 1) << "the checkpoint's camera";
    // The door comes from the snapshot, not from the -1 the get-in action left. The 40-frame count
    // shows door 1's animation posed the player.
    EXPECT_EQ(gDoorUseDoor, 1);
    EXPECT_EQ(gPlayerModel.totalFrames, 40) << "posed in door 1's boarding animation";
}

// A part that ends in a banked, nose-down turn takes its checkpoint there:
// the respawn puts the helicopter back at that place and heading, level.
TEST_F(Respawn, ACheckpointTakenInABankedTurnComesBackLevelWithItsHeading)
{
    VehicleInstance* h = Spawn(Translation(100, 50, 100));
    Walk(Translation(90, 1, 90));
    GetIn(h, 0);
    // Heading 40 degrees, banked 35 and nose down 20, at 60 m.
    const VEK_Matrix bank = VEK_MakeRotationZ(0.35f), pitch = VEK_MakeRotationX(0.61f),
                     heading = VEK_MakeRotationY(0.698f);
    const VEK_Matrix tilt = VEK_MultiplyMatrices(&bank, &pitch);
    VEK_Matrix turn = VEK_MultiplyMatrices(&tilt, &heading);
    // Puts the translation in elements 12 to 14 of the rotated matrix, the same slots the test
    // reads the position from.
    turn[12] = 120, turn[13] = 60, turn[14] = 80;
    VEK_SetBodyTransform(Hull(h), turn);
    SaveRespawnPoint();  // the part change
    Push(Hull(h), btVector3(150, 3, 40));
    RespawnPlayer();
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, Hull(h));
    EXPECT_XYZ_EQ(Origin(Hull(h)), btVector3(120, 60, 80));
    // m[5] is the y component of the body's up axis; 1 means neither bank nor pitch is left.
    EXPECT_NEAR(m[5], 1.0f, 1e-5f) << "level";
    // The nose points where it pointed, seen from above.
    const float was = std::atan2(turn[8], turn[10]), is = std::atan2(m[8], m[10]);
    EXPECT_NEAR(is, was, 1e-4f);
    ExpectAtRest(Hull(h));
}

TEST_F(Respawn, AHelicopterWithoutAHullGetsItsEngineStateButIsNotMoved)
{
    VehicleInstance* h = Spawn(Translation(100, 50, 100));
    // With the hinge and hull gone, the helicopter has only its rotor bodies. The respawn must
    // still set the engine state but move nothing.
    RemoveVehicleConstraint(&h->mainRotorHinge);
    DestroyVehicleBody(&h->hullBody);
    const btVector3 rotor = Origin(h->mainRotorBody->body);
    // A snapshot transform far from the spawn at (100, 50, 100), so any move of the rotor body
    // would show.
    gRespawnSnapshot.playerTransform = Translation(0, 10, 0);
    h->engineOn = 0;
    h->engineFailure = 1;
    ResetHelicopterToSnapshot(h);
    EXPECT_EQ(h->engineOn, 1);
    EXPECT_EQ(h->rotorSpeed, 20.0f);
    EXPECT_EQ(h->controlState[0], 0.0f) << "the collective that holds the height";
    EXPECT_EQ(h->engineFailure, 0);
    EXPECT_EQ(h->hullBody, nullptr);
    EXPECT_XYZ_EQ(Origin(h->mainRotorBody->body), rotor);
}

TEST_F(Respawn, TheRespawnClearsTheFailureTheCrashTheDecalsAndTheFires)
{
    Walk(Translation(5, 1, 5));
    SaveRespawnPoint();
    gMission.failed = 1;
    gCrashState = 2;
    AddWaterDecal(Translation(0, 0, 0));
    // Bodies are counted after the fire is added. The expected drop of three is the fire's own
    // bodies, while the walker stays.
    AddObjectFire(Translation(8, 1, 8), 1.0f, 1.0f, 3);
    const int bodies = VEK_PHYSICS_WORLD->getNumCollisionObjects();
    RespawnPlayer();
    EXPECT_EQ(gMission.failed, 0);
    EXPECT_EQ(gCrashState, 0);
    EXPECT_TRUE(gWaterDecals.empty());
    EXPECT_TRUE(gObjectFires.empty());
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), bodies - 3) << "the flame bodies went with the fire";
}

TEST_F(Respawn, ACheckpointOnFootWithoutABodyKeepsThePreviousTransform)
{
    VehicleInstance* h = Spawn(Translation(100, 50, 100));
    gActiveHeli = h;
    // A helicopter checkpoint at (100, 50, 100). The next save has neither a helicopter nor a
    // walking body, so only the kind changes and the old position stays in the transform.
    SaveRespawnPoint();
    ASSERT_EQ(gRespawnSnapshot.kind, RESPAWN_HELICOPTER);
    gActiveHeli = nullptr;
    ASSERT_EQ(gPlayerBody, nullptr);
    SaveRespawnPoint();
    EXPECT_EQ(gRespawnSnapshot.kind, RESPAWN_ON_FOOT);
    EXPECT_EQ(gRespawnSnapshot.valid, 1);
    EXPECT_EQ(gRespawnSnapshot.playerTransform[12], 100.0f);
    EXPECT_EQ(gRespawnSnapshot.playerTransform[13], 50.0f);
}

TEST_F(Respawn, TheHookAndItsLoadGoBackToTheCheckpointAndAreKeptWhenTheHookIsGone)
{
    VehicleInstance* h = Spawn(Translation(100, 50, 100));
    gActiveHeli = h;
    HookTargetIsObjectZero();
    // Load at height 30 under a hook at height 40. These are the heights the later saves and the
    // respawn are checked against.
    btRigidBody* cargo = PlaceObject(0, 5.0f, Translation(100, 30, 100));
    gCargoHookBody = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.05f, 2, 0.05f)),
                                                     10.0f, Translation(100, 40, 100));
    SaveRespawnPoint();
    EXPECT_EQ(gRespawnSnapshot.hookSaved, 1);

    // Without the hook the last hook and load transforms stay.
    DestroyVehicleBody(&gCargoHookBody);
    // The load is moved before saving without a hook, yet the saved load height stays 30: with no
    // hook, neither transform is taken again.
    Push(cargo, btVector3(150, 2, 150));
    SaveRespawnPoint();
    EXPECT_EQ(gRespawnSnapshot.hookTransform[13], 40.0f);
    EXPECT_EQ(gRespawnSnapshot.cargoTransform[13], 30.0f);

    // A hook let down again, the load swinging elsewhere: both go back.
    gCargoHookBody = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.05f, 2, 0.05f)),
                                                     10.0f, Translation(160, 12, 160));
    // The new hook and the hull are both moved away. The hook and load must return to heights 40
    // and 30 from the first save, because hookSaved is still 1.
    Push(gCargoHookBody->body, btVector3(161, 12, 160));
    Push(Hull(h), btVector3(160, 20, 160));
    RespawnPlayer();
    EXPECT_XYZ_EQ(Origin(gCargoHookBody->body), btVector3(100, 40, 100));
    EXPECT_XYZ_EQ(Origin(cargo), btVector3(100, 30, 100));
    ExpectAtRest(gCargoHookBody->body);
    ExpectAtRest(cargo);
}

TEST_F(Respawn, AHookLetDownAfterACheckpointWithoutOneStaysWhereItHangs)
{
    VehicleInstance* h = Spawn(Translation(100, 50, 100));
    gActiveHeli = h;
    HookTargetIsObjectZero();
    btRigidBody* cargo = PlaceObject(0, 5.0f, Translation(100, 30, 100));
    // hookSaved stays 0 here, so the respawn must leave both the hook made afterwards and the load
    // where they are.
    SaveRespawnPoint();  // no hook yet: nothing to put the load back to
    gCargoHookBody = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.05f, 2, 0.05f)),
                                                     10.0f, Translation(100, 40, 100));
    RespawnPlayer();
    EXPECT_XYZ_EQ(Origin(gCargoHookBody->body), btVector3(100, 40, 100));
    EXPECT_XYZ_EQ(Origin(cargo), btVector3(100, 30, 100));
}

TEST_F(Respawn, APartChangeWhileSeatedKeepsTheDoorUsedToGetIn)
{
    VehicleInstance* h = Spawn(Translation(100, 50, 100));
    Walk(Translation(90, 1, 90));
    GetIn(h, 1);
    // The door use is already -1 when the part changes, so a snapshot door of 1 shows the
    // checkpoint keeps the door it had, not the current door use.
    ASSERT_EQ(gDoorUseDoor, -1) << "the get-in action ends the door use";
    ASSERT_TRUE(AllocateMissionParts(2));
    gMission.currentPart = 1;
    StartScreenFade(19);
    UpdateMissionActors(kFrame);  // the fade sees the new part: a checkpoint
    EXPECT_EQ(gRespawnSnapshot.door, 1);
    // Cleared so that a frame count of 40 after the respawn can only come from posing again in
    // door 1's animation.
    VEK_ClearAnimation(&gPlayerModel);
    RespawnPlayer();
    EXPECT_EQ(gDoorUseDoor, 1);
    EXPECT_EQ(gPlayerModel.totalFrames, 40);
}

TEST_F(Respawn, AShipRespawnAfterGettingInPosesWithTheDoorUsed)
{
    ShipInstance& ship = OneShipAt300();
    // Door 0 has no animation, so 50 frames after the respawn shows door 1 was used, and a door
    // index of -1 was never looked up.
    BuildBoarding(&ship.doors[1].boardingAnimation, 50);  // door 0 has none
    Walk(Translation(298, 1, 300));
    gFadeTargetIndex = 0;
    gDoorUseShip = 0;
    gDoorUseDoor = 1;
    // Fade action 16 with the ship's index and door 1 is the ship get-in. It sets gActiveShip and
    // takes the checkpoint with the ship at (300, 0.5, 300).
    RunScreenFadeAction(16, kFrame);
    ASSERT_EQ(gActiveShip, &ship);
    ASSERT_EQ(gDoorUseDoor, -1) << "the get-in action ends the door use";
    Push(ship.body->body, btVector3(340, 0.5f, 310));
    RespawnPlayer();
    EXPECT_XYZ_EQ(Origin(ship.body->body), btVector3(300, 0.5f, 300));
    ExpectAtRest(ship.body->body);
    EXPECT_EQ(gPlayerModel.totalFrames, 50) << "door 1 of the ship, never index -1";
}

// The ship's pose takes the door in use at the respawn, not the door of the
// checkpoint; with none in use, the first door that boards.
TEST_F(Respawn, AShipRespawnPosesWithTheDoorInUseNowNotTheCheckpointsDoor)
{
    ShipInstance& ship = OneShipAt300();
    BuildBoarding(&ship.doors[0].boardingAnimation, 50);
    BuildBoarding(&ship.doors[1].boardingAnimation, 60);
    const struct {
        int32_t gotInBy, inUse, frames;
    } cases[] = {{0, 1, 60}, {1, 0, 50}, {1, -1, 50}};
    for (const auto& c : cases) {
        // Ends the previous pass's control of the ship, so each pass gets in from the same
        // starting state.
        ClearControlledVehicles();
        Walk(Translation(298, 1, 300));
        gFadeTargetIndex = 0;
        gDoorUseShip = 0;
        gDoorUseDoor = c.gotInBy;
        RunScreenFadeAction(16, kFrame);
        ASSERT_EQ(gActiveShip, &ship);
        ASSERT_EQ(gRespawnSnapshot.door, c.gotInBy);
        gDoorUseDoor = c.inUse;
        VEK_ClearAnimation(&gPlayerModel);
        RespawnPlayer();
        EXPECT_EQ(gPlayerModel.totalFrames, c.frames) << "got in by " << c.gotInBy << ", door " << c.inUse << " in use";
        EXPECT_EQ(gDoorUseDoor, c.inUse) << "the ship's respawn leaves the door use as it is";
    }
}

TEST_F(Respawn, TheRescuerOnTheRopeIsLetGo)
{
    // The rope rider is always let go. The person, actor, latch and hold start are reset only when
    // a person is on the hook: they become null, -1, 0 and the game time 123456, and otherwise
    // keep their values, 3, 1 and 5.
    for (const bool personHooked : {false, true}) {
        SCOPED_TRACE(personHooked ? "a person on the hook" : "the rescuer alone");
        VehicleInstance* h = Spawn(Translation(100, 50, 100));
        gActiveHeli = h;
        SaveRespawnPoint();
        // Counted before the rope joint is added; the respawn must remove that joint so the count
        // returns to this value.
        const int constraints = VEK_PHYSICS_WORLD->getNumConstraints();
        gCargoHookBody = VEK_CreatePhysicObjectFromShape(
            VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.05f, 2, 0.05f)), 10.0f, Translation(100, 45, 100));
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        gRopeJoint = new btGeneric6DofConstraint(*gCargoHookBody->body, *Hull(h), a, b, true);
        VEK_PHYSICS_WORLD->addConstraint(gRopeJoint, true);
        vehiclestest::BuildJointBox(&h->ropeRider.model, 0.3f, {{"root", "", {0, 0, 0}}});
        h->ropeRider.active = 1;
        MissionPerson* waiting = &gMissionPeople[0];
        gMission.ropePerson = waiting;
        h->hookedPerson.active = personHooked;
        h->hookedPerson.visible = personHooked;
        h->hookedActor = 3;
        h->ropeLatch = 1;
        gMission.holdStartMs = 5;
        gGameTimeMs = 123456;

        RespawnPlayer();
        EXPECT_EQ(gRopeJoint, nullptr);
        EXPECT_EQ(gCargoHookBody, nullptr);
        EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), constraints);
        EXPECT_EQ(h->ropeRider.active, 0);
        EXPECT_EQ(VEK_GetJointCount(&h->ropeRider.model), 0) << "the rider's model released";
        EXPECT_EQ(h->hookedPerson.active, 0);
        EXPECT_EQ(gMission.ropePerson, personHooked ? nullptr : waiting);
        EXPECT_EQ(h->hookedActor, personHooked ? -1 : 3);
        EXPECT_EQ(h->ropeLatch, personHooked ? 0 : 1);
        EXPECT_EQ(gMission.holdStartMs, personHooked ? 123456u : 5u);
        // Frees and reallocates the vehicle pool with no instances, so the next pass's Spawn
        // starts from nothing.
        FreeVehicleInstances();
        AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
        gVehicleInstanceCount = 0;
        gActiveHeli = nullptr;
    }
}

TEST_F(Respawn, ACarComesBackToTheCheckpointUndamagedAndStopped)
{
    vektest::TempDir dir;
    demotest::DemoBase demo(dir.path());
    ASSERT_TRUE(demo.ok);
    AllocCarInstances(CAR_INSTANCE_CAPACITY);
    CreateCar(&gCarDefs[0], demo.OnRoad(0.0f, 1.5f));
    ASSERT_EQ(gCarInstanceCount, 1);
    CarInstance* car = &gCarInstances[0];
    // Placed on the ground and stepped 30 frames so it settles before the checkpoint is taken.
    PlaceCarOnGround(car, 1);
    Step(30);
    gActiveCar = car;
    gControlledCar = 0;
    car->driver = 0;
    // Asks for door 0; PickBoardingDoor returns it only if it has a boarding animation, otherwise
    // the first door that has one.
    const int32_t door = PickBoardingDoor(car->doors, car->doorCount, 0);
    gDoorUseCar = 0;
    gDoorUseDoor = door;
    SaveRespawnPoint();
    // Door use is cleared after saving, so finding door at the end proves the respawn restored it
    // from the snapshot.
    gDoorUseDoor = -1;
    ASSERT_EQ(gRespawnSnapshot.kind, RESPAWN_CAR);
    const VEK_Matrix checkpoint = gRespawnSnapshot.playerTransform;

    VEK_SetBodyTransform(CarBody(car), demo.OnRoad(40.0f, 3.0f));
    VEK_SetBodyLinearVelocity(CarBody(car), 8, 0, 0);
    car->wrecked = 1;
    car->engineOn = 1;
    car->speed = 8.0f;
    RespawnPlayer();
    const btVector3 at = Origin(CarBody(car));
    // Checked within 1e-3 rather than exactly.
    EXPECT_NEAR(at.x(), checkpoint[12], 1e-3f);
    EXPECT_NEAR(at.y(), checkpoint[13], 1e-3f);
    EXPECT_NEAR(at.z(), checkpoint[14], 1e-3f);
    EXPECT_EQ(VEK_GetBodyLinearVelocity(CarBody(car)).length(), 0.0f);
    EXPECT_EQ(car->wrecked, 0);
    EXPECT_EQ(car->engineOn, 0);
    EXPECT_EQ(car->speed, 0.0f);
    EXPECT_EQ(gDoorUseDoor, door);
    gActiveCar = nullptr;
    FreeCarInstances();
}

TEST_F(Respawn, RespawningTwiceReturnsToTheSameCheckpoint)
{
    Walk(Translation(5, 1, 5));
    SaveRespawnPoint();
    // Two respawns from different places: the first respawn must leave the snapshot unchanged so
    // the second returns to the same point.
    for (const btVector3& away : {btVector3(30, 2, 30), btVector3(-40, 8, 12)}) {
        Push(Walker(), away);
        RespawnPlayer();
        EXPECT_XYZ_EQ(Origin(Walker()), btVector3(5, 1, 5));
    }
    VehicleInstance* h = Spawn(Translation(100, 50, 100));
    // No walking body and not on foot, with the helicopter active, so this save becomes a
    // helicopter checkpoint at (100, 50, 100).
    DestroyPlayerBody();
    gPlayerOnFoot = 0;
    gActiveHeli = h;
    SaveRespawnPoint();
    for (const btVector3& away : {btVector3(130, 20, 100), btVector3(90, 2, 60)}) {
        Push(Hull(h), away);
        RespawnPlayer();
        EXPECT_XYZ_EQ(Origin(Hull(h)), btVector3(100, 50, 100));
    }
}

TEST_F(Respawn, MovableObjectsGoBackToTheirPlacementsAtRest)
{
    btRigidBody* movable = PlaceObject(0, 5.0f, Translation(10, 2, 10));
    btRigidBody* fixed = PlaceObject(1, 0.0f, Translation(20, 2, 20));
    btRigidBody* other = PlaceObject(2, 3.0f, Translation(30, 2, 30));
    Push(movable, btVector3(11, 5, 12));
    Push(other, btVector3(40, 1, 30));
    VEK_SetBodyPosition(fixed, btVector3(25, 2, 20));
    // A slot with a mass but no body object must be skipped without being touched.
    gBuildingBodyInfos[3].mass = 4.0f;  // a slot without a body
    ResetMovableObjects();
    EXPECT_XYZ_EQ(Origin(movable), btVector3(10, 2, 10));
    EXPECT_XYZ_EQ(Origin(other), btVector3(30, 2, 30));
    ExpectAtRest(movable);
    ExpectAtRest(other);
    EXPECT_XYZ_EQ(Origin(fixed), btVector3(25, 2, 20));  // a static object stays
}

// Door 0 has no boarding animation, while doors 1 and 2 do.
TEST(BoardingDoor, TheWantedDoorWhenItBoardsElseTheFirstThatDoes)
{
    VehicleDoor doors[3];
    BuildBoarding(&doors[1].boardingAnimation, 10);
    BuildBoarding(&doors[2].boardingAnimation, 10);
    struct Case {
        // Traced: wanted 2 boards, so 2. Wanted 0 has no animation and wanted 7 is out of range,
        // so both fall back to door 1. A single door without an animation, or no doors at all,
        // gives -1.
        int32_t count, wanted, expected;
    } cases[] = {
        {3, 2, 2}, {3, 1, 1},   // a boarding door as asked
        {3, -1, 1}, {3, 0, 1},  // none known, or one without a boarding animation
        {3, 7, 1},              // outside the doors
        {1, 0, -1}, {0, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickBoardingDoor(doors, c.count, c.wanted), c.expected) << c.count << " doors, wanted " << c.wanted;
}

}  // namespace
