// DDS reader: header checks, sizes and the block data, from files and memory.
#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "test_util.h"
#include "vek_image.h"

using namespace imgtest;

namespace {

// Appends the pattern i * 7 + 1, truncated to a byte (1, 8, 15, ...), so copied data can be told
// apart from zero fill and from a shifted copy.
Bytes WithData(Bytes header, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i) header.push_back((uint8_t)(i * 7 + 1));
    return header;
}

// Truncates to n bytes, or zero-extends if n is larger.
Bytes Cut(Bytes b, size_t n)
{
    b.resize(n);
    return b;
}

// Loads from a file and from memory; both must agree.
VEK_Image* LoadBoth(const Bytes& file, VEK_Image** fromMemory)
{
    // One directory serves every call, and t.dds is overwritten each time, so the file result must
    // be used before the next call.
    static vektest::TempDir dir;
    VEK_MemStream m;
    m.data = file.data();
    m.size = (uint32_t)file.size();
    *fromMemory = VEK_LoadDdsFromMemory(m);
    // The memory result goes out through fromMemory, and the caller frees both images.
    return LoadBytes(dir.file("t.dds"), file, VEK_LoadDds);
}

}  // namespace

TEST(DdsReader, FormatsSizesAndData)
{
    // linear and mips are the header's linear size and level count, fileData is the number of data
    // bytes after the 128-byte header, and the want fields are the expected level count and data
    // size.
    struct Case {
        const char* fourCC;
        uint32_t w, h, linear, mips;
        size_t fileData;
        int bpp, block;
        uint32_t format;
        int wantMips, wantSize;
    };
    // The DXT1 chain counts 8-byte 4 x 4 blocks, and a level smaller than a block still takes one:
    // 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 8 + 8 = 43704. For the 8 x 8 DXT5 case, 2 x 2
    // blocks of 16 bytes give 64, then three one-block levels of 16 bytes. The 3 x 5 case rounds
    // up to 1 x 2 blocks, which is 16 bytes. A mip count of 0 is read as one level.
    const Case cases[] = {
        // 256 x 256 DXT1, 9 levels: the 43704 bytes of the chain, all read.
        {"DXT1", 256, 256, 32768, 9, 43704, 3, 8, 0x83F1, 9, 43704},
        {"DXT1", 256, 256, 32768, 9, 50000, 3, 8, 0x83F1, 9, 43704},  // trailing bytes ignored
        {"DXT1", 256, 256, 32768, 0, 32768, 3, 8, 0x83F1, 1, 32768},
        {"DXT3", 16, 8, 128, 1, 128, 4, 16, 0x83F2, 1, 128},
        {"DXT5", 16, 16, 0, 1, 256, 4, 16, 0x83F3, 1, 256},  // no linear size: width x height
        {"DXT5", 8, 8, 64, 4, 64 + 16 + 16 + 16, 4, 16, 0x83F3, 4, 112},
        {"DXT1", 3, 5, 16, 1, 16, 3, 8, 0x83F1, 1, 16},       // partial blocks
    };
    for (const Case& c : cases) {
        Bytes file = WithData(DdsHeader(c.w, c.h, c.linear, c.mips, c.fourCC), c.fileData);
        VEK_Image* mem = nullptr;
        VEK_Image* img = LoadBoth(file, &mem);
        // The file result and the memory result must both meet the same expectations, and each is
        // freed inside the loop.
        for (VEK_Image* r : {img, mem}) {
            ASSERT_NE(r, nullptr) << c.fourCC << " " << c.w;
            EXPECT_EQ(r->bytesPerPixel, c.bpp);
            EXPECT_EQ(r->blockSize, c.block);
            EXPECT_EQ(r->format, c.format);
            EXPECT_EQ(r->width, (int)c.w);
            EXPECT_EQ(r->height, (int)c.h);
            EXPECT_EQ(r->mipmapCount, c.wantMips);
            EXPECT_EQ(r->dataSize, c.wantSize);
            // held is the number of bytes the file actually supplies to the image. In every case
            // here fileData is at least wantSize, so held equals wantSize and the zero-fill check
            // covers an empty range.
            size_t held = c.fileData < (size_t)c.wantSize ? c.fileData : (size_t)c.wantSize;
            // Pixel data is compared against the file from byte 128 on, just past the header.
            EXPECT_EQ(Bytes(r->pixels, r->pixels + held), Bytes(file.begin() + 128, file.begin() + 128 + held));
            EXPECT_EQ(Bytes(r->pixels + held, r->pixels + r->dataSize), Bytes(r->dataSize - held, 0));
            VEK_FreeImage(r);
        }
    }
}

// Three junk bytes come before the DDS, and position 3 must make the reader start at the magic.
// Its first pixel byte is then dds[128].
TEST(DdsReader, MemoryStreamStartsAtItsPosition)
{
    Bytes file = {9, 9, 9};
    Bytes dds = WithData(DdsHeader(4, 4, 8, 1, "DXT1"), 8);
    file.insert(file.end(), dds.begin(), dds.end());
    VEK_MemStream m;
    m.data = file.data();
    m.size = (uint32_t)file.size();
    m.position = 3;
    VEK_Image* img = VEK_LoadDdsFromMemory(m);
    ASSERT_NE(img, nullptr);
    // A 4 x 4 DXT1 image is a single 8-byte block.
    EXPECT_EQ(img->dataSize, 8);
    EXPECT_EQ(img->pixels[0], dds[128]);
    VEK_FreeImage(img);
}

TEST(DdsReader, RejectsBadHeadersAndShortFiles)
{
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes lower = WithData(DdsHeader(4, 4, 8, 1, "DXT1"), 8);
    // Overwrites the first three magic bytes with lower case, so the magic check must be
    // case-sensitive.
    lower[0] = 'd';
    lower[1] = 'd';
    lower[2] = 's';
    // The negative case's 0x80000000 has the sign bit set. The huge case's 0x1FFFFFFF x 0x1FFFFFFF
    // block count goes far past 32 bits, while the file holds only 8 data bytes.
    const Case cases[] = {
        {"lower-case magic", lower},
        {"DXT2", WithData(DdsHeader(4, 4, 16, 1, "DXT2"), 16)},
        {"uncompressed", WithData(DdsHeader(4, 4, 64, 1, "\0\0\0\0"), 64)},
        {"zero width", WithData(DdsHeader(0, 4, 8, 1, "DXT1"), 8)},
        {"zero height and linear size", WithData(DdsHeader(4, 0, 0, 1, "DXT1"), 8)},
        {"negative linear size", WithData(DdsHeader(4, 4, 0x80000000u, 1, "DXT1"), 8)},
        {"header cut short", Cut(DdsHeader(4, 4, 8, 1, "DXT1"), 60)},
        // Headers that claim more than the file holds: the upload would read past the buffer.
        {"top level missing", WithData(DdsHeader(256, 256, 32768, 1, "DXT1"), 100)},
        {"chain cut short", WithData(DdsHeader(8, 8, 64, 4, "DXT5"), 64 + 16)},
        {"huge size", WithData(DdsHeader(0x7FFFFFFF / 4, 0x7FFFFFFF / 4, 8, 1, "DXT1"), 8)},
        {"empty", Bytes()},
    };
    for (const Case& c : cases) {
        VEK_Image* mem = nullptr;
        VEK_Image* img = LoadBoth(c.file, &mem);
        EXPECT_EQ(img, nullptr) << c.what;
        EXPECT_EQ(mem, nullptr) << c.what;
        VEK_FreeImage(img);
        VEK_FreeImage(mem);
    }
    EXPECT_EQ(VEK_LoadDds("/nonexistent/x.dds"), nullptr);
    // A value-initialised stream has no data and size 0.
    EXPECT_EQ(VEK_LoadDdsFromMemory(VEK_MemStream()), nullptr);
}

// The header claims 40 levels, but only three exist. The 48 data bytes are the three 16-byte DXT3
// blocks, and the count is cut to 3 instead of the file being rejected.
TEST(DdsReader, MipmapCountBeyondTheChainIsCut)
{
    // 4 x 4 has levels 4 x 4, 2 x 2 and 1 x 1: three blocks.
    Bytes file = WithData(DdsHeader(4, 4, 16, 40, "DXT3"), 48);
    VEK_Image* mem = nullptr;
    VEK_Image* img = LoadBoth(file, &mem);
    ASSERT_NE(img, nullptr);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(img->mipmapCount, 3);
    EXPECT_EQ(mem->mipmapCount, 3);
    EXPECT_EQ(img->dataSize, 48);
    VEK_FreeImage(img);
    VEK_FreeImage(mem);
}
