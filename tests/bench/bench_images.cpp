// Image readers against a plain read of the same file into memory: a
// 2048 x 2048 DXT5 DDS with its mipmap chain and a 32-bit TGA of that size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_util.h"
#include "vek_image.h"

namespace {

const int kSize = 2048;

struct ImageFiles {
    vektest::TempDir dir;
    std::string dds, tga, tgaTopLeft;

    ImageFiles()
    {
        // The buffer is reused: the DDS bytes are built first, then each TGA pass reassigns it
        // from a fresh 12-byte header.
        std::vector<uint8_t> bytes;
        // DDS: header, then 16-byte blocks of every level down to 1 x 1.
        bytes = {'D', 'D', 'S', ' '};
        // Each field goes in as a 32-bit value through vektest::PutU32, appended to bytes.
        auto put = [&](uint32_t v) { vektest::PutU32(bytes, v); };
        // The header size (124) counts the bytes after the 4-byte magic, so magic plus header fill
        // the 128 bytes that the padding loop below completes.
        put(124);
        put(0x81007 | 0x20000);
        put(kSize);
        put(kSize);
        // The size of the top level: 512 x 512 blocks of 16 bytes, which is 4,194,304 bytes.
        put((kSize / 4) * (kSize / 4) * 16);
        put(0);
        // Twelve levels, because halving 2048 reaches 1 after eleven steps (2048, 1024, ..., 2,
        // 1); the loop below writes exactly these twelve.
        put(12);
        for (int i = 0; i < 11; ++i) put(0);
        // The pixel-format fields follow the eleven zero words: its size of 32, a flag word and
        // the four-character code.
        put(32);
        put(4);
        bytes.insert(bytes.end(), {'D', 'X', 'T', '5'});
        while (bytes.size() < 128) bytes.push_back(0);
        for (int s = kSize; s >= 1; s /= 2) {
            // The width is rounded up to whole 4 x 4 blocks, so the 2 x 2 and 1 x 1 levels still
            // take one 16-byte block each.
            size_t blocks = (size_t)((s + 3) / 4) * ((s + 3) / 4);
            for (size_t i = 0; i < blocks * 16; ++i) bytes.push_back((uint8_t)(i * 131 + s));
        }
        dds = dir.file("big.dds");
        vektest::WriteBytes(dds, bytes);

        for (int descriptor : {0x08, 0x28}) {  // bottom-left (the usual) and top-left origin
            bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            vektest::PutU16(bytes, kSize);
            vektest::PutU16(bytes, kSize);
            bytes.push_back(32);
            bytes.push_back((uint8_t)descriptor);
            // 2048 x 2048 x 4 = 16,777,216 bytes of varying filler, so the reader copies real data
            // and not a constant.
            for (size_t i = 0; i < (size_t)kSize * kSize * 4; ++i) bytes.push_back((uint8_t)(i * 7 + (i >> 13)));
            std::string path = dir.file(descriptor == 0x08 ? "big.tga" : "big_tl.tga");
            vektest::WriteBytes(path, bytes);
            (descriptor == 0x08 ? tga : tgaTopLeft) = path;
        }
    }
};

ImageFiles& Files()
{
    // Built on the first call, which each benchmark makes before its timed loop, so writing the
    // files is never timed.
    static ImageFiles files;
    return files;
}

void PlainRead(benchmark::State& state, const std::string& path)
{
    // Each pass opens, sizes by seeking to the end, reads the whole file and frees it: the floor
    // the readers are compared with.
    for (auto _ : state) {
        FILE* f = fopen(path.c_str(), "rb");
        fseek(f, 0, SEEK_END);
        long n = ftell(f);
        fseek(f, 0, SEEK_SET);
        uint8_t* buffer = (uint8_t*)malloc((size_t)n);
        size_t got = fread(buffer, 1, (size_t)n, f);
        fclose(f);
        // Reading the last byte read keeps the compiler from dropping the read.
        benchmark::DoNotOptimize(buffer[got - 1]);
        free(buffer);
    }
}

// The reader is passed as a function pointer, so one loop times both VEK_LoadDds and VEK_LoadTga.
void Load(benchmark::State& state, const std::string& path, VEK_Image* (*reader)(const char*))
{
    for (auto _ : state) {
        VEK_Image* img = reader(path.c_str());
        if (!img) {
            state.SkipWithError("load failed");
            // SkipWithError does not leave the loop by itself, so the loop is left here as well.
            break;
        }
        benchmark::DoNotOptimize(img->pixels[0]);
        // Freeing inside the loop keeps each iteration's memory use flat.
        VEK_FreeImage(img);
    }
}

void BM_PlainReadDds(benchmark::State& s) { PlainRead(s, Files().dds); }
void BM_LoadDds(benchmark::State& s) { Load(s, Files().dds, VEK_LoadDds); }
void BM_PlainReadTga(benchmark::State& s) { PlainRead(s, Files().tga); }
void BM_LoadTga32(benchmark::State& s) { Load(s, Files().tga, VEK_LoadTga); }
void BM_LoadTga32TopLeft(benchmark::State& s) { Load(s, Files().tgaTopLeft, VEK_LoadTga); }
// As the game loads: with the alpha switch on.
void BM_LoadTga32InvertAlpha(benchmark::State& s)
{
    // The switch is global, so the old value is put back and the benchmarks after this one still
    // load without it.
    const bool old = VEK_GetImageInvertAlpha();
    VEK_SetImageInvertAlpha(true);
    Load(s, Files().tga, VEK_LoadTga);
    VEK_SetImageInvertAlpha(old);
}

}  // namespace

BENCHMARK(BM_PlainReadDds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadTga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTga32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTga32TopLeft)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTga32InvertAlpha)->Unit(benchmark::kMillisecond);
