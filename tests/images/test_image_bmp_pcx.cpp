// BMP and PCX readers and writers.
#include <gtest/gtest.h>

#include <cstring>

#include "image_fixtures.h"
#include "test_util.h"
#include "vek_image.h"

using namespace imgtest;

namespace {

// Every BMP load reuses the scratch name "t.bmp", so each call overwrites the previous file's
// bytes before the reader opens it.
VEK_Image* LoadBmp(const Bytes& file)
{
    return LoadScratch("t.bmp", file, VEK_LoadBmp);
}

VEK_Image* LoadPcx(const Bytes& file)
{
    return LoadScratch("t.pcx", file, VEK_LoadPcx);
}

}  // namespace

// Each case wraps a writer's pixel output in a BmpFile header and expects the reader to return the
// same picture, with palette images expanded to RGB through Lookup.
TEST(BmpReader, EveryBitCountFromTheWriters)
{
    // Keeps the 32-bit case's fourth byte as written; the previous setting comes back when the
    // test ends.
    AlphaSwitch off(false);
    // Width 20 gives rows of 3 bytes at 1 bit and 10 bytes at 4 bits, so those cases need padding
    // to 4 bytes, while the 8-, 16-, 24- and 32-bit rows need none.
    const int w = 20, h = 3;
    const Pic rgb = Pattern(w, h, 3), rgba = Pattern(w, h, 4);
    const Bytes idx2 = IndexPattern(w, h, 2), idx16 = IndexPattern(w, h, 16), idx256 = IndexPattern(w, h, 256);
    const Bytes pal2 = PaletteOf(2), pal16 = PaletteOf(16), pal256 = PaletteOf(256);

    // 16-bit pixels from 5-bit channels.
    Bytes data16;
    Pic want16 = rgb;
    // Rows go in bottom row first, as in the writers' output; each pixel packs red into bits
    // 10-14, green into 5-9 and blue into 0-4, stored low byte first. Example: red 200 gives 200
    // >> 3 = 25, placed as 25 << 10.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = rgb.at(x, y);
            unsigned v = ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3);
            data16.insert(data16.end(), {(uint8_t)v, (uint8_t)(v >> 8)});
            uint8_t* q = &want16.px[((size_t)y * w + x) * 3];
            // The reader is expected to widen each 5-bit channel by a plain shift, so the low
            // three bits come back zero: 171 becomes 21, then 168.
            for (int c = 0; c < 3; ++c) q[c] = (uint8_t)((p[c] >> 3) << 3);
        }
    }
    struct Case {
        const char* what;
        Bytes file;
        Pic want;
    };
    // Capture with no prefix, so each case's pixel bytes start at offset 0 of the captured data.
    auto cap = [](const std::function<int(FILE*)>& f) { return Capture(f); };
    // Compression 0 is stored as is and 1 is 8-bit run-length; header sizes 12 and 108 check the
    // other header layouts against the same pixel data as the 40-byte ones.
    const Case cases[] = {
        {"1 bit", BmpFile(40, w, h, 1, 0, pal2, 0, cap([&](FILE* f) { return VEK_WriteBmp1(f, idx2.data(), w, h); })),
         Lookup(idx2, w, h, pal2)},
        {"4 bit", BmpFile(40, w, h, 4, 0, pal16, 16, cap([&](FILE* f) { return VEK_WriteBmp4(f, idx16.data(), w, h); })),
         Lookup(idx16, w, h, pal16)},
        {"8 bit", BmpFile(40, w, h, 8, 0, pal256, 0, cap([&](FILE* f) { return VEK_WriteBmp8(f, idx256.data(), w, h, false); })),
         Lookup(idx256, w, h, pal256)},
        {"8 bit run-length", BmpFile(40, w, h, 8, 1, pal256, 256, cap([&](FILE* f) { return VEK_WriteBmp8(f, idx256.data(), w, h, true); })),
         Lookup(idx256, w, h, pal256)},
        {"16 bit", BmpFile(40, w, h, 16, 0, {}, 0, data16), want16},
        {"24 bit", BmpFile(40, w, h, 24, 0, {}, 0, cap([&](FILE* f) { return VEK_WriteBmp24(f, rgb.px.data(), w, h); })), rgb},
        {"32 bit", BmpFile(40, w, h, 32, 0, {}, 0, cap([&](FILE* f) { return VEK_WriteBmp32(f, rgba.px.data(), w, h); })), rgba},
        {"OS/2 8 bit", BmpFile(12, w, h, 8, 0, pal256, 0, cap([&](FILE* f) { return VEK_WriteBmp8(f, idx256.data(), w, h, false); })),
         Lookup(idx256, w, h, pal256)},
        {"108-byte header 24 bit", BmpFile(108, w, h, 24, 0, {}, 0, cap([&](FILE* f) { return VEK_WriteBmp24(f, rgb.px.data(), w, h); })), rgb},
    };
    for (const Case& c : cases) {
        VEK_Image* img = LoadBmp(c.file);
        ASSERT_NE(img, nullptr) << c.what;
        EXPECT_EQ(img->bytesPerPixel, c.want.bpp) << c.what;
        EXPECT_EQ(PixelsOf(img), c.want.px) << c.what;
        VEK_FreeImage(img);
    }
}

TEST(BmpReader, PaddingTopDownAndAgreementWithPng)
{
    // 24 bits, 3 wide: 9 bytes of pixels and 3 of padding per row.
    const Pic p = Pattern(3, 2, 3);
    Bytes data = Capture([&](FILE* f) { return VEK_WriteBmp24(f, p.px.data(), 3, 2); });
    // 3 pixels of 3 bytes make 9 bytes, padded to 12 per row; two rows give 24.
    ASSERT_EQ(data.size(), 24u);
    VEK_Image* bottomUp = LoadBmp(BmpFile(40, 3, 2, 24, 0, {}, 0, data));
    // The same rows stored top row first under a negative height.
    Bytes topDown(data.begin() + 12, data.end());
    topDown.insert(topDown.end(), data.begin(), data.begin() + 12);
    VEK_Image* flipped = LoadBmp(BmpFile(40, 3, -2, 24, 0, {}, 0, topDown));
    VEK_Image* png = LoadScratch("p.png", PngRgba(p), VEK_LoadPng);
    // All three must give the same top-first pixels, and the top-down file must still report
    // height 2, not -2.
    for (VEK_Image* img : {bottomUp, flipped, png}) {
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->height, 2);
        EXPECT_EQ(PixelsOf(img), p.px);
        VEK_FreeImage(img);
    }
    // 1 bit, 20 wide: 3 bytes of pixels, one of padding.
    const Bytes bits = IndexPattern(20, 2, 2);
    // 20 bits fit in 3 bytes, padded to 4 per row; two rows give 8.
    EXPECT_EQ(Capture([&](FILE* f) { return VEK_WriteBmp1(f, bits.data(), 20, 2); }).size(), 8u);
}

TEST(BmpReader, RunLengthCodes)
{
    const Bytes pal = PaletteOf(16);
    // Bottom row: three of entry 7, end of line; next row: absolute run of 3, delta, end of bitmap.
    const Bytes rle8 = {3, 7, 0, 0, 0, 3, 1, 2, 5, 0, 0, 2, 1, 1, 0, 1};
    // Trace: 3,7 fills x 0-2 of the bottom row; 0,0 ends the line; 0,3 copies 1,2,5 and skips one
    // pad byte to keep the run even; 0,2,1,1 moves right 1 and up 1 to the top row; 0,1 stops. The
    // top row and each row's last pixel stay index 0.
    VEK_Image* img = LoadBmp(BmpFile(40, 4, 3, 8, 1, pal, 16, rle8));
    ASSERT_NE(img, nullptr);
    const uint8_t want[12] = {0, 0, 0, 0, 1, 2, 5, 0, 7, 7, 7, 0};  // top row first; undecoded = index 0
    // Pixels are RGB, three bytes each, so pixel i is compared with palette entry want[i].
    for (int i = 0; i < 12; ++i) EXPECT_EQ(0, memcmp(img->pixels + i * 3, &pal[want[i] * 3], 3)) << i;
    VEK_FreeImage(img);

    // 4 bits: nibbles alternate high, low.
    const Bytes rle4 = {5, 0x12, 0, 0, 0, 3, 0xAB, 0xC0, 0, 1};
    // Compression 2 is the 4-bit form: 5,0x12 writes 1,2,1,2,1 across the bottom row; 0,3 takes
    // the nibbles A, B, C from two bytes, already an even count, so no pad byte follows.
    img = LoadBmp(BmpFile(40, 5, 2, 4, 2, pal, 16, rle4));
    ASSERT_NE(img, nullptr);
    const uint8_t want4[10] = {10, 11, 12, 0, 0, 1, 2, 1, 2, 1};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(0, memcmp(img->pixels + i * 3, &pal[want4[i] * 3], 3)) << i;
    VEK_FreeImage(img);

    // Runs and deltas that leave the picture write nothing outside it.
    const Bytes wild = {255, 9, 0, 2, 200, 0, 255, 3, 0, 2, 0, 200, 0, 255, 1, 2, 3};
    // The first pair runs 255 copies of entry 9 from the bottom row's first pixel; then come a
    // 200-pixel delta right, another long run, a 200-row delta up and an absolute run of 255 with
    // only three bytes left.
    img = LoadBmp(BmpFile(40, 3, 2, 8, 1, pal, 16, wild));
    ASSERT_NE(img, nullptr);
    // Offset 9 is the first pixel of the second output row, which is the file's bottom row.
    EXPECT_EQ(0, memcmp(img->pixels + 9, &pal[9 * 3], 3));
    VEK_FreeImage(img);

    // Run-length codes under another bit count decode nothing.
    img = LoadBmp(BmpFile(40, 4, 1, 8, 2, pal, 16, {4, 9, 0, 1}));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(0, memcmp(img->pixels, &pal[0], 3));
    VEK_FreeImage(img);
}

TEST(BmpReader, RejectsMalformedHeaders)
{
    // Alpha inversion off for the first 32-bit check below.
    AlphaSwitch on(false);
    // 64 bytes cover any 2 x 2 picture here, so only the header can cause a rejection.
    const Bytes px(64, 1);
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes notBm = BmpFile(40, 2, 2, 24, 0, {}, 0, px);
    // Changes the second byte of the file's leading magic.
    notBm[1] = 'A';
    // Each must load as null: bad magic, unsupported header sizes or size and bit count pairs, bit
    // count 2, compression 3, empty or negative sizes, 200 listed colours with only two given and
    // no pixels, and a file that ends after its 14-byte file header.
    const Case bad[] = {
        {"not BM", notBm},
        {"header size 16", BmpFile(16, 2, 2, 24, 0, {}, 0, px)},
        {"108-byte header, 16 bits", BmpFile(108, 2, 2, 16, 0, {}, 0, px)},
        {"OS/2 header, 32 bits", BmpFile(12, 2, 2, 32, 0, {}, 0, px)},
        {"bit count 2", BmpFile(40, 2, 2, 2, 0, {}, 0, px)},
        {"bit fields", BmpFile(40, 2, 2, 32, 3, {}, 0, px)},
        {"zero width", BmpFile(40, 0, 2, 24, 0, {}, 0, px)},
        {"zero height", BmpFile(40, 2, 0, 24, 0, {}, 0, px)},
        {"negative width", BmpFile(40, -2, 2, 24, 0, {}, 0, px)},
        {"palette cut short", BmpFile(40, 2, 2, 8, 0, PaletteOf(2), 200, {})},
        {"file header only", Bytes(notBm.begin(), notBm.begin() + 14)},
    };
    for (const Case& c : bad) {
        VEK_Image* img = LoadBmp(c.file);
        EXPECT_EQ(img, nullptr) << c.what;
        // Freeing null is accepted, so a case that loads anyway is still released.
        VEK_FreeImage(img);
    }

    // 32 bits keep their fourth byte as alpha (inverted with the switch on).
    VEK_Image* img = LoadBmp(BmpFile(40, 1, 1, 32, 0, {}, 0, {1, 2, 3, 40}));
    ASSERT_NE(img, nullptr);
    // Stored order is blue, green, red, alpha: bytes 1,2,3,40 come out as 3,2,1,40.
    EXPECT_EQ(PixelsOf(img), (Bytes{3, 2, 1, 40}));
    VEK_FreeImage(img);
    // Nested inside the earlier switch; destructors run in reverse, so the state from before the
    // test returns at its end. 255 - 40 = 215.
    AlphaSwitch inverted(true);
    img = LoadBmp(BmpFile(40, 1, 1, 32, 0, {}, 0, {1, 2, 3, 40}));
    EXPECT_EQ(img->pixels[3], 215);
    VEK_FreeImage(img);

    // More listed colours than the bit count reaches: the extra entries are skipped.
    Bytes pal = PaletteOf(4);
    // One bit per pixel: 0x40 has top bits 0 then 1, so the two pixels take entries 0 and 1; the
    // reader must step over all four listed entries to reach the pixel byte.
    img = LoadBmp(BmpFile(40, 2, 1, 1, 0, pal, 4, {0x40, 0, 0, 0}));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(0, memcmp(img->pixels, &pal[0], 3));
    EXPECT_EQ(0, memcmp(img->pixels + 3, &pal[3], 3));
    VEK_FreeImage(img);

    // Cut inside the pixels: kept.
    const Pic p = Pattern(4, 4, 3);
    Bytes data = Capture([&](FILE* f) { return VEK_WriteBmp24(f, p.px.data(), 4, 4); });
    img = LoadBmp(BmpFile(40, 4, 4, 24, 0, {}, 0, Bytes(data.begin(), data.begin() + 20)));
    ASSERT_NE(img, nullptr);
    // The bottom row is complete and the top two rows, never reached, stay zero; the partly read
    // row is not checked.
    EXPECT_EQ(Bytes(img->pixels + 36, img->pixels + 48), Bytes(p.px.begin() + 36, p.px.end()));
    EXPECT_EQ(Bytes(img->pixels, img->pixels + 24), Bytes(24, 0));
    VEK_FreeImage(img);
}

// Each case joins a PcxHeader with a writer's pixel output; unlike BMP, rows are expected top row
// first with no flipping.
TEST(PcxReader, EveryVariantFromTheWriters)
{
    AlphaSwitch off(false);
    // Width 7 gives lines of 1 byte at 1 bit, 2 at 2 bits, 4 at 4 bits and 7 at 8 bits, matching
    // the bytesPerLine values passed below.
    const int w = 7, h = 3;
    const Pic rgb = Pattern(w, h, 3), rgba = Pattern(w, h, 4);
    const Bytes i2 = IndexPattern(w, h, 2), i4 = IndexPattern(w, h, 4), i16 = IndexPattern(w, h, 16),
                i256 = IndexPattern(w, h, 256);
    // The 8-bit headers carry no palette, so those colours can only come from what VEK_WritePcx8
    // writes with pal256.
    const Bytes pal16 = PaletteOf(16), pal256 = PaletteOf(256, 9);
    // Four RGB entries: the 2-bit version 2 case is expected in these colours instead of its
    // header's palette.
    const Bytes builtIn = {0, 0, 0, 128, 0, 0, 0, 128, 0, 128, 128, 0};

    // 1 bit in 4 planes: plane p carries bit p of each index.
    Bytes planar;
    // Each line holds four one-byte planes in order p = 0 to 3; pixel x sits at bit 7 - x, so
    // index 5 at x = 0 sets the top bit of planes 0 and 2.
    for (int y = 0; y < h; ++y)
        for (int p = 0; p < 4; ++p) {
            uint8_t b = 0;
            for (int x = 0; x < w; ++x)
                if ((i16[y * w + x] >> p) & 1) b |= (uint8_t)(0x80 >> x);
            if (b >= 0xC0) planar.push_back(0xC1);  // a literal byte this high needs a run of one
            planar.push_back(b);
        }
    auto cap = [](const std::function<int(FILE*)>& f) { return Capture(f); };
    struct Case {
        const char* what;
        Bytes file;
        Pic want;
    };
    // Version 3 at 1 bit is expected in black and white, ignoring the header palette; palette info
    // 2 marks the grey case, whose bytes come out repeated into RGB.
    const Case cases[] = {
        {"1 bit v5", Cat(PcxHeader(5, 1, 1, w, h, 1, pal16), cap([&](FILE* f) { return VEK_WritePcx1(f, i2.data(), w, h); })),
         Lookup(i2, w, h, pal16)},
        {"1 bit v3", Cat(PcxHeader(3, 1, 1, w, h, 1, pal16), cap([&](FILE* f) { return VEK_WritePcx1(f, i2.data(), w, h); })),
         Lookup(i2, w, h, {0, 0, 0, 255, 255, 255})},
        {"1 bit 4 planes", Cat(PcxHeader(5, 1, 4, w, h, 1, pal16), planar), Lookup(i16, w, h, pal16)},
        {"2 bit v5", Cat(PcxHeader(5, 2, 1, w, h, 2, pal16), cap([&](FILE* f) { return VEK_WritePcx2(f, i4.data(), w, h); })),
         Lookup(i4, w, h, pal16)},
        {"2 bit v2", Cat(PcxHeader(2, 2, 1, w, h, 2, pal16), cap([&](FILE* f) { return VEK_WritePcx2(f, i4.data(), w, h); })),
         Lookup(i4, w, h, builtIn)},
        {"4 bit", Cat(PcxHeader(5, 4, 1, w, h, 4, pal16), cap([&](FILE* f) { return VEK_WritePcx4(f, i16.data(), w, h); })),
         Lookup(i16, w, h, pal16)},
        {"8 bit", Cat(PcxHeader(5, 8, 1, w, h, w, {}), cap([&](FILE* f) { return VEK_WritePcx8(f, i256.data(), pal256.data(), w, h); })),
         Lookup(i256, w, h, pal256)},
        {"grey", Cat(PcxHeader(5, 8, 1, w, h, w, {}, 2), cap([&](FILE* f) { return VEK_WritePcxGrey(f, i256.data(), w, h); })),
         ToRgb(Pic{w, h, 1, i256})},
        {"rgb", Cat(PcxHeader(5, 8, 3, w, h, w, {}), cap([&](FILE* f) { return VEK_WritePcxRgb(f, rgb.px.data(), w, h); })), rgb},
        {"rgba", Cat(PcxHeader(5, 8, 4, w, h, w, {}), cap([&](FILE* f) { return VEK_WritePcxRgba(f, rgba.px.data(), w, h); })), rgba},
    };
    for (const Case& c : cases) {
        VEK_Image* img = LoadPcx(c.file);
        ASSERT_NE(img, nullptr) << c.what;
        EXPECT_EQ(img->bytesPerPixel, c.want.bpp) << c.what;
        EXPECT_EQ(PixelsOf(img), c.want.px) << c.what;
        VEK_FreeImage(img);
    }
}

TEST(PcxReader, RunsPaddingAndErrors)
{
    // 0xC3 0x55: three bytes 0x55; 0xC0 x: nothing; a line padded to 4 bytes drops its padding.
    Bytes file = Cat(PcxHeader(5, 8, 1, 3, 2, 4, {}, 2), {0xC3, 0x55, 0xC0, 0x99, 0x09, 0xC4, 0x22});
    // Line one: 0xC3 0x55 gives three pixels, 0xC0 0x99 adds nothing and the literal 0x09 is the
    // fourth, padding byte. Line two: 0xC4 0x22 fills three pixels and the pad. Grey output
    // repeats each value three times.
    VEK_Image* img = LoadPcx(file);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), (Bytes{0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,  //
                                    0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22}));
    VEK_FreeImage(img);

    // A run longer than its line is consumed whole: the next line starts after it.
    img = LoadPcx(Cat(PcxHeader(5, 8, 1, 2, 2, 2, {}, 2), {0xC5, 0x10, 0x20, 0x30}));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->pixels[6], 0x20);
    EXPECT_EQ(img->pixels[9], 0x30);
    VEK_FreeImage(img);

    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes idx = {1, 2, 3, 4};
    // Four index bytes, then 11 where the short-palette case has the marker 12, then 768 palette
    // bytes: refused although the palette itself is complete.
    Bytes noMarker = Cat(PcxHeader(5, 8, 1, 2, 2, 2, {}), {1, 2, 3, 4, 11});
    noMarker.resize(noMarker.size() + 768, 0);
    // Marker 12 but only two of the 768 palette bytes.
    Bytes shortPal = Cat(PcxHeader(5, 8, 1, 2, 2, 2, {}), {1, 2, 3, 4, 12, 0, 0});
    Bytes badMaker = PcxHeader(5, 8, 1, 2, 2, 2, {});
    // Byte 0 is the manufacturer field; 11 must be refused.
    badMaker[0] = 11;
    // Palette info 2 needs no trailing palette, as the grey file above shows, so only the changed
    // xmin can fail this file.
    Bytes backwards = PcxHeader(5, 8, 1, 2, 2, 2, {}, 2);
    backwards[4] = 5;  // xmin above xmax
    Bytes badEncoding = PcxHeader(5, 8, 1, 2, 2, 2, {});
    // Byte 2 is the encoding field; 0 must be refused.
    badEncoding[2] = 0;
    const Case bad[] = {
        {"palette marker 11", noMarker},
        {"palette cut short", shortPal},
        {"manufacturer", Cat(badMaker, idx)},
        {"encoding", Cat(badEncoding, idx)},
        {"3 bits", Cat(PcxHeader(5, 3, 1, 2, 2, 1, {}), idx)},
        {"2 planes", Cat(PcxHeader(5, 8, 2, 2, 2, 2, {}), idx)},
        {"1 bit 3 planes", Cat(PcxHeader(5, 1, 3, 2, 2, 1, {}), idx)},
        {"4 bits 4 planes", Cat(PcxHeader(5, 4, 4, 2, 2, 1, {}), idx)},
        {"zero bytes per line", Cat(PcxHeader(5, 8, 1, 2, 2, 0, {}, 2), idx)},
        {"xmax below xmin", Cat(backwards, idx)},
        {"header cut short", Bytes(badMaker.begin(), badMaker.begin() + 100)},
    };
    for (const Case& c : bad) {
        VEK_Image* bad = LoadPcx(c.file);
        EXPECT_EQ(bad, nullptr) << c.what;
        VEK_FreeImage(bad);
    }

    // A short file inside the pixels: kept.
    img = LoadPcx(Cat(PcxHeader(5, 8, 3, 2, 2, 2, {}), {9, 9}));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), (Bytes{9, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0}));
    VEK_FreeImage(img);
}
