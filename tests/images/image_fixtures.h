#pragma once
// Builders of small image files for the reader tests and the fuzz seeds:
// each returns the whole file as bytes.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "vek_image.h"

namespace imgtest {

typedef std::vector<uint8_t> Bytes;

// A picture as the readers should deliver it: rows top to bottom.
struct Pic {
    int w = 0, h = 0, bpp = 0;
    Bytes px;
    const uint8_t* at(int x, int y) const { return &px[((size_t)y * w + x) * bpp]; }
};

// Deterministic, varied pixels (every channel differs between neighbours).
Pic Pattern(int w, int h, int bpp, int seed = 1);
// One byte per pixel, values below `limit`.
Bytes IndexPattern(int w, int h, int limit, int seed = 1);
// A palette of `entries` distinct RGB colours.
Bytes PaletteOf(int entries, int seed = 3);
// Index bytes through an RGB palette into an RGB picture.
Pic Lookup(const Bytes& indices, int w, int h, const Bytes& palette);
// Drops or adds alpha, or turns grey bytes into RGB.
Pic ToRgb(const Pic& p);
Pic Inverted(const Pic& p);  // 255 - alpha

// Sets the readers' alpha inversion for one scope.
struct AlphaSwitch {
    bool old = VEK_GetImageInvertAlpha();
    explicit AlphaSwitch(bool on) { VEK_SetImageInvertAlpha(on); }
    ~AlphaSwitch() { VEK_SetImageInvertAlpha(old); }
};

// A loaded image's pixel bytes, row after row.
Bytes PixelsOf(const VEK_Image* img);
Bytes Cat(Bytes a, const Bytes& b);

// Runs a writer on a scratch FILE (after `prefix`) and returns everything written.
Bytes Capture(const std::function<int(FILE*)>& writer, const Bytes& prefix = Bytes());

// Writes bytes to a file in a folder and loads it with a reader.
VEK_Image* LoadBytes(const std::string& path, const Bytes& bytes, VEK_Image* (*reader)(const char*));
// The same in a scratch folder kept for the whole run, under `name`.
VEK_Image* LoadScratch(const std::string& name, const Bytes& bytes, VEK_Image* (*reader)(const char*));

// PNG: rows already in libpng's packed layout for the colour type and depth.
struct PngParams {
    int w = 1, h = 1, colourType = 2, depth = 8;
    bool interlaced = false;
    Bytes rows;        // h rows, tightly packed
    Bytes palette;     // RGB triplets for palette images
    Bytes trnsAlpha;   // palette tRNS entries
    int trnsGrey = -1; // grey tRNS value
    int trnsRgb[3] = {-1, -1, -1};
};
Bytes MakePng(const PngParams& params);
Bytes PngRgba(const Pic& rgba);  // 8-bit RGBA (or RGB for 3-byte pictures)

Bytes MakeJpeg(const Pic& pic, int quality = 100);  // bpp 1 (grey) or 3

Bytes DdsHeader(uint32_t width, uint32_t height, uint32_t linearSize, uint32_t mipmaps, const char* fourCC);

Bytes TgaHeader(int imageType, int width, int height, int depth, int descriptor, int mapType = 0, int mapLength = 0,
                int mapEntryBits = 0, int idLength = 0);

// BMP with a 40-byte (or other size) info header; pixel data follows the palette.
Bytes BmpFile(int headerSize, int32_t width, int32_t height, int bits, uint32_t compression, const Bytes& palette,
              uint32_t coloursUsed, const Bytes& pixelData);

Bytes PcxHeader(int version, int bits, int planes, int width, int height, int bytesPerLine, const Bytes& palette16,
                int paletteInfo = 1);

Bytes IffChunk(const char* id, const Bytes& data);
Bytes IffForm(const char* type, const std::vector<Bytes>& chunks);
Bytes Bmhd(int width, int height, int planes, int masking, int compression);

Bytes SgiHeader(int storage, int bpc, int width, int height, int channels);

Bytes GzipBytes(const Bytes& content);  // gzip stream of the bytes
Bytes IgzContent(int bpp, int width, int height, const Bytes& pixels);

// Seed files for the fuzz drivers, by format name ("png", "tga", ...).
std::vector<Bytes> Seeds(const std::string& format);

}  // namespace imgtest
