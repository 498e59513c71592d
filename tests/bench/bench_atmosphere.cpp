// The sky's per-frame and five-times-a-second work on the CPU: the cloud cull
// and sort at full cloud cover, the cloud and fog stream packing, the rain
// sheets at full rain, and the 4000 birds (without their uploads).
#include <benchmark/benchmark.h>

#include "birds.h"
#include "camera_state.h"
#include "clouds.h"
#include "fog_banks.h"
#include "rain.h"
#include "terrain_grid.h"
#include "weather_state.h"

namespace {

// Builds the 1000 by 1000 map once per run; heights (7c + 3r) % 900 + 150 run from 150 to 1049,
// strictly between 100 and 1200 on every cell.
void FlatMap()
{
    if (gTerrain.columns == 1000)
        return;
    gTerrain.Clear();
    gTerrain.Create(25000, 25000, 1000, 1000);
    for (int c = 0; c < 1000; c++)
        for (int r = 0; r < 1000; r++)
            gTerrain.cells[c][r].height = (float)((c * 7 + r * 3) % 900) + 150.0f;
}

void BM_CloudCullAndSort(benchmark::State& state) {
    FlatMap();
    srand(1);
    PlaceClouds();
    gCloudiness = 1.0f;
    // The camera stands over the map's centre, 500 up, heading 30.
    gCamera = CameraState{12500, 500, 12500, 30, 0, 0};
    for (auto _ : state) {
        CullAndSortClouds();
        benchmark::DoNotOptimize(gVisibleClouds.count);
    }
    state.counters["visible"] = gVisibleClouds.count;
}
BENCHMARK(BM_CloudCullAndSort);

void BM_CloudAndFogStreams(benchmark::State& state) {
    FlatMap();
    srand(1);
    PlaceClouds();
    PlaceFogPuffs();
    gCloudiness = 1.0f;
    gCamera = CameraState{12500, 500, 12500, 30, 0, 0};
    // Both culls run once before the loop, so only the stream building is timed.
    CullAndSortClouds();
    CullFogPuffs();
    for (auto _ : state) {
        BuildCloudBuffers();
        UpdateFogPuffs();
        benchmark::DoNotOptimize(gCloudBuffers.a.data());
    }
    state.counters["vertices"] = gCloudBuffers.vertexCount + gFogBuffers.vertexCount;
}
BENCHMARK(BM_CloudAndFogStreams);

void BM_RainFrame(benchmark::State& state) {
    FlatMap();
    srand(1);
    PlaceRainDrops();
    gRainAmount = 1.0f;
    gCamera = CameraState{12500, 500, 12500, 30, 0, 0};
    // The cull runs once; the loop times the move and the sheets built over that one visible set.
    CullRainDrops();
    for (auto _ : state) {
        MoveRainDrops();
        BuildRainBuffers();
        benchmark::DoNotOptimize(gRainBuffers.positions.data());
    }
    // Four vertices make one sheet.
    state.counters["sheets"] = gRainBuffers.vertexCount / 4;
}
BENCHMARK(BM_RainFrame);

void BM_BirdsFrame(benchmark::State& state) {
    FlatMap();
    srand(1);
    PlaceBirds();
    for (auto _ : state) {
        // Only the update is timed; the birds are placed once before the loop.
        UpdateBirds();
        benchmark::DoNotOptimize(gBirdBuffers.positions.data());
    }
}
BENCHMARK(BM_BirdsFrame);

}  // namespace
