// IFF reader (FORM ILBM planar and FORM PBM chunky; indexed, grey,
// Extra-Half-Brite, Hold-And-Modify, 24- and 32-bit) and the body writers.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vek_image.h"
#include "vek_image_staging.h"

namespace {

// Fills `n` bytes from ByteRun1 packets (or raw); bytes a packet would put
// past `n` are consumed and dropped. False at the end of the file.
bool ReadBytes(VEK_ByteSource& src, uint8_t* out, size_t n, int32_t compression)
{
    // With compression 0 the bytes are copied as they stand. Any other value is treated as
    // ByteRun1 packets, each a signed header byte followed by its data.
    if (compression == 0) return src.Read(out, n) == n;
    size_t i = 0;
    while (i < n) {
        uint8_t h;
        if (!src.Get(&h)) return false;
        // Header as a signed value s: 0 to 127 means s + 1 literal bytes follow. -1 to -127 means
        // the next byte repeats 1 - s times, so 0xFD (-3) gives four copies. -128 carries no data
        // and is skipped.
        int8_t s = (int8_t)h;
        if (s >= 0) {
            // Every literal byte is read even once `out` is full, so the stream stays aligned on
            // the next header.
            for (int k = 0; k <= s; ++k) {
                uint8_t b;
                if (!src.Get(&b)) return false;
                if (i < n) out[i++] = b;
            }
        } else if (s != -128) {
            uint8_t b;
            if (!src.Get(&b)) return false;
            // The `i < n` test truncates a run that overshoots; a four-byte run with two bytes
            // left writes only two.
            for (int k = 0; k < 1 - s && i < n; ++k) out[i++] = b;
        }
    }
    return true;
}

// Each plane row is padded to a whole number of 16-bit words. Width 20 needs 20 bits, rounded up
// to 32, giving 4 bytes.
size_t PlaneRowBytes(int32_t width) { return 2 * (((size_t)width + 15) / 16); }

// PBM rows are padded to an even length.
size_t ChunkyRowBytes(int32_t width, int bytesPerPixel) { return ((size_t)width * bytesPerPixel + 1) & ~(size_t)1; }

// Reads chunky rows (bytesPerPixel each pixel) into staging, pads dropped.
int ReadChunky(FILE* file, uint8_t* staging, int32_t width, int32_t height, int bytesPerPixel, int32_t compression)
{
    VEK_ByteSource src(file);
    // rowIn includes the pad byte and rowOut does not. Width 5 at 3 bytes a pixel reads 16 bytes a
    // row and keeps 15.
    const size_t rowIn = ChunkyRowBytes(width, bytesPerPixel), rowOut = (size_t)width * bytesPerPixel;
    std::vector<uint8_t> row(rowIn);
    if (compression == 0) {
        for (int32_t y = 0; y < height; ++y) {
            size_t got = src.Read(row.data(), rowIn);
            // A short last read still copies what arrived, and the rows after it are left as they
            // were in staging.
            memcpy(staging + rowOut * y, row.data(), got < rowOut ? got : rowOut);
            if (got < rowIn) break;
        }
    } else {
        // One run-length stream across the whole picture.
        std::vector<uint8_t> all(rowIn * (size_t)height);
        // The whole body is decoded first, so packets that cross row ends are handled. A stream
        // that ends early leaves the rest of `all` at zero, and the pad bytes are dropped by
        // copying only rowOut from each rowIn stride.
        ReadBytes(src, all.data(), all.size(), compression);
        for (int32_t y = 0; y < height; ++y) memcpy(staging + rowOut * y, all.data() + rowIn * y, rowOut);
    }
    src.Sync();
    return VEK_IMAGE_OK;
}

// Planar rows: `planes` planes (plus the mask plane when present, read and
// ignored); plane p's bit x goes to bit (p % 8) of byte p / 8 of pixel x.
int ReadPlanar(FILE* file, uint8_t* staging, int32_t width, int32_t height, int32_t planes, bool mask,
               int32_t compression, int stageBytes)
{
    VEK_ByteSource src(file);
    const size_t planeBytes = PlaneRowBytes(width);
    // All planes of one row, with the mask plane last, lie back to back in the file, so one call
    // decodes a whole row.
    const size_t rowBytes = planeBytes * (size_t)(planes + (mask ? 1 : 0));
    std::vector<uint8_t> row(rowBytes);
    for (int32_t y = 0; y < height; ++y) {
        // Zeroing first means a row cut short by the end of the file reads as zero bits where data
        // is missing.
        std::fill(row.begin(), row.end(), 0);
        bool more = ReadBytes(src, row.data(), rowBytes, compression);
        uint8_t* out = staging + (size_t)y * width * stageBytes;
        for (int32_t p = 0; p < planes; ++p) {
            // Plane p fills bit p % 8 of byte p / 8. For 24 planes, planes 0 to 7 build byte 0, 8
            // to 15 byte 1, and 16 to 23 byte 2 of each pixel.
            const uint8_t* plane = row.data() + planeBytes * p;
            const int byte = p / 8;
            const uint8_t bit = (uint8_t)(1 << (p % 8));
            // Planes beyond what a staging pixel can hold are decoded but not stored.
            if (byte >= stageBytes) break;
            // Bits are read most significant first, with pixel x in bit 7 - x % 8 of byte x / 8.
            // They are ORed in, so bits already set in staging stay set.
            for (int32_t x = 0; x < width; ++x)
                if ((plane[x >> 3] >> (7 - (x & 7))) & 1) out[(size_t)x * stageBytes + byte] |= bit;
        }
        // The partial row is stored before stopping, so its decoded pixels are kept.
        if (!more) break;
    }
    src.Sync();
    return VEK_IMAGE_OK;
}

uint8_t* HoldAndModify(const uint8_t* indices, const uint8_t* palette, int32_t width, int32_t height, bool ham8)
{
    uint8_t* rgb = VEK_AllocStaging(width, height, 3);
    if (!rgb) return nullptr;
    // HAM8 pixels have 2 control bits and 6 data bits, and HAM6 pixels have 2 control bits and 4
    // data bits. `mod` moves the data bits to the top of a byte, and `keep` selects the low bits
    // of the held component.
    const int shift = ham8 ? 2 : 4;
    const uint8_t ctlMask = ham8 ? 0xC0 : 0x30, keep = ham8 ? 0x03 : 0x0F;
    const uint8_t blue = ham8 ? 0x40 : 0x10, red = ham8 ? 0x80 : 0x20;
    for (int32_t y = 0; y < height; ++y) {
        // Each row starts from black, so a modify pixel at the left edge changes a zero colour.
        uint8_t r = 0, g = 0, b = 0;
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = (size_t)y * width + x;
            const uint8_t v = indices[i], ctl = v & ctlMask;
            // HAM6 example: v = 0x2A gives ctl 0x20 (red) and mod 0xA0, so r becomes 0xA0 with its
            // low nibble held from the pixel before.
            const uint8_t mod = (uint8_t)(v << shift);
            if (ctl == 0) {
                r = palette[v * 3];  // v < 64: inside the 256-entry palette
                g = palette[v * 3 + 1];
                b = palette[v * 3 + 2];
            } else if (ctl == blue) {
                b = (uint8_t)(mod | (b & keep));
            } else if (ctl == red) {
                r = (uint8_t)(mod | (r & keep));
            } else {
                // Control bits 0x30 (HAM6) or 0xC0 (HAM8) modify green.
                g = (uint8_t)(mod | (g & keep));
            }
            rgb[i * 3] = r;
            rgb[i * 3 + 1] = g;
            rgb[i * 3 + 2] = b;
        }
    }
    return rgb;
}

}  // namespace

int VEK_ReadIlbmPlanes(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t planes, bool mask,
                       int32_t compression)
{
    // Planar indexed data holds at most 8 planes, one staging byte a pixel.
    if (!file || !staging || !*staging || width <= 0 || height <= 0 || planes < 1 || planes > 8)
        return VEK_IMAGE_ERR_FORMAT;
    return ReadPlanar(file, *staging, width, height, planes, mask, compression, 1);
}

int VEK_ReadPbmChunky(FILE* file, uint8_t** staging, int32_t width, int32_t height, int32_t compression)
{
    if (!file || !staging || !*staging || width <= 0 || height <= 0) return VEK_IMAGE_ERR_FORMAT;
    // PBM chunky pixels are one index byte each.
    return ReadChunky(file, *staging, width, height, 1, compression);
}

int VEK_ReadIff24(FILE* file, uint8_t** staging, int32_t width, int32_t height, bool chunky, int32_t compression,
                  bool mask)
{
    if (!file || !staging || !*staging || width <= 0 || height <= 0) return VEK_IMAGE_ERR_FORMAT;
    // Chunky data is 3 bytes a pixel. Planar data is 24 planes spread over 3 staging bytes.
    if (chunky) return ReadChunky(file, *staging, width, height, 3, compression);
    return ReadPlanar(file, *staging, width, height, 24, mask, compression, 3);
}

int VEK_ReadIff32(FILE* file, uint8_t** staging, int32_t width, int32_t height, bool chunky, int32_t compression,
                  bool mask)
{
    if (!file || !staging || !*staging || width <= 0 || height <= 0) return VEK_IMAGE_ERR_FORMAT;
    // This follows the 24-bit path, with 4 bytes a pixel and 32 planes.
    if (chunky) return ReadChunky(file, *staging, width, height, 4, compression);
    return ReadPlanar(file, *staging, width, height, 32, mask, compression, 4);
}

// Reads a chunk's 4-byte big-endian size field, which follows its 4-byte identifier.
static bool ReadSize(FILE* file, uint32_t* size)
{
    uint8_t b[4];
    if (fread(b, 1, 4, file) != 4) return false;
    *size = VEK_Be32(b);
    return true;
}

int VEK_SkipIffChunk(FILE* file)
{
    uint32_t size;
    if (!ReadSize(file, &size)) return VEK_IMAGE_ERR_FORMAT;
    // Chunk data is padded to an even length, so a size of 7 skips 8 bytes.
    off_t skip = (off_t)size + (size & 1);
    return fseeko(file, skip, SEEK_CUR) == 0 ? VEK_IMAGE_OK : VEK_IMAGE_ERR_IO;
}

int VEK_ReadIffBmhd(FILE* file, int32_t* width, int32_t* height, int32_t* planes, int32_t* masking,
                    int32_t* compression)
{
    uint32_t size;
    uint8_t b[20];
    // The header chunk must be exactly 20 bytes. Only the fields at offsets 0, 2, 8, 9 and 10 are
    // used, with width and height as big-endian 16-bit values.
    if (!ReadSize(file, &size) || size != 20 || fread(b, 1, 20, file) != 20) return VEK_IMAGE_ERR_FORMAT;
    *width = VEK_Be16(b);
    *height = VEK_Be16(b + 2);
    *planes = b[8];
    *masking = b[9];
    *compression = b[10];
    // Only compression 0 and 1 are accepted, the two cases ReadBytes decodes.
    return *compression <= 1 ? VEK_IMAGE_OK : VEK_IMAGE_ERR_FORMAT;
}

int VEK_ReadIffCmap(FILE* file, int32_t* size, uint8_t** palette)
{
    uint32_t n;
    // Sizes above INT32_MAX are refused so the byte count fits the int32_t *size.
    if (!ReadSize(file, &n) || n > 0x7FFFFFFF) return VEK_IMAGE_ERR_FORMAT;
    uint8_t* p = VEK_AllocPalette();
    if (!p) return VEK_IMAGE_ERR_IO;
    // Only 256 entries can ever be indexed; the rest of a longer map is skipped.
    size_t keep = n < 768 ? n : 768;
    if (fread(p, 1, keep, file) != keep) {
        free(p);
        return VEK_IMAGE_ERR_FORMAT;
    }
    // Skips the bytes not kept plus the pad byte of an odd size: n = 771 keeps 768, then skips 3 +
    // 1.
    if (fseeko(file, (off_t)(n - keep) + (n & 1), SEEK_CUR) != 0) {
        free(p);
        return VEK_IMAGE_ERR_IO;
    }
    // The old palette is replaced only once the new one has been read whole. *size is a byte
    // count, so 48 means 16 colours.
    free(*palette);
    *palette = p;
    *size = (int32_t)n;
    return VEK_IMAGE_OK;
}

int VEK_ReadIffCamg(FILE* file, uint32_t* flags)
{
    uint32_t size;
    uint8_t b[4];
    // The chunk must hold exactly one 4-byte big-endian value.
    if (!ReadSize(file, &size) || size != 4 || fread(b, 1, 4, file) != 4) return VEK_IMAGE_ERR_FORMAT;
    *flags = VEK_Be32(b);
    return VEK_IMAGE_OK;
}

int VEK_ReadIffBody(FILE* file, uint8_t** staging, uint8_t** palette, int32_t* kind, int32_t width, int32_t height,
                    int32_t planes, int32_t masking, int32_t compression, int32_t paletteSize, uint32_t camg,
                    bool chunky)
{
    if (!file || !staging || !palette || !kind || !VEK_ImageSizeAllowed(width, height)) return VEK_IMAGE_ERR_FORMAT;
    const int32_t P = planes, S = paletteSize;
    enum { kEhb, kHam6, kHam8, kIndexed, kGrey, kTrue24, kTrue32 } mode;
    // Order matters. 6 planes with a 96-byte (32-colour) map, or flag 0x80, is kEhb even if 0x800
    // is also set. 6 or 5 planes with a 48-byte map, or 6 planes with 0x800, is kHam6. 8 or 7
    // planes with a 192-byte map, or 8 planes with 0x800, is kHam8. So 4 planes with 48 bytes
    // falls through to kIndexed.
    if (P == 6 && (S == 96 || (camg & 0x80))) mode = kEhb;
    else if (((P == 6 || P == 5) && S == 48) || (P == 6 && (camg & 0x800))) mode = kHam6;
    else if (((P == 8 || P == 7) && S == 192) || (P == 8 && (camg & 0x800))) mode = kHam8;
    // Many programs write one map entry per colour used, so a map of any
    // size indexes; entries it lacks stay black in the zero-filled palette.
    else if (P >= 1 && P <= 8 && S > 0) mode = kIndexed;
    else if (P >= 1 && P <= 8 && S == 0) mode = kGrey;
    else if (P == 24) mode = kTrue24;
    else if (P == 32) mode = kTrue32;
    else return VEK_IMAGE_ERR_FORMAT;

    if (!*palette) *palette = VEK_AllocPalette();  // modes that need none still get a zero one
    if (!*palette) return VEK_IMAGE_ERR_IO;

    // Indexed, grey and HAM modes stage one byte a pixel. HAM is expanded to RGB only after
    // reading.
    const int stageBytes = mode == kTrue24 ? 3 : (mode == kTrue32 ? 4 : 1);
    uint8_t* buffer = VEK_AllocStaging(width, height, stageBytes);
    if (!buffer) return VEK_IMAGE_ERR_FORMAT;
    int err;
    if (mode == kTrue24) {
        err = VEK_ReadIff24(file, &buffer, width, height, chunky, compression, masking == 1);
    } else if (mode == kTrue32) {
        err = VEK_ReadIff32(file, &buffer, width, height, chunky, compression, masking == 1);
    } else if (chunky) {
        err = VEK_ReadPbmChunky(file, &buffer, width, height, compression);
    } else {
        err = VEK_ReadIlbmPlanes(file, &buffer, width, height, P, masking == 1, compression);
    }
    // On failure the new buffer is freed and *staging keeps its earlier contents.
    if (err != VEK_IMAGE_OK) {
        free(buffer);
        return err;
    }

    switch (mode) {
    // Example: entry 0 of (200, 101, 50) gives entry 32 of (100, 50, 25), since the shift halves
    // each component and rounds down.
    case kEhb:
        // Entries 32 to 63 are the first 32 at half brightness.
        for (int i = 0; i < 32 * 3; ++i) (*palette)[32 * 3 + i] = (uint8_t)((*palette)[i] >> 1);
        *kind = VEK_STAGE_INDEX256;
        break;
    case kHam6:
    case kHam8: {
        // HAM needs the map only for base colours. Afterwards the image is true colour, so the
        // palette is dropped and LoadIff passes zero entries.
        uint8_t* rgb = HoldAndModify(buffer, *palette, width, height, mode == kHam8);
        free(buffer);
        if (!rgb) return VEK_IMAGE_ERR_IO;
        buffer = rgb;
        free(*palette);
        *palette = nullptr;
        *kind = VEK_STAGE_RGB;
        break;
    }
    // 1 plane gives 2 colours, 2 planes 4, 3 or 4 planes 16, and 5 to 8 planes 256.
    case kIndexed:
        *kind = P == 1 ? VEK_STAGE_INDEX2 : P == 2 ? VEK_STAGE_INDEX4 : P <= 4 ? VEK_STAGE_INDEX16 : VEK_STAGE_INDEX256;
        break;
    case kGrey: *kind = VEK_STAGE_GREY; break;
    case kTrue24: *kind = VEK_STAGE_RGB; break;
    case kTrue32: *kind = VEK_STAGE_RGBA; break;
    }
    // Only a fully decoded body replaces an earlier one, so a second BODY chunk overrides the
    // first.
    free(*staging);
    *staging = buffer;
    return VEK_IMAGE_OK;
}

static int LoadIff(FILE* file, VEK_Image** result)
{
    uint8_t head[12];
    // The 12-byte header is 'FORM', then a 4-byte size that goes unused, then the form type.
    if (fread(head, 1, 12, file) != 12 || memcmp(head, "FORM", 4) != 0) return VEK_IMAGE_ERR_FORMAT;
    bool chunky;
    if (memcmp(head + 8, "ILBM", 4) == 0) chunky = false;
    else if (memcmp(head + 8, "PBM ", 4) == 0) chunky = true;
    else return VEK_IMAGE_ERR_FORMAT;

    int32_t width = 0, height = 0, planes = 0, masking = 0, compression = 0, paletteSize = 0, kind = 0;
    // The size the decoded body was made for: a header after the body must not
    // change how its pixels are read.
    int32_t bodyWidth = 0, bodyHeight = 0;
    uint32_t camg = 0;
    bool haveHeader = false;
    uint8_t* staging = nullptr;
    uint8_t* palette = nullptr;
    int err = VEK_IMAGE_OK;
    uint8_t id[4];
    // Each handler reads its chunk's size itself. The loop ends normally when no further 4-byte
    // identifier can be read, and it stops at the first error.
    while (err == VEK_IMAGE_OK && fread(id, 1, 4, file) == 4) {
        if (memcmp(id, "BMHD", 4) == 0) {
            err = VEK_ReadIffBmhd(file, &width, &height, &planes, &masking, &compression);
            haveHeader = err == VEK_IMAGE_OK;
        } else if (memcmp(id, "CMAP", 4) == 0) {
            err = VEK_ReadIffCmap(file, &paletteSize, &palette);
        } else if (memcmp(id, "CAMG", 4) == 0) {
            err = VEK_ReadIffCamg(file, &camg);
        } else if (memcmp(id, "BODY", 4) == 0) {
            uint32_t size;
            // A body can only be decoded with dimensions from a header seen earlier.
            if (!haveHeader || !ReadSize(file, &size)) {
                err = VEK_IMAGE_ERR_FORMAT;
                break;
            }
            // start is the first data byte of the body and is used to find the chunk's end below.
            off_t start = ftello(file);
            err = VEK_ReadIffBody(file, &staging, &palette, &kind, width, height, planes, masking, compression,
                                  paletteSize, camg, chunky);
            if (err == VEK_IMAGE_OK) {
                bodyWidth = width;
                bodyHeight = height;
            }
            // Carry on after the chunk (or after what decoding consumed, if that is further).
            off_t end = start + (off_t)size + (size & 1);
            // Seeks forward only. If decoding stopped short, reading resumes at the padded end of
            // the chunk; if it read further, reading carries on from there. A failed ftello gives
            // start < 0 and no seek.
            if (err == VEK_IMAGE_OK && start >= 0 && ftello(file) < end) fseeko(file, end, SEEK_SET);
        } else {
            err = VEK_SkipIffChunk(file);
        }
    }
    if (err == VEK_IMAGE_OK && !staging) err = VEK_IMAGE_ERR_FORMAT;  // no BODY
    // The size recorded with the body is used, with 256 entries whenever a palette survives, which
    // is not the case after HAM.
    if (err == VEK_IMAGE_OK) {
        *result = VEK_FinishStaging(&staging, kind, bodyWidth, bodyHeight, palette, palette ? 256 : 0);
        if (!*result) err = VEK_IMAGE_ERR_IO;
    }
    // VEK_FinishStaging is given a pointer to staging. Whatever it leaves there, and the palette,
    // are freed here on every path.
    free(staging);
    free(palette);
    return err;
}

VEK_Image* VEK_LoadIff(const char* path)
{
    FILE* file = VEK_OpenImageFile(path);
    if (!file) return nullptr;
    VEK_Image* image = nullptr;
    // The error code is dropped, so callers see failure only as a null image.
    LoadIff(file, &image);
    VEK_CloseImageFile(file);
    return image;
}

// ---------------------------------------------------------------------------
// Writers

static void ByteRun1(std::basic_string<uint8_t>& out, const uint8_t* in, size_t n)
{
    for (size_t i = 0; i < n;) {
        // A run of 2 to 128 equal bytes becomes a repeat packet with header 1 - run, so run 5
        // writes 0xFC and then the byte.
        size_t run = 1;
        while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
        if (run >= 2) {
            out += (uint8_t)(int8_t)(1 - (int)run);
            out += in[i];
            i += run;
            continue;
        }
        // Literals extend up to 128 bytes and stop before a pair of equal bytes so that the pair
        // can open a run. A B C C C gives header 1, then A B, then 0xFE, then C.
        size_t lit = 1;
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && in[i + lit] == in[i + lit + 1])) ++lit;
        out += (uint8_t)(lit - 1);
        out.append(in + i, lit);
        i += lit;
    }
}

// Planes of `channels` bytes per pixel: plane p takes bit p % 8 of byte p / 8.
static int WritePlanar(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, int32_t planes,
                       int channels, bool compress)
{
    // The whole body is built in memory and written with one fwrite.
    if (!file || !pixels || width <= 0 || height <= 0 || planes < 1) return VEK_IMAGE_ERR_WRITE;
    const size_t planeBytes = PlaneRowBytes(width);
    std::vector<uint8_t> plane(planeBytes);
    std::basic_string<uint8_t> out;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t p = 0; p < planes; ++p) {
            std::fill(plane.begin(), plane.end(), 0);
            for (int32_t x = 0; x < width; ++x) {
                // Plane p takes bit p % 8 of pixel byte p / 8 and places it most significant bit
                // first in the plane row, which is zero-padded to PlaneRowBytes.
                uint8_t v = pixels[((size_t)y * width + x) * channels + p / 8];
                if ((v >> (p % 8)) & 1) plane[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
            }
            // Each plane row is packed on its own, so no packet crosses a plane boundary. No mask
            // plane is written.
            if (compress) ByteRun1(out, plane.data(), planeBytes);
            else out.append(plane.data(), planeBytes);
        }
    }
    return fwrite(out.data(), 1, out.size(), file) == out.size() ? VEK_IMAGE_OK : VEK_IMAGE_ERR_WRITE;
}

int VEK_WriteIlbmPlanes(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, int32_t planes, bool compress)
{
    // Indexed pixels are one byte, so at most 8 planes fit.
    if (planes > 8) return VEK_IMAGE_ERR_WRITE;
    return WritePlanar(file, pixels, width, height, planes, 1, compress);
}

int VEK_WriteIlbm24(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool compress)
{
    return WritePlanar(file, pixels, width, height, 24, 3, compress);
}

int VEK_WriteIlbm32(FILE* file, const uint8_t* pixels, int32_t width, int32_t height, bool compress)
{
    return WritePlanar(file, pixels, width, height, 32, 4, compress);
}
