// IFF (ILBM, PBM) and SGI readers and writers.
#include <gtest/gtest.h>

#include <cstring>

#include "image_fixtures.h"
#include "test_util.h"
#include "vek_image.h"

using namespace imgtest;

namespace {

// Runs the bytes through the IFF reader by way of a scratch file named t.iff.
VEK_Image* LoadIff(const Bytes& file)
{
    return LoadScratch("t.iff", file, VEK_LoadIff);
}

// Runs the bytes through the SGI reader by way of a scratch file named t.sgi.
VEK_Image* LoadSgi(const Bytes& file)
{
    return LoadScratch("t.sgi", file, VEK_LoadSgi);
}

// Returns the bytes VEK_WriteIlbmPlanes writes for the index pixels split into `planes` bitplanes,
// optionally run-length packed, for use as a BODY payload.
Bytes Planes(const Bytes& idx, int w, int h, int planes, bool compress)
{
    return Capture([&](FILE* f) { return VEK_WriteIlbmPlanes(f, idx.data(), w, h, planes, compress); });
}

}  // namespace

TEST(IffReader, IndexedGreyAndTrueColour)
{
    const int w = 19, h = 3;  // not a multiple of 16: padded plane rows
    const Pic rgb = Pattern(w, h, 3), rgba = Pattern(w, h, 4);
    struct Case {
        const char* what;
        Bytes file;
        Pic want;
    };
    std::vector<Case> cases;
    // Planes 1 to 8, each raw and packed, give 16 cases. Each uses 1 << planes colours, so 5
    // planes take 32 entries and a 96-byte CMAP.
    for (int planes = 1; planes <= 8; ++planes) {
        const int colours = 1 << planes;
        Bytes idx = IndexPattern(w, h, colours), pal = PaletteOf(colours);
        // From their uses here, Bmhd's arguments are width, height, plane count, a mask flag and
        // the compression flag.
        for (bool rle : {false, true})
            cases.push_back({"indexed", IffForm("ILBM", {IffChunk("BMHD", Bmhd(w, h, planes, 0, rle)),
                                                          IffChunk("CMAP", pal), IffChunk("BODY", Planes(idx, w, h, planes, rle))}),
                             Lookup(idx, w, h, pal)});
    }
    Bytes idx32 = IndexPattern(w, h, 32), pal32 = PaletteOf(32);
    // 5 planes and a 96-byte palette; an unknown chunk and a mask plane on the way.
    Bytes masked;
    Bytes body5 = Planes(idx32, w, h, 5, false);
    // A 19-pixel plane row needs 19 bits, which the padding rounds up to two 16-bit words, or 4
    // bytes.
    const size_t planeBytes = 4;
    // Rebuilds the body row by row: the five 4-byte plane rows, then a 4-byte all-0xFF mask plane.
    // The reader must skip the mask, because the expected pixels come from the indices alone.
    for (int y = 0; y < h; ++y) {
        masked.insert(masked.end(), body5.begin() + y * 5 * planeBytes, body5.begin() + (y + 1) * 5 * planeBytes);
        masked.insert(masked.end(), planeBytes, 0xFF);
    }
    // The unknown ANNO chunk comes before BMHD and must be skipped, not rejected.
    cases.push_back({"masked", IffForm("ILBM", {IffChunk("ANNO", {'h', 'i', '!'}), IffChunk("BMHD", Bmhd(w, h, 5, 1, 0)),
                                                IffChunk("CMAP", pal32), IffChunk("BODY", masked)}),
                     Lookup(idx32, w, h, pal32)});
    Bytes grey = IndexPattern(w, h, 16);
    // With no CMAP, each 4-plane index is expected as a grey level equal to the index itself,
    // expanded to three equal bytes.
    cases.push_back({"grey", IffForm("ILBM", {IffChunk("BMHD", Bmhd(w, h, 4, 0, 1)), IffChunk("BODY", Planes(grey, w, h, 4, true))}),
                     ToRgb(Pic{w, h, 1, grey})});
    for (bool rle : {false, true}) {
        // The 24- and 32-plane bodies come from the writers and carry no CMAP. The 32-plane case
        // is expected with 4 bytes per pixel.
        cases.push_back({"24 bit", IffForm("ILBM", {IffChunk("BMHD", Bmhd(w, h, 24, 0, rle)),
                                                    IffChunk("BODY", Capture([&](FILE* f) { return VEK_WriteIlbm24(f, rgb.px.data(), w, h, rle); }))}),
                         rgb});
        cases.push_back({"32 bit", IffForm("ILBM", {IffChunk("BMHD", Bmhd(w, h, 32, 0, rle)),
                                                    IffChunk("BODY", Capture([&](FILE* f) { return VEK_WriteIlbm32(f, rgba.px.data(), w, h, rle); }))}),
                         rgba});
    }
    // PBM: chunky rows padded to even length, 8 planes through a 768-byte palette.
    Bytes idx256 = IndexPattern(w, h, 256), pal256 = PaletteOf(256);
    Bytes chunky, chunky24;
    // The width of 19 is odd, so each chunky row gets one 0xEE pad byte: 20 bytes for index rows
    // and 58 for RGB rows. The reader must drop the pad.
    for (int y = 0; y < h; ++y) {
        chunky.insert(chunky.end(), idx256.begin() + y * w, idx256.begin() + (y + 1) * w);
        chunky.push_back(0xEE);
        chunky24.insert(chunky24.end(), rgb.px.begin() + y * w * 3, rgb.px.begin() + (y + 1) * w * 3);
        chunky24.push_back(0xEE);
    }
    cases.push_back({"pbm", IffForm("PBM ", {IffChunk("BMHD", Bmhd(w, h, 8, 0, 0)), IffChunk("CMAP", pal256), IffChunk("BODY", chunky)}),
                     Lookup(idx256, w, h, pal256)});
    std::basic_string<uint8_t> packed;
    // Packs the 60-byte body as ByteRun1 literal runs of at most 50 bytes: a header byte of n - 1,
    // then n bytes. That gives runs of 50 and 10, and the first run spans rows 0 and 1 and half of
    // row 2, so the reader must carry a run across rows.
    for (size_t i = 0; i < chunky.size(); i += 50) {
        size_t n = std::min<size_t>(50, chunky.size() - i);
        packed += (uint8_t)(n - 1);
        packed.append(&chunky[i], n);
    }
    cases.push_back({"pbm packed", IffForm("PBM ", {IffChunk("BMHD", Bmhd(w, h, 8, 0, 1)), IffChunk("CMAP", pal256),
                                                    IffChunk("BODY", Bytes(packed.begin(), packed.end()))}),
                     Lookup(idx256, w, h, pal256)});
    cases.push_back({"pbm 24", IffForm("PBM ", {IffChunk("BMHD", Bmhd(w, h, 24, 0, 0)), IffChunk("BODY", chunky24)}), rgb});

    for (const Case& c : cases) {
        VEK_Image* img = LoadIff(c.file);
        ASSERT_NE(img, nullptr) << c.what;
        EXPECT_EQ(img->bytesPerPixel, c.want.bpp) << c.what;
        EXPECT_EQ(PixelsOf(img), c.want.px) << c.what;
        VEK_FreeImage(img);
    }
}

TEST(IffReader, HalfBriteAndHoldAndModify)
{
    const Bytes pal = PaletteOf(32);
    // Extra-Half-Brite: pixel 40 shows colour 8 at half brightness.
    Bytes idx = {40, 8, 63, 0};
    // Runs twice. The first pass has a full 32-entry map with no CAMG, so half-brite follows from
    // 6 planes alone. The second has a 16-entry (48-byte) map and turns half-brite on through the
    // CAMG value 0x80. Index 40 is 32 + 8, so it shows entry 8 halved.
    for (const Bytes& cmap : {pal, Bytes(pal.begin(), pal.begin() + 48)}) {
        std::vector<Bytes> chunks = {IffChunk("BMHD", Bmhd(4, 1, 6, 0, 0)), IffChunk("CMAP", cmap)};
        if (cmap.size() != 96) chunks.push_back(IffChunk("CAMG", {0, 0, 0, 0x80}));
        chunks.push_back(IffChunk("BODY", Planes(idx, 4, 1, 6, false)));
        VEK_Image* img = LoadIff(IffForm("ILBM", chunks));
        ASSERT_NE(img, nullptr);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(img->pixels[c], cmap[8 * 3 + c] >> 1);
            EXPECT_EQ(img->pixels[3 + c], cmap[8 * 3 + c]);
            // Entry 63 halves entry 31, which a 16-colour map lacks: black, not a read past the map.
            EXPECT_EQ(img->pixels[6 + c], cmap.size() == 96 ? cmap[31 * 3 + c] >> 1 : 0);
        }
        VEK_FreeImage(img);
    }

    // HAM6: 0x2F sets red to 0xF0; then blue, green, and a palette reset.
    const Bytes pal16 = PaletteOf(16);
    // The top two of the six bits pick the action and the low four bits are the value, stored
    // shifted left by four. 0x2F is red F, giving (F0, 0, 0). 0x15 is blue 5, giving (F0, 0, 50).
    // 0x3A is green A, giving (F0, A0, 50). 0x02 is palette entry 2.
    Bytes ham = {0x2F, 0x15, 0x3A, 0x02};
    VEK_Image* img = LoadIff(IffForm("ILBM", {IffChunk("BMHD", Bmhd(4, 1, 6, 0, 1)), IffChunk("CMAP", pal16),
                                               IffChunk("BODY", Planes(ham, 4, 1, 6, true))}));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), (Bytes{0xF0, 0, 0, 0xF0, 0, 0x50, 0xF0, 0xA0, 0x50, pal16[6], pal16[7], pal16[8]}));
    VEK_FreeImage(img);

    // HAM8 through the CAMG flag with a 256-colour map; every row starts from black.
    const Bytes pal256 = PaletteOf(256);
    // HAM8 uses the top two of eight bits, and the six-bit value is shifted left by two. 0xBF sets
    // red 3F to FC, 0x41 sets blue 1 to 04, 0xE0 sets green 20 to 80, and 0x05 is palette entry 5.
    // The second row's 0x7F sets blue from black, giving (0, 0, FC).
    Bytes ham8 = {0x80 | 0x3F, 0x40 | 0x01, 0xC0 | 0x20, 0x05, 0x40 | 0x3F, 0, 0, 0};
    // The CAMG value 0x800 selects HAM here; the BMHD alone gives 8 plain planes.
    img = LoadIff(IffForm("ILBM", {IffChunk("BMHD", Bmhd(4, 2, 8, 0, 0)), IffChunk("CMAP", pal256),
                                    IffChunk("CAMG", {0, 0, 0x08, 0}), IffChunk("BODY", Planes(ham8, 4, 2, 8, false))}));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(Bytes(img->pixels, img->pixels + 12), (Bytes{0xFC, 0, 0, 0xFC, 0, 0x04, 0xFC, 0x80, 0x04, pal256[15], pal256[16], pal256[17]}));
    EXPECT_EQ(Bytes(img->pixels + 12, img->pixels + 15), (Bytes{0, 0, 0xFC}));
    VEK_FreeImage(img);
}

TEST(IffReader, ColourMapsOfAnySizeAndMaskedTrueColour)
{
    const int w = 19, h = 3;
    // Programs write one map entry per colour used: 4 planes with 5 entries.
    // Indices past the map show black; a map longer than the planes need is
    // read as far as they reach.
    Bytes idx = IndexPattern(w, h, 16);
    // Indices 4 and 9 sit in the first two pixels. Entry 4 is the last of the five-entry map, and
    // entry 9 is past it, so the expected palette is the map zero-filled to 16 entries.
    idx[0] = 4;
    idx[1] = 9;
    const Bytes pal5 = PaletteOf(5);
    Bytes full(16 * 3, 0);
    std::copy(pal5.begin(), pal5.end(), full.begin());
    const Bytes pal64 = PaletteOf(64);
    Bytes idx4 = IndexPattern(w, h, 4);

    // 24 planes and a mask plane after them in every row.
    const Pic rgb = Pattern(w, h, 3);
    const size_t planeBytes = 4;
    Bytes body24 = Capture([&](FILE* f) { return VEK_WriteIlbm24(f, rgb.px.data(), w, h, false); });
    Bytes masked24;
    // Each row takes its 24 plane rows of 4 bytes from the writer's output, plus a mask plane of
    // 0xA5 (0x5A in the 32-plane body). The expected pixels hold no trace of the mask, and the
    // 32-plane alpha comes from the planes.
    for (int y = 0; y < h; ++y) {
        masked24.insert(masked24.end(), body24.begin() + y * 24 * planeBytes, body24.begin() + (y + 1) * 24 * planeBytes);
        masked24.insert(masked24.end(), planeBytes, 0xA5);
    }
    const Pic rgba = Pattern(w, h, 4);
    Bytes body32 = Capture([&](FILE* f) { return VEK_WriteIlbm32(f, rgba.px.data(), w, h, false); });
    Bytes masked32;
    for (int y = 0; y < h; ++y) {
        masked32.insert(masked32.end(), body32.begin() + y * 32 * planeBytes, body32.begin() + (y + 1) * 32 * planeBytes);
        masked32.insert(masked32.end(), planeBytes, 0x5A);
    }
    struct Case {
        const char* what;
        Bytes file;
        Pic want;
    } cases[] = {
        {"short map", IffForm("ILBM", {IffChunk("BMHD", Bmhd(w, h, 4, 0, 1)), IffChunk("CMAP", pal5),
                                        IffChunk("BODY", Planes(idx, w, h, 4, true))}),
         Lookup(idx, w, h, full)},
        {"long map", IffForm("ILBM", {IffChunk("BMHD", Bmhd(w, h, 2, 0, 0)), IffChunk("CMAP", pal64),
                                       IffChunk("BODY", Planes(idx4, w, h, 2, false))}),
         Lookup(idx4, w, h, Bytes(pal64.begin(), pal64.begin() + 12))},
        {"24 planes and a mask", IffForm("ILBM", {IffChunk("BMHD", Bmhd(w, h, 24, 1, 0)), IffChunk("BODY", masked24)}), rgb},
        {"32 planes and a mask", IffForm("ILBM", {IffChunk("BMHD", Bmhd(w, h, 32, 1, 0)), IffChunk("BODY", masked32)}), rgba},
    };
    for (const Case& c : cases) {
        VEK_Image* img = LoadIff(c.file);
        ASSERT_NE(img, nullptr) << c.what;
        EXPECT_EQ(img->bytesPerPixel, c.want.bpp) << c.what;
        EXPECT_EQ(PixelsOf(img), c.want.px) << c.what;
        VEK_FreeImage(img);
    }
}

TEST(IffReader, RejectsMalformedFiles)
{
    Bytes idx = IndexPattern(4, 2, 4), pal = PaletteOf(4);
    Bytes body = Planes(idx, 4, 2, 2, false);
    // A BMHD of 19 zero bytes.
    Bytes bmhd19 = IffChunk("BMHD", Bytes(19, 0));
    struct Case {
        const char* what;
        Bytes file;
    };
    // This cut file has no BODY and ends 5 bytes before the CMAP's declared end.
    Bytes cmapCut = IffForm("ILBM", {IffChunk("BMHD", Bmhd(4, 2, 2, 0, 0)), IffChunk("CMAP", pal)});
    cmapCut.resize(cmapCut.size() - 5);
    Bytes notForm = IffForm("ILBM", {IffChunk("BMHD", Bmhd(4, 2, 2, 0, 0)), IffChunk("BODY", body)});
    // Overwrites the first byte of the FORM tag.
    notForm[0] = 'X';
    // The CAMG case carries 8 bytes, against the 4 of every accepted CAMG here.
    const Case bad[] = {
        {"not FORM", notForm},
        {"form type", IffForm("ACBM", {IffChunk("BMHD", Bmhd(4, 2, 2, 0, 0)), IffChunk("BODY", body)})},
        {"BMHD size 19", IffForm("ILBM", {bmhd19, IffChunk("BODY", body)})},
        {"CAMG size 8", IffForm("ILBM", {IffChunk("BMHD", Bmhd(4, 2, 2, 0, 0)), IffChunk("CAMG", Bytes(8, 0)), IffChunk("BODY", body)})},
        {"compression 2", IffForm("ILBM", {IffChunk("BMHD", Bmhd(4, 2, 2, 0, 2)), IffChunk("BODY", body)})},
        {"12 planes", IffForm("ILBM", {IffChunk("BMHD", Bmhd(4, 2, 12, 0, 0)), IffChunk("BODY", body)})},
        {"zero width", IffForm("ILBM", {IffChunk("BMHD", Bmhd(0, 2, 2, 0, 0)), IffChunk("CMAP", pal), IffChunk("BODY", body)})},
        {"no BMHD", IffForm("ILBM", {IffChunk("CMAP", pal), IffChunk("BODY", body)})},
        {"no BODY", IffForm("ILBM", {IffChunk("BMHD", Bmhd(4, 2, 2, 0, 0)), IffChunk("CMAP", pal)})},
        {"CMAP cut short", cmapCut},
    };
    for (const Case& c : bad) {
        VEK_Image* img = LoadIff(c.file);
        EXPECT_EQ(img, nullptr) << c.what;
        VEK_FreeImage(img);
    }
    // Cut inside the body, and ByteRun1 runs longer than the row: kept, nothing out of bounds.
    Bytes full = IffForm("ILBM", {IffChunk("BMHD", Bmhd(4, 2, 2, 0, 1)), IffChunk("CMAP", pal), IffChunk("BODY", {0x81, 0xF0, 0x81, 0x0F})});
    VEK_Image* img = LoadIff(full);
    ASSERT_NE(img, nullptr);
    VEK_FreeImage(img);
    // The body is 2 rows x 2 planes x 2 bytes, or 8 bytes. Cutting 3 bytes leaves row 0 whole, and
    // only row 0's 12 pixel bytes are checked.
    Bytes cut = IffForm("ILBM", {IffChunk("BMHD", Bmhd(4, 2, 2, 0, 0)), IffChunk("CMAP", pal), IffChunk("BODY", body)});
    cut.resize(cut.size() - 3);
    img = LoadIff(cut);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(Bytes(img->pixels, img->pixels + 12), Lookup(Bytes(idx.begin(), idx.begin() + 4), 4, 1, pal).px);
    VEK_FreeImage(img);
}

TEST(SgiReader, VerbatimAndRunLength)
{
    const int w = 5, h = 3;
    for (int channels : {1, 3, 4}) {
        const Pic p = Pattern(w, h, channels);
        for (bool rle : {false, true}) {
            // From its uses here, SgiHeader takes the storage flag, bytes per channel, width,
            // height and channel count. The writer's output follows it.
            Bytes file = Capture([&](FILE* f) {
                if (channels == 1) return VEK_WriteSgiGrey(f, p.px.data(), w, h, rle);
                if (channels == 3) return VEK_WriteSgiRgb(f, p.px.data(), w, h, rle);
                return VEK_WriteSgiRgba(f, p.px.data(), w, h, rle);
            }, SgiHeader(rle, 1, w, h, channels));
            VEK_Image* img = LoadSgi(file);
            ASSERT_NE(img, nullptr) << channels << " " << rle;
            // A one-channel image is expected expanded to RGB.
            Pic want = channels == 1 ? ToRgb(p) : p;
            EXPECT_EQ(img->bytesPerPixel, want.bpp);
            EXPECT_EQ(PixelsOf(img), want.px) << channels << " " << rle;
            VEK_FreeImage(img);
        }
    }
    // Indexed writer: channels through the palette.
    const Bytes idx = IndexPattern(w, h, 8), pal = PaletteOf(8);
    VEK_Image* img = LoadSgi(Capture([&](FILE* f) { return VEK_WriteSgiIndexed(f, idx.data(), pal.data(), w, h, true); },
                                     SgiHeader(1, 1, w, h, 3)));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), Lookup(idx, w, h, pal).px);
    VEK_FreeImage(img);

    // 2 x 2 RGB verbatim: the top row is the file's second row.
    Bytes file = SgiHeader(0, 1, 2, 2, 3);
    const Bytes planes = {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24};
    file.insert(file.end(), planes.begin(), planes.end());
    img = LoadSgi(file);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), (Bytes{3, 13, 23, 4, 14, 24, 1, 11, 21, 2, 12, 22}));
    VEK_FreeImage(img);
}

TEST(SgiReader, RunLengthPacketsAndErrors)
{
    // Row 0x83 a b c 0x02 d 0x00 decodes to a b c d d.
    Bytes file = SgiHeader(1, 1, 5, 1, 1);
    // For one row and one channel, the offset table {520} and the length table {7} follow the
    // 512-byte header, so the row starts at 512 + 4 + 4. Packet 0x83 copies 3 literal bytes, 0x02
    // repeats the next byte twice, and 0x00 ends the row. Grey is expanded to RGB.
    for (uint32_t v : {520u, 7u}) file.insert(file.end(), {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v});
    file.insert(file.end(), {0x83, 10, 20, 30, 0x02, 40, 0x00});
    VEK_Image* img = LoadSgi(file);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(PixelsOf(img), (Bytes{10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40, 40, 40, 40}));
    VEK_FreeImage(img);

    // Packets past the row's end, offsets past the file's end: nothing out of bounds.
    Bytes wild = SgiHeader(1, 1, 2, 2, 1);
    // A 2 x 2 image with one channel has its tables end at 512 + 8 + 8 = 528, where row 0 starts.
    // Row 1's offset is far past the end of the file, and both lengths are 0.
    for (uint32_t v : {528u, 0xFFFFFF00u, 0u, 0u})
        wild.insert(wild.end(), {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v});
    // 0x7F asks for 127 copies of 9 in a 2-pixel row, and 0xFF asks for 127 literals with 3 bytes
    // left.
    wild.insert(wild.end(), {0x7F, 9, 0xFF, 1, 2, 3});
    img = LoadSgi(wild);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->pixels[6], 9);  // file row 0 is the bottom row
    // The top output row comes from row 1, whose offset lies outside the file, and is left zero.
    EXPECT_EQ(img->pixels[0], 0);
    VEK_FreeImage(img);

    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes magic = SgiHeader(0, 1, 2, 2, 3);
    // Breaks the second magic byte.
    magic[1] = 0;
    const Case bad[] = {
        {"2 bytes per channel", SgiHeader(0, 2, 2, 2, 3)},
        {"storage 2", SgiHeader(2, 1, 2, 2, 3)},
        {"2 channels", SgiHeader(0, 1, 2, 2, 2)},
        {"magic", magic},
        {"zero width", SgiHeader(0, 1, 0, 2, 3)},
        {"offset table cut short", SgiHeader(1, 1, 2, 2, 3)},
        {"header cut short", Bytes(magic.begin(), magic.begin() + 300)},
    };
    // Each bad header gets 12 zero bytes after it, so the rejection must come from the header
    // field rather than from a short file. The two cut-short cases keep their truncated bytes.
    for (const Case& c : bad) {
        Bytes f = c.file;
        f.resize(f.size() + 12, 0);
        // The offset-table case is an RLE header with no tables after it. The header case keeps
        // 300 bytes of the 512-byte header.
        if (std::string(c.what) == "offset table cut short" || std::string(c.what) == "header cut short") f = c.file;
        VEK_Image* r = LoadSgi(f);
        EXPECT_EQ(r, nullptr) << c.what;
        VEK_FreeImage(r);
    }
}

// The 64 x 64 BMHD comes after BODY, so the first header's 4 x 2 must stay in effect.
TEST(IffReader, HeaderAfterTheBodyDoesNotResizeIt)
{
    // A second, larger BMHD after the BODY: the pixels keep the size they were
    // decoded for, and nothing past the decoded buffer is read.
    Bytes idx = IndexPattern(4, 2, 4), pal = PaletteOf(4);
    Bytes file = IffForm("ILBM", {IffChunk("BMHD", Bmhd(4, 2, 2, 0, 0)), IffChunk("CMAP", pal),
                                  IffChunk("BODY", Planes(idx, 4, 2, 2, false)),
                                  IffChunk("BMHD", Bmhd(64, 64, 2, 0, 0))});
    VEK_Image* img = LoadIff(file);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 4);
    EXPECT_EQ(img->height, 2);
    EXPECT_EQ(PixelsOf(img), Lookup(idx, 4, 2, pal).px);
    VEK_FreeImage(img);
}
