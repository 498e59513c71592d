// PCX reader (1, 2, 4 and 8 bits; 1, 3 or 4 planes) and the scan-line writers.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vek_image.h"
#include "vek_image_staging.h"

namespace {

// Sixteen built-in RGB triples. LoadPcx copies the first four for 2-bit files older than version
// 5.
const uint8_t kBuiltIn16[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                   {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                   {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                   {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// Decodes one plane scan line of bytesPerLine bytes; false at the end of the
// file (the bytes decoded so far are in `line`, the rest zero). A run that
// reaches past the line is consumed whole and its excess dropped.
bool DecodeLine(VEK_ByteSource& src, uint8_t* line, int32_t bytesPerLine)
{
    // Zeroing first leaves the undecoded tail of a short line at zero.
    memset(line, 0, (size_t)bytesPerLine);
    int32_t i = 0;
    while (i < bytesPerLine) {
        uint8_t b;
        if (!src.Get(&b)) return false;
        // A byte with both top bits set is a count in its low 6 bits, followed by the value: 0xC3
        // 0x07 gives three 7s, and a count of 0 writes nothing. Any other byte is a literal pixel
        // byte.
        if ((b & 0xC0) == 0xC0) {
            uint8_t v;
            if (!src.Get(&v)) return false;
            int32_t n = b & 0x3F;
            for (int32_t k = 0; k < n && i < bytesPerLine; ++k) line[i++] = v;
        } else {
            line[i++] = b;
        }
    }
    return true;
}

// Decodes `planes` scan lines per row and hands them to `store`.
template <typename Store>
int DecodeRows(FILE* file, int32_t height, int32_t planes, int32_t bytesPerLine, Store store)
{
    // A zero or negative bytesPerLine would give an empty line buffer, so it is refused.
    if (bytesPerLine <= 0) return VEK_IMAGE_ERR_FORMAT;
    VEK_ByteSource src(file);
    std::vector<uint8_t> line((size_t)bytesPerLine);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t p = 0; p < planes; ++p) {
            bool more = DecodeLine(src, line.data(), bytesPerLine);
            // The line is stored even when the file ran out, so partial data reaches the image
            // before the quiet stop.
            store(y, p, line.data());
            if (!more) return VEK_IMAGE_OK;  // short file: stop quietly
        }
    }
    src.Sync();  // the 256-colour palette follows right here
    return VEK_IMAGE_OK;
}

// Packed pixels of `bits` bits per byte, first pixel highest, into index bytes.
int ReadPacked(FILE* file, uint8_t* staging, int32_t width, int32_t height, int32_t bytesPerLine, int bits)
{
    // perByte is 8 for 1 bit, 4 for 2 bits and 2 for 4 bits.
    const int32_t perByte = 8 / bits;
    const int mask = (1 << bits) - 1;
    return DecodeRows(file, height, 1, bytesPerLine, [&](int32_t y, int32_t, const uint8_t* line) {
        uint8_t* out = staging + (size_t)y * width;
        // Pixels beyond what bytesPerLine covers are left untouched.
        for (int32_t x = 0; x < width && x / perByte < bytesPerLine; ++x) {
            // The first pixel sits in the highest bits. For 2 bits, x % 4 of 0, 1, 2 and 3 gives
            // shifts of 6, 4, 2 and 0.
            int shift = 8 - bits * (1 + x % perByte);
            out[x] = (uint8_t)((line[x / perByte] >> shift) & mask);
        }
    });
}

int ReadPlanes8(FILE* file, uint8_t* staging, int32_t width, int32_t height, int32_t bytesPerLine, int planes)
{
    return DecodeRows(file, height, planes, bytesPerLine, [&](int32_t y, int32_t p, const uint8_t* line) {
        // Plane p is channel p of each interleaved pixel, so for RGB the first line of a row is
        // red, the second green and the third blue.
        uint8_t* out = staging + (size_t)y * width * planes + p;
        // Only the first min(width, bytesPerLine) bytes of a line are used, and pad bytes past the
        // width are ignored.
        for (int32_t x = 0; x < width && x < bytesPerLine; ++x) out[(size_t)x * planes] = line[x];
    });
}

}  // namespace

int VEK_ReadPcx1(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine)
{
    if (!VEK_StagingArgsValid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    return ReadPacked(file, *staging, width, height, bytesPerLine, 1);
}

int VEK_ReadPcx2(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine)
{
    if (!VEK_StagingArgsValid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    return ReadPacked(file, *staging, width, height, bytesPerLine, 2);
}

int VEK_ReadPcx4(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine)
{
    if (!VEK_StagingArgsValid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    return ReadPacked(file, *staging, width, height, bytesPerLine, 4);
}

int VEK_ReadPcx1x4(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine)
{
    if (!VEK_StagingArgsValid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    uint8_t* s = *staging;
    return DecodeRows(file, height, 4, bytesPerLine, [&](int32_t y, int32_t p, const uint8_t* line) {
        // Four 1-bit planes build a 4-bit index, with plane p setting bit p. A pixel set in planes
        // 0 and 2 gets index 5.
        uint8_t* out = s + (size_t)y * width;
        for (int32_t x = 0; x < width && x / 8 < bytesPerLine; ++x)
            if ((line[x / 8] >> (7 - x % 8)) & 1) out[x] |= (uint8_t)(1 << p);
    });
}

int VEK_ReadPcxGrey(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine)
{
    if (!VEK_StagingArgsValid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    return ReadPlanes8(file, *staging, width, height, bytesPerLine, 1);
}

int VEK_ReadPcxRgb(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine)
{
    if (!VEK_StagingArgsValid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    return ReadPlanes8(file, *staging, width, height, bytesPerLine, 3);
}

int VEK_ReadPcxRgba(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t bytesPerLine)
{
    if (!VEK_StagingArgsValid(file, staging, width, height)) return VEK_IMAGE_ERR_FORMAT;
    return ReadPlanes8(file, *staging, width, height, bytesPerLine, 4);
}

int VEK_ReadPcx8(FILE* file, uint8_t** staging, uint8_t** palette, int32_t width, int32_t height, int32_t bytesPerLine)
{
    // The caller supplies a 768-byte palette buffer, which is filled after the pixels.
    if (!VEK_StagingArgsValid(file, staging, width, height) || !palette || !*palette) return VEK_IMAGE_ERR_FORMAT;
    int err = ReadPlanes8(file, *staging, width, height, bytesPerLine, 1);
    if (err != VEK_IMAGE_OK) return err;
    uint8_t marker;
    // The palette must come right after the last scan line, introduced by a byte of value 12.
    if (fread(&marker, 1, 1, file) != 1 || marker != 12) return VEK_IMAGE_ERR_FORMAT;
    if (fread(*palette, 1, 768, file) != 768) return VEK_IMAGE_ERR_FORMAT;
    return VEK_IMAGE_OK;
}

static int LoadPcx(FILE* file, VEK_Image** result)
{
    uint8_t h[128];
    // The fixed 128-byte header is read whole before any pixels.
    if (fread(h, 1, 128, file) != 128) return VEK_IMAGE_ERR_FORMAT;
    const int version = h[1], bits = h[3], planes = h[65];
    if (h[0] != 10 || h[2] != 1) return VEK_IMAGE_ERR_FORMAT;
    if (!(bits == 1 || bits == 2 || bits == 4 || bits == 8) || !(planes == 1 || planes == 3 || planes == 4))
        return VEK_IMAGE_ERR_FORMAT;
    // Width and height come from inclusive 16-bit little-endian bounds, so a minimum of 0 and a
    // maximum of 319 gives 320.
    const int32_t width = (int32_t)VEK_Le16(h + 8) - VEK_Le16(h + 4) + 1;
    const int32_t height = (int32_t)VEK_Le16(h + 10) - VEK_Le16(h + 6) + 1;
    const int32_t bytesPerLine = VEK_Le16(h + 66);
    // A 16-bit value of 2 at offset 68 makes an 8-bit single-plane file grey instead of indexed.
    const bool greyInfo = VEK_Le16(h + 68) == 2;
    if (!VEK_ImageSizeAllowed(width, height) || bytesPerLine == 0) return VEK_IMAGE_ERR_FORMAT;

    // Variants that pass the header checks but have no decoding: refused.
    int kind = 0;
    if (bits == 1 && planes == 1) kind = VEK_STAGE_INDEX2;
    else if (bits == 1 && planes == 4) kind = VEK_STAGE_INDEX16;
    else if (bits == 2 && planes == 1) kind = VEK_STAGE_INDEX4;
    else if (bits == 4 && planes == 1) kind = VEK_STAGE_INDEX16;
    else if (bits == 8 && planes == 1) kind = greyInfo ? VEK_STAGE_GREY : VEK_STAGE_INDEX256;
    else if (bits == 8 && planes == 3) kind = VEK_STAGE_RGB;
    else if (bits == 8 && planes == 4) kind = VEK_STAGE_RGBA;
    if (kind == 0) return VEK_IMAGE_ERR_FORMAT;

    uint8_t* palette = VEK_AllocPalette();
    // Only 8-bit multi-plane files stage one byte per plane. All others stage one index or grey
    // byte a pixel.
    uint8_t* staging = VEK_AllocStaging(width, height, bits == 8 && planes > 1 ? planes : 1);
    if (!palette || !staging) {
        free(palette);
        free(staging);
        return VEK_IMAGE_ERR_FORMAT;
    }
    int entries = 0, err;
    const uint8_t* headerPalette = h + 16;
    if (bits == 1 && planes == 1) {
        if (version < 5) {
            // Older 1-bit files get black and white: entry 1 is set to white and entry 0 keeps its
            // allocated value.
            memset(palette + 3, 255, 3);
        } else {
            // Version 5 and later take two RGB triples from the header palette at offset 16.
            memcpy(palette, headerPalette, 6);
        }
        entries = 2;
        err = VEK_ReadPcx1(file, &staging, width, height, bytesPerLine);
    } else if (bits == 1) {
        // 1-bit 4-plane files and 4-bit files take all 16 header colours, 48 bytes.
        memcpy(palette, headerPalette, 48);
        entries = 16;
        err = VEK_ReadPcx1x4(file, &staging, width, height, bytesPerLine);
    } else if (bits == 2) {
        memcpy(palette, version < 5 ? &kBuiltIn16[0][0] : headerPalette, 12);
        entries = 4;
        err = VEK_ReadPcx2(file, &staging, width, height, bytesPerLine);
    } else if (bits == 4) {
        memcpy(palette, headerPalette, 48);
        entries = 16;
        err = VEK_ReadPcx4(file, &staging, width, height, bytesPerLine);
    } else if (kind == VEK_STAGE_GREY) {
        // Grey files have no palette, so zero entries are passed on.
        err = VEK_ReadPcxGrey(file, &staging, width, height, bytesPerLine);
    } else if (kind == VEK_STAGE_INDEX256) {
        entries = 256;
        err = VEK_ReadPcx8(file, &staging, &palette, width, height, bytesPerLine);
    } else if (planes == 3) {
        err = VEK_ReadPcxRgb(file, &staging, width, height, bytesPerLine);
    } else {
        err = VEK_ReadPcxRgba(file, &staging, width, height, bytesPerLine);
    }
    // On success VEK_FinishStaging builds the image from staging and the first `entries` palette
    // colours. Both buffers are freed here on every path.
    if (err == VEK_IMAGE_OK) {
        *result = VEK_FinishStaging(&staging, kind, width, height, palette, entries);
        if (!*result) err = VEK_IMAGE_ERR_IO;
    }
    free(staging);
    free(palette);
    return err;
}

VEK_Image* VEK_LoadPcx(const char* path)
{
    FILE* file = VEK_OpenImageFile(path);
    if (!file) return nullptr;
    VEK_Image* image = nullptr;
    // The error code is dropped, so failure shows only as a null image.
    LoadPcx(file, &image);
    VEK_CloseImageFile(file);
    return image;
}

// ---------------------------------------------------------------------------
// Writers (scan lines from the top, no header)

static void EncodeLine(std::basic_string<uint8_t>& out, const uint8_t* line, size_t n)
{
    for (size_t i = 0; i < n;) {
        // Runs are capped at 63 so the count fits the low 6 bits of the count byte.
        size_t run = 1;
        while (i + run < n && run < 63 && line[i + run] == line[i]) ++run;
        // A lone byte below 0xC0 is written as is. A lone byte of 0xC0 or above is written with a
        // count of 1 (0xC5 becomes 0xC1 0xC5), or DecodeLine would read it as a count.
        if (run == 1 && line[i] < 0xC0) {
            out += line[i];
        } else {
            out += (uint8_t)(0xC0 | run);
            out += line[i];
        }
        i += run;
    }
}

static int WritePacked(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, int bits)
{
    if (!file || !pixels || width <= 0 || height <= 0) return VEK_IMAGE_ERR_WRITE;
    const int perByte = 8 / bits;
    // Packed bytes per line round up: width 10 needs 5 bytes at 4 bits and 2 bytes at 1 bit.
    const size_t lineBytes = ((size_t)width + perByte - 1) / perByte;
    std::vector<uint8_t> line(lineBytes);
    std::basic_string<uint8_t> out;
    for (int32_t y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0);
        for (int32_t x = 0; x < width; ++x) {
            // Values are masked to `bits` bits and placed with the first pixel highest, the
            // inverse of ReadPacked.
            uint8_t v = pixels[(size_t)y * width + x] & ((1 << bits) - 1);
            line[x / perByte] |= (uint8_t)(v << (8 - bits * (1 + x % perByte)));
        }
        EncodeLine(out, line.data(), lineBytes);
    }
    return fwrite(out.data(), 1, out.size(), file) == out.size() ? VEK_IMAGE_OK : VEK_IMAGE_ERR_WRITE;
}

static int WritePlanes(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, int planes)
{
    if (!file || !pixels || width <= 0 || height <= 0) return VEK_IMAGE_ERR_WRITE;
    std::vector<uint8_t> line((size_t)width);
    std::basic_string<uint8_t> out;
    for (int32_t y = 0; y < height; ++y) {
        for (int p = 0; p < planes; ++p) {
            // Splits interleaved pixels into one line per channel, each `width` bytes long, in the
            // order ReadPlanes8 reads them back.
            for (int32_t x = 0; x < width; ++x) line[x] = pixels[((size_t)y * width + x) * planes + p];
            EncodeLine(out, line.data(), line.size());
        }
    }
    return fwrite(out.data(), 1, out.size(), file) == out.size() ? VEK_IMAGE_OK : VEK_IMAGE_ERR_WRITE;
}

int VEK_WritePcx1(FILE* file, const uint8_t* pixels, int32_t width, int32_t height) { return WritePacked(file, pixels, width, height, 1); }
int VEK_WritePcx2(FILE* file, const uint8_t* pixels, int32_t width, int32_t height) { return WritePacked(file, pixels, width, height, 2); }
int VEK_WritePcx4(FILE* file, const uint8_t* pixels, int32_t width, int32_t height) { return WritePacked(file, pixels, width, height, 4); }
int VEK_WritePcxGrey(FILE* file, const uint8_t* pixels, int32_t width, int32_t height) { return WritePlanes(file, pixels, width, height, 1); }
int VEK_WritePcxRgb(FILE* file, const uint8_t* pixels, int32_t width, int32_t height) { return WritePlanes(file, pixels, width, height, 3); }
int VEK_WritePcxRgba(FILE* file, const uint8_t* pixels, int32_t width, int32_t height) { return WritePlanes(file, pixels, width, height, 4); }

int VEK_WritePcx8(FILE* file, const uint8_t* pixels, const uint8_t* palette, int32_t width, int32_t height)
{
    int err = WritePlanes(file, pixels, width, height, 1);
    if (err != VEK_IMAGE_OK) return err;
    // The pixels are written first, then the byte 12 and the 768-byte palette, which is the layout
    // ReadPcx8 expects.
    if (!palette || fputc(12, file) == EOF || fwrite(palette, 1, 768, file) != 768) return VEK_IMAGE_ERR_WRITE;
    return VEK_IMAGE_OK;
}
