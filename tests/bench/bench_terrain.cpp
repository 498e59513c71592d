// Loading the generated island terrain (the engine model file, read and
// prepared for drawing on the CPU path) against a plain read of the same
// file's bytes and against inflating it without parsing.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "contentgen.h"
#include "test_util.h"
#include "vek_model.h"

namespace {

// Built once and shared by all three benchmarks; ok is false when the terrain step fails, and path
// is set either way, so every benchmark checks ok before touching the file.
struct GeneratedTerrain {
    vektest::TempDir dir;
    std::string path;
    bool ok;
    GeneratedTerrain() {
        ok = contentgen::RunSteps(dir.path(), {"terrain"});
        path = dir.file("models/map/orvik2_teren.g3d");
    }
};

const GeneratedTerrain& Terrain() {
    // A function-local static, so generation runs on the first call only and always before any
    // timed loop starts.
    static GeneratedTerrain t;
    return t;
}

void BM_LoadTerrainModel(benchmark::State& state) {
    const GeneratedTerrain& t = Terrain();
    if (!t.ok) {
        state.SkipWithError("terrain not generated");
        return;
    }
    // Configured once, outside the timed loop, so every iteration loads under the same settings.
    VEK_InitModelSettings(0);
    VEK_SetLodLoading(0);
    for (auto _ : state) {
        // A fresh model each iteration, so its destruction is timed along with the load.
        VEK_Ms3d_model m;
        if (!VEK_LoadModelBinary(&m, t.path.c_str(), 0)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(m.triangleCount);
    }
    // Throughput uses the file's size on disk, read after the loop so that this extra read is not
    // timed.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)vektest::ReadBytes(t.path).size());
}
BENCHMARK(BM_LoadTerrainModel)->Unit(benchmark::kMillisecond);

void BM_ReadTerrainBytes(benchmark::State& state) {
    const GeneratedTerrain& t = Terrain();
    if (!t.ok) {
        state.SkipWithError("terrain not generated");
        return;
    }
    // Kept from the last iteration; it stays 0 if the first open fails, which reports zero bytes.
    size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        FILE* f = std::fopen(t.path.c_str(), "rb");
        if (!f) {
            state.SkipWithError("open failed");
            break;
        }
        // Read in 64 KiB pieces and appended, so vector growth is part of the measured cost.
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)size);
}
BENCHMARK(BM_ReadTerrainBytes)->Unit(benchmark::kMillisecond);

void BM_InflateTerrainBytes(benchmark::State& state) {
    const GeneratedTerrain& t = Terrain();
    if (!t.ok) {
        state.SkipWithError("terrain not generated");
        return;
    }
    for (auto _ : state) {
        // gzread yields the inflated bytes; no bytes processed is set here, so only time is
        // reported.
        gzFile f = gzopen(t.path.c_str(), "rb");
        if (!f) {
            state.SkipWithError("open failed");
            break;
        }
        std::vector<uint8_t> out;
        uint8_t chunk[65536];
        int n;
        while ((n = gzread(f, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + n);
        gzclose(f);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_InflateTerrainBytes)->Unit(benchmark::kMillisecond);

}  // namespace
