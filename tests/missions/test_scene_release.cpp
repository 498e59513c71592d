// The scene's release at shutdown in a real physics world: helicopters with
// the generated hoist rope, a hooked load, the walking player and its
// ragdoll, level bodies, placed objects, program actors, buoys, fires, a
// ship, and bodies and joints nobody owns. The sanitizers watch the rest:
// a double free fails the test at once, a leak at the process exit.
#include "active_vehicle.h"
#include "actor_record.h"
#include "buildings.h"
#include "buoys.h"
#include "heli_fixture.h"
#include "level_loader.h"
#include "log.h"
#include "object_fires.h"
#include "placed_buildings.h"
#include "player_on_foot.h"
#include "player_state.h"
#include "rope_chain.h"
#include "rope_content.h"
#include "scene_release.h"
#include "ship_instance.h"
#include "test_util.h"
#include "vehicle_physics.h"
#include "vehicles_fixture.h"
#include "vek_flight_model.h"
#include "vek_flight_params.h"
#include "vek_physic_object.h"
#include "vek_ragdoll.h"
#include "vek_ragdoll_def.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using phystest::Translation;

// These count destructor runs of the instrumented joint and motion state. SetUp resets them, so a
// count of 1 proves the sweep deleted that object exactly once.
int sJointsDeleted = 0;
int sStatesDeleted = 0;

// The point-to-point joint has its pivot at A's origin and at (0,1,0) in B; its destructor bumps
// sJointsDeleted.
struct CountedJoint : btPoint2PointConstraint {
    CountedJoint(btRigidBody& a, btRigidBody& b)
        : btPoint2PointConstraint(a, b, btVector3(0, 0, 0), btVector3(0, 1, 0)) {}
    ~CountedJoint() override { ++sJointsDeleted; }
};

struct CountedState : btDefaultMotionState {
    explicit CountedState(const btTransform& t) : btDefaultMotionState(t) {}
    ~CountedState() override { ++sStatesDeleted; }
};

// Box returns a unit cube (half extents 0.5) of the given mass at the matrix. The returned object
// is left for a release or the test to free.
VEK_PhysicObject* Box(float mass, const VEK_Matrix& at)
{
    return VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), mass, at);
}

// The fixture prepares everything the scene release is expected to take down. That means a
// helicopter test world with a rope joint on the hull, the test player, player flight parameters,
// the rope content, a log folder, and zeroed building and actor counts.
class SceneRelease : public helitest::HeliTest {
protected:
    void SetUp() override
    {
        helitest::HeliTest::SetUp();
        GiveHullRopeJoint();
        ASSERT_TRUE(vehiclestest::LoadTestPlayer());
        gPlayerFlightParams = new VEK_FlightParams;
        ASSERT_TRUE(ropetest::LoadRopeContent());
        log_.reset(new vektest::TempDir());
        gUserFolder = log_->path();
        std::filesystem::create_directories(log_->file("RFL"));
        gBuildingCount = 0;
        gProgramActorCount = 0;
        sJointsDeleted = sStatesDeleted = 0;
    }
    void TearDown() override
    {
        // Whatever a test left behind when it stopped early.
        ReleaseSceneObjects();
        vehiclestest::FreeTestPlayer();
        gUserFolder.clear();
        helitest::HeliTest::TearDown();
    }
    // Placed object i with a body of the mass and shape tag at the matrix.
    static btRigidBody* PlaceObject(int32_t i, float mass, int32_t tag, const VEK_Matrix& at)
    {
        // The slot gets the matrix, the mass and the shape tag. The body is stored both in the
        // info's object and in gBuildingBodies. gBuildingCount grows to cover the slot: placing
        // slot 0 with a count of 0 makes it 1.
        memcpy(gBuildings[i].matrix, at.m, sizeof at.m);
        gBuildingBodyInfos[i].mass = mass;
        gBuildingBodyInfos[i].shapeTag = tag;
        gBuildingBodyInfos[i].object = Box(mass, at);
        gBuildingBodies[i].body = gBuildingBodyInfos[i].object->body;
        gBuildingCount = std::max(gBuildingCount, i + 1);
        return gBuildingBodies[i].body;
    }
    // The rope down from the helicopter with the load hooked, as the fade
    // actions leave it: chain, hook body, hull and load joints.
    static void HookLoad(VehicleInstance* h, btRigidBody* load)
    {
        gActiveHeli = h;
        // The chain starts 5 units below a helicopter spawned at height 50, and the hook body 9
        // below it.
        CreateRopeChain(2, Translation(100, 45, 100));
        ASSERT_NE(gRopeChain, nullptr);
        ASSERT_NE(h->ropeConstraint, nullptr);
        gCargoHookBody = Box(10.0f, Translation(100, 41, 100));
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        // gRopeJoint ties the hook to the hull and gCargoHookJoint ties the load to the hook, both
        // with identity frames. The final true on addConstraint turns off collisions between the
        // linked bodies.
        gRopeJoint = new btGeneric6DofConstraint(*gCargoHookBody->body, *h->hullBody->body, a, b, true);
        VEK_PHYSICS_WORLD->addConstraint(gRopeJoint, true);
        gCargoHookJoint = new btGeneric6DofConstraint(*load, *gCargoHookBody->body, a, b, true);
        VEK_PHYSICS_WORLD->addConstraint(gCargoHookJoint, true);
    }

    std::unique_ptr<vektest::TempDir> log_;
};

// The test makes two passes: first with a body, flight model, parameters and model loaded, then
// with nothing. ReleasePlayerBody must null every player pointer, empty the model and remove
// exactly one collision object in the first pass and none in the second, while the unrelated box
// survives.
TEST_F(SceneRelease, ThePlayerBodyReleaseFreesWhatThePlayerHasAndTakesNothingElse)
{
    VEK_PhysicObject* other = Box(1.0f, Translation(0, 5, 0));
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded ? "body, flight model, parameters and model" : "nothing loaded");
        if (loaded) {
            // SetUp already allocated the parameters; the check only matters if an earlier pass
            // had released them.
            if (!gPlayerFlightParams)
                gPlayerFlightParams = new VEK_FlightParams;
            RecreatePlayerBody(Translation(3, 1, 3));
            ASSERT_NE(gPlayerFlightModel, nullptr);
        }
        const int bodies = VEK_PHYSICS_WORLD->getNumCollisionObjects();
        ReleasePlayerBody();
        EXPECT_EQ(gPlayerBody, nullptr);
        EXPECT_EQ(gPlayerFlightModel, nullptr);
        EXPECT_EQ(gPlayerFlightParams, nullptr);
        EXPECT_EQ(VEK_GetJointCount(&gPlayerModel), 0) << "the model released";
        EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), bodies - (loaded ? 1 : 0));
    }
    EXPECT_NE(other->body, nullptr);
    // No release owns this box, so the test destroys and deletes it itself.
    VEK_DestroyPhysicObject(other);
    delete other;
}

// The test fills every owner the release knows about. That is two helicopters, one hooked load, a
// body-less building slot, the player's ragdoll, terrain and lava, a program actor, a buoy, a fire
// and a ship. One ReleaseSceneObjects call must then null each of them along with the world and
// its helpers.
TEST_F(SceneRelease, EveryOwnerLetsGoAndTheWorldGoesLast)
{
    VehicleInstance* h = Spawn(Translation(100, 50, 100));
    Spawn(Translation(140, 50, 100));
    btRigidBody* load = PlaceObject(0, 5.0f, 2, Translation(100, 30, 100));
    // Slot 1 gets a mass and a shape tag but no body; the checks at the end show the release
    // leaves such a slot alone.
    gBuildingBodyInfos[1].mass = 7.0f;  // a slot without a body
    gBuildingBodyInfos[1].shapeTag = 3;
    HookLoad(h, load);
    RecreatePlayerBody(Translation(90, 1, 90));
    gPlayerOnFoot = 1;
    // The player has to be on foot for KillPlayerToRagdoll to leave a ragdoll, which the assertion
    // then requires.
    KillPlayerToRagdoll();
    ASSERT_NE(gPlayerRagdoll, nullptr);
    gTerrainBody = Box(0.0f, Translation(0, -5, 0));
    gLavaBody = Box(0.0f, Translation(50, -5, 0));
    gProgramActorCount = 1;
    gProgramActors[0].body = Box(150.0f, Translation(80, 1, 80));
    gBuoyBodies.push_back(Box(20.0f, Translation(200, 0, 200)));
    AddObjectFire(Translation(60, 1, 60), 1.0f, 1.0f, 3);
    AllocShipInstances(1);
    gShipInstanceCount = 1;
    gShipInstances[0].body = Box(100.0f, Translation(300, 0.5f, 300));

    ReleaseSceneObjects();
    EXPECT_EQ(VEK_PHYSICS_WORLD, nullptr);
    EXPECT_EQ(VEK_PHYSICS_SOLVER, nullptr);
    EXPECT_EQ(gQuadric, nullptr);
    EXPECT_EQ(gShapeDrawer, nullptr);
    EXPECT_EQ(gRopeChain, nullptr);
    EXPECT_EQ(gRopeJoint, nullptr);
    EXPECT_EQ(gCargoHookJoint, nullptr);
    EXPECT_EQ(gCargoHookBody, nullptr);
    EXPECT_EQ(gRopeRagdollDef, nullptr);
    EXPECT_EQ(gPlayerBody, nullptr);
    EXPECT_EQ(gPlayerRagdoll, nullptr);
    EXPECT_EQ(gPlayerFlightParams, nullptr);
    EXPECT_EQ(gTerrainBody, nullptr);
    EXPECT_EQ(gLavaBody, nullptr);
    EXPECT_EQ(gVehicleInstances, nullptr);
    EXPECT_EQ(gShipInstances, nullptr);
    EXPECT_EQ(gProgramActors[0].body, nullptr);
    EXPECT_TRUE(gBuoyBodies.empty());
    EXPECT_TRUE(gObjectFires.empty());
    EXPECT_EQ(gBuildingBodies[0].body, nullptr);
    // A slot that had a body is reset to mass 0 and shape tag -1.
    EXPECT_EQ(gBuildingBodyInfos[0].object, nullptr);
    EXPECT_EQ(gBuildingBodyInfos[0].mass, 0.0f);
    EXPECT_EQ(gBuildingBodyInfos[0].shapeTag, -1);
    EXPECT_EQ(gBuildingBodyInfos[1].mass, 7.0f) << "a slot without a body keeps its mass";
    EXPECT_EQ(gBuildingBodyInfos[1].shapeTag, 3);
}

// Once the level's own release has nulled the terrain and barrier pointers, the scene release must
// skip them and still take the world down.
TEST_F(SceneRelease, LevelBodiesFreedBeforeAreSkipped)
{
    gTerrainBody = Box(0.0f, Translation(0, -5, 0));
    gBarrierBody = Box(0.0f, Translation(50, -5, 0));
    ReleaseLevelBodies();  // the level's own release ran first
    ReleaseSceneObjects();
    EXPECT_EQ(gTerrainBody, nullptr);
    EXPECT_EQ(gBarrierBody, nullptr);
    EXPECT_EQ(VEK_PHYSICS_WORLD, nullptr);
}

TEST_F(SceneRelease, TheRopeLeftDownByAPlayerWhoWalkedAwayIsFreed)
{
    VehicleInstance* h = Spawn(Translation(100, 50, 100));
    btRigidBody* load = PlaceObject(0, 5.0f, 2, Translation(100, 30, 100));
    HookLoad(h, load);
    // The rider gets a one-joint model and is marked active. gActiveHeli is then cleared, so the
    // release has to free the chain, both joints and the hook body without an active helicopter.
    vehiclestest::BuildJointBox(&h->ropeRider.model, 0.3f, {{"root", "", {0, 0, 0}}});
    h->ropeRider.active = 1;
    gActiveHeli = nullptr;  // out and away, the rope still down
    ReleaseSceneObjects();
    EXPECT_EQ(gRopeChain, nullptr);
    EXPECT_EQ(gRopeJoint, nullptr);
    EXPECT_EQ(gCargoHookJoint, nullptr);
    EXPECT_EQ(gCargoHookBody, nullptr);
    EXPECT_EQ(VEK_PHYSICS_WORLD, nullptr);
}

TEST_F(SceneRelease, WhatNobodyReleasedIsSweptOnceJointsFirst)
{
    // A physic object and a ragdoll (the rope's chain) that no release
    // knows, a bare body, and a joint between two of them.
    auto orphan = std::make_unique<VEK_PhysicObject>(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 1)), 5.0f,
                                                     Translation(0, 10, 0));
    VehicleInstance* h = Spawn(Translation(100, 50, 100));
    gActiveHeli = h;
    CreateRopeChain(2, Translation(100, 45, 100));
    ASSERT_NE(gRopeChain, nullptr);
    // The unique_ptr keeps the ragdoll struct alive past the sweep so its bones pointer can be
    // checked. Removing the hull constraint and nulling gRopeChain leaves the chain known to no
    // release.
    std::unique_ptr<VEK_Ragdoll> chain(gRopeChain);
    RemoveVehicleConstraint(&h->ropeConstraint);
    gRopeChain = nullptr;
    gActiveHeli = nullptr;
    // The chain's own joints stay in the world; the count taken here lets the next check confirm
    // that exactly one joint was added.
    const int chainJoints = VEK_PHYSICS_WORLD->getNumConstraints();

    auto shape = std::make_unique<btSphereShape>(0.5f);
    btTransform at;
    at.setIdentity();
    at.setOrigin(btVector3(20, 5, 0));
    // The bare body has no owning object; its shape lives in a unique_ptr that outlasts the world,
    // and its CountedState records its deletion.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, new CountedState(at), shape.get());
    auto* bare = new btRigidBody(info);
    VEK_PHYSICS_WORLD->addRigidBody(bare);
    VEK_PHYSICS_WORLD->addConstraint(new CountedJoint(*orphan->body, *bare), true);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), chainJoints + 1);

    ReleaseSceneObjects();
    EXPECT_EQ(VEK_PHYSICS_WORLD, nullptr);
    // Only the CountedJoint counts deletions, so 1 shows the sweep deleted it once, with the
    // joints removed before the bodies.
    EXPECT_EQ(sJointsDeleted, 1);
    EXPECT_EQ(sStatesDeleted, 1) << "the bare body's motion state went with it";
    EXPECT_EQ(orphan->body, nullptr) << "swept through its owner";
    EXPECT_EQ(chain->bones, nullptr) << "the chain's bones and joints went with the ragdoll";
    // The owners' own release afterwards finds nothing left to free.
    VEK_DestroyPhysicObject(orphan.get());
    VEK_DestroyRagdoll(chain.get());
}

}  // namespace
