// The generated vegetation content through the real readers: the four tree
// models with their levels of detail, the atlases, the normal map and the
// mask, which marks forest over part of the island only.
#include <cmath>
#include <string>

#include "island_layout.h"
#include "test_util.h"
#include "veg_fixture.h"
#include "vegetation.h"
#include "vek_image.h"
#include "vek_model.h"

using namespace vegtest;

namespace {
class VegetationContent : public TerrainTest {};
}  // namespace

TEST_F(VegetationContent, TreeModelsHaveBarkAndLeavesAndALowerLevel) {
    const std::string folder = vektest::RunDir() + "/models/map/vegetation/";
    if (vektest::ReadBytes(folder + "tree_spruce.ms3d").empty()) GTEST_SKIP() << "no generated content";
    VEK_SetLodLoading(1);
    for (const char* name : {"tree_spruce", "tree_birch", "tree_pine", "tree_young_spruce"}) {
        VEK_Ms3d_model model;
        EXPECT_EQ(VEK_LoadModel(&model, (folder + name + ".ms3d").c_str(), 1), 1) << name;  // with its LOD
        ASSERT_EQ(model.groupCount, 2) << name;
        EXPECT_EQ(VEK_GetGroupMaterialIndex(&model, 0), 0) << name;
        EXPECT_EQ(VEK_GetGroupMaterialIndex(&model, 1), 1) << name;
        EXPECT_GT(VEK_GetGroupTriangleCount(&model, 0), 0u) << name;
        EXPECT_GT(VEK_GetGroupTriangleCount(&model, 1), 0u) << name;
        ASSERT_NE(model.materials[1].textureNames[0], nullptr);
        EXPECT_FALSE(vektest::ReadBytes(folder + model.materials[1].textureNames[0]).empty()) << name;
        // Standing on its origin, about as tall as the billboard (3.5 units).
        EXPECT_NEAR(model.boundMin[1], 0.0f, 0.01f) << name;
        EXPECT_GT(model.boundMax[1], 1.5f) << name;
        EXPECT_LT(model.boundMax[1], 3.7f) << name;
        ASSERT_EQ(VEK_GetModelLodCount(&model), 1) << name;
        VEK_Ms3d_model* lod = VEK_GetModelLod(&model, 0);
        ASSERT_NE(lod, nullptr);
        EXPECT_EQ(lod->groupCount, 2) << name;
        EXPECT_LT(lod->triangleCount, model.triangleCount) << name;
    }
}

TEST_F(VegetationContent, AtlasesAndMapsLoad) {
    const std::string map = vektest::RunDir() + "/models/map/";
    if (vektest::ReadBytes(map + "addtex.png").empty()) GTEST_SKIP() << "no generated content";
    struct Expect {
        const char* file;
        int width, height;
    };
    for (const Expect& e : {Expect{"vegetation/trees.dds", 512, 256}, Expect{"vegetation/bush.dds", 256, 64},
                            Expect{"heightmap_NRM.png", 1024, 1024}, Expect{"addtex.png", 1024, 1024}}) {
        VEK_Image* image = VEK_LoadImage((map + e.file).c_str());
        ASSERT_NE(image, nullptr) << e.file;
        EXPECT_EQ(image->width, e.width) << e.file;
        EXPECT_EQ(image->height, e.height) << e.file;
        if (std::string(e.file).find(".dds") != std::string::npos) {
            EXPECT_EQ(image->format, (uint32_t)VEK_GL_DXT5) << e.file;
            EXPECT_GT(image->mipmapCount, 1) << e.file;
        }
        VEK_FreeImage(image);
    }

    // The mask on the level's grid: forest on part of the land, not the sea.
    MakeTerrain(1000, 1000, 20);
    VEK_Image* mask = VEK_LoadImage((map + "addtex.png").c_str());
    ASSERT_NE(mask, nullptr);
    ApplyVegetationImage(mask->pixels, mask->width, mask->height, mask->bytesPerPixel);
    VEK_FreeImage(mask);
    int forest = 0;
    for (int c = 0; c < 1000; c++)
        for (int r = 0; r < 1000; r++) forest += gTerrain.cells[c][r].vegetation;
    EXPECT_GT(forest, 1000 * 1000 / 50);
    EXPECT_LT(forest, 1000 * 1000 / 2);
    EXPECT_EQ(gTerrain.cells[0][0].vegetation, 0);      // open sea in the corner
    EXPECT_EQ(gTerrain.cells[999][999].vegetation, 0);

    // No trees on the settlements nor on the lighthouse's point, whose tower
    // a player must find: cells of 25 m, a cell's width short of each clearing.
    const contentgen::IslandLayout isl = contentgen::BuildIslandLayout();
    const struct {
        const float* at;
        float clear;
    } sites[] = {{isl.town, 320}, {isl.farm, 320}, {isl.helipad, 320}, {isl.lighthouse, 120}};
    for (const auto& site : sites)
        for (int c = 0; c < 1000; c++)
            for (int r = 0; r < 1000; r++)
                if (std::hypot(c * 25.0f + 12.5f - site.at[0], r * 25.0f + 12.5f - site.at[2]) < site.clear)
                    ASSERT_EQ(gTerrain.cells[c][r].vegetation, 0)
                        << "trees at " << c * 25 << " " << r * 25 << ", near " << site.at[0] << " " << site.at[2];
}
