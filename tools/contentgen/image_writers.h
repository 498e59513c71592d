#pragma once
// Image writers for generated content: PNG, TGA and DXT-compressed DDS.
// Pixels are RGBA, 4 bytes each, rows top to bottom.
#include <cstdint>
#include <string>
#include <vector>

#include "contentgen.h"

namespace contentgen {

enum class DxtFormat { Dxt1, Dxt3, Dxt5 };

// Whole files in memory.
std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height, bool withAlpha = true);
// 32-bit (alpha kept) or 24-bit true-colour TGA, top-left origin, optionally run-length.
std::vector<uint8_t> EncodeTga(const uint8_t* rgba, int width, int height, bool withAlpha = true,
                               bool runLength = false);
// DDS with DXT blocks from libsquish; with mipmaps the full chain down to 1 x 1,
// each level a box-filtered half of the one before.
std::vector<uint8_t> EncodeDds(const uint8_t* rgba, int width, int height, DxtFormat format, bool mipmaps);

// Written to a path (false when the file cannot be written) ...
bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, bool withAlpha = true);
bool WriteTga(const std::string& path, const uint8_t* rgba, int width, int height, bool withAlpha = true,
              bool runLength = false);
bool WriteDds(const std::string& path, const uint8_t* rgba, int width, int height, DxtFormat format, bool mipmaps);

// ... or into the content folder.
bool WritePng(Output& out, const std::string& relative, const uint8_t* rgba, int width, int height,
              bool withAlpha = true);
bool WriteTga(Output& out, const std::string& relative, const uint8_t* rgba, int width, int height,
              bool withAlpha = true, bool runLength = false);
bool WriteDds(Output& out, const std::string& relative, const uint8_t* rgba, int width, int height, DxtFormat format,
              bool mipmaps);

}  // namespace contentgen
