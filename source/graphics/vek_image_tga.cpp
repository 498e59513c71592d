// TGA reader (colour-mapped, true-colour and grey, raw or run-length, both
// vertical origins) and the pixel-data writers.
#include <unistd.h>

#if defined(__GNUC__) && defined(__x86_64__)
#define VEK_TGA_X86 1
#include <immintrin.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "vek_image.h"
#include "vek_image_staging.h"

namespace {

enum PixelCoding { kByte, kRgb15, kRgba16, kBgr24, kBgra32 };

int FileBytes(PixelCoding c)
{
    switch (c) {
    case kByte: return 1;
    case kRgb15:
    case kRgba16: return 2;
    case kBgr24: return 3;
    default: return 4;
    }
}

int StageBytes(PixelCoding c)
{
    switch (c) {
    case kByte: return 1;
    case kRgb15:
    case kBgr24: return 3;
    default: return 4;
    }
}

// Whole pixels as words: swapping bytes 0 and 2 (and the alpha XOR) is simple
// enough for the compiler to vectorise. Not in place.
__attribute__((always_inline)) inline void SwapRedBlue(const uint8_t* __restrict in, uint8_t* __restrict out,
                                                       int32_t count, uint32_t flip)
{
    for (int32_t i = 0; i < count; ++i) {
        uint32_t v;
        memcpy(&v, in + 4 * (size_t)i, 4);
        v = ((v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16)) ^ flip;
        memcpy(out + 4 * (size_t)i, &v, 4);
    }
}

// Large raw 32-bit pictures: with the baseline 128-bit vectors the swap, not
// the read, bounds the load, and ordinary stores fetch every destination line
// before overwriting it. Where the processor has 256-bit vectors the rows of
// such a picture go out with streaming stores instead, which leave the caches
// alone as a plain read into memory does.
typedef void (*SwapRows)(const uint8_t*, uint8_t*, int32_t, uint32_t);
void SwapRedBlueRows(const uint8_t* in, uint8_t* out, int32_t count, uint32_t flip)
{
    SwapRedBlue(in, out, count, flip);
}
#ifdef VEK_TGA_X86
__attribute__((target("avx2"))) void SwapRedBlueStreaming(const uint8_t* in, uint8_t* out, int32_t count,
                                                            uint32_t flip)
{
    int32_t i = 0;
    while (i < count && ((uintptr_t)(out + 4 * (size_t)i) & 31) != 0) ++i;
    SwapRedBlue(in, out, i, flip);
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4,
                                           7, 10, 9, 8, 11, 14, 13, 12, 15);
    const __m256i flips = _mm256_set1_epi32((int)flip);
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_loadu_si256((const __m256i*)(in + 4 * (size_t)i));
        _mm256_stream_si256((__m256i*)(out + 4 * (size_t)i), _mm256_xor_si256(_mm256_shuffle_epi8(v, order), flips));
    }
    SwapRedBlue(in + 4 * (size_t)i, out + 4 * (size_t)i, count - i, flip);
}
#endif

SwapRows PickSwapRows(size_t pictureBytes)
{
#ifdef VEK_TGA_X86
    // Smaller pictures may still be in cache when they are uploaded.
    if (pictureBytes >= ((size_t)8 << 20) && __builtin_cpu_supports("avx2")) return SwapRedBlueStreaming;
#endif
    return SwapRedBlueRows;
}

// Streaming stores are ordered with later ones only after a fence.
void FinishRows(SwapRows swap)
{
#ifdef VEK_TGA_X86
    if (swap == SwapRedBlueStreaming) _mm_sfence();
#endif
}

// alphaFlip is 0 or 0xFF: XOR with it gives 255 - alpha when the alpha
// switch is on, done here so the picture is not walked a second time.
void Convert(PixelCoding c, const uint8_t* in, uint8_t* out, int32_t count, uint8_t alphaFlip = 0)
{
    switch (c) {
    case kByte:
        memcpy(out, in, (size_t)count);
        break;
    case kRgb15:
    case kRgba16:
        for (int32_t i = 0; i < count; ++i, in += 2) {
            unsigned v = in[0] | (in[1] << 8);
            *out++ = (uint8_t)(((v >> 10) & 31) << 3);
            *out++ = (uint8_t)(((v >> 5) & 31) << 3);
            *out++ = (uint8_t)((v & 31) << 3);
            if (c == kRgba16) *out++ = (uint8_t)((v >> 15) ^ alphaFlip);
        }
        break;
    case kBgr24:
        for (int32_t i = 0; i < count; ++i, in += 3, out += 3) {
            uint8_t b = in[0], g = in[1], r = in[2];
            out[0] = r;
            out[1] = g;
            out[2] = b;
        }
        break;
    case kBgra32:
        SwapRedBlue(in, out, count, (uint32_t)alphaFlip << 24);
        break;
    }
}

// Reads through the descriptor where there is one: a read of a chunk through
// the stream costs a second system call to refill its buffer. The stream is
// left just after the bytes read.
class ChunkReader {
public:
    explicit ChunkReader(FILE* file) : file_(file)
    {
        const int fd = fileno(file);
        const off_t at = fd >= 0 ? ftello(file) : -1;
        if (at >= 0) {
            fd_ = fd;
            at_ = at;
        }
    }
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;
    ~ChunkReader()
    {
        if (fd_ >= 0) fseeko(file_, at_, SEEK_SET);
    }

    // Bytes read; fewer only at the end of the file or on an error.
    size_t Read(uint8_t* out, size_t n)
    {
        if (fd_ < 0) return fread(out, 1, n, file_);
        size_t done = 0;
        while (done < n) {
            const ssize_t got = pread(fd_, out + done, n - done, at_);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += (size_t)got;
            at_ += got;
        }
        return done;
    }

private:
    FILE* file_;
    int fd_ = -1;
    off_t at_ = 0;
};

// Staging row that receives the file's n-th row.
inline int32_t TargetRow(bool topDown, int32_t n, int32_t height) { return topDown ? n : height - 1 - n; }

// Raw pixels: groups of rows are read into a scratch buffer small enough to
// stay in cache and converted from there into their staging rows, so each
// staging byte is written once. Every byte not decoded ends up zero.
int ReadRaw(FILE* file, uint8_t* staging, int32_t width, int32_t height, bool topDown, PixelCoding c,
            uint8_t alphaFlip)
{
    const size_t inRow = (size_t)width * FileBytes(c);
    const size_t outRow = (size_t)width * StageBytes(c);
    int32_t chunkRows = (int32_t)((256 * 1024) / inRow);
    if (chunkRows < 1) chunkRows = 1;
    if (chunkRows > height) chunkRows = height;
    uint8_t* chunk = (uint8_t*)malloc(inRow * (size_t)chunkRows);
    if (!chunk) return VEK_IMAGE_ERR_IO;
    const SwapRows swapRows = PickSwapRows(outRow * (size_t)height);
    ChunkReader reader(file);
    for (int32_t row = 0; row < height; row += chunkRows) {
        const int32_t rows = height - row < chunkRows ? height - row : chunkRows;
        const size_t got = reader.Read(chunk, inRow * (size_t)rows);
        const int32_t full = (int32_t)(got / inRow);
        // Staging rows in rising address order whatever the origin: writes
        // that run backwards row by row stall the hardware prefetch.
        for (int32_t i = 0; i < full; ++i) {
            const int32_t r = topDown ? i : full - 1 - i;
            uint8_t* target = staging + outRow * TargetRow(topDown, row + r, height);
            if (c == kBgra32) swapRows(chunk + inRow * r, target, width, (uint32_t)alphaFlip << 24);
            else Convert(c, chunk + inRow * r, target, width, alphaFlip);
        }
        if (full == rows) continue;
        // End of file inside this group: keep the whole pixels of the cut row,
        // clear the rest of it and every row after it.
        const int32_t cut = row + full;
        const int32_t pixels = (int32_t)((got - inRow * full) / FileBytes(c));
        uint8_t* target = staging + outRow * TargetRow(topDown, cut, height);
        Convert(c, chunk + inRow * full, target, pixels, alphaFlip);
        memset(target + (size_t)pixels * StageBytes(c), 0, outRow - (size_t)pixels * StageBytes(c));
        const size_t after = outRow * (size_t)(height - cut - 1);
        memset(topDown ? target + outRow : staging, 0, after);
        break;
    }
    FinishRows(swapRows);
    free(chunk);
    return VEK_IMAGE_OK;
}

// Packets may run on into the next row; what runs past the last row is dropped.
int ReadRunLength(FILE* file, uint8_t* staging, int32_t width, int32_t height, bool topDown, PixelCoding c,
                  uint8_t alphaFlip)
{
    VEK_ByteSource src(file);
    const int fb = FileBytes(c), sb = StageBytes(c);
    const size_t outRow = (size_t)width * sb;
    uint8_t value[4] = {0, 0, 0, 0};
    int32_t row = 0, x = 0;
    while (row < height) {
        uint8_t h;
        if (!src.Get(&h)) break;
        int32_t n = (h & 0x7F) + 1;
        bool run = (h & 0x80) != 0;
        if (run && src.Read(value, (size_t)fb) != (size_t)fb) break;
        bool ended = false;
        for (int32_t i = 0; i < n && row < height; ++i) {
            if (!run && src.Read(value, (size_t)fb) != (size_t)fb) {
                ended = true;
                break;
            }
            Convert(c, value, staging + outRow * TargetRow(topDown, row, height) + (size_t)x * sb, 1, alphaFlip);
            if (++x == width) {
                x = 0;
                ++row;
            }
        }
        if (ended) break;
    }
    return VEK_IMAGE_OK;
}

int ReadPixels(FILE* file, uint8_t** staging, int32_t width, int32_t height, uint8_t descriptor, uint8_t imageType,
               PixelCoding c, bool invertAlpha = false)
{
    if (!file || !staging || !*staging || width <= 0 || height <= 0) return VEK_IMAGE_ERR_FORMAT;
    int origin = descriptor & 0x30;
    if (origin != 0x20 && origin != 0) return VEK_IMAGE_ERR_FORMAT;  // right-to-left
    bool topDown = origin == 0x20;
    const uint8_t alphaFlip = invertAlpha ? 0xFF : 0;
    if (imageType >= 9) return ReadRunLength(file, *staging, width, height, topDown, c, alphaFlip);
    return ReadRaw(file, *staging, width, height, topDown, c, alphaFlip);
}

}  // namespace

int VEK_ReadTgaGrey(FILE* f, uint8_t** s, int32_t w, int32_t h, uint8_t d, uint8_t t) { return ReadPixels(f, s, w, h, d, t, kByte); }
int VEK_ReadTgaIndexed(FILE* f, uint8_t** s, int32_t w, int32_t h, uint8_t d, uint8_t t) { return ReadPixels(f, s, w, h, d, t, kByte); }
int VEK_ReadTga15(FILE* f, uint8_t** s, int32_t w, int32_t h, uint8_t d, uint8_t t) { return ReadPixels(f, s, w, h, d, t, kRgb15); }
int VEK_ReadTga16(FILE* f, uint8_t** s, int32_t w, int32_t h, uint8_t d, uint8_t t) { return ReadPixels(f, s, w, h, d, t, kRgba16); }
int VEK_ReadTga24(FILE* f, uint8_t** s, int32_t w, int32_t h, uint8_t d, uint8_t t) { return ReadPixels(f, s, w, h, d, t, kBgr24); }
int VEK_ReadTga32(FILE* f, uint8_t** s, int32_t w, int32_t h, uint8_t d, uint8_t t) { return ReadPixels(f, s, w, h, d, t, kBgra32); }

static int LoadTga(FILE* file, VEK_Image** result)
{
    uint8_t hd[18];
    if (fread(hd, 1, 18, file) != 18) return VEK_IMAGE_ERR_FORMAT;
    const uint8_t idLength = hd[0], mapType = hd[1], type = hd[2], mapEntryBits = hd[7], depth = hd[16],
                  descriptor = hd[17];
    const int32_t mapLength = VEK_Le16(hd + 5), width = VEK_Le16(hd + 12), height = VEK_Le16(hd + 14);
    if (!(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11)) return VEK_IMAGE_ERR_FORMAT;
    if (!(depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32)) return VEK_IMAGE_ERR_FORMAT;
    if (!VEK_ImageSizeAllowed(width, height)) return VEK_IMAGE_ERR_FORMAT;
    if (fseek(file, idLength, SEEK_CUR) != 0) return VEK_IMAGE_ERR_IO;

    uint8_t* palette = nullptr;
    int32_t paletteEntries = 0;
    if (mapType == 1 && mapLength >= 1) {
        if (!(mapEntryBits == 15 || mapEntryBits == 16 || mapEntryBits == 24 || mapEntryBits == 32))
            return VEK_IMAGE_ERR_FORMAT;
        const int entryBytes = (mapEntryBits + 7) / 8;
        uint8_t* raw = (uint8_t*)malloc((size_t)mapLength * entryBytes);
        palette = (uint8_t*)calloc((size_t)(mapLength > 256 ? mapLength : 256) * 3, 1);
        if (!raw || !palette || fread(raw, (size_t)entryBytes, (size_t)mapLength, file) != (size_t)mapLength) {
            free(raw);
            free(palette);
            return VEK_IMAGE_ERR_IO;
        }
        for (int32_t i = 0; i < mapLength; ++i) {
            const uint8_t* e = raw + (size_t)i * entryBytes;
            uint8_t* p = palette + (size_t)i * 3;
            if (entryBytes == 2) {
                Convert(kRgb15, e, p, 1);
            } else {
                p[0] = e[2];
                p[1] = e[1];
                p[2] = e[0];
            }
        }
        free(raw);
        paletteEntries = mapLength > 256 ? 256 : mapLength;  // 8-bit indices reach 256 entries at most
    }

    int32_t stagingBytes = depth == 32 || depth == 16 ? 4 : (depth == 24 || depth == 15 ? 3 : 1);
    int kind = 0;
    PixelCoding coding = kByte;
    const bool trueColour = type == 2 || type == 10;
    if (type == 3 || type == 11) {
        kind = VEK_STAGE_GREY;
        stagingBytes = 1;
    } else if (trueColour && depth == 32) {
        coding = kBgra32;
        kind = VEK_STAGE_RGBA;
    } else if (trueColour && depth == 24) {
        coding = kBgr24;
        kind = VEK_STAGE_RGB;
    } else if (trueColour && depth == 16) {
        coding = kRgba16;
        kind = VEK_STAGE_RGBA;
    } else if (trueColour && depth == 15) {
        coding = kRgb15;
        kind = VEK_STAGE_RGB;
    } else if ((type == 1 || type == 9) && depth == 8) {
        kind = VEK_STAGE_INDEX256;
    }
    if (!kind) {
        free(palette);
        return VEK_IMAGE_ERR_FORMAT;
    }
    // Raw readers write or clear every staging byte themselves.
    uint8_t* staging = type < 9 ? VEK_AllocStagingUninit(width, height, stagingBytes)
                                : VEK_AllocStaging(width, height, stagingBytes);
    if (!staging) {
        free(palette);
        return VEK_IMAGE_ERR_FORMAT;
    }
    // The alpha switch is applied while decoding rather than by the finish.
    const bool invertAlpha = kind == VEK_STAGE_RGBA && VEK_IMAGE_INVERT_ALPHA;
    int err = ReadPixels(file, &staging, width, height, descriptor, type, coding, invertAlpha);
    if (err == VEK_IMAGE_OK) {
        *result = VEK_FinishStaging(&staging, kind, width, height, palette, paletteEntries, true);
        if (!*result) err = VEK_IMAGE_ERR_IO;
    }
    free(staging);
    free(palette);
    return err;
}

VEK_Image* VEK_LoadTga(const char* path)
{
    FILE* file = VEK_OpenImageFile(path);
    if (!file) return nullptr;
    VEK_Image* image = nullptr;
    LoadTga(file, &image);
    VEK_CloseImageFile(file);
    return image;
}

// ---------------------------------------------------------------------------
// Writers

static int WriteTga(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength, int bpp)
{
    if (!file || !pixels || width <= 0 || height <= 0) return VEK_IMAGE_ERR_WRITE;
    uint8_t* row = (uint8_t*)malloc((size_t)width * bpp);
    uint8_t* packet = (uint8_t*)malloc(1 + 128 * (size_t)bpp);
    int err = row && packet ? VEK_IMAGE_OK : VEK_IMAGE_ERR_WRITE;
    for (int32_t y = height - 1; y >= 0 && err == VEK_IMAGE_OK; --y) {
        const uint8_t* in = pixels + (size_t)y * width * bpp;
        for (int32_t x = 0; x < width; ++x) {  // file order: B, G, R (A)
            uint8_t* o = row + (size_t)x * bpp;
            const uint8_t* p = in + (size_t)x * bpp;
            if (bpp == 1) {
                o[0] = p[0];
            } else {
                o[0] = p[2];
                o[1] = p[1];
                o[2] = p[0];
                if (bpp == 4) o[3] = p[3];
            }
        }
        if (!runLength) {
            if (fwrite(row, (size_t)bpp, (size_t)width, file) != (size_t)width) err = VEK_IMAGE_ERR_WRITE;
            continue;
        }
        auto same = [&](int32_t a, int32_t b) { return memcmp(row + (size_t)a * bpp, row + (size_t)b * bpp, bpp) == 0; };
        for (int32_t x = 0; x < width && err == VEK_IMAGE_OK;) {
            int32_t count = 0;
            while (x + count + 1 < width && count < 127 && same(x, x + count + 1)) ++count;
            size_t bytes;
            if (count >= 1) {
                packet[0] = (uint8_t)(0x80 | count);
                memcpy(packet + 1, row + (size_t)x * bpp, bpp);
                bytes = 1 + bpp;
            } else {
                while (x + count + 1 < width && count < 127 &&
                       !(x + count + 2 < width && same(x + count + 1, x + count + 2)))
                    ++count;
                packet[0] = (uint8_t)count;
                memcpy(packet + 1, row + (size_t)x * bpp, (size_t)(count + 1) * bpp);
                bytes = 1 + (size_t)(count + 1) * bpp;
            }
            if (fwrite(packet, 1, bytes, file) != bytes) err = VEK_IMAGE_ERR_WRITE;
            x += count + 1;
        }
    }
    free(row);
    free(packet);
    return err;
}

int VEK_WriteTga8(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength)
{
    return WriteTga(file, pixels, width, height, runLength, 1);
}

int VEK_WriteTga24(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength)
{
    return WriteTga(file, pixels, width, height, runLength, 3);
}

int VEK_WriteTga32(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength)
{
    return WriteTga(file, pixels, width, height, runLength, 4);
}
