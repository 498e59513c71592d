// Helicopters in a real physics world: the spawn with hull, flight model and
// rotor hinges; rotors taken off, rebuilt and broken off; the rope release;
// the reset to the spawn; the release of everything an instance owns.
#include "camera_state.h"
#include "heli_draw.h"
#include "heli_draw_list.h"
#include "level_fixture.h"
#include "physics_fixture.h"
#include "vehicle_level.h"
#include "vehicle_physics.h"
#include "small_helicopter.h"
#include "vehicles_fixture.h"
#include "vek_flight_model.h"
#include "vek_physics_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using phystest::MakeMatrix;
using phystest::Translation;

// Reads the world position straight from the rigid body's transform; the object and its body must
// not be null, so callers check those pointers first with ASSERT_NE.
btVector3 Origin(VEK_PhysicObject* o) { return o->body->getWorldTransform().getOrigin(); }

// Compares axis by axis with an absolute tolerance, so a failure names the axis that is off; the
// default of 1e-3 leaves room for float error after rotated transforms.
void ExpectNear(const btVector3& a, const btVector3& b, float tol = 1e-3f)
{
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
    EXPECT_NEAR(a.z(), b.z(), tol);
}

// Each test gets a fresh physics world from WorldTest, an empty instance pool and definition 0
// rebuilt as the small helicopter, so body and constraint counts start from zero.
class HelicopterPhysics : public phystest::WorldTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the world exists before any spawn adds bodies to it.
        phystest::WorldTest::SetUp();
        AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
        // The global counters and flags are reset because spawn, detach and reset read or write
        // them, and tests below check exact values such as the -45 look pitch after a detach.
        gVehicleInstanceCount = 0;
        gCrashState = 0;
        gPlayerMode = 0;
        // The spawn copies this pitch into the new instance's searchlightPitch, which the first
        // test expects to be 10.
        gLookPitch = 10.0f;
        VehicleDef& d = Def();
        // The hull gets one joint named "light" with the comment "#reflector0 spot" at (0, -1, 2);
        // the spawn test expects this joint, index 0, as the searchlight joint.
        vehiclestest::BuildSmallHelicopterDef(d, {{"light", "#reflector0 spot", {0, -1, 2}}});
        // Door 1 names door 0 as its child by index; the spawn turns that index into the childLink
        // pointer checked in the second test.
        d.doors[1].childDoor = 0;
        d.seatCount = 1;
    }
    // Instances are freed before the definition whose models they were copied from, and the world
    // is torn down last, so every body and constraint is removed while the world still exists.
    void TearDown() override
    {
        FreeVehicleInstances();
        FreeVehicleDef(&Def());
        // Cleared so the next test's rope release starts with no chain, as the rope test's "no
        // chain" case expects.
        gRopeChain = nullptr;
        phystest::WorldTest::TearDown();
    }
    static VehicleDef& Def() { return gVehicleDefs[0]; }
    // Returns the last record in the pool; when the pool is full the spawn adds nothing, so this
    // would hand back the record that was already last.
    VehicleInstance* Spawn(VEK_Matrix m = Translation(0, 5, 0))
    {
        SpawnVehicleInstance(&Def(), m);
        return &gVehicleInstances[gVehicleInstanceCount - 1];
    }
    // Both counts cover the whole world, so any ground box a test adds is counted in Bodies too.
    static int Constraints() { return VEK_PHYSICS_WORLD->getNumConstraints(); }
    static int Bodies() { return VEK_PHYSICS_WORLD->getNumCollisionObjects(); }
};

// With secondRotorVertical 0 the spawn builds only the hull and the main rotor: 2 bodies, 1 hinge
// and no tail rotor body. The rotor starts 2 above a hull spawned at y 5, so at (0, 7, 0), with
// zero gravity while it is hinged.
TEST_F(HelicopterPhysics, SpawnBuildsHullFlightModelAndOneHingeWithoutALiftingSecondRotor)
{
    VehicleInstance* h = Spawn();
    EXPECT_EQ(gVehicleInstanceCount, 1);
    ASSERT_NE(h->hullBody, nullptr);
    ASSERT_NE(h->mainRotorBody, nullptr);
    ASSERT_NE(h->flightModel, nullptr);
    EXPECT_EQ(VEK_GetFlightBody(h->flightModel), h->hullBody->body);
    EXPECT_EQ(h->tailRotorBody, nullptr);
    EXPECT_EQ(h->tailRotorHinge, nullptr);
    EXPECT_NE(h->mainRotorHinge, nullptr);
    EXPECT_EQ(Constraints(), 1);
    EXPECT_EQ(Bodies(), 2);
    EXPECT_EQ(h->searchlightJoint, 0);
    EXPECT_EQ(h->searchlightPitch, 10.0f);
    EXPECT_EQ(h->hullBody->body->getFriction(), 2.0f);
    EXPECT_TRUE(h->hullBody->body->getCollisionFlags() & 0x400);
    ExpectNear(VEK_GetBodyGravity(h->mainRotorBody->body), btVector3(0, 0, 0));
    ExpectNear(Origin(h->mainRotorBody), btVector3(0, 7, 0));
    // The instance owns its model copies.
    EXPECT_NE(h->hullModel.vertices, Def().hullModel.vertices);
    EXPECT_NE(h->doors[0].doorModel.vertices, Def().doors[0].doorModel.vertices);

    // A lifting second rotor adds a body and a second hinge, so two helicopters make 3
    // constraints. Its rotor sits at the spawn point (10, 5, 0) plus (0, 0.5, -4).
    Def().secondRotorVertical = 1;
    VehicleInstance* two = Spawn(Translation(10, 5, 0));
    EXPECT_NE(two->tailRotorBody, nullptr);
    EXPECT_NE(two->tailRotorHinge, nullptr);
    EXPECT_EQ(Constraints(), 3);
    ExpectNear(Origin(two->tailRotorBody), btVector3(10, 5.5f, -4));
}

// The rotor offset follows the hull's rotation: a 90 degree roll about z turns "up" into -x, so a
// mainRotorY of 2.5 from (3, 4, 5) gives (0.5, 4, 5).
TEST_F(HelicopterPhysics, SpawnLinksChildDoorsOffsetsRotorsOnTheHullAndStopsAtAFullPool)
{
    // Rolled a quarter turn about the forward axis: "up" points along -x.
    Def().mainRotorY = 2.5f;
    VehicleInstance* h = Spawn(MakeMatrix(0, 0, 1, 90, 3, 4, 5));
    EXPECT_EQ(h->doors[1].childLink, &h->doors[0]);
    EXPECT_EQ(h->doors[0].childLink, nullptr);
    ExpectNear(Origin(h->mainRotorBody), btVector3(3 - 2.5f, 4, 5));

    // Fills the pool; the next spawn on a full pool is ignored, leaving both the instance count
    // and the world's body count unchanged.
    for (int i = 1; i < VEHICLE_INSTANCE_CAPACITY; i++) Spawn(Translation(i * 10.0f, 5, 0));
    EXPECT_EQ(gVehicleInstanceCount, VEHICLE_INSTANCE_CAPACITY);
    const int bodies = Bodies();
    SpawnVehicleInstance(&Def(), Translation(0, 50, 0));
    EXPECT_EQ(gVehicleInstanceCount, VEHICLE_INSTANCE_CAPACITY);
    EXPECT_EQ(Bodies(), bodies);
}

TEST_F(HelicopterPhysics, SpawnWithoutReflectorOrRotorModel)
{
    // A run folder is opened so the log line about the missing rotor body can be counted.
    leveltest::RunFolder run;
    VEK_ReleaseModel(&Def().hullModel, 0);
    // The only joint now carries "#reflector1" instead of "#reflector0 spot", and with that hull
    // no searchlight joint is picked (-1).
    vehiclestest::BuildJointBox(&Def().hullModel, 1.0f, {{"light", "#reflector1", {0, 0, 0}}});
    VEK_ReleaseModel(&Def().addModels[0], 0);
    VehicleInstance* h = Spawn();
    EXPECT_EQ(h->searchlightJoint, -1);
    EXPECT_NE(h->hullBody, nullptr);
    EXPECT_EQ(h->mainRotorBody, nullptr);
    EXPECT_EQ(h->mainRotorHinge, nullptr);
    EXPECT_EQ(Constraints(), 0);
    EXPECT_EQ(vehiclestest::CountLines(run.Log(), "helicopter rotor model has no vertices: no rotor body"), 1);
    // Nothing to take off, nothing to rebuild.
    EXPECT_FALSE(DetachVehicleRotors(h));
    EXPECT_FALSE(CreateVehicleBodies(h));
}

// A first detach frees the rotor with gravity (0, -10, 0), sets the look pitch to -45 and the
// player mode to 1, and stops the engine. The second call returns false and leaves all three
// values as the test set them.
TEST_F(HelicopterPhysics, DetachTwiceChangesNothingTheSecondTime)
{
    VehicleInstance* h = Spawn();
    h->engineOn = 1;
    ASSERT_TRUE(DetachVehicleRotors(h));
    EXPECT_EQ(h->mainRotorHinge, nullptr);
    EXPECT_EQ(Constraints(), 0);
    EXPECT_NE(h->mainRotorBody, nullptr) << "the rotor stays as a free part";
    ExpectNear(VEK_GetBodyGravity(h->mainRotorBody->body), btVector3(0, -10, 0));
    EXPECT_EQ(gLookPitch, -45.0f);
    EXPECT_EQ(gPlayerMode, 1);
    EXPECT_EQ(h->engineOn, 0);

    gLookPitch = 12.0f;
    gPlayerMode = 0;
    h->engineOn = 1;
    EXPECT_FALSE(DetachVehicleRotors(h));
    EXPECT_EQ(gLookPitch, 12.0f);
    EXPECT_EQ(gPlayerMode, 0);
    EXPECT_EQ(h->engineOn, 1);
}

// The rebuild places the rotor from the hull's current transform, not from the spawn: the hull at
// (20, 30, -10), turned 40 degrees about y, keeps its up axis, so the rotor lands at (20, 32,
// -10). It starts at rest even though the hull moves at (5, 1, 0), and rotorSpeed is set to 0.
TEST_F(HelicopterPhysics, RotorsComeBackStillAndHingedAtTheFlyingHull)
{
    VehicleInstance* h = Spawn();
    ASSERT_TRUE(DetachVehicleRotors(h));
    Step(30);  // the loose rotor falls away
    // The hull flies somewhere else, turned.
    VEK_SetBodyTransform(h->hullBody->body, MakeMatrix(0, 1, 0, 40, 20, 30, -10));
    VEK_SetBodyLinearVelocity(h->hullBody->body, 5, 1, 0);
    h->rotorSpeed = 300.0f;
    ASSERT_TRUE(CreateVehicleBodies(h));
    EXPECT_EQ(h->rotorSpeed, 0.0f);
    ExpectNear(Origin(h->mainRotorBody), btVector3(20, 32, -10));
    ExpectNear(VEK_GetBodyLinearVelocity(h->mainRotorBody->body), btVector3(0, 0, 0));
    ExpectNear(VEK_GetBodyAngularVelocity(h->mainRotorBody->body), btVector3(0, 0, 0));
    ExpectNear(VEK_GetBodyGravity(h->mainRotorBody->body), btVector3(0, 0, 0));
    ASSERT_NE(h->mainRotorHinge, nullptr);
    EXPECT_EQ(Constraints(), 1);
    EXPECT_EQ(&h->mainRotorHinge->getRigidBodyB(), h->mainRotorBody->body);
    // The loose rotor left by the detach is removed, so the world again holds only the hull and
    // the new rotor.
    EXPECT_EQ(Bodies(), 2) << "the old rotor is gone";
}

// Breaking off the tail rotor adds a third, falling body with gravity (0, -20, 0) and no hinge; a
// second break returns false and adds nothing.
TEST_F(HelicopterPhysics, TailRotorBreaksOffOnceAndGoesOnRebuild)
{
    VehicleInstance* h = Spawn();
    ASSERT_TRUE(BreakOffTailRotor(h));
    ASSERT_NE(h->tailRotorBody, nullptr);
    EXPECT_EQ(h->tailRotorHinge, nullptr);
    ExpectNear(VEK_GetBodyGravity(h->tailRotorBody->body), btVector3(0, -20, 0));
    EXPECT_EQ(Bodies(), 3);
    EXPECT_FALSE(BreakOffTailRotor(h)) << "a second break";
    EXPECT_EQ(Bodies(), 3);

    DetachVehicleRotors(h);
    // The rebuild after a detach removes the broken tail body rather than rehanging it, so the
    // count drops back to 2.
    ASSERT_TRUE(CreateVehicleBodies(h));
    EXPECT_EQ(h->tailRotorBody, nullptr);
    EXPECT_EQ(Bodies(), 2);

    Def().secondRotorVertical = 1;
    VehicleInstance* lifting = Spawn(Translation(10, 5, 0));
    EXPECT_FALSE(BreakOffTailRotor(lifting)) << "a lifting second rotor does not break off as a tail";
}

TEST_F(HelicopterPhysics, BrokenTailRotorLeavesTiltedAndTurnedAsDrawn)
{
    // Set before the spawn, since the spawn reads the definition.
    Def().addedMeshes = 5;
    VehicleInstance* h = Spawn(MakeMatrix(0, 1, 0, 90, 0, 5, 0));
    // The main rotor turned to heading 30 about the hull's up axis.
    VEK_Matrix rotor;
    VEK_GetBodyTransform(&rotor, h->mainRotorBody->body);
    // Only the rotation is replaced; the rotor's position (elements 12 to 14) is kept.
    const VEK_Matrix turned = MakeMatrix(0, 1, 0, 30, rotor[12], rotor[13], rotor[14]);
    VEK_SetBodyTransform(h->mainRotorBody->body, turned);
    btVector3 euler;
    VEK_GetBodyEuler(&euler, h->mainRotorBody->body);
    ASSERT_NEAR(euler.x(), 30.0f, 1e-3f);

    ASSERT_TRUE(BreakOffTailRotor(h));
    const btMatrix3x3 hull = h->hullBody->body->getWorldTransform().getBasis();
    // The tail leaves in the hull's frame, tilted -20 degrees about x and then turned by the main
    // rotor's 30 degree heading about z.
    const btMatrix3x3 expected = hull * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), -20 * SIMD_RADS_PER_DEG)) *
                                 btMatrix3x3(btQuaternion(btVector3(0, 0, 1), 30 * SIMD_RADS_PER_DEG));
    const btMatrix3x3 got = h->tailRotorBody->body->getWorldTransform().getBasis();
    for (int r = 0; r < 3; r++) ExpectNear(got[r], expected[r]);
    // At the tail along the hull's axes: the hull is turned a quarter about y.
    ExpectNear(Origin(h->tailRotorBody), btVector3(-4, 5.5f, 0));
}

// CreateVehicleBodies called while both hinges still exist keeps the count at 2 and attaches each
// hinge to the new rotor body. The Step calls then run the world over the rebuilt constraints.
TEST_F(HelicopterPhysics, RebuildRemovesAHingeThatIsStillThere)
{
    Def().secondRotorVertical = 1;
    VehicleInstance* h = Spawn();
    ASSERT_EQ(Constraints(), 2);
    // The reset path without a detach first: no hinge may outlive its body.
    ASSERT_TRUE(CreateVehicleBodies(h));
    EXPECT_EQ(Constraints(), 2);
    EXPECT_EQ(&h->mainRotorHinge->getRigidBodyB(), h->mainRotorBody->body);
    EXPECT_EQ(&h->tailRotorHinge->getRigidBodyB(), h->tailRotorBody->body);
    Step(2);

    h->rotorSpeed = 50.0f;
    ASSERT_TRUE(RebuildVehicleRotors(h));
    // Unlike CreateVehicleBodies, which zeroes rotorSpeed, RebuildVehicleRotors keeps it.
    EXPECT_EQ(h->rotorSpeed, 50.0f) << "the developer's rebuild keeps the rotor speed";
    EXPECT_EQ(Constraints(), 2);
    EXPECT_EQ(Bodies(), 3);
    Step(2);
}

TEST_F(HelicopterPhysics, RopeReleaseWithoutChainRemovesLoadAndRider)
{
    VehicleInstance* h = Spawn();
    btRigidBody* hull = h->hullBody->body;
    btRigidBody* rotor = h->mainRotorBody->body;
    VEK_Ms3d_model box;
    vehiclestest::BuildJointBox(&box, 0.3f, {});
    // Four constraints are set up: the main hinge, the rope joint, the cargo hook joint and the
    // instance's rope constraint.
    gCargoHookBody = new VEK_PhysicObject(VEK_PHYSICS_WORLD, &box, 10.0f, 8, Translation(0, 2, 0));
    gRopeJoint = new btPoint2PointConstraint(*hull, *gCargoHookBody->body, btVector3(0, -1, 0), btVector3(0, 1, 0));
    gCargoHookJoint = new btPoint2PointConstraint(*gCargoHookBody->body, btVector3(0, 0, 0));
    h->ropeConstraint = new btPoint2PointConstraint(*hull, *rotor, btVector3(0, 3, 0), btVector3(0, 0, 0));
    VEK_PHYSICS_WORLD->addConstraint(gRopeJoint);
    VEK_PHYSICS_WORLD->addConstraint(gCargoHookJoint);
    VEK_PHYSICS_WORLD->addConstraint(h->ropeConstraint);
    h->ropeRider.active = 1;
    ASSERT_EQ(Constraints(), 4);

    btTypedConstraint* rope = h->ropeConstraint;
    // With gRopeChain null, the release removes the rope joint, the hook joint and the hook body
    // and clears the rider. The instance's rope constraint stays, leaving 2 constraints and 2
    // bodies.
    DetachHoistRope(h);
    EXPECT_EQ(h->ropeConstraint, rope) << "no chain: the rope's hull joint stays";
    EXPECT_EQ(gRopeJoint, nullptr);
    EXPECT_EQ(gCargoHookJoint, nullptr);
    EXPECT_EQ(gCargoHookBody, nullptr);
    EXPECT_EQ(h->ropeRider.active, 0);
    EXPECT_EQ(Constraints(), 2);
    EXPECT_EQ(Bodies(), 2);
    VEK_ReleaseModel(&box, 0);
    // The instance release removes the rope joint with the hinges.
    ReleaseVehiclePhysics(h);
    EXPECT_EQ(h->ropeConstraint, nullptr);
    EXPECT_EQ(Constraints(), 0);
}

// A mission started again while a person hangs on the lowered rope: the
// hook is free, the rope is in with no latch, both people's models given back.
TEST_F(HelicopterPhysics, ResetTakesThePersonOffTheHookAndTheRopeIn)
{
    // The rope joint and both mission people are set up as if a person hangs on the rope. Each
    // person gets its own clone of the box, so the box can be released right after the loop.
    VehicleInstance* h = Spawn();
    VEK_Ms3d_model box;
    vehiclestest::BuildJointBox(&box, 0.3f, {});
    gCargoHookBody = new VEK_PhysicObject(VEK_PHYSICS_WORLD, &box, 10.0f, 8, Translation(0, 2, 0));
    gRopeJoint = new btPoint2PointConstraint(*h->hullBody->body, *gCargoHookBody->body, btVector3(0, -1, 0),
                                             btVector3(0, 1, 0));
    VEK_PHYSICS_WORLD->addConstraint(gRopeJoint);
    for (MissionPerson* p : {&h->hookedPerson, &h->ropeRider}) {
        ASSERT_TRUE(VEK_CloneModel(&p->model, &box));
        p->active = p->visible = p->marked = 1;
        p->animation = 4;
    }
    VEK_ReleaseModel(&box, 0);
    h->ropeLatch = 1;
    h->ropeLength = 4.6f;
    h->hookedSlot = 0;
    h->hookedActor = 3;

    // The reset clears the latch, the rope length, the hooked slot and actor, and both people. It
    // gives back their cloned models and removes the rope joint and hook body, leaving only the
    // rotor hinge.
    AddVehiclePhysics(h);
    EXPECT_EQ(h->ropeLatch, 0);
    EXPECT_EQ(h->ropeLength, 0.0f);
    EXPECT_EQ(h->hookedSlot, -1);
    EXPECT_EQ(h->hookedActor, -1);
    struct Case {
        const char* who;
        const MissionPerson& p;
    } cases[] = {{"on the hook", h->hookedPerson}, {"riding the rope", h->ropeRider}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.p.active, 0) << c.who;
        EXPECT_EQ(c.p.visible, 0) << c.who;
        EXPECT_EQ(c.p.marked, 0) << c.who;
        EXPECT_EQ(c.p.animation, 0) << c.who;
        EXPECT_EQ(VEK_GetVertexCount(&c.p.model), 0u) << c.who << ": the model given back";
    }
    EXPECT_EQ(gRopeJoint, nullptr);
    EXPECT_EQ(gCargoHookBody, nullptr);
    EXPECT_EQ(Constraints(), 1) << "the rotor's hinge";
    EXPECT_EQ(Bodies(), 2);
}

// With flag 0 a body set to DISABLE_SIMULATION stays so, while a sleeping body becomes
// DISABLE_DEACTIVATION; with flag 1 both, the disabled hull included, become ACTIVE_TAG.
TEST_F(HelicopterPhysics, ActivationForcesAwakeOrKeepsADisabledBody)
{
    VehicleInstance* h = Spawn();
    btRigidBody* hull = h->hullBody->body;
    hull->forceActivationState(DISABLE_SIMULATION);
    h->mainRotorBody->body->forceActivationState(ISLAND_SLEEPING);
    SetVehicleBodiesActivation(h, 0);
    EXPECT_EQ(hull->getActivationState(), DISABLE_SIMULATION);
    EXPECT_EQ(h->mainRotorBody->body->getActivationState(), DISABLE_DEACTIVATION);
    SetVehicleBodiesActivation(h, 1);
    EXPECT_EQ(hull->getActivationState(), ACTIVE_TAG);
    EXPECT_EQ(h->mainRotorBody->body->getActivationState(), ACTIVE_TAG);
}

TEST_F(HelicopterPhysics, ResetParksAnIntactHelicopterAtItsSpawn)
{
    // The spawn is turned 30 degrees about y at (4, 6, 8); after the reset the hull must be back
    // on this exact matrix and the rotor 2 above it, at (4, 8, 8).
    const VEK_Matrix spawn = MakeMatrix(0, 1, 0, 30, 4, 6, 8);
    VehicleInstance* h = Spawn(spawn);
    h->seats[0].actor = 7;
    h->passengerCount = 1;
    h->engineOn = 1;
    h->pilot = 0;
    h->engineFailure = 1;  // the engine-failure event's climb lock
    h->groundEffect = 2.5f;
    gCrashState = 1;
    gCockpitViewStarted = 1;
    // A crash: rotors off, a dent, door 0 open and torn off, the hull moved.
    ASSERT_TRUE(DetachVehicleRotors(h));
    ASSERT_TRUE(BreakOffTailRotor(h));
    // Dents in the hull and door models are undone by the reset, which copies the vertices back
    // from the definition.
    h->hullModel.vertices[0].position[1] += 0.7f;
    h->doors[1].doorModel.vertices[0].position[0] += 0.2f;
    h->doors[0].openAmount = 0.6f;
    h->doors[0].request = 1;
    VEK_Ms3d_model box;
    vehiclestest::BuildJointBox(&box, 0.3f, {});
    h->doors[0].looseBody = new VEK_PhysicObject(VEK_PHYSICS_WORLD, &box, 5.0f, 8, Translation(9, 1, 9));
    VEK_ReleaseModel(&box, 0);
    VEK_SetBodyTransform(h->hullBody->body, MakeMatrix(1, 0, 0, 70, -30, 2, 1));
    VEK_SetBodyLinearVelocity(h->hullBody->body, 3, -9, 1);
    Step(5);

    // Resets every instance, not just this one, so the global crash and cockpit flags are cleared
    // too.
    AddVehiclesPhysics();
    EXPECT_EQ(gCrashState, 0);
    EXPECT_EQ(gCockpitViewStarted, 0);
    EXPECT_EQ(h->pilot, -1);
    EXPECT_EQ(h->engineOn, 0);
    EXPECT_EQ(h->engineFailure, 0) << "the climb lock ends with the mission";
    EXPECT_EQ(h->groundEffect, 0.0f);
    EXPECT_EQ(h->passengerCount, 0);
    EXPECT_EQ(h->seats[0].actor, -1);
    EXPECT_EQ(h->doors[0].openAmount, 0.0f);
    EXPECT_EQ(h->doors[0].request, 0);
    EXPECT_EQ(h->doors[0].looseBody, nullptr);
    EXPECT_EQ(h->hullModel.vertices[0].position[1], Def().hullModel.vertices[0].position[1]);
    EXPECT_EQ(h->doors[1].doorModel.vertices[0].position[0], Def().doors[1].doorModel.vertices[0].position[0]);
    VEK_Matrix at;
    VEK_GetBodyTransform(&at, h->hullBody->body);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(at[i], spawn[i], 1e-4f) << i;
    ExpectNear(VEK_GetBodyLinearVelocity(h->hullBody->body), btVector3(0, 0, 0));
    EXPECT_EQ(h->tailRotorBody, nullptr) << "the broken tail is gone";
    ASSERT_NE(h->mainRotorHinge, nullptr);
    ExpectNear(Origin(h->mainRotorBody), btVector3(4, 8, 8));
    EXPECT_EQ(h->hullBody->body->getActivationState(), ACTIVE_TAG);
    EXPECT_EQ(Constraints(), 1);
    EXPECT_EQ(Bodies(), 2);
}

// The next flight's helicopter is spawned into the record the last one was
// released from: it starts unlocked, its camera not lowered.
TEST_F(HelicopterPhysics, ANewFlightsHelicopterStartsWithoutTheLastFlightsClimbLock)
{
    // Releasing every level helicopter empties the pool, so the next spawn reuses record 0 and
    // must clear the engine failure and the ground effect left in it.
    VehicleInstance* h = Spawn();
    h->engineFailure = 1;
    h->groundEffect = 3.0f;
    ReleaseLevelHelicopters();
    ASSERT_EQ(gVehicleInstanceCount, 0);
    VehicleInstance* next = Spawn();
    ASSERT_EQ(next, h) << "the same record";
    EXPECT_EQ(next->engineFailure, 0);
    EXPECT_EQ(next->groundEffect, 0.0f);
}

// With no hull body the reset clears only the flight and door fields. It builds no hinge, and the
// dented hull vertex keeps its change.
TEST_F(HelicopterPhysics, ResetWithoutHullBodyResetsOnlyTheFields)
{
    VehicleInstance* h = Spawn();
    ASSERT_TRUE(DetachVehicleRotors(h));
    VEK_DestroyPhysicObject(h->hullBody);
    delete h->hullBody;
    h->hullBody = nullptr;
    h->engineOn = 1;
    h->doors[1].openAmount = 1.0f;
    h->hullModel.vertices[0].position[1] += 0.5f;
    AddVehiclePhysics(h);
    EXPECT_EQ(h->engineOn, 0);
    EXPECT_EQ(h->doors[1].openAmount, 0.0f);
    EXPECT_EQ(h->mainRotorHinge, nullptr) << "bodies kept as they are";
    EXPECT_NE(h->hullModel.vertices[0].position[1], Def().hullModel.vertices[0].position[1]);
}

// Constraints start at 3: the lifting helicopter's two hinges plus the plain one's main hinge,
// since its tail was broken off unhinged.
TEST_F(HelicopterPhysics, ReleaseGivesBackEverythingOnceAndSkipsWhatIsNotThere)
{
    Def().secondRotorVertical = 1;
    VehicleInstance* lifting = Spawn();
    Def().secondRotorVertical = 0;
    VehicleInstance* plain = Spawn(Translation(10, 5, 0));
    ASSERT_TRUE(BreakOffTailRotor(plain));
    ASSERT_EQ(Constraints(), 3);

    ReleaseVehiclePhysics(plain);
    EXPECT_EQ(plain->hullBody, nullptr);
    EXPECT_EQ(plain->mainRotorBody, nullptr);
    EXPECT_EQ(plain->tailRotorBody, nullptr);
    EXPECT_EQ(plain->flightModel, nullptr);
    EXPECT_EQ(plain->defValues, nullptr);
    EXPECT_EQ(plain->doors[1].childLink, nullptr);
    EXPECT_EQ(VEK_GetVertexCount(&plain->hullModel), 0u);
    EXPECT_EQ(Constraints(), 2);
    // A second release of the same instance finds nothing left and changes no count.
    ReleaseVehiclePhysics(plain);
    EXPECT_EQ(Constraints(), 2);

    ReleaseVehiclePhysics(lifting);
    EXPECT_EQ(Constraints(), 0);
    EXPECT_EQ(Bodies(), 0);
}

// The level helicopter on its start: just above the ground by the hull's
// depth, turned to the heading, then at rest upright on the pad.
TEST_F(HelicopterPhysics, LevelHelicopterSettlesUprightOnItsStart)
{
    // The ground box's top and margin, plus the hull's depth, set the start height: 3 + 1 + 0.25.
    VEK_PhysicObject* ground = phystest::GroundBox(20, 1, 20, 5, 3, -7, 0);
    // Matrix elements 12 to 14 hold the position and 8 to 10 the forward column, so m[8] of 1
    // means forward now points along x.
    const VEK_Matrix m = LevelHelicopterMatrix(&Def(), 5, -7, 90);
    EXPECT_NEAR(m[13], 3 + 1 + 0.25f, 0.01f);  // the ground ray meets the box's margin
    EXPECT_NEAR(m[12], 5, 1e-6f);
    EXPECT_NEAR(m[14], -7, 1e-6f);
    EXPECT_NEAR(m[8], 1, 1e-6f) << "a quarter turn takes forward (z) to x";
    VehicleInstance* h = Spawn(m);
    AddVehiclesPhysics();
    // 240 steps give the hull time to drop and settle: it rests near y 4, upright, and nearly
    // still.
    Step(240);
    const btTransform t = h->hullBody->body->getWorldTransform();
    EXPECT_NEAR(t.getOrigin().y(), 4.0f, 0.1f);  // the shapes' margins
    EXPECT_NEAR(t.getOrigin().x(), 5.0f, 0.05f);
    EXPECT_GT(t.getBasis().getColumn(1).y(), 0.999f);
    EXPECT_LT(VEK_GetBodyLinearVelocity(h->hullBody->body).length(), 0.05f);
    ASSERT_NE(h->mainRotorHinge, nullptr);

    ReleaseLevelHelicopters();
    EXPECT_EQ(gVehicleInstanceCount, 0);
    EXPECT_EQ(Constraints(), 0);
    // Only the ground remains; the test deletes it itself.
    EXPECT_EQ(Bodies(), 1) << "only the ground";
    delete ground;
}

// The editor's remove moves the last helicopter into the emptied slot: its
// bodies must name the models at their new place, or its door joints are
// not found (nobody gets in) and its rotor has no model to draw.
TEST_F(HelicopterPhysics, TheHelicopterMovedByARemoveCanBeBoardedAndShowsItsRotor)
{
    // Three helicopters, the third with a lifting second rotor, so the record moved into slot 1
    // also has a tail rotor body.
    Spawn(Translation(0, 5, 0));
    Spawn(Translation(10, 5, 0));
    Def().secondRotorVertical = 1;
    Spawn(Translation(20, 5, 0));

    // RemoveVehicleInstance returns 1 here; slot 1 now holds the helicopter spawned at (20, 5, 0).
    ASSERT_EQ(RemoveVehicleInstance(1), 1);
    VehicleInstance* moved = &gVehicleInstances[1];
    ExpectNear(Origin(moved->hullBody), btVector3(20, 5, 0));
    // Reads the model each body's user record points to; after the move this must be the moved
    // record's own hull and rotor models.
    auto named = [](VEK_PhysicObject* o) {
        return static_cast<VEK_BodyUserRecord*>(o->body->getUserPointer())->model;
    };
    EXPECT_EQ(named(moved->hullBody), &moved->hullModel);
    EXPECT_EQ(named(moved->mainRotorBody), &moved->addModels[0]);
    EXPECT_EQ(named(moved->tailRotorBody), &moved->addModels[1]);

    VEK_Vec4 joint;
    // The door joint is looked up through the hull body's model, so a stale model pointer would
    // fail this lookup.
    EXPECT_TRUE(VEK_GetBodyJointPosition(moved->hullBody->body, moved->doorJoints[0], &joint))
        << "the door is found for boarding";
    HeliDrawSubject subject;
    GatherHeliDrawSubject(moved, &subject);
    ASSERT_EQ(subject.hasMainRotorBody, 1);
    ASSERT_EQ(subject.mainRotorBodyModel, &moved->addModels[0]);
    EXPECT_GT(VEK_GetVertexCount(subject.mainRotorBodyModel), 0u) << "the rotor has a model to draw";

    // Reset and release work on the moved record as on any other.
    AddVehiclesPhysics();
    EXPECT_NE(moved->mainRotorHinge, nullptr);
    while (gVehicleInstanceCount > 0) RemoveVehicleInstance(0);
    EXPECT_EQ(Bodies(), 0);
    EXPECT_EQ(Constraints(), 0);
}

// Many cycles of spawn, break, reset and release leave nothing behind for the
// leak checker.
TEST_F(HelicopterPhysics, CyclesLeaveTheWorldEmpty)
{
    // In each round, instance 1 loses its rotors, instance 2 its tail rotor and instance 3 both,
    // and then everything is reset and removed. After every round the world must hold no bodies
    // and no constraints.
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 4; i++) Spawn(Translation(i * 10.0f, 5, 0));
        for (int i = 0; i < 4; i++) {
            VehicleInstance* h = &gVehicleInstances[i];
            if (i & 1) DetachVehicleRotors(h);
            if (i & 2) BreakOffTailRotor(h);
        }
        Step(3);
        AddVehiclesPhysics();
        Step(3);
        while (gVehicleInstanceCount > 0) RemoveVehicleInstance(0);
        EXPECT_EQ(Bodies(), 0);
        EXPECT_EQ(Constraints(), 0);
    }
}

}  // namespace
