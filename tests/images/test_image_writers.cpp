// The content generator's image writers, read back through the engine's readers.
#include <gtest/gtest.h>
#include <squish.h>

#include <cstring>

#include "image_fixtures.h"
#include "image_writers.h"
#include "test_util.h"
#include "vek_image.h"

using namespace imgtest;

TEST(ContentImageWriters, PngAndTgaReadBackExactly)
{
    AlphaSwitch on(true);
    vektest::TempDir dir;
    // The Output overloads take names relative to the temporary directory; the cases below read
    // them back through dir.file.
    contentgen::Output out(dir.path());
    const Pic rgba = Pattern(13, 6, 4);
    const Pic rgb = ToRgb(rgba);
    ASSERT_TRUE(contentgen::WritePng(out, "art/a.png", rgba.px.data(), 13, 6));
    // The path overload with false comes back as three bytes per pixel (the rgb case below).
    ASSERT_TRUE(contentgen::WritePng(dir.file("b.png"), rgba.px.data(), 13, 6, false));
    ASSERT_TRUE(contentgen::WriteTga(out, "art/c.tga", rgba.px.data(), 13, 6));
    // Of these two TGA files, d.tga reads back as three-byte pixels and e.tga as four.
    ASSERT_TRUE(contentgen::WriteTga(dir.file("d.tga"), rgba.px.data(), 13, 6, false, true));
    ASSERT_TRUE(contentgen::WriteTga(dir.file("e.tga"), rgba.px.data(), 13, 6, true, true));
    struct Case {
        std::string path;
        const Pic* want;
    };
    const Case cases[] = {{dir.file("art/a.png"), &rgba}, {dir.file("b.png"), &rgb}, {dir.file("art/c.tga"), &rgba},
                          {dir.file("d.tga"), &rgb},      {dir.file("e.tga"), &rgba}};
    for (const Case& c : cases) {
        VEK_Image* img = VEK_LoadImage(c.path.c_str());
        ASSERT_NE(img, nullptr) << c.path;
        EXPECT_EQ(img->bytesPerPixel, c.want->bpp);
        // The switch (on, as the game runs) keeps a PNG's alpha and inverts a TGA's.
        const bool png = c.path.find(".png") != std::string::npos;
        // Inverted(*c.want) is the reference with 255 - alpha, matching how the TGA reader treats
        // stored alpha with the switch on.
        EXPECT_EQ(PixelsOf(img), png ? c.want->px : Inverted(*c.want).px) << c.path;
        VEK_FreeImage(img);
    }
    // Writing into a directory that does not exist reports failure instead of creating the path.
    EXPECT_FALSE(contentgen::WritePng(dir.file("no/such/dir/x.png"), rgba.px.data(), 13, 6));
}

TEST(ContentImageWriters, DdsBlocksAndMipmapChains)
{
    vektest::TempDir dir;
    contentgen::Output out(dir.path());
    // Flat 4 x 4 quadrants in an 8 x 8 picture: DXT keeps flat blocks almost exactly.
    Pic pic;
    pic.w = 8;
    pic.h = 8;
    pic.bpp = 4;
    pic.px.resize(256);
    // Red, green, blue and white, all opaque. Quadrant (y / 4) * 2 + x / 4 gives red top-left,
    // green top-right, blue bottom-left and white bottom-right.
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) memcpy(&pic.px[(y * 8 + x) * 4], colours[(y / 4) * 2 + x / 4], 4);

    struct Case {
        contentgen::DxtFormat format;
        int flags, block;
        uint32_t gl;
    };
    // A 4 x 4 block takes 8 bytes in DXT1 and 16 bytes in DXT3 and DXT5.
    const Case cases[] = {{contentgen::DxtFormat::Dxt1, squish::kDxt1, 8, 0x83F1},
                          {contentgen::DxtFormat::Dxt3, squish::kDxt3, 16, 0x83F2},
                          {contentgen::DxtFormat::Dxt5, squish::kDxt5, 16, 0x83F3}};
    for (const Case& c : cases) {
        for (bool mips : {false, true}) {
            // The name combines block size, format value and mip flag, so all six files differ.
            const std::string name = "tex/" + std::to_string(c.block) + std::to_string(c.gl) + (mips ? "m" : "") + ".dds";
            ASSERT_TRUE(contentgen::WriteDds(out, name, pic.px.data(), 8, 8, c.format, mips));
            VEK_Image* img = VEK_LoadImage(dir.file(name).c_str());
            ASSERT_NE(img, nullptr) << name;
            EXPECT_EQ(img->format, c.gl);
            EXPECT_EQ(img->blockSize, c.block);
            // Halving 8 x 8 down to 1 x 1 gives four levels.
            EXPECT_EQ(img->mipmapCount, mips ? 4 : 1);  // 8, 4, 2, 1
            // The 8 x 8 top level is 2 x 2 = 4 blocks, and each of the three smaller levels takes
            // one block. For DXT1 that is 32 and 56 bytes; for DXT3 and DXT5, 64 and 112.
            const int top = 4 * c.block, chain = top + 3 * c.block;
            ASSERT_EQ(img->dataSize, mips ? chain : top);

            // Decode the top level again: the quadrants come back.
            uint8_t back[256];
            // The top level starts at the beginning of the pixel data.
            squish::DecompressImage(back, 8, 8, img->pixels, c.flags);
            for (int i = 0; i < 256; ++i) EXPECT_NEAR(back[i], pic.px[i], 8) << name << " byte " << i;
            if (mips) {
                // The last level is 1 x 1: the mean of the four colours.
                uint8_t one[64];
                // The 1 x 1 level is the last block of the chain. Red, green, blue and white
                // average to (255 + 0 + 0 + 255) / 4 = 127.5 in each channel, hence about 128.
                squish::DecompressImage(one, 1, 1, img->pixels + chain - c.block, c.flags);
                EXPECT_NEAR(one[0], 128, 10);
                EXPECT_NEAR(one[1], 128, 10);
                EXPECT_NEAR(one[2], 128, 10);
            }
            VEK_FreeImage(img);
        }
    }
    // Sizes that are not multiples of four still give whole blocks.
    std::vector<uint8_t> odd = contentgen::EncodeDds(pic.px.data(), 6, 3, contentgen::DxtFormat::Dxt1, true);
    // The memory stream points at the vector's bytes, so odd must outlive the load.
    VEK_MemStream m;
    m.data = odd.data();
    m.size = (uint32_t)odd.size();
    VEK_Image* img = VEK_LoadDdsFromMemory(m);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->mipmapCount, 3);  // 6 x 3, 3 x 1, 1 x 1
    EXPECT_EQ(odd.size(), 128u + 2 * 8 + 8 + 8);
    VEK_FreeImage(img);
}
