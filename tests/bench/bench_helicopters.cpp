// A level's helicopter share, warm: the model list's five "#h_model" lines
// release and load the five generated helicopter types again (models, their
// textures through the cache, doors, seats, hoists, flight parameters), as
// every level load after the first does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "contentgen.h"
#include "gl_test_window.h"
#include "log.h"
#include "model_lists.h"
#include "test_util.h"
#include "vehicle_def.h"
#include "vek_model_options.h"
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

}  // namespace
