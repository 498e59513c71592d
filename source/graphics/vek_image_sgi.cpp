// SGI image reader (1, 3 or 4 channels of 8 bits, verbatim or run-length)
// and the data writers.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vek_image.h"
#include "vek_image_staging.h"

namespace {

// Rows are numbered from the bottom of the picture; channels are planes.
int ReadSgi(FILE* file, uint8_t* staging, int32_t width, int32_t height, int32_t storage, int channels)
{
    // Channels are stored as separate planes, each plane's rows from the bottom up, so every byte
    // read goes to every channels-th staging byte of the flipped row.
    std::vector<uint8_t> row((size_t)width);
    if (storage == 0) {
        for (int c = 0; c < channels; ++c) {
            for (int32_t j = 0; j < height; ++j) {
                size_t got = fread(row.data(), 1, (size_t)width, file);
                // File row j of a plane lands in staging row height - 1 - j: with height 4, file
                // row 0 fills staging row 3.
                uint8_t* out = staging + (size_t)(height - 1 - j) * width * channels + c;
                for (size_t x = 0; x < got; ++x) out[x * channels] = row[x];
                // A short read keeps the bytes that arrived and still returns OK; in a buffer from
                // VEK_AllocStaging the rest stays zero.
                if (got < (size_t)width) return VEK_IMAGE_OK;  // short file: stop quietly
            }
        }
        return VEK_IMAGE_OK;
    }
    if (storage != 1) return VEK_IMAGE_ERR_FORMAT;

    // The start table holds one big-endian 4-byte offset per row of each plane, plane by plane;
    // the lengths table after it is not read.
    const size_t entries = (size_t)height * channels;
    std::vector<uint8_t> table(entries * 4);
    if (fread(table.data(), 4, entries, file) != entries) return VEK_IMAGE_ERR_FORMAT;
    // An honest row never needs more than two bytes a pixel and its end byte;
    // bounding the bytes read keeps damaged offsets from rereading the file endlessly.
    const size_t rowLimit = 2 * (size_t)width + 2;
    std::vector<uint8_t> packed(rowLimit);
    for (int c = 0; c < channels; ++c) {
        for (int32_t j = 0; j < height; ++j) {
            // Entry c * height + j is the absolute file offset of row j of plane c.
            uint32_t start = VEK_Be32(&table[((size_t)c * height + j) * 4]);
            if (fseeko(file, (off_t)start, SEEK_SET) != 0) return VEK_IMAGE_ERR_IO;
            size_t got = fread(packed.data(), 1, rowLimit, file);
            uint8_t* out = staging + (size_t)(height - 1 - j) * width * channels + c;
            size_t i = 0;
            int32_t x = 0;
            while (i < got) {
                // A count byte of 0 ends the row; with the high bit set, n literal bytes follow;
                // otherwise the next byte repeats n times.
                uint8_t count = packed[i++];
                int n = count & 0x7F;
                if (count == 0) break;
                if (count & 0x80) {
                    // Literal bytes beyond width are consumed but dropped, so x never leaves the
                    // row.
                    for (int k = 0; k < n && i < got; ++k, ++i)
                        if (x < width) out[(size_t)x++ * channels] = packed[i];
                } else {
                    // A repeat packet cut off by the end of the read ends the row, keeping the
                    // pixels already written.
                    if (i >= got) break;
                    uint8_t v = packed[i++];
                    for (int k = 0; k < n && x < width; ++k) out[(size_t)x++ * channels] = v;
                }
            }
        }
    }
    return VEK_IMAGE_OK;
}

}  // namespace

// Decodes into the caller's staging buffer without moving the pointer; the buffer must hold width
// x height x channels bytes.
int VEK_ReadSgiGrey(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t storage)
{
    if (!VEK_StagingArgsValid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    return ReadSgi(file, *staging, width, height, storage, 1);
}

int VEK_ReadSgiRgb(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t storage)
{
    if (!VEK_StagingArgsValid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    return ReadSgi(file, *staging, width, height, storage, 3);
}

int VEK_ReadSgiRgba(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t storage)
{
    if (!VEK_StagingArgsValid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    return ReadSgi(file, *staging, width, height, storage, 4);
}

static int LoadSgi(FILE* file, VEK_Image** result)
{
    uint8_t h[512];
    if (fread(h, 1, 512, file) != 512) return VEK_IMAGE_ERR_FORMAT;
    // Big-endian header: magic at 0, storage at 2, bytes per channel at 3, width, height and
    // channel count at 6, 8 and 10.
    const int storage = h[2], bpc = h[3];
    const int32_t width = VEK_Be16(h + 6), height = VEK_Be16(h + 8), channels = VEK_Be16(h + 10);
    if (VEK_Be16(h) != 474 || (storage != 0 && storage != 1) || bpc != 1) return VEK_IMAGE_ERR_FORMAT;
    if (channels != 1 && channels != 3 && channels != 4) return VEK_IMAGE_ERR_FORMAT;
    if (!VEK_ImageSizeAllowed(width, height)) return VEK_IMAGE_ERR_FORMAT;

    uint8_t* staging = VEK_AllocStaging(width, height, channels);
    if (!staging) return VEK_IMAGE_ERR_FORMAT;
    int err, kind;
    if (channels == 1) {
        kind = VEK_STAGE_GREY;
        err = VEK_ReadSgiGrey(file, &staging, width, height, storage);
    } else if (channels == 3) {
        kind = VEK_STAGE_RGB;
        err = VEK_ReadSgiRgb(file, &staging, width, height, storage);
    } else {
        kind = VEK_STAGE_RGBA;
        err = VEK_ReadSgiRgba(file, &staging, width, height, storage);
    }
    if (err == VEK_IMAGE_OK) {
        *result = VEK_FinishStaging(&staging, kind, width, height, nullptr, 0);
        if (!*result) err = VEK_IMAGE_ERR_IO;
    }
    free(staging);
    return err;
}

VEK_Image* VEK_LoadSgi(const char* path)
{
    FILE* file = VEK_OpenImageFile(path);
    if (!file) return nullptr;
    VEK_Image* image = nullptr;
    // The error code is dropped; on any failure LoadSgi leaves image null.
    LoadSgi(file, &image);
    VEK_CloseImageFile(file);
    return image;
}

// ---------------------------------------------------------------------------
// Writers: the data after the caller's 512-byte header. `channel(x, y, c)`
// gives channel c of pixel (x, y), y counted from the top.

template <typename Channel>
static int WriteSgi(FILE* file, int32_t width, int32_t height, int channels, bool runLength, Channel channel)
{
    if (!file || width <= 0 || height <= 0) return VEK_IMAGE_ERR_WRITE;
    std::vector<uint8_t> row((size_t)width);
    // Verbatim data goes plane by plane, each plane bottom row first, at the file's current
    // position.
    if (!runLength) {
        for (int c = 0; c < channels; ++c)
            for (int32_t j = 0; j < height; ++j) {
                for (int32_t x = 0; x < width; ++x) row[x] = channel(x, height - 1 - j, c);
                if (fwrite(row.data(), 1, row.size(), file) != row.size()) return VEK_IMAGE_ERR_WRITE;
            }
        return VEK_IMAGE_OK;
    }
    const size_t rows = (size_t)height * channels;
    // Data follows the header and two tables of 4 bytes per row: height 2 with 3 channels gives 6
    // rows and 512 + 48 = 560.
    const uint32_t tablesEnd = (uint32_t)(512 + rows * 8);
    std::vector<uint32_t> starts(rows), lengths(rows);
    // Every packed row is held in memory because the tables, which come first in the file, need
    // all the offsets.
    std::basic_string<uint8_t> data;
    for (int c = 0; c < channels; ++c) {
        for (int32_t j = 0; j < height; ++j) {
            for (int32_t x = 0; x < width; ++x) row[x] = channel(x, height - 1 - j, c);
            const size_t before = data.size();
            for (int32_t x = 0; x < width;) {
                // Runs stop at 127 so the count fits seven bits and leaves the high bit clear.
                int32_t run = 1;
                while (x + run < width && run < 127 && row[x + run] == row[x]) ++run;
                if (run >= 2) {
                    data += (uint8_t)run;
                    data += row[x];
                    x += run;
                    continue;
                }
                // A literal grows until two equal bytes begin a run: the row 5 5 5 7 8 packs as 03
                // 05, then 82 07 08, then the 00 end byte.
                int32_t lit = 1;
                while (x + lit < width && lit < 127 && !(x + lit + 1 < width && row[x + lit] == row[x + lit + 1])) ++lit;
                data += (uint8_t)(0x80 | lit);
                data.append(row.data() + x, (size_t)lit);
                x += lit;
            }
            data += (uint8_t)0;
            starts[(size_t)c * height + j] = tablesEnd + (uint32_t)before;
            // Each length counts the end byte.
            lengths[(size_t)c * height + j] = (uint32_t)(data.size() - before);
        }
    }
    std::basic_string<uint8_t> tables;
    // All starts, then all lengths, each as four big-endian bytes, matching the start table
    // ReadSgi reads.
    for (const std::vector<uint32_t>* t : {&starts, &lengths})
        for (uint32_t v : *t) {
            tables += (uint8_t)(v >> 24);
            tables += (uint8_t)(v >> 16);
            tables += (uint8_t)(v >> 8);
            tables += (uint8_t)v;
        }
    // The seek to 512 puts the tables where the offsets above assume the data begins.
    if (fseeko(file, 512, SEEK_SET) != 0) return VEK_IMAGE_ERR_WRITE;
    if (fwrite(tables.data(), 1, tables.size(), file) != tables.size()) return VEK_IMAGE_ERR_WRITE;
    if (fwrite(data.data(), 1, data.size(), file) != data.size()) return VEK_IMAGE_ERR_WRITE;
    return VEK_IMAGE_OK;
}

int VEK_WriteSgiIndexed(FILE* file, const uint8_t* indices, const uint8_t* palette, int32_t width, int32_t height,
                        bool runLength)
{
    if (!indices || !palette) return VEK_IMAGE_ERR_WRITE;
    // Each index picks a 3-byte palette entry and c picks a byte within it; a byte index reaches
    // at most offset 767, so 256 entries cover every value.
    return WriteSgi(file, width, height, 3, runLength, [&](int32_t x, int32_t y, int c) {
        return palette[indices[(size_t)y * width + x] * 3 + c];
    });
}

static int WritePixels(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, int channels, bool runLength)
{
    if (!pixels) return VEK_IMAGE_ERR_WRITE;
    return WriteSgi(file, width, height, channels, runLength, [&](int32_t x, int32_t y, int c) {
        return pixels[((size_t)y * width + x) * channels + c];
    });
}

// The grey, RGB and RGBA writers differ only in channel count: 1, 3 or 4.
int VEK_WriteSgiGrey(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength)
{
    return WritePixels(file, pixels, width, height, 1, runLength);
}

int VEK_WriteSgiRgb(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength)
{
    return WritePixels(file, pixels, width, height, 3, runLength);
}

int VEK_WriteSgiRgba(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool runLength)
{
    return WritePixels(file, pixels, width, height, 4, runLength);
}
