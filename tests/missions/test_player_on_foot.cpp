// The walking player on Bullet planes: slopes, running, strafing, jumping,
// friction, the fall cap, the heading, lava, the water floor; and the
// player's death into a ragdoll with the camera that looks from its head.
#include "active_vehicle.h"
#include "aircraft_def.h"
#include "asset_lists.h"
#include "camera_state.h"
#include "contentgen.h"
#include "day_lighting.h"
#include "editor_mode.h"
#include "gen_vehicles.h"
#include "input_manager.h"
#include "physics_fixture.h"
#include "player_on_foot.h"
#include "screen_fade.h"
#include "test_util.h"
#include "vehicle_physics.h"
#include "vehicles_fixture.h"
#include "vek_flight_model.h"
#include "vek_flight_params.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_ragdoll.h"
#include "vek_ragdoll_def.h"
#include "vek_model.h"
#include "water_surface.h"
#include "world_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

namespace {

using phystest::MakeMatrix;
using phystest::Translation;

// Value read by each action; binding a maps to index a, so index 23 drives forward, 25 left, 21
// run, 22 jump and 11 use.
float gActionValues[INPUT_ACTION_COUNT];
void ReadTestAction(VEK_ActionCell* cell) { cell->value = gActionValues[cell->binding]; }

int gMissionFails = 0;

// Walking tests on static Bullet boxes, driving UpdatePlayerOnFoot through the test action map and
// counting mission fails through the seam.
class Walker : public phystest::WorldTest {
protected:
    // One binding per action, each read from gActionValues; on foot, not crashed, no editor, a
    // frame factor of 1 and no timed events, so only what a test changes differs.
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        map_.reset(new VEK_ActionMap(INPUT_ACTION_COUNT, 1));
        for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
            VEK_SetActionBinding(map_.get(), a, 0, a);
            VEK_SetActionReader(map_.get(), a, 0, ReadTestAction);
            gActionValues[a] = 0.0f;
        }
        gInputManager = map_.get();
        gPlayerFlightParams = new VEK_FlightParams;
        contentgen::PlayerFlightParams(gPlayerFlightParams);
        gPlayerOnFoot = 1;
        gCrashState = 0;
        gEditorMode = 0;
        gFrameFactor = 1.0f;
        gLevelHasTimedEvents = 0;
        gMissionFails = 0;
        // Counts fails instead of running the mission's own handler.
        gPlayerSeams.triggerMissionFail = [] { gMissionFails++; };
    }
    void TearDown() override
    {
        // The ragdoll and body go before the seam and input map they use.
        Release();
        ReleasePlayerBody();
        gPlayerSeams = {};
        gInputManager = nullptr;
        map_.reset();
        planes_.clear();
        phystest::WorldTest::TearDown();
    }
    // Destroys and deletes the ragdoll, then the player body; also used between cases so each case
    // builds its own body.
    static void Release()
    {
        if (gPlayerRagdoll) {
            VEK_DestroyRagdoll(gPlayerRagdoll);
            delete gPlayerRagdoll;
            gPlayerRagdoll = nullptr;
        }
        DestroyPlayerBody();
    }
    // A plane through the origin rising by degrees towards -z (the walker's
    // forward at heading 0).
    void Plane(float degrees, int flags = 0)
    {
        // Degrees to radians.
        const float a = degrees * 0.017453292f;
        const btVector3 up(0, std::cos(a), -std::sin(a));
        // The box centre lies 5 back along the normal, the box's half height, so its top face
        // passes through the origin.
        VEK_Matrix m = MakeMatrix(1, 0, 0, degrees, -up.x() * 5, -up.y() * 5, -up.z() * 5);
        planes_.emplace_back(
            VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(50, 5, 50)), 0.0f, m));
        btRigidBody* b = planes_.back()->body;
        // Extra flags such as ground and lava are ORed onto the body.
        b->setCollisionFlags(b->getCollisionFlags() | flags);
    }
    // The body standing on the plane through the origin.
    btRigidBody* Stand(float degrees = 0)
    {
        // The body's centre stands 0.95 from the surface along its normal plus 0.01, raised by
        // 1/cos for the slope: level gives 0.96, and 10 degrees gives 0.95 / 0.9848 + 0.01, about
        // 0.975.
        const float y = 0.95f / std::cos(degrees * 0.017453292f) + 0.01f;
        RecreatePlayerBody(Translation(0, y, 0));
        return gPlayerBody->body;
    }
    // One controller call with the body moved by (dx, dy, dz) since the last
    // one and at rest; the horizontal walking force it applied.
    btVector3 Frame(btRigidBody* body, const btVector3& move = btVector3(0, 0, 0), float heading = 0)
    {
        // The move gives the controller a displacement to judge uphill or downhill; velocity and
        // forces are zeroed so getTotalForce holds only what this call applied.
        Move(body, move);
        VEK_SetBodyLinearVelocity(body, 0, 0, 0);
        body->clearForces();
        UpdatePlayerOnFoot(heading);
        const btVector3 f = body->getTotalForce();
        // The vertical part is dropped: only the horizontal walking force is compared.
        return btVector3(f.x(), 0, f.z());
    }

    // Sets both the body and its motion state, so either source reads the same place.
    static void Move(btRigidBody* body, const btVector3& move)
    {
        btTransform t = body->getWorldTransform();
        t.setOrigin(t.getOrigin() + move);
        body->setCenterOfMassTransform(t);
        body->getMotionState()->setWorldTransform(t);
    }

    std::unique_ptr<VEK_ActionMap> map_;
    std::vector<std::unique_ptr<VEK_PhysicObject>> planes_;
};

// Expected horizontal force for a full forward press on level ground.
const float kForward = 300.0f;  // the walker's front speed times its force scale

TEST_F(Walker, SlopeScalesTheWalkingForceUphillOnly)
{
    struct SlopeCase {
        const char* name;
        float degrees;
        float towards;  // movement along z before the frame: -1 uphill, +1 downhill
        float factor;
    };
    const SlopeCase cases[] = {
        {"level ground", 0, -1, 1.0f},
        {"10 degrees uphill: a third", 10, -1, 1.0f / 3.0f},
        {"20 degrees uphill: nothing", 20, -1, 0.0f},
        {"20 degrees downhill: full", 20, 1, 1.0f},
    };
    for (const SlopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        planes_.clear();
        Plane(c.degrees);
        btRigidBody* body = Stand(c.degrees);
        Frame(body);
        // Forward is held for the measured frame only; the frame before gives the controller a
        // starting position.
        gActionValues[23] = 1.0f;
        // Keeps the 0.05 step along the plane: uphill toward -z rises by 0.05 tan(angle), e.g. 10
        // degrees rises about 0.0088.
        const float rise = -c.towards * 0.05f * std::tan(c.degrees * 0.017453292f);
        const btVector3 f = Frame(body, btVector3(0, rise, 0.05f * c.towards));
        // For 10 degrees uphill: 300 / 3 = 100.
        EXPECT_NEAR(f.length(), kForward * c.factor, 1.0f);
        gActionValues[23] = 0.0f;
        // Frees the body and ragdoll before the next case builds a new plane.
        Release();
    }
}

TEST_F(Walker, RunAndStrafeScaleTheForces)
{
    Plane(0);
    btRigidBody* body = Stand();
    struct RunCase {
        const char* name;
        float forward, left, run;
        btVector3 force;
    };
    // Left pushes toward -x and forward toward -z; run 1 doubles the force and run 0.3 gives 0.6
    // of kForward.
    const RunCase cases[] = {
        {"W alone", 1, 0, 0, btVector3(0, 0, -kForward)},
        {"Shift doubles", 1, 0, 1, btVector3(0, 0, -2 * kForward)},
        {"a run value of 0.3 gives 0.6", 1, 0, 0.3f, btVector3(0, 0, -0.6f * kForward)},
        {"W with A both push", 1, 1, 0, btVector3(-kForward, 0, -kForward)},
        {"half an A", 0, 0.5f, 0, btVector3(-0.5f * kForward, 0, 0)},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        gActionValues[23] = c.forward;
        gActionValues[25] = c.left;
        gActionValues[21] = c.run;
        const btVector3 f = Frame(body);
        EXPECT_NEAR(f.x(), c.force.x(), 0.5f);
        EXPECT_NEAR(f.z(), c.force.z(), 0.5f);
    }
}

TEST_F(Walker, HeadBobFollowsTheLastActiveStrideAndStaysWhileStanding)
{
    Plane(0);
    btRigidBody* body = Stand();
    gActionValues[23] = 1.0f;
    gActionValues[25] = 1.0f;  // A after W: the stride is 0.75
    Frame(body);
    // Two frames in a row: the second roll must continue the first one's phase.
    const float roll1 = gWalkBobRoll;
    Frame(body);
    const float roll2 = gWalkBobRoll;
    ASSERT_LE(std::fabs(roll1), 0.75f + 1e-5f);
    // The phase moved by 0.1 x 0.75 between the frames.
    const float a = std::asin(roll1 / 0.75f);
    const bool matches = std::fabs(0.75f * std::sin(a + 0.075f) - roll2) < 1e-4f ||
                         std::fabs(0.75f * std::sin(3.14159265f - a + 0.075f) - roll2) < 1e-4f;
    EXPECT_TRUE(matches) << roll1 << " then " << roll2;
    EXPECT_LE(std::fabs(gWalkBobDrop), 0.05f * 0.75f + 1e-5f);

    gActionValues[23] = gActionValues[25] = 0.0f;
    // With no keys the bob values must stay exactly as the last stride left them.
    const float roll = gWalkBobRoll, drop = gWalkBobDrop;
    Frame(body);
    Frame(body);
    EXPECT_EQ(gWalkBobRoll, roll);
    EXPECT_EQ(gWalkBobDrop, drop);
}

TEST_F(Walker, FrictionOffWhileMovingAndBackOnce)
{
    Plane(0);
    btRigidBody* body = Stand();
    auto frictionless = [body] { return (body->getCollisionFlags() & VEK_CF_NO_FRICTION) != 0; };
    Frame(body);
    EXPECT_FALSE(frictionless());
    // Any movement key, here action 24, clears friction for the frame.
    gActionValues[24] = 1.0f;
    Frame(body);
    EXPECT_TRUE(frictionless());
    gActionValues[24] = 0.0f;
    Frame(body);
    EXPECT_FALSE(frictionless());
    // Once back, standing does not touch the flag again.
    VEK_SetBodyFrictionEnabled(body, false);
    Frame(body);
    EXPECT_TRUE(frictionless());
    VEK_SetBodyFrictionEnabled(body, true);
}

TEST_F(Walker, JumpOnlyNearTheGroundAndOncePerPress)
{
    Plane(0);
    btRigidBody* body = Stand();
    // Presses jump for one frame from rest and returns the upward speed it left.
    auto jump = [&](float value) {
        gActionValues[22] = value;
        Frame(body);  // at rest before the frame
        return VEK_GetBodyLinearVelocity(body).y();
    };
    EXPECT_FLOAT_EQ(jump(1.0f), 5.0f);
    EXPECT_FLOAT_EQ(jump(1.0f), 0.0f) << "held: no repeat";
    EXPECT_FLOAT_EQ(jump(0.5f), 0.0f) << "still held";
    EXPECT_FLOAT_EQ(jump(0.0f), 0.0f);
    // A press after a release counts, even at 0.5.
    EXPECT_FLOAT_EQ(jump(0.5f), 5.0f) << "a new press";
    jump(0.0f);
    // The centre stands 0.96 above the ground: 0.2 higher nothing lies
    // within 1.1 below it, 0.1 higher the ground does.
    Move(body, btVector3(0, 0.2f, 0));
    EXPECT_FLOAT_EQ(jump(1.0f), 0.0f);
    jump(0.0f);
    // 0.1 back down leaves the centre 1.06 above the ground, within the 1.1 reach.
    Move(body, btVector3(0, -0.1f, 0));
    EXPECT_FLOAT_EQ(jump(1.0f), 5.0f);
}

TEST_F(Walker, UprightFacingTheHeadingAndFallingNoFasterThanTheCap)
{
    Plane(0);
    btRigidBody* body = Stand();
    btTransform tilted = body->getWorldTransform();
    // Tilts the body 0.7 rad about a diagonal so the upright hold has something to undo.
    tilted.setRotation(btQuaternion(btVector3(1, 0, 1).normalized(), 0.7f));
    body->setCenterOfMassTransform(tilted);
    body->getMotionState()->setWorldTransform(tilted);
    // Falls at 50, past the cap; the x and z speeds must pass through untouched.
    VEK_SetBodyLinearVelocity(body, 1, -50, 2);
    VEK_SetBodyAngularVelocity(body, 3, 4, 5);
    UpdatePlayerOnFoot(37.0f);
    const btVector3 v = VEK_GetBodyLinearVelocity(body);
    EXPECT_FLOAT_EQ(v.x(), 1.0f);
    // The fall is capped at 30.
    EXPECT_FLOAT_EQ(v.y(), -30.0f);
    EXPECT_FLOAT_EQ(v.z(), 2.0f);
    EXPECT_EQ(VEK_GetBodyAngularVelocity(body).length(), 0.0f);
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    // m[5] is the y of the body's up axis: 1 when upright.
    EXPECT_NEAR(m.m[5], 1.0f, 1e-5f) << "upright";
    EXPECT_FLOAT_EQ(m.m[12], tilted.getOrigin().x());
    EXPECT_FLOAT_EQ(m.m[13], tilted.getOrigin().y());

    // The editor stops the walking, not the upright hold.
    gEditorMode = 1;
    gActionValues[23] = 1.0f;
    VEK_SetBodyLinearVelocity(body, 0, -40, 0);
    body->clearForces();
    // Heading -90 with the editor on: the body still turns, so its x axis loses its x part.
    UpdatePlayerOnFoot(-90.0f);
    EXPECT_EQ(body->getTotalForce().z(), 0.0f);
    EXPECT_FLOAT_EQ(VEK_GetBodyLinearVelocity(body).y(), -30.0f);
    VEK_GetBodyTransform(&m, body);
    EXPECT_NEAR(m.m[0], 0.0f, 1e-5f);
}

// The player walks where the camera looks (look heading 0 along -z, 90
// along +x; the frame hands the walker the negated look heading), and the
// body turns to face the way it walks, never mirrored. The push follows the
// facing the body had at the start of the call, so the first call turns it.
TEST_F(Walker, WalksWhereTheCameraLooksAndFacesTheWayItWalks)
{
    Plane(0);
    btRigidBody* body = Stand();
    gActionValues[23] = 1.0f;
    for (float look : {0.0f, 90.0f, 200.0f, -45.0f}) {
        SCOPED_TRACE(look);
        // Where the camera looks for this heading: 0 gives -z, 90 gives +x.
        const float a = look * 0.017453292f;
        const btVector3 ahead(std::sin(a), 0, -std::cos(a));
        Frame(body, btVector3(0, 0, 0), -look);  // the body turns, then walks that way
        const btVector3 push = Frame(body, btVector3(0, 0, 0), -look);
        ASSERT_GT(push.length(), 0.0f);
        EXPECT_GT(push.normalized().dot(ahead), 0.999f) << "walks where the camera looks";
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, body);
        // The body faces its -z axis.
        const btVector3 facing = -btVector3(m.m[8], m.m[9], m.m[10]);
        EXPECT_GT(facing.dot(ahead), 0.999f) << "faces the way it walks";
    }
    gActionValues[23] = 0.0f;
}

TEST_F(Walker, LavaKillsOnlyOnLevelsWithTimedEvents)
{
    Plane(0, VEK_CF_GROUND | VEK_CF_LAVA);
    btRigidBody* body = Stand();
    // Standing on lava without timed events changes nothing.
    Frame(body);
    EXPECT_EQ(gMissionFails, 0);
    EXPECT_EQ(gPlayerRagdoll, nullptr);
    gLevelHasTimedEvents = 1;
    Frame(body);
    EXPECT_EQ(gMissionFails, 1);
    EXPECT_NE(gPlayerRagdoll, nullptr);
    // Dead already: a second frame on lava adds no fail.
    Frame(body);
    EXPECT_EQ(gMissionFails, 1) << "the player dies once";

    // Ground without the lava flag is safe.
    Release();
    planes_.clear();
    Plane(0, VEK_CF_GROUND);
    body = Stand();
    Frame(body);
    EXPECT_EQ(gMissionFails, 1);
    EXPECT_EQ(gPlayerRagdoll, nullptr);
}

TEST_F(Walker, WaterFloorRaisesOnlyTheHeight)
{
    // No plane: the water floor alone decides the height.
    btRigidBody* body = Stand();
    btTransform t = body->getWorldTransform();
    t.setOrigin(btVector3(3, -20, 4));
    t.setRotation(btQuaternion(btVector3(0, 1, 0), 1.0f));
    body->setCenterOfMassTransform(t);
    VEK_SetBodyLinearVelocity(body, 1, -2, 3);
    // Floor is the water height, but at least -1, plus 0.3.
    const float floor = std::max(GetWaterHeight(3, 4), -1.0f) + 0.3f;
    KeepWalkerClearOfWater();
    const btTransform after = body->getWorldTransform();
    EXPECT_FLOAT_EQ(after.getOrigin().x(), 3.0f);
    EXPECT_FLOAT_EQ(after.getOrigin().y(), floor);
    EXPECT_FLOAT_EQ(after.getOrigin().z(), 4.0f);
    // Only y changes; x, z, the rotation and the velocity are kept.
    EXPECT_NEAR(after.getRotation().getAngle(), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(VEK_GetBodyLinearVelocity(body).y(), -2.0f);
    // Above the floor nothing changes.
    t.setOrigin(btVector3(3, floor + 1, 4));
    body->setCenterOfMassTransform(t);
    KeepWalkerClearOfWater();
    EXPECT_FLOAT_EQ(body->getWorldTransform().getOrigin().y(), floor + 1);
}

TEST_F(Walker, LevelPlayerStandsOnTheGroundNotOnItsOldBody)
{
    Plane(0);
    // Builds the level's walker at (0, 0) with heading 30 on the plane through the origin.
    CreateLevelPlayer(0, 0, 30.0f);
    ASSERT_NE(gPlayerBody, nullptr);
    EXPECT_FLOAT_EQ(gPlayerBody->body->getWorldTransform().getOrigin().y(), 1.005f);
    EXPECT_FLOAT_EQ(gPlayerStartMatrix.m[13], 1.005f);
    EXPECT_EQ(gLookHeading, 30.0f);
    // A level start looks 10 degrees down.
    EXPECT_EQ(gLookPitch, 10.0f);
    // A level rebuild: the old walker goes before the ground is measured.
    CreateLevelPlayer(0, 0, 30.0f);
    // The same height as the first build: the ground, not the earlier walker, was measured.
    EXPECT_FLOAT_EQ(gPlayerBody->body->getWorldTransform().getOrigin().y(), 1.005f);
}

TEST_F(Walker, VecDistance3DIgnoresW)
{
    // (3, 4, 0) apart gives 5; the w difference of 16 is ignored.
    EXPECT_NEAR(VecDistance3D(VEK_Vec4(1, 2, 3, 7), VEK_Vec4(4, 6, 3, -9)), 5.0f, 1e-3f);
    EXPECT_NEAR(VecDistance3D(VEK_Vec4(1, 2, 3, 0), VEK_Vec4(1, 2, 3, 1)), 0.0f, 1e-6f);
}


// The generated person and the people's ragdoll, made once for the binary.
const std::string& PersonDir()
{
    // Made on first use and never freed, so the generated person lasts for every Death test in the
    // binary.
    static vektest::TempDir* dir = [] {
        auto* d = new vektest::TempDir();
        EXPECT_TRUE(contentgen::RunSteps(d->path(), {"person"}));
        return d;
    }();
    return dir->path();
}

// In aircraft mode the use key reaches the plane's doors: on foot within a
// door's sphere it asks for the get-in fade, seated with the engine off for
// the get-out fade; a wreck takes nobody in, a running engine lets nobody out.
TEST_F(Walker, AircraftDoorsAskForTheGetInAndGetOutFades)
{
    gAircraftMode = 1;
    gControlledHeli = -1;
    gScreenFade = {};
    // Door joints at z -2 and +2 of the model; with the body at z 10 they stand at (0, 1, 8) and
    // (0, 1, 12), each reached within radius 1.
    vehiclestest::BuildJointBox(&gAircraft.model, 1.0f, {{"#door0", "", {0, 0, -2}}, {"#door1", "", {0, 0, 2}}});
    gAircraft.body = VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &gAircraft.model, 0.0f, 0, Translation(0, 1, 10));
    gAircraft.doorJoints[0] = 0;
    gAircraft.doorJoints[1] = 1;
    gAircraft.doorRadius = 1.0f;
    Plane(0);
    btRigidBody* body = Stand();
    // One frame with use held, one released, so each call is a fresh press.
    auto press = [&] {
        gActionValues[11] = 1.0f;
        UpdatePlayerOnFoot(0);
        gActionValues[11] = 0.0f;
        UpdatePlayerOnFoot(0);
    };
    // The walker at the origin is 8 or more from either door.
    press();
    EXPECT_EQ(gScreenFade.action, 0) << "out of reach of both doors";
    Move(body, btVector3(0, 0, 12));  // by door 1 at (0, 1, 12)
    gAircraft.wrecked = 1;
    press();
    EXPECT_EQ(gScreenFade.action, 0) << "a wreck takes nobody in";
    gAircraft.wrecked = 0;
    // Set to -1 so the door's index written by the get-in can be seen.
    gFadeTargetIndex = -1;
    press();
    EXPECT_EQ(gScreenFade.action, 1);
    EXPECT_EQ(gScreenFade.state, 1);
    EXPECT_EQ(gFadeTargetIndex, 0);
    // Aboard: the engine must be off to get out.
    gScreenFade = {};
    // Seated: no walking body, and helicopter 0 is the one controlled.
    Release();
    gPlayerOnFoot = 0;
    gControlledHeli = 0;
    gAircraft.engineOn = 1;
    press();
    EXPECT_EQ(gScreenFade.action, 0);
    gAircraft.engineOn = 0;
    press();
    EXPECT_EQ(gScreenFade.action, 2);
    EXPECT_EQ(gFadeTargetIndex, 0);

    gScreenFade = {};
    gControlledHeli = -1;
    gAircraftMode = 0;
    // The plane's body is freed, then gAircraft is rebuilt in place so later tests see a default
    // Aircraft.
    VEK_DestroyPhysicObject(gAircraft.body);
    delete gAircraft.body;
    gAircraft.body = nullptr;
    gAircraft.~Aircraft();
    new (&gAircraft) Aircraft();
}

// Loads the generated person model and the people's ragdoll definition and lays a ground plane.
class Death : public Walker {
protected:
    void SetUp() override
    {
        Walker::SetUp();
        VEK_InitModelSettings(0);  // no GL buffers: no context here
        ASSERT_TRUE(VEK_LoadMs3dFile(&gPlayerModel, (PersonDir() + "/models/person.ms3d").c_str(), 0));
        gRagdollDef = new VEK_RagdollDef;
        VEK_InitRagdollDef(gRagdollDef);
        ASSERT_TRUE(VEK_LoadRagdollDefFile(gRagdollDef, (PersonDir() + "/data/ragdoll.ini").c_str()));
        Plane(0, VEK_CF_GROUND);
    }
    void TearDown() override
    {
        Release();
        VEK_FreeRagdollDef(gRagdollDef);
        delete gRagdollDef;
        gRagdollDef = nullptr;
        Walker::TearDown();
    }
};

TEST_F(Death, RagdollCarriesTheWalkersMotionAndTheMissionFailsOnce)
{
    btRigidBody* body = Stand();
    // Every bone must take on this velocity.
    VEK_SetBodyLinearVelocity(body, 4, 1, -3);
    KillPlayerToRagdoll();
    EXPECT_EQ(gMissionFails, 1);
    ASSERT_NE(gPlayerRagdoll, nullptr);
    const int32_t bones = VEK_GetRagdollBoneCount(gPlayerRagdoll);
    EXPECT_EQ(bones, gRagdollDef->count);
    for (int32_t i = 0; i < bones; i++) {
        SCOPED_TRACE(i);
        btRigidBody* bone = VEK_GetRagdollBoneBody(gPlayerRagdoll, i);
        EXPECT_XYZ_EQ(bone->getLinearVelocity(), btVector3(4, 1, -3));
        // Each bone gets gravity -7.5, the game-object flag and friction 2.
        EXPECT_XYZ_EQ(bone->getGravity(), btVector3(0, -7.5f, 0));
        EXPECT_TRUE(bone->getCollisionFlags() & VEK_CF_GAME_OBJECT);
        EXPECT_FLOAT_EQ(bone->getFriction(), 2.0f);
    }
    EXPECT_NE(gPlayerBody, nullptr) << "the walking body stays";

    VEK_Ragdoll* first = gPlayerRagdoll;
    KillPlayerToRagdoll();
    EXPECT_EQ(gPlayerRagdoll, first) << "a second kill is ignored";
    EXPECT_EQ(gMissionFails, 1);
}

// With no body no ragdoll is made, so every kill counts another fail.
TEST_F(Death, WithoutABodyTheMissionFailsAgainLater)
{
    KillPlayerToRagdoll();
    EXPECT_EQ(gMissionFails, 1);
    EXPECT_EQ(gPlayerRagdoll, nullptr);
    KillPlayerToRagdoll();
    EXPECT_EQ(gMissionFails, 2);
}

TEST_F(Death, ViewMatrixFromTheHeadBoneOnlyWithBodyAndRagdoll)
{
    VEK_Matrix m;
    // Fills every output with 42 so any write shows.
    for (float& v : m.m) v = 42.0f;
    VEK_Vec4 e(42, 42, 42, 42);
    auto untouched = [&] {
        for (float v : m.m)
            if (v != 42.0f) return false;
        return e.x == 42 && e.y == 42 && e.z == 42 && e.w == 42;
    };
    GetPlayerViewMatrix(&m, &e);
    EXPECT_TRUE(untouched()) << "neither";
    btRigidBody* body = Stand();
    GetPlayerViewMatrix(&m, &e);
    EXPECT_TRUE(untouched()) << "a body, no ragdoll";
    KillPlayerToRagdoll();
    VEK_Ragdoll* ragdoll = gPlayerRagdoll;
    ASSERT_NE(ragdoll, nullptr);
    gPlayerBody = nullptr;
    GetPlayerViewMatrix(&m, &e);
    EXPECT_TRUE(untouched()) << "a ragdoll, no body";
    gPlayerBody = static_cast<VEK_PhysicObject*>(static_cast<VEK_BodyUserRecord*>(body->getUserPointer())->owner);

    btRigidBody* head = VEK_GetRagdollBoneBody(ragdoll, 3);
    btTransform t = head->getWorldTransform();
    // Turns the head 0.5 rad about y, set on both the motion state and the body, so the view
    // matrix shows where it reads the head's transform.
    t.setRotation(btQuaternion(btVector3(0, 1, 0), 0.5f));
    head->getMotionState()->setWorldTransform(t);
    head->setWorldTransform(t);
    GetPlayerViewMatrix(&m, &e);
    VEK_Matrix expected;
    VEK_GetBodyTransform(&expected, head);
    for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(m.m[i], expected.m[i]) << i;
    btVector3 angles;
    VEK_MatrixToBodyEuler(&angles, &expected);
    EXPECT_FLOAT_EQ(e.x, angles.x());
    // The eye's x is the head's yaw in degrees: 0.5 / 0.017453292, about 28.65.
    EXPECT_NEAR(e.x, 0.5f / 0.017453292f, 1e-3f);
    EXPECT_FLOAT_EQ(e.w, 42.0f) << "w is not written";
    // The people's ragdoll gives the head as bone 3: the death camera's eye.
    EXPECT_STREQ(gRagdollDef->bones[3].jointName, "head");
}

}  // namespace
