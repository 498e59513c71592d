// The image record, the loader dispatch, magic sniffing, the classic readers'
// common finish and the pixel operations.
#include "vek_image.h"

#include <GL/glew.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vek_image_staging.h"
#include "vek_pack.h"
#include "vek_utils.h"

// Read by VEK_FinishStaging: when nonzero, every finished four-byte image has its alpha inverted
// unless the reader reports alphaApplied.
uint8_t VEK_IMAGE_INVERT_ALPHA = 0;
// 0 makes VEK_LoadImage and VEK_ImageFileExists use loose files, 1 makes them use the pack, and
// any other value makes them return null or false.
int32_t VEK_PACK_MODE = 0;

// 8192 x 8192: beyond anything the game draws, small enough that a damaged
// header cannot make a reader allocate gigabytes.
static int64_t gImagePixelLimit = int64_t(1) << 26;

void VEK_SetImageInvertAlpha(bool on) { VEK_IMAGE_INVERT_ALPHA = on ? 1 : 0; }
bool VEK_GetImageInvertAlpha() { return VEK_IMAGE_INVERT_ALPHA != 0; }
void VEK_SetPackMode(int32_t mode) { VEK_PACK_MODE = mode; }
int32_t VEK_GetPackMode() { return VEK_PACK_MODE; }
// A zero or negative limit becomes 1, so VEK_ImageSizeAllowed then accepts only a 1 x 1 image.
void VEK_SetImagePixelLimit(int64_t pixels) { gImagePixelLimit = pixels > 0 ? pixels : 1; }
int64_t VEK_GetImagePixelLimit() { return gImagePixelLimit; }

// ---------------------------------------------------------------------------
// Record

static size_t PixelBytes(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    // Zero is the failure value, so no image can have a zero-byte buffer.
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return 0;
    uint64_t n = (uint64_t)width * (uint64_t)height * (uint64_t)bytesPerPixel;
    // Example: 32768 x 32768 x 4 is 4294967296, above INT32_MAX, so the result is 0 and the image
    // is refused.
    if (n > (uint64_t)INT32_MAX) return 0;  // strides and sizes are 32-bit
    return (size_t)n;
}

bool VEK_InitImage(VEK_Image* image, int32_t width, int32_t height, int32_t bytesPerPixel)
{
    if (!image) return false;
    size_t bytes = PixelBytes(width, height, bytesPerPixel);
    if (bytes == 0) return false;
    // calloc zeroes the buffer, so a new image starts black, and fully transparent when it has
    // four bytes. No field is written before this succeeds, so a failed call leaves the record as
    // it was.
    uint8_t* pixels = (uint8_t*)calloc(bytes, 1);
    if (!pixels) return false;
    image->bytesPerPixel = bytesPerPixel;
    image->width = width;
    image->height = height;
    image->stride = width * bytesPerPixel;
    // Only four bytes per pixel gives RGBA; every other count is labelled RGB.
    image->format = bytesPerPixel == 4 ? VEK_GL_RGBA : VEK_GL_RGB;
    image->pixels = pixels;
    return true;
}

VEK_Image* VEK_CreateImage(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    // The record is zeroed, so fields VEK_InitImage does not set, such as dataSize, start at zero.
    VEK_Image* image = (VEK_Image*)calloc(1, sizeof(VEK_Image));
    if (!image) return nullptr;
    if (!VEK_InitImage(image, width, height, bytesPerPixel)) {
        free(image);
        return nullptr;
    }
    return image;
}

void VEK_FreeImage(VEK_Image* image)
{
    if (!image) return;
    free(image->pixels);
    free(image);
}

// ---------------------------------------------------------------------------
// Dispatch

typedef VEK_Image* (*Reader)(const char*);

// Keys are lowercase, dotless, three-letter extensions. An unknown one yields null.
static Reader ReaderForExtension(const std::string& ext)
{
    if (ext == "png") return VEK_LoadPng;
    if (ext == "dds") return VEK_LoadDds;
    if (ext == "tga") return VEK_LoadTga;
    if (ext == "jpg") return VEK_LoadJpeg;
    if (ext == "bmp") return VEK_LoadBmp;
    if (ext == "pcx") return VEK_LoadPcx;
    if (ext == "iff") return VEK_LoadIff;
    if (ext == "rgb" || ext == "sgi") return VEK_LoadSgi;
    if (ext == "igz") return VEK_LoadIgz;
    return nullptr;
}

VEK_Image* VEK_LoadImage(const char* path)
{
    if (!path) return nullptr;
    size_t len = strlen(path);
    // The extension is simply the last three characters, with no dot required. "a.jpeg" gives
    // "peg", which has no reader, and paths under three characters are refused.
    if (len < 3) return nullptr;
    std::string ext(path + len - 3);
    // Lowercased, so "SKY.PNG" dispatches like "sky.png".
    for (char& c : ext) c = (char)tolower((unsigned char)c);

    if (VEK_PACK_MODE == 0) {
        Reader reader = ReaderForExtension(ext);
        return reader ? reader(path) : nullptr;
    }
    if (VEK_PACK_MODE != 1) return nullptr;

    // In pack mode only png and dds are decoded. Any other extension still has its whole buffer
    // read from the pack and then released, and the result is null.
    size_t size = 0;
    void* buffer = VEK_ReadFileFromPack(path, &size);
    if (!buffer) return nullptr;
    VEK_Image* image = nullptr;
    // The memory readers take 32-bit sizes, so a larger buffer is not decoded.
    if (size <= (size_t)INT32_MAX) {
        if (ext == "png") {
            image = VEK_LoadPngFromMemory((const uint8_t*)buffer, (int32_t)size);
        } else if (ext == "dds") {
            VEK_MemStream stream;
            stream.data = (const uint8_t*)buffer;
            stream.size = (uint32_t)size;
            stream.position = 0;
            image = VEK_LoadDdsFromMemory(stream);
        }
    }
    // Released on every path once the reader has returned.
    VEK_FreePackBuffer(buffer);
    return image;
}

VEK_Image* VEK_LoadImageAnyExtension(const char* basePath)
{
    if (!basePath) return nullptr;
    // The order sets priority. When both base.png and base.tga exist, the png is loaded. This
    // search always looks at loose files, whatever VEK_PACK_MODE holds.
    static const char* const kExtensions[] = {".png", ".dds", ".tga", ".jpg", ".bmp",
                                              ".pcx", ".iff", ".rgb", ".sgi", ".igz"};
    for (const char* ext : kExtensions) {
        std::string candidate = std::string(basePath) + ext;
        // Existence is tested by opening and closing the file.
        FILE* f = fopen(candidate.c_str(), "rb");
        if (!f) continue;
        fclose(f);
        // ext + 1 skips the dot to match the ReaderForExtension keys. Every listed extension has a
        // reader, so reader is not null. A failed load returns null without trying later
        // extensions.
        Reader reader = ReaderForExtension(ext + 1);
        return reader(candidate.c_str());
    }
    return nullptr;
}

bool VEK_ImageFileExists(const char* path)
{
    if (!path) return false;
    if (VEK_PACK_MODE == 0) return VEK_FileExists(path);
    if (VEK_PACK_MODE == 1) return VEK_FileExistsInPack(path);
    return false;
}

// ---------------------------------------------------------------------------
// Magic sniffing

static bool SameNoCase(const uint8_t* p, const char* text, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (tolower(p[i]) != tolower((unsigned char)text[i])) return false;
    return true;
}

VEK_ImageType VEK_DetectImageFileType(const char* path)
{
    if (!path) return VEK_IMAGE_UNKNOWN;
    FILE* f = fopen(path, "rb");
    if (!f) return VEK_IMAGE_UNKNOWN;
    // Measures the bytes left before the header is read. Only the first 32 bytes are inspected,
    // but the larger size thresholds below still use the full file length.
    int64_t size = VEK_FileBytesLeft(f);
    uint8_t b[32] = {0};
    size_t got = fread(b, 1, sizeof(b), f);
    fclose(f);
    // b is zero-filled, so when the read stops short, size shrinks to what arrived, and no check
    // counts padding as file content.
    if ((int64_t)got < size && got < sizeof(b)) size = (int64_t)got;  // short read: trust what came

    // Only bytes 1 to 3 are compared, case-insensitively. The first signature byte is not checked.
    if (size > 4 && SameNoCase(b + 1, "PNG", 3)) return VEK_IMAGE_PNG;
    // Matches only JPEGs carrying the JFIF tag at offset 6.
    if (size > 10 && SameNoCase(b + 6, "JFIF", 4)) return VEK_IMAGE_JPEG;
    if (size > 3 && b[0] == 'B' && b[1] == 'M') return VEK_IMAGE_BMP;
    if (size > 12 && memcmp(b, "FORM", 4) == 0 && memcmp(b + 8, "ILBM", 4) == 0) return VEK_IMAGE_IFF;
    if (size > 6 && (memcmp(b, "GIF87a", 6) == 0 || memcmp(b, "GIF89a", 6) == 0)) return VEK_IMAGE_GIF;
    // PCX: byte 0 is 10 and the encoding byte at offset 2 is 1. The file must also be longer than
    // the 128-byte header.
    if (size > 128 && b[0] == 10 && b[2] == 1) return VEK_IMAGE_PCX;
    // TGA has no magic. It is accepted when the image type at byte 2 and the pixel depth at byte
    // 16 hold listed values, and it is tested after the formats with real signatures.
    if (size > 18) {
        uint8_t type = b[2], depth = b[16];
        bool typeOk = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
        bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
        if (typeOk && depthOk) return VEK_IMAGE_TGA;
    }
    // SGI: big-endian 474, storage byte 0 or 1, and 1 byte per channel in byte 3. At least 513
    // bytes are required.
    if (size >= 513 && VEK_Be16(b) == 474 && (b[2] == 0 || b[2] == 1) && b[3] == 1) return VEK_IMAGE_SGI;
    return VEK_IMAGE_UNKNOWN;
}

// Unlike the file version, this never reports TGA or SGI. It also needs only more than 3 bytes for
// PCX.
VEK_ImageType VEK_DetectImageBufferType(const VEK_MemStream* buffer)
{
    if (!buffer || !buffer->data || buffer->size == 0) return VEK_IMAGE_UNKNOWN;
    const uint8_t* b = buffer->data;
    uint32_t size = buffer->size;
    if (size > 4 && SameNoCase(b + 1, "PNG", 3)) return VEK_IMAGE_PNG;
    if (size > 10 && SameNoCase(b + 6, "JFIF", 4)) return VEK_IMAGE_JPEG;
    if (size > 3 && b[0] == 'B' && b[1] == 'M') return VEK_IMAGE_BMP;
    if (size > 12 && memcmp(b, "FORM", 4) == 0 && memcmp(b + 8, "ILBM", 4) == 0) return VEK_IMAGE_IFF;
    if (size > 3 && b[0] == 10 && b[2] == 1) return VEK_IMAGE_PCX;
    if (size >= 7 && (memcmp(b, "GIF87a", 6) == 0 || memcmp(b, "GIF89a", 6) == 0)) return VEK_IMAGE_GIF;
    return VEK_IMAGE_UNKNOWN;
}

// ---------------------------------------------------------------------------
// Staging and the common finish

int VEK_StagingBytes(int kind)
{
    if (kind == VEK_STAGE_RGBA) return 4;
    if (kind == VEK_STAGE_RGB) return 3;
    // Palette-index and grey kinds take one byte per pixel.
    return 1;
}

bool VEK_ImageSizeAllowed(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0) return false;
    // With each side capped at 0x1FFFFFFF, width * height * 4 fits in int64 below. With the
    // default limit, 4096 x 4096 (2^24 pixels) passes, while 16384 x 8192 (2^27) fails.
    if (width > 0x7FFFFFFF / 4 || height > 0x7FFFFFFF / 4) return false;
    // The second clause keeps an RGBA buffer's byte count within 32 bits even when the pixel limit
    // is raised.
    return width * height <= gImagePixelLimit && width * height * 4 <= (int64_t)INT32_MAX;
}

uint8_t* VEK_AllocStaging(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    if (!VEK_ImageSizeAllowed(width, height) || bytesPerPixel <= 0 || bytesPerPixel > 4) return nullptr;
    return (uint8_t*)calloc((size_t)width * (size_t)height * (size_t)bytesPerPixel, 1);
}

uint8_t* VEK_AllocStagingUninit(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    if (!VEK_ImageSizeAllowed(width, height) || bytesPerPixel <= 0 || bytesPerPixel > 4) return nullptr;
    // The contents are undefined, so the reader must write every byte before VEK_FinishStaging.
    return (uint8_t*)malloc((size_t)width * (size_t)height * (size_t)bytesPerPixel);
}

// 256 RGB entries, zeroed so that any entry a file leaves unset is black.
uint8_t* VEK_AllocPalette() { return (uint8_t*)calloc(256 * 3, 1); }

VEK_Image* VEK_FinishStaging(uint8_t** staging, int kind, int32_t width, int32_t height, const uint8_t* palette,
                             int32_t paletteEntries, bool alphaApplied)
{
    // A bad kind returns with the buffer still owned by the caller. Past this point *staging is
    // always either handed over or freed, and then set to null. Width and height are not checked,
    // so the buffer must match them.
    if (!staging || !*staging || kind < VEK_STAGE_INDEX2 || kind > VEK_STAGE_RGBA) return nullptr;
    // Grey and palette kinds expand to three-byte RGB. Only RGBA keeps an alpha byte.
    const int bpp = kind == VEK_STAGE_RGBA ? 4 : 3;
    VEK_Image* image = (VEK_Image*)calloc(1, sizeof(VEK_Image));
    if (!image) {
        free(*staging);
        *staging = nullptr;
        return nullptr;
    }
    image->bytesPerPixel = bpp;
    image->width = width;
    image->height = height;
    image->stride = width * bpp;
    image->format = bpp == 4 ? VEK_GL_RGBA : VEK_GL_RGB;

    if (kind == VEK_STAGE_RGB || kind == VEK_STAGE_RGBA) {
        // The staging layout is already the record's: hand the buffer over.
        image->pixels = *staging;
        *staging = nullptr;
    } else {
        // One staging byte per pixel for the grey and index kinds.
        const size_t count = (size_t)width * (size_t)height;
        uint8_t* out = (uint8_t*)malloc(count * 3);
        if (!out) {
            free(image);
            free(*staging);
            *staging = nullptr;
            return nullptr;
        }
        const uint8_t* in = *staging;
        if (kind == VEK_STAGE_GREY) {
            // Each grey byte is copied into R, G and B: 128 becomes (128, 128, 128).
            for (size_t i = 0; i < count; ++i) out[i * 3] = out[i * 3 + 1] = out[i * 3 + 2] = in[i];
        } else {
            // Indices beyond the palette a file supplied come out black.
            uint8_t lut[256 * 3];
            memset(lut, 0, sizeof(lut));
            // Example: 16 entries copies 48 bytes, so index 20 reads a zeroed entry and gives
            // black. A count over 256 is cut to 256.
            int entries = paletteEntries < 0 ? 0 : (paletteEntries > 256 ? 256 : paletteEntries);
            if (palette) memcpy(lut, palette, (size_t)entries * 3);
            // in[i] * 3 is at most 765, so any byte stays inside the 768-byte table.
            for (size_t i = 0; i < count; ++i) memcpy(out + i * 3, lut + in[i] * 3, 3);
        }
        image->pixels = out;
        free(*staging);
        *staging = nullptr;
    }
    // Skipped when the reader has already applied the inversion. VEK_InvertImageAlpha itself
    // ignores three-byte images.
    if (VEK_IMAGE_INVERT_ALPHA && !alphaApplied) VEK_InvertImageAlpha(image);
    return image;
}

FILE* VEK_OpenImageFile(const char* path)
{
    if (!path) return nullptr;
    return fopen(path, "rb");
}

void VEK_CloseImageFile(FILE* file)
{
    if (file) fclose(file);
}

// Returns the bytes from the current position to the end and restores the position. Example:
// position 10 in a 100-byte file gives 90. Any tell or seek failure gives 0.
int64_t VEK_FileBytesLeft(FILE* file)
{
    off_t here = ftello(file);
    if (here < 0) return 0;
    if (fseeko(file, 0, SEEK_END) != 0) return 0;
    off_t end = ftello(file);
    fseeko(file, here, SEEK_SET);
    return end > here ? (int64_t)(end - here) : 0;
}

// ---------------------------------------------------------------------------
// Pixel operations

void VEK_InvertImageAlpha(VEK_Image* image)
{
    if (!image || !image->pixels || image->bytesPerPixel != 4) return;
    size_t count = (size_t)image->width * (size_t)image->height;
    // Starts at byte 3 and steps 4, touching only the alpha bytes: 200 becomes 55.
    uint8_t* p = image->pixels + 3;
    for (size_t i = 0; i < count; ++i, p += 4) *p = (uint8_t)(255 - *p);
}

static bool MirrorFlipUsable(const VEK_Image* image)
{
    return image && image->pixels && image->width > 0 && image->height > 0 &&
           (image->bytesPerPixel == 3 || image->bytesPerPixel == 4);
}

// Mirror swaps columns within each row, while Flip swaps whole rows top to bottom.
static void Mirror(VEK_Image* image, bool invertAlpha)
{
    if (!MirrorFlipUsable(image)) return;
    const int bpp = image->bytesPerPixel;
    const size_t rowBytes = (size_t)image->width * bpp;
    for (int32_t y = 0; y < image->height; ++y) {
        uint8_t* row = image->pixels + rowBytes * y;
        // Swaps pixel pairs moving inward. With an odd width, the middle pixel stays where it is.
        for (int32_t a = 0, b = image->width - 1; a < b; ++a, --b) {
            uint8_t t[4];
            // t holds at most four bytes. MirrorFlipUsable has already limited bytesPerPixel to 3
            // or 4.
            memcpy(t, row + a * bpp, bpp);
            memcpy(row + a * bpp, row + b * bpp, bpp);
            memcpy(row + b * bpp, t, bpp);
        }
    }
    if (invertAlpha) VEK_InvertImageAlpha(image);
}

static void Flip(VEK_Image* image, bool invertAlpha)
{
    if (!MirrorFlipUsable(image)) return;
    const size_t rowBytes = (size_t)image->width * image->bytesPerPixel;
    uint8_t* tmp = (uint8_t*)malloc(rowBytes);
    // On allocation failure the alpha is not inverted either.
    if (!tmp) return;  // left as it was
    // With an odd height, the middle row is left in place.
    for (int32_t a = 0, b = image->height - 1; a < b; ++a, --b) {
        uint8_t* ra = image->pixels + rowBytes * a;
        uint8_t* rb = image->pixels + rowBytes * b;
        memcpy(tmp, ra, rowBytes);
        memcpy(ra, rb, rowBytes);
        memcpy(rb, tmp, rowBytes);
    }
    free(tmp);
    if (invertAlpha) VEK_InvertImageAlpha(image);
}

void VEK_MirrorImage(VEK_Image* image) { Mirror(image, false); }
void VEK_FlipImage(VEK_Image* image) { Flip(image, false); }
void VEK_MirrorImageInvertAlpha(VEK_Image* image) { Mirror(image, true); }
void VEK_FlipImageInvertAlpha(VEK_Image* image) { Flip(image, true); }

// Area-averaging box filter: every output pixel averages the input area it
// covers, with fractional weights at the edges; enlarging spreads a one-pixel
// box, wrapping at the borders.
void VEK_ScalePixels(int32_t components, int32_t widthIn, int32_t heightIn, const uint8_t* in, int32_t widthOut,
                     int32_t heightOut, uint8_t* out)
{
    if (!in || !out || components <= 0 || components > 4 || widthIn <= 0 || heightIn <= 0 || widthOut <= 0 ||
        heightOut <= 0)
        return;
    // conv is input pixels per output pixel. Shrinking 4 to 2 gives 2, with a half-box of 1.
    const double convy = (double)heightIn / heightOut;
    const double convx = (double)widthIn / widthOut;
    const double halfx = convx / 2, halfy = convy / 2;
    for (int32_t i = 0; i < heightOut; ++i) {
        double cy = convy * (i + 0.5);
        // Shrinking averages a box conv wide centred on the pixel. Enlarging uses a one-pixel box.
        // Example, 2 rows to 4: output row 0 has cy 0.25 and box [-0.25, 0.75), so row -1 wraps to
        // row 1 with weight 0.25 and row 0 gets 0.75.
        double lowy = heightIn > heightOut ? cy - halfy : cy - 0.5;
        double highy = heightIn > heightOut ? cy + halfy : cy + 0.5;
        for (int32_t j = 0; j < widthOut; ++j) {
            double cx = convx * (j + 0.5);
            double lowx = widthIn > widthOut ? cx - halfx : cx - 0.5;
            double highx = widthIn > widthOut ? cx + halfx : cx + 0.5;
            double totals[4] = {0, 0, 0, 0};
            double area = 0;
            double y = lowy;
            long yint = (long)floor(y);
            while (y < highy) {
                // Double modulo wraps negative or past-the-end indices: -1 becomes heightIn - 1.
                long yindex = ((yint % heightIn) + heightIn) % heightIn;
                // The weight is the part of cell [yint, yint + 1) that lies inside the box, so
                // only the first and last cells can be partial.
                double ypercent = highy < yint + 1 ? highy - y : yint + 1 - y;
                double x = lowx;
                long xint = (long)floor(x);
                while (x < highx) {
                    long xindex = ((xint % widthIn) + widthIn) % widthIn;
                    double xpercent = highx < xint + 1 ? highx - x : xint + 1 - x;
                    double percent = xpercent * ypercent;
                    area += percent;
                    const uint8_t* p = in + ((size_t)yindex * widthIn + xindex) * components;
                    for (int k = 0; k < components; ++k) totals[k] += p[k] * percent;
                    ++xint;
                    // After the first partial cell, x snaps to whole-pixel boundaries.
                    x = (double)xint;
                }
                ++yint;
                y = (double)yint;
            }
            uint8_t* o = out + ((size_t)i * widthOut + j) * components;
            for (int k = 0; k < components; ++k) {
                // Dividing by the summed weights gives a weighted mean, and adding 0.5 rounds it
                // before truncation.
                double v = area > 0 ? totals[k] / area + 0.5 : 0;
                o[k] = (uint8_t)(v > 255 ? 255 : v);
            }
        }
    }
}

VEK_Image* VEK_ScaleImage(const VEK_Image* image, int32_t width, int32_t height)
{
    if (!image || !image->pixels || image->bytesPerPixel < 1 || image->bytesPerPixel > 4) return nullptr;
    // Returns a new image with the same bytes per pixel. The source is not changed or freed.
    VEK_Image* out = VEK_CreateImage(width, height, image->bytesPerPixel);
    if (!out) return nullptr;
    VEK_ScalePixels(image->bytesPerPixel, image->width, image->height, image->pixels, width, height, out->pixels);
    return out;
}

void VEK_CopyImageColours(VEK_Image* dst, const VEK_Image* src)
{
    if (!dst || !src || !dst->pixels || !src->pixels) return;
    if (dst->bytesPerPixel < 3 || src->bytesPerPixel < 3) return;
    // Only the pixels both images have: a smaller source is never read past its end.
    size_t dn = (size_t)dst->width * dst->height, sn = (size_t)src->width * src->height;
    size_t n = dn < sn ? dn : sn;
    for (size_t i = 0; i < n; ++i) {
        uint8_t* d = dst->pixels + i * dst->bytesPerPixel;
        const uint8_t* s = src->pixels + i * src->bytesPerPixel;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        // A four-byte destination copied from a three-byte source becomes fully opaque.
        if (dst->bytesPerPixel == 4) d[3] = src->bytesPerPixel == 4 ? s[3] : 255;
    }
}

void VEK_MakeImageGrey(VEK_Image* image)
{
    if (!image || !image->pixels || image->bytesPerPixel < 3) return;
    size_t n = (size_t)image->width * image->height;
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = image->pixels + i * image->bytesPerPixel;
        // A plain unweighted mean: pure red (255, 0, 0) becomes 85. Alpha is not touched.
        uint8_t g = (uint8_t)((p[0] + p[1] + p[2]) / 3);
        p[0] = p[1] = p[2] = g;
    }
}

int32_t VEK_GetPixelRGB(const uint8_t* pixels, int32_t bytesPerPixel, int32_t pixelIndex, uint8_t* r, uint8_t* g,
                        uint8_t* b)
{
    // No bounds or null check. Returns the offset just past blue, which is the next pixel for
    // three bytes and the alpha byte for four.
    int32_t i = pixelIndex * bytesPerPixel;
    if (r) *r = pixels[i];
    if (g) *g = pixels[i + 1];
    if (b) *b = pixels[i + 2];
    return i + 3;
}

int32_t VEK_GetImagePixelRGB(const VEK_Image* image, int32_t pixelIndex, uint8_t* r, uint8_t* g, uint8_t* b)
{
    return VEK_GetPixelRGB(image->pixels, image->bytesPerPixel, pixelIndex, r, g, b);
}

int32_t VEK_NextPowerOfTwo(int32_t n)
{
    int32_t p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

uint8_t** VEK_AllocRowBuffers(int32_t count, int32_t size)
{
    if (count <= 0 || size < 0) return nullptr;
    uint8_t** rows = (uint8_t**)calloc((size_t)count, sizeof(uint8_t*));
    if (!rows) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        // A zero size still allocates one byte, so every row pointer is non-null.
        rows[i] = (uint8_t*)malloc(size > 0 ? (size_t)size : 1);
        if (!rows[i]) {
            // Frees only the i rows already allocated.
            VEK_FreeRowBuffers(rows, i);
            return nullptr;
        }
    }
    return rows;
}

void VEK_FreeRowBuffers(uint8_t** rows, int32_t count)
{
    if (!rows) return;
    // count must not exceed the number of rows that were allocated.
    for (int32_t i = 0; i < count; ++i) free(rows[i]);
    free(rows);
}

// ---------------------------------------------------------------------------
// Frame buffer. Image rows are tightly packed, so every transfer runs with a
// pixel-store alignment of 1 (restored afterwards).

void VEK_DrawImageZoomed(const VEK_Image* image, float zoomX, float zoomY)
{
    // Records with a positive dataSize are not drawn.
    if (!image || !image->pixels || image->dataSize > 0) return;
    GLint align = 4;
    // Saved so that the alignment can be put back after the transfer.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The pixel zoom stays at these factors after the call returns.
    glPixelZoom(zoomX, zoomY);
    // Draws at the current raster position. GL takes the first row as the bottom one.
    glDrawPixels(image->width, image->height, image->format, GL_UNSIGNED_BYTE, image->pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, align);
}

void VEK_DrawImage(const VEK_Image* image) { VEK_DrawImageZoomed(image, 1.0f, 1.0f); }

void VEK_ReadScreenPixels(uint8_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!buffer || width <= 0 || height <= 0) return;
    GLint align = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &align);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // x and y count from the window's lower left. The buffer must hold width * height * 3 bytes.
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, align);
}

bool VEK_ReadScreenIntoImage(VEK_Image* image, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!image || !image->pixels) return false;
    // Never more than the image holds.
    if (image->bytesPerPixel != 3 || (int64_t)width * height > (int64_t)image->width * image->height) return false;
    VEK_ReadScreenPixels(image->pixels, x, y, width, height);
    return true;
}

VEK_Image* VEK_GrabScreenImage(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t height)
{
    // A region with x1 <= x0 or y1 <= y0 fails here and returns null.
    VEK_Image* grab = VEK_CreateImage(x1 - x0, y1 - y0, 3);
    if (!grab) return nullptr;
    VEK_ReadScreenPixels(grab->pixels, x0, y0, grab->width, grab->height);
    // The output is enlarged to powers of two; 800 x 600 becomes 1024 x 1024 through the box
    // filter. If this allocation fails, the grab is freed and null is returned.
    VEK_Image* out = VEK_CreateImage(VEK_NextPowerOfTwo(width), VEK_NextPowerOfTwo(height), 3);
    if (out) VEK_ScalePixels(3, grab->width, grab->height, grab->pixels, out->width, out->height, out->pixels);
    VEK_FreeImage(grab);
    return out;
}

// ---------------------------------------------------------------------------
// Edge filters

static bool FarApart(const uint8_t* a, const uint8_t* b, int32_t threshold)
{
    // Euclidean RGB distance, and the threshold counts as an edge. (0, 0, 0) against (30, 40, 0)
    // is 50, so it is an edge at threshold 50.
    double dr = (double)a[0] - b[0], dg = (double)a[1] - b[1], db = (double)a[2] - b[2];
    return sqrt(dr * dr + dg * dg + db * db) >= threshold;
}

void VEK_EdgeDetectImage(VEK_Image* image, int32_t threshold)
{
    if (!image || !image->pixels || image->bytesPerPixel != 3) return;
    const int32_t w = image->width, h = image->height;
    const size_t bytes = (size_t)w * h * 3;
    uint8_t* src = (uint8_t*)malloc(bytes);
    if (!src) return;
    // The copy keeps the comparisons on the original colours rather than on white already written.
    memcpy(src, image->pixels, bytes);
    // The last column and row have no right or lower neighbour: black.
    memset(image->pixels, 0, bytes);
    for (int32_t y = 0; y + 1 < h; ++y) {
        for (int32_t x = 0; x + 1 < w; ++x) {
            const uint8_t* p = src + ((size_t)y * w + x) * 3;
            // Each pixel is compared with its right and lower neighbours. A hit on either makes it
            // white.
            bool edge = FarApart(p, p + 3, threshold) || FarApart(p, p + (size_t)w * 3, threshold);
            if (edge) memset(image->pixels + ((size_t)y * w + x) * 3, 255, 3);
        }
    }
    free(src);
}

// Each grid[r][c] must point to at least three bytes. The result is a packed RGB buffer of rows x
// columns that the caller frees. It is zeroed, so the last row and column stay black.
uint8_t* VEK_EdgeMapFromPixelGrid(uint8_t*** grid, int32_t rows, int32_t columns, int32_t threshold)
{
    if (!grid || rows <= 0 || columns <= 0) return nullptr;
    uint8_t* out = (uint8_t*)calloc((size_t)rows * columns * 3, 1);
    if (!out) return nullptr;
    for (int32_t r = 0; r + 1 < rows; ++r) {
        for (int32_t c = 0; c + 1 < columns; ++c) {
            bool edge = FarApart(grid[r][c], grid[r][c + 1], threshold) || FarApart(grid[r][c], grid[r + 1][c], threshold);
            if (edge) memset(out + 3 * ((size_t)r * columns + c), 255, 3);
        }
    }
    return out;
}
