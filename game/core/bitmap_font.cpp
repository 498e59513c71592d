/*
 * Builds up to three bitmap fonts of 256 glyphs as display lists and draws strings with them, all
 * state in gBitmapFonts. LoadFont fills the slot fontCount names. It reads cached glyph metrics
 * through DecodeFontMetrics or measures them with BakeFontMetrics, scales them to the glyph size
 * and compiles one list per glyph that steps back by the offset, draws the cell and moves on by
 * the advance. PrintText, PrintTextOverlay and MeasureTextWidth read the current font's lists or
 * stored advances. FreeFonts deletes the lists and the current texture and sets fontCount back to
 * 0.
 */
#include "bitmap_font.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "log.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "vek_image.h"
#include "vek_texture_cache.h"

// Zero-filled, so every list base starts at 0 (no lists) and the first LoadFont fills slot 0.
BitmapFontTable gBitmapFonts = {};

// The glyph is the outer index: glyph 160 of font 2 is element 160 * 3 + 2 = 482.
static float& Advance(int glyph, int font) { return gBitmapFonts.advance[glyph * FONT_SLOT_COUNT + font]; }
static float& Offset(int glyph, int font) { return gBitmapFonts.offset[glyph * FONT_SLOT_COUNT + font]; }

std::string FontMetricsPath(const char* metricsFolder, int fontSlot)
{
    // A null folder counts as empty: (nullptr, 1) gives "font1.gam".
    return std::string(metricsFolder ? metricsFolder : "") + "font" + std::to_string(fontSlot) + ".gam";
}

// ---------------------------------------------------------------------------
// Metrics file

static float ReadF32(const uint8_t* p)
{
    // The four bytes are read little-endian whatever the host's byte order, matching PutF32.
    const uint32_t u = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    float f;
    memcpy(&f, &u, 4);
    return f;
}

static void PutF32(std::string& out, float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i) out.push_back((char)(u >> (8 * i) & 0xFF));
}

bool DecodeFontMetrics(const uint8_t* data, size_t size, int32_t imageWidth, float* advance, float* offset)
{
    // A null buffer, any size other than exactly 2048 bytes, or a non-positive width is rejected
    // before any value is read.
    if (!data || size != FONT_METRICS_FILE_SIZE || imageWidth <= 0) return false;
    // A measured glyph never reaches past its cell (plus the 2-pixel gap); the
    // space is fixed.
    const float limit = (float)(imageWidth / 16 + 2 > FONT_SPACE_ADVANCE ? imageWidth / 16 + 2 : FONT_SPACE_ADVANCE);
    float a[FONT_GLYPH_COUNT], o[FONT_GLYPH_COUNT];
    // Record k is eight bytes at offset k*8, advance first. With a 512-pixel image a cell is 32
    // pixels and the limit is 34; with a 64-pixel image, 4 + 2 = 6 is below 12, so the limit is
    // 12.
    for (int k = 0; k < FONT_GLYPH_COUNT; ++k) {
        a[k] = ReadF32(data + k * 8);
        o[k] = ReadF32(data + k * 8 + 4);
        if (!std::isfinite(a[k]) || !std::isfinite(o[k]) || a[k] < 0 || o[k] < 0 || a[k] > limit || o[k] > limit)
            return false;
    }
    // The caller's arrays are written only after all 256 pairs have passed, so a rejected file
    // leaves them untouched.
    memcpy(advance, a, sizeof a);
    memcpy(offset, o, sizeof o);
    return true;
}

// Always yields 256 records of two little-endian floats, 2048 bytes, the only size
// DecodeFontMetrics accepts.
std::string EncodeFontMetrics(const float* advance, const float* offset)
{
    std::string out;
    out.reserve(FONT_METRICS_FILE_SIZE);
    for (int k = 0; k < FONT_GLYPH_COUNT; ++k) {
        PutF32(out, advance[k]);
        PutF32(out, offset[k]);
    }
    return out;
}

static bool ReadMetricsFile(const std::string& path, int32_t imageWidth, int font)
{
    // A missing file returns false without a log line; the caller then measures.
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    // One byte more than a whole file, so that a long file is seen as damaged too.
    std::vector<uint8_t> data(FONT_METRICS_FILE_SIZE + 1);
    const size_t got = fread(data.data(), 1, data.size(), f);
    fclose(f);
    float a[FONT_GLYPH_COUNT], o[FONT_GLYPH_COUNT];
    if (!DecodeFontMetrics(data.data(), got, imageWidth, a, o)) {
        LogText(("Font metrics damaged, measuring again: " + path).c_str());
        return false;
    }
    // The slot's columns change only for a file that decoded.
    for (int k = 0; k < FONT_GLYPH_COUNT; ++k) {
        Advance(k, font) = a[k];
        Offset(k, font) = o[k];
    }
    return true;
}

// ---------------------------------------------------------------------------
// Loading and measuring

void BakeFontMetrics(const char* metricsFolder, int32_t imageWidth, int32_t fontSlot)
{
    if (fontSlot < 0 || fontSlot >= FONT_SLOT_COUNT) return;
    // C is one pixel less than a cell: a 512-pixel image gives C = 31.
    const int C = imageWidth / 16 - 1;
    // Cleared pixels get alpha 0, so any alpha above 0 in the read-back is ink.
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);

    // One read of the glyph's (C + 1) x C block in place of a read per pixel;
    // the columns are examined as one-pixel reads would see them.
    const int bw = C + 1 > 0 ? C + 1 : 0, bh = C > 0 ? C : 0;
    std::vector<uint8_t> alpha((size_t)bw * bh + 1);
    GLint pack = 4;
    // The pack alignment is saved and set to 1 so rows of width C + 1 are read tightly packed,
    // then restored after the loop.
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int k = 0; k < FONT_GLYPH_COUNT; ++k) {
        // Glyph k sits at column k % 16 and row k / 16; the v coordinates run from the row's
        // bottom edge to its top, and the cell is drawn as a C-by-C quad at the origin.
        const float c = (float)(k % 16), r = (float)(k / 16);
        glClear(GL_COLOR_BUFFER_BIT);
        DrawTexturedQuad2D(QUAD_KEEP_TEXTURE, c / 16.0f, (c + 1) / 16.0f, (r + 1) / 16.0f, r / 16.0f, 0.0f,
                           (float)C, 0.0f, (float)C);
        if (bw > 0 && bh > 0) glReadPixels(0, 0, bw, bh, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
        auto inked = [&](int x) {
            for (int y = 0; y < bh; ++y)
                if (alpha[(size_t)y * bw + x] > 0) return true;
            return false;
        };
        float adv = 0.0f, off = 0.0f;
        // The rightmost inked column from C down to 2 sets the advance at two pixels past it; a
        // glyph with no ink there keeps 0. For ink in columns 3 to 10, the advance is 12 and the
        // offset 3.
        for (int x = C; x >= 2; --x)
            if (inked(x)) {
                adv = (float)(x + 2);
                break;
            }
        // The leftmost inked column below C is the offset, 0 when there is none.
        for (int x = 0; x < C; ++x)
            if (inked(x)) {
                off = (float)x;
                break;
            }
        Advance(k, fontSlot) = adv;
        Offset(k, fontSlot) = off;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    // The space has no ink to measure, so it gets the fixed advance and no offset; its slot is 32
    // + 128 = 160.
    const int space = FontGlyphSlot(' ');
    Advance(space, fontSlot) = FONT_SPACE_ADVANCE;
    Offset(space, fontSlot) = 0.0f;

    // The slot's columns are copied out in glyph order, the layout EncodeFontMetrics takes.
    float a[FONT_GLYPH_COUNT], o[FONT_GLYPH_COUNT];
    for (int k = 0; k < FONT_GLYPH_COUNT; ++k) {
        a[k] = Advance(k, fontSlot);
        o[k] = Offset(k, fontSlot);
    }
    const std::string path = FontMetricsPath(metricsFolder, fontSlot);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;  // usable for this run; measured again next time
    const std::string bytes = EncodeFontMetrics(a, o);
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (fclose(f) != 0 || !ok) remove(path.c_str());  // a short cache is never left behind
}

uint32_t LoadFont(const char* imagePath, const char* metricsFolder, int32_t glyphSize)
{
    // fontCount picks the slot, so fonts fill slots 0, 1, 2 in load order; a fourth call before
    // FreeFonts returns 0 and changes nothing.
    const int font = gBitmapFonts.fontCount;
    if (font < 0 || font >= FONT_SLOT_COUNT) {
        LogText((std::string("Font not loaded, all font slots in use: ") + (imagePath ? imagePath : "")).c_str());
        return 0;
    }
    // The new slot becomes current even when its image then fails.
    gBitmapFonts.currentFont = font;

    int32_t W = 0;
    uint32_t texture = 0;
    // The image is read only for its width, then freed; the texture is loaded from the same path
    // separately.
    if (VEK_Image* image = VEK_LoadImage(imagePath)) {
        W = image->width;
        VEK_FreeImage(image);
        texture = VEK_LoadTexture(imagePath);
        // A failed texture load leaves the previous current texture bound.
        if (texture != 0) gBitmapFonts.currentTexture = texture;
    }
    glBindTexture(GL_TEXTURE_2D, gBitmapFonts.currentTexture);

    // A font without an image gets empty glyphs: its lists draw nothing and
    // move nowhere, and no metrics file is read or written for it.
    const bool usable = W >= 16 && texture != 0;
    if (!usable) {
        LogText((std::string("Font image not loaded: ") + (imagePath ? imagePath : "")).c_str());
        for (int k = 0; k < FONT_GLYPH_COUNT; ++k) Advance(k, font) = Offset(k, font) = 0.0f;
    } else {
        // Metrics are in image pixels until this point. Measuring draws with the texture bound
        // just above.
        if (!ReadMetricsFile(FontMetricsPath(metricsFolder, font), W, font)) BakeFontMetrics(metricsFolder, W, font);
        // s converts image pixels to drawing units: glyph size 16 over a 32-pixel cell of a
        // 512-pixel image gives 0.5, so an advance of 12 becomes 6.
        const float s = (float)glyphSize / ((float)W * 0.0625f);
        for (int k = 0; k < FONT_GLYPH_COUNT; ++k) {
            Advance(k, font) *= s;
            Offset(k, font) *= s;
        }
    }

    // When glGenLists returns 0 the loop does not run, and the slot's base stays 0, which the
    // drawing code treats as no font.
    const GLuint base = glGenLists(FONT_GLYPH_COUNT);
    gBitmapFonts.listBases[font] = base;
    const float g = (float)glyphSize;
    for (int k = 0; k < FONT_GLYPH_COUNT && base != 0; ++k) {
        const float c = (float)(k % 16), r = (float)(k / 16);
        glNewList(base + k, GL_COMPILE);
        if (usable) {
            // The step back by the offset puts the first inked column at the pen position.
            glTranslated(-Offset(k, font), 0.0, 0.0);
            // v is shifted by a whole 16 so that the repeating wrap reads the same cell.
            DrawTexturedQuad2D(gBitmapFonts.currentTexture, c / 16.0f, (c + 1) / 16.0f, 16.0f + (r + 1) / 16.0f,
                               16.0f + r / 16.0f, 0.0f, g, 0.0f, g);
            glTranslated(Advance(k, font), 0.0, 0.0);
        }
        glEndList();
        // The stored advance becomes the list's net pen movement: advance 6 with offset 1.5 leaves
        // 4.5, the value MeasureTextWidth sums.
        Advance(k, font) -= Offset(k, font);
    }
    // The slot counts as used even when it holds empty glyphs.
    gBitmapFonts.fontCount = font + 1;
    return texture;
}

// ---------------------------------------------------------------------------
// Drawing

void SetTextFont(uint32_t texture, int32_t fontSlot)
{
    // Each argument applies only when valid: a slot outside 0 to 2 or a texture of 0 leaves that
    // part unchanged.
    if (fontSlot >= 0 && fontSlot < FONT_SLOT_COUNT) gBitmapFonts.currentFont = fontSlot;
    if (texture != 0) gBitmapFonts.currentTexture = texture;
}

// The lists of the current font, 0 when it has none (calling list names
// from 128 on would draw other modules' lists).
static GLuint CurrentListBase()
{
    const int font = gBitmapFonts.currentFont;
    if (font < 0 || font >= FONT_SLOT_COUNT) return 0;
    return gBitmapFonts.listBases[font];
}

static void CallTextLists(GLuint base, const char* text, float scale)
{
    if (scale > 0.0f) {
        // The vertical scale is corrected against a 4:3 screen: at 1920 by 1080, 0.5625 / 0.75
        // gives 0.75, and at 4:3 it is 1. A scale of 0 or less applies no scaling.
        const float aspect =
            gScreenWidth > 0 ? (float)gScreenHeight / (float)gScreenWidth / 0.75f : 1.0f;
        glScalef(scale, scale * aspect, 1.0f);
    }
    // Bytes are signed, from -128 to 127, so base + 128 maps them to lists base + 0 to base + 255,
    // the same slots FontGlyphSlot gives: 'A' (65) calls base + 193.
    glListBase(base + 128);
    glCallLists((GLsizei)strlen(text), GL_BYTE, text);
}

// Draws in the current model-view space; the matrix is pushed so the pen movement of the lists
// does not remain afterwards.
void PrintText(int32_t x, int32_t y, const char* text, uint32_t ignored, float scale)
{
    const GLuint base = CurrentListBase();
    if (!text || base == 0) return;
    glBindTexture(GL_TEXTURE_2D, gBitmapFonts.currentTexture);
    glPushMatrix();
    glTranslated(x, y, 0.0);
    CallTextLists(base, text, scale);
    glPopMatrix();
}

void PrintTextOverlay(int32_t x, int32_t y, const char* text, uint32_t ignored, float scale)
{
    const GLuint base = CurrentListBase();
    if (!text || base == 0) return;
    glBindTexture(GL_TEXTURE_2D, gBitmapFonts.currentTexture);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The overlay uses a projection in window pixels with the origin at the bottom left, and depth
    // testing off while it draws.
    glOrtho(0.0, gScreenWidth, 0.0, gScreenHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(x, y, 0.0);
    CallTextLists(base, text, scale);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
}

double MeasureTextWidth(const char* text, int32_t fontSlot)
{
    if (!text || fontSlot < 0 || fontSlot >= FONT_SLOT_COUNT) return 0.0;
    double width = 0.0;
    // Sums the stored net advances of the given slot in drawing units; the scale PrintText applies
    // is not included. Null text or an invalid slot gives 0.
    for (const char* p = text; *p; ++p) width += Advance(FontGlyphSlot(*p), fontSlot);
    return width;
}

void FreeFonts()
{
    // Only slots that hold lists: deleting from name 0 would take other modules' lists.
    for (int font = 0; font < FONT_SLOT_COUNT; ++font) {
        if (gBitmapFonts.listBases[font] != 0) glDeleteLists(gBitmapFonts.listBases[font], FONT_GLYPH_COUNT);
        gBitmapFonts.listBases[font] = 0;
    }
    // Only the current texture is deleted.
    VEK_DeleteTexture(gBitmapFonts.currentTexture);
    gBitmapFonts.currentTexture = 0;  // the name is gone; a stale one could delete a later texture
    // The next LoadFont fills slot 0 again.
    gBitmapFonts.fontCount = 0;
}
