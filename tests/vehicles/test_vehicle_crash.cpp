// Crashes, break-up, explosions and the burning ground with helicopters in a
// real physics world. The mission's contact scan is faked: each test says
// which of the five contact bytes the scan reports and with what impulse.
#include "active_vehicle.h"
#include "aircraft_def.h"
#include "camera_shake.h"
#include "camera_state.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "explosions.h"
#include "fire_dousing.h"
#include "fire_effects.h"
#include "game_clock.h"
#include "game_hooks.h"
#include "heli_sounds.h"
#include "music_cues.h"
#include "object_fires.h"
#include "physics_fixture.h"
#include "player_state.h"
#include "profile.h"
#include "terrain_grid.h"
#include "vehicle_crash.h"
#include "vehicle_physics.h"
#include "small_helicopter.h"
#include "vehicles_fixture.h"
#include "vek_physics_body.h"
#include "vek_ragdoll.h"
#include "vek_vehicle.h"
#include "water_particles.h"

#include <gtest/gtest.h>

#include "asset_lists.h"

#include <cstring>
#include <functional>
#include <memory>

namespace {

using phystest::Translation;

// A car whose chassis is a plain box, its "#camdist" given: what the
// explosion and the fire check read of a car.
struct BoxCar {
    CarInstance car;
    VEK_WheeledVehicleInstance vehicle;
    float defValues[2] = {0.0f, 0.0f};
    // car.vehicle and car.defValues point into this object, so a BoxCar must stay where it was
    // built. A copy would still point at the original's members.
    BoxCar(VEK_PhysicObject* body, float camDistance)
    {
        vehicle.chassisBody = body->body;
        car.vehicle = &vehicle;
        defValues[0] = camDistance;
        car.defValues = defValues;
    }
    ~BoxCar()
    {
        vehicle.chassisBody = nullptr;  // the box is the test's
        car.vehicle = nullptr;
    }
};

// The mission side as the crash code sees it.
struct FakeMission {
    // These bytes are copied into the scan's output and are indexed by the CONTACT_ constants.
    uint8_t contacts[CONTACT_COUNT] = {};
    // FakeScan returns this as the contact's impulse.
    float impulse = 0.0f;
    int scans = 0;
    // Holds the target most recently passed to the scan. It is null when the crash code handed
    // over no hooked target.
    btRigidBody* scannedTarget = nullptr;
    // The triggerMissionFail hook sets this and the missionFailed hook reads it back, so a failure
    // affects the crash code's later checks. fails counts the calls.
    bool failed = false;
    int fails = 0;
    int kills = 0;
    bool timedEvents = false;
    // The crashTarget hook hands these out, and it reports no target while this is null.
    btRigidBody* target = nullptr;
    float strength = 0.0f;
};
// This is global because the hooks are captureless lambdas and a plain function, which can reach
// test state only through a global. SetUp resets it for every test.
FakeMission gFake;

// Reports the bytes the test set; a rotor contact with power marks the
// crash, as the real scan does.
float FakeScan(VehicleInstance* heli, btRigidBody* target, uint8_t contacts[5])
{
    // Counts the calls and records the target. The EXPECT inside checks that TestVehicleContacts
    // zeroes the five bytes before every scan.
    ++gFake.scans;
    gFake.scannedTarget = target;
    for (int i = 0; i < CONTACT_COUNT; i++) {
        EXPECT_EQ(contacts[i], 0) << "the bytes are cleared before the scan";
        contacts[i] = gFake.contacts[i];
    }
    // The crash is decided by enginePower > 0, not by engineOn. A helicopter spawned with power
    // 0.01 still crashes.
    if (gFake.contacts[CONTACT_ROTOR] && heli->enginePower > 0.0f)
        gCrashState = CRASH_ROTOR_HIT;
    return gFake.impulse;
}

// Fixture with a physics world and vehicle instances of one small helicopter def in
// gVehicleDefs[0]. Every crash hook points at gFake. SetUp gives the camera, clock and fire
// globals known values, and the expectations below depend on them.
class VehicleCrash : public phystest::WorldTest {
protected:
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        CreateParticleContainers();
        ClearWaterParticles();
        AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
        gVehicleInstanceCount = 0;
        gCrashState = 0;
        gPlayerMode = 0;
        // The look and camera headings differ, so the crash's new gLookHeading of 120 in the first
        // test matches neither starting value.
        gLookHeading = -90.0f;
        gLookPitch = 10.0f;
        gCamera = {};
        gCamera.heading = 30.0f;
        gCamera.pitch = 5.0f;
        // This is large enough that gGameTimeMs minus 6000 in the hooking cases stays positive as
        // an int32_t.
        gGameTimeMs = 100000;
        gFrameFactor = 1.0f;
        gCameraShake = 0.0f;
        gCrashCount = 0;
        gPlayerOnFoot = 0;
        gAnyCellBurning = 0;
        // The spread interval is two minutes and both fire timestamps start at 0. The
        // BurningGround tests set their own timing before calling UpdateBurningGround.
        gFireSpreadIntervalMs = 120000;
        gFireLastSpreadMs = 0;
        gFireLastCheckMs = 0;
        gFake = FakeMission{};
        gCrashHooks.scanVehicleContacts = FakeScan;
        gCrashHooks.triggerMissionFail = [] { ++gFake.fails, gFake.failed = true; };
        gCrashHooks.missionFailed = [] { return gFake.failed; };
        gCrashHooks.killPlayerToRagdoll = [] { ++gFake.kills; };
        gCrashHooks.levelHasTimedEvents = [] { return gFake.timedEvents; };
        gCrashHooks.crashTarget = [](btRigidBody** body, float* strength) {
            *body = gFake.target, *strength = gFake.strength;
            return gFake.target != nullptr;
        };
        // A fixed seed makes the crash code's random draws repeat from run to run. Tests that need
        // other draws reseed.
        srand(3);

        VehicleDef& d = Def();
        vehiclestest::BuildSmallHelicopterDef(d, {});
        d.cameraDistance = 10.0f;
        for (int i = 0; i < 2; i++) strcpy(d.doors[i].doorModel.groups[0].name, "door");
    }
    // Global pointers and hooks are cleared before the instances, def and particles they refer to
    // are freed. The world is torn down last.
    void TearDown() override
    {
        RemoveAllObjectFires();
        vehiclestest::FreeTestPlayer();
        gActiveHeli = nullptr;
        gActiveCar = nullptr;
        gPlayerBody = nullptr;
        gCargoHookJoint = nullptr;
        gCrashHooks = {};
        FreeVehicleInstances();
        FreeVehicleDef(&Def());
        gTerrain.Clear();
        gAnyCellBurning = 0;
        FreeParticleEffects();
        ClearWaterParticles();
        gCameraShake = 0.0f;
        phystest::WorldTest::TearDown();
    }
    static VehicleDef& Def() { return gVehicleDefs[0]; }
    // A flying helicopter whose main rotor has one blade element.
    VehicleInstance* Spawn(VEK_Matrix m = Translation(0, 50, 0), float power = 1.0f)
    {
        // The new helicopter is the last counted instance. Its main rotor gets one child model, a
        // 0.5 joint box, as its blade element. engineOn follows the power, so power 0 gives a
        // helicopter whose engine is off. position takes the matrix translation from m[12] to
        // m[14].
        SpawnVehicleInstance(&Def(), m);
        VehicleInstance* h = &gVehicleInstances[gVehicleInstanceCount - 1];
        VEK_AllocChildModels(&h->addModels[0], 1);
        vehiclestest::BuildJointBox(VEK_GetChildModel(&h->addModels[0], 0), 0.5f, {});
        h->enginePower = power;
        h->engineOn = power > 0.0f;
        h->position = VEK_Vec4(m.m[12], m.m[13], m.m[14], 1);
        return h;
    }
    // A wreck here means the main rotor hinge is gone and exactly one object fire burns. Tests
    // that destroy several helicopters therefore clear the fires between cases.
    static bool Destroyed(const VehicleInstance* h) { return !h->mainRotorHinge && gObjectFires.size() == 1u; }
    static int Bodies() { return VEK_PHYSICS_WORLD->getNumCollisionObjects(); }
};

// The idle helicopter takes a rotor and walker contact with no effect, though the scan still runs.
// The second helicopter, at 0.01 power and with the same bytes still set in gFake, goes through
// the whole crash: the mission fails, player mode becomes 1, the look heading becomes 120, the
// rotors come off, one fire starts, the engine stops and the crash is counted.
TEST_F(VehicleCrash, ARotorContactWithoutPowerDoesNothingAndWithAnyPowerIsTheFullCrash)
{
    VehicleInstance* idle = Spawn(Translation(0, 50, 0), 0.0f);
    gFake.contacts[CONTACT_ROTOR] = 1;
    gFake.contacts[CONTACT_WALKER] = 1;
    TestVehicleContacts(idle);
    EXPECT_EQ(gFake.scans, 1);
    EXPECT_NE(idle->mainRotorHinge, nullptr);
    EXPECT_EQ(gFake.fails, 0);
    EXPECT_EQ(gFake.kills, 0);
    EXPECT_EQ(gCrashState, 0);
    EXPECT_TRUE(gObjectFires.empty());

    VehicleInstance* h = Spawn(Translation(30, 50, 0), 0.01f);
    VEK_SetBodyLinearVelocity(h->hullBody->body, 0, 1, 0);
    TestVehicleContacts(h);
    EXPECT_EQ(gCrashState, CRASH_HANDLED);
    EXPECT_TRUE(gFake.failed);
    EXPECT_EQ(gFake.kills, 0) << "the player is not on foot";
    EXPECT_EQ(gPlayerMode, 1);
    EXPECT_FLOAT_EQ(gLookHeading, 120.0f);
    EXPECT_TRUE(Destroyed(h));
    EXPECT_EQ(h->engineOn, 0);
    EXPECT_EQ(gCrashCount, 1);
    // The fire and the burst show.
    EXPECT_EQ(gObjectFires[0]->flames.size(), 30u);
    EXPECT_GT(CountAliveWaterParticles(), 100);
    EXPECT_GT(gSpriteParticles->sprites.size(), 0u);
}

// A walker touched by the turning rotor is killed through the killPlayerToRagdoll hook. The second
// call reports the same contacts, but missionFailed now returns true, so neither the kill nor the
// failure happens again.
TEST_F(VehicleCrash, AWalkerHitByTheSpinningRotorDiesOnceWithoutARagdoll)
{
    VehicleInstance* h = Spawn(Translation(0, 50, 0), 1.0f);
    gPlayerOnFoot = 1;
    gFake.contacts[CONTACT_WALKER] = 1;
    gFake.contacts[CONTACT_ROTOR] = 1;
    TestVehicleContacts(h);
    EXPECT_EQ(gFake.kills, 1);
    EXPECT_EQ(gCrashState, CRASH_HANDLED);
    // The failed mission takes no second crash from the next frame's contacts.
    const int fails = gFake.fails;
    TestVehicleContacts(h);
    EXPECT_EQ(gFake.kills, 1);
    EXPECT_EQ(gFake.fails, fails);
}

// A downward speed of 6 with power crashes. The same speed without power does not, and neither
// does 4.5 with power, so the threshold lies between 4.5 and 6 and needs enginePower above 0. Each
// case spawns 20 further along x and clears the fires and gFake, so Destroyed and failed see only
// that case.
TEST_F(VehicleCrash, AHardTouchdownCrashesOnlyWithEnginePower)
{
    struct Case {
        float power, down;
        bool crashes;
    };
    for (const Case& c : {Case{1.0f, 6.0f, true}, Case{0.0f, 6.0f, false}, Case{1.0f, 4.5f, false}}) {
        RemoveAllObjectFires();
        gFake = FakeMission{};
        VehicleInstance* h = Spawn(Translation(gVehicleInstanceCount * 20.0f, 50, 0), c.power);
        VEK_SetBodyLinearVelocity(h->hullBody->body, 0, -c.down, 0);
        VEK_SetBodyAngularVelocity(h->hullBody->body, 0, 0.4f, 0);
        gFake.contacts[CONTACT_HULL] = 1;
        TestVehicleContacts(h);
        EXPECT_EQ(Destroyed(h), c.crashes) << c.power << " " << c.down;
        EXPECT_EQ(gFake.failed, c.crashes);
    }
}

// The failure needs all three conditions: a cargo hook joint, more than 5000 ms since
// lastImpactTime, and an impulse above the strength of 500. Exactly 5000 ms does not fail, and
// neither does an impulse of exactly 500. Without the hook the scan is given no target.
TEST_F(VehicleCrash, TargetDamageFailsOnlyAfterFiveSecondsOfHookingAndAboveItsStrength)
{
    VehicleInstance* h = Spawn();
    std::unique_ptr<VEK_PhysicObject> building(phystest::GroundBox(2, 2, 2, 10, 2, 10, 0));
    // Only this joint's address is used, as gCargoHookJoint.
    btPoint2PointConstraint joint(*h->hullBody->body, btVector3(0, 0, 0));
    gFake.target = building->body;
    gFake.strength = 500.0f;
    gFake.contacts[CONTACT_TARGET] = 1;

    struct Case {
        bool hooked;
        uint32_t sinceHookMs;
        float impulse;
        bool fails;
    };
    const Case cases[] = {
        {true, 6000, 600, true},  {true, 5000, 600, false}, {true, 3000, 900, false},
        {true, 6000, 500, false}, {false, 6000, 600, false},
    };
    for (const Case& c : cases) {
        gFake.failed = false;
        gFake.impulse = c.impulse;
        gCargoHookJoint = c.hooked ? &joint : nullptr;
        h->lastImpactTime = (int32_t)(gGameTimeMs - c.sinceHookMs);
        TestVehicleContacts(h);
        EXPECT_EQ(gFake.failed, c.fails) << c.sinceHookMs << " " << c.impulse;
        EXPECT_EQ(gFake.scannedTarget, c.hooked ? building->body : nullptr);
    }
    // Target damage fails the mission, but the helicopter keeps its main rotor.
    EXPECT_NE(h->mainRotorHinge, nullptr);
    gCargoHookJoint = nullptr;
}

// BreakVehicleApart with 1 is called after DetachVehicleRotors. The checks expect a new main rotor
// body of mass 60 with friction 0.5, and two doors of mass 50 that start within 1 of the spawn
// point. They also expect the player thrown as a ragdoll whose bone takes the hull's velocity of 3
// along x and a gravity of -7.5.
TEST_F(VehicleCrash, BreakingApartTearsOffDoorsAndRotorsAndThrowsThePlayerOutOnlyOnce)
{
    ASSERT_TRUE(vehiclestest::LoadTestPlayer());
    VehicleInstance* h = Spawn();
    DetachVehicleRotors(h);
    VEK_SetBodyLinearVelocity(h->hullBody->body, 3, 0, 0);
    btRigidBody* hingedRotor = h->mainRotorBody->body;
    BreakVehicleApart(h, 1);
    // The main rotor is a free heavier body, the tail rotor fell off, both doors are loose.
    ASSERT_NE(h->mainRotorBody, nullptr);
    EXPECT_NE(h->mainRotorBody->body, hingedRotor);
    EXPECT_NEAR(1.0f / h->mainRotorBody->body->getInvMass(), 60.0f, 1e-3f);
    EXPECT_FLOAT_EQ(h->mainRotorBody->body->getFriction(), 0.5f);
    EXPECT_NE(h->tailRotorBody, nullptr);
    for (int i = 0; i < 2; i++) {
        ASSERT_NE(h->doors[i].looseBody, nullptr);
        btRigidBody* door = h->doors[i].looseBody->body;
        EXPECT_NEAR(1.0f / door->getInvMass(), 50.0f, 1e-3f);
        EXPECT_TRUE(door->getCollisionFlags() & 0x400);
        EXPECT_LT(door->getWorldTransform().getOrigin().distance(btVector3(0, 50, 0)), 1.0f);
    }
    ASSERT_NE(gPlayerRagdoll, nullptr);
    VEK_Ragdoll* first = gPlayerRagdoll;
    btRigidBody* bone = VEK_GetRagdollBoneBody(first, 0);
    ASSERT_NE(bone, nullptr);
    EXPECT_NEAR(VEK_GetBodyLinearVelocity(bone).x(), 3.0f, 1e-4f);
    EXPECT_NEAR(VEK_GetBodyGravity(bone).y(), -7.5f, 1e-4f);
    EXPECT_TRUE(bone->getCollisionFlags() & 0x400);

    // A second break-up must leave the existing ragdoll in place and add no bone bodies.
    const int bodies = Bodies();
    VehicleInstance* second = Spawn(Translation(20, 50, 0));
    DetachVehicleRotors(second);
    const int withSecond = Bodies();
    BreakVehicleApart(second, 1);
    EXPECT_EQ(gPlayerRagdoll, first);
    EXPECT_GT(withSecond, bodies);
    // Two doors, a tail rotor and the rotor swapped: three more bodies, no bone.
    EXPECT_EQ(Bodies(), withSecond + 3);
}

TEST_F(VehicleCrash, NoPlayerIsThrownWithoutALoadedPlayerModel)
{
    VehicleInstance* h = Spawn();
    DetachVehicleRotors(h);
    BreakVehicleApart(h, 1);
    EXPECT_EQ(gPlayerRagdoll, nullptr);
}

TEST_F(VehicleCrash, ALooseDoorIsSkippedAndDoesNotCountForThrowingThePlayerOut)
{
    ASSERT_TRUE(vehiclestest::LoadTestPlayer());
    VehicleInstance* h = Spawn();
    DetachVehicleRotors(h);
    BreakVehicleApart(h, 1);
    VEK_PhysicObject* loose[2] = {h->doors[0].looseBody, h->doors[1].looseBody};
    // The ragdoll is destroyed and the pointer nulled, so any new throw below shows up as a
    // non-null gPlayerRagdoll.
    VEK_DestroyRagdoll(gPlayerRagdoll);
    delete gPlayerRagdoll;
    gPlayerRagdoll = nullptr;
    // With every draw: a door thrown would give the ragdoll 85 times in 101.
    for (unsigned seed = 0; seed < 40; seed++) {
        srand(seed);
        // With both doors already loose, mode 0 neither throws the player nor replaces the doors'
        // bodies, for each of the 40 seeds.
        BreakVehicleApart(h, 0);
        EXPECT_EQ(gPlayerRagdoll, nullptr) << seed;
        EXPECT_EQ(h->doors[0].looseBody, loose[0]);
        EXPECT_EQ(h->doors[1].looseBody, loose[1]);
    }
    // An attached door without a walking path does count.
    DestroyVehicleBody(&h->doors[1].looseBody);
    // The loop stops at the first seed that throws, so thrown ends at 0 or 1. A value of 1 means
    // some seed below 40 threw the player.
    int thrown = 0;
    for (unsigned seed = 0; seed < 40 && !thrown; seed++) {
        srand(seed);
        BreakVehicleApart(h, 0);
        thrown += gPlayerRagdoll != nullptr;
    }
    EXPECT_EQ(thrown, 1);
}

// The lava box differs from the rock only by the extra 0x4000 flag. Only the last case is
// destroyed: low at y 8, over lava, with timed events. Each other case misses one of these
// conditions. groundHeight is measured as 0 in every case.
TEST_F(VehicleCrash, LavaDestroysALowHelicopterOnlyInLevelsWithTimedEvents)
{
    std::unique_ptr<VEK_PhysicObject> lava(phystest::GroundBox(50, 1, 50, 0, 0, 0, 0x800 | 0x4000));
    std::unique_ptr<VEK_PhysicObject> rock(phystest::GroundBox(50, 1, 50, 200, 0, 0, 0x800));
    struct Case {
        float x, y;
        bool timed, destroyed;
    };
    const Case cases[] = {{0, 8, false, false}, {0, 12, true, false}, {200, 8, true, false}, {0, 8, true, true}};
    for (const Case& c : cases) {
        RemoveAllObjectFires();
        gFake.timedEvents = c.timed;
        VehicleInstance* h = Spawn(Translation(c.x, c.y, 0));
        TestVehicleLava(h);
        EXPECT_NEAR(h->groundHeight, 0.0f, 1e-3f);
        EXPECT_EQ(Destroyed(h), c.destroyed) << c.x << " " << c.y << " " << c.timed;
        EXPECT_FALSE(gFake.failed) << "the lava fails no mission";
    }
}

// A hull at -0.5 sinks and one at 0.5 does not. Sinking starts no fire, no failure and no crash
// count.
TEST_F(VehicleCrash, SinkingTakesTheRotorsOffWithoutExplosionOrFailure)
{
    VehicleInstance* above = Spawn(Translation(0, 0.5f, 0));
    VehicleInstance* below = Spawn(Translation(20, -0.5f, 0));
    TestVehicleSinking(above);
    TestVehicleSinking(below);
    EXPECT_NE(above->mainRotorHinge, nullptr);
    EXPECT_EQ(below->mainRotorHinge, nullptr);
    EXPECT_TRUE(gObjectFires.empty());
    EXPECT_FALSE(gFake.failed);
    EXPECT_EQ(gCrashCount, 0);
}

// Positions map to cells by tens: x 25, z 35 is cells[2][3]. The first two calls leave that treed
// cell alone because the rotors are still attached. x 55 gives the treeless cells[5][3], and x -5,
// z 150 lies off the grid, so neither sets gAnyCellBurning again.
TEST_F(VehicleCrash, AWreckSetsItsCellBurningOnlyWhereATreeStands)
{
    ASSERT_TRUE(gTerrain.Create(100, 100, 10, 10));
    for (int c = 0; c < 10; c++)
        for (int r = 0; r < 10; r++) gTerrain.cells[c][r].hasTree = 0;
    VehicleInstance* flying = Spawn(Translation(25, 5, 35));
    IgniteGroundUnderWreck(flying);
    gTerrain.cells[2][3].hasTree = 1;
    IgniteGroundUnderWreck(flying);
    EXPECT_EQ(gTerrain.cells[2][3].burning, 0) << "only a wreck";
    DetachVehicleRotors(flying);
    IgniteGroundUnderWreck(flying);
    EXPECT_EQ(gTerrain.cells[2][3].burning, 1);
    EXPECT_EQ(gAnyCellBurning, 1);

    gAnyCellBurning = 0;
    VehicleInstance* meadow = Spawn(Translation(55, 5, 35));
    DetachVehicleRotors(meadow);
    IgniteGroundUnderWreck(meadow);
    EXPECT_EQ(gTerrain.cells[5][3].burning, 0);
    VehicleInstance* outside = Spawn(Translation(-5, 5, 150));
    DetachVehicleRotors(outside);
    IgniteGroundUnderWreck(outside);
    EXPECT_EQ(gAnyCellBurning, 0);
}

// The hull falls at 30 onto the ground and is dented over 30 steps. The test compares the
// instance's hull vertices with the def's and needs at least one coordinate to have moved.
TEST_F(VehicleCrash, AWreckHittingTheGroundHardIsDented)
{
    std::unique_ptr<VEK_PhysicObject> ground(phystest::GroundBox(50, 1, 50, 0, 0, 0, 0x800));
    VehicleInstance* h = Spawn(Translation(0, 3, 0));
    DentVehicleWreck(h);
    DetachVehicleRotors(h);
    VEK_SetBodyLinearVelocity(h->hullBody->body, 0, -30, 0);
    for (int i = 0; i < 30; i++) {
        Step(1);
        DentVehicleWreck(h);
    }
    float moved = 0.0f;
    for (uint32_t v = 0; v < h->hullModel.vertexCount; v++)
        for (int k = 0; k < 3; k++)
            moved = std::fmax(moved, std::fabs(h->hullModel.vertices[v].position[k] -
                                               Def().hullModel.vertices[v].position[k]));
    EXPECT_GT(moved, 0.0f);
}

// ExplodeHelicopter does nothing while the rotors are attached. After they are detached, with the
// camera 5 from the helicopter, the explosion gives a shake of 12, one fire at the helicopter's
// height of 20, the searchlight off and one crash counted. Calling ExplodeCar twice counts once,
// since the first call marks the car wrecked.
TEST_F(VehicleCrash, TheHelicopterExplodesOnlyWithoutItsRotorsAndTheCarOnlyOnce)
{
    VehicleInstance* h = Spawn(Translation(0, 20, 5));
    h->searchlightOn = 1;
    ExplodeHelicopter(h);
    EXPECT_TRUE(gObjectFires.empty());
    DetachVehicleRotors(h);
    gCamera.x = 0, gCamera.y = 20, gCamera.z = 0;
    ExplodeHelicopter(h);
    EXPECT_EQ(gObjectFires.size(), 1u);
    EXPECT_EQ(h->searchlightOn, 0);
    EXPECT_EQ(gCrashCount, 1);
    EXPECT_NEAR(gCameraShake, 12.0f, 1e-3f);
    EXPECT_FLOAT_EQ(gObjectFires[0]->matrix.m[13], 20.0f);

    std::unique_ptr<VEK_PhysicObject> body(phystest::GroundBox(1, 1, 2, 40, 1, 0, 0));
    BoxCar box(body.get(), 0.0f);
    CarInstance& car = box.car;
    car.engineOn = 1;
    car.engineVolume = 0.8f;
    ExplodeCar(&car);
    ExplodeCar(&car);
    EXPECT_EQ(car.wrecked, 1);
    EXPECT_EQ(car.engineOn, 0);
    EXPECT_EQ(car.engineVolume, 0.0f);
    EXPECT_EQ(gCrashCount, 2);
    EXPECT_EQ(gObjectFires.size(), 2u);
    RemoveAllObjectFires();
}

// An explosion ends the engine sound's start or stop and, while the flight
// track plays, cues the failure jingle once.
TEST_F(VehicleCrash, AnExplosionSilencesTheEngineSoundAndCuesTheFailureJingle)
{
    std::unique_ptr<VEK_PhysicObject> body(phystest::GroundBox(1, 1, 2, 40, 1, 0, 0));
    BoxCar box(body.get(), 0.0f);
    VehicleInstance* h = Spawn(Translation(0, 20, 5));
    DetachVehicleRotors(h);
    // The same checks run for a helicopter and a car, so both explosion paths must reset the
    // engine sound state to 0 and stop the flight track.
    const std::function<void()> explosions[] = {[&] { ExplodeHelicopter(h); }, [&] { ExplodeCar(&box.car); }};
    for (const auto& explode : explosions) {
        gEngineSoundState = 1;
        gFlightMusicOn = 1;
        explode();
        EXPECT_EQ(gEngineSoundState, 0);
        EXPECT_EQ(gFlightMusicOn, 0) << "the flight track gave way to the jingle";
    }
    EXPECT_EQ(gCrashCount, 2);

    // In aircraft mode the wrecked aircraft is the one that explodes.
    gAircraftMode = 1;
    // In aircraft mode ExplodeHelicopter goes by gAircraft.wrecked, not by h. With 0 nothing
    // changes; with 1 the explosion runs and is counted. SetUp does not touch these globals, so
    // the test resets them at the end.
    gAircraft.wrecked = 0;
    gEngineSoundState = 2;
    ExplodeHelicopter(h);
    EXPECT_EQ(gEngineSoundState, 2) << "the aircraft is not wrecked";
    gAircraft.wrecked = 1;
    ExplodeHelicopter(h);
    EXPECT_EQ(gEngineSoundState, 0);
    EXPECT_EQ(gCrashCount, 3);
    gAircraftMode = 0;
    gAircraft.wrecked = 0;
    RemoveAllObjectFires();
}

// Adds a 10 by 10 terrain with no trees. Burn sets gAnyCellBurning along with the cell, as
// IgniteGroundUnderWreck did in the wreck test.
class BurningGround : public VehicleCrash {
protected:
    void SetUp() override
    {
        VehicleCrash::SetUp();
        ASSERT_TRUE(gTerrain.Create(100, 100, 10, 10));
        for (int c = 0; c < 10; c++)
            for (int r = 0; r < 10; r++) gTerrain.cells[c][r].hasTree = 0;
    }
    static void Burn(int c, int r)
    {
        gTerrain.cells[c][r].burning = 1;
        gAnyCellBurning = 1;
    }
    static bool Burning(int c, int r) { return gTerrain.cells[c][r].burning != 0; }
};

// Spreading is due once more than gFireSpreadIntervalMs has passed since gFireLastSpreadMs, here
// 1001 against 1000. One step lights only the tree beside (2, 5), the first burning cell in column
// order, and stamps the spread time. After another 1000 ms it is not yet due; after 1001 ms the
// tree beside (4, 1) catches.
TEST_F(BurningGround, OneSpreadStepSpreadsFromTheFirstCellInScanOrderOnly)
{
    Burn(2, 5);
    Burn(4, 1);
    gTerrain.cells[1][5].hasTree = 1;  // beside the first burning cell in column order
    gTerrain.cells[5][1].hasTree = 1;
    gTerrain.cells[3][3].hasTree = 1;  // beside nothing that burns
    gFireSpreadIntervalMs = 1000;
    gFireLastSpreadMs = (int32_t)(gGameTimeMs - 1001);
    gFireLastCheckMs = gGameTimeMs;
    UpdateBurningGround();
    EXPECT_TRUE(Burning(1, 5));
    EXPECT_FALSE(Burning(5, 1));
    EXPECT_FALSE(Burning(3, 3));
    EXPECT_EQ((uint32_t)gFireLastSpreadMs, gGameTimeMs);
    // Not due again until the interval has passed.
    gGameTimeMs += 1000;
    UpdateBurningGround();
    EXPECT_FALSE(Burning(5, 1));
    gGameTimeMs += 1;
    UpdateBurningGround();
    EXPECT_TRUE(Burning(5, 1));
}

// The walker box at x 35, z 45 stands in burning cell (3, 4). The cell test runs once more than
// 10000 ms have passed since gFireLastCheckMs: it kills the walker through the hook and stamps the
// time. A call at the same time does not kill again. Moved to x 80, z 80, the walker is outside
// the fire.
TEST_F(BurningGround, WithoutSpreadingTheCellsAreTestedEveryTenSecondsAndAWalkerInThemDies)
{
    std::unique_ptr<VEK_PhysicObject> walker(phystest::GroundBox(0.3f, 0.9f, 0.3f, 35, 1.8f, 45, 0));
    gPlayerBody = walker.get();
    gPlayerOnFoot = 1;
    Burn(3, 4);
    gTerrain.cells[2][4].hasTree = 1;
    gFireSpreadIntervalMs = 0;
    gFireLastCheckMs = gGameTimeMs;
    gFireLastSpreadMs = 0;
    gGameTimeMs += 10000;
    UpdateBurningGround();
    EXPECT_EQ(gFake.kills, 0);
    gGameTimeMs += 1;
    UpdateBurningGround();
    EXPECT_EQ(gFake.kills, 1);
    EXPECT_EQ(gFireLastCheckMs, gGameTimeMs);
    EXPECT_FALSE(Burning(2, 4)) << "an interval of 0 never spreads";
    UpdateBurningGround();
    EXPECT_EQ(gFake.kills, 1);

    // Outside the fire nothing happens.
    btTransform t = walker->body->getWorldTransform();
    t.setOrigin(btVector3(80, 1, 80));
    walker->body->setWorldTransform(t);
    gGameTimeMs += 10001;
    UpdateBurningGround();
    EXPECT_EQ(gFake.kills, 1);
}

// However a helicopter is wrecked (a rotor strike, a hard touchdown, the
// lava, the burning ground), the missions hear of it once, with the wreck,
// so that a running mission can fail and say why; sinking only takes the
// rotors off and is no wreck.
TEST_F(VehicleCrash, EveryWreckIsReportedOnceWithTheHelicopter)
{
    // The vector is static so the captureless lambda can push into it. It is cleared because it
    // outlives each test.
    static std::vector<const VehicleInstance*> wrecked;
    wrecked.clear();
    gCrashHooks.helicopterWrecked = [](const VehicleInstance* h) { wrecked.push_back(h); };
    std::unique_ptr<VEK_PhysicObject> lava(phystest::GroundBox(50, 1, 50, 0, 0, 0, 0x800 | 0x4000));
    gFake.timedEvents = true;
    VehicleInstance* low = Spawn(Translation(0, 8, 0));
    TestVehicleLava(low);
    ASSERT_EQ(wrecked.size(), 1u);
    EXPECT_EQ(wrecked[0], low);
    TestVehicleLava(low);  // without its rotors, not again
    EXPECT_EQ(wrecked.size(), 1u);

    VehicleInstance* struck = Spawn(Translation(200, 50, 0));
    gFake.contacts[CONTACT_ROTOR] = 1;
    TestVehicleContacts(struck);
    ASSERT_EQ(wrecked.size(), 2u);
    EXPECT_EQ(wrecked[1], struck);

    gFake.contacts[CONTACT_ROTOR] = 0;
    VehicleInstance* sunk = Spawn(Translation(400, -0.5f, 0));
    TestVehicleSinking(sunk);
    EXPECT_EQ(wrecked.size(), 2u);
}

// A helicopter and then a car stand in burning cell (3, 4), each while it is the active vehicle.
// The helicopter is destroyed at the first due check and not again once its rotors are gone. The
// car, whose reach of 4 is given through BoxCar, explodes once over two due checks.
TEST_F(BurningGround, AHelicopterInTheFireIsDestroyedOnceAndACarExplodesOnce)
{
    Burn(3, 4);
    VehicleInstance* h = Spawn(Translation(35, 5, 45));
    gActiveHeli = h;
    gGameTimeMs += 10001;
    UpdateBurningGround();
    EXPECT_TRUE(Destroyed(h));
    EXPECT_EQ(gCrashCount, 1);
    // Without its rotors it is not exploded again.
    gGameTimeMs += 10001;
    UpdateBurningGround();
    EXPECT_EQ(gCrashCount, 1);
    EXPECT_EQ(gObjectFires.size(), 1u);

    gActiveHeli = nullptr;
    std::unique_ptr<VEK_PhysicObject> body(phystest::GroundBox(1, 1, 2, 35, 2, 45, 0));
    BoxCar box(body.get(), 4.0f);
    CarInstance& car = box.car;
    gActiveCar = &car;
    gGameTimeMs += 10001;
    UpdateBurningGround();
    gGameTimeMs += 10001;
    UpdateBurningGround();
    gActiveCar = nullptr;
    EXPECT_EQ(car.wrecked, 1);
    EXPECT_EQ(gCrashCount, 2);
}

}  // namespace
