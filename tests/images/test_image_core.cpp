// The image record, dispatch by extension, magic sniffing and pixel operations.
#include <gtest/gtest.h>

#include <cstring>

#include "image_fixtures.h"
#include "test_util.h"
#include "vek_image.h"
#include "vek_image_staging.h"

using namespace imgtest;

namespace {

// Created images have stride width x bytes per pixel with no padding, so the Pic's packed bytes
// copy straight in.
VEK_Image* FromPic(const Pic& p)
{
    VEK_Image* img = VEK_CreateImage(p.w, p.h, p.bpp);
    memcpy(img->pixels, p.px.data(), p.px.size());
    return img;
}

}  // namespace

TEST(ImageRecord, CreateFillsFieldsAndZeroesPixels)
{
    // Stride is 5 x 4 = 20 bytes, and 5 x 3 x 4 = 60 pixel bytes, all zero.
    VEK_Image* img = VEK_CreateImage(5, 3, 4);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->bytesPerPixel, 4);
    EXPECT_EQ(img->stride, 20);
    EXPECT_EQ(img->format, 0x1908u);
    EXPECT_EQ(img->mipmapCount, 0);
    EXPECT_EQ(img->dataSize, 0);
    EXPECT_EQ(PixelsOf(img), Bytes(60, 0));
    VEK_FreeImage(img);

    // Three bytes per pixel get a different format code.
    img = VEK_CreateImage(2, 2, 3);
    EXPECT_EQ(img->format, 0x1907u);
    VEK_FreeImage(img);
    VEK_FreeImage(nullptr);

    // Sizes that cannot hold a picture, or overflow the 32-bit fields.
    EXPECT_EQ(VEK_CreateImage(0, 4, 3), nullptr);
    EXPECT_EQ(VEK_CreateImage(4, -1, 3), nullptr);
    // 70000 x 70000 is about 4.9 billion pixels, already over 2^32 before the 4 bytes per pixel.
    EXPECT_EQ(VEK_CreateImage(70000, 70000, 4), nullptr);
}

TEST(ImageDispatch, PicksReaderByLastThreeLetters)
{
    vektest::TempDir dir;
    const Pic pic = Pattern(3, 2, 3);
    ASSERT_TRUE(vektest::WriteBytes(dir.file("a.PNG"), PngRgba(pic)));
    ASSERT_TRUE(vektest::WriteBytes(dir.file("b.jpeg"), MakeJpeg(pic)));
    ASSERT_TRUE(vektest::WriteBytes(dir.file("c.xyz"), PngRgba(pic)));

    // The extension is matched without regard to case.
    VEK_Image* img = VEK_LoadImage(dir.file("a.PNG").c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), pic.px);
    VEK_FreeImage(img);
    // Selection goes by the last three letters of the name only: a JPEG named .jpeg and a PNG
    // named .xyz both fail, as do names with no usable extension and null.
    EXPECT_EQ(VEK_LoadImage(dir.file("b.jpeg").c_str()), nullptr);  // extension "peg"
    EXPECT_EQ(VEK_LoadImage(dir.file("c.xyz").c_str()), nullptr);
    EXPECT_EQ(VEK_LoadImage("a.b"), nullptr);
    EXPECT_EQ(VEK_LoadImage("ab"), nullptr);
    EXPECT_EQ(VEK_LoadImage(nullptr), nullptr);
}

TEST(ImageDispatch, AnyExtensionTriesInOrder)
{
    vektest::TempDir dir;
    const Pic a = Pattern(2, 2, 3, 1), b = Pattern(2, 2, 3, 2);
    // Image type 2 at 24 bits; descriptor bit 0x20 marks rows as top row first, so they go in
    // picture order, each pixel swapped to blue, green, red.
    Bytes tga = TgaHeader(2, 2, 2, 24, 0x20);
    for (size_t i = 0; i < b.px.size(); i += 3) tga.insert(tga.end(), {b.px[i + 2], b.px[i + 1], b.px[i]});
    ASSERT_TRUE(vektest::WriteBytes(dir.file("pic.tga"), tga));
    // The name has no extension; pic.tga is found.
    VEK_Image* img = VEK_LoadImageAnyExtension(dir.file("pic").c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), b.px);
    VEK_FreeImage(img);

    // Once pic.png exists it is chosen over pic.tga, so the lookup stops at the first match in its
    // order.
    ASSERT_TRUE(vektest::WriteBytes(dir.file("pic.png"), PngRgba(a)));  // ".png" comes first
    img = VEK_LoadImageAnyExtension(dir.file("pic").c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), a.px);
    VEK_FreeImage(img);
    EXPECT_EQ(VEK_LoadImageAnyExtension(dir.file("none").c_str()), nullptr);
}

TEST(ImageDispatch, PackModeReadsOnlyFromPackAndOtherModesFail)
{
    vektest::TempDir dir;
    ASSERT_TRUE(vektest::WriteBytes(dir.file("x.png"), PngRgba(Pattern(2, 2, 3))));
    EXPECT_TRUE(VEK_ImageFileExists(dir.file("x.png").c_str()));
    EXPECT_FALSE(VEK_ImageFileExists(dir.file("y.png").c_str()));
    // Pack mode is global; modes 1 and 2 read only from a pack, and with none open even an
    // existing file is invisible.
    VEK_SetPackMode(1);  // no pack is open: nothing is found
    EXPECT_EQ(VEK_GetPackMode(), 1);
    EXPECT_EQ(VEK_LoadImage(dir.file("x.png").c_str()), nullptr);
    EXPECT_FALSE(VEK_ImageFileExists(dir.file("x.png").c_str()));
    VEK_SetPackMode(2);
    EXPECT_EQ(VEK_LoadImage(dir.file("x.png").c_str()), nullptr);
    EXPECT_FALSE(VEK_ImageFileExists(dir.file("x.png").c_str()));
    // Back to mode 0 so later tests read from disk again.
    VEK_SetPackMode(0);
}

TEST(ImageSniffing, FileAndBufferMagic)
{
    vektest::TempDir dir;
    struct Case {
        Bytes bytes;
        int file, buffer;
    };
    auto pad = [](Bytes b, size_t n) {
        b.resize(n, 0);
        return b;
    };
    Bytes pcx = PcxHeader(5, 8, 1, 4, 4, 4, {});
    Bytes sgi = SgiHeader(0, 1, 4, 4, 3);
    // Expected codes: 0 PNG, 1 TGA, 2 JPEG, 3 BMP, 4 IFF, 5 PCX, 6 SGI, 7 GIF, -1 none. TGA and
    // SGI are found only in files; SGI needs 513 bytes, PCX in a file 129; "pnG" at offsets 1 to 3
    // after any first byte counts as PNG.
    const Case cases[] = {
        {PngRgba(Pattern(2, 2, 3)), 0, 0},
        {pad({'x', 'p', 'n', 'G', 'y'}, 5), 0, 0},
        {pad({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}, 11), 2, 2},
        {pad({'B', 'M'}, 4), 3, 3},
        {pad({'F', 'O', 'R', 'M', 0, 0, 0, 4, 'I', 'L', 'B', 'M'}, 13), 4, 4},
        {pad({'G', 'I', 'F', '8', '9', 'a'}, 7), 7, 7},
        {pad(pcx, 129), 5, 5},
        {pad(pcx, 128), -1, 5},  // the file test wants more than 128 bytes
        {pad(TgaHeader(2, 4, 4, 24, 0), 19), 1, -1},
        {pad(sgi, 513), 6, -1},
        {pad(sgi, 512), -1, -1},
        {pad({'B'}, 3), -1, -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        // n is bumped before the messages, so they count cases from 1.
        std::string path = dir.file("f" + std::to_string(n++));
        ASSERT_TRUE(vektest::WriteBytes(path, c.bytes));
        EXPECT_EQ(VEK_DetectImageFileType(path.c_str()), c.file) << "case " << n;
        // The stream points at the case's bytes; no copy is made.
        VEK_MemStream m;
        m.data = c.bytes.data();
        m.size = (uint32_t)c.bytes.size();
        EXPECT_EQ(VEK_DetectImageBufferType(&m), c.buffer) << "case " << n;
    }
    EXPECT_EQ(VEK_DetectImageFileType(dir.file("missing").c_str()), -1);
    VEK_MemStream empty;
    EXPECT_EQ(VEK_DetectImageBufferType(&empty), -1);
}

TEST(ImagePixels, AlphaMirrorFlip)
{
    const Pic rgba = Pattern(4, 3, 4), rgb = Pattern(4, 3, 3);
    VEK_Image* a = FromPic(rgba);
    VEK_Image* b = FromPic(rgb);

    // On a 3-byte image alpha inversion leaves the pixels alone.
    VEK_InvertImageAlpha(b);
    EXPECT_EQ(PixelsOf(b), rgb.px);
    VEK_InvertImageAlpha(a);
    EXPECT_EQ(PixelsOf(a), Inverted(rgba).px);
    VEK_InvertImageAlpha(a);
    EXPECT_EQ(PixelsOf(a), rgba.px);

    // Mirroring reverses each row's pixel order; doing it twice restores the image.
    VEK_MirrorImage(a);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(0, memcmp(a->pixels + (y * 4 + x) * 4, rgba.at(3 - x, y), 4));
    VEK_MirrorImage(a);
    EXPECT_EQ(PixelsOf(a), rgba.px);

    // Flipping reverses row order; each row is 4 x 3 = 12 bytes.
    VEK_FlipImage(b);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(0, memcmp(b->pixels + y * 12, rgb.at(0, 2 - y), 12));
    VEK_FlipImage(b);
    EXPECT_EQ(PixelsOf(b), rgb.px);

    // Flip and inversion happen together: the new first pixel is the old bottom-left one, with
    // alpha 255 minus its old value.
    VEK_FlipImageInvertAlpha(a);
    EXPECT_EQ(a->pixels[3], 255 - rgba.at(0, 2)[3]);
    VEK_FlipImageInvertAlpha(a);
    VEK_MirrorImageInvertAlpha(a);
    VEK_MirrorImageInvertAlpha(a);
    EXPECT_EQ(PixelsOf(a), rgba.px);

    // One column / one row: unchanged.
    const Pic column = Pattern(1, 3, 3), row = Pattern(3, 1, 3);
    VEK_Image* c = FromPic(column);
    VEK_Image* r = FromPic(row);
    VEK_MirrorImage(c);
    VEK_FlipImage(r);
    EXPECT_EQ(PixelsOf(c), column.px);
    EXPECT_EQ(PixelsOf(r), row.px);
    for (VEK_Image* i : {a, b, c, r}) VEK_FreeImage(i);
}

TEST(ImagePixels, SmallHelpers)
{
    // Values of 1 or below give 1; others round up, so 3 gives 4, 64 stays and 65 gives 128.
    const int32_t pow2[][2] = {{-5, 1}, {0, 1}, {1, 1}, {3, 4}, {64, 64}, {65, 128}};
    for (auto& c : pow2) EXPECT_EQ(VEK_NextPowerOfTwo(c[0]), c[1]) << c[0];

    uint8_t px[16] = {0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 40};
    uint8_t r, g, b;
    // Pixel 2 at 4 bytes each starts at offset 8. Both return values checked here fit pixel index
    // x bytes per pixel + 3: 2 x 4 + 3 = 11, and 0 x 4 + 3 = 3 below.
    EXPECT_EQ(VEK_GetPixelRGB(px, 4, 2, &r, &g, &b), 11);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);

    VEK_Image* img = VEK_CreateImage(1, 1, 4);
    memcpy(img->pixels, "\x0a\x14\x1f\x63", 4);
    // Grey is the truncated mean of red, green and blue, (10 + 20 + 31) / 3 = 20; alpha 99 is
    // untouched.
    VEK_MakeImageGrey(img);
    EXPECT_EQ(PixelsOf(img), (Bytes{20, 20, 20, 99}));
    EXPECT_EQ(VEK_GetImagePixelRGB(img, 0, &r, &g, &b), 3);
    VEK_FreeImage(img);

    uint8_t** rows = VEK_AllocRowBuffers(3, 8);
    ASSERT_NE(rows, nullptr);
    for (int i = 0; i < 3; ++i) memset(rows[i], i, 8);
    VEK_FreeRowBuffers(rows, 3);
    // Zero rows give null.
    EXPECT_EQ(VEK_AllocRowBuffers(0, 8), nullptr);
}

TEST(ImagePixels, CopyColoursNeverReadsPastSmallerSource)
{
    VEK_Image* dst = FromPic(Pattern(4, 4, 4));
    VEK_Image* src = FromPic(Pattern(2, 2, 3, 9));
    VEK_Image* before = FromPic(Pattern(4, 4, 4));
    // The source has 4 pixels, so only dst's first 4 pixels take its colours, in plain byte order
    // rather than by position, each with alpha 255.
    VEK_CopyImageColours(dst, src);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(0, memcmp(dst->pixels + i * 4, src->pixels + i * 3, 3));
        EXPECT_EQ(dst->pixels[i * 4 + 3], 255);
    }
    EXPECT_EQ(0, memcmp(dst->pixels + 16, before->pixels + 16, 48));  // past the source: untouched
    for (VEK_Image* i : {dst, src, before}) VEK_FreeImage(i);
}

TEST(ImagePixels, ScaleAveragesBoxesAndKeepsFlatColour)
{
    VEK_Image* img = VEK_CreateImage(4, 2, 3);
    // Left half 0, right half 200.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) memset(img->pixels + (y * 4 + x) * 3, x < 2 ? 0 : 200, 3);
    // Each output pixel averages a 2 x 2 box: the left box is all 0, the right all 200; the 1 x 1
    // result averages all eight to 100.
    VEK_Image* half = VEK_ScaleImage(img, 2, 1);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->stride, 6);
    EXPECT_EQ(PixelsOf(half), (Bytes{0, 0, 0, 200, 200, 200}));
    VEK_Image* one = VEK_ScaleImage(img, 1, 1);
    EXPECT_EQ(PixelsOf(one), (Bytes{100, 100, 100}));

    VEK_Image* flat = VEK_CreateImage(3, 5, 4);
    memset(flat->pixels, 77, 60);
    // Enlarging a single colour must give back exactly that colour everywhere.
    VEK_Image* big = VEK_ScaleImage(flat, 7, 11);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(PixelsOf(big), Bytes(7 * 11 * 4, 77));
    // Zero width gives null.
    EXPECT_EQ(VEK_ScaleImage(flat, 0, 3), nullptr);
    for (VEK_Image* i : {img, half, one, flat, big}) VEK_FreeImage(i);
}

TEST(ImagePixels, EdgeMaps)
{
    // A vertical boundary between columns 1 and 2 of a 4 x 3 picture.
    VEK_Image* img = VEK_CreateImage(4, 3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) memset(img->pixels + (y * 4 + x) * 3, x < 2 ? 10 : 110, 3);
    // grid[y][x] points at pixel (x, y) of img, the row-of-pointers form the grid function takes,
    // with 3 rows then 4 columns.
    std::vector<uint8_t*> ptrs(12);
    std::vector<uint8_t**> grid(3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) ptrs[y * 4 + x] = img->pixels + (y * 4 + x) * 3;
        grid[y] = &ptrs[y * 4];
    }
    // The map is built before VEK_EdgeDetectImage overwrites img in place, since grid points into
    // those same pixels.
    uint8_t* map = VEK_EdgeMapFromPixelGrid(grid.data(), 3, 4, 100);
    VEK_EdgeDetectImage(img, 100);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Only column 1 is marked: columns 0 and 2 match their right neighbours, and the
            // bottom row stays 0.
            uint8_t want = (x == 1 && y < 2) ? 255 : 0;  // distance sqrt(3) x 100 >= 100
            EXPECT_EQ(img->pixels[(y * 4 + x) * 3], want) << x << "," << y;
            EXPECT_EQ(map[(y * 4 + x) * 3], want) << x << "," << y;
        }
    // The map is released with free, not VEK_FreeImage.
    free(map);
    VEK_FreeImage(img);
}

TEST(ImageStaging, PaletteIndicesBeyondThePaletteComeOutBlack)
{
    uint8_t* staging = VEK_AllocStaging(3, 1, 1);
    staging[0] = 0;
    staging[1] = 1;
    staging[2] = 255;
    const uint8_t pal[6] = {1, 2, 3, 4, 5, 6};
    // VEK_FinishStaging takes the staging buffer and sets the caller's pointer to null; with a
    // 2-entry palette, index 255 becomes 0,0,0.
    VEK_Image* img = VEK_FinishStaging(&staging, VEK_STAGE_INDEX2, 3, 1, pal, 2);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(staging, nullptr);
    EXPECT_EQ(PixelsOf(img), (Bytes{1, 2, 3, 4, 5, 6, 0, 0, 0}));
    VEK_FreeImage(img);
    EXPECT_EQ(VEK_AllocStaging(0, 5, 1), nullptr);
    // One pixel over the limit is refused.
    EXPECT_FALSE(VEK_ImageSizeAllowed(1, VEK_GetImagePixelLimit() + 1));
}
