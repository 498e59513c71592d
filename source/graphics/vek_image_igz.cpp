// IGZ: the engine's own container, a plain pixel dump inside a gzip stream.
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "vek_image.h"
#include "vek_image_staging.h"

VEK_Image* VEK_LoadIgz(const char* path)
{
    if (!path) return nullptr;
    VEK_Image* image = nullptr;
    // With zlib, gzopen also reads a file that is not gzip-compressed, as plain bytes.
    gzFile gz = gzopen(path, "rb");
    if (gz) {
        char tag[5] = {0};
        uint8_t fields[12];
        // gzgets with a 5-byte buffer reads at most 4 characters and stops after a newline, so the
        // tag must be exactly 'IGZ' and a newline. Three little-endian 32-bit fields follow: bytes
        // per pixel, width and height.
        if (gzgets(gz, tag, 5) && strcmp(tag, "IGZ\n") == 0 && gzread(gz, fields, 12) == 12) {
            int32_t bpp = (int32_t)VEK_Le32(fields), width = (int32_t)VEK_Le32(fields + 4),
                    height = (int32_t)VEK_Le32(fields + 8);
            // The texture layer handles RGB and RGBA only.
            if ((bpp == 3 || bpp == 4) && VEK_ImageSizeAllowed(width, height)) {
                image = VEK_CreateImage(width, height, bpp);
                if (image) {
                    // A container cut short keeps the pixels it holds; the rest stay zero.
                    size_t total = (size_t)image->stride * height, done = 0;
                    while (done < total) {
                        // gzread takes an unsigned length and returns an int, so reads go in
                        // pieces of at most 1 GiB, each small enough for the int result.
                        unsigned want = total - done > (1u << 30) ? (1u << 30) : (unsigned)(total - done);
                        int got = gzread(gz, image->pixels + done, want);
                        if (got <= 0) break;
                        done += (size_t)got;
                    }
                }
            }
        }
        gzclose(gz);
    }
    if (!image) {
        fprintf(stderr, "Error: Unable to load %s\n", path);
        return nullptr;
    }
    // Whether alpha is inverted is decided by VEK_IMAGE_INVERT_ALPHA, the same switch the JPEG
    // loader uses.
    if (VEK_IMAGE_INVERT_ALPHA) VEK_InvertImageAlpha(image);
    return image;
}

void VEK_WriteIgz(const char* colourPath, const char* alphaPath, const char* outputPath)
{
    if (!colourPath || !outputPath) return;
    VEK_Image* colour = VEK_LoadImage(colourPath);
    if (!colour) return;
    if (colour->dataSize > 0 || colour->bytesPerPixel < 3) {  // compressed blocks are no pixels
        VEK_FreeImage(colour);
        return;
    }
    VEK_Image* alpha = alphaPath ? VEK_LoadImage(alphaPath) : nullptr;
    if (alpha && (alpha->dataSize > 0 || alpha->bytesPerPixel < 3)) {
        VEK_FreeImage(alpha);
        alpha = nullptr;
    }
    // With a usable alpha picture the output is 4 bytes a pixel. Otherwise it keeps the colour
    // picture's 3 or 4.
    const int32_t bpp = alpha ? 4 : colour->bytesPerPixel;
    const size_t count = (size_t)colour->width * colour->height;
    const size_t alphaCount = alpha ? (size_t)alpha->width * alpha->height : 0;
    uint8_t* out = (uint8_t*)malloc(count * bpp);
    if (out) {
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* c = colour->pixels + i * colour->bytesPerPixel;
            uint8_t* o = out + i * bpp;
            o[0] = c[0];
            o[1] = c[1];
            o[2] = c[2];
            if (bpp == 4) {
                if (alpha) {
                    // An alpha picture smaller than the colour one leaves the rest opaque.
                    if (i < alphaCount) {
                        const uint8_t* a = alpha->pixels + i * alpha->bytesPerPixel;
                        // Alpha is the mean of the alpha picture's first three bytes, so (30, 60,
                        // 90) gives 60.
                        o[3] = (uint8_t)((a[0] + a[1] + a[2]) / 3);
                    } else {
                        o[3] = 255;
                    }
                } else {
                    // Without an alpha picture, a 4-byte colour picture keeps its own fourth byte.
                    o[3] = c[3];
                }
            }
        }
        gzFile gz = gzopen(outputPath, "wb");
        if (gz) {
            uint8_t fields[12];
            const uint32_t values[3] = {(uint32_t)bpp, (uint32_t)colour->width, (uint32_t)colour->height};
            // The fields are written little-endian byte by byte, matching what VEK_LoadIgz reads
            // with VEK_Le32.
            for (int k = 0; k < 3; ++k)
                for (int b = 0; b < 4; ++b) fields[k * 4 + b] = (uint8_t)(values[k] >> (8 * b));
            // The layout is the tag line, then the 12-byte field block, then width * height pixels
            // with no row padding.
            gzputs(gz, "IGZ\n");
            gzwrite(gz, fields, 12);
            gzwrite(gz, out, (unsigned)(count * bpp));
            gzclose(gz);
        }
        free(out);
    }
    VEK_FreeImage(alpha);
    VEK_FreeImage(colour);
}
