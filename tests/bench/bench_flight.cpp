// Flight-model updates for 100 helicopter bodies in one world, and world
// frames (two half steps, as the game steps) with 20 wheeled vehicles driving.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

#include "vek_flight_model.h"
#include "vek_model.h"
#include "vek_vehicle.h"

namespace {

// Members are built in declaration order, so the collision configuration, dispatcher, broadphase
// and solver all exist before the world that takes pointers to them. They are destroyed in reverse
// order, after the destructor body has already removed the bodies.
struct BenchWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<btRigidBody*> bodies;

    BenchWorld()
    {
        world.setGravity(btVector3(0, -10, 0));
        world.setLatencyMotionStateInterpolation(false);
    }
    ~BenchWorld()
    {
        // Each body is taken out of the world before it and its motion state are deleted. The
        // shapes are freed afterwards by the shapes vector, so no body outlives its shape.
        for (btRigidBody* b : bodies) {
            world.removeRigidBody(b);
            delete b->getMotionState();
            delete b;
        }
    }
    // A mass of 0 makes a static body with zero inertia, as the ground slab does; any other mass
    // takes its inertia from the box. The shape is owned by shapes, while the body and motion
    // state are owned through bodies and freed in the destructor.
    btRigidBody* Box(const btVector3& half, float mass, const btVector3& at)
    {
        shapes.emplace_back(new btBoxShape(half));
        btVector3 inertia(0, 0, 0);
        if (mass != 0) shapes.back()->calculateLocalInertia(mass, inertia);
        btTransform t;
        t.setIdentity();
        t.setOrigin(at);
        btRigidBody* b = new btRigidBody(mass, new btDefaultMotionState(t), shapes.back().get(), inertia);
        b->setFlags(0);
        world.addRigidBody(b);
        bodies.push_back(b);
        return b;
    }
    // With maxSubSteps 0, Bullet takes one step of exactly the given time, so each call advances
    // 1/120 s and a frame is 1/60 s in two halves.
    void Frame()
    {
        world.stepSimulation(1.0f / 120, 0, 1.0f / 60);
        world.stepSimulation(1.0f / 120, 0, 1.0f / 60);
    }
};

// The helicopter's set-up: attitude holds on pitch and roll, bank limits,
// collective, cyclic roll and pedal fed every frame.
void SetUpHelicopter(VEK_FlightModel* m, btRigidBody* body, VEK_FlightParams* params)
{
    // The model is initialised with its body and the shared params before any of the setters run.
    VEK_InitFlightModel(m, body, params);
    VEK_SetFlightForwardLift(m, 0);
    VEK_SetFlightAttitudeHold(m, 1);
    VEK_SetFlightHoldPitch(m, 1);
    VEK_SetFlightHoldRoll(m, 1);
    VEK_SetFlightAttitudeTargets(m, 90, 180, 180, 1);
    VEK_SetFlightBankLimit(m, 1);
    VEK_SetFlightBankLimits(m, -45, 45);
}

// Inputs are applied before the update, which is where they take effect. Odd models roll +0.3 and
// even ones -0.3, so half the fleet banks each way.
void FlyFrame(VEK_FlightModel* m, int i)
{
    VEK_ApplyFlightLift(m, 0.5f);
    VEK_ApplyFlightPitch(m, 0.1f);
    VEK_ApplyFlightRoll(m, (i & 1) ? 0.3f : -0.3f);
    VEK_AddFlightTorqueY(m, 50.0f);
    VEK_UpdateFlightModel(m);
}

// All 100 models point at the one params member and at bodies owned by w. Members are destroyed in
// reverse order: models first, then params, then w.
struct Fleet {
    BenchWorld w;
    VEK_FlightParams params;
    std::vector<VEK_FlightModel> models;

    Fleet() : models(100)
    {
        float* s = params.slot;
        s[VEK_FLIGHT_LINEAR_SPEED] = s[VEK_FLIGHT_LINEAR_FFORCE] = 1;
        s[VEK_FLIGHT_LINEAR_FDRAG] = 1600;
        s[VEK_FLIGHT_LINEAR_SPEED_UP] = 40000;
        s[VEK_FLIGHT_ANGULAR_SPEED] = s[VEK_FLIGHT_ANGULAR_FFORCE] = 1;
        s[VEK_FLIGHT_ANGULAR_FDRAG] = 20000;
        s[VEK_FLIGHT_ANGULAR_SPEED_UP] = 12000;
        s[VEK_FLIGHT_ANGULAR_SPEED_RIGHT] = 8000;
        s[VEK_FLIGHT_ANGULAR_STABILISE_UP] = 150000;
        s[VEK_FLIGHT_ANGULAR_STABILISE_RIGHT] = 100000;
        for (int i = 0; i < 100; i++) {
            // A 10 x 10 grid with 20 m spacing at height 100; for example, i = 37 sits at x = 140,
            // z = 60.
            btRigidBody* b = w.Box(btVector3(1, 1, 3), 1000, btVector3((i % 10) * 20.0f, 100, (i / 10) * 20.0f));
            // Keeps every body simulated even when it is at rest, so each frame costs the same.
            b->setActivationState(DISABLE_DEACTIVATION);
            SetUpHelicopter(&models[i], b, &params);
        }
    }
};

void BM_FlightModelUpdates100Helicopters(benchmark::State& state)
{
    Fleet f;
    for (auto _ : state) {
        for (int i = 0; i < 100; i++) FlyFrame(&f.models[i], i);
        // Forces stay in the accumulators; clear them so they do not grow.
        state.PauseTiming();
        f.w.world.clearForces();
        state.ResumeTiming();
    }
    // One item is one flight-model update, 100 per iteration.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FlightModelUpdates100Helicopters);

// The same updates with the world frame that consumes them.
void BM_FlightFrame100Helicopters(benchmark::State& state)
{
    Fleet f;
    for (auto _ : state) {
        for (int i = 0; i < 100; i++) FlyFrame(&f.models[i], i);
        f.w.Frame();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = world frames");
}
BENCHMARK(BM_FlightFrame100Helicopters);

// A small car: a box chassis centred on its origin and a 12-sided wheel.
void BuildBox(VEK_Ms3d_model* m, float hx, float hy, float hz)
{
    // Corners 0 to 3 are the -z face and 4 to 7 the +z face, in the same order. Each row of q is
    // one face's quad.
    const float c[8][3] = {{-hx, -hy, -hz}, {hx, -hy, -hz}, {hx, hy, -hz}, {-hx, hy, -hz},
                           {-hx, -hy, hz},  {hx, -hy, hz},  {hx, hy, hz},  {-hx, hy, hz}};
    const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
    // The 8 and 12 match the corners and triangles written below, and everything goes into the one
    // group set at the end.
    VEK_AllocateModel(m, 8, 12, 1, 1, 0);
    for (int i = 0; i < 8; i++)
        for (int k = 0; k < 3; k++) m->vertices[i].position[k] = c[i][k];
    uint32_t list[12];
    for (int f = 0; f < 6; f++) {
        // Each quad splits into two triangles around its first corner. For face 0 {0,3,2,1}, that
        // gives (0,3,2) and (0,2,1), stored as triangles 0 and 1.
        const uint32_t t[2][3] = {{(uint32_t)q[f][0], (uint32_t)q[f][1], (uint32_t)q[f][2]},
                                  {(uint32_t)q[f][0], (uint32_t)q[f][2], (uint32_t)q[f][3]}};
        for (int h = 0; h < 2; h++) {
            for (int k = 0; k < 3; k++) m->triangles[f * 2 + h].vertexIndices[k] = t[h][k];
            list[f * 2 + h] = f * 2 + h;
        }
    }
    VEK_SetGroupTriangles(m, 0, "box", list, 12, 0);
    VEK_FinishModel(m);
}

// Holds the whole-car keys; the per-wheel keys are appended in the loop below.
const char* kCar =
    "#name bench\n#model chassis\n#collision #C_BOX\n#rwd 1\n#fwd 1\n#mass 1200\n"
    "#max_wheel_model 1\n#m0 wheel\n#max_wheel 4\n";

void BM_WorldFrame20WheeledVehicles(benchmark::State& state)
{
    BenchWorld w;
    w.Box(btVector3(500, 1, 500), 0, btVector3(0, -1, 0));
    VEK_WheeledVehicle def;
    std::string text = kCar;
    // Wheel x and z offsets: the first two, at z = +1.4, are the steered #FWD wheels and the last
    // two are #RWD.
    const float pos[4][2] = {{0.85f, 1.4f}, {-0.85f, 1.4f}, {0.85f, -1.4f}, {-0.85f, -1.4f}};
    for (int i = 0; i < 4; i++) {
        // Builds prefixes such as "#t0_" to "#t3_" for each wheel's keys.
        const std::string t = "#t" + std::to_string(i) + "_";
        text += t + "type " + (i < 2 ? "#FWD" : "#RWD") + "\n" + t + "steer_type " + (i < 2 ? "1" : "0") + "\n" +
                t + "position_x " + std::to_string(pos[i][0]) + "\n" + t + "position_y -0.3\n" + t +
                "position_z " + std::to_string(pos[i][1]) + "\n" + t + "friction 1000\n" + t +
                "roll_influence 0.1\n" + t + "suspension_length 0.4\n" + t + "suspension_damping 2.3\n" + t +
                "suspension_stiffness 20\n" + t + "suspension_compression 4.4\n";
    }
    VEK_LoadWheeledVehicleMemory(&def, reinterpret_cast<const unsigned char*>(text.data()), (int32_t)text.size());
    BuildBox(def.chassisModel, 0.9f, 0.55f, 2.3f);
    BuildBox(def.wheelModels[0], 0.13f, 0.28f, 0.28f);  // origin radius 0.41

    std::vector<std::unique_ptr<VEK_WheeledVehicleInstance>> cars;
    for (int i = 0; i < 20; i++) {
        cars.emplace_back(new VEK_WheeledVehicleInstance());
        VEK_Matrix m = VEK_SetMatrixIdentity();
        // A 5 x 4 grid: x runs from -16 to 16 in steps of 8 and z from -18 to 18 in steps of 12,
        // all 1.2 up. For example, i = 7 sits at x = 0, z = -6.
        m.m[12] = (i % 5) * 8.0f - 16.0f;
        m.m[13] = 1.2f;
        m.m[14] = (i / 5) * 12.0f - 18.0f;
        VEK_CreateWheeledVehicle(cars.back().get(), &w.world, &def, m);
    }
    int frame = 0;
    for (auto _ : state) {
        // Drive in circles, as the car controller does per wheel.
        for (auto& c : cars)
            for (int k = 0; k < c->wheelCount; k++) {
                VEK_SetWheelBrake(c.get(), 0, k);
                VEK_SetWheelSteering(c.get(), 0.2f, k);
                // The force sign flips every 600 frames: frames 0 to 599 drive at +800 and 600 to
                // 1199 at -800, which is 10 s each at two 1/120 s steps per frame.
                VEK_SetWheelEngineForce(c.get(), (frame / 600) % 2 ? -800.0f : 800.0f, k);
            }
        w.Frame();
        frame++;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = world frames (2 steps each)");
    // The instances are destroyed before the definition they were created from is freed.
    cars.clear();
    VEK_DestroyVehicleDef(&def);
}
BENCHMARK(BM_WorldFrame20WheeledVehicles);

}  // namespace
