// BMP reader (OS/2 and Windows headers, 1 to 32 bits, 4- and 8-bit
// run-length) and the pixel-data writers.
//
// Rows are stored bottom-up; a negative height marks a top-down file, which
// is read top-down. The pixel readers take the height as the file gives it,
// sign included.
#include <cstdlib>
#include <cstring>
#include <string>

#include "vek_image.h"
#include "vek_image_staging.h"

namespace {

// Maps the n-th row in file order to its staging row. A bottom-up file fills from the last staging
// row: with height 4, stored row 0 lands in staging row 3.
inline int32_t TargetRow(bool topDown, int32_t n, int32_t height) { return topDown ? n : height - 1 - n; }

// Each row is padded to a whole number of 4-byte words. Width 5 at 4 bits is 20 bits, giving one
// word or 4 bytes; width 3 at 24 bits is 72 bits, giving 3 words or 12 bytes. The size_t product
// keeps wide rows from overflowing int.
size_t PaddedRowBytes(int32_t width, int bits) { return (((size_t)width * bits + 31) / 32) * 4; }

// Reads every stored row raw and unpacks it with `unpack`; stops quietly at the end of the file.
template <typename Unpack>
int ReadRows(FILE* file, uint8_t* staging, int32_t width, int32_t signedHeight, int bits, int stageBytes, Unpack unpack)
{
    // A negative height marks a top-down file. Valid has already refused INT32_MIN, so the
    // negation below is defined.
    const bool topDown = signedHeight < 0;
    const int32_t height = topDown ? -signedHeight : signedHeight;
    const size_t rowBytes = PaddedRowBytes(width, bits);
    // One row buffer is reused for every stored row, padding included.
    uint8_t* row = (uint8_t*)calloc(rowBytes, 1);
    if (!row) return VEK_IMAGE_ERR_IO;
    for (int32_t n = 0; n < height; ++n) {
        size_t got = fread(row, 1, rowBytes, file);
        // Only pixels whose bits actually arrived are unpacked. A 5-byte short read at 4 bits
        // gives 10 pixels, capped at the width. Staging rows never reached keep whatever
        // VEK_AllocStaging put there.
        int32_t pixels = (int32_t)(((uint64_t)got * 8) / (uint64_t)bits);
        if (pixels > width) pixels = width;
        unpack(row, staging + (size_t)TargetRow(topDown, n, height) * width * stageBytes, pixels);
        // A short read ends the loop after the partial row, and the function still returns
        // VEK_IMAGE_OK.
        if (got < rowBytes) break;
    }
    free(row);
    return VEK_IMAGE_OK;
}

// 4- and 8-bit run-length. Positions are counted in stored rows (0 = the first
// row in the file); pixels that land outside the picture are dropped.
int ReadRunLength(FILE* file, uint8_t* staging, int32_t width, int32_t signedHeight, int bits)
{
    const bool topDown = signedHeight < 0;
    const int32_t height = topDown ? -signedHeight : signedHeight;
    VEK_ByteSource src(file);
    // x and n are 64-bit, so long chains of delta escapes cannot wrap them back into the picture.
    int64_t x = 0, n = 0;
    auto put = [&](uint8_t v) {
        // Out-of-range positions are dropped, but x still advances. One staging byte is written
        // per pixel index.
        if (x >= 0 && x < width && n >= 0 && n < height) staging[(size_t)TargetRow(topDown, (int32_t)n, height) * width + x] = v;
        ++x;
    };
    uint8_t pair[2];
    // Decoding ends at the last row, at the end of the stream or at the end-of-bitmap escape,
    // whichever comes first.
    while (n < height) {
        if (src.Read(pair, 2) != 2) break;
        // An encoded run repeats pair[1] pair[0] times. At 4 bits the high and low nibbles
        // alternate: the pair 5, 0x3A gives 3 A 3 A 3.
        if (pair[0] > 0) {
            for (int i = 0; i < pair[0]; ++i)
                put(bits == 8 ? pair[1] : (uint8_t)((i & 1) ? (pair[1] & 15) : (pair[1] >> 4)));
        } else if (pair[1] == 0) {
            // Escape 0,0 ends the line: the next pixel goes to column 0 of the following stored
            // row.
            x = 0;
            ++n;
        } else if (pair[1] == 1) {
            // Escape 0,1 ends the bitmap.
            break;
        } else if (pair[1] == 2) {
            // Escape 0,2 is a delta: the next two bytes move the position right and down, counted
            // in stored rows.
            uint8_t d[2];
            if (src.Read(d, 2) != 2) break;
            x += d[0];
            n += d[1];
        } else {
            // Absolute mode holds count literal pixels, packed two per byte at 4 bits, so a count
            // of 5 reads 3 bytes. A count is at most 255, so data[256] always has room.
            const int count = pair[1];
            const int bytes = bits == 8 ? count : (count + 1) / 2;
            uint8_t data[256];
            if (src.Read(data, (size_t)bytes) != (size_t)bytes) break;
            for (int i = 0; i < count; ++i)
                put(bits == 8 ? data[i] : (uint8_t)((i & 1) ? (data[i / 2] & 15) : (data[i / 2] >> 4)));
            // Absolute data is padded to an even byte count; after 3 bytes, one pad byte is
            // skipped.
            if (bytes & 1) src.Skip(1);
        }
    }
    return VEK_IMAGE_OK;
}

// Refuses a missing file or buffer, a width of zero or less, and a height of 0 or INT32_MIN, whose
// negation would overflow. Either sign is accepted otherwise.
bool Valid(FILE* file, uint8_t** staging, int32_t width, int32_t height)
{
    return file && staging && *staging && width > 0 && height != 0 && height != INT32_MIN;
}

}  // namespace

// The most significant bit is the leftmost pixel, and each staging byte gets index 0 or 1.
int VEK_ReadBmp1(FILE* file, uint8_t** staging, int32_t width, int32_t height)
{
    if (!Valid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    return ReadRows(file, *staging, width, height, 1, 1, [](const uint8_t* in, uint8_t* out, int32_t count) {
        for (int32_t x = 0; x < count; ++x) out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
    });
}

int VEK_ReadBmp4(FILE* file, uint8_t** staging, int32_t width, int32_t height, uint32_t compression)
{
    if (!Valid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    // Compression 2 marks 4-bit run-length data.
    if (compression == 2) return ReadRunLength(file, *staging, width, height, 4);
    if (compression != 0) return VEK_IMAGE_OK;  // another bit count's run-length: nothing decoded
    return ReadRows(file, *staging, width, height, 4, 1, [](const uint8_t* in, uint8_t* out, int32_t count) {
        for (int32_t x = 0; x < count; ++x) out[x] = (x & 1) ? (in[x >> 1] & 15) : (in[x >> 1] >> 4);
    });
}

int VEK_ReadBmp8(FILE* file, uint8_t** staging, int32_t width, int32_t height, uint32_t compression)
{
    if (!Valid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    // Compression 1 marks 8-bit run-length data. Any other non-zero value returns OK with nothing
    // decoded.
    if (compression == 1) return ReadRunLength(file, *staging, width, height, 8);
    if (compression != 0) return VEK_IMAGE_OK;
    return ReadRows(file, *staging, width, height, 8, 1,
                    [](const uint8_t* in, uint8_t* out, int32_t count) { memcpy(out, in, (size_t)count); });
}

// Each pixel is a little-endian 16-bit word in 5-5-5 order, top bit ignored. Each channel is
// shifted left by 3, so 31 becomes 248.
int VEK_ReadBmp16(FILE* file, uint8_t** staging, int32_t width, int32_t height)
{
    if (!Valid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    return ReadRows(file, *staging, width, height, 16, 3, [](const uint8_t* in, uint8_t* out, int32_t count) {
        for (int32_t x = 0; x < count; ++x) {
            unsigned v = in[2 * x] | (in[2 * x + 1] << 8);
            out[3 * x] = (uint8_t)(((v >> 10) & 31) << 3);
            out[3 * x + 1] = (uint8_t)(((v >> 5) & 31) << 3);
            out[3 * x + 2] = (uint8_t)((v & 31) << 3);
        }
    });
}

// Stored B G R is swapped to R G B.
int VEK_ReadBmp24(FILE* file, uint8_t** staging, int32_t width, int32_t height)
{
    if (!Valid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    return ReadRows(file, *staging, width, height, 24, 3, [](const uint8_t* in, uint8_t* out, int32_t count) {
        for (int32_t x = 0; x < count; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    });
}

// Stored B G R A becomes R G B A, with the fourth byte kept as stored.
int VEK_ReadBmp32(FILE* file, uint8_t** staging, int32_t width, int32_t height)
{
    if (!Valid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    return ReadRows(file, *staging, width, height, 32, 4, [](const uint8_t* in, uint8_t* out, int32_t count) {
        for (int32_t x = 0; x < count; ++x) {
            out[4 * x] = in[4 * x + 2];
            out[4 * x + 1] = in[4 * x + 1];
            out[4 * x + 2] = in[4 * x];
            out[4 * x + 3] = in[4 * x + 3];
        }
    });
}

// The 14-byte file header must start with 'BM'; its offset field is not used. The pixels are read
// from wherever the palette ends.
static int LoadBmp(FILE* file, VEK_Image** result)
{
    uint8_t fh[14], sz[4];
    if (fread(fh, 1, 14, file) != 14 || fh[0] != 'B' || fh[1] != 'M') return VEK_IMAGE_ERR_FORMAT;
    if (fread(sz, 1, 4, file) != 4) return VEK_IMAGE_ERR_FORMAT;
    const uint32_t headerSize = VEK_Le32(sz);
    // 12 is the OS/2 core header. Sizes 13 to 19 are refused because the fields read below span 20
    // bytes.
    if (headerSize < 12 || (headerSize > 12 && headerSize < 20)) return VEK_IMAGE_ERR_FORMAT;

    int64_t width, height;
    int bits;
    uint32_t compression = 0, coloursUsed = 0;
    // The core header holds unsigned 16-bit width and height, so such a file is always bottom-up.
    // Reading exactly 12 bytes leaves the file at the palette, so no seek is needed.
    bool core = headerSize == 12;
    if (core) {
        uint8_t h[8];
        if (fread(h, 1, 8, file) != 8) return VEK_IMAGE_ERR_FORMAT;
        width = VEK_Le16(h);
        height = VEK_Le16(h + 2);
        bits = VEK_Le16(h + 6);
        if (!(bits == 1 || bits == 4 || bits == 8 || bits == 24)) return VEK_IMAGE_ERR_FORMAT;
    } else {
        uint8_t h[16];
        if (fread(h, 1, 16, file) != 16) return VEK_IMAGE_ERR_FORMAT;
        // Windows headers hold signed 32-bit sizes, and the sign of the height is kept.
        width = (int32_t)VEK_Le32(h);
        height = (int32_t)VEK_Le32(h + 4);
        bits = VEK_Le16(h + 10);
        compression = VEK_Le32(h + 12);
        // A header over 35 bytes supplies the colours-used count, 32 bytes into the header.
        if (headerSize > 35) {
            uint8_t more[16];
            if (fread(more, 1, 16, file) != 16) return VEK_IMAGE_ERR_FORMAT;
            coloursUsed = VEK_Le32(more + 12);
        }
        // Only a 40-byte header accepts 16 and 32 bits. Compression above 2 is refused.
        bool ok = headerSize == 40 ? (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)
                                   : (bits == 1 || bits == 4 || bits == 8 || bits == 24);
        if (!ok || compression > 2) return VEK_IMAGE_ERR_FORMAT;
        // The 40-byte header ends with the important-colours count, skipped like the rest of a longer header.
        if (fseeko(file, 14 + (off_t)headerSize, SEEK_SET) != 0) return VEK_IMAGE_ERR_IO;
    }
    // The limit is checked on the magnitude of the height, before anything is allocated and before
    // the values are narrowed to 32 bits.
    if (!VEK_ImageSizeAllowed(width, height < 0 ? -height : height)) return VEK_IMAGE_ERR_FORMAT;
    const int32_t w = (int32_t)width, h = (int32_t)(height < 0 ? -height : height);
    const int32_t fileHeight = (int32_t)height;  // the sign tells the row order

    uint8_t* palette = nullptr;
    int32_t entries = 0;
    if (bits <= 8) {
        // Index pictures read at most 2^bits entries, and colours-used 0 means all of them. For 8
        // bits with 300 listed, 256 are read and 44 are skipped. Core entries are 3 bytes and
        // Windows entries 4; each is stored reversed into R G B.
        const uint32_t room = 1u << bits;
        uint32_t listed = coloursUsed ? coloursUsed : room;
        entries = (int32_t)(listed < room ? listed : room);
        const int entryBytes = core ? 3 : 4;
        palette = VEK_AllocPalette();
        if (!palette) return VEK_IMAGE_ERR_IO;
        for (int32_t i = 0; i < entries; ++i) {
            uint8_t e[4];
            if (fread(e, 1, (size_t)entryBytes, file) != (size_t)entryBytes) {
                free(palette);
                return VEK_IMAGE_ERR_FORMAT;
            }
            palette[i * 3] = e[2];
            palette[i * 3 + 1] = e[1];
            palette[i * 3 + 2] = e[0];
        }
        // Entries beyond what the indices can reach: skipped, so the pixels start where they should.
        if (listed > room && fseeko(file, (off_t)(listed - room) * entryBytes, SEEK_CUR) != 0) {
            free(palette);
            return VEK_IMAGE_ERR_IO;
        }
    }

    // The staging pixel size is 4 for 32 bits, 3 for 16 and 24 bits, and 1 index byte for 8 bits
    // or fewer.
    const int stageBytes = bits == 32 ? 4 : (bits >= 16 ? 3 : 1);
    uint8_t* staging = VEK_AllocStaging(w, h, stageBytes);
    if (!staging) {
        free(palette);
        return VEK_IMAGE_ERR_FORMAT;
    }
    int kind, err;
    // Bits were checked above, so default only ever means 32.
    switch (bits) {
    case 1: kind = VEK_STAGE_INDEX2; err = VEK_ReadBmp1(file, &staging, w, fileHeight); break;
    case 4: kind = VEK_STAGE_INDEX16; err = VEK_ReadBmp4(file, &staging, w, fileHeight, compression); break;
    case 8: kind = VEK_STAGE_INDEX256; err = VEK_ReadBmp8(file, &staging, w, fileHeight, compression); break;
    case 16: kind = VEK_STAGE_RGB; err = VEK_ReadBmp16(file, &staging, w, fileHeight); break;
    case 24: kind = VEK_STAGE_RGB; err = VEK_ReadBmp24(file, &staging, w, fileHeight); break;
    default: kind = VEK_STAGE_RGBA; err = VEK_ReadBmp32(file, &staging, w, fileHeight); break;
    }
    // On success the staging, its kind and the palette go to VEK_FinishStaging. A null record
    // turns into an I/O error.
    if (err == VEK_IMAGE_OK) {
        *result = VEK_FinishStaging(&staging, kind, w, h, palette, entries);
        if (!*result) err = VEK_IMAGE_ERR_IO;
    }
    // Staging and palette are freed here on every path that reaches this point.
    free(staging);
    free(palette);
    return err;
}

// The error kind is discarded, so every failure reaches the caller as null.
VEK_Image* VEK_LoadBmp(const char* path)
{
    FILE* file = VEK_OpenImageFile(path);
    if (!file) return nullptr;
    VEK_Image* image = nullptr;
    LoadBmp(file, &image);
    VEK_CloseImageFile(file);
    return image;
}

// ---------------------------------------------------------------------------
// Writers (bottom row first)

static int WriteRows(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, int bits)
{
    // Rows are written from last to first, each zero-padded to the 4-byte boundary. Input is one
    // byte per pixel for 8 bits or fewer, and 3 or 4 bytes for 24 and 32.
    if (!file || !pixels || width <= 0 || height <= 0) return VEK_IMAGE_ERR_WRITE;
    const size_t rowBytes = PaddedRowBytes(width, bits);
    uint8_t* row = (uint8_t*)malloc(rowBytes);
    if (!row) return VEK_IMAGE_ERR_WRITE;
    int err = VEK_IMAGE_OK;
    for (int32_t y = height - 1; y >= 0 && err == VEK_IMAGE_OK; --y) {
        memset(row, 0, rowBytes);
        const int inBytes = bits >= 24 ? bits / 8 : 1;
        const uint8_t* in = pixels + (size_t)y * width * inBytes;
        for (int32_t x = 0; x < width; ++x) {
            switch (bits) {
            // Packs indices most significant bit first, so pixel 0 is bit 7.
            case 1: row[x >> 3] |= (uint8_t)((in[x] & 1) << (7 - (x & 7))); break;
            // Even pixels take the high nibble.
            case 4: row[x >> 1] |= (uint8_t)((in[x] & 15) << ((x & 1) ? 0 : 4)); break;
            case 8: row[x] = in[x]; break;
            default: {
                const uint8_t* p = in + (size_t)x * inBytes;
                uint8_t* o = row + (size_t)x * inBytes;
                // R G B (A) is written as B G R (A).
                o[0] = p[2];
                o[1] = p[1];
                o[2] = p[0];
                if (inBytes == 4) o[3] = p[3];
            }
            }
        }
        // The first failed write stops the loop and is returned.
        if (fwrite(row, 1, rowBytes, file) != rowBytes) err = VEK_IMAGE_ERR_WRITE;
    }
    free(row);
    return err;
}

int VEK_WriteBmp1(FILE* file, const uint8_t* pixels, int32_t width, int32_t height) { return WriteRows(file, pixels, width, height, 1); }
int VEK_WriteBmp4(FILE* file, const uint8_t* pixels, int32_t width, int32_t height) { return WriteRows(file, pixels, width, height, 4); }
int VEK_WriteBmp24(FILE* file, const uint8_t* pixels, int32_t width, int32_t height) { return WriteRows(file, pixels, width, height, 24); }
int VEK_WriteBmp32(FILE* file, const uint8_t* pixels, int32_t width, int32_t height) { return WriteRows(file, pixels, width, height, 32); }

int VEK_WriteBmp8(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength)
{
    // Without run length the output is the plain padded 8-bit rows.
    if (!runLength) return WriteRows(file, pixels, width, height, 8);
    if (!file || !pixels || width <= 0 || height <= 0) return VEK_IMAGE_ERR_WRITE;
    std::basic_string<uint8_t> out;
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* row = pixels + (size_t)y * width;
        for (int32_t x = 0; x < width;) {
            int32_t run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
            // Runs of two or more are written as a count-value pair.
            if (run >= 2) {
                out += (uint8_t)run;
                out += row[x];
                x += run;
                continue;
            }
            // Pixels up to the next pair of equal neighbours.
            int32_t n = 1;
            while (x + n < width && n < 255 && !(x + n + 1 < width && row[x + n] == row[x + n + 1])) ++n;
            // Three or more literals use absolute mode, padded to an even length: 5 literals write
            // 0, 5, five bytes, then a 0.
            if (n >= 3) {
                out += (uint8_t)0;
                out += (uint8_t)n;
                out.append(row + x, (size_t)n);
                if (n & 1) out += (uint8_t)0;
            } else {
                // One or two literals are written as runs of 1, because absolute counts of 1 and 2
                // would read as the end-of-bitmap and delta escapes.
                for (int32_t i = 0; i < n; ++i) {
                    out += (uint8_t)1;
                    out += row[x + i];
                }
            }
            x += n;
        }
        // Each row ends with the end-of-line escape 0,0.
        out += (uint8_t)0;
        out += (uint8_t)0;
    }
    // The end-of-bitmap escape 0,1 closes the stream.
    out += (uint8_t)0;
    out += (uint8_t)1;
    // The whole encoded stream is buffered and written in a single fwrite.
    return fwrite(out.data(), 1, out.size(), file) == out.size() ? VEK_IMAGE_OK : VEK_IMAGE_ERR_WRITE;
}
