// The ground vehicles' frame update: 20 generated cars (estate cars and fire
// trucks) on the demo terrain's road by the rescue base, one of them driven
// with the throttle held. Only UpdateCars is timed; the world's two half
// steps follow untimed, as in the game frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "../vehicles/demo_cars.h"
#include "active_vehicle.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "game_clock.h"
#include "game_hooks.h"
#include "input_manager.h"
#include "player_state.h"
#include "test_util.h"
#include "vek_actionmap.h"
#include "vek_keys.h"
#include "vek_physics.h"
#include "vek_physics_body.h"

namespace {

void BM_UpdateCars20OnDemoTerrain(benchmark::State& state)
{
    vektest::TempDir dir;
    if (!CreatePhysicsWorld()) {
        state.SkipWithError("no physics world");
        return;
    }
    {
        demotest::DemoBase demo(dir.path());
        if (!demo.ok) {
            state.SkipWithError("no demo content");
            VEK_DestroyPhysicsWorld();
            return;
        }
        // The keyboard column with the default keys; W is the throttle.
        gInputManager = new VEK_ActionMap(INPUT_ACTION_COUNT, 1);
        for (int32_t a = 0; a < INPUT_ACTION_COUNT; ++a)
            VEK_SetActionReader(gInputManager, a, INPUT_COLUMN_KEYBOARD, ReadKeyboardAction);
        ResetActionBindings();
        VEK_KeysReset();
        gFrameFactor = 1.0f;
        gGameTimeMs = 100000;
        gCrashHooks = {};
        gPlayerOnFoot = 0;
        ClearControlledVehicles();
        AllocCarInstances(CAR_INSTANCE_CAPACITY);
        for (int i = 0; i < CAR_INSTANCE_CAPACITY; i++)
            CreateCar(&gCarDefs[i % 2], demo.OnRoad(-12.0f * (float)i, 2.5f));
        for (int i = 0; i < gCarInstanceCount; i++) PlaceCarOnGround(&gCarInstances[i], 1);
        auto halfSteps = [] {
            VEK_PHYSICS_WORLD->stepSimulation(1.0f / 120.0f, 0, 1.0f / 60.0f);
            VEK_PHYSICS_WORLD->stepSimulation(1.0f / 120.0f, 0, 1.0f / 60.0f);
            gGameTimeMs += 16;
        };
        for (int k = 0; k < 60; k++) {
            UpdateCars();
            halfSteps();
        }
        CarInstance* driven = &gCarInstances[0];
        const VEK_Matrix start = driven->spawnMatrix;
        auto drive = [&] {
            VEK_SetBodyTransform(CarBody(driven), start);
            PlaceCarOnGround(driven, 1);
            driven->driver = 0;
            driven->engineOn = 1;
            driven->engineVolume = 1.0f;
            gControlledCar = 0;
            gActiveCar = driven;
        };
        drive();
        VEK_KEY_DOWN[87] = 1;
        int frames = 0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            UpdateCars();
            const auto t1 = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
            halfSteps();
            if (++frames % 600 == 0)
                drive();  // back to the start every ten seconds, before the road runs out
        }
        VEK_KEY_DOWN[87] = 0;
        state.SetItemsProcessed(state.iterations());
        state.SetLabel("items = UpdateCars calls (20 cars, one driven)");
        FreeCarInstances();
        ClearControlledVehicles();
        delete gInputManager;
        gInputManager = nullptr;
    }
    VEK_DestroyPhysicsWorld();
}
BENCHMARK(BM_UpdateCars20OnDemoTerrain)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
