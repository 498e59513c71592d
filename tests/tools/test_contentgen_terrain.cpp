// The generated terrain read back through the engine model reader: extent,
// groups and materials, and a shape the level's placement rules can use
// (sea, beaches, meadows and forest ground, hills under the ceiling).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "contentgen.h"
#include "test_util.h"
#include "vek_image.h"
#include "vek_model.h"

namespace {

const int kVerts = 251;  // ground grid, 100 m apart
const float kSpacing = 100.0f;

class Terrain : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new vektest::TempDir();
        generated_ = contentgen::RunSteps(dir_->path(), {"terrain"});
        VEK_InitModelSettings(0);
        model_ = new VEK_Ms3d_model();
        loaded_ = VEK_LoadModelBinary(model_, dir_->file("models/map/orvik2_teren.g3d").c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete model_;
        delete dir_;
    }
    void SetUp() override {
        ASSERT_TRUE(generated_);
        ASSERT_TRUE(loaded_);
    }
    static float H(int i, int j) { return model_->vertices[j * kVerts + i].position[1]; }
    // Slope in degrees at a grid point, from its neighbours.
    static float Slope(int i, int j) {
        const float dx = (H(std::min(i + 1, kVerts - 1), j) - H(std::max(i - 1, 0), j)) / (2 * kSpacing);
        const float dz = (H(i, std::min(j + 1, kVerts - 1)) - H(i, std::max(j - 1, 0))) / (2 * kSpacing);
        return std::atan(std::hypot(dx, dz)) * 57.29578f;
    }
    // The ground mesh's height, squares split from (i, j) to (i + 1, j + 1).
    static float Ground(float x, float z) {
        const float X = x / kSpacing, Z = z / kSpacing;
        const int i = std::min(kVerts - 2, (int)X), j = std::min(kVerts - 2, (int)Z);
        const float fx = X - i, fz = Z - j;
        if (fx <= fz) return H(i, j) + fz * (H(i, j + 1) - H(i, j)) + fx * (H(i + 1, j + 1) - H(i, j + 1));
        return H(i, j) + fx * (H(i + 1, j) - H(i, j)) + fz * (H(i + 1, j + 1) - H(i + 1, j));
    }

    static vektest::TempDir* dir_;
    static VEK_Ms3d_model* model_;
    static bool generated_, loaded_;
};

vektest::TempDir* Terrain::dir_ = nullptr;
VEK_Ms3d_model* Terrain::model_ = nullptr;
bool Terrain::generated_ = false;
bool Terrain::loaded_ = false;

}  // namespace

TEST_F(Terrain, SpansTheMapWithGroundRoadAndHelipad) {
    const VEK_Ms3d_model& m = *model_;
    EXPECT_FLOAT_EQ(m.boundMin[0], 0.0f);
    EXPECT_FLOAT_EQ(m.boundMin[2], 0.0f);
    EXPECT_FLOAT_EQ(m.boundMax[0], 25000.0f);
    EXPECT_FLOAT_EQ(m.boundMax[2], 25000.0f);
    ASSERT_EQ(m.groupCount, 3);
    EXPECT_STREQ(m.groups[0].name, "ground");
    EXPECT_EQ(m.groups[0].triangleCount, 2u * 250 * 250);
    EXPECT_STREQ(m.groups[1].name, "road");
    EXPECT_STREQ(m.groups[2].name, "helipad");
    EXPECT_GT(m.groups[1].triangleCount, 200u);
    for (int g = 0; g < 3; g++) {
        ASSERT_EQ(m.groups[g].materialIndex, g);
        EXPECT_EQ(m.groups[g].material, &m.materials[g]);
    }
    // The built-in surfaces have two textures each, written beside the model.
    for (int g = 1; g < 3; g++)
        for (int slot = 0; slot < 2; slot++) {
            const char* name = m.materials[g].textureNames[slot];
            ASSERT_NE(name, nullptr);
            VEK_Image* img = VEK_LoadImage(dir_->file(std::string("models/map/") + name).c_str());
            EXPECT_NE(img, nullptr) << name;
            VEK_FreeImage(img);
        }
}

TEST_F(Terrain, IslandShapeFitsThePlacementRules) {
    int land = 0, beach = 0, meadow = 0, forest = 0, hills = 0, all = 0;
    float top = -1e9f, topX = 0, topZ = 0;
    for (int j = 0; j < kVerts; j++)
        for (int i = 0; i < kVerts; i++) {
            const float h = H(i, j), x = i * kSpacing, z = j * kSpacing;
            all++;
            if (h <= 0.0f) continue;
            land++;
            const float slope = Slope(i, j);
            if (h < 3.0f) beach++;
            if (h > 8.0f && slope <= 30.0f) meadow++;
            if (h > 12.5f && slope <= 30.0f) forest++;
            if (h > 100.0f && h < 1200.0f && x > 2500 && x < 22475 && z > 2500 && z < 22475) hills++;
            if (h > top) {
                top = h;
                topX = x;
                topZ = z;
            }
        }
    // Open sea around the island.
    for (int k = 0; k < kVerts; k++) {
        EXPECT_LT(H(k, 0), 0.0f);
        EXPECT_LT(H(0, k), 0.0f);
        EXPECT_LT(H(k, kVerts - 1), 0.0f);
        EXPECT_LT(H(kVerts - 1, k), 0.0f);
    }
    EXPECT_GT(land, all / 4);
    EXPECT_LT(land, all * 3 / 4);
    EXPECT_GT(beach, 200);
    EXPECT_GT(meadow, land / 2);
    EXPECT_GT(forest, land / 3);
    EXPECT_GT(hills, land / 10);
    // The highest peak near 1100 m, well under the ceiling, inside the hill area.
    EXPECT_GT(top, 950.0f);
    EXPECT_LT(top, 1300.0f);
    EXPECT_GT(topX, 2500.0f);
    EXPECT_LT(topX, 22475.0f);
    EXPECT_GT(topZ, 2500.0f);
    EXPECT_LT(topZ, 22475.0f);
}

TEST_F(Terrain, TheSeaDeepensAwayFromTheShore) {
    // The skerries stand out of the sea without lifting the floor around them:
    // the water plane lies 2 m under sea level, so a floor just below it
    // would show through the sea far from any shore.
    int sea = 0, shallow = 0, deep = 0;
    for (int j = 0; j < kVerts; j++)
        for (int i = 0; i < kVerts; i++) {
            const float h = H(i, j);
            if (h >= 0.0f) continue;
            sea++;
            if (h > -3.0f) shallow++;
            if (h < -15.0f) deep++;
        }
    EXPECT_GT(deep, sea / 2);
    EXPECT_LT(shallow, sea / 10);
    EXPECT_GT(shallow, 0);  // a shelf along the shore
}

TEST_F(Terrain, ALakeLiesInlandApartFromTheSea) {
    // Water reached from the map's border is sea; what is left is a lake.
    std::vector<uint8_t> sea(kVerts * kVerts, 0);
    std::vector<int> stack;
    for (int k = 0; k < kVerts; k++)
        for (int idx : {k, (kVerts - 1) * kVerts + k, k * kVerts, k * kVerts + kVerts - 1}) stack.push_back(idx);
    while (!stack.empty()) {
        const int idx = stack.back();
        stack.pop_back();
        if (sea[idx] || model_->vertices[idx].position[1] >= 0.0f) continue;
        sea[idx] = 1;
        const int i = idx % kVerts, j = idx / kVerts;
        if (i > 0) stack.push_back(idx - 1);
        if (i < kVerts - 1) stack.push_back(idx + 1);
        if (j > 0) stack.push_back(idx - kVerts);
        if (j < kVerts - 1) stack.push_back(idx + kVerts);
    }
    int lake = 0;
    for (int idx = 0; idx < kVerts * kVerts; idx++)
        if (!sea[idx] && model_->vertices[idx].position[1] < 0.0f) lake++;
    EXPECT_GT(lake, 50);  // at least half a square kilometre
}

// The helipad's top: its highest vertex.
float PadTop(const VEK_Ms3d_model& m) {
    float y0 = -1e9f;
    for (uint32_t k = 0; k < m.groups[2].triangleCount; k++)
        for (uint32_t v : m.triangles[m.groups[2].triangleIndices[k]].vertexIndices)
            y0 = std::max(y0, m.vertices[v].position[1]);
    return y0;
}

TEST_F(Terrain, SurfacesLieJustAboveTheGround) {
    const VEK_Ms3d_model& m = *model_;
    for (int g = 1; g < 3; g++) {
        SCOPED_TRACE(m.groups[g].name);
        float lowest = 1e9f, highest = -1e9f;
        for (uint32_t k = 0; k < m.groups[g].triangleCount; k++) {
            const VEK_ModelTriangle& t = m.triangles[m.groups[g].triangleIndices[k]];
            for (uint32_t v : t.vertexIndices) {
                const float* p = m.vertices[v].position;
                if (g == 2 && p[1] < PadTop(m))
                    continue;  // the pad's rim, below
                const float above = p[1] - Ground(p[0], p[2]);
                lowest = std::min(lowest, above);
                highest = std::max(highest, above);
                ASSERT_GT(p[1], 0.0f);  // on land
            }
        }
        EXPECT_GT(lowest, 0.05f);
        EXPECT_LT(highest, 0.6f);
    }
    // The helipad is level, and its rim slopes into the ground gently enough
    // for a walker (under 15 degrees) instead of standing up as a step.
    const float y0 = PadTop(m);
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    int rim = 0;
    for (uint32_t k = 0; k < m.groups[2].triangleCount; k++)
        for (uint32_t v : m.triangles[m.groups[2].triangleIndices[k]].vertexIndices) {
            const float* p = m.vertices[v].position;
            if (p[1] != y0)
                continue;
            x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]), z0 = std::min(z0, p[2]), z1 = std::max(z1, p[2]);
        }
    EXPECT_NEAR(x1 - x0, 30.0f, 0.01f);
    EXPECT_NEAR(z1 - z0, 30.0f, 0.01f);
    for (uint32_t k = 0; k < m.groups[2].triangleCount; k++)
        for (uint32_t v : m.triangles[m.groups[2].triangleIndices[k]].vertexIndices) {
            const float* p = m.vertices[v].position;
            if (p[1] == y0)
                continue;
            ++rim;
            const float out = std::max(std::max(x0 - p[0], p[0] - x1), std::max(z0 - p[2], p[2] - z1));
            ASSERT_GT(out, 0.0f) << "only the rim lies below the pad";
            EXPECT_LT((y0 - p[1]) / out, std::tan(15.0f * 0.017453292f));
            EXPECT_LT(p[1], Ground(p[0], p[2])) << "the rim ends under the ground";
        }
    EXPECT_GT(rim, 0);
}

TEST_F(Terrain, HarbourTownQuaysAndBoatsStandWhereTheyBelong) {
    // The placed buildings: a count, then per building its model and matrix.
    vektest::TempDir level;
    ASSERT_TRUE(contentgen::RunSteps(level.path(), {"level"}));
    std::FILE* f = std::fopen(level.file("data/bdgs.ini").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int32_t count = 0;
    ASSERT_EQ(std::fread(&count, 4, 1, f), 1u);
    struct Placed {
        int32_t model;
        float x, y, z;
    };
    std::vector<Placed> placed;
    for (int32_t k = 0; k < count; k++) {
        int32_t model = 0;
        float m[16];
        ASSERT_EQ(std::fread(&model, 4, 1, f), 1u);
        ASSERT_EQ(std::fread(m, 4, 16, f), 16u);
        placed.push_back({model, m[12], m[13], m[14]});
    }
    std::fclose(f);
    // Quays (13) stand in the water, their decks 1.5 m over the sea; boats
    // (24, 25 fishing boats drawing 1.2 m, 26, 27 open boats drawing 0.35 m)
    // float at sea level over water deeper than they draw; the town's blocks
    // of houses (28 to 33), the boathouses (34) and the church (5) stand on
    // dry ground, on it, and close to the quays.
    std::vector<Placed> quays;
    int boats = 0, blocks = 0, churches = 0;
    for (const Placed& p : placed) {
        SCOPED_TRACE(std::to_string(p.model) + " at " + std::to_string(p.x) + " " + std::to_string(p.z));
        const float ground = Ground(p.x, p.z);
        if (p.model == 13) {
            quays.push_back(p);
            EXPECT_LT(ground, -0.5f);
            EXPECT_EQ(p.y, 0.0f);
        } else if (p.model >= 24 && p.model <= 27) {
            boats++;
            EXPECT_EQ(p.y, 0.0f);
            EXPECT_LT(ground, p.model <= 25 ? -1.2f : -0.35f);
        } else if ((p.model >= 28 && p.model <= 34) || p.model == 5) {
            blocks += p.model != 5 && p.model != 34;
            churches += p.model == 5;
            EXPECT_GE(ground, -0.3f);
            EXPECT_NEAR(p.y, ground, 0.5f);
        }
    }
    ASSERT_EQ(quays.size(), 2u);
    EXPECT_GE(boats, 3);
    EXPECT_GE(blocks, 12);
    EXPECT_EQ(churches, 1);
    for (const Placed& p : placed)
        if ((p.model >= 28 && p.model <= 34) || p.model == 5)
            EXPECT_LT(std::hypot(p.x - quays[0].x, p.z - quays[0].z), 1000.0f) << p.model;
}
