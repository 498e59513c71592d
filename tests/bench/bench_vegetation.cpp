// Trees and grass over a grid of the level's size (1000 x 1000 cells of 25
// units): building the tree list and filing it in the tree grid, writing and
// reading the vegetation cache (the first and later level loads), and the
// periodic culling passes: the grass rebuild (5 Hz), the near-tree update
// (5 Hz) and the billboard rebuild (on a cell change or a turn).
//
// Heights and the forest mask are functions of the position standing in for
// the generated island; the placement query is the height grid, not the
// physics sweeps (bench_physics measures those).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "fast_math.h"
#include "settings.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "trees.h"
#include "vegetation.h"
#include "vek_glutil.h"

namespace {

const int kCells = 1000;
const float kExtent = 25000.0f;

float Height(float x, float z)
{
    const float u = x / kExtent - 0.5f, v = z / kExtent - 0.5f;
    const float land = std::max(0.0f, 0.42f - std::sqrt(u * u + v * v)) / 0.42f;
    return -30.0f + land * (80.0f + 500.0f * (0.5f + 0.5f * std::sin(x * 0.0007f) * std::cos(z * 0.0009f))) +
           8.0f * std::sin(x * 0.013f) * std::sin(z * 0.011f);
}

bool Forest(int c, int r)
{
    return std::sin(c * 0.05f) * std::cos(r * 0.043f) + 0.3f * std::sin(c * 0.31f + r * 0.17f) > 0.2f;
}

// A frustum at (x, z) looking along -z, 60 degrees wide, 6000 deep.
VEK_Frustum ViewFrustum(float x, float z)
{
    VEK_Frustum f;
    const float s = 0.5f, c = 0.8660254f;  // sin and cos of 30 degrees
    auto set = [&](int i, float a, float b, float cc, float px, float pz) {
        f.planes[i][0] = a;
        f.planes[i][1] = b;
        f.planes[i][2] = cc;
        f.planes[i][3] = -(a * px + cc * pz);
    };
    set(VEK_FRUSTUM_RIGHT, -c, 0, -s, x, z);
    set(VEK_FRUSTUM_LEFT, c, 0, -s, x, z);
    set(VEK_FRUSTUM_NEAR, 0, 0, -1, x, z + 1.0f);
    set(VEK_FRUSTUM_FAR, 0, 0, 1, x, z - 6000.0f);
    for (int i : {VEK_FRUSTUM_TOP, VEK_FRUSTUM_BOTTOM}) {
        f.planes[i][0] = f.planes[i][1] = f.planes[i][2] = 0;
        f.planes[i][3] = 1;
    }
    return f;
}

struct Island {
    Island() {
        gTerrain.Create(kExtent, kExtent, kCells, kCells);
        for (int c = 0; c < kCells; c++)
            for (int r = 0; r < kCells + 2; r++) {
                TerrainCell& cell = gTerrain.cells[c][r];
                cell.height = Height(c * 25.0f, r * 25.0f);
                cell.vegetation = Forest(c, r) || cell.height < 300.0f;
                cell.grassFree = 1;
            }
        srand(1);
        PlaceTrees();
        for (int c = 1; c < kCells - 1; c++)
            for (int r = 1; r < kCells - 1; r++) {
                TerrainCell& cell = gTerrain.cells[c][r];
                if (cell.height > 8.0f && cell.vegetation)
                    cell.grassAmount = cell.hasTree ? 300 : 2000;
            }
        InitGrassTables();
    }
    // The tree walk of the level build: three attempts in each forest cell.
    static void PlaceTrees() {
        ClearTrees();
        gTrees.reserve(1500000);
        for (int r = 3; r <= kCells - 3; r++)
            for (int c = 3; c <= kCells - 3; c++) {
                TerrainCell& cell = gTerrain.cells[c][r];
                cell.hasTree = 0;
                if (!(cell.height > 10.0f) || !Forest(c, r) || rand() % 3 == 0)
                    continue;
                for (int k = 0; k < gTreesPerCell; k++) {
                    const float fx = c + (rand() % 400) * 0.0025f, fz = r + (rand() % 400) * 0.0025f;
                    const float h = GetTerrainHeight(fx * 25.0f, fz * 25.0f);
                    if (h > 12.5f) {
                        AppendTree(fx * 25.0f, h - 0.2f, fz * 25.0f, c, r);
                        cell.hasTree = 1;
                    }
                }
            }
        BuildTreeGridForTerrain();
    }
};

Island& TheIsland()
{
    static Island island;
    return island;
}

// The camera over forest and meadow in the island's west, looking north.
const float kCamX = 7000.0f, kCamZ = 12000.0f;

void Look(float x, float z)
{
    gFrustum = ViewFrustum(x, z);
    UpdateTerrainVisibility(x, z, 0.0f);
}

void BM_TreeListAndGrid(benchmark::State& state)
{
    TheIsland();
    for (auto _ : state) {
        srand(1);
        Island::PlaceTrees();
        benchmark::DoNotOptimize(gTrees.data());
    }
    state.counters["trees"] = (double)gTrees.size();
}
BENCHMARK(BM_TreeListAndGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VegetationCacheWriteRead(benchmark::State& state)
{
    TheIsland();
    const std::string path = "/tmp/bench_veg_" + std::to_string(getpid()) + ".data";
    for (auto _ : state) {
        WriteVegetationData(path.c_str());
        benchmark::DoNotOptimize(ReadVegetationData(path.c_str()));
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_VegetationCacheWriteRead)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GrassRebuild(benchmark::State& state)
{
    TheIsland();
    Look(kCamX, kCamZ);
    std::vector<float> nearBlades, farBlades;
    for (auto _ : state) {
        BuildGrassVertices(true, kCamX, kCamZ, &gFrustum, &nearBlades);
        BuildGrassVertices(false, kCamX, kCamZ, &gFrustum, &farBlades);
    }
    state.counters["near_vertices"] = (double)(nearBlades.size() / 4);
    state.counters["far_vertices"] = (double)(farBlades.size() / 4);
}
BENCHMARK(BM_GrassRebuild)->Unit(benchmark::kMillisecond);

void BM_TreeBillboardRebuild(benchmark::State& state)
{
    TheIsland();
    Look(kCamX, kCamZ);
    std::vector<float> positions, texCoords;
    for (auto _ : state)
        BuildTreeBillboards(kCamX, kCamZ, &gFrustum, &positions, &texCoords);
    state.counters["billboards"] = (double)(positions.size() / 16);
}
BENCHMARK(BM_TreeBillboardRebuild)->Unit(benchmark::kMillisecond);

void BM_NearTreeUpdate(benchmark::State& state)
{
    TheIsland();
    Look(kCamX, kCamZ);
    uint32_t now = 0;
    ResetTreeUpdateState();
    for (auto _ : state) {
        now += 200;
        UpdateTreesAt(now, 1.0f, kCamX, kCamZ, &gFrustum, nullptr);
    }
    state.counters["near_trees"] = (double)gNearTrees.size();
}
BENCHMARK(BM_NearTreeUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
