// Silhouette data and its cache file.
#include <gtest/gtest.h>

#include <cstring>

#include "model_fixture.h"
#include "test_util.h"
#include "vek_model.h"

namespace {

struct SilhouetteOn {
    SilhouetteOn() {
        VEK_InitModelSettings(0);
        VEK_SetLodLoading(0);
        VEK_SetSilhouetteData(1);
    }
    ~SilhouetteOn() { VEK_InitModelSettings(0); }
};

// Two triangles over the quad (0,0)-(1,1) sharing the edge (1,0)-(1,1)... as
// corner lists; the second runs the shared edge the other way.
const std::vector<float> kPair = {0, 0, 0, 1, 0, 0, 1, 1, 0,  //
                                  1, 1, 0, 1, 0, 0, 2, 1, 0};

void ShareVertices(VEK_Ms3d_model* m) {
    // Same shape with the shared edge's vertices shared: triangle 1 uses 2, 1.
    m->triangles[1].vertexIndices[0] = 2;
    m->triangles[1].vertexIndices[1] = 1;
}

}  // namespace

TEST(Silhouettes, SharedEdgeLinksBothTriangles) {
    SilhouetteOn on;
    for (int shared = 0; shared < 2; shared++) {
        VEK_Ms3d_model m;
        modeltest::BuildTriangles(&m, kPair);
        if (shared) ShareVertices(&m);
        VEK_BuildSilhouettes(&m);
        SCOPED_TRACE(shared);
        EXPECT_EQ(m.silhouetteCount, 4u);
        EXPECT_EQ(m.triangles[0].neighbours[1], 1);  // edge 1 -> 2 of triangle 0
        EXPECT_EQ(m.triangles[1].neighbours[0], 0);
        EXPECT_EQ(m.triangles[0].neighbours[0], -1);
        // Face record of triangle 0, then the two joining records.
        EXPECT_EQ(m.silhouettes[0].vertexIndices[2], 2u);
        EXPECT_FLOAT_EQ(m.silhouettes[0].normals[0][2], 1.0f);
        EXPECT_EQ(m.silhouettes[1].vertexIndices[0], m.triangles[0].vertexIndices[1]);
        EXPECT_EQ(m.silhouettes[2].vertexIndices[2], m.triangles[0].vertexIndices[1]);
        // Plane of triangle 0 (not normalised): z = 0 with normal +z.
        EXPECT_FLOAT_EQ(m.triangles[0].plane[2], 1.0f);
        EXPECT_FLOAT_EQ(m.triangles[0].plane[3], 0.0f);
    }
}

TEST(Silhouettes, NoSilhouetteGroupIsOnlyANeighbour) {
    SilhouetteOn on;
    VEK_Ms3d_model m;
    modeltest::BuildTriangles(&m, kPair, 2);
    VEK_SetGroupComment(&m, 1, "glass #ns");
    VEK_BuildSilhouettes(&m);
    EXPECT_EQ(m.silhouetteCount, 3u);
    EXPECT_EQ(m.triangles[1].neighbours[0], 0);

    VEK_SetSilhouetteData(0);
    VEK_Ms3d_model off;
    modeltest::BuildTriangles(&off, kPair);
    VEK_BuildSilhouettes(&off);
    EXPECT_EQ(off.silhouetteCount, 0u);
    EXPECT_EQ(off.silhouettes, nullptr);
}

TEST(SilhouetteCache, RoundTripAndSize) {
    SilhouetteOn on;
    vektest::TempDir dir;
    std::vector<float> corners;
    for (int i = 0; i < 10; i++) {
        const float x = (float)i;
        const float tri[9] = {x, 0, 0, x + 1, 0, 0, x, 1, 0};
        corners.insert(corners.end(), tri, tri + 9);
    }
    VEK_Ms3d_model m;
    modeltest::BuildTriangles(&m, corners);
    VEK_BuildSilhouettes(&m);
    const std::string path = dir.file("ten_data.cache");
    ASSERT_TRUE(VEK_WriteSilhouetteCache(&m, path.c_str()));
    EXPECT_EQ(vektest::ReadBytes(path).size(), 2202u);

    VEK_Ms3d_model r;
    modeltest::BuildTriangles(&r, corners);
    ASSERT_TRUE(VEK_ReadSilhouetteCache(&r, path.c_str()));
    EXPECT_EQ(r.silhouetteCount, m.silhouetteCount);
    EXPECT_EQ(0, std::memcmp(r.silhouettes, m.silhouettes, sizeof(VEK_SilhouetteRecord) * m.silhouetteCount));
    for (uint32_t t = 0; t < 10; t++) {
        EXPECT_EQ(0, std::memcmp(r.triangles[t].neighbours, m.triangles[t].neighbours, 12));
        EXPECT_EQ(0, std::memcmp(r.triangles[t].plane, m.triangles[t].plane, 16));
    }

    // A cache that does not fit the model is refused and leaves it as it was.
    const std::vector<uint8_t> good = vektest::ReadBytes(path);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {{"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
                               {"too long", good},
                               {"count above 4 per triangle", good},
                               {"neighbour out of range", good},
                               {"record vertex out of range", good}};
    cases[1].bytes.push_back(0);
    cases[2].bytes[0] = 41;
    cases[3].bytes[2 + 1920] = 10;  // first neighbour of triangle 0
    cases[4].bytes[2] = 200;        // first vertex of record 0
    for (const Case& c : cases) {
        VEK_Ms3d_model x;
        modeltest::BuildTriangles(&x, corners);
        vektest::WriteBytes(dir.file("bad.cache"), c.bytes);
        EXPECT_FALSE(VEK_ReadSilhouetteCache(&x, dir.file("bad.cache").c_str())) << c.what;
        EXPECT_EQ(x.silhouettes, nullptr) << c.what;
        EXPECT_EQ(x.triangles[0].neighbours[0], -1) << c.what;
    }
}

TEST(SilhouetteCache, NamesAndTheLoaderUseOfIt) {
    EXPECT_EQ(VEK_SilhouetteCachePath("car.ms3d"), "car_data.cache");  // current folder, not the root
    EXPECT_EQ(VEK_SilhouetteCachePath("models/car.ms3d"), "models//car_data.cache");

    SilhouetteOn on;
    VEK_SetSilhouetteCache(1);
    vektest::TempDir dir;
    VEK_Ms3d_model m;
    modeltest::BuildTriangles(&m, kPair);
    ASSERT_TRUE(VEK_SaveMs3dFile(&m, dir.file("pair.ms3d").c_str()));
    VEK_Ms3d_model first;
    VEK_LoadModel(&first, dir.file("pair.ms3d").c_str(), 1);
    EXPECT_EQ(first.silhouetteCount, 4u);
    const std::vector<uint8_t> cache = vektest::ReadBytes(dir.file("pair_data.cache"));
    ASSERT_EQ(cache.size(), 2u + 2 * 220);
    // The second load takes the data from the cache: a marked count shows it.
    std::vector<uint8_t> marked = cache;
    marked[0] = 3;
    vektest::WriteBytes(dir.file("pair_data.cache"), marked);
    VEK_Ms3d_model second;
    VEK_LoadModel(&second, dir.file("pair.ms3d").c_str(), 1);
    EXPECT_EQ(second.silhouetteCount, 3u);

    // No triangles: no records, no file.
    VEK_Ms3d_model empty;
    VEK_AllocateModel(&empty, 0, 0, 0, 0, 0);
    VEK_BuildSilhouettes(&empty);
    EXPECT_FALSE(VEK_WriteSilhouetteCache(&empty, dir.file("empty_data.cache").c_str()));
    EXPECT_TRUE(vektest::ReadBytes(dir.file("empty_data.cache")).empty());
}
