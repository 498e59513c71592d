// PNG (file and memory) and JPEG readers.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "image_fixtures.h"
#include "test_util.h"
#include "vek_image.h"

using namespace imgtest;

namespace {

// Builds no copy: the vector returned by PngRgba or MakePng lives until the end of the caller's
// full expression, so its pointer stays valid through the load. The size is narrowed to int32_t.
VEK_Image* FromMemory(const Bytes& b) { return VEK_LoadPngFromMemory(b.data(), (int32_t)b.size()); }

}  // namespace

TEST(PngReader, ColourTypesAndDepths)
{
    AlphaSwitch on(true);  // as the program runs: alpha arrives as stored
    // Two 5 x 4 pictures, one with four bytes per pixel and one with three, so both the RGBA and
    // the RGB output paths are covered.
    const Pic rgba = Pattern(5, 4, 4), rgb = Pattern(5, 4, 3);

    // 8-bit RGB and RGBA, from a file and from memory.
    vektest::TempDir dir;
    // Each picture is loaded twice, once from a file and once from memory, and both results must
    // match the source exactly.
    for (const Pic* p : {&rgb, &rgba}) {
        // Both pictures use the same file name in turn.
        VEK_Image* f = LoadBytes(dir.file("a.png"), PngRgba(*p), VEK_LoadPng);
        VEK_Image* m = FromMemory(PngRgba(*p));
        for (VEK_Image* img : {f, m}) {
            ASSERT_NE(img, nullptr);
            EXPECT_EQ(img->bytesPerPixel, p->bpp);
            // The format value is checked per pixel size: one value for four-byte pixels and
            // another for three-byte pixels.
            EXPECT_EQ(img->format, p->bpp == 4 ? 0x1908u : 0x1907u);
            // An uncompressed load must leave the mipmap count, block size and data size at zero.
            // Summing them checks all three in one assertion, provided none is negative.
            EXPECT_EQ(img->mipmapCount + img->blockSize + img->dataSize, 0);
            EXPECT_EQ(PixelsOf(img), p->px);
            VEK_FreeImage(img);
        }
    }

    // 16-bit RGBA: each sample reduced to its high byte.
    PngParams s16;
    s16.w = 2;
    s16.h = 1;
    s16.colourType = PNG_COLOR_TYPE_RGBA;
    s16.depth = 16;
    // Two pixels of four 16-bit samples, each stored high byte first as PNG requires, give 16
    // bytes for the single row.
    s16.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF, 0xFF};
    VEK_Image* img = FromMemory(MakePng(s16));
    ASSERT_NE(img, nullptr);
    // Keeping the first byte of each pair gives this: 0x1234 becomes 0x12, 0x5678 becomes 0x56,
    // and the 0xFFFF alpha becomes 0xFF.
    EXPECT_EQ(PixelsOf(img), (Bytes{0x12, 0x56, 0x9A, 0xDE, 0x01, 0x03, 0x05, 0xFF}));
    VEK_FreeImage(img);

    // 1-bit grey: 0 or 255 in all three bytes.
    PngParams g1;
    g1.w = 10;
    g1.h = 1;
    g1.colourType = PNG_COLOR_TYPE_GRAY;
    g1.depth = 1;
    // Ten 1-bit pixels fill two bytes, most significant bit first. Only the top two bits of 0xC0
    // belong to the row; the remaining six are padding.
    g1.rows = {0xA5, 0xC0};  // 1010 0101 11
    img = FromMemory(MakePng(g1));
    ASSERT_NE(img, nullptr);
    // Grey without transparency is expanded to three bytes, not kept as one.
    ASSERT_EQ(img->bytesPerPixel, 3);
    // The bits of 0xA5 read 1,0,1,0,0,1,0,1, and the top two bits of 0xC0 read 1,1.
    const int bits[10] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 1};
    for (int x = 0; x < 10; ++x)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(img->pixels[x * 3 + c], bits[x] ? 255 : 0) << x;
    VEK_FreeImage(img);

    // Grey with alpha: RGBA with R = G = B.
    PngParams ga;
    ga.w = 2;
    ga.h = 1;
    ga.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    // The bytes are grey 10 with alpha 200, then grey 30 with alpha 40. The depth is left at the
    // helper's default.
    ga.rows = {10, 200, 30, 40};
    img = FromMemory(MakePng(ga));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), (Bytes{10, 10, 10, 200, 30, 30, 30, 40}));
    VEK_FreeImage(img);
}

TEST(PngReader, PalettesAndTransparency)
{
    AlphaSwitch on(true);
    PngParams p;
    p.w = 4;
    p.h = 2;
    p.colourType = PNG_COLOR_TYPE_PALETTE;
    p.rows = IndexPattern(4, 2, 3);
    p.palette = PaletteOf(3);
    // Expands the indices through the palette into the three-byte RGB reference picture.
    const Pic want = Lookup(p.rows, 4, 2, p.palette);
    VEK_Image* img = FromMemory(MakePng(p));
    ASSERT_NE(img, nullptr);
    // A palette file without tRNS comes back as RGB, not RGBA.
    EXPECT_EQ(img->bytesPerPixel, 3);
    EXPECT_EQ(PixelsOf(img), want.px);
    VEK_FreeImage(img);

    // tRNS gives entry 0 alpha 0 and entry 1 alpha 77. Entry 2 has no tRNS value, and PNG treats
    // missing entries as 255.
    p.trnsAlpha = {0, 77};  // entry 2 stays opaque
    img = FromMemory(MakePng(p));
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->bytesPerPixel, 4);
    for (int i = 0; i < 8; ++i) {
        // The colour bytes sit at stride 4 in the result but at stride 3 in the reference, so they
        // are compared pixel by pixel.
        EXPECT_EQ(0, memcmp(img->pixels + i * 4, &want.px[i * 3], 3));
        const uint8_t alpha[3] = {0, 77, 255};
        EXPECT_EQ(img->pixels[i * 4 + 3], alpha[p.rows[i]]);
    }
    VEK_FreeImage(img);

    // Grey and RGB with a tRNS colour become RGBA.
    PngParams g;
    g.w = 2;
    g.h = 1;
    g.colourType = PNG_COLOR_TYPE_GRAY;
    g.rows = {5, 9};
    // The grey level 9 is the transparent key. The pixel of 9 gets alpha 0 and the pixel of 5 gets
    // alpha 255.
    g.trnsGrey = 9;
    img = FromMemory(MakePng(g));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), (Bytes{5, 5, 5, 255, 9, 9, 9, 0}));
    VEK_FreeImage(img);

    PngParams c;
    c.w = 2;
    c.h = 1;
    c.colourType = PNG_COLOR_TYPE_RGB;
    c.rows = {1, 2, 3, 4, 5, 6};
    // Only the exact RGB triple 4,5,6 becomes transparent.
    c.trnsRgb[0] = 4;
    c.trnsRgb[1] = 5;
    c.trnsRgb[2] = 6;
    img = FromMemory(MakePng(c));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), (Bytes{1, 2, 3, 255, 4, 5, 6, 0}));
    VEK_FreeImage(img);
}

TEST(PngReader, AlphaSwitchAndInterlace)
{
    Pic p = Pattern(9, 7, 4);
    // Setting the first pixel's alpha to 200 makes inversion visible: 255 - 200 = 55.
    p.px[3] = 200;
    {
        AlphaSwitch on(true);
        VEK_Image* img = FromMemory(PngRgba(p));
        EXPECT_EQ(img->pixels[3], 200);
        VEK_FreeImage(img);
    }
    {
        AlphaSwitch off(false);
        VEK_Image* img = FromMemory(PngRgba(p));
        EXPECT_EQ(img->pixels[3], 55);
        // With the switch off, every alpha byte arrives inverted, not only the first.
        EXPECT_EQ(PixelsOf(img), Inverted(p).px);
        VEK_FreeImage(img);
    }
    AlphaSwitch on(true);
    PngParams s;
    s.w = 9;
    s.h = 7;
    s.colourType = PNG_COLOR_TYPE_RGBA;
    s.rows = p.px;
    // A 9 x 7 picture is not a multiple of the 8 x 8 Adam7 pattern, so some passes cover partial
    // rows and columns. The result must still equal the plain picture.
    s.interlaced = true;
    VEK_Image* img = FromMemory(MakePng(s));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), p.px);
    VEK_FreeImage(img);
}

TEST(PngReader, DamagedInput)
{
    AlphaSwitch on(true);
    vektest::TempDir dir;
    // Stderr is captured so the error lines can be checked below.
    testing::internal::CaptureStderr();
    // Three bytes end before the 8-byte PNG signature is complete.
    EXPECT_EQ(LoadBytes(dir.file("short.png"), {0x89, 'P', 'N'}, VEK_LoadPng), nullptr);
    EXPECT_EQ(LoadBytes(dir.file("bad.png"), Bytes(64, 'x'), VEK_LoadPng), nullptr);
    EXPECT_EQ(VEK_LoadPng(dir.file("missing.png").c_str()), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: Unable to load " + dir.file("short.png") + "\n"), std::string::npos);
    EXPECT_NE(err.find("Error: Unable to load " + dir.file("bad.png") + "\n"), std::string::npos);
    // Only files that open but fail to decode print an error; an unopenable path returns null
    // without a message.
    EXPECT_EQ(err.find("missing.png"), std::string::npos);  // a file that does not open: silent

    EXPECT_EQ(VEK_LoadPngFromMemory(nullptr, 10), nullptr);
    Bytes full = PngRgba(Pattern(8, 8, 3));
    // Valid PNG bytes with a length of zero still give null.
    EXPECT_EQ(VEK_LoadPngFromMemory(full.data(), 0), nullptr);

    // Cut inside the data: the record is kept, the unread rows are zero.
    Pic big = Pattern(64, 64, 3, 5);
    // Setting the low bit removes every zero byte, so a zero row in the result can only come from
    // the reader's fill.
    for (auto& v : big.px) v = (uint8_t)(v | 1);  // no zero bytes in the picture
    Bytes png = PngRgba(big);
    // The 8-byte signature plus the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 CRC) ends at
    // byte 33.
    const size_t headerEnd = 8 + 25;  // signature and IHDR
    testing::internal::CaptureStderr();
    // Byte 33 + 60 = 93 keeps only a little of the compressed data, so the last row of the 64
    // cannot have been decoded.
    VEK_Image* cut = VEK_LoadPngFromMemory(png.data(), (int32_t)(headerEnd + 60));
    // libpng's warnings about the cut stream are discarded.
    testing::internal::GetCapturedStderr();
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->width, 64);
    const uint8_t* last = cut->pixels + 63 * cut->stride;
    EXPECT_EQ(Bytes(last, last + cut->stride), Bytes(cut->stride, 0));
    VEK_FreeImage(cut);

    // Cut inside the header: nothing.
    testing::internal::CaptureStderr();
    // Twenty bytes end inside IHDR, before byte 33, so there is no width or height to build a
    // record from.
    EXPECT_EQ(VEK_LoadPngFromMemory(png.data(), 20), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST(JpegReader, ColourAndGrey)
{
    vektest::TempDir dir;
    // Flat areas survive quality-100 coding almost exactly (away from the
    // edge, where subsampled colour blurs).
    Pic pic;
    pic.w = 32;
    pic.h = 8;
    pic.bpp = 3;
    pic.px.resize(32 * 8 * 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &pic.px[(y * 32 + x) * 3];
            // The left half (x < 16) is red-heavy and the right half blue-heavy; green is flat
            // across the whole picture.
            p[0] = x < 16 ? 200 : 20;
            p[1] = 60;
            p[2] = x < 16 ? 30 : 220;
        }
    VEK_Image* img = LoadBytes(dir.file("a.jpg"), MakeJpeg(pic), VEK_LoadJpeg);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->bytesPerPixel, 3);
    EXPECT_EQ(img->format, 0x1907u);
    EXPECT_EQ(img->width, 32);
    EXPECT_EQ(img->height, 8);
    // 32 pixels times 3 bytes is 96, so rows carry no padding.
    EXPECT_EQ(img->stride, 96);
    for (int y = 0; y < 8; ++y)
        for (int x : {0, 5, 10, 22, 27, 31})
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(img->pixels[(y * 32 + x) * 3 + c], pic.px[(y * 32 + x) * 3 + c], 4) << x << "," << y;
    VEK_FreeImage(img);

    // Rows top to bottom: a picture with a bright top half.
    Pic grey;
    grey.w = 8;
    grey.h = 16;
    grey.bpp = 1;
    grey.px.resize(128);
    // The first 64 bytes are rows 0 to 7 of the 8-pixel-wide picture, the bright top half.
    for (int i = 0; i < 128; ++i) grey.px[i] = i < 64 ? 240 : 16;
    img = LoadBytes(dir.file("g.jpg"), MakeJpeg(grey), VEK_LoadJpeg);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->bytesPerPixel, 3);  // grey files arrive as RGB
    EXPECT_NEAR(img->pixels[0], 240, 4);
    EXPECT_NEAR(img->pixels[1], 240, 4);
    // Offset 15 * 8 * 3 = 360 is the first pixel of row 15, the last row. It must be dark, which
    // shows rows are not flipped.
    EXPECT_NEAR(img->pixels[15 * 8 * 3], 16, 4);
    VEK_FreeImage(img);
}

TEST(JpegReader, DamagedFileFailsWithoutEndingTheProgram)
{
    vektest::TempDir dir;
    Bytes good = MakeJpeg(Pattern(64, 64, 3));
    Bytes damaged = good;
    // Destroy the frame header: the sample-precision byte of SOF0.
    for (size_t i = 0; i + 4 < damaged.size(); ++i)
        if (damaged[i] == 0xFF && damaged[i + 1] == 0xC0) {
            // A precision of 3 is not a value baseline JPEG accepts, so decoding must fail at the
            // frame header.
            damaged[i + 4] = 3;
            break;
        }
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadBytes(dir.file("d.jpg"), damaged, VEK_LoadJpeg), nullptr);
    EXPECT_EQ(LoadBytes(dir.file("n.jpg"), Bytes(100, 0x42), VEK_LoadJpeg), nullptr);
    EXPECT_EQ(LoadBytes(dir.file("e.jpg"), Bytes(), VEK_LoadJpeg), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: Unable to load " + dir.file("d.jpg")), std::string::npos);
    EXPECT_NE(err.find("Error: Unable to load " + dir.file("n.jpg")), std::string::npos);
    // The load must return here instead of ending the process, which is what this test checks for
    // all three inputs.
    EXPECT_EQ(VEK_LoadJpeg(dir.file("missing.jpg").c_str()), nullptr);

    // Cut short: libjpeg warns and fills the rest; the load still succeeds.
    testing::internal::CaptureStderr();
    // The first three quarters of a valid file keep the headers but lose the tail of the scan
    // data.
    Bytes cut(good.begin(), good.begin() + good.size() * 3 / 4);
    VEK_Image* img = LoadBytes(dir.file("c.jpg"), cut, VEK_LoadJpeg);
    // libjpeg's warnings about the premature end are discarded.
    testing::internal::GetCapturedStderr();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 64);
    VEK_FreeImage(img);
}
