// The generated effect content read back through the game's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "contentgen.h"
#include "flares.h"
#include "test_util.h"
#include "vek_image.h"
#include "vek_model.h"

namespace {

uint8_t AlphaAt(const VEK_Image* img, int x, int y) { return img->pixels[(size_t)y * img->stride + x * 4 + 3]; }

TEST(EffectsContent, AtlasesAndFlaresLoadWithSoftShapesOnClearGround)
{
    vektest::TempDir dir;
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"effects"}));
    VEK_SetImageInvertAlpha(true);  // as start-up reads every image
    struct Case {
        const char* file;
        int width, height, cols, rows;
    } cases[] = {{"gfx/flares/flares.png", 256, 512, 4, 8}, {"gfx/particles.png", 512, 256, 8, 4},
                 {"gfx/sun.png", 128, 128, 1, 1},         {"gfx/lightflare.png", 128, 128, 1, 1},
                 {"gfx/lightdistflare.png", 64, 64, 1, 1}, {"gfx/volumetric1.png", 64, 64, 1, 1}};
    for (const Case& c : cases) {
        VEK_Image* img = VEK_LoadImage(dir.file(c.file).c_str());
        ASSERT_NE(img, nullptr) << c.file;
        EXPECT_EQ(img->width, c.width) << c.file;
        EXPECT_EQ(img->height, c.height) << c.file;
        ASSERT_EQ(img->bytesPerPixel, 4) << c.file;
        if (c.cols > 1) {
            // Every atlas cell has a clear border and something drawn inside it.
            const int cw = c.width / c.cols, ch = c.height / c.rows;
            for (int row = 0; row < c.rows; ++row) {
                for (int col = 0; col < c.cols; ++col) {
                    EXPECT_EQ(AlphaAt(img, col * cw, row * ch), 0) << c.file << " " << col << "," << row;
                    int peak = 0;
                    for (int y = 0; y < ch; ++y)
                        for (int x = 0; x < cw; ++x) peak = std::max<int>(peak, AlphaAt(img, col * cw + x, row * ch + y));
                    EXPECT_GT(peak, 50) << c.file << " " << col << "," << row;
                }
            }
        } else if (std::string(c.file) == "gfx/lightflare.png") {
            // The lights' atlas: a round glow in the first eighth, a streak in the rest.
            EXPECT_EQ(AlphaAt(img, 0, 0), 0);
            EXPECT_EQ(AlphaAt(img, c.width - 1, 0), 0);
            EXPECT_GT(AlphaAt(img, c.width / 16, c.height / 2), 240) << "the round glow's centre";
            EXPECT_LT(AlphaAt(img, c.width / 16, c.height / 8), 60) << "the round glow is round";
            // The streak falls off steeply along its length, so its middle
            // pixel, half a texel off the centre, is a little below full.
            EXPECT_GT(AlphaAt(img, c.width / 8 + (c.width - c.width / 8) / 2, c.height / 2), 220) << "the streak's centre";
            EXPECT_LT(AlphaAt(img, c.width / 8 + (c.width - c.width / 8) / 2, c.height / 4), 60) << "the streak is thin";
        } else if (std::string(c.file) != "gfx/volumetric1.png") {
            EXPECT_EQ(AlphaAt(img, 0, 0), 0) << c.file;
            EXPECT_GT(AlphaAt(img, c.width / 2, c.height / 2), 240) << c.file;
        }
        VEK_FreeImage(img);
    }
    // The flame cell is hot at the base: yellow-white over red.
    VEK_Image* flames = VEK_LoadImage(dir.file("gfx/particles.png").c_str());
    ASSERT_NE(flames, nullptr);
    const uint8_t* base = flames->pixels + (size_t)44 * flames->stride + 32 * 4;
    EXPECT_GT(base[0], 240);
    EXPECT_GT(base[1], 150);
    EXPECT_GT(base[3], 150);
    VEK_FreeImage(flames);
}

TEST(EffectsContent, SignalMastCarriesFourFlareJoints)
{
    vektest::TempDir dir;
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"effects"}));
    VEK_Ms3d_model mast;
    ASSERT_TRUE(VEK_LoadMs3dFile(&mast, dir.file("models/effects/flaremast.ms3d").c_str(), 1));
    gFlareGroups = {};
    FlareJointList list;
    CollectFlareGroups(&list, &mast);
    ASSERT_EQ(list.count, 4);
    const int groups[4] = {0, 1, 2, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list.pairs[i][1], groups[i]);
    EXPECT_EQ(list.pairs[0][0], VEK_FindJoint(&mast, "lamp_top"));
    EXPECT_EQ(gFlareGroups.count, 6);
    float top[3];
    ASSERT_TRUE(VEK_GetJointRestPosition(&mast, list.pairs[0][0], top));
    EXPECT_NEAR(top[1], 12.45f, 1e-4f);
}

}  // namespace
