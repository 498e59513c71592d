// The terrain passes drawn into a small target: the ground and a built-in
// surface appear, a group without a material is skipped, the depth pass
// writes depth, the sea bottom draws with its own program.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "island_fixture.h"
#include "day_lighting.h"
#include "settings.h"
#include "shader_bank.h"
#include "shadow_cascade_config.h"
#include "terrain_draw.h"
#include "terrain_grid.h"
#include "terrain_tiles.h"
#include "vek_model.h"
#include "world_render_state.h"

namespace {

using islandtest::FlatTile;
using islandtest::IslandGlTest;

class TerrainDrawTest : public IslandGlTest {
protected:
    void SetUp() override {
        IslandGlTest::SetUp();
        // Ground and a built-in surface east of the centre.
        ASSERT_TRUE(islandtest::MakeTileModel("gfx/ground.ms3d", {{0, 0, 1000, 0, 0}, {30, 0, 15, 0, 0}},
                                              "lava.png", &ground_));
        VEK_LoadModelTextures(&ground_);
        LoadTerrainTextures();
        gTerrainDrawSet = TerrainDrawSet{&ground_, nullptr, &ground_, nullptr, nullptr, 0};
    }
    void TearDown() override {
        gTerrainDrawSet = TerrainDrawSet{};
        VEK_FreeModel(&ground_);
        IslandGlTest::TearDown();
    }
    // Window depth of a point `d` in front of the eye with the fixture's planes.
    static float WindowDepth(float d) {
        const float n = 1.0f, f = 20000.0f;
        return (f + n) / (2 * (f - n)) - f * n / ((f - n) * d) + 0.5f;
    }
    static bool Cleared(const std::array<uint8_t, 4>& p) { return p[0] > 200 && p[1] < 50 && p[2] > 200; }
    VEK_Ms3d_model ground_;
};

TEST_F(TerrainDrawTest, GeneratedSurfacesLoadThroughTheTextureReader) {
    const TerrainTextures& t = gTerrainTextures;
    const uint32_t loaded[] = {t.texmap2, t.grass, t.grassDetail, t.grassAdd, t.sand, t.rock, t.nrock,
                               t.snow, t.occlusion, t.detail, t.detailNrm, t.skyShadows, t.env, t.env4,
                               t.wet, t.noise, t.black, t.lava, t.lava2Tga, t.lava2Png};
    for (size_t i = 0; i < sizeof loaded / sizeof loaded[0]; ++i) EXPECT_NE(loaded[i], 0u) << i;
    // Mip chains: the 256-pixel grass has a 1 x 1 level.
    glBindTexture(GL_TEXTURE_2D, t.grass);
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 8, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 1);
}

TEST_F(TerrainDrawTest, ColourPassDrawsGroundAndBuiltInSurfaces) {
    gGraphicsLevel = 0;
    BeginView(1, 0, 1, 0, 100, 0, 0, 90);
    glEnable(GL_POLYGON_OFFSET_FILL);
    DrawTerrain();
    glDisable(GL_POLYGON_OFFSET_FILL);
    SavePng("island_terrain.png");
    const int c = kSize / 2;
    const int east = c + 17;  // 30 m east at 100 m: 30 / tan(30 degrees) / 100 x 32 px
    for (int x : {c - 17, c, east}) {
        EXPECT_FALSE(Cleared(Pixel(x, c))) << x;
        EXPECT_NEAR(Depth(x, c), WindowDepth(100.0f), 2e-4f) << x;
    }
    // The built-in surface shows its own (lava) texture over the ground.
    const auto surface = Pixel(east, c), ground = Pixel(c - 17, c);
    EXPECT_GT(surface[0], surface[1] + 30);
    EXPECT_LE(ground[0], ground[1] + 30);
    // Unit 0 is active again, no program, offset back to zero.
    GLint program = -1, unit = -1;
    GLfloat factor = 1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(unit, (GLint)GL_TEXTURE0);
    EXPECT_EQ(factor, 0.0f);
}

// Roads and pads share the buildings' program but have no lit windows: at
// night a bright texture that an earlier pass left on the window-light unit
// must not make them glow.
TEST_F(TerrainDrawTest, BuiltInSurfacesStayDarkAtNight) {
    const float darkness = gDarkness, sun[4] = {gLightPosition[0], gLightPosition[1], gLightPosition[2], gLightPosition[3]};
    gDarkness = 0.78f;
    gLightPosition[0] = 0, gLightPosition[1] = -10000, gLightPosition[2] = 0;  // below the horizon
    GLuint white = 0;
    const uint8_t texel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glActiveTexture(GL_TEXTURE9);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glActiveTexture(GL_TEXTURE0);
    gGraphicsLevel = 0;
    BeginView(1, 0, 1, 0, 100, 0, 0, 90);
    glEnable(GL_POLYGON_OFFSET_FILL);
    DrawTerrain();
    glDisable(GL_POLYGON_OFFSET_FILL);
    const auto surface = Pixel(kSize / 2 + 17, kSize / 2);
    EXPECT_FALSE(Cleared(surface));
    for (int k = 0; k < 3; ++k) EXPECT_LT(surface[k], 80) << k;
    glDeleteTextures(1, &white);
    gDarkness = darkness;
    for (int k = 0; k < 4; ++k) gLightPosition[k] = sun[k];
}

// The ground and fields programs take the shadow power only in a frame whose
// cascades were drawn (the cascade settings' strength), not whenever the
// day's shadow power is set.
TEST_F(TerrainDrawTest, GroundShadowsFollowTheCascadesOfTheFrame) {
    ASSERT_NE(BankVariantProgram(BANK_VARIANT_TerrainnewUnshadowed), 0u);
    ASSERT_GE(gFieldsLocShadowPower, 0);
    VEK_Ms3d_model fields;
    ASSERT_TRUE(islandtest::MakeTileModel("gfx/fields.ms3d", {{0, 0, 1000, 0, 0}}, "lava.png", &fields));
    gTerrainDrawSet.fields = &fields;
    const uint8_t enabled = gShadowsEnabled;
    const float power = gShadowPower, strength = gShadowCascadeConfig.strength;
    gShadowsEnabled = 1;
    gShadowPower = 0.9f;
    struct Case {
        float strength, shadowPower;
    } cases[] = {{0.0f, 0.0f}, {0.4f, 0.9f}};
    for (const Case& c : cases) {
        gShadowCascadeConfig.strength = c.strength;
        BeginView(1, 0, 1, 0, 100, 0, 0, 90);
        glEnable(GL_POLYGON_OFFSET_FILL);
        DrawTerrain();
        glDisable(GL_POLYGON_OFFSET_FILL);
        GLfloat ground = -1, fieldsPower = -1;
        // Without shadow power the ground is drawn by a build that has no shadow term.
        const bool unshadowed = glGetUniformLocation(gTerrainnewProgram, "ShadowPower") < 0;
        EXPECT_EQ(unshadowed, c.shadowPower == 0.0f) << c.strength;
        if (!unshadowed) {
            ASSERT_GE(gTerrainnewLocShadowPower, 0);
            glGetUniformfv(gTerrainnewProgram, gTerrainnewLocShadowPower, &ground);
            EXPECT_FLOAT_EQ(ground, c.shadowPower) << c.strength;
        }
        glGetUniformfv(gFieldsProgram, gFieldsLocShadowPower, &fieldsPower);
        EXPECT_FLOAT_EQ(fieldsPower, c.shadowPower) << c.strength;
    }
    gShadowsEnabled = enabled;
    gShadowPower = power;
    gShadowCascadeConfig.strength = strength;
    gTerrainDrawSet.fields = nullptr;
    VEK_FreeModel(&fields);
}

TEST_F(TerrainDrawTest, NormalDepthPassDrawsTheFirstSurfaceOnlyWithAMaterial) {
    BeginView(1, 0, 1, 0, 100, 0, 0, 90);
    DrawTerrainNormalDepth();
    EXPECT_NEAR(Depth(kSize / 2 + 17, kSize / 2), WindowDepth(100.0f), 2e-4f);  // group 1
    EXPECT_EQ(Depth(kSize / 2 - 17, kSize / 2), 1.0f);                           // the ground is not in it

    VEK_Ms3d_model bare;
    ASSERT_TRUE(islandtest::MakeTileModel("gfx/bare.ms3d", {{0, 0, 1000, 0, 0}, {30, 0, 15, 0, -1}}, "lava.png",
                                          &bare));
    gTerrainDrawSet.terrain = &bare;
    BeginView(1, 0, 1, 0, 100, 0, 0, 90);
    DrawTerrainNormalDepth();
    EXPECT_EQ(Depth(kSize / 2 + 17, kSize / 2), 1.0f);
    gTerrainDrawSet.terrain = &ground_;
    VEK_FreeModel(&bare);
}

TEST_F(TerrainDrawTest, DepthAndSeaBottomPasses) {
    BeginView(1, 0, 1, 0, 100, 0, 0, 90);
    DrawTerrainDepth();
    EXPECT_NEAR(Depth(kSize / 2, kSize / 2), WindowDepth(100.0f), 2e-4f);

    BeginView(1, 0, 1, 0, 100, 0, 0, 90);
    DrawSeaBottom();
    SavePng("island_sea_bottom.png");
    EXPECT_FALSE(Cleared(Pixel(kSize / 2, kSize / 2)));

    // Without models nothing is drawn and nothing breaks.
    gTerrainDrawSet = TerrainDrawSet{};
    BeginView(1, 0, 1, 0, 100, 0, 0, 90);
    DrawTerrain();
    DrawTerrainDepth();
    DrawSeaBottom();
    DrawTerrainNormalDepth();
    EXPECT_TRUE(Cleared(Pixel(kSize / 2, kSize / 2)));
    EXPECT_EQ(Depth(kSize / 2, kSize / 2), 1.0f);
}

// The sea bottom's build without grass is picked only for a bottom whose
// every vertex lies below the sand's top: one tile high enough to show grass
// anywhere keeps the full build.
TEST_F(TerrainDrawTest, SeaBottomIsAllSandOnlyBelowTheSandsTop) {
    struct Case {
        std::vector<FlatTile> tiles;
        bool sand;
    };
    const Case cases[] = {
        {{{0, 0, 1000, -60, 0}}, true},
        {{{0, 0, 1000, -60, 0}, {30, 0, 15, 0.4f, 0}}, true},
        {{{0, 0, 1000, -60, 0}, {30, 0, 15, 0.5f, 0}}, false},  // the rounding margin
        {{{0, 0, 1000, -60, 0}, {30, 0, 15, 3.0f, 0}}, false},
    };
    for (const Case& c : cases) {
        VEK_Ms3d_model bottom;
        ASSERT_TRUE(islandtest::MakeTileModel("gfx/bottom.ms3d", c.tiles, "lava.png", &bottom));
        EXPECT_EQ(SeaBottomAllSand(&bottom), c.sand) << c.tiles.back().y;
        VEK_FreeModel(&bottom);
    }
    EXPECT_FALSE(SeaBottomAllSand(nullptr));
}

TEST_F(TerrainDrawTest, FoamStripsAndGridPointsDrawOverTheGrid) {
    // 200 x 200 m in 20 x 20 cells around the origin's corner; the camera above its middle.
    ASSERT_TRUE(gTerrain.Create(200.0f, 200.0f, 20, 20));
    CreateTerrainBuffers();
    BuildFoamMesh();
    EXPECT_EQ(gFoamVertexCount, 3 * 2 * 3);  // strips at columns 7, 12, 17; pairs at rows 2, 7, 12
    BeginView(1, 0, 1, 100, 100, 100, 0, 90);
    DrawFoamMesh();
    EXPECT_NEAR(Depth(kSize / 2, kSize / 2), WindowDepth(100.0f), 2e-4f);

    BeginView(1, 0, 1, 100, 100, 100, 0, 90);
    glPointSize(2.0f);
    DrawTerrainGridPoints(&gTerrain);
    int drawn = 0;
    for (int x = 0; x < kSize; ++x) drawn += Cleared(Pixel(x, kSize / 2)) ? 0 : 1;
    EXPECT_GT(drawn, 8);  // a row of points every 10 m across the view
    EXPECT_LT(drawn, kSize);
    DeleteTerrainBuffers();
    EXPECT_EQ(gFoamVertexCount, 0);
    gTerrain.Clear();
}

// A ground rising along x through the sea's level: 40 x 40 cells of 25 m
// from (-500, -500), from 20 m under the sea to 20 m over it.
float Slope(float x, float) { return x * 0.04f; }

class TerrainTilesTest : public TerrainDrawTest {
protected:
    void SetUp() override {
        TerrainDrawTest::SetUp();
        ASSERT_TRUE(islandtest::MakeGridModel("gfx/grid.ms3d", 40, -500, -500, 25, Slope, "lava.png", &grid_));
        gTerrainDrawSet.terrain = &grid_;
    }
    void TearDown() override {
        ForgetTerrainTiles();
        VEK_FreeModel(&grid_);
        TerrainDrawTest::TearDown();
    }
    // Corner k of group 0 as the draw preparation laid it out.
    const float* CornerPosition(uint32_t k) const {
        const VEK_ModelTriangle& t = grid_.triangles[grid_.groups[0].triangleIndices[k / 3]];
        return grid_.vertices[t.vertexIndices[2 - k % 3]].position;
    }
    std::vector<float> DepthBuffer() const {
        std::vector<float> d((size_t)kSize * kSize);
        glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, d.data());
        return d;
    }
    VEK_Ms3d_model grid_;
};

// Every triangle once, in tiles whose boxes hold them, each corner pointing
// at a corner of the same place; a grid's corners share one index a vertex.
TEST_F(TerrainTilesTest, TilesHoldEveryTriangleOnceWithSharedCorners) {
    std::vector<uint32_t> indices;
    std::vector<TerrainTile> tiles;
    ASSERT_TRUE(BuildTerrainTiles(&grid_, &indices, &tiles));
    ASSERT_EQ(indices.size(), grid_.groups[0].cornerCount);
    EXPECT_EQ(tiles.size(), (size_t)TERRAIN_TILE_SIDE * TERRAIN_TILE_SIDE);  // 40 cells over 16 tiles a side
    std::multiset<std::vector<float>> before, after;
    for (uint32_t k = 0; k < indices.size(); k += 3) {
        std::vector<float> a, b;
        for (uint32_t j = 0; j < 3; ++j) {
            a.insert(a.end(), CornerPosition(k + j), CornerPosition(k + j) + 3);
            b.insert(b.end(), CornerPosition(indices[k + j]), CornerPosition(indices[k + j]) + 3);
        }
        before.insert(a);
        after.insert(b);
    }
    EXPECT_TRUE(before == after);
    uint32_t next = 0;
    for (const TerrainTile& t : tiles) {
        EXPECT_EQ(t.first, next);  // tiles follow each other
        next = t.first + t.count;
        for (uint32_t k = t.first; k < t.first + t.count; ++k) {
            const float* p = CornerPosition(indices[k]);
            for (int a = 0; a < 3; ++a) {
                EXPECT_GE(p[a], t.min[a]);
                EXPECT_LE(p[a], t.max[a]);
            }
        }
    }
    EXPECT_EQ(next, indices.size());
    EXPECT_EQ(std::set<uint32_t>(indices.begin(), indices.end()).size(), 41u * 41u);
}

// Drawn by the tiles in view the mesh gives the depth the whole mesh gives,
// from a view that sees part of it and from one inside it; a mesh loaded in
// the place of another gets tiles of its own.
TEST_F(TerrainTilesTest, TilesInViewDrawWhatTheWholeMeshDraws) {
    struct View {
        float x, y, z, yaw, pitch;
    };
    const View views[] = {{-450, 60, 0, 90, 20}, {0, 300, 0, 0, 90}, {200, 30, 450, 10, 5}};
    for (int round = 0; round < 2; ++round) {
        for (const View& v : views) {
            BeginView(1, 0, 1, v.x, v.y, v.z, v.yaw, v.pitch);
            VEK_DrawModelLodGeometry(&grid_, 0);
            const std::vector<float> whole = DepthBuffer();
            BeginView(1, 0, 1, v.x, v.y, v.z, v.yaw, v.pitch);
            DrawTerrainMesh(&grid_);
            EXPECT_EQ(DepthBuffer(), whole) << v.x << " " << v.yaw;
            EXPECT_LT(*std::min_element(whole.begin(), whole.end()), 1.0f);
        }
        ASSERT_EQ(gTerrainTiles.model, &grid_);
        // The same record, reloaded with another height: new tiles.
        VEK_FreeModel(&grid_);
        ASSERT_TRUE(islandtest::MakeGridModel("gfx/grid.ms3d", 40, -500, -500, 25,
                                              [](float x, float z) { return 5.0f - z * 0.03f; }, "lava.png", &grid_));
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Tiles picked by eye depth and by height band: the nearer and farther
// draws and the band's two halves together give the whole mesh's depth, and
// a band takes only the tiles lying wholly within it.
TEST_F(TerrainTilesTest, DepthAndHeightPicksTogetherDrawTheWholeMesh) {
    const float reach = 400.0f;
    // Wholly within 2..100 m, and the rest: reaching below 2 m, or above 100 m.
    const TileHeightBand within = {2.0f, 1e30f, -1e30f, 100.0f};
    const TileHeightBand below = {-1e30f, 2.0f, -1e30f, 1e30f}, above = {2.0f, 1e30f, 100.0f, 1e30f};
    auto drawOutside = [&](float nearest, float farthest) {
        DrawTerrainMeshInBand(&grid_, nearest, farthest, below, true);
        DrawTerrainMeshInBand(&grid_, nearest, farthest, above, false);
    };
    BeginView(1, 0, 1, -450, 60, 0, 90, 20);
    VEK_DrawModelLodGeometry(&grid_, 0);
    const std::vector<float> whole = DepthBuffer();
    BeginView(1, 0, 1, -450, 60, 0, 90, 20);
    DrawTerrainMeshInDepth(&grid_, 0.0f, reach);
    drawOutside(reach, 1e30f);
    DrawTerrainMeshInBand(&grid_, reach, 1e30f, within, false);
    EXPECT_EQ(DepthBuffer(), whole);

    // From above: the ground from 2 m over the sea eastwards, and no more.
    BeginView(1, 0, 1, 0, 300, 0, 0, 90);
    DrawTerrainMeshInBand(&grid_, 0.0f, -1.0f, within, false);
    const int c = kSize / 2;
    EXPECT_LT(Depth(c + 20, c), 1.0f);  // about 200 m east: 8 m up
    EXPECT_EQ(Depth(c - 10, c), 1.0f);  // west: under the sea
    BeginView(1, 0, 1, 0, 300, 0, 0, 90);
    drawOutside(0.0f, -1.0f);
    EXPECT_EQ(Depth(c + 20, c), 1.0f);
    EXPECT_LT(Depth(c - 10, c), 1.0f);
}

// The ground drawn band by band in the frame (blended, the alpha test
// dropping what has faded into the sea) gives the colour and depth of the
// whole ground drawn by one build: the tiles over the sea go opaque, those
// wholly under the sea's fade are left out.
TEST_F(TerrainTilesTest, GroundBandsDrawWhatTheWholeGroundDraws) {
    gGraphicsLevel = 0;
    struct View {
        float x, y, z, yaw, pitch;
    };
    const View views[] = {{0, 300, 0, 0, 90}, {-450, 60, 0, 90, 20}, {450, 40, 0, 270, 10}};
    auto draw = [&](const View& v, bool whole) {
        BeginView(1, 0, 1, v.x, v.y, v.z, v.yaw, v.pitch);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.001f);
        const double keepAll[4] = {0.0, 1.0, 0.0, 1e6};
        glClipPlane(GL_CLIP_PLANE0, keepAll);
        if (whole)
            glEnable(GL_CLIP_PLANE0);  // the whole ground by one build
        glEnable(GL_POLYGON_OFFSET_FILL);
        DrawTerrain();
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_CLIP_PLANE0);
        EXPECT_TRUE(glIsEnabled(GL_BLEND) && glIsEnabled(GL_ALPHA_TEST));
        std::vector<uint8_t> colour((size_t)kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        return std::make_pair(colour, DepthBuffer());
    };
    for (const View& v : views) {
        const auto whole = draw(v, true), banded = draw(v, false);
        EXPECT_EQ(banded.second, whole.second) << v.x;
        int off = 0, ground = 0;
        for (size_t i = 0; i < whole.first.size(); ++i)
            off += std::abs((int)banded.first[i] - (int)whole.first[i]) > 1;
        for (size_t i = 0; i < whole.first.size(); i += 4)
            ground += !Cleared({whole.first[i], whole.first[i + 1], whole.first[i + 2], whole.first[i + 3]});
        EXPECT_EQ(off, 0) << v.x;
        EXPECT_GT(ground, kSize * kSize / 16) << v.x;
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The ground's depth drawn first covers the ground over the sea (behind the
// ground's own depth) and leaves the cleared depth where the ground fades
// into the sea, which must show through it; no colour, state as it was.
TEST_F(TerrainTilesTest, DepthFirstCoversTheGroundAboveTheSeaOnly) {
    BeginView(1, 0, 1, 0, 300, 0, 0, 90);  // the slope from above: x grows to the right
    DrawTerrainDepthFirst();
    const int c = kSize / 2;
    EXPECT_LT(Depth(c + 10, c), 1.0f);  // about 100 m east: 4 m over the sea
    EXPECT_EQ(Depth(c - 10, c), 1.0f);  // west: under the sea
    EXPECT_TRUE(Cleared(Pixel(c + 10, c)));
    const float first = Depth(c + 10, c);
    glEnable(GL_POLYGON_OFFSET_FILL);
    DrawTerrain();
    glDisable(GL_POLYGON_OFFSET_FILL);
    EXPECT_LT(Depth(c + 10, c), first);  // the ground passes over its depth drawn first
    EXPECT_FALSE(Cleared(Pixel(c + 10, c)));
    EXPECT_FALSE(Cleared(Pixel(c - 10, c)));
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
