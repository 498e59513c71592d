// TGA reader and writers.
#include <gtest/gtest.h>

#include <cstring>

#include "image_fixtures.h"
#include "test_util.h"
#include "vek_image.h"

using namespace imgtest;

namespace {

// File-order pixels (B, G, R [, A]) of a picture, top row first or bottom row first.
Bytes FileOrder(const Pic& p, bool topDown)
{
    Bytes out;
    for (int r = 0; r < p.h; ++r) {
        int y = topDown ? r : p.h - 1 - r;
        for (int x = 0; x < p.w; ++x) {
            const uint8_t* s = p.at(x, y);
            if (p.bpp == 1) {
                out.push_back(s[0]);
                continue;
            }
            out.insert(out.end(), {s[2], s[1], s[0]});
            if (p.bpp == 4) out.push_back(s[3]);
        }
    }
    return out;
}

VEK_Image* Load(const Bytes& file)
{
    return LoadScratch("t.tga", file, VEK_LoadTga);
}

}  // namespace

TEST(TgaReader, TrueColourBothOriginsRawAndRunLength)
{
    AlphaSwitch off(false);  // stored alpha as it is
    for (int bpp : {3, 4}) {
        const Pic p = Pattern(7, 5, bpp);
        const int depth = bpp * 8;
        const Bytes bottomUp = Cat(TgaHeader(2, 7, 5, depth, 0), FileOrder(p, false));
        const Bytes topDown = Cat(TgaHeader(2, 7, 5, depth, 0x20), FileOrder(p, true));
        const Bytes rle = Cat(TgaHeader(10, 7, 5, depth, 0), Capture([&](FILE* f) {
                                  return bpp == 3 ? VEK_WriteTga24(f, p.px.data(), 7, 5, true)
                                                  : VEK_WriteTga32(f, p.px.data(), 7, 5, true);
                              }));
        const Bytes raw = Cat(TgaHeader(2, 7, 5, depth, 0), Capture([&](FILE* f) {
                                  return bpp == 3 ? VEK_WriteTga24(f, p.px.data(), 7, 5, false)
                                                  : VEK_WriteTga32(f, p.px.data(), 7, 5, false);
                              }));
        EXPECT_EQ(raw, bottomUp);  // the raw writer writes bottom row first
        for (const Bytes* file : {&bottomUp, &topDown, &rle, &raw}) {
            VEK_Image* img = Load(*file);
            ASSERT_NE(img, nullptr);
            EXPECT_EQ(img->bytesPerPixel, bpp);
            EXPECT_EQ(img->format, bpp == 4 ? 0x1908u : 0x1907u);
            EXPECT_EQ(PixelsOf(img), p.px);
            VEK_FreeImage(img);
        }
    }
    // With the switch on, as the program runs, 32-bit alpha arrives as 255 - stored.
    AlphaSwitch on(true);
    const Pic p = Pattern(3, 2, 4);
    VEK_Image* img = Load(Cat(TgaHeader(2, 3, 2, 32, 0x20), FileOrder(p, true)));
    EXPECT_EQ(PixelsOf(img), Inverted(p).px);
    VEK_FreeImage(img);
}

TEST(TgaReader, FifteenAndSixteenBitPixels)
{
    AlphaSwitch on(true);
    const Bytes px = {0xFF, 0x7F, 0xFF, 0xFF, 0x1F, 0x7C};  // 0x7FFF, 0xFFFF, 0x7C1F
    VEK_Image* img = Load(Cat(TgaHeader(2, 3, 1, 16, 0x20), px));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->bytesPerPixel, 4);
    EXPECT_EQ(PixelsOf(img), (Bytes{248, 248, 248, 255, 248, 248, 248, 254, 248, 0, 248, 255}));
    VEK_FreeImage(img);
    {
        AlphaSwitch off(false);
        img = Load(Cat(TgaHeader(2, 3, 1, 16, 0x20), px));
        EXPECT_EQ(img->pixels[3], 0);
        EXPECT_EQ(img->pixels[7], 1);
        VEK_FreeImage(img);
    }
    img = Load(Cat(TgaHeader(2, 3, 1, 15, 0x20), px));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), (Bytes{248, 248, 248, 248, 248, 248, 248, 0, 248}));
    VEK_FreeImage(img);
}

TEST(TgaReader, RunLengthPackets)
{
    // Run 0x83 of one pixel, then raw 0x02 of three: one row of 7.
    const Bytes data = {0x83, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    VEK_Image* img = Load(Cat(TgaHeader(10, 7, 1, 24, 0x20), data));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
    VEK_FreeImage(img);

    // A run crossing the row end carries on in the next row; one past the last row is dropped.
    const Bytes crossing = {0x82, 50, 0x84, 60, 0x8F, 70};
    img = Load(Cat(TgaHeader(11, 2, 4, 8, 0x20), crossing));
    ASSERT_NE(img, nullptr);
    const uint8_t want[8] = {50, 50, 50, 60, 60, 60, 60, 60};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(img->pixels[i * 3], want[i]) << i;
    VEK_FreeImage(img);

    // Bottom-left origin: the first decoded row is the picture's bottom row.
    img = Load(Cat(TgaHeader(11, 2, 2, 8, 0), Bytes{0x81, 10, 0x81, 20}));
    EXPECT_EQ(PixelsOf(img), (Bytes{20, 20, 20, 20, 20, 20, 10, 10, 10, 10, 10, 10}));
    VEK_FreeImage(img);
}

TEST(TgaReader, ColourMapsAndGrey)
{
    const Bytes idx = IndexPattern(5, 3, 4);
    const Bytes pal = PaletteOf(4);
    const Pic want = Lookup(idx, 5, 3, pal);
    const Pic idxPic = {5, 3, 1, idx};

    // 32-bit map entries: B, G, R, and the fourth byte skipped.
    Bytes map32;
    for (int i = 0; i < 4; ++i) map32.insert(map32.end(), {pal[i * 3 + 2], pal[i * 3 + 1], pal[i * 3], 0x99});
    // 16-bit entries from 5-bit values.
    Bytes map16;
    Bytes pal16(12);
    for (int i = 0; i < 4; ++i) {
        unsigned r = pal[i * 3] >> 3, g = pal[i * 3 + 1] >> 3, b = pal[i * 3 + 2] >> 3;
        unsigned v = (r << 10) | (g << 5) | b | 0x8000;
        map16.insert(map16.end(), {(uint8_t)v, (uint8_t)(v >> 8)});
        pal16[i * 3] = (uint8_t)(r << 3);
        pal16[i * 3 + 1] = (uint8_t)(g << 3);
        pal16[i * 3 + 2] = (uint8_t)(b << 3);
    }
    const Bytes rle8 = Capture([&](FILE* f) { return VEK_WriteTga8(f, idx.data(), 5, 3, true); });
    struct Case {
        Bytes file;
        Pic want;
    };
    const Case cases[] = {
        {Cat(Cat(TgaHeader(1, 5, 3, 8, 0x20, 1, 4, 32, 3), Cat({7, 7, 7}, map32)), FileOrder(idxPic, true)), want},
        {Cat(Cat(TgaHeader(9, 5, 3, 8, 0, 1, 4, 32), map32), rle8), want},
        {Cat(Cat(TgaHeader(1, 5, 3, 8, 0, 1, 4, 16), map16), FileOrder(idxPic, false)), Lookup(idx, 5, 3, pal16)},
        {Cat(TgaHeader(3, 5, 3, 8, 0x20), idx), ToRgb(idxPic)},
        {Cat(TgaHeader(11, 5, 3, 8, 0), rle8), ToRgb(idxPic)},
    };
    for (const Case& c : cases) {
        VEK_Image* img = Load(c.file);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->bytesPerPixel, 3);
        EXPECT_EQ(PixelsOf(img), c.want.px);
        VEK_FreeImage(img);
    }

    // Indices past a short map come out black; a mapped image without a map too.
    VEK_Image* img = Load(Cat(Cat(TgaHeader(1, 2, 1, 8, 0x20, 1, 1, 24), {1, 2, 3}), {0, 200}));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), (Bytes{3, 2, 1, 0, 0, 0}));
    VEK_FreeImage(img);
    img = Load(Cat(TgaHeader(1, 2, 1, 8, 0x20), {0, 200}));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), Bytes(6, 0));
    VEK_FreeImage(img);
}

TEST(TgaReader, RejectsMalformedHeadersButKeepsTruncatedPixels)
{
    const Pic p = Pattern(4, 4, 3);
    const Bytes body = FileOrder(p, true);
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case bad[] = {
        {"right-to-left 0x10", Cat(TgaHeader(2, 4, 4, 24, 0x10), body)},
        {"right-to-left 0x30", Cat(TgaHeader(2, 4, 4, 24, 0x30), body)},
        {"image type 4", Cat(TgaHeader(4, 4, 4, 24, 0x20), body)},
        {"depth 12", Cat(TgaHeader(2, 4, 4, 12, 0x20), body)},
        {"8-bit true colour", Cat(TgaHeader(2, 4, 4, 8, 0x20), body)},
        {"24-bit colour-mapped", Cat(TgaHeader(1, 4, 4, 24, 0x20), body)},
        {"zero width", Cat(TgaHeader(2, 0, 4, 24, 0x20), body)},
        {"zero height", Cat(TgaHeader(2, 4, 0, 24, 0x20), body)},
        {"map entry size 8", Cat(TgaHeader(1, 4, 4, 8, 0x20, 1, 2, 8), body)},
        {"map cut short", Cat(TgaHeader(1, 4, 4, 8, 0x20, 1, 300, 24), Bytes(30, 1))},
        {"header cut short", Bytes(body.begin(), body.begin() + 10)},
    };
    for (const Case& c : bad) {
        VEK_Image* img = Load(c.file);
        EXPECT_EQ(img, nullptr) << c.what;
        VEK_FreeImage(img);
    }
    EXPECT_EQ(VEK_LoadTga("/nonexistent.tga"), nullptr);

    // Cut inside the pixels: the rows read are kept, the rest are zero.
    Bytes cut = Cat(TgaHeader(2, 4, 4, 24, 0x20), Bytes(body.begin(), body.begin() + 12 * 2 + 5));
    VEK_Image* img = Load(cut);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(Bytes(img->pixels, img->pixels + 24), Bytes(p.px.begin(), p.px.begin() + 24));
    EXPECT_EQ(Bytes(img->pixels + 24, img->pixels + 27), Bytes(p.px.begin() + 24, p.px.begin() + 27));
    EXPECT_EQ(Bytes(img->pixels + 27, img->pixels + 48), Bytes(21, 0));
    VEK_FreeImage(img);
    img = Load(Cat(TgaHeader(10, 4, 4, 24, 0x20), {0x85, 1, 2}));  // run value cut short
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), Bytes(48, 0));
    VEK_FreeImage(img);
}

// Raw pixels of every depth, decoded pixel by pixel here: file pixel n lands
// in row n / w (from the bottom for bottom-left origin); pixels past a cut are zero.
TEST(TgaReader, RawPicturesLargerThanOneReadMatchAPixelByPixelDecode)
{
    struct Case {
        int w, h, depth, descriptor;
        long cut;  // pixel bytes kept, -1 for all
        bool invert;
    };
    // 700 x 120 x 4 spans several reads with a last one shorter; 1031 x 2040 x 4
    // is past the size that takes the streaming stores, with rows off 32-byte alignment.
    const Case cases[] = {
        {700, 120, 32, 0x08, -1, false},
        {700, 120, 32, 0x28, -1, true},
        {700, 120, 32, 0x08, -1, true},
        {700, 120, 32, 0x08, 700L * 4 * 93 + 4 * 17 + 3, true},  // inside a pixel of a later read
        {700, 120, 32, 0x28, 700L * 4 * 93 + 4 * 17 + 3, false},
        {700, 120, 32, 0x08, 700L * 4 * 93, false},  // at a row boundary
        {700, 120, 24, 0x00, -1, false},
        {700, 120, 24, 0x00, 700L * 3 * 100 + 5, false},
        {700, 120, 16, 0x00, -1, true},
        {700, 120, 16, 0x20, 700L * 2 * 111 + 7, true},
        {700, 120, 15, 0x00, 700L * 2 * 50 + 1, false},
        {1031, 2040, 32, 0x08, -1, true},
        {1031, 2040, 32, 0x28, -1, false},
        {1031, 2040, 32, 0x08, 1031L * 4 * 1500 + 4 * 9 + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " depth " << c.depth << " descriptor " << c.descriptor
                                        << " cut " << c.cut << " invert " << c.invert);
        AlphaSwitch alpha(c.invert);
        const int fileBytes = (c.depth + 7) / 8;
        const int outBytes = c.depth == 32 || c.depth == 16 ? 4 : 3;
        const size_t pixels = (size_t)c.w * c.h;
        Bytes body(pixels * fileBytes);
        for (size_t i = 0; i < body.size(); ++i) body[i] = (uint8_t)(i * 131 + (i >> 9) * 7 + (i >> 17));
        if (c.cut >= 0) body.resize((size_t)c.cut);

        Bytes want(pixels * outBytes, 0);
        const bool topDown = (c.descriptor & 0x20) != 0;
        for (size_t n = 0; n < body.size() / fileBytes; ++n) {
            const uint8_t* in = &body[n * fileBytes];
            const size_t row = topDown ? n / c.w : c.h - 1 - n / c.w;
            uint8_t* out = &want[(row * c.w + n % c.w) * outBytes];
            if (fileBytes == 2) {
                const unsigned v = in[0] | (in[1] << 8);
                out[0] = (uint8_t)(((v >> 10) & 31) << 3);
                out[1] = (uint8_t)(((v >> 5) & 31) << 3);
                out[2] = (uint8_t)((v & 31) << 3);
                if (outBytes == 4) out[3] = (uint8_t)(c.invert ? 255 - (v >> 15) : v >> 15);
            } else {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                if (outBytes == 4) out[3] = (uint8_t)(c.invert ? 255 - in[3] : in[3]);
            }
        }
        VEK_Image* img = Load(Cat(TgaHeader(2, c.w, c.h, c.depth, c.descriptor), body));
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->bytesPerPixel, outBytes);
        EXPECT_TRUE(PixelsOf(img) == want);  // not EXPECT_EQ: a failure would print megabytes
        VEK_FreeImage(img);
    }
}

// The pixel reader on a stream with a descriptor and on one without (a memory
// stream): the same pixels, stored alpha, and the stream left after the pixels.
TEST(TgaReader, PixelReaderOnFileAndMemoryStreams)
{
    AlphaSwitch on(true);  // applies to loads only: the pixel reader keeps stored alpha
    const int w = 300, h = 250;
    Bytes data(4 + (size_t)w * h * 4 + 3);  // 4 bytes before the pixels, 3 after
    for (size_t i = 0; i < data.size(); ++i) data[i] = (uint8_t)(i * 29 + (i >> 11));
    Bytes want((size_t)w * h * 4);
    for (size_t n = 0; n < (size_t)w * h; ++n) {
        const uint8_t* in = &data[4 + n * 4];
        uint8_t* out = &want[(((size_t)h - 1 - n / w) * w + n % w) * 4];
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = in[3];
    }
    FILE* onDisk = tmpfile();
    ASSERT_NE(onDisk, nullptr);
    ASSERT_EQ(fwrite(data.data(), 1, data.size(), onDisk), data.size());
    FILE* inMemory = fmemopen(data.data(), data.size(), "rb");
    ASSERT_NE(inMemory, nullptr);
    for (FILE* f : {onDisk, inMemory}) {
        SCOPED_TRACE(f == onDisk ? "file" : "memory");
        ASSERT_EQ(fseek(f, 0, SEEK_SET), 0);
        uint8_t skip[4];
        ASSERT_EQ(fread(skip, 1, 4, f), 4u);  // leaves the stream's buffer part-used
        Bytes staging((size_t)w * h * 4, 0xAB);
        uint8_t* p = staging.data();
        EXPECT_EQ(VEK_ReadTga32(f, &p, w, h, 0x08, 2), VEK_IMAGE_OK);
        EXPECT_TRUE(staging == want);
        EXPECT_EQ(ftell(f), (long)(4 + want.size()));
        uint8_t tail[4];
        EXPECT_EQ(fread(tail, 1, 4, f), 3u);
        EXPECT_EQ(Bytes(tail, tail + 3), Bytes(data.end() - 3, data.end()));
    }
    fclose(onDisk);
    fclose(inMemory);
}
