// A full pool of 20 generated rescue boats on flat water, every engine
// running with the player at the wheel: one frame of the ship update
// (aboard and engine keys, the engine loop, the wake, the flight model and
// the float) per iteration, the wake rings pruned as the frame does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "camera_state.h"
#include "contentgen.h"
#include "day_lighting.h"
#include "game_clock.h"
#include "gl_test_window.h"
#include "ship_instance.h"
#include "test_util.h"
#include "vek_physics.h"
#include "vek_texture_cache.h"
#include "water_decals.h"
#include "water_surface.h"

namespace {

void BM_UpdateShips(benchmark::State& state)
{
    static vektest::TempDir content;
    static const bool generated = contentgen::RunSteps(content.path(), {"ships"});
    vektest::GlTestWindow window(32, 32);
    if (!generated || !window.ok() || !CreatePhysicsWorld()) {
        state.SkipWithError("no content, window or physics world");
        return;
    }
    VEK_CreateTextureCache();
    const float level[4] = {0, 180, 180, 1};
    LoadShipDef(&gShipDefs[0], content.file("models/ships/ship00").c_str(), 2000.0f, 8, level);
    gShipDefCount = 1;
    AllocShipInstances(SHIP_INSTANCE_CAPACITY);
    gCamera.x = gCamera.z = 100.0f;
    ResetWaterGrid();
    for (int i = 0; i < SHIP_INSTANCE_CAPACITY; i++) {
        VEK_Matrix m = VEK_MakeRotationY(0.3f * i);
        m[12] = 40.0f + 30.0f * (i % 5);
        m[14] = 40.0f + 30.0f * (i / 5);
        CreateShip(&gShipDefs[0], m);
        gShipInstances[i].driver = 0;
        gShipInstances[i].engineOn = 1;
    }
    gFrameFactor = 1.0f;
    gPaused = 0;
    for (auto _ : state) {
        gGameTimeMs += 17;
        UpdateShips();
        UpdateWaterDecals();
    }
    state.counters["ships"] = gShipInstanceCount;
    FreeShipInstances();
    FreeShipDefs();
    gWaterDecals.clear();
    VEK_DestroyPhysicsWorld();
    VEK_DestroyTextureCache();
}
BENCHMARK(BM_UpdateShips)->Unit(benchmark::kMicrosecond);

}  // namespace
