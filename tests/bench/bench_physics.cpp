// Rays and sphere sweeps against a ground of the level's size: 25000 x 25000
// units in 1000 x 1000 squares (two million triangles in one BVH mesh with
// the terrain's flags 0x1800), the questions the level load asks millions of
// times for its height grid and its tree and grass caches.
//
// The generated terrain model is not read here: the mesh is a height field
// of the same extent and resolution, built in place.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "terrain_grid.h"
#include "vek_physics.h"

namespace {

const int kSquares = 1000;
const float kExtent = 25000.0f;

float Height(float x, float z) {
    return 120.0f * std::sin(x * 0.00031f) * std::cos(z * 0.00027f) + 35.0f * std::sin(x * 0.0021f + z * 0.0017f) +
           6.0f * std::sin(x * 0.013f) * std::sin(z * 0.011f);
}

struct BenchGround {
    btTriangleMesh* mesh = nullptr;
    VEK_PhysicObject* ground = nullptr;
    uint32_t seed = 12345;

    BenchGround() {
        CreatePhysicsWorld();
        mesh = new btTriangleMesh(true, true);
        const float s = kExtent / kSquares;
        std::vector<btVector3> row((size_t)(kSquares + 1) * (kSquares + 1));
        for (int i = 0; i <= kSquares; i++)
            for (int j = 0; j <= kSquares; j++)
                row[(size_t)i * (kSquares + 1) + j] = btVector3(i * s, Height(i * s, j * s), j * s);
        auto at = [&](int i, int j) { return row[(size_t)i * (kSquares + 1) + j]; };
        for (int i = 0; i < kSquares; i++)
            for (int j = 0; j < kSquares; j++) {
                mesh->addTriangle(at(i, j), at(i, j + 1), at(i + 1, j + 1), false);
                mesh->addTriangle(at(i, j), at(i + 1, j + 1), at(i + 1, j), false);
            }
        VEK_Matrix identity = VEK_SetMatrixIdentity();
        ground = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBvhTriangleMeshShape(mesh, true, true), 0.0f,
                                                 identity);
        ground->childShapes.push_back(mesh);  // released with the object
        ground->body->setCollisionFlags(ground->body->getCollisionFlags() | VEK_CF_GROUND | VEK_CF_TERRAIN);
        VEK_PHYSICS_WORLD->stepSimulation(0.1f, 1, 1.0f / 60.0f);
    }
    ~BenchGround() {
        delete ground;
        VEK_DestroyPhysicsWorld();
    }
    // A point inside the map, from a fixed sequence.
    float Next() {
        seed = seed * 1664525u + 1013904223u;
        return (float)(seed >> 8) / 16777216.0f * (kExtent - 2.0f) + 1.0f;
    }
};

BenchGround& Ground() {
    static BenchGround ground;
    return ground;
}

// The height grid's and the tree cache's ray: only ground counts (0x800).
void BM_GroundRay(benchmark::State& state) {
    BenchGround& g = Ground();
    int hits = 0;
    for (auto _ : state) {
        const float x = g.Next(), z = g.Next();
        btVector3 p, n;
        hits += VEK_CastRayRequired(VEK_PHYSICS_WORLD, btVector3(x, 100000, z), btVector3(x, -100000, z), 0x800,
                                    nullptr, &p, &n) != nullptr;
    }
    if (hits != (int)state.iterations()) state.SkipWithError("a ground ray missed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroundRay);

// The game's ground-height ray (skips 0x404), as GetGroundHeight casts it.
void BM_GameRay(benchmark::State& state) {
    BenchGround& g = Ground();
    for (auto _ : state) {
        const float x = g.Next(), z = g.Next();
        btVector3 p, n;
        benchmark::DoNotOptimize(VEK_CastRay(VEK_PHYSICS_WORLD, btVector3(x, 100000, z), btVector3(x, -100000, z),
                                             0x404, nullptr, &p, &n));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameRay);

// A short camera-style ray: 50 units down from 20 above the ground.
void BM_ShortRay(benchmark::State& state) {
    BenchGround& g = Ground();
    for (auto _ : state) {
        const float x = g.Next(), z = g.Next();
        const float y = Height(x, z) + 20.0f;
        btVector3 p, n;
        benchmark::DoNotOptimize(
            VEK_CastRay(VEK_PHYSICS_WORLD, btVector3(x, y, z), btVector3(x, y - 50, z), 0x404, nullptr, &p, &n));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShortRay);

// Sphere sweeps down the whole column: radius 0.5 onto the terrain (mask 0),
// and the vegetation's radius-10 sweep that passes the terrain (mask 0x1000)
// and so reaches the bottom of the column.
void BM_SphereSweep(benchmark::State& state) {
    BenchGround& g = Ground();
    const float radius = state.range(0) / 10.0f;
    const int mask = (int)state.range(1);
    for (auto _ : state) {
        const float x = g.Next(), z = g.Next();
        btVector3 out;
        benchmark::DoNotOptimize(VEK_SweepSphere(VEK_PHYSICS_WORLD, btVector3(x, 100000, z), btVector3(x, -100000, z),
                                                 radius, mask, nullptr, &out));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SphereSweep)->Args({5, 0})->Args({100, 0})->Args({100, 0x1000});

// A short sweep: a camera sphere of 0.5 over 50 units towards the ground.
void BM_ShortSweep(benchmark::State& state) {
    BenchGround& g = Ground();
    for (auto _ : state) {
        const float x = g.Next(), z = g.Next();
        const float y = Height(x, z) + 20.0f;
        btVector3 out;
        benchmark::DoNotOptimize(VEK_SweepSphere(VEK_PHYSICS_WORLD, btVector3(x, y, z), btVector3(x + 10, y - 50, z),
                                                 0.5f, 0x404, nullptr, &out));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShortSweep);

// The height grid of a level: a 100 x 100 corner of the 1000 x 1000 grid per
// iteration (10,000 ground rays), through SampleTerrainHeights.
void BM_SampleTerrainHeights(benchmark::State& state) {
    Ground();
    VEK_TerrainData grid;
    grid.Create(kExtent / 10, kExtent / 10, 100, 100);
    for (auto _ : state) SampleTerrainHeights(&grid, 0x800);
    state.SetItemsProcessed(state.iterations() * 100 * 100);
}
BENCHMARK(BM_SampleTerrainHeights)->Unit(benchmark::kMillisecond);

}  // namespace
