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
#include "vek_shadow_cascades.h"
#include "world_programs.h"
#include "vek_model.h"
#include "world_render_state.h"

namespace {

using islandtest::FlatTile;
using islandtest::IslandGlTest;

// The largest difference of two depth pictures in steps of the 24-bit depth.
// A triangle cut by a clip plane is drawn as other triangles, whose depth
// planes may round differently by a few steps (up to 8 seen here).
double DepthSteps(const std::vector<float>& a, const std::vector<float>& b) {
    double most = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, std::fabs((double)a[i] - b[i]));
    return a.size() == b.size() ? most * 16777215.0 : 1e30;
}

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

// The sea bottom drawn in its two parts (the far one by the build without
// the detail maps) gives the colour and depth of the whole bottom drawn by
// one build, for a bottom with grass over the sand's top and for one all
// sand, from a view that shows both parts; the detail maps show in the near
// part and not beyond it.
TEST_F(TerrainDrawTest, SeaBottomPartsDrawWhatTheWholeBottomDraws) {
    struct Bottom {
        float (*height)(float x, float z);
        bool sand;
    };
    const Bottom bottoms[] = {
        {[](float x, float z) { return -2.0f + 8.0f * std::sin(x * 0.01f) * std::cos(z * 0.013f); }, false},
        {[](float x, float z) { return -12.0f + 8.0f * std::sin(x * 0.01f) * std::cos(z * 0.013f); }, true},
    };
    const uint32_t detail = gTerrainTextures.detailNrm, rock = gTerrainTextures.nrock, normal = gTerrainTextures.normal;
    VEK_Ms3d_model* const bottomBefore = gTerrainDrawSet.bottom;
    const float sun[3] = {gLightPosition[0], gLightPosition[1], gLightPosition[2]};
    gLightPosition[0] = -5000.0f, gLightPosition[1] = 5000.0f, gLightPosition[2] = 0.0f;  // 45 degrees up in the west
    const GLuint tilted = vektest::SolidTexture(255, 128, 160);  // detail normal maps (ground and rock) leaning east
    const GLuint flat = vektest::SolidTexture(128, 128, 255);     // the map's normals straight up: no rock
    gTerrainTextures.normal = flat;
    for (const Bottom& b : bottoms) {
        SCOPED_TRACE(b.sand);
        VEK_Ms3d_model bottom;
        ASSERT_TRUE(islandtest::MakeGridModel("gfx/bottom.ms3d", 40, -1000, -1000, 50, b.height, "lava.png", &bottom));
        gTerrainDrawSet.bottom = &bottom;
        NoteSeaBottom();
        ASSERT_EQ(SeaBottomAllSand(&bottom), b.sand);
        auto draw = [&](bool whole, bool lean) {
            gTerrainTextures.detailNrm = lean ? tilted : detail;
            gTerrainTextures.nrock = lean ? tilted : rock;
            BeginView(1, 0, 1, -980, 40, 30, 90, 10);  // about 40 m over the bottom, east
            const double keepAll[4] = {0.0, 1.0, 0.0, 1e6};
            glClipPlane(GL_CLIP_PLANE0, keepAll);
            if (whole)
                glEnable(GL_CLIP_PLANE0);  // the whole bottom by one build
            DrawSeaBottom();
            glDisable(GL_CLIP_PLANE0);
            std::vector<uint8_t> colour((size_t)kSize * kSize * 4);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
            std::vector<float> depth((size_t)kSize * kSize);
            glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
            return std::make_pair(colour, depth);
        };
        const auto whole = draw(true, false), parts = draw(false, false), leaning = draw(true, true);
        gTerrainTextures.detailNrm = detail;
        gTerrainTextures.nrock = rock;
        EXPECT_LE(DepthSteps(parts.second, whole.second), 8.0);
        const float n = 1.0f, f = 20000.0f, reach = kGroundDetailReach;
        int pixels[2] = {}, off[2] = {}, detailed[2] = {};
        for (size_t p = 0; p < whole.second.size(); ++p) {
            const float z = whole.second[p];
            if (z >= 1.0f) continue;
            const float d = 2.0f * f * n / ((f + n) - (2.0f * z - 1.0f) * (f - n));  // eye depth
            const int part = d < reach ? 0 : 1;
            bool differs = false, bumped = false;
            for (int c = 0; c < 3; ++c) {
                differs = differs || std::abs((int)parts.first[p * 4 + c] - (int)whole.first[p * 4 + c]) > 1;
                bumped = bumped || std::abs((int)leaning.first[p * 4 + c] - (int)whole.first[p * 4 + c]) > 1;
            }
            ++pixels[part];
            off[part] += differs;
            // Beyond the reach the Euclidean distance is too: no detail at all.
            detailed[part] += bumped;
        }
        for (int part = 0; part < 2; ++part) {
            EXPECT_GT(pixels[part], kSize * 4) << part;
            EXPECT_EQ(off[part], 0) << part;
        }
        if (!b.sand)
            EXPECT_GT(detailed[0], pixels[0] / 4);
        EXPECT_EQ(detailed[1], 0);
        gTerrainDrawSet.bottom = bottomBefore;
        NoteSeaBottom();
        VEK_FreeModel(&bottom);
    }
    gTerrainTextures.normal = normal;
    glDeleteTextures(1, &tilted);
    glDeleteTextures(1, &flat);
    for (int k = 0; k < 3; ++k) gLightPosition[k] = sun[k];
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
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

// Rolling ground from 2 m under the sea's level to 22 m over it: 40 x 40
// cells of 50 m from (-1000, -1000).
float Hills(float x, float z) { return 10.0f + 12.0f * std::sin(x * 0.01f) * std::cos(z * 0.013f); }

// A depth texture of 2 x 2 texels in a checker of 0 and 1, repeated: with
// LEQUAL a reference depth of 0.5 is lit on the 1s and shadowed on the 0s.
GLuint CheckerShadowMap(int unit, bool allLit) {
    const float depth[4] = {allLit ? 1.0f : 0.0f, 1.0f, 1.0f, allLit ? 1.0f : 0.0f};
    const GLuint t = vektest::DepthCompareTexture(unit, 2, depth, GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    return t;
}

// The shadowed ground drawn in its parts (near, the far part's pieces,
// beyond the shadows' reach), each by the build that leaves out the
// cascades its pixels cannot pick, gives the colour and depth of the whole ground drawn by the full
// build, from a view that shows all three parts with the cascades' shadows
// in the first two. Each cascade lays its own checker of shadows over the
// ground from above, so a pixel that took another cascade would show.
TEST_F(TerrainTilesTest, ShadowedGroundPartsDrawWhatTheFullBuildDraws) {
    VEK_Ms3d_model hills;
    ASSERT_TRUE(islandtest::MakeGridModel("gfx/hills.ms3d", 40, -1000, -1000, 50, Hills, "lava.png", &hills));
    gTerrainDrawSet.terrain = &hills;
    gGraphicsLevel = 0;
    const uint8_t enabled = gShadowsEnabled;
    const float power = gShadowPower, strength = gShadowCascadeConfig.strength, area = VEK_SHADOW_AREA_SIZE;
    float farDepthsBefore[4];
    std::copy(VEK_SHADOW_CASCADE_FAR_DEPTHS, VEK_SHADOW_CASCADE_FAR_DEPTHS + 4, farDepthsBefore);
    gShadowsEnabled = 1;
    gShadowPower = 0.9f;
    gShadowCascadeConfig.strength = 0.4f;
    VEK_SHADOW_AREA_SIZE = 400.0f;  // the last cascade's far distance
    const float fars[4] = {60.0f, 180.0f, 300.0f, 400.0f}, sides[4] = {7.0f, 13.0f, 23.0f, 37.0f};
    const float eye[3] = {-980.0f, 110.0f, 30.0f}, yaw = 90.0f, pitch = 15.0f;  // about 100 m over the ground, east
    const float n = 1.0f, f = 20000.0f;
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
    VEK_ShadowCascade cascadesBefore[4];
    std::copy(VEK_SHADOW_CASCADES, VEK_SHADOW_CASCADES + 4, cascadesBefore);
    const int32_t countBefore = VEK_SHADOW_CASCADE_COUNT;
    VEK_SHADOW_CASCADE_COUNT = 4;
    for (int i = 0; i < 4; ++i) {
        VEK_SHADOW_CASCADES[i].farDistance = fars[i];
        VEK_SHADOW_CASCADE_FAR_DEPTHS[i] = VEK_CascadeFarDepth(projection, fars[i]);
    }
    GLuint maps[5] = {};
    auto draw = [&](bool whole, bool cascadesLit) {
        for (int i = 0; i < 4; ++i) maps[i] = CheckerShadowMap(16 + i, cascadesLit);
        maps[4] = CheckerShadowMap(6, true);  // the ground's own map lights everything
        BeginView(1, 0, 1, eye[0], eye[1], eye[2], yaw, pitch);
        float view[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, view);
        // Cascade i from straight above: a checker square of sides[i] metres.
        for (int i = 0; i < 4; ++i) {
            const float above[16] = {1 / sides[i], 0, 0, 0, 0, 0, 0, 0, 0, 1 / sides[i], 0, 0, 0, 0, 0, 1};
            float texture[16];
            VEK_ComputeCascadeTextureMatrix(above, view, texture);
            glActiveTexture(GL_TEXTURE2 + i);
            glMatrixMode(GL_TEXTURE);
            glLoadMatrixf(texture);
        }
        glActiveTexture(GL_TEXTURE6);
        glLoadIdentity();
        glActiveTexture(GL_TEXTURE0);
        glMatrixMode(GL_MODELVIEW);
        const double keepAll[4] = {0.0, 1.0, 0.0, 1e6};
        glClipPlane(GL_CLIP_PLANE0, keepAll);
        if (whole)
            glEnable(GL_CLIP_PLANE0);  // the whole ground by one build
        glPolygonOffset(-1.0f, -2.0f);  // as the frame draws the ground
        glEnable(GL_POLYGON_OFFSET_FILL);
        DrawTerrain();
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_CLIP_PLANE0);
        std::vector<uint8_t> colour((size_t)kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
        glDeleteTextures(5, maps);
        return std::make_pair(colour, DepthBuffer());
    };
    const auto whole = draw(true, false), parts = draw(false, false), unshadowed = draw(true, true);
    SavePng("island_ground_parts.png");
    EXPECT_LE(DepthSteps(parts.second, whole.second), 8.0);
    // Per part: pixels, those off the full build's colour, and those the cascades darken.
    const float reach = kGroundDetailReach + 1.0f, shadowEnd = VEK_SHADOW_AREA_SIZE + 1.0f;
    int pixels[3] = {}, off[3] = {}, shadowed[3] = {};
    for (size_t p = 0; p < whole.second.size(); ++p) {
        const float z = whole.second[p];
        if (z >= 1.0f) continue;  // sky
        const float d = 2.0f * f * n / ((f + n) - (2.0f * z - 1.0f) * (f - n));  // eye depth
        const int part = d < reach ? 0 : d < shadowEnd ? 1 : 2;
        ++pixels[part];
        bool differs = false, darker = false;
        for (int c = 0; c < 3; ++c) {
            differs = differs || std::abs((int)parts.first[p * 4 + c] - (int)whole.first[p * 4 + c]) > 1;
            darker = darker || (int)whole.first[p * 4 + c] + 8 < (int)unshadowed.first[p * 4 + c];
        }
        off[part] += differs;
        shadowed[part] += darker;
    }
    for (int part = 0; part < 3; ++part) {
        SCOPED_TRACE(part);
        EXPECT_GT(pixels[part], kSize * 2);
        EXPECT_EQ(off[part], 0);
    }
    EXPECT_GT(shadowed[0], pixels[0] / 8);
    EXPECT_GT(shadowed[1], pixels[1] / 16);
    EXPECT_EQ(shadowed[2], 0);  // past the shadows' reach the cascades fade out
    // The parts were drawn by the builds without the cascades they cannot
    // pick: the far part in three pieces, cut past the far distances of the
    // cascades 1 and 2.
    float splits[3];
    ASSERT_EQ(GroundShadowSplits(reach, shadowEnd, fars, 4, splits), 2);
    BeginView(1, 0, 1, eye[0], eye[1], eye[2], yaw, pitch);
    glPolygonOffset(-1.0f, -2.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    struct Build {
        GroundReach part;
        float nearest, farthest;
        BankVariant build;
    } builds[] = {{GROUND_NEAR, 0.0f, reach, BANK_VARIANT_TerrainnewNearCascades0to2},
                  {GROUND_FAR, reach, splits[0], BANK_VARIANT_TerrainnewFarCascades1to2},
                  {GROUND_FAR, splits[0], splits[1], BANK_VARIANT_TerrainnewFarCascades2to3},
                  {GROUND_FAR, splits[1], shadowEnd, BANK_VARIANT_TerrainnewFarCascade3},
                  {GROUND_BEYOND_SHADOWS, shadowEnd, 1e30f, BANK_VARIANT_TerrainnewBeyond}};
    for (const Build& b : builds) {
        UseTerrainnewShaderPart(0.4f, b.part, GROUND_ANY_HEIGHT, b.nearest, b.farthest);
        EXPECT_EQ(gTerrainnewProgram, BankVariantProgram(b.build)) << b.part << " from " << b.nearest;
    }
    EXPECT_EQ(GroundShadowEnd(0.4f), shadowEnd);
    EXPECT_EQ(GroundShadowEnd(0.0f), 0.0f);  // no cascades drawn: one far part
    glDisable(GL_POLYGON_OFFSET_FILL);
    glUseProgram(0);
    for (int i = 0; i < 8; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_MODELVIEW);
    std::copy(farDepthsBefore, farDepthsBefore + 4, VEK_SHADOW_CASCADE_FAR_DEPTHS);
    std::copy(cascadesBefore, cascadesBefore + 4, VEK_SHADOW_CASCADES);
    VEK_SHADOW_CASCADE_COUNT = countBefore;
    gShadowsEnabled = enabled;
    gShadowPower = power;
    gShadowCascadeConfig.strength = strength;
    VEK_SHADOW_AREA_SIZE = area;
    gTerrainDrawSet.terrain = &grid_;
    ForgetTerrainTiles();
    VEK_FreeModel(&hills);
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
