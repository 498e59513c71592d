// Running wheeled vehicles on the generated ground vehicle.
#include "vek_vehicle.h"

#include "contentgen.h"
#include "gen_cars.h"
#include "vek_model.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"

#include "flight_fixture.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const float kDeg = 0.017453292f;

class Vehicle : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new vektest::TempDir();
        ASSERT_TRUE(contentgen::RunSteps(dir_->path(), {"cars"}));
        // The definition names its models relative to the run folder.
        oldDir_ = std::filesystem::current_path().string();
        std::filesystem::current_path(dir_->path());
    }
    static void TearDownTestSuite()
    {
        std::filesystem::current_path(oldDir_);
        delete dir_;
    }

    void SetUp() override
    {
        ASSERT_TRUE(VEK_LoadWheeledVehicleFile(&def, contentgen::kCarDefinitionFile));
        VEK_LoadVehicleModels(&def);
        VEK_LoadVehicleTextures(&def);
        ASSERT_NE(def.chassisModel, nullptr);
        ASSERT_GT(def.chassisModel->vertexCount, 0u);
        world.AddGround();
    }
    void TearDown() override
    {
        car.reset();
        VEK_DestroyVehicleDef(&def);
    }

    void Spawn(float x = 0, float y = 1.2f, float z = 0)
    {
        car.reset(new VEK_WheeledVehicleInstance());
        VEK_Matrix m = VEK_SetMatrixIdentity();
        m.m[12] = x;
        m.m[13] = y;
        m.m[14] = z;
        VEK_CreateWheeledVehicle(car.get(), world.world(), &def, m);
        ASSERT_NE(car->chassisBody, nullptr);
    }
    // Frames with the car controller's order: brake, steering, engine force.
    void Drive(float seconds, float force, float steer, float brake)
    {
        for (int f = 0; f < static_cast<int>(seconds * 60); f++) {
            for (int i = 0; i < car->wheelCount; i++) {
                VEK_SetWheelBrake(car.get(), brake, i);
                VEK_SetWheelSteering(car.get(), steer, i);
                VEK_SetWheelEngineForce(car.get(), force, i);
            }
            world.StepFrame();
        }
    }
    float ForwardSpeed()
    {
        const btTransform& t = car->chassisBody->getWorldTransform();
        return car->chassisBody->getLinearVelocity().dot(t.getBasis().getColumn(2));
    }
    float Heading()
    {
        const btVector3 z = car->chassisBody->getWorldTransform().getBasis().getColumn(2);
        return std::atan2(z.x(), z.z()) / kDeg;
    }
    btWheelInfo& Info(int k) { return car->vehicle->getWheelInfo(k); }

    static vektest::TempDir* dir_;
    static std::string oldDir_;
    flighttest::World world;
    VEK_WheeledVehicle def;
    std::unique_ptr<VEK_WheeledVehicleInstance> car;
};
vektest::TempDir* Vehicle::dir_ = nullptr;
std::string Vehicle::oldDir_;

}  // namespace

TEST_F(Vehicle, GeneratedDefinitionReadsAsWritten)
{
    EXPECT_STREQ(def.name, "Estate car");
    EXPECT_EQ(def.wheelCount, 4);
    EXPECT_EQ(def.wheelModelCount, 1);
    EXPECT_EQ(def.rearDrive, 1);
    EXPECT_EQ(def.frontDrive, 0);
    EXPECT_EQ(def.mass, 1200.0f);
    EXPECT_EQ(def.maxSteerAngle, 30.0f);
    EXPECT_NEAR(def.wheelModels[0]->originRadius, 0.4f, 0.01f);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(def.wheels[i].type, i < 2 ? VEK_WHEEL_FWD : VEK_WHEEL_RWD) << i;
        EXPECT_EQ(def.wheels[i].steerType, i < 2 ? 1 : 0) << i;
        EXPECT_EQ(def.wheels[i].shape, 8) << i;
        EXPECT_EQ(def.wheels[i].suspensionStiffness, 20.0f) << i;
    }
    // The chassis sits over its wheels: wheel centres within the body's length.
    EXPECT_LT(def.chassisModel->boundMin[2], def.wheels[3].position[2]);
    EXPECT_GT(def.chassisModel->boundMax[2], def.wheels[0].position[2]);
}

TEST_F(Vehicle, BuildsOnTheRaycastVehicle)
{
    Spawn();
    ASSERT_EQ(car->vehicle->getNumWheels(), 4);
    VEK_BodyUserRecord* chassis = static_cast<VEK_BodyUserRecord*>(car->chassisBody->getUserPointer());
    ASSERT_NE(chassis, nullptr);
    EXPECT_EQ(chassis->kind, VEK_BODY_KIND_CHASSIS);
    EXPECT_EQ(chassis->owner, car.get());
    // The generated pickup has a crash model, so it carries a copy of its own.
    EXPECT_EQ(chassis->model, car->chassisModel);
    EXPECT_NE(chassis->model, def.chassisModel);
    EXPECT_EQ(car->chassisBody->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_FLOAT_EQ(car->tuning.m_frictionSlip, 10.5f);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(car->wheels[i].attached, 1);
        EXPECT_EQ(car->wheels[i].vehicleWheelIndex, i);
        const btWheelInfo& w = Info(i);
        EXPECT_EQ(w.m_bIsFrontWheel, i < 2);
        EXPECT_FLOAT_EQ(w.m_suspensionStiffness, 20.0f);
        EXPECT_FLOAT_EQ(w.m_wheelsDampingCompression, 4.4f);
        EXPECT_FLOAT_EQ(w.m_wheelsDampingRelaxation, 2.3f);
        EXPECT_FLOAT_EQ(w.m_frictionSlip, 1000.0f);
        EXPECT_FLOAT_EQ(w.m_wheelsRadius, def.wheelModels[0]->originRadius);
        VEK_BodyUserRecord* r = static_cast<VEK_BodyUserRecord*>(w.m_clientInfo);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, VEK_BODY_KIND_WHEEL);
        EXPECT_EQ(r->model, def.wheelModels[0]);
    }
    // Before the first step a new wheel hangs at its rest length and touches
    // nothing (Bullet leaves that state unset).
    for (int i = 0; i < 4; i++) {
        EXPECT_FALSE(VEK_IsWheelOnGround(car.get(), i)) << i;
        EXPECT_FLOAT_EQ(Info(i).m_raycastInfo.m_suspensionLength, 0.4f) << i;
        VEK_Matrix m;
        VEK_GetWheelTransform(&m, car.get(), i, nullptr);
        EXPECT_NEAR(m.m[13], 1.2f - 0.3f - 0.4f, 1e-4) << i;
    }
    // The vehicle's wheel records are its own copies.
    EXPECT_NE(car->wheels, def.wheels);
    EXPECT_EQ(def.wheels[0].attached, 0);
}

TEST_F(Vehicle, SettlesAcceleratesSteersAndBrakes)
{
    Spawn();
    Drive(1.5f, 0, 0, 0);
    for (int i = 0; i < 4; i++) EXPECT_TRUE(VEK_IsWheelOnGround(car.get(), i)) << i;
    const float restHeight = car->chassisBody->getWorldTransform().getOrigin().y();
    // On its springs: the chassis box (half height 0.55) clear of the ground.
    EXPECT_GT(restHeight, 0.7f);
    EXPECT_LT(restHeight, 1.2f);

    // Rear drive: forward along +z.
    const float z0 = car->chassisBody->getWorldTransform().getOrigin().z();
    Drive(3, def.maxForce, 0, 0);
    const float cruising = ForwardSpeed();
    EXPECT_GT(cruising, 4.0f);
    EXPECT_GT(car->chassisBody->getWorldTransform().getOrigin().z(), z0 + 5);
    EXPECT_LT(std::fabs(Heading()), 2.0f) << "straight ahead";

    // Steering turns it; the opposite steering turns it back the other way.
    const float h0 = Heading();
    Drive(2, def.maxForce * 0.5f, 0.3f, 0);
    const float turned = Heading() - h0;
    EXPECT_GT(std::fabs(turned), 15.0f);
    const float h1 = Heading();
    Drive(2, def.maxForce * 0.5f, -0.3f, 0);
    EXPECT_LT((Heading() - h1) * turned, 0.0f) << "opposite steering turns the other way";

    // Brakes stop it.
    Drive(4, 0, 0, def.maxBrake);
    EXPECT_LT(std::fabs(ForwardSpeed()), 0.3f);
}

TEST_F(Vehicle, EngineForceFollowsTypeAndDriveFlags)
{
    // wheel type x front/rear drive -> force reaching Bullet (NAN: unchanged)
    struct Case {
        int type;
        bool fwd, rwd;
        float expected;
    } cases[] = {
        {VEK_WHEEL_FWD, true, false, 100},     {VEK_WHEEL_FWD, false, true, NAN},
        {VEK_WHEEL_RWD, false, true, 100},     {VEK_WHEEL_RWD, true, false, NAN},
        {VEK_WHEEL_FWD_INV, true, false, -100}, {VEK_WHEEL_FWD_INV, false, false, NAN},
        {VEK_WHEEL_RWD_INV, false, true, -100}, {VEK_WHEEL_RWD_INV, true, false, NAN},
        {VEK_WHEEL_NONE, true, true, NAN},
    };
    for (const Case& c : cases) {
        def.wheels[0].type = c.type;
        def.frontDrive = c.fwd;
        def.rearDrive = c.rwd;
        Spawn();
        car->vehicle->applyEngineForce(7, 0);  // the previous force
        VEK_SetWheelEngineForce(car.get(), 100, 0);
        const float expected = std::isnan(c.expected) ? 7.0f : c.expected;
        EXPECT_EQ(Info(0).m_engineForce, expected) << "type " << c.type << " fwd " << c.fwd << " rwd " << c.rwd;
    }
}

TEST_F(Vehicle, SteeringFollowsSteerTypeAndControlsIgnoreBadWheels)
{
    struct Case {
        int steerType;
        float expected;
    } cases[] = {{0, 0.1f}, {1, 0.3f}, {2, -0.3f}, {7, 0.1f}};
    for (const Case& c : cases) {
        def.wheels[0].steerType = c.steerType;
        Spawn();
        car->vehicle->setSteeringValue(0.1f, 0);
        VEK_SetWheelSteering(car.get(), 0.3f, 0);
        EXPECT_FLOAT_EQ(Info(0).m_steering, c.expected) << c.steerType;
    }
    // Out of range and detached wheels: nothing happens.
    for (int bad : {-1, 4, 100}) {
        VEK_SetWheelSteering(car.get(), 1, bad);
        VEK_SetWheelEngineForce(car.get(), 1, bad);
        VEK_SetWheelBrake(car.get(), 1, bad);
        EXPECT_FALSE(VEK_IsWheelOnGround(car.get(), bad));
        EXPECT_FALSE(VEK_DetachVehicleWheel(car.get(), bad, true));
        EXPECT_FALSE(VEK_ReattachVehicleWheel(car.get(), bad));
        VEK_Matrix m = VEK_SetMatrixZero();
        VEK_Ms3d_model* model = nullptr;
        VEK_GetWheelTransform(&m, car.get(), bad, &model);
        EXPECT_EQ(model, nullptr);
        EXPECT_EQ(m.m[15], 0.0f);
    }
}

TEST_F(Vehicle, DetachAndReattachKeepTheOtherWheels)
{
    // High in the air, so that a loose wheel has room to fall.
    Spawn(0, 8, 0);
    world.StepFrame();
    // Give every wheel a state of its own.
    for (int i = 0; i < 4; i++) {
        car->vehicle->setBrake(10.0f + i, i);
        car->vehicle->applyEngineForce(100.0f + i, i);
        car->vehicle->setSteeringValue(0.01f * i, i);
    }
    world.StepFrame();
    btWheelInfo before[4];
    void* records[4];
    for (int i = 0; i < 4; i++) {
        before[i] = Info(i);
        records[i] = Info(i).m_clientInfo;
    }

    ASSERT_TRUE(VEK_DetachVehicleWheel(car.get(), 1, true));
    ASSERT_EQ(car->vehicle->getNumWheels(), 3);
    EXPECT_EQ(car->wheels[1].attached, 0);
    ASSERT_NE(car->wheels[1].looseWheel, nullptr);
    const int kept[3] = {0, 2, 3};
    for (int k = 0; k < 3; k++) {
        const int j = kept[k];
        EXPECT_EQ(car->wheels[j].vehicleWheelIndex, k);
        EXPECT_EQ(Info(k).m_brake, before[j].m_brake) << j;
        EXPECT_EQ(Info(k).m_engineForce, before[j].m_engineForce) << j;
        EXPECT_EQ(Info(k).m_steering, before[j].m_steering) << j;
        EXPECT_EQ(Info(k).m_rotation, before[j].m_rotation) << j;
        EXPECT_EQ(Info(k).m_chassisConnectionPointCS, before[j].m_chassisConnectionPointCS) << j;
        EXPECT_EQ(Info(k).m_clientInfo, records[j]) << j;  // each keeps its own record
    }
    EXPECT_FALSE(VEK_DetachVehicleWheel(car.get(), 1, true)) << "already detached";

    // The loose wheel falls on its own and the wheel transform follows it.
    VEK_Matrix m;
    VEK_Ms3d_model* model = nullptr;
    VEK_GetWheelTransform(&m, car.get(), 1, &model);
    EXPECT_EQ(model, def.wheelModels[0]);
    btRigidBody* loose = car->wheels[1].looseWheel->body;
    VEK_Matrix bodyMatrix;
    VEK_GetBodyTransform(&bodyMatrix, loose);
    EXPECT_EQ(m.m[13], bodyMatrix.m[13]);
    const float y0 = m.m[13];
    world.StepFrame();
    world.StepFrame();
    VEK_GetWheelTransform(&m, car.get(), 1, &model);
    EXPECT_LT(m.m[13], y0);
    VEK_GetBodyTransform(&bodyMatrix, loose);
    for (int e = 0; e < 16; e++) EXPECT_EQ(m.m[e], bodyMatrix.m[e]) << e;

    // Back in its place, fresh; the others shift back with their state.
    EXPECT_FALSE(VEK_ReattachVehicleWheel(car.get(), 0)) << "attached";
    ASSERT_TRUE(VEK_ReattachVehicleWheel(car.get(), 1));
    ASSERT_EQ(car->vehicle->getNumWheels(), 4);
    EXPECT_EQ(car->wheels[1].looseWheel, nullptr);
    for (int i = 0; i < 4; i++) EXPECT_EQ(car->wheels[i].vehicleWheelIndex, i);
    EXPECT_EQ(Info(1).m_brake, 0.0f);
    EXPECT_EQ(Info(1).m_engineForce, 0.0f);
    EXPECT_EQ(Info(2).m_brake, before[2].m_brake);
    EXPECT_EQ(Info(3).m_engineForce, before[3].m_engineForce);
    EXPECT_EQ(Info(3).m_clientInfo, records[3]);
    VEK_BodyUserRecord* fresh = static_cast<VEK_BodyUserRecord*>(Info(1).m_clientInfo);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->model, def.wheelModels[0]);

    // The wheel follows the chassis again.
    model = nullptr;
    VEK_GetWheelTransform(&m, car.get(), 1, &model);
    EXPECT_EQ(model, def.wheelModels[0]);
    const btVector3 c = car->chassisBody->getWorldTransform().getOrigin();
    EXPECT_LT(btVector3(m.m[12], m.m[13], m.m[14]).distance(c), 2.5f);

    // Without a loose body the wheel is simply gone until reattached.
    ASSERT_TRUE(VEK_DetachVehicleWheel(car.get(), 3, false));
    EXPECT_EQ(car->wheels[3].looseWheel, nullptr);
    model = nullptr;
    VEK_GetWheelTransform(&m, car.get(), 3, &model);
    EXPECT_EQ(model, nullptr);
    EXPECT_TRUE(VEK_ReattachVehicleWheel(car.get(), 3));
    EXPECT_EQ(car->vehicle->getNumWheels(), 4);
    // Every record is released with the vehicle (the leak check sees it).
}

TEST_F(Vehicle, WheelWithABadModelIndexIsSkipped)
{
    def.wheels[2].modelIndex = 5;
    def.wheels[0].modelIndex = -1;
    Spawn();
    ASSERT_EQ(car->vehicle->getNumWheels(), 2);
    EXPECT_EQ(car->wheels[0].attached, 0);
    EXPECT_EQ(car->wheels[1].vehicleWheelIndex, 0);
    EXPECT_EQ(car->wheels[2].attached, 0);
    EXPECT_EQ(car->wheels[3].vehicleWheelIndex, 1);
    EXPECT_FALSE(VEK_ReattachVehicleWheel(car.get(), 2));
    EXPECT_FALSE(VEK_IsWheelOnGround(car.get(), 2));
    // The others still detach and come back around the skipped ones.
    ASSERT_TRUE(VEK_DetachVehicleWheel(car.get(), 1, true));
    ASSERT_TRUE(VEK_ReattachVehicleWheel(car.get(), 1));
    EXPECT_EQ(car->vehicle->getNumWheels(), 2);
    EXPECT_EQ(car->wheels[1].vehicleWheelIndex, 0);
    EXPECT_EQ(car->wheels[3].vehicleWheelIndex, 1);
}

TEST_F(Vehicle, ChassisShapeRebuildsAndTheVehicleGoesAway)
{
    Spawn();
    btCollisionShape* first = car->chassisShape;
    VEK_SetVehicleCrashPhysic(car.get(), true);
    EXPECT_EQ(car->crashPhysic, 1);
    EXPECT_NE(car->chassisShape, first);
    EXPECT_EQ(car->chassisBody->getCollisionShape(), car->chassisShape);
    VEK_CreateVehicleCrashPhysics(car.get());
    Drive(1, 0, 0, 0);
    EXPECT_GT(car->chassisBody->getWorldTransform().getOrigin().y(), 0.2f) << "still rests on its wheels";
    // Restoring a model the vehicle does not own does nothing.
    VEK_SetVehicleOwnModel(car.get(), false);
    btCollisionShape* current = car->chassisShape;
    VEK_RestoreVehicleModel(car.get());
    EXPECT_EQ(car->chassisShape, current);

    const int objects = world.world()->getNumCollisionObjects();
    ASSERT_TRUE(VEK_DetachVehicleWheel(car.get(), 0, true));
    EXPECT_EQ(world.world()->getNumCollisionObjects(), objects + 1);
    VEK_DestroyVehicleInstance(car.get());
    EXPECT_EQ(world.world()->getNumCollisionObjects(), objects - 1) << "chassis and loose wheel removed";
    EXPECT_EQ(car->vehicle, nullptr);
    VEK_DestroyVehicleInstance(car.get());  // a second time does nothing
}

// Every car gets a chassis model of its own: a clone that can be dented and
// restored without touching the definition's model.
TEST_F(Vehicle, OwnChassisModelIsAClonedCopyThatRestores)
{
    Spawn();
    VEK_Ms3d_model* shared = def.chassisModel;
    VEK_SetVehicleOwnModel(car.get(), false);
    ASSERT_EQ(car->chassisModel, shared);
    VEK_SetVehicleOwnModel(car.get(), true);
    ASSERT_NE(car->chassisModel, shared);
    EXPECT_EQ(VEK_HasCrashModel(car.get()), 1);
    ASSERT_EQ(car->chassisModel->vertexCount, shared->vertexCount);
    EXPECT_NE(car->chassisModel->vertices, shared->vertices);
    auto* record = static_cast<VEK_BodyUserRecord*>(car->chassisBody->getUserPointer());
    EXPECT_EQ(record->model, car->chassisModel);

    const float before = shared->vertices[0].position[1];
    car->chassisModel->vertices[0].position[1] -= 0.5f;  // a dent
    EXPECT_FLOAT_EQ(shared->vertices[0].position[1], before);
    VEK_RestoreVehicleModel(car.get());
    EXPECT_FLOAT_EQ(car->chassisModel->vertices[0].position[1], before);

    VEK_SetVehicleOwnModel(car.get(), false);
    EXPECT_EQ(car->chassisModel, shared);
}

// Other code ties the chassis to a post, once with collisions between the two
// disabled (Bullet keeps that one in the chassis body's references) and once
// with them on (only in the world's list): both leave with the chassis.
TEST_F(Vehicle, DestructionRemovesEveryConstraintOnTheChassis)
{
    Spawn(0, 3, 0);
    btRigidBody* post = world.AddBox(0.2f, 0.2f, 0.2f, 0, 0, 6, 0);
    btPoint2PointConstraint towBar(*post, *car->chassisBody, btVector3(0, 0, 0), btVector3(0, 1, 0));
    btPoint2PointConstraint chain(*post, *car->chassisBody, btVector3(0, 0, 0), btVector3(0, 1, 1));
    world.world()->addConstraint(&towBar, true);
    world.world()->addConstraint(&chain, false);
    ASSERT_EQ(car->chassisBody->getNumConstraintRefs(), 1);
    world.StepFrame();
    ASSERT_EQ(world.world()->getNumConstraints(), 2);

    VEK_DestroyVehicleInstance(car.get());
    EXPECT_EQ(world.world()->getNumConstraints(), 0);
    EXPECT_EQ(post->getNumConstraintRefs(), 0);
    world.StepFrame();  // nothing left in the world points at the deleted chassis
}

// The world goes first (a shutdown) while a vehicle with a loose wheel is
// alive: the world takes the vehicle's bodies with it, and the vehicle's own
// destruction afterwards touches nothing that is gone.
TEST_F(Vehicle, WorldDestroyedFirstTakesTheVehicleWithIt)
{
    ASSERT_TRUE(CreatePhysicsWorld());
    std::unique_ptr<VEK_PhysicObject> ground(VEK_CreatePhysicObjectFromShape(
        VEK_PHYSICS_WORLD, new btBoxShape(btVector3(50, 1, 50)), 0, VEK_SetMatrixIdentity()));
    std::unique_ptr<VEK_WheeledVehicleInstance> cars[2];
    for (int i = 0; i < 2; i++) {
        VEK_Matrix m = VEK_SetMatrixIdentity();
        m.m[12] = 6.0f * i;
        m.m[13] = 3;
        cars[i].reset(new VEK_WheeledVehicleInstance());
        VEK_CreateWheeledVehicle(cars[i].get(), VEK_PHYSICS_WORLD, &def, m);
        ASSERT_NE(cars[i]->chassisBody, nullptr);
    }
    VEK_SetVehicleOwnModel(cars[0].get(), true);
    ASSERT_TRUE(VEK_DetachVehicleWheel(cars[0].get(), 2, true));
    ASSERT_TRUE(VEK_DetachVehicleWheel(cars[1].get(), 0, true));
    btPoint2PointConstraint hitch(*cars[0]->chassisBody, *cars[1]->chassisBody, btVector3(3, 0, 0),
                                  btVector3(-3, 0, 0));
    VEK_PHYSICS_WORLD->addConstraint(&hitch, false);
    for (int i = 0; i < 5; i++) VEK_PHYSICS_WORLD->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);

    VEK_DestroyPhysicsWorld();
    for (auto& c : cars) {
        EXPECT_EQ(c->chassisBody, nullptr);
        EXPECT_EQ(c->vehicle, nullptr);
        EXPECT_EQ(c->wheels, nullptr);
        VEK_DestroyVehicleInstance(c.get());
    }
    EXPECT_EQ(ground->body, nullptr);
    // The records, raycasters and wheel records went with the world (the leak
    // check sees them); the cars and ground are deleted here, after it.
}
