#pragma once
// The three bitmap fonts of the current language. A font is one image of 256
// glyphs in a 16 x 16 grid; each glyph becomes a display list that draws its
// cell and moves the pen, so a string is one glCallLists. Glyph widths are
// measured once by drawing each glyph and reading the frame buffer's alpha
// back, and cached in "<folder>font<slot>.gam" beside the image.
#include <cstddef>
#include <cstdint>
#include <string>

enum {
    FONT_SLOT_COUNT = 3,
    FONT_GLYPH_COUNT = 256,
    FONT_METRICS_FILE_SIZE = FONT_GLYPH_COUNT * 8,  // per glyph: advance, offset (float32 LE)
    FONT_SPACE_ADVANCE = 12,                         // pixels of the font image
};

struct BitmapFontTable {
    uint32_t currentTexture;              // bound by PrintText
    uint32_t listBases[FONT_SLOT_COUNT];  // first of each slot's 256 lists, 0 when none
    int32_t fontCount;                    // the slot the next LoadFont fills
    int32_t currentFont;
    // Indexed glyph slot x 3 + font slot, in drawing units. advance holds the
    // net pen movement of a glyph's list (read by text layout elsewhere).
    float advance[FONT_GLYPH_COUNT * FONT_SLOT_COUNT];
    float offset[FONT_GLYPH_COUNT * FONT_SLOT_COUNT];
};
extern BitmapFontTable gBitmapFonts;

// A character's glyph slot: its code as a signed byte plus 128.
inline int FontGlyphSlot(char c) { return (int)(signed char)c + 128; }

// "<folder>font<slot>.gam"
std::string FontMetricsPath(const char* metricsFolder, int fontSlot);

// Loads the next font slot (at most three between two FreeFonts). Needs a
// current context with a 2D projection in window pixels, texturing and the
// interface blending on, and a frame buffer with alpha: it draws and reads
// back when it has to measure. Returns the font texture, 0 when the image
// does not load (the slot is then filled with empty glyphs) or no slot is free.
uint32_t LoadFont(const char* imagePath, const char* metricsFolder, int32_t glyphSize);
// Measures the 256 glyphs of the bound font texture of imageWidth pixels into
// the slot's columns (raw pixels) and writes the metrics file.
void BakeFontMetrics(const char* metricsFolder, int32_t imageWidth, int32_t fontSlot);
void SetTextFont(uint32_t texture, int32_t fontSlot);
void PrintText(int32_t x, int32_t y, const char* text, uint32_t ignored, float scale);
void PrintTextOverlay(int32_t x, int32_t y, const char* text, uint32_t ignored, float scale);
double MeasureTextWidth(const char* text, int32_t fontSlot);
void FreeFonts();

// The metrics file's records. Decoding accepts only a whole file whose values
// are finite and fit a cell of an image imageWidth pixels wide; anything else
// is a damaged cache to be measured again.
bool DecodeFontMetrics(const uint8_t* data, size_t size, int32_t imageWidth, float* advance, float* offset);
std::string EncodeFontMetrics(const float* advance, const float* offset);
