// Loading a 50,000-triangle MilkShape 3D model (shared vertices, four groups
// with materials and material files) against a plain read of the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_util.h"
#include "vek_model.h"

namespace {

struct BenchModel {
    vektest::TempDir dir;
    std::string path;

    BenchModel() {
        const int qx = 250, qy = 100;  // 25,000 quads = 50,000 triangles over 25,351 vertices
        // 251 x 101 vertices and two triangles for each of the 25,000 quads.
        const uint32_t vertices = (qx + 1) * (qy + 1), triangles = qx * qy * 2;
        VEK_Ms3d_model m;
        // Room is made for the four groups and four materials that are filled in below, by index 0
        // to 3.
        VEK_AllocateModel(&m, vertices, triangles, 4, 4, 0);
        for (int y = 0; y <= qy; y++)
            for (int x = 0; x <= qx; x++) {
                VEK_ModelVertex& v = m.vertices[y * (qx + 1) + x];
                v.position[0] = (float)x;
                v.position[2] = (float)y;
                // A small ripple of 0 to 0.4: for x = 1, y = 0, (7 + 0) % 5 = 2 gives 0.2; for x =
                // 1, y = 1, 10 % 5 = 0 gives 0.
                v.position[1] = (float)((x * 7 + y * 3) % 5) * 0.1f;
            }
        std::vector<uint32_t> groups[4];
        uint32_t t = 0;
        for (int y = 0; y < qy; y++)
            for (int x = 0; x < qx; x++) {
                // a is the corner at (x, y), b the next one along x, c the one in the next row and
                // d the one diagonal to a.
                const uint32_t a = y * (qx + 1) + x, b = a + 1, c = a + qx + 1, d = c + 1;
                const uint32_t corners[2][3] = {{a, c, b}, {b, c, d}};
                for (const auto& tri : corners) {
                    VEK_ModelTriangle& tr = m.triangles[t];
                    for (int k = 0; k < 3; k++) {
                        tr.vertexIndices[k] = tri[k];
                        tr.normals[k][1] = 1.0f;
                        // Texture coordinates run from 0 to 1 over the whole ground, taken from
                        // the grid position.
                        tr.s[k] = m.vertices[tri[k]].position[0] / qx;
                        tr.t[k] = m.vertices[tri[k]].position[2] / qy;
                    }
                    // (y * 4) / qy puts rows 0 to 24 in group 0, 25 to 49 in group 1 and so on, so
                    // each group gets 25 rows or 12,500 triangles.
                    groups[(y * 4) / qy].push_back(t++);
                }
            }
        vektest::MakeDirs(dir.file("material"));
        for (int g = 0; g < 4; g++) {
            const std::string name = "ground" + std::to_string(g);
            VEK_SetMaterialName(&m, g, name.c_str());
            VEK_SetMaterialTextureName(&m, g, 0, (name + ".dds").c_str());
            VEK_SetGroupTriangles(&m, g, name.c_str(), groups[g].data(), (uint32_t)groups[g].size(), g);
            // One material file per group, beside the model under material/, so loading also reads
            // these.
            vektest::WriteBytes(dir.file("material/" + name + ".txt"),
                                std::string("#mask\r\n#AlphaRef 0.4\r\n#TextureUnit2 detail.dds\r\n"));
        }
        // The model is finished only after all groups and materials are set, and before it is
        // saved.
        VEK_FinishModel(&m);
        path = dir.file("terrain.ms3d");
        // A failed save is only logged; BM_LoadMs3dModel then reports it through its
        // triangle-count check.
        if (!VEK_SaveMs3dFile(&m, path.c_str())) std::fprintf(stderr, "bench_model: cannot write %s\n", path.c_str());
    }
};

BenchModel& Model() {
    static BenchModel model;
    return model;
}

void BM_LoadMs3dModel(benchmark::State& state) {
    const std::string& path = Model().path;
    // Settings are fixed once before the timed loop, so only the load itself is timed.
    VEK_InitModelSettings(0);
    VEK_SetLodLoading(0);
    for (auto _ : state) {
        VEK_Ms3d_model m;
        VEK_LoadModel(&m, path.c_str(), 1);
        benchmark::DoNotOptimize(m.groups);
        // 50,000 is the count written by BenchModel, so any other count means the file did not
        // load as built.
        if (m.triangleCount != 50000) state.SkipWithError("model did not load");
    }
}
BENCHMARK(BM_LoadMs3dModel)->Unit(benchmark::kMillisecond);

void BM_ReadMs3dFileBytes(benchmark::State& state) {
    const std::string& path = Model().path;
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
            state.SkipWithError("no file");
            break;
        }
        std::fseek(f, 0, SEEK_END);
        // The vector is sized from the file length and zero-filled, and that fill is part of the
        // timed read.
        std::vector<uint8_t> bytes((size_t)std::ftell(f));
        std::fseek(f, 0, SEEK_SET);
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadMs3dFileBytes)->Unit(benchmark::kMillisecond);

}  // namespace
