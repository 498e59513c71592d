// The generated sky content read back through the game's image reader (with
// the alpha handling the game switches on at start-up): sizes, formats, full
// mip chains, and soft shapes with alpha rather than squares.
#include <gtest/gtest.h>
#include <squish.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "contentgen.h"
#include "test_util.h"
#include "vek_image.h"

namespace {

class GeneratedSky : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new vektest::TempDir();
        ASSERT_TRUE(contentgen::RunSteps(dir_->path(), {"atmosphere"}));
        VEK_SetImageInvertAlpha(true);
    }
    static void TearDownTestSuite()
    {
        VEK_SetImageInvertAlpha(false);
        delete dir_;
        dir_ = nullptr;
    }
    struct Rgba {
        int w = 0, h = 0, mips = 0;
        std::vector<uint8_t> px;
        uint8_t A(int x, int y) const { return px[((size_t)y * w + x) * 4 + 3]; }
        uint8_t R(int x, int y) const { return px[((size_t)y * w + x) * 4]; }
        // Mean alpha of a block, 0..255.
        float MeanA(int x0, int y0, int bw, int bh) const
        {
            double s = 0;
            for (int y = y0; y < y0 + bh; y++)
                for (int x = x0; x < x0 + bw; x++)
                    s += A(x, y);
            return (float)(s / (bw * bh));
        }
    };
    // The file as RGBA, DDS blocks decompressed.
    static Rgba Load(const char* relative)
    {
        Rgba out;
        VEK_Image* im = VEK_LoadImage(dir_->file(relative).c_str());
        EXPECT_NE(im, nullptr) << relative;
        if (!im)
            return out;
        out.w = im->width;
        out.h = im->height;
        out.mips = im->mipmapCount;
        out.px.resize((size_t)out.w * out.h * 4);
        if (im->blockSize) {
            squish::DecompressImage(out.px.data(), out.w, out.h, im->pixels,
                                    im->blockSize == 8 ? squish::kDxt1 : squish::kDxt5);
        } else {
            EXPECT_EQ(im->bytesPerPixel, 4) << relative;
            for (int i = 0; i < out.w * out.h; i++)
                for (int c = 0; c < 4; c++)
                    out.px[(size_t)i * 4 + c] = im->pixels[(size_t)i * 4 + c];
        }
        VEK_FreeImage(im);
        return out;
    }
    static vektest::TempDir* dir_;
};
vektest::TempDir* GeneratedSky::dir_ = nullptr;

TEST_F(GeneratedSky, AtlasColumnsHoldSoftShapesWithClearEdges) {
    struct Atlas {
        const char* file;
        int w, h, columns;
    };
    const Atlas atlases[] = {{"gfx/clouds.png", 512, 128, 4}, {"gfx/fog.png", 512, 128, 4},
                             {"gfx/leafs.png", 256, 64, 4}};
    for (const Atlas& a : atlases) {
        const Rgba img = Load(a.file);
        ASSERT_EQ(img.w, a.w) << a.file;
        ASSERT_EQ(img.h, a.h) << a.file;
        const int cw = a.w / a.columns;
        for (int c = 0; c < a.columns; c++) {
            const int x0 = c * cw;
            // Opaque at the heart, clear at every corner and along the column's sides.
            EXPECT_GT(img.A(x0 + cw / 2, a.h / 2), 200) << a.file << " column " << c;
            for (int corner : {0, 1, 2, 3}) {
                const int x = x0 + (corner & 1 ? cw - 3 : 0), y = corner & 2 ? a.h - 3 : 0;
                EXPECT_LT(img.MeanA(x, y, 3, 3), 8.0f) << a.file << " column " << c << " corner " << corner;
            }
            EXPECT_LT(img.MeanA(x0, 0, 1, a.h), 8.0f) << a.file << " column " << c;
        }
    }
    // The puffs are soft: between the clear rim and the heart lie many
    // partly transparent pixels.
    const Rgba clouds = Load("gfx/clouds.png");
    int partial = 0;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++)
            partial += clouds.A(x, y) > 20 && clouds.A(x, y) < 230;
    EXPECT_GT(partial, 128 * 128 / 10);
}

TEST_F(GeneratedSky, RainAndSnowAreSparseMarksOverClearTiles) {
    for (const char* file : {"gfx/rain.png", "gfx/snow.dds"}) {
        const Rgba img = Load(file);
        ASSERT_EQ(img.w, 128) << file;
        ASSERT_EQ(img.h, 128) << file;
        const float mean = img.MeanA(0, 0, 128, 128);
        EXPECT_GT(mean, 2.0f) << file;
        EXPECT_LT(mean, 60.0f) << file;
        int strong = 0;
        for (int y = 0; y < 128; y++)
            for (int x = 0; x < 128; x++)
                strong += img.A(x, y) > 100;
        EXPECT_GT(strong, 50) << file;
    }
    EXPECT_EQ(Load("gfx/snow.dds").mips, 8);  // 128 down to 1
}

TEST_F(GeneratedSky, BirdHalvesAreSilhouettesAlongTheirDiagonal) {
    const Rgba bird = Load("gfx/bird.dds");
    ASSERT_EQ(bird.w, 128);
    ASSERT_EQ(bird.h, 64);
    EXPECT_EQ(bird.mips, 8);
    for (int half : {0, 1}) {
        const int x0 = half * 64;
        // The body crosses the centre; the corners the wings do not reach are clear.
        EXPECT_GT(bird.A(x0 + 32, 32), 200) << half;
        EXPECT_LT(bird.MeanA(x0, 0, 64, 64), 128.0f) << half;
        EXPECT_GT(bird.MeanA(x0, 0, 64, 64), 10.0f) << half;
    }
    // The traveller is pale, the circler dark.
    EXPECT_GT(bird.R(32, 32), bird.R(96, 32) + 80);
}

TEST_F(GeneratedSky, CloudShadowMapIsMostlyLitWithDarkerPatches) {
    const Rgba s = Load("gfx/sky/shadows.dds");
    ASSERT_EQ(s.w, 256);
    ASSERT_EQ(s.h, 256);
    EXPECT_EQ(s.mips, 9);
    int lit = 0, shaded = 0;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            lit += s.R(x, y) > 235;
            shaded += s.R(x, y) < 170;
        }
    EXPECT_GT(lit, 256 * 256 / 3);
    EXPECT_GT(shaded, 256 * 256 / 50);
    // It tiles: the first and last columns and rows differ little.
    int seam = 0;
    for (int i = 0; i < 256; i++)
        seam = std::max(seam, std::max(std::abs(s.R(0, i) - s.R(255, i)), std::abs(s.R(i, 0) - s.R(i, 255))));
    EXPECT_LT(seam, 40);
}

}  // namespace
