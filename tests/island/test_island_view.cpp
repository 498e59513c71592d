// The island from the air as the terrain pass layers it: sky, far water
// (which reflects the sky through the reflection target), its depth, then
// the ground. Saved for a person to look at, checked by colour.
#include "day_lighting.h"
#include "island_fixture.h"
#include "screen_textures.h"
#include "sky_dome.h"
#include "terrain_draw.h"
#include "terrain_grid.h"
#include "vek_model.h"
#include "water_surface.h"
#include "weather_state.h"

namespace {

using islandtest::IslandGlTest;

class IslandViewTest : public IslandGlTest {};

TEST_F(IslandViewTest, SeaReflectsTheSkyAndTheIslandStandsInIt) {
    ASSERT_TRUE(gTerrain.Create(25000.0f, 25000.0f, 100, 100));
    ASSERT_TRUE(LoadSkyAssets());
    LoadWaterTextures();
    LoadTerrainTextures();
    CreateWaterBuffers();
    BuildWaterPlane();
    VEK_Ms3d_model island;
    ASSERT_TRUE(islandtest::MakeTileModel("gfx/island.ms3d", {{0, -600, 250, 8, 0}}, "lava.png", &island));
    gTerrainDrawSet = TerrainDrawSet{&island, nullptr, nullptr, nullptr, nullptr, 0};
    // The reflection target holds the sky, the refraction the sea's own colour.
    const uint32_t keepReflection = gReducedTexture4, keepRefraction = gReducedTexture6;
    gReducedTexture4 = gSkyTextures[0];
    gReducedTexture6 = gWaterTextures.water;
    gCloudiness = 0.2f;
    gDarkness = 0.0f;
    UpdateSkyShade();

    BeginView(0, 0, 0, 0, 120, 0, 0, 12);
    DrawSkyDome(0, 120, 0);
    glDepthMask(GL_FALSE);
    DrawWaterPlane();
    glDepthMask(GL_TRUE);
    DrawWaterPlaneDepth();
    glEnable(GL_POLYGON_OFFSET_FILL);
    DrawTerrain();
    glDisable(GL_POLYGON_OFFSET_FILL);
    SavePng("island_view.png");

    const auto sky = Pixel(kSize / 2, kSize - 3), sea = Pixel(4, 3), land = Pixel(kSize / 2, kSize / 2 - 6);
    EXPECT_GT(sky[2], sky[0]);
    EXPECT_GT(sea[2], sea[0]) << "the sea is blue";
    EXPECT_GT(sea[0] + sea[1] + sea[2], 60) << "the sea is not black";
    EXPECT_NE(land, sea);

    gReducedTexture4 = keepReflection;
    gReducedTexture6 = keepRefraction;
    gTerrainDrawSet = TerrainDrawSet{};
    VEK_FreeModel(&island);
    DeleteWaterBuffers();
    FreeSkyAssets();
    gTerrain.Clear();
}

}  // namespace
