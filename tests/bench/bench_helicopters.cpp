// A level's helicopter share, warm: the model list's five "#h_model" lines
// release and load the five generated helicopter types again (models, their
// textures through the cache, doors, seats, hoists, flight parameters), as
// every level load after the first does. The physics world with a full pool
// of generated helicopters standing, or with their rotors falling off; and a
// second of flight for the full pool.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "contentgen.h"
#include "day_lighting.h"
#include "game_clock.h"
#include "gl_test_window.h"
#include "heli_update.h"
#include "log.h"
#include "model_lists.h"
#include "test_util.h"
#include "vehicle_def.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_model_options.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

namespace {

struct GeneratedHelicopters {
    vektest::TempDir dir;
    bool ok;
    GeneratedHelicopters()
    {
        ok = contentgen::RunSteps(dir.path(), {"helicopters"});
        std::string list = "#SetLOD 0\n";
        for (int i = 0; i < 5; i++) list += "#h_model models/vehicles/vehicle0" + std::to_string(i) + "\n";
        ok = ok && vektest::MakeDirs(dir.file("data")) && vektest::MakeDirs(dir.file("RFL")) &&
             vektest::WriteBytes(dir.file("data/model.txt"), list);
    }
};

void BM_HelicopterDefinitionsWarmLoad(benchmark::State& state)
{
    static GeneratedHelicopters content;
    vektest::GlTestWindow window(32, 32);
    if (!content.ok || !window.ok()) {
        state.SkipWithError("no content or no window");
        return;
    }
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(content.dir.path());
    const std::string userFolder = gUserFolder;
    gUserFolder = content.dir.path();  // the log goes beside the content
    VEK_CreateTextureCache();
    VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME] = 1;
    VEK_InitModelSettings(1);
    InstallVehicleDefLoaders();
    LoadModelListFile("data/model.txt", 0);  // the first, cold load
    for (auto _ : state) {
        LoadModelListFile("data/model.txt", 0);
        if (gVehicleDefCount != 5) state.SkipWithError("not five helicopters");
    }
    FreeVehicleDefs();
    VEK_InitModelSettings(0);
    VEK_DestroyTextureCache();
    gUserFolder = userFolder;
    std::filesystem::current_path(cwd);
}
BENCHMARK(BM_HelicopterDefinitionsWarmLoad)->Unit(benchmark::kMillisecond);

// The five types loaded from the generated content into a fresh physics
// world with a full, empty pool; the destructor gives everything back.
struct HelicopterWorld {
    vektest::GlTestWindow window{32, 32};
    std::string cwd, userFolder;
    bool ok = false;
    explicit HelicopterWorld(GeneratedHelicopters& content)
    {
        if (!content.ok || !window.ok() || !CreatePhysicsWorld())
            return;
        cwd = std::filesystem::current_path().string();
        std::filesystem::current_path(content.dir.path());
        userFolder = gUserFolder;
        gUserFolder = content.dir.path();
        VEK_CreateTextureCache();
        VEK_InitModelSettings(1);
        InstallVehicleDefLoaders();
        LoadModelListFile("data/model.txt", 0);
        AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
        gVehicleInstanceCount = 0;
        ok = true;
    }
    ~HelicopterWorld()
    {
        if (!ok)
            return;
        FreeVehicleInstances();
        FreeVehicleDefs();
        VEK_DestroyPhysicsWorld();
        VEK_InitModelSettings(0);
        VEK_DestroyTextureCache();
        gUserFolder = userFolder;
        std::filesystem::current_path(cwd);
    }
};

// World steps of 1/60 s with 20 helicopters of the five types on a ground
// slab, a few metres apart: standing (0) or with every rotor detached (1).
void BM_HelicopterWorldStep(benchmark::State& state)
{
    static GeneratedHelicopters content;
    HelicopterWorld world(content);
    if (!world.ok) {
        state.SkipWithError("no content, window or world");
        return;
    }

    btBoxShape* slabShape = new btBoxShape(btVector3(200, 1, 200));
    VEK_Matrix slabAt = VEK_SetMatrixIdentity();
    slabAt[13] = -1.0f;
    VEK_PhysicObject* slab = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, slabShape, 0.0f, slabAt);
    for (int i = 0; i < VEHICLE_INSTANCE_CAPACITY && gVehicleDefCount > 0; i++) {
        VehicleDef* def = &gVehicleDefs[i % gVehicleDefCount];
        VEK_Matrix m = VEK_SetMatrixIdentity();
        m[12] = (float)(i % 5) * 25.0f - 50.0f;
        m[13] = std::fabs(def->hullModel.boundMin[1]) + 0.25f;
        m[14] = (float)(i / 5) * 25.0f - 40.0f;
        SpawnVehicleInstance(def, m);
    }
    AddVehiclesPhysics();
    // Kept from sleeping, as the helicopter update does every frame.
    for (int i = 0; i < gVehicleInstanceCount; i++) SetVehicleBodiesActivation(&gVehicleInstances[i], 0);
    for (int k = 0; k < 60; k++) VEK_PHYSICS_WORLD->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    if (state.range(0) == 1)
        for (int i = 0; i < gVehicleInstanceCount; i++) DetachVehicleRotors(&gVehicleInstances[i]);
    int steps = 0;
    for (auto _ : state) {
        VEK_PHYSICS_WORLD->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
        // Falling rotors come to rest within seconds: put them back on
        // their hinges and off again every two seconds.
        if (state.range(0) == 1 && ++steps % 120 == 0)
            for (int i = 0; i < gVehicleInstanceCount; i++) {
                AddVehiclePhysics(&gVehicleInstances[i]);
                SetVehicleBodiesActivation(&gVehicleInstances[i], 0);
                DetachVehicleRotors(&gVehicleInstances[i]);
            }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["helicopters"] = gVehicleInstanceCount;
    FreeVehicleInstances();
    delete slab;
}
BENCHMARK(BM_HelicopterWorldStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One second of flight for 20 helicopters of the five types, 60 m up and
// 40 m apart, engines running at full rotor speed: 60 frames of every
// helicopter's update (the flight model's step, rotor bodies, wind, sounds;
// instance 0 piloted with its controls, forces and rotor wash) and the two
// half steps of the world.
void BM_HelicoptersFlyingOneSecond(benchmark::State& state)
{
    static GeneratedHelicopters content;
    HelicopterWorld world(content);
    if (!world.ok) {
        state.SkipWithError("no content, window or world");
        return;
    }
    auto place = [] {
        for (int i = 0; i < gVehicleInstanceCount; i++) {
            VehicleInstance* h = &gVehicleInstances[i];
            VEK_Matrix m = VEK_SetMatrixIdentity();
            m[12] = (float)(i % 5) * 40.0f - 80.0f;
            m[13] = 60.0f;
            m[14] = (float)(i / 5) * 40.0f - 60.0f;
            VEK_SetBodyTransform(h->hullBody->body, m);
            CreateVehicleBodies(h);
            h->engineOn = 1;
            h->engineStartup = 4.0f;
            h->rotorSpeed = 20.0f;
            h->enginePower = 1.0f;
            h->pilot = i == 0 ? 0 : -1;
        }
    };
    for (int i = 0; i < VEHICLE_INSTANCE_CAPACITY && gVehicleDefCount > 0; i++)
        SpawnVehicleInstance(&gVehicleDefs[i % gVehicleDefCount], VEK_SetMatrixIdentity());
    gFrameFactor = 1.0f;
    for (auto _ : state) {
        state.PauseTiming();
        place();
        state.ResumeTiming();
        for (int frame = 0; frame < 60; frame++) {
            gGameTimeMs += 17;
            UpdateVehicleInstances();
            VEK_PHYSICS_WORLD->stepSimulation(0.5f / 60.0f, 0, 1.0f / 60.0f);
            VEK_PHYSICS_WORLD->stepSimulation(0.5f / 60.0f, 0, 1.0f / 60.0f);
        }
    }
    state.counters["helicopters"] = gVehicleInstanceCount;
}
BENCHMARK(BM_HelicoptersFlyingOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
