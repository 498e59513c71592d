// Soft bodies from models, collision caches and shattering.
#include <benchmark/benchmark.h>

#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vek_collision_cache.h"
#include "vek_model.h"
#include "vek_physics.h"
#include "vek_shatter.h"
#include "vek_softbody.h"

namespace {

// n x n quads over (n + 1)^2 shared vertices.
void Cloth(VEK_Ms3d_model* m, int n) {
    // Vertices lie on the plane y = 0, one unit apart; n = 99 gives 100 x 100 = 10,000 vertices
    // and 19,602 triangles.
    const int side = n + 1;
    VEK_AllocateModel(m, (uint32_t)(side * side), (uint32_t)(2 * n * n), 1, 1, 0);
    for (int z = 0; z < side; z++)
        for (int x = 0; x < side; x++) {
            float* p = m->vertices[z * side + x].position;
            p[0] = (float)x, p[1] = 0, p[2] = (float)z;
        }
    std::vector<uint32_t> list;
    uint32_t t = 0;
    for (int z = 0; z < n; z++)
        for (int x = 0; x < n; x++) {
            const uint32_t a = z * side + x, b = a + 1, c = a + side, d = c + 1;
            // Same corner naming and winding as the ground in bench_model: a, its neighbour b, c
            // one row on and d diagonal.
            const uint32_t tris[2][3] = {{a, c, b}, {b, c, d}};
            for (auto& tri : tris) {
                for (int k = 0; k < 3; k++) m->triangles[t].vertexIndices[k] = tri[k];
                list.push_back(t++);
            }
        }
    // All triangles go into one group.
    VEK_SetGroupTriangles(m, 0, "cloth", list.data(), (uint32_t)list.size(), 0);
    VEK_FinishModel(m);
}

// Members are built in the order declared, so the dispatcher gets its configuration and the world
// all its parts already constructed; they are torn down in reverse.
struct Worlds {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btSoftBodyWorldInfo info;
    Worlds() {
        info.m_broadphase = &broadphase;
        info.m_dispatcher = &dispatcher;
        // The soft-body info points at this world's broadphase and dispatcher, and its sparse
        // distance field is initialised before any soft body uses it.
        info.m_sparsesdf.Initialize();
    }
};

VEK_Matrix Identity() {
    VEK_Matrix m;
    const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; i++) m.m[i] = id[i];
    return m;
}

// Soft body from a cloth of 10,000 vertices (99 x 99 quads).
void BM_SoftBodyFromModel(benchmark::State& state) {
    VEK_Ms3d_model model;
    // The range argument is n, the quads per side.
    Cloth(&model, (int)state.range(0));
    Worlds w;
    for (auto _ : state) {
        VEK_SoftBodyDrawable d;
        VEK_CreateSoftBodyDrawable(&d, &w.world, &w.info, &model, 1, Identity(), false, btVector3(1, 1, 1));
        benchmark::DoNotOptimize(d.softBody);
    }
    // The count is read back from the model, so it reports the vertices actually built.
    state.counters["vertices"] = (double)VEK_GetVertexCount(&model);
}
BENCHMARK(BM_SoftBodyFromModel)->Arg(99)->Unit(benchmark::kMillisecond);

// A triangle-mesh cache of a 200 x 200 quad ground: checked and imported.
void BM_LoadMeshCache(benchmark::State& state) {
    VEK_Ms3d_model model;
    // 200 x 200 quads give 80,000 triangles, copied one by one into a Bullet mesh.
    Cloth(&model, 200);
    btTriangleMesh mesh(true, true);
    for (uint32_t t = 0; t < VEK_GetTriangleCount(&model); t++) {
        btVector3 v[3];
        for (int k = 0; k < 3; k++) {
            float p[3];
            VEK_GetVertexPosition(&model, VEK_GetTriangleVertexIndex(&model, t, k), p);
            v[k].setValue(p[0], p[1], p[2]);
        }
        mesh.addTriangle(v[0], v[1], v[2], false);
    }
    btBvhTriangleMeshShape shape(&mesh, true, true);
    // The process id in the name keeps runs of the benchmark from sharing one file.
    const std::string file = "/tmp/vek_bench_mesh_" + std::to_string((long)getpid()) + ".bullet";
    if (!VEK_SaveCollisionCache(&shape, file.c_str(), 0)) {
        state.SkipWithError("cache not written");
        return;
    }
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        bytes.resize((size_t)std::ftell(f));
        std::fseek(f, 0, SEEK_SET);
        // The second resize trims the buffer to what fread returned; if the file cannot be opened,
        // the buffer stays empty.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    for (auto _ : state) {
        // Argument 0 times only the check on the bytes in memory; argument 1 times a full load
        // from the file.
        if (state.range(0) == 0) {
            // The guard alone.
            benchmark::DoNotOptimize(VEK_CheckCollisionCache(bytes.data(), bytes.size(), nullptr));
            continue;
        }
        btStridingMeshInterface* data = nullptr;
        btCollisionShape* loaded = VEK_LoadCollisionCacheWithData(file.c_str(), &data);
        benchmark::DoNotOptimize(loaded);
        // The shape and its mesh data are both deleted each iteration, so memory does not grow
        // with the iteration count.
        delete loaded;
        delete data;
    }
    state.counters["bytes"] = (double)bytes.size();
    // The cache file is removed once the benchmark ends.
    std::remove(file.c_str());
}
BENCHMARK(BM_LoadMeshCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A box shattered into n shards.
void BM_VoronoiShatter(benchmark::State& state) {
    Worlds w;
    btAlignedObjectArray<btVector3> sites;
    // A fixed seed gives the same sites, and so the same shards, every run.
    uint32_t seed = 12345;
    auto next = [&]() {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the seed scaled to [0, 1) and shifted to [-0.5, 0.5); doubled below,
        // the sites fall inside the box from -1 to 1.
        return (float)(seed >> 8) / (float)(1 << 24) - 0.5f;
    };
    for (int i = 0; i < state.range(0); i++) sites.push_back(btVector3(next() * 2, next() * 2, next() * 2));
    for (auto _ : state) {
        VEK_VoronoiShatter(&w.world, sites, btVector3(-1, -1, -1), btVector3(1, 1, 1), btQuaternion::getIdentity(),
                           btVector3(0, 0, 0), 1);
        state.PauseTiming();
        // Releasing the shards is paused out of the timing, so only the shatter itself is
        // measured.
        VEK_ReleaseShatterShards(&w.world);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VoronoiShatter)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
