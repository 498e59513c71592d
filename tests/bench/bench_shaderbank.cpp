// Building the whole shader bank (82 programs, the deferred-lighting ones and
// the uniform set-up) as start-up does it, in a real window. Run it with
// MESA_SHADER_CACHE_DISABLE=true for a first start without the driver's cache.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <memory>

#include "gl_test_window.h"
#include "log.h"
#include "shader_bank.h"
#include "test_util.h"

namespace {

void BM_LoadAllShaders(benchmark::State& state)
{
    vektest::TempDir user;
    gUserFolder = user.path();
    vektest::MakeDirs(user.path() + "/RFL");
    if (chdir(vektest::SourceDir().c_str()) != 0) {
        state.SkipWithError("no source folder");
        return;
    }
    // Argument 1: the window has its second context, which takes part in the build.
    auto window = std::make_unique<vektest::GlTestWindow>(64, 64, state.range(0) ? 128u : 0u);
    if (!window->ok() || !window->glewReady()) {
        state.SkipWithError("no GL window");
        return;
    }
    for (auto _ : state) {
        LoadAllShaders();
        state.PauseTiming();
        FreeAllShaders();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAllShaders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
