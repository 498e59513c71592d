// Per-frame cost of the world effects with every pool full: the water
// particles (list, update, stream build) and the flame and spark containers
// (update, camera-facing turn, stream build). No GL: the streams are built in
// memory, which is the work the frame does before its uploads.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "camera_state.h"
#include "day_lighting.h"
#include "fire_effects.h"
#include "water_particles.h"
#include "wind.h"

namespace {

void BM_WaterParticleFrameFullPool(benchmark::State& state)
{
    srand(1);
    ClearWaterParticles();
    gFrameFactor = 1.0f;
    gWind.heading = 200.0f;
    gWind.strength = 0.8f;
    for (int i = 0; i < WATER_PARTICLE_CAPACITY; ++i)
        SpawnWaterParticle(i % 32, (float)(i % 100), 500.0f + (float)(i % 37), (float)(i / 100), 2.0f, 1e9f,
                           (float)(i % 360), 10.0f, 0.001f, 0.1f, 1.0f);
    for (auto _ : state) {
        CollectWaterParticles();
        UpdateWaterParticles();
        FillWaterParticleBuffers();
        benchmark::DoNotOptimize(WaterParticleStreamA());
    }
    state.counters["particles"] = gLiveWaterParticles.count;
    ClearWaterParticles();
}
BENCHMARK(BM_WaterParticleFrameFullPool)->Unit(benchmark::kMicrosecond);

void BM_FlameSpriteFrameFullPool(benchmark::State& state)
{
    srand(2);
    CreateParticleContainers();
    gFrameFactor = 1.0f;
    gCamera = {0, 20, 60, 0, 0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        while (gSpriteParticles->sprites.size() < VEK_PARTICLE_CAPACITY)
            SpawnFlameSprite(0, 0, 0, 0, (int32_t)(gSpriteParticles->sprites.size() % 8), 1.0f, 2.0f);
        state.ResumeTiming();
        VEK_UpdateSprites(gSpriteParticles);
        VEK_FillSpriteBuffers(gSpriteParticles);
        benchmark::DoNotOptimize(gSpriteParticles->positions.data());
    }
    state.counters["sprites"] = gSpriteParticles->count;
    FreeParticleEffects();
}
BENCHMARK(BM_FlameSpriteFrameFullPool)->Unit(benchmark::kMicrosecond);

void BM_SparkFrameFullPool(benchmark::State& state)
{
    srand(3);
    CreateParticleContainers();
    gFrameFactor = 1.0f;
    for (auto _ : state) {
        state.PauseTiming();
        SpawnSparks(0, 10, 0, 1, VEK_PARTICLE_CAPACITY - (int32_t)gLineParticles->particles.size());
        state.ResumeTiming();
        VEK_UpdateLineParticles(gLineParticles);
        VEK_FillLineParticleBuffers(gLineParticles);
        benchmark::DoNotOptimize(gLineParticles->positions.data());
    }
    state.counters["sparks"] = gLineParticles->count;
    FreeParticleEffects();
}
BENCHMARK(BM_SparkFrameFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace
