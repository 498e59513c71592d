// Bitmap fonts: for every language of "localization/lang.ini" the menu,
// script and mini fonts, rendered with FreeType into 512 x 512 images of
// 16 x 16 cells. The glyph of byte b (Windows-1252) lies in cell b ^ 0x80,
// counted left to right from the top row, because the game addresses a glyph
// by the character as a signed byte plus 128. Each glyph starts near its
// cell's left edge and stands on a baseline above the cell's bottom; the game
// measures the widths itself. Ink is white, alpha the coverage. The cells of
// "{" and "}" hold an up and a down triangle, the HUD's climb and sink marks.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "contentgen.h"
#include "image_writers.h"

namespace {

const int kImageSize = 512;
const int kCell = kImageSize / 16;

struct FontStyle {
    const char* file;   // output name
    const char* face;   // DejaVu face
    int pixelSize;
    int baseline;       // rows above the cell's bottom edge
    bool outline;       // a dark rim for text over bright scenes
};

const FontStyle kStyles[] = {
    {"font_menu.png", "DejaVuSans-Bold.ttf", 26, 7, true},
    {"font_script.png", "DejaVuSans.ttf", 26, 7, true},
    {"font_mini.png", "DejaVuSans.ttf", 20, 8, false},
};

const char* const kFontFolders[] = {
    "/usr/share/fonts/truetype/dejavu/",
    "/usr/share/fonts/dejavu/",
};

std::string FindFace(const char* face)
{
    for (const char* folder : kFontFolders) {
        const std::string path = std::string(folder) + face;
        if (std::ifstream(path).good()) return path;
    }
    return std::string();
}

// A filled triangle in a glyph cell, pointing up or down, as wide as a digit
// and standing beside the digits' middle; edges smoothed by 4 x 4 samples.
void DrawDirectionMark(std::vector<uint8_t>& coverage, int slot, bool up, int baseline, float digitWidth,
                       float digitHeight)
{
    const int cellX = (slot % 16) * kCell, cellY = (slot / 16) * kCell;
    const float width = std::max(6.0f, digitWidth + 2.0f), height = width * 0.9f;
    const float left = 2.0f, middle = (float)(kCell - baseline) - 0.5f * digitHeight;
    const float top = middle - 0.5f * height;
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell - 2; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float px = (float)x + (sx + 0.5f) / 4.0f - left;
                    const float py = (float)y + (sy + 0.5f) / 4.0f - top;
                    if (py < 0.0f || py > height) continue;
                    // Row depth from the point: 0 at the apex, 1 at the base.
                    const float t = up ? py / height : 1.0f - py / height;
                    const float half = 0.5f * width * t;
                    if (std::fabs(px - 0.5f * width) <= half) ++hits;
                }
            coverage[(size_t)(cellY + y) * kImageSize + cellX + x] = (uint8_t)(hits * 255 / 16);
        }
    }
}

// Renders one font image; false when FreeType or the face fails.
bool RenderFont(FT_Library library, const FontStyle& style, std::vector<uint8_t>& rgba)
{
    const std::string path = FindFace(style.face);
    FT_Face face = nullptr;
    if (path.empty() || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        fprintf(stderr, "fonts: cannot open the face %s\n", style.face);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, style.pixelSize);

    std::vector<uint8_t> coverage((size_t)kImageSize * kImageSize, 0);
    for (int byte = 0; byte < 256; ++byte) {
        const uint32_t cp = contentgen::Cp1252CodePoint(byte);
        if (cp == 0 || cp == ' ' || cp == '{' || cp == '}') continue;
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const int slot = byte ^ 0x80;
        const int cellX = (slot % 16) * kCell, cellY = (slot / 16) * kCell;
        // Two columns of margin on the left so that an outline fits; wide
        // glyphs are cut at the cell's edge rather than spill into the next.
        const int left = 2 + std::max(0, g->bitmap_left);
        const int top = kCell - style.baseline - g->bitmap_top;
        for (int y = 0; y < (int)g->bitmap.rows; ++y) {
            const int cy = top + y;
            if (cy < 0 || cy >= kCell) continue;
            for (int x = 0; x < (int)g->bitmap.width; ++x) {
                const int cx = left + x;
                if (cx >= kCell - 2) continue;
                const uint8_t v = g->bitmap.buffer[y * g->bitmap.pitch + x];
                coverage[(size_t)(cellY + cy) * kImageSize + cellX + cx] = v;
            }
        }
    }
    // The HUD's readouts print "{" and "}" as their climb and sink marks.
    if (FT_Load_Char(face, '0', FT_LOAD_DEFAULT) == 0) {
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        const float digitWidth = (float)m.width / 64.0f, digitHeight = (float)m.horiBearingY / 64.0f;
        DrawDirectionMark(coverage, '{' ^ 0x80, true, style.baseline, digitWidth, digitHeight);
        DrawDirectionMark(coverage, '}' ^ 0x80, false, style.baseline, digitWidth, digitHeight);
    }
    FT_Done_Face(face);

    rgba.assign((size_t)kImageSize * kImageSize * 4, 0);
    for (int y = 0; y < kImageSize; ++y) {
        for (int x = 0; x < kImageSize; ++x) {
            const int ink = coverage[(size_t)y * kImageSize + x];
            int rim = 0;
            if (style.outline) {
                // The strongest neighbour within one pixel, kept inside the cell.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx / kCell != x / kCell || ny / kCell != y / kCell || nx < 0 || ny < 0 ||
                            nx >= kImageSize || ny >= kImageSize)
                            continue;
                        rim = std::max(rim, (int)coverage[(size_t)ny * kImageSize + nx]);
                    }
                rim = rim * 3 / 4;
            }
            const int alpha = std::max(ink, rim);
            uint8_t* p = &rgba[((size_t)y * kImageSize + x) * 4];
            // White where the glyph is, darkening towards the rim.
            const int grey = alpha > 0 ? ink * 255 / alpha : 255;
            p[0] = p[1] = p[2] = (uint8_t)grey;
            p[3] = (uint8_t)alpha;
        }
    }
    return true;
}

// Language codes: the lines of "localization/lang.ini" before the first "-".
std::vector<std::string> LanguageCodes(const contentgen::Output& out)
{
    std::vector<std::string> codes;
    std::ifstream in(out.Path("localization/lang.ini"), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "-") break;
        if (!line.empty()) codes.push_back(line);
    }
    if (codes.empty()) codes = {"en", "de"};
    return codes;
}

bool WriteFonts(contentgen::Output& out)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        fprintf(stderr, "fonts: FreeType does not start\n");
        return false;
    }
    bool ok = true;
    std::vector<std::vector<uint8_t>> images(sizeof kStyles / sizeof kStyles[0]);
    for (size_t i = 0; i < images.size() && ok; ++i) ok = RenderFont(library, kStyles[i], images[i]);
    FT_Done_FreeType(library);
    if (!ok) return false;

    // Every language gets the same Windows-1252 glyphs.
    for (const std::string& code : LanguageCodes(out)) {
        const std::string folder = "localization/" + code + "/gfx/fonts/";
        for (size_t i = 0; i < images.size(); ++i) {
            ok &= contentgen::WritePng(out, folder + kStyles[i].file, images[i].data(), kImageSize, kImageSize, true);
            // The game bakes glyph metrics beside the images; metrics of an
            // older image would be trusted, so they go with it.
            std::remove(out.Path(folder + "font" + std::to_string(i) + ".gam").c_str());
        }
    }
    return ok;
}

// ---- The splash picture ----------------------------------------------------------

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float SmoothStep(float a, float b, float x)
{
    const float t = Clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
float Hash(int x) { return (float)((uint32_t)(x * 374761393u + 668265263u) * 2246822519u >> 8) / 16777216.0f; }
// Smooth value noise along one axis.
float Noise1(float x)
{
    const int i = (int)std::floor(x);
    const float f = x - (float)i, t = f * f * (3 - 2 * f);
    return Hash(i) + (Hash(i + 1) - Hash(i)) * t;
}
float Ridge(float x)
{
    float v = 0, a = 0.5f, f = 1;
    for (int o = 0; o < 5; ++o, a *= 0.5f, f *= 2.1f)
        v += a * Noise1(x * f + 17.0f * o);
    return v;
}

// The game's name over the island at dusk-blue summer light: sky, the ridge
// with its snow patches, dark forest on the lower slopes, the sea, and the
// title in white with a dark rim. 1024 x 512, shown at 600 x 320.
bool WriteSplash(contentgen::Output& out)
{
    const int w = 1024, h = 512;
    std::vector<uint8_t> rgba((size_t)w * h * 4);
    const float horizon = 0.70f;  // of the height, from the top
    for (int y = 0; y < h; ++y) {
        const float v = (float)y / h;
        for (int x = 0; x < w; ++x) {
            const float u = (float)x / w;
            float r, g, b;
            if (v < horizon) {  // sky, paler towards the horizon
                const float t = v / horizon;
                r = 0.32f + 0.5f * t, g = 0.52f + 0.36f * t, b = 0.78f + 0.16f * t;
            } else {  // sea, darker towards the viewer, with glints
                const float t = (v - horizon) / (1 - horizon);
                const float wave = 0.04f * std::sin(u * 180 + 40 * t * t) * (1 - t);
                r = 0.08f + wave, g = 0.34f - 0.14f * t + wave, b = 0.42f - 0.12f * t + wave;
            }
            // The island: a long ridge with a peak, rising from the sea.
            const float island = SmoothStep(0.08f, 0.2f, u) * SmoothStep(0.95f, 0.8f, u);
            const float peak = std::exp(-std::pow((u - 0.58f) / 0.12f, 2.0f));
            const float top = horizon - island * (0.1f + 0.16f * Ridge(u * 6) + 0.2f * peak);
            if (v > top && v < horizon + 0.005f && island > 0.01f) {
                const float height = (horizon - v) / 0.42f;  // 0 at the sea
                const float d = (v - top) * h;               // pixels below the skyline
                const float summit = (horizon - top) / 0.42f;  // the skyline's height here
                const float snow = summit > 0.62f && d < 4 + 14 * Ridge(u * 40) * (summit - 0.62f) * 5 ? 1.0f : 0.0f;
                const float forest = SmoothStep(0.18f, 0.05f, height) * (0.6f + 0.4f * Ridge(u * 90));
                r = 0.38f - 0.2f * forest, g = 0.42f - 0.1f * forest, b = 0.4f - 0.22f * forest;
                r += (0.92f - r) * snow, g += (0.94f - g) * snow, b += (0.97f - b) * snow;
                const float haze = 0.35f * (1 - SmoothStep(0.0f, 0.5f, height));  // distance haze
                r += (0.6f - r) * haze * 0.4f, g += (0.75f - g) * haze * 0.4f, b += (0.85f - b) * haze * 0.4f;
            }
            uint8_t* p = &rgba[((size_t)y * w + x) * 4];
            p[0] = (uint8_t)(Clamp01(r) * 255), p[1] = (uint8_t)(Clamp01(g) * 255), p[2] = (uint8_t)(Clamp01(b) * 255);
            p[3] = 255;
        }
    }

    // The title, centred in the upper sky.
    std::vector<uint8_t> ink;
    if (!contentgen::InkText("DejaVuSans-Bold.ttf", 120, "ROTORFALL", w, h, -1, 190, ink)) {
        fprintf(stderr, "splash: no title face\n");
        return false;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int rim = 0;  // a dark rim four pixels wide, a soft shadow below
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const int nx = x + dx, ny = y + dy - 3;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && dx * dx + dy * dy <= 16)
                        rim = std::max(rim, (int)ink[(size_t)ny * w + nx]);
                }
            const float a = ink[(size_t)y * w + x] / 255.0f, shade = 0.6f * rim / 255.0f;
            uint8_t* p = &rgba[((size_t)y * w + x) * 4];
            for (int k = 0; k < 3; ++k) {
                const float dark = p[k] * (1 - shade) + 20 * shade;
                p[k] = (uint8_t)(dark * (1 - a) + 250 * a);
            }
        }
    return contentgen::WritePng(out, "gfx/logo/smallscreen.png", rgba.data(), w, h, true);
}

}  // namespace

bool contentgen::InkText(const char* faceFile, int pixelSize, const char* text, int w, int h, int penX, int baseline,
                         std::vector<uint8_t>& ink)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const std::string path = FindFace(faceFile);
    if (FT_Init_FreeType(&library) != 0 || path.empty() || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        if (library) FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    if (penX < 0) {
        int width = 0;
        for (const char* c = text; *c; ++c)
            if (FT_Load_Char(face, (FT_ULong)*c, FT_LOAD_DEFAULT) == 0) width += (int)(face->glyph->advance.x >> 6);
        penX = (w - width) / 2;
    }
    ink.assign((size_t)w * h, 0);
    for (const char* c = text; *c; ++c) {
        if (FT_Load_Char(face, (FT_ULong)*c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        for (int y = 0; y < (int)g->bitmap.rows; ++y)
            for (int x = 0; x < (int)g->bitmap.width; ++x) {
                const int px = penX + g->bitmap_left + x, py = baseline - g->bitmap_top + y;
                if (px >= 0 && px < w && py >= 0 && py < h)
                    ink[(size_t)py * w + px] = std::max(ink[(size_t)py * w + px], g->bitmap.buffer[y * g->bitmap.pitch + x]);
            }
        penX += (int)(g->advance.x >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

static contentgen::Step sSplash("splash", 30, WriteSplash);

// After the localisation step, whose language list it reads.
static contentgen::Step sFonts("fonts", 30, WriteFonts);
