// Whole frames of the game view on llvmpipe: a small generated island (the
// surfaces and the sky of the content generator, one flat island model) in a
// 320 x 180 window, the camera circling the island at a fixed height. Reports
// frames per second at graphics levels 0 and 2.
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "atmosphere.h"
#include "atmosphere_common.h"
#include "camera_state.h"
#include "contentgen.h"
#include "day_lighting.h"
#include "demo_flight.h"
#include "frame_renderer.h"
#include "game_hooks.h"
#include "gl_test_window.h"
#include "island_draw_start.h"
#include "log.h"
#include "profiler.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "shader_bank.h"
#include "startup.h"
#include "shadow_cascade_config.h"
#include "sky_dome.h"
#include "terrain_draw.h"
#include "terrain_grid.h"
#include "test_util.h"
#include "trees.h"
#include "vegetation.h"
#include "vek_image.h"
#include "vek_model.h"
#include "vek_model_options.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"
#include "water_surface.h"
#include "vek_window.h"
#include "weather_state.h"
#include "world_effects.h"
#include "world_render_state.h"
#include "../frame/flat_island.h"

namespace {

// Generates content into a temporary directory and changes into it. The previous working directory
// is restored at the end.
void BM_RenderFrame(benchmark::State& state)
{
    const int w = 320, h = 180;
    vektest::TempDir run;
    char cwd[4096];
    // If getcwd fails, "." is the directory returned to at the end.
    const std::string old = getcwd(cwd, sizeof cwd) ? cwd : ".";
    std::error_code ec;
    // This return comes before any chdir, so there is no directory to restore.
    if (!contentgen::RunSteps(run.path(), {"surfaces", "atmosphere"})) {
        state.SkipWithError("no content");
        return;
    }
    // A copy failure is left in ec and rejected together with a failed chdir.
    std::filesystem::copy(std::string(VEK_SOURCE_DIR) + "/shader", run.path() + "/shader", ec);
    if (ec || chdir(run.path().c_str()) != 0) {
        state.SkipWithError("no shaders");
        return;
    }
    vektest::MakeDirs(run.path() + "/user/RFL");
    gUserFolder = run.path() + "/user";
    {
        auto window = std::make_unique<vektest::GlTestWindow>(w, h);
        if (!window->ok() || !window->glewReady()) {
            state.SkipWithError("no GL window");
            return;
        }
        VEK_SetImageInvertAlpha(true);
        VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME] = 1;
        VEK_CreateTextureCache();
        gScreenWidth = w;
        gScreenHeight = h;
        InitGLState(w, h);
        glCullFace(GL_FRONT);
        glEnable(GL_CULL_FACE);
        LoadAllShaders();
        gFboSupported = 1;
        StartWorldRendering();
        gTerrain.Create(25000.0f, 25000.0f, 100, 100);
        BuildWaterPlane();
        VEK_Ms3d_model island;
        MakeFlatIsland("gfx/island.ms3d", 800.0f, 0.0f, &island);
        VEK_MODEL_OPTIONS.useVbo = 1;
        gTerrainDrawSet = TerrainDrawSet{&island, nullptr, nullptr, nullptr, nullptr, 0};
        gApplyCameraViewSeam = ApplyCameraStateView;
        // The level comes from the benchmark's argument, 0 or 2; shadows are on only above 0.
        gGraphicsLevel = (int32_t)state.range(0);
        gShadowsEnabled = gGraphicsLevel > 0;
        gDarkness = 0.0f;
        gCloudiness = 0.2f;
        gFrameFactor = 1.0f;
        gLightPosition[0] = 20000, gLightPosition[1] = 30000, gLightPosition[2] = -40000, gLightPosition[3] = 1;
        UpdateSkyShade();
        InitProfilerClock();
        int frame = 0;
        for (auto _ : state) {
            // The angle grows by 0.01 rad per frame and wraps after 628 frames, about 2π. It is
            // converted to degrees for the heading, while the camera moves on a 1500 m radius at
            // 300 m height.
            const float a = 0.01f * (float)(frame++ % 628);
            gCamera = CameraState{1500.0f * std::sin(a), 300.0f, 1500.0f * std::cos(a), a * 57.29578f, 12.0f, 0};
            BeginProfilerFrame();
            RenderFrame();
            VEK_SwapGLBuffers();
        }
        glFinish();
        // kIsRate divides the iteration count by the elapsed time, giving frames per second.
        state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
        // Teardown undoes the setup roughly in reverse order.
        gApplyCameraViewSeam = nullptr;
        gTerrainDrawSet = TerrainDrawSet{};
        VEK_FreeModel(&island);
        gTerrain.Clear();
        StopWorldRendering();
        FreeAllShaders();
        VEK_DestroyTextureCache();
    }
    if (chdir(old.c_str()) != 0)
        state.SkipWithError("cannot go back");
}
// Wall-clock time is used instead of CPU time, with each argument run for at least 3 s.
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
