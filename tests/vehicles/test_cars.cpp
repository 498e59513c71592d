// The ground vehicles in a real physics world, on the generated estate car
// and fire truck: the pool, the lights, placing on the ground and the
// mission reset; driving with the frame factor fixed at 1 and the keyboard's
// default keys; getting in through a door; dents, broken lamps and the
// break-up; the sea and the lava; the engine sounds on the null backend.
#include "active_vehicle.h"
#include "asset_lists.h"
#include "camera_state.h"
#include "car_def.h"
#include "car_instance.h"
#include "contentgen.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "editor_mode.h"
#include "game_clock.h"
#include "game_hooks.h"
#include "gen_cars.h"
#include "heli_fixture.h"
#include "input_manager.h"
#include "object_fires.h"
#include "physics_fixture.h"
#include "player_state.h"
#include "profile.h"
#include "screen_fade.h"
#include "settings.h"
#include "sound_list.h"
#include "sound_synth.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vehicles_fixture.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_ragdoll.h"
#include "vek_sound.h"
#include "vek_utils.h"
#include "vek_vehicle.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using phystest::Translation;

enum { KEY_W = 87, KEY_S = 83, KEY_A = 65, KEY_D = 68, KEY_R = 82, KEY_E = 69 };
enum { ESTATE = 0, FIRE_TRUCK = 1 };

int gFails = 0;

// Fixture for every car test. The generated content and the two car definitions are set up once
// per suite; each test gets a fresh physics world with a 100 by 100 ground box, an empty car pool
// and the global car, input, crash and fade state put back to known values.
class Cars : public phystest::WorldTest {
protected:
    // The car content is generated once into a temporary folder, and the working directory moves
    // there before the definitions load, because both are loaded by relative folder paths. Each
    // definition goes into its fixed slot, ESTATE or FIRE_TRUCK, so the tests can index gCarDefs
    // by those names.
    static void SetUpTestSuite()
    {
        content_ = new vektest::TempDir();
        ASSERT_TRUE(contentgen::RunSteps(content_->path(), {"cars"}));
        oldDir_ = std::filesystem::current_path().string();
        std::filesystem::current_path(content_->path());
        LoadListedCarDef(ESTATE, "models/cars/car00");
        LoadListedCarDef(FIRE_TRUCK, contentgen::kFireTruckFolder);
    }
    // Reverses SetUpTestSuite: the definitions are freed while the content folder still exists,
    // then the old working directory comes back before the folder is deleted.
    static void TearDownTestSuite()
    {
        FreeCarDefs();
        std::filesystem::current_path(oldDir_);
        delete content_;
    }

    // Many globals persist across tests, so each one a car update reads is reset here.
    // gFrameFactor 1 makes every per-frame rate apply exactly once per UpdateCar call, which is
    // what the worked numbers in the tests assume.
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        // Both generated definitions must have loaded in SetUpTestSuite, or every index below
        // would be wrong.
        ASSERT_EQ(gCarDefCount, 2);
        ground_.reset(phystest::GroundBox(100, 1, 100, 0, 0, 0, 0));
        AllocCarInstances(CAR_INSTANCE_CAPACITY);
        helitest::InstallKeyboardActions();
        VEK_KeysReset();
        VEK_KeysBeginFrame();
        SetDefaultSettings();
        gSoundVolume = 1.0f;
        gFrameFactor = 1.0f;
        gGameTimeMs = 100000;
        gCarSmokeTime = 0;
        ClearControlledVehicles();
        gDoorUseAction = 0;
        gDoorUseCar = gDoorUseDoor = gDoorUseHeli = -1;
        // The hooks are cleared before the fail hook is set, so no hook from an earlier test
        // survives; the fail hook only counts calls into gFails.
        gCrashHooks = {};
        gFails = 0;
        gCrashHooks.triggerMissionFail = [] { ++gFails; };
        gCrashCount = 0;
        gPlayerOnFoot = 0;
        gPlayerBody = nullptr;
        gEditorMode = 0;
        gDevMode = 0;
        gCrashState = 0;
        gScreenFade = {};
        gCarLatchEnter = gCarLatchEngine = 0;
        gCarResetHintTimer = 0.0f;
    }
    // Car instances are freed first, while the world they live in still exists, then the test
    // player, fires and the test's own boxes, and only then the world itself.
    void TearDown() override
    {
        FreeCarInstances();
        vehiclestest::FreeTestPlayer();
        RemoveAllObjectFires();
        walker_.reset();
        extra_.clear();
        ground_.reset();
        gCrashHooks = {};
        delete gInputManager;
        gInputManager = nullptr;
        VEK_KeysReset();
        phystest::WorldTest::TearDown();
    }

    // Relies on CreateCar appending at the end of the pool. If the pool is full, CreateCar adds
    // nothing and this returns the last existing car instead.
    static CarInstance* Make(int def, VEK_Matrix m)
    {
        CreateCar(&gCarDefs[def], m);
        return &gCarInstances[gCarInstanceCount - 1];
    }
    // Spawns upright at (x, z), at a height of 1.2 for the estate and 1.8 for the fire truck above
    // the ground, so the wheels settle onto it during the first frames.
    static CarInstance* Make(int def, float x, float z) { return Make(def, Translation(x, def == ESTATE ? 1.2f : 1.8f, z)); }
    // A static box of the test's, kept until the test ends.
    VEK_PhysicObject* Box(float hx, float hy, float hz, float x, float top, float z, int flags = 0)
    {
        extra_.emplace_back(phystest::GroundBox(hx, hy, hz, x, top, z, flags));
        return extra_.back().get();
    }
    static btRigidBody* Body(CarInstance* car) { return CarBody(car); }
    static btVector3 Position(CarInstance* car) { return Body(car)->getWorldTransform().getOrigin(); }
    // Column 2 of the body basis is the car's local +z axis, which the tests treat as forward.
    static btVector3 Forward(CarInstance* car) { return Body(car)->getWorldTransform().getBasis().getColumn(2); }
    // Sets the whole linear velocity along the forward axis, so any sideways or vertical motion is
    // dropped. A negative v rolls the car backwards, which UpdateCar then reads back as a negative
    // car->speed.
    static void SetForwardSpeed(CarInstance* car, float v)
    {
        const btVector3 f = Forward(car) * v;
        VEK_SetBodyLinearVelocity(Body(car), f.x(), f.y(), f.z());
    }
    // The player in the driver's seat with the engine up to speed.
    static void Drive(CarInstance* car)
    {
        // Seat 0 with an engine at full volume counts as a car that is driven right away; the
        // engine start-up ramp is skipped.
        car->driver = 0;
        car->engineOn = 1;
        car->engineVolume = 1.0f;
        gActiveCar = car;
        gControlledCar = car->index;
    }
    // Only writes the key table. An UpdateCar or UpdateCars call reads it, so a key must be down
    // during that call to have any effect.
    static void Key(int vk, bool down) { VEK_KEY_DOWN[vk] = down ? 1 : 0; }
    // One game frame of the cars and the world, at 60 frames per second.
    static void Frame(int n = 1)
    {
        for (int i = 0; i < n; i++) {
            UpdateCars();
            Step(1);
            gGameTimeMs += 16;
        }
    }
    // The Bullet wheel behind wheel k, where the engine force, brake and steering that UpdateCar
    // writes can be read.
    static btWheelInfo& Wheel(CarInstance* car, int k) { return car->vehicle->vehicle->getWheelInfo(k); }
    // Counts the wheels still fixed to the car; a car that has broken apart completely gives 0.
    static int Attached(CarInstance* car)
    {
        int n = 0;
        for (int w = 0; w < car->vehicle->wheelCount; w++) n += car->vehicle->wheels[w].attached;
        return n;
    }
    // Counts doors torn off as bodies of their own. The wheels are counted separately by Attached.
    static int Loose(CarInstance* car)
    {
        int n = 0;
        for (int d = 0; d < car->doorCount; d++) n += car->doors[d].looseBody != nullptr;
        return n;
    }
    // The walking player as a small box at p.
    void Walker(const btVector3& p)
    {
        // The box replaces any earlier walker and becomes gPlayerBody, so the door-reach tests
        // measure from it.
        walker_.reset(phystest::GroundBox(0.3f, 0.9f, 0.3f, p.x(), p.y() + 0.9f, p.z(), 0));
        gPlayerBody = walker_.get();
        gPlayerOnFoot = 1;
    }

    // Shared by the whole suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static vektest::TempDir* content_;
    static std::string oldDir_;
    std::unique_ptr<VEK_PhysicObject> ground_, walker_;
    std::vector<std::unique_ptr<VEK_PhysicObject>> extra_;
};
vektest::TempDir* Cars::content_ = nullptr;
std::string Cars::oldDir_;

// ---- The pool -------------------------------------------------------------------------

TEST_F(Cars, ACarCopiesItsDefinitionAndTheFullPoolTakesNoMore)
{
    // The estate goes into slot 0 and the truck into slot 1, so their indices match their
    // positions in the pool.
    CarInstance* estate = Make(ESTATE, 0, 0);
    CarInstance* truck = Make(FIRE_TRUCK, 10, 0);
    const CarDef& def = gCarDefs[ESTATE];
    EXPECT_EQ(estate->index, 0);
    EXPECT_EQ(truck->index, 1);
    EXPECT_EQ(truck->defIndex, FIRE_TRUCK);
    // defValues points straight into the definition's fields, starting at camDistance, rather than
    // holding a copy of them.
    EXPECT_EQ(estate->defValues, &def.camDistance);
    EXPECT_EQ(CarDefCamDistance(truck), 10.0f);
    EXPECT_EQ(estate->fireTruck, 0);
    EXPECT_EQ(truck->fireTruck, 1);
    // A new car starts stuck with no driver, no colour and no hooked actor, until the first frames
    // put its wheels on the ground.
    EXPECT_EQ(estate->stuck, 1);
    EXPECT_EQ(estate->driver, -1);
    EXPECT_EQ(estate->colourIndex, -1);
    EXPECT_EQ(estate->hookedActor, -1);
    EXPECT_EQ(estate->doorCount, 4);
    EXPECT_EQ(estate->seatCount, 3);
    EXPECT_EQ(estate->passengerCount, 0);
    EXPECT_FLOAT_EQ(estate->doorReach, 1.6f);
    btRigidBody* body = Body(estate);
    EXPECT_TRUE(body->getCollisionFlags() & VEK_CF_GAME_OBJECT);
    EXPECT_FLOAT_EQ(body->getFriction(), 0.25f);
    // Dents go into a chassis of the car's own; the doors are clones.
    EXPECT_EQ(estate->vehicle->crashModel, 1);
    // The car's chassis model differs from the definition's, so dents never reach other cars of
    // the same kind.
    EXPECT_NE(estate->vehicle->chassisModel, def.vehicle->chassisModel);
    for (int d = 0; d < 4; d++) {
        EXPECT_EQ(VEK_GetVertexCount(&estate->doors[d].doorModel), VEK_GetVertexCount(&def.doors[d].doorModel));
        EXPECT_NE(estate->doors[d].doorModel.vertices, def.doors[d].doorModel.vertices);
        EXPECT_EQ(estate->doorJoints[d], def.doorJoints[d]);
    }
    // Doors 0 and 1 each drive a child door, 2 and 3, so opening a front door also opens the one
    // behind it.
    EXPECT_EQ(estate->doors[0].childLink, &estate->doors[2]);
    EXPECT_EQ(estate->doors[1].childLink, &estate->doors[3]);
    // Only door 0 has a boarding animation; the enter test depends on this.
    EXPECT_GT(VEK_GetJointCount(&estate->doors[0].boardingAnimation), 0);
    EXPECT_EQ(VEK_GetJointCount(&estate->doors[1].boardingAnimation), 0);
    EXPECT_GT(VEK_GetVertexCount(&estate->glassModel), 0u);
    // Lights: two front and two back lamps lit, the reverse lamp off.
    EXPECT_EQ(estate->lights[CAR_LIGHT_FRONT].points.size(), 2u);
    EXPECT_EQ(estate->lights[CAR_LIGHT_BACK].points.size(), 2u);
    EXPECT_EQ(estate->lights[CAR_LIGHT_REVERSE].points.size(), 1u);
    EXPECT_EQ(estate->lights[CAR_LIGHT_FRONT].on, 1);
    EXPECT_EQ(estate->lights[CAR_LIGHT_REVERSE].on, 0);
    EXPECT_FLOAT_EQ(estate->lights[CAR_LIGHT_BACK].colour[1], 0.2f);

    // Fills the rest of the pool, from slot 2 upward, with estates in a row at z 40, six units
    // apart.
    for (int i = 2; i < CAR_INSTANCE_CAPACITY; i++) Make(ESTATE, -60.0f + 6.0f * i, 40);
    const int bodies = VEK_PHYSICS_WORLD->getNumCollisionObjects();
    // With the pool full, CreateCar adds neither a record nor a body to the world.
    CreateCar(&gCarDefs[ESTATE], Translation(0, 2, -40));
    EXPECT_EQ(gCarInstanceCount, CAR_INSTANCE_CAPACITY);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), bodies);
}

TEST_F(Cars, RemovingMovesTheLastCarWithItsDoorLinks)
{
    Make(ESTATE, 0, 0);
    Make(FIRE_TRUCK, 10, 0);
    Make(FIRE_TRUCK, 20, 0);
    const int bodies = VEK_PHYSICS_WORLD->getNumCollisionObjects();
    // Index -1 and index 3, one past the last of three cars, are both rejected with 0 and change
    // nothing.
    for (int bad : {-1, 3}) EXPECT_EQ(RemoveCar(bad), 0) << bad;

    // The last car: released, the others untouched.
    VEK_WheeledVehicleInstance* second = gCarInstances[1].vehicle;
    // Removing the last slot moves nothing; only its record is cleared and its bodies are taken
    // out of the world.
    EXPECT_EQ(RemoveCar(2), 1);
    EXPECT_EQ(gCarInstanceCount, 2);
    EXPECT_EQ(gCarInstances[2].vehicle, nullptr);
    EXPECT_EQ(gCarInstances[1].vehicle, second);
    EXPECT_LT(VEK_PHYSICS_WORLD->getNumCollisionObjects(), bodies);

    // Car 0 of three: the last one moves into slot 0.
    Make(FIRE_TRUCK, 20, 0);
    VEK_WheeledVehicleInstance* last = gCarInstances[2].vehicle;
    // The controlled car is the one about to be moved, so its index has to be remapped along with
    // it.
    gControlledCar = 2;
    EXPECT_EQ(RemoveCar(0), 1);
    ASSERT_EQ(gCarInstanceCount, 2);
    CarInstance* moved = &gCarInstances[0];
    EXPECT_EQ(moved->index, 0);
    EXPECT_EQ(moved->vehicle, last);
    EXPECT_EQ(moved->fireTruck, 1);
    EXPECT_EQ(gControlledCar, 0) << "the controlled car follows its record";
    EXPECT_EQ(moved->lights[CAR_LIGHT_FRONT].points.size(), 2u);
    // Door links are pointers into the record, so after the move they must point at the moved
    // record's doors, not at the old slot.
    EXPECT_EQ(moved->doors[0].childLink, &moved->doors[2]);
    SetCarDoorOpen(moved, 0, 1);
    EXPECT_EQ(moved->doors[2].request, 1) << "the child door opens with its parent";
    // The vacated slot must keep nothing: no vehicle, no doors, no glass, no lamp points and no
    // door links that still point into the moved car.
    const CarInstance& vacated = gCarInstances[2];
    EXPECT_EQ(vacated.vehicle, nullptr);
    EXPECT_EQ(vacated.doorCount, 0);
    EXPECT_EQ(VEK_GetVertexCount(&vacated.glassModel), 0u);
    EXPECT_TRUE(vacated.lights[CAR_LIGHT_FRONT].points.empty());
    for (const VehicleDoor& door : vacated.doors) EXPECT_EQ(door.childLink, nullptr);

    // A car without torn-off doors leaves no bodies behind.
    BreakOffCarDoor(moved, 1, VEK_SetMatrixIdentity());
    ASSERT_NE(moved->doors[1].looseBody, nullptr);
    const int before = VEK_PHYSICS_WORLD->getNumCollisionObjects();
    ReleaseAllCars();
    EXPECT_EQ(gCarInstanceCount, 0);
    // Two chassis bodies and one loose door body go; the wheels are not counted as separate bodies
    // here.
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), before - 2 - 1) << "two chassis and the door";
}

TEST_F(Cars, LampsComeFromTheChassisJointNames)
{
    CarInstance* car = Make(ESTATE, 0, 0);
    VEK_Ms3d_model names;
    vehiclestest::BuildJointBox(&names, 1.0f,
                                {{"#light_back_left", "", {0, 0, -2}},
                                 {"bumper", "", {0, 0, 2}},
                                 {"#light_front#light_back", "", {0, 0, 2}},
                                 {"x#light_reverse", "", {0, 0, -2}},
                                 {"#light_fron", "", {0, 0, 2}}});
    VEK_Ms3d_model* own = car->vehicle->chassisModel;
    // Swapped in just for SetUpCarLights and restored straight after, so the car keeps pointing at
    // its own chassis and not at a local model that goes out of scope.
    car->vehicle->chassisModel = &names;
    SetUpCarLights(car);
    car->vehicle->chassisModel = own;
    struct Want {
        int kind;
        std::vector<int> joints;
    };
    // Joint 2 carries both a front and a back tag but is expected only as a front lamp; joint 3's
    // tag does not start the name yet still counts; the shortened tag of joint 4 and the plain
    // name of joint 1 give no lamp.
    const Want want[] = {{CAR_LIGHT_FRONT, {2}}, {CAR_LIGHT_BACK, {0}}, {CAR_LIGHT_REVERSE, {3}}};
    for (const Want& w : want) {
        const std::vector<CarLightPoint>& points = car->lights[w.kind].points;
        ASSERT_EQ(points.size(), w.joints.size()) << w.kind;
        for (size_t i = 0; i < points.size(); i++) {
            EXPECT_EQ(points[i].joint, w.joints[i]) << w.kind;
            EXPECT_EQ(points[i].on, 1);
            EXPECT_FLOAT_EQ(points[i].size, 0.5f);
        }
    }
    SetCarLightPointOn(car, 0, 0);
    EXPECT_EQ(car->lights[CAR_LIGHT_BACK].points[0].on, 0);
}

TEST_F(Cars, PlacingStandsTheCarOnTheGroundBelowIt)
{
    // A 20 degree slope about z, its surface through (40, 5, 0).
    const float tilt = 20.0f * 0.017453292f;
    const btVector3 normal(-std::sin(tilt), std::cos(tilt), 0.0f);
    const btVector3 surface(40, 5, 0);
    // The box has a half height of 1, so placing its centre one unit below the surface point along
    // the normal puts its top face through (40, 5, 0).
    const btVector3 centre = surface - normal * 1.0f;
    extra_.emplace_back(VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(10, 1, 10)), 0.0f,
                                                        phystest::MakeMatrix(0, 0, 1, 20, centre.x(), centre.y(),
                                                                             centre.z())));
    // Spawned 4 units above the slope's surface point, so PlaceCarOnGround has to move it down and
    // tilt it.
    CarInstance* car = Make(ESTATE, Translation(40, 9, 0));
    PlaceCarOnGround(car, 0);
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, Body(car));
    // Elements 4 to 6 of the matrix are the body's up axis and 12 to 14 its position.
    const btVector3 up(m.m[4], m.m[5], m.m[6]);
    EXPECT_NEAR(up.dot(normal), 1.0f, 1e-3f) << "upright on the slope";
    // Half a unit above the point under the car, which lies on the surface.
    const btVector3 at(m.m[12], m.m[13] - 0.5f, m.m[14]);
    EXPECT_NEAR(at.x(), 40.0f, 1e-3f);
    EXPECT_NEAR((at - surface).dot(normal), 0.0f, 1e-3f);

    // Over nothing the car stays where it is; a wreck stays unless reset.
    CarInstance* lost = Make(ESTATE, Translation(500, 3, 500));
    VEK_Matrix before;
    VEK_GetBodyTransform(&before, Body(lost));
    PlaceCarOnGround(lost, 0);
    VEK_GetBodyTransform(&m, Body(lost));
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);

    CarInstance* wreck = Make(ESTATE, Translation(-20, 6, 0));
    wreck->wrecked = 1;
    // With the reset flag 0 a wreck is left in the air at height 6 and stays wrecked.
    PlaceCarOnGround(wreck, 0);
    EXPECT_NEAR(Position(wreck).y(), 6.0f, 1e-4f);
    EXPECT_EQ(wreck->wrecked, 1);
    // With the flag 1 the wreck is placed and no longer wrecked: 0.5 above the ground box top at
    // 0, which gives the height 0.5.
    PlaceCarOnGround(wreck, 1);
    EXPECT_NEAR(Position(wreck).y(), 0.5f, 1e-3f);
    EXPECT_EQ(wreck->wrecked, 0);
}

TEST_F(Cars, TheMissionResetPutsEveryCarBackWhole)
{
    ASSERT_TRUE(vehiclestest::LoadTestPlayer());
    CarInstance* car = Make(ESTATE, 0, 0);
    CarInstance* truck = Make(FIRE_TRUCK, 10, 0);
    Drive(car);
    // Thirty frames with a driver, so the reset has driving state to undo as well as damage.
    Frame(30);
    BreakCarApart(car, 1);
    ASSERT_EQ(Attached(car), 0);
    ASSERT_EQ(Loose(car), 4);
    car->wrecked = 1;
    car->passengerCount = 2;
    car->seats[1].actor = 7;
    truck->lights[CAR_LIGHT_BACK].points[1].on = 0;
    SetCarDoorOpen(truck, 1, 1);
    Frame(200);
    ASSERT_GT(truck->doors[1].openAmount, 0.0f);
    // Moves the clock so the check below shows that groundedTime is taken from the clock at the
    // time of the reset.
    gGameTimeMs += 50000;

    // Every car must come back to its spawn matrix at rest and whole, with its wheels and doors
    // back on, no seat taken and every lamp point lit, and control is given up.
    ResetCarsForMission();
    EXPECT_EQ(gControlledCar, -1);
    for (CarInstance* c : {car, truck}) {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, Body(c));
        for (int i = 0; i < 16; i++) EXPECT_NEAR(m.m[i], c->spawnMatrix.m[i], 1e-5f) << i;
        EXPECT_EQ(Body(c)->getLinearVelocity().length(), 0.0f);
        EXPECT_EQ(c->stuck, 1);
        EXPECT_EQ(c->groundedTime, (int32_t)gGameTimeMs);
        EXPECT_EQ(c->driver, -1);
        EXPECT_EQ(c->wrecked, 0);
        EXPECT_EQ(c->engineOn, 0);
        EXPECT_EQ(Attached(c), 4);
        EXPECT_EQ(Loose(c), 0);
        EXPECT_EQ(c->passengerCount, 0);
        for (int s = 0; s < c->seatCount; s++) EXPECT_EQ(c->seats[s].actor, -1);
        for (int d = 0; d < 4; d++) EXPECT_EQ(c->doors[d].openAmount, 0.0f);
        for (const CarLight& l : c->lights)
            for (const CarLightPoint& p : l.points) EXPECT_EQ(p.on, 1);
    }
}

// ---- Driving --------------------------------------------------------------------------

TEST_F(Cars, TheThrottleForcesFollowTheSpeed)
{
    CarInstance* car = Make(ESTATE, 0, 0);
    // Sixty frames let the car settle on its wheels before the speeds are set.
    Frame(60);
    Drive(car);
    const VEK_WheeledVehicleInstance* v = car->vehicle;
    ASSERT_EQ(v->maxSpeed, 40.0f);
    ASSERT_EQ(v->maxSpeedReverse, 8.0f);
    struct Case {
        float speed;
        int key;
        float force, brakeLight;
    };
    // Forward force is 3000 x (1 - |speed| / 40): 3000 at 0, 1500 at 20, 3000 x 37/40 at -3, and
    // -750 at 50, above the top speed. Reverse force is -1500 x (1 - |speed| / 8): -1500 at 0 and
    // -750 at -4. S while rolling forward gives a flat -1500 with brake light 2, as does W while
    // rolling back.
    const Case cases[] = {
        {0, KEY_W, 3000, 1},
        {20, KEY_W, 1500, 1},
        {50, KEY_W, -750, 1},  // beyond the top speed the force turns
        {-3, KEY_W, 3000 * 37.0f / 40, 2},
        {5, KEY_S, -1500, 2},  // rolling forward: the engine brakes
        {0, KEY_S, -1500, 1},  // at rest: full reverse
        {-4, KEY_S, -750, 1},
        {10, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SetForwardSpeed(car, c.speed);
        if (c.key) Key(c.key, true);
        UpdateCar(car);
        if (c.key) Key(c.key, false);
        // car->speed is read back from the body's velocity within the same UpdateCar call, so it
        // matches the speed just set.
        EXPECT_NEAR(car->speed, c.speed, 1e-3f) << c.speed << " " << c.key;
        EXPECT_NEAR(car->engineForce, c.force, 0.05f) << c.speed << " " << c.key;
        EXPECT_EQ(car->brakeLight, c.brakeLight) << c.speed << " " << c.key;
        EXPECT_EQ(car->lights[CAR_LIGHT_REVERSE].on, c.speed < 0) << c.speed;
        // The force goes to wheel 2, one of the rear wheels, and no brake is applied while the
        // throttle is used.
        EXPECT_FLOAT_EQ(Wheel(car, 2).m_engineForce, c.force) << "rear-driven";
        EXPECT_EQ(Wheel(car, 2).m_brake, 0.0f);
    }
    // Without a top speed in the definition there is no force, not a division by 0.
    car->vehicle->maxSpeed = 0.0f;
    car->vehicle->maxSpeedReverse = 0.0f;
    for (int key : {KEY_W, KEY_S}) {
        SetForwardSpeed(car, 0);
        Key(key, true);
        UpdateCar(car);
        Key(key, false);
        EXPECT_EQ(car->engineForce, 0.0f) << key;
    }
}

TEST_F(Cars, SteeringSlowsAboveTenAndReturnsToCentre)
{
    CarInstance* car = Make(ESTATE, 0, 0);
    Frame(60);
    Drive(car);
    // The steering limit is 30 degrees, held in radians.
    const float rate = car->vehicle->steerSpeed, limit = 30.0f * 0.017453292f;
    struct Case {
        float speed, step;
    };
    // Up to a speed of 10 each update turns by the full rate; above that the step is rate x 10 /
    // |speed|, so rate / 2 at 20 and rate / 4 at -40, whether going forward or back.
    for (const Case& c : {Case{0, rate}, Case{5, rate}, Case{20, rate / 2}, Case{-40, rate / 4}}) {
        car->steering = 0.0f;
        SetForwardSpeed(car, c.speed);
        Key(KEY_A, true);
        UpdateCar(car);
        Key(KEY_A, false);
        EXPECT_NEAR(car->steering, c.step, 1e-6f) << c.speed;
    }
    SetForwardSpeed(car, 0);
    Key(KEY_D, true);
    // Forty updates at the full rate are more than enough to reach the limit, where the steering
    // must stop rather than go further.
    for (int i = 0; i < 40; i++) UpdateCar(car);
    Key(KEY_D, false);
    EXPECT_FLOAT_EQ(car->steering, -limit);
    EXPECT_FLOAT_EQ(Wheel(car, 0).m_steering, -limit) << "front wheels steer";
    EXPECT_EQ(Wheel(car, 2).m_steering, 0.0f);
    // With no key held the steering goes back, and after 14 updates it must be exactly 0, without
    // going past the centre.
    for (int i = 0; i < 14; i++) UpdateCar(car);
    EXPECT_EQ(car->steering, 0.0f) << "back to the centre, not beyond";
}

TEST_F(Cars, AParkedOrStartingCarStandsBraked)
{
    CarInstance* car = Make(ESTATE, 0, 0);
    CarInstance* parked = Make(FIRE_TRUCK, 10, 0);
    Frame(60);
    car->driver = 0;
    gControlledCar = 0;
    // R and W are held from the start; engineForce stays 0 and all four wheels stay braked at 25
    // until the engine volume reaches 1.
    Key(KEY_R, true);  // the engine key
    Key(KEY_W, true);
    int frames = 0;
    // Bounded at 200 updates so an engine that never starts cannot hang the test.
    while (car->engineVolume < 1.0f && frames < 200) {
        UpdateCars();
        ++frames;
        if (car->engineVolume == 1.0f) break;  // driven from this frame on
        EXPECT_EQ(car->engineForce, 0.0f);
        for (int w = 0; w < 4; w++) EXPECT_EQ(Wheel(car, w).m_brake, 25.0f) << frames;
    }
    EXPECT_EQ(car->engineOn, 1) << "one press, one toggle";
    // About 100 updates, consistent with the engine volume rising by 0.01 per update, as the sound
    // test also shows for the loop's gain.
    EXPECT_NEAR(frames, 100, 1);
    EXPECT_GT(car->engineForce, 0.0f);
    EXPECT_EQ(Wheel(car, 0).m_brake, 0.0f);
    // The truck has no driver, so it stays braked whatever keys are held.
    for (int w = 0; w < 4; w++) EXPECT_EQ(Wheel(parked, w).m_brake, 25.0f) << "nobody drives it";
    // The hand brake holds the driven car too.
    Key(32, true);
    UpdateCars();
    EXPECT_EQ(car->engineForce, 0.0f);
    EXPECT_EQ(Wheel(car, 2).m_brake, 25.0f);
    Key(32, false);
    // Releasing and pressing the engine key again stops the engine.
    Key(KEY_R, false);
    UpdateCars();
    Key(KEY_R, true);
    UpdateCars();
    EXPECT_EQ(car->engineOn, 0);
    EXPECT_EQ(car->engineVolume, 0.0f);
}

TEST_F(Cars, ACarOnItsSideSetsTheHintOncePerTipping)
{
    CarInstance* car = Make(ESTATE, 0, 0);
    Frame(60);
    EXPECT_EQ(car->stuck, 0) << "all four wheels down";
    // Puts the car at a given roll about z, one unit up, with no motion, then lets it settle for
    // 30 steps.
    auto tip = [&](float degrees) {
        VEK_SetBodyTransform(Body(car), phystest::MakeMatrix(0, 0, 1, degrees, 0, 1.0f, 0));
        VEK_SetBodyLinearVelocity(Body(car), 0, 0, 0);
        VEK_SetBodyAngularVelocity(Body(car), 0, 0, 0);
        Step(30);
    };
    tip(90);
    // groundedTime is the last time the car had its wheels down; the hint only comes once more
    // than 5000 ms have passed since then.
    const uint32_t down = (uint32_t)car->groundedTime;
    // At exactly 5000 ms the car is not yet stuck; one millisecond later it is, and the hint timer
    // is set to 100.
    gGameTimeMs = down + 5000;
    UpdateCar(car);
    EXPECT_EQ(car->stuck, 0);
    EXPECT_EQ(gCarResetHintTimer, 0.0f);
    gGameTimeMs = down + 5001;
    UpdateCar(car);
    EXPECT_EQ(car->stuck, 1);
    EXPECT_EQ(gCarResetHintTimer, 100.0f);
    // The timer is cleared by hand; 3 seconds later it stays 0, so the hint is set once and not
    // repeated while the car stays on its side.
    gCarResetHintTimer = 0.0f;
    gGameTimeMs += 3000;
    UpdateCar(car);
    EXPECT_EQ(gCarResetHintTimer, 0.0f) << "once per tipping";
    // Back on its wheels the flag clears; tipped again, the hint comes again.
    tip(0);
    UpdateCar(car);
    EXPECT_EQ(car->stuck, 0);
    tip(90);
    gGameTimeMs += 5001;
    UpdateCar(car);
    EXPECT_EQ(gCarResetHintTimer, 100.0f);
}

TEST_F(Cars, WithAHelicopterControlledNoWheelIsTested)
{
    // The box top lies at -3, below the sea surface, so a car resting on it is under water.
    Box(20, 1, 20, 200, -3, 0);  // under the sea surface
    CarInstance* car = Make(ESTATE, Translation(200, -1.8f, 0));
    Step(30);
    VehicleInstance heli;
    gActiveHeli = &heli;
    gCarResetHintTimer = 50.0f;
    // The clock moves far ahead so that a test of the wheels would wreck the car at once.
    gGameTimeMs += 60000;
    // While a helicopter is controlled, the test expects no wreck and the hint timer cleared; once
    // the helicopter is gone the same car is wrecked.
    UpdateCars();
    EXPECT_EQ(car->wrecked, 0);
    EXPECT_EQ(gCarResetHintTimer, 0.0f);
    gActiveHeli = nullptr;
    UpdateCars();
    EXPECT_EQ(car->wrecked, 1);
}

TEST_F(Cars, TheDeveloperKeysWorkOnTheDrivenCarOncePerPress)
{
    CarInstance* car = Make(ESTATE, 0, 0);
    Frame(30);
    gDevMode = 1;
    gControlledCar = 0;
    // Holds a modifier and a digit key for two updates, then lets the digit go for one update; the
    // latch must act only once per press and must clear only after the digit is released. Digit n
    // addresses wheel or door n - 1.
    auto press = [](int modifier, int digit) {
        Key(modifier, true);
        Key('0' + digit, true);
        UpdateCars();
        UpdateCars();  // held: no second action
        Key('0' + digit, false);
        UpdateCars();  // the latch clears with the digits up
        Key(modifier, false);
    };
    press(163, 1);  // right Ctrl: wheel 0 off
    EXPECT_EQ(car->vehicle->wheels[0].attached, 0);
    press(163, 1);
    EXPECT_EQ(car->vehicle->wheels[0].attached, 1);
    // Digit 8 would be wheel 7, and the car has only 4 wheels, so nothing happens.
    press(163, 8);  // no wheel 7
    EXPECT_EQ(Attached(car), 4);
    press(162, 2);  // left Ctrl: door 1 torn off, then back on
    EXPECT_NE(car->doors[1].looseBody, nullptr);
    press(162, 2);
    EXPECT_EQ(car->doors[1].looseBody, nullptr);
    press(160, 3);  // left Shift: door 2 opens
    EXPECT_EQ(car->doors[2].request, 1);
    press(161, 3);  // right Shift: it stops
    EXPECT_EQ(car->doors[2].request, 0);
    EXPECT_GT(car->doors[2].openAmount, 0.0f);
    // Outside developer mode the keys do nothing.
    gDevMode = 0;
    press(163, 1);
    EXPECT_EQ(Attached(car), 4);
}

TEST_F(Cars, TheChaseCameraFollowsTheDrivenCarFromBehind)
{
    CarInstance* car = Make(ESTATE, 0, 0);
    Frame(30);
    // The camera starts below the car's height.
    gCamera.y = -3.0f;
    UpdateCarCamera(car);
    // With nobody driving, only the height changes, to 1.0.
    EXPECT_EQ(gCamera.y, 1.0f) << "nobody drives it: only the height is raised";
    Drive(car);
    // The heading is 180 degrees, so a car facing +z is followed from its -z side.
    car->camHeading = 180.0f;  // behind a car facing +z
    // Two hundred updates let the eased distance and position settle on their targets.
    for (int i = 0; i < 200; i++) UpdateCarCamera(car);
    const btVector3 p = Position(car);
    EXPECT_NEAR(car->camDistance, car->camDistanceTarget, 1e-3f);
    EXPECT_NEAR(gCamera.z, p.z() - car->camDistance, 0.05f);
    EXPECT_NEAR(gCamera.x, p.x(), 0.05f);
    // The height is the car's own, less forward.y x distance, plus 0.3 x 6.0 on top.
    EXPECT_NEAR(gCamera.y, p.y() - Forward(car).y() * car->camDistance + 0.3f * 6.0f, 0.05f);
    EXPECT_NEAR(std::fabs(gCamera.heading), 180.0f, 0.5f) << "looking along the car";
    // Faster, the camera stands further back.
    car->speed = 10.0f;
    for (int i = 0; i < 200; i++) UpdateCarCamera(car);
    EXPECT_NEAR(car->camDistance, car->camDistanceTarget + 5.0f, 1e-3f);
}

// ---- Getting in -----------------------------------------------------------------------

TEST_F(Cars, EnterOpensTheBoardingDoorOrTogglesAPlainOne)
{
    CarInstance* car = Make(ESTATE, 0, 0);
    Frame(60);
    VEK_Vec4 door1;
    ASSERT_TRUE(VEK_GetBodyJointPosition(Body(car), car->doorJoints[1], &door1));
    // The walker stands by door 1; the comment on this line says door 3 is out of reach from here,
    // so only door 1 and its child answer the use key.
    Walker(btVector3(door1.x + 1.5f, 0, door1.z + 0.8f));  // door 3 lies out of reach

    // Door 1 has no boarding animation: each fresh press toggles it (with its child).
    Key(KEY_E, true);
    UpdateCars();
    EXPECT_EQ(car->doors[1].request, 1);
    EXPECT_EQ(car->doors[3].request, 1);
    EXPECT_EQ(gDoorUseAction, 0);
    Frame(10);
    EXPECT_EQ(car->doors[1].request, 1) << "held: no second toggle";
    EXPECT_GT(car->doors[1].openAmount, 0.05f);
    Key(KEY_E, false);
    UpdateCars();
    Key(KEY_E, true);
    UpdateCars();
    // Only a fresh press after a release toggles, here to closing; after 30 frames the door is
    // shut, so its request goes back to 0.
    EXPECT_EQ(car->doors[1].request, 2);
    Key(KEY_E, false);
    Frame(30);
    EXPECT_EQ(car->doors[1].openAmount, 0.0f);
    EXPECT_EQ(car->doors[1].request, 0);

    // Door 0 has one: the door use starts, the door opens, the others close
    // (door 1 was left half open), and once it is open the get-in fade starts.
    SetCarDoorOpen(car, 1, 1);
    Frame(20);
    VEK_Vec4 door0;
    ASSERT_TRUE(VEK_GetBodyJointPosition(Body(car), car->doorJoints[0], &door0));
    Walker(btVector3(door0.x - 0.5f, 0, door0.z));
    Key(KEY_E, true);
    UpdateCars();
    Key(KEY_E, false);
    EXPECT_EQ(gDoorUseAction, 1);
    EXPECT_EQ(gDoorUseDoor, 0);
    EXPECT_EQ(gDoorUseCar, 0);
    EXPECT_EQ(car->doors[0].request, 1);
    EXPECT_EQ(car->doors[2].request, 1) << "its child";
    EXPECT_EQ(car->doors[1].request, 2);
    EXPECT_LT(car->doors[1].openAmount, 0.2f);
    int frames = 0;
    // Bounded at 200 frames. The loop ends once the door is fully open and the get-in fade has
    // started, with the estate as its target.
    while (gScreenFade.action == 0 && frames++ < 200) {
        UpdateVehicleDoors();
        Frame();
    }
    EXPECT_EQ(gScreenFade.action, 14);
    EXPECT_EQ(gFadeTargetIndex, 0);
    EXPECT_EQ(gActiveCar, car);
    EXPECT_EQ(car->entryDoor, 0);
    EXPECT_EQ(car->doors[0].openAmount, 1.0f);
}

// ---- Damage ---------------------------------------------------------------------------

TEST_F(Cars, AnImpactDentsTheCarAndBreaksTheLampsWithinReach)
{
    CarInstance* car = Make(ESTATE, 0, 0);
    VEK_Ms3d_model* chassis = car->vehicle->chassisModel;
    const int left = VEK_FindJoint(chassis, "#light_front_l"), right = VEK_FindJoint(chassis, "#light_front_r");
    float l[3], r[3];
    ASSERT_TRUE(VEK_GetJointRestPosition(chassis, left, l));
    ASSERT_TRUE(VEK_GetJointRestPosition(chassis, right, r));
    // The point 1.2 from the left lamp and 1.3 from the right one, behind them.
    const float d = r[0] - l[0];
    const float a = (1.2f * 1.2f - 1.3f * 1.3f + d * d) / (2 * d), h = std::sqrt(1.2f * 1.2f - a * a);
    VEK_BodyImpact impact;
    impact.impulse = 2000.0f;
    impact.point = VEK_Vec4(l[0] + a, l[1], l[2] - h, 1.0f);
    impact.normal = VEK_Vec4(0, 0, -1, 0);
    // The vertices within 1.0 of the point move by (1.1 - distance) x 0.02
    // for every triangle corner that uses them.
    std::vector<int> uses(chassis->vertexCount, 0);
    for (uint32_t t = 0; t < chassis->triangleCount; t++)
        for (int c = 0; c < 3; c++) uses[chassis->triangles[t].vertexIndices[c]]++;
    std::vector<float> z(chassis->vertexCount), dist(chassis->vertexCount);
    for (uint32_t i = 0; i < chassis->vertexCount; i++) {
        const float* p = chassis->vertices[i].position;
        z[i] = p[2];
        // Distances are taken before DentCar changes the mesh, so they are measured from the
        // undented shape.
        dist[i] = std::sqrt((p[0] - impact.point.x) * (p[0] - impact.point.x) +
                            (p[1] - impact.point.y) * (p[1] - impact.point.y) +
                            (p[2] - impact.point.z) * (p[2] - impact.point.z));
    }
    DentCar(car, impact);
    int dented = 0;
    for (uint32_t i = 0; i < chassis->vertexCount; i++) {
        // Vertices at 1.0 or more from the point must stay where they are.
        if (dist[i] >= 1.0f) {
            EXPECT_EQ(chassis->vertices[i].position[2], z[i]) << i;
            continue;
        }
        // Vertices near the point may have moved into range of others'
        // later corners; the first corner's share is exact for single-use ones.
        if (uses[i] == 1) {
            EXPECT_NEAR(z[i] - chassis->vertices[i].position[2], (1.1f - dist[i]) * 0.02f, 1e-5f) << i;
            ++dented;
        }
    }
    EXPECT_GT(dented, 0);
    EXPECT_EQ(car->lights[CAR_LIGHT_FRONT].points[0].joint, left);
    // Lamps within 1.2 of the point break, while the one at 1.3 stays lit.
    EXPECT_EQ(car->lights[CAR_LIGHT_FRONT].points[0].on, 0) << "1.2 from the point: broken";
    EXPECT_EQ(car->lights[CAR_LIGHT_FRONT].points[1].on, 1) << "1.3 from the point: whole";
    for (const CarLightPoint& p : car->lights[CAR_LIGHT_BACK].points) EXPECT_EQ(p.on, 1);
    // The definition's chassis must not be dented, only the car's own one.
    EXPECT_EQ(gCarDefs[ESTATE].vehicle->chassisModel->vertices[0].position[2], z[0]);

    // The reset takes the dents out and lights the lamps again.
    ResetCar(car);
    for (uint32_t i = 0; i < chassis->vertexCount; i++) EXPECT_EQ(car->vehicle->chassisModel->vertices[i].position[2], z[i]);
    EXPECT_EQ(car->lights[CAR_LIGHT_FRONT].points[0].on, 1);
}

TEST_F(Cars, BreakingApartWithAllTakesEverythingAndThrowsTheDriverOut)
{
    ASSERT_TRUE(vehiclestest::LoadTestPlayer());
    CarInstance* parked = Make(ESTATE, 0, 0);
    CarInstance* driven = Make(FIRE_TRUCK, 10, 0);
    Frame(30);
    // With the second argument 1 every wheel and every door comes off, and since nobody drives the
    // parked car, no ragdoll is made.
    BreakCarApart(parked, 1);
    EXPECT_EQ(Attached(parked), 0);
    EXPECT_EQ(Loose(parked), 4);
    EXPECT_EQ(gPlayerRagdoll, nullptr) << "nobody sits in a parked car";
    for (int d = 0; d < 4; d++)
        EXPECT_TRUE(parked->doors[d].looseBody->body->getCollisionFlags() & VEK_CF_GAME_OBJECT) << d;
    // A torn-off door is its own body, and is not torn off twice.
    const int bodies = VEK_PHYSICS_WORLD->getNumCollisionObjects();
    BreakOffCarDoor(parked, 0, VEK_SetMatrixIdentity());
    BreakOffCarDoor(parked, 8, VEK_SetMatrixIdentity());
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), bodies);

    Drive(driven);
    // The driven truck breaks apart the same way, and its driver is thrown out as a ragdoll with
    // friction 2 and gravity -7.5.
    BreakCarApart(driven, 1);
    EXPECT_EQ(Attached(driven), 0);
    EXPECT_EQ(Loose(driven), 4);
    ASSERT_NE(gPlayerRagdoll, nullptr);
    btRigidBody* bone = VEK_GetRagdollBoneBody(gPlayerRagdoll, 0);
    EXPECT_FLOAT_EQ(bone->getFriction(), 2.0f);
    EXPECT_FLOAT_EQ(bone->getGravity().y(), -7.5f);
    EXPECT_TRUE(bone->getCollisionFlags() & VEK_CF_GAME_OBJECT);
}

TEST_F(Cars, TheChancesOfTheBreakUpFollowTheDraws)
{
    ASSERT_TRUE(vehiclestest::LoadTestPlayer());
    for (unsigned seed = 1; seed <= 12; seed++) {
        CarInstance* car = Make(ESTATE, -50.0f + 8.0f * seed, 20);
        Drive(car);
        // Odd seeds give every door a walking path, so no door can be used to throw the driver
        // out.
        for (int d = 0; d < 4; d++) car->doors[d].usesPath = seed % 2;  // odd seeds: every door has a path
        // The draws in their order: four wheels, four doors, the throw-out.
        srand(seed);
        int draws[9];
        for (int& d : draws) d = VEK_RandomInt(0, 100);
        srand(seed);
        const bool hadRagdoll = gPlayerRagdoll != nullptr;
        BreakCarApart(car, 0);
        bool openSide = false;
        // A wheel stays on only when its draw is above 84. A door comes off when its draw is 74 or
        // less.
        for (int w = 0; w < 4; w++) EXPECT_EQ(car->vehicle->wheels[w].attached, draws[w] > 84) << seed << " wheel " << w;
        for (int d = 0; d < 4; d++) {
            EXPECT_EQ(car->doors[d].looseBody != nullptr, draws[4 + d] <= 74) << seed << " door " << d;
            openSide |= car->doors[d].looseBody && !car->doors[d].usesPath;
        }
        // Thrown out by the last draw, through a door without a walking path.
        const bool thrown = !hadRagdoll && openSide && draws[8] <= 84;
        EXPECT_EQ(gPlayerRagdoll != nullptr, hadRagdoll || thrown) << seed;
        if (seed % 2) EXPECT_FALSE(openSide);
        // The driver is cleared so that the next car in the loop starts without this one still
        // driven.
        car->driver = -1;
    }
}

TEST_F(Cars, OnlyTheDrivenCarInTheSeaOrOnLavaEndsTheMission)
{
    ASSERT_TRUE(vehiclestest::LoadTestPlayer());
    // This level counts as having timed events, which the sea case needs in order to fail the
    // mission.
    gCrashHooks.levelHasTimedEvents = [] { return true; };
    Box(20, 1, 10, 200, -3, 0);                      // the sea floor
    Box(20, 1, 10, 200, 0, 40, VEK_CF_LAVA);         // lava
    struct Case {
        bool driven, lava;
        int fails, crashes;
        bool ragdollPossible;
    };
    // In the sea, a driven car fails the mission and counts a crash. On lava, a driven car counts
    // a crash, does not fail the mission and may throw the driver out. A car that nobody drives is
    // wrecked in both cases with no fail and no crash.
    const Case cases[] = {{false, false, 0, 0, false}, {true, false, 1, 1, false},
                          {false, true, 0, 0, false}, {true, true, 0, 1, true}};
    int expectedFails = 0, expectedCrashes = 0;
    for (int i = 0; i < 4; i++) {
        const Case& c = cases[i];
        // Cars alternate between x 185 and x 195 and go either onto the sea floor or onto the lava
        // box, so the four cases do not touch.
        CarInstance* car = Make(ESTATE, Translation(185.0f + 10.0f * (i % 2), c.lava ? 1.2f : -1.8f, c.lava ? 40.0f : 0.0f));
        Step(30);
        if (c.driven) Drive(car);
        UpdateCar(car);
        expectedFails += c.fails;
        expectedCrashes += c.crashes;
        EXPECT_EQ(car->wrecked, 1) << i;
        EXPECT_EQ(car->engineOn, 0) << i;
        EXPECT_EQ(gFails, expectedFails) << i;
        EXPECT_EQ(gCrashCount, expectedCrashes) << i;
        if (!c.ragdollPossible) EXPECT_EQ(gPlayerRagdoll, nullptr) << i;
        // Lava breaks something off: fewer than 8 of the 4 wheels on and 4 doors in place remain.
        if (c.lava) EXPECT_LT(Attached(car) + (4 - Loose(car)), 8) << "something came off";
        // Driver and active car are cleared so the next case starts with no car driven.
        car->driver = -1;
        gActiveCar = nullptr;
        // A wreck stays braked and keeps still.
        UpdateCar(car);
        for (int k = 0; k < car->vehicle->vehicle->getNumWheels(); k++) EXPECT_EQ(Wheel(car, k).m_brake, 25.0f);
    }
}

// ---- Sound ----------------------------------------------------------------------------

class CarSounds : public Cars {
protected:
    void SetUp() override
    {
        Cars::SetUp();
        ASSERT_NE(VEK_InitAudio(), 0);
        ASSERT_GT(VEK_CreateSoundSources(16), 0);
        // Two seconds of a 220 Hz sine at 22050 samples per second, written out as a WAV file for
        // both engine effects.
        const sound_synth::Samples tone = sound_synth::Sine(220.0f, 2.0f, 22050, 0.5f);
        const std::vector<uint8_t> wav = sound_synth::EncodeWav16(tone, 1, 22050);
        std::ofstream(dir_.file("tone.wav"), std::ios::binary).write((const char*)wav.data(), (std::streamsize)wav.size());
        // Effect 30 is played once when the engine starts, and effect 31 is the looped engine
        // sound.
        for (int slot : {30, 31}) gSoundEffects[slot] = VEK_LoadSound(dir_.file("tone.wav"));
        VEK_SetSoundLoop(&gSoundEffects[31], true);
    }
    void TearDown() override
    {
        for (VEK_Sound& s : gSoundEffects) VEK_FreeSound(&s);
        VEK_ShutdownAudio();
        Cars::TearDown();
    }
    // True if any source owned by the effect is playing, according to OpenAL's source state.
    static bool Playing(int effect)
    {
        for (int32_t i = 0; i < VEK_SOUND_SOURCE_COUNT; i++) {
            if (VEK_SOUND_SOURCES[i].owner != &gSoundEffects[effect]) continue;
            ALint state = 0;
            alGetSourcei(VEK_SOUND_SOURCES[i].source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) return true;
        }
        return false;
    }
    vektest::TempDir dir_;
};

TEST_F(CarSounds, TheEngineStartsThenItsLoopRisesAndFollowsTheSpeed)
{
    CarInstance* car = Make(ESTATE, 0, 0);
    Frame(30);
    car->driver = 0;
    gControlledCar = 0;
    Key(KEY_R, true);
    UpdateCars();
    EXPECT_TRUE(Playing(30));
    EXPECT_TRUE(Playing(31));
    // The loop starts at a gain of 0.01 and rises by 0.01 per update, so it is 0.5 after 50
    // updates and held at 1.0 after that.
    EXPECT_NEAR(VEK_GetSoundGain(&gSoundEffects[31]), 0.01f, 1e-5f);
    for (int i = 1; i < 50; i++) UpdateCars();
    EXPECT_NEAR(VEK_GetSoundGain(&gSoundEffects[31]), 0.5f, 1e-3f);
    for (int i = 0; i < 60; i++) UpdateCars();
    EXPECT_FLOAT_EQ(VEK_GetSoundGain(&gSoundEffects[31]), 1.0f);
    // Pitch 0.5 at rest to 2 at the top speed.
    struct Case {
        float speed, pitch;
    };
    // Pitch is 0.5 + 1.5 x |speed| / 40, capped at 2: 1.25 at 20, 2 at -40, and still 2 at 60.
    for (const Case& c : {Case{0, 0.5f}, Case{20, 1.25f}, Case{-40, 2.0f}, Case{60, 2.0f}}) {
        SetForwardSpeed(car, c.speed);
        UpdateCar(car);  // measures the speed
        UpdateCar(car);
        EXPECT_NEAR(VEK_GetSoundPitch(&gSoundEffects[31]), c.pitch, 1e-4f) << c.speed;
    }
    // Getting out stops the engine.
    Key(KEY_R, false);
    Key(KEY_E, true);
    UpdateCars();
    EXPECT_EQ(car->engineOn, 0);
    EXPECT_EQ(gDoorUseAction, 2);
    EXPECT_FALSE(Playing(31));
}

}  // namespace
