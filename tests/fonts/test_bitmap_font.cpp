#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bitmap_font.h"
#include "gl_test_window.h"
#include "contentgen.h"
#include "image_writers.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "test_util.h"
#include "vek_image.h"
#include "vek_texture_cache.h"

using vektest::TempDir;

namespace {

const int kWin = 64;
vektest::GlTestWindow* gWindow = nullptr;

struct GlEnvironment : ::testing::Environment {
    void SetUp() override
    {
        // Kept until the process ends, so the driver is not unloaded early.
        gWindow = new vektest::GlTestWindow(kWin, kWin);
        ASSERT_TRUE(gWindow->ok());
        ASSERT_TRUE(gWindow->glewReady());
    }
};
const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

// Glyph slots of the test font's inked cells.
const int kSlotA = 193;     // 'A': ink in cell columns 3..9, rows 4..11
const int kSlot200 = 72;    // character 200: ink in columns 0..13, all rows
const int kSlotSpace = 160; // ' ': inked too, but always 12 wide

// A 256 x 256 font image: 16-pixel cells, white ink on transparent.
std::vector<uint8_t> FontPixels(int size = 256)
{
    const int cell = size / 16;
    std::vector<uint8_t> px((size_t)size * size * 4, 0);
    auto ink = [&](int slot, int x0, int x1, int y0, int y1) {
        const int cx = (slot % 16) * cell, cy = (slot / 16) * cell;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                uint8_t* p = &px[(((size_t)cy + y) * size + cx + x) * 4];
                p[0] = p[1] = p[2] = p[3] = 255;
            }
    };
    ink(kSlotA, 3, 9, 4, 11);
    ink(kSlot200, 0, 13, 0, 15);
    ink(kSlotSpace, 2, 14, 2, 14);
    return px;
}

struct Fonts : ::testing::Test {
    TempDir dir;
    std::string folder;  // metrics folder, with its trailing '/'
    std::string image;

    void SetUp() override
    {
        folder = dir.path() + "/";
        image = dir.file("font.png");
        const std::vector<uint8_t> px = FontPixels();
        ASSERT_TRUE(contentgen::WritePng(image, px.data(), 256, 256, true));
        VEK_SetImageInvertAlpha(true);  // as start-up sets it: PNG alpha arrives as stored
        ASSERT_TRUE(VEK_CreateTextureCache());
        gBitmapFonts = BitmapFontTable{};
        gScreenWidth = kWin;
        gScreenHeight = kWin;
        // The interface state start-up sets before the fonts load.
        glViewport(0, 0, kWin, kWin);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWin, 0, kWin, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override
    {
        FreeFonts();
        VEK_DestroyTextureCache();
        gScreenWidth = 1024;
        gScreenHeight = 768;
    }
    uint32_t Load(int glyphSize = 24) { return LoadFont(image.c_str(), folder.c_str(), glyphSize); }
    float Adv(int slot, int font = 0) const { return gBitmapFonts.advance[slot * 3 + font]; }
    float Off(int slot, int font = 0) const { return gBitmapFonts.offset[slot * 3 + font]; }

    bool ReadMetrics(int font, float* a, float* o)
    {
        const std::vector<uint8_t> bytes = vektest::ReadBytes(FontMetricsPath(folder.c_str(), font));
        return DecodeFontMetrics(bytes.data(), bytes.size(), 256, a, o);
    }
    void ClearBlack()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    bool Lit(int x, int y) { return gWindow->ReadPixel(x, y)[0] > 128; }
};

TEST(FontGlyphs, SlotOfACharacter)
{
    EXPECT_EQ(72, FontGlyphSlot((char)200));
    EXPECT_EQ(193, FontGlyphSlot('A'));
    EXPECT_EQ(160, FontGlyphSlot(' '));
    EXPECT_EQ(128, FontGlyphSlot('\0'));
    EXPECT_EQ("dir/font2.gam", FontMetricsPath("dir/", 2));
}

TEST_F(Fonts, MeasuresGlyphsAndWritesTheCache)
{
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    ASSERT_GE(alphaBits, 8) << "the metrics pass reads the frame buffer's alpha";

    const uint32_t tex = Load(24);
    ASSERT_NE(0u, tex);
    EXPECT_EQ(1, gBitmapFonts.fontCount);
    EXPECT_EQ(0, gBitmapFonts.currentFont);
    EXPECT_EQ(tex, gBitmapFonts.currentTexture);

    // Raw pixels in the file: the 16-pixel cell is drawn 15 wide, so ink
    // columns 3..9 are seen at screen columns 3..8.
    float a[256], o[256];
    ASSERT_TRUE(ReadMetrics(0, a, o));
    EXPECT_EQ(10.0f, a[kSlotA]);
    EXPECT_EQ(3.0f, o[kSlotA]);
    EXPECT_EQ(14.0f, a[kSlot200]);
    EXPECT_EQ(0.0f, o[kSlot200]);
    EXPECT_EQ(12.0f, a[kSlotSpace]);
    EXPECT_EQ(0.0f, o[kSlotSpace]);
    EXPECT_EQ(0.0f, a[kSlotA + 1]);
    EXPECT_EQ(0.0f, o[kSlotA + 1]);

    // In the table: scaled by 24 / 16 and net of the offset.
    EXPECT_FLOAT_EQ(10.5f, Adv(kSlotA));
    EXPECT_FLOAT_EQ(4.5f, Off(kSlotA));
    EXPECT_FLOAT_EQ(18.0f, Adv(kSlotSpace));
    EXPECT_DOUBLE_EQ(21.0, MeasureTextWidth("AA", 0));
    EXPECT_DOUBLE_EQ(10.5 + 18.0 + 21.0, MeasureTextWidth("A \xC8", 0));
    EXPECT_DOUBLE_EQ(0.0, MeasureTextWidth("", 0));
    EXPECT_DOUBLE_EQ(0.0, MeasureTextWidth("A", 3));
    EXPECT_DOUBLE_EQ(0.0, MeasureTextWidth(nullptr, 0));

    // The clear colour is left as the measuring set it.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(1.0f, clear[0]);
    EXPECT_EQ(0.0f, clear[3]);
}

TEST_F(Fonts, ReadsAnIntactCacheInsteadOfMeasuring)
{
    float a[256] = {}, o[256] = {};
    a[kSlotA] = 14;
    o[kSlotA] = 3;
    ASSERT_TRUE(vektest::WriteBytes(FontMetricsPath(folder.c_str(), 0), EncodeFontMetrics(a, o)));
    ASSERT_NE(0u, Load(24));
    EXPECT_FLOAT_EQ((14 - 3) * 1.5f, Adv(kSlotA));
    EXPECT_FLOAT_EQ(0.0f, Adv(kSlotSpace));  // as the file says

    // 512-pixel image, glyph size 49: a cached advance of 20 becomes 30.625.
    FreeFonts();
    const std::string big = dir.file("big.png");
    const std::vector<uint8_t> px = FontPixels(512);
    ASSERT_TRUE(contentgen::WritePng(big, px.data(), 512, 512, true));
    a[kSlotA] = 20;
    o[kSlotA] = 0;
    ASSERT_TRUE(vektest::MakeDirs(dir.file("big")));
    ASSERT_TRUE(vektest::WriteBytes(dir.file("big/font0.gam"), EncodeFontMetrics(a, o)));
    ASSERT_NE(0u, LoadFont(big.c_str(), dir.file("big/").c_str(), 49));
    EXPECT_DOUBLE_EQ(30.625, MeasureTextWidth("A", 0));
}

TEST_F(Fonts, DamagedCacheIsMeasuredAgain)
{
    float a[256] = {}, o[256] = {};
    a[kSlotA] = 5;
    const std::string good = EncodeFontMetrics(a, o);
    std::string nan = good, huge = good, negative = good;
    const float bad[3] = {NAN, 1e9f, -1.0f};
    memcpy(&nan[kSlotA * 8], &bad[0], 4);
    memcpy(&huge[kSlotA * 8 + 4], &bad[1], 4);
    memcpy(&negative[kSlotA * 8], &bad[2], 4);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {{"empty", ""},          {"short", good.substr(0, 100)},
                 {"one short", good.substr(0, 2047)}, {"long", good + "x"},
                 {"not a number", nan},   {"beyond the cell", huge},
                 {"negative", negative}};
    const std::string path = FontMetricsPath(folder.c_str(), 0);
    for (const auto& c : cases) {
        ASSERT_TRUE(vektest::WriteBytes(path, c.bytes));
        ASSERT_NE(0u, Load(24)) << c.what;
        EXPECT_FLOAT_EQ(10.5f, Adv(kSlotA)) << c.what;  // measured, not the file's 5
        float ra[256], ro[256];
        EXPECT_TRUE(ReadMetrics(0, ra, ro)) << c.what;  // and the cache rewritten whole
        EXPECT_EQ(10.0f, ra[kSlotA]) << c.what;
        FreeFonts();
    }
    // Seeds for the cache reader's fuzzer: an intact file and a damaged one.
    vektest::MakeDirs(FONT_METRICS_CORPUS);
    vektest::WriteBytes(std::string(FONT_METRICS_CORPUS) + "/measured.gam", vektest::ReadBytes(path));
    vektest::WriteBytes(std::string(FONT_METRICS_CORPUS) + "/short.gam", good.substr(0, 100));
}

TEST_F(Fonts, UnwritableCacheLeavesTheFontUsable)
{
    folder = dir.path() + "/no/such/folder/";
    ASSERT_NE(0u, Load(24));
    EXPECT_FLOAT_EQ(10.5f, Adv(kSlotA));
    EXPECT_FALSE(vektest::WriteBytes(FontMetricsPath(folder.c_str(), 0), std::string("x")));
}

TEST_F(Fonts, SlotsFillInOrderAndAFourthIsRefused)
{
    const uint32_t t0 = Load(24);
    const uint32_t t1 = LoadFont(dir.file("missing.png").c_str(), folder.c_str(), 24);
    const uint32_t t2 = Load(24);
    EXPECT_NE(0u, t0);
    EXPECT_EQ(0u, t1);  // no image: an empty slot, the numbering kept
    EXPECT_EQ(t0, t2);  // same file, one cached texture
    EXPECT_EQ(3, gBitmapFonts.fontCount);
    EXPECT_EQ(2, gBitmapFonts.currentFont);
    EXPECT_EQ(t0, gBitmapFonts.currentTexture);
    EXPECT_FALSE(vektest::ReadBytes(FontMetricsPath(folder.c_str(), 1)).size() > 0);  // no cache for it
    EXPECT_DOUBLE_EQ(0.0, MeasureTextWidth("AA", 1));
    EXPECT_DOUBLE_EQ(21.0, MeasureTextWidth("AA", 2));
    for (int f = 0; f < 3; ++f) EXPECT_TRUE(glIsList(gBitmapFonts.listBases[f])) << f;

    EXPECT_EQ(0u, Load(24));
    EXPECT_EQ(3, gBitmapFonts.fontCount);

    SetTextFont(0, 1);
    EXPECT_EQ(1, gBitmapFonts.currentFont);
    EXPECT_EQ(t0, gBitmapFonts.currentTexture);  // 0 keeps the texture
    SetTextFont(t0 + 100, 7);
    EXPECT_EQ(1, gBitmapFonts.currentFont);  // no such slot
    EXPECT_EQ(t0 + 100, gBitmapFonts.currentTexture);
    SetTextFont(t0, 0);

    // Drawing the empty slot draws nothing.
    SetTextFont(0, 1);
    ClearBlack();
    PrintText(10, 10, "AAAA", 0, 0.0f);
    EXPECT_FALSE(Lit(15, 22));
}

TEST_F(Fonts, PrintedTextReadsBackAsPixels)
{
    ASSERT_NE(0u, Load(24));
    // 'A' at (10, 10): ink from x 10 to 20.5, y 16 to 28.
    const struct {
        const char* text;
        float scale;
        int screenW, screenH;
        int x, y;
        bool lit;
    } cases[] = {
        {"A", 0.0f, 64, 64, 15, 22, true},    {"A", 0.0f, 64, 64, 15, 12, false},
        {"A", 0.0f, 64, 64, 25, 22, false},   {"A", 0.0f, 64, 64, 8, 22, false},
        {"AA", 0.0f, 64, 64, 25, 22, true},   // the second glyph follows the net advance
        {"A", 2.0f, 1024, 768, 28, 40, true}, // 4:3: both axes doubled
        {"A", 2.0f, 1024, 768, 28, 18, false},
        {"A", 1.0f, 1280, 720, 15, 20, true}, // 16:9: y scaled by 0.75, ink up to y 23.5
        {"A", 1.0f, 1280, 720, 15, 26, false},
        {"A", NAN, 64, 64, 15, 22, true},     // not a number: the baked size
    };
    for (const auto& c : cases) {
        gScreenWidth = c.screenW;
        gScreenHeight = c.screenH;
        ClearBlack();
        PrintText(10, 10, c.text, 0, c.scale);
        EXPECT_EQ(c.lit, Lit(c.x, c.y)) << c.text << " scale " << c.scale << " at " << c.x << "," << c.y;
    }
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(1, depth);

    // The overlay brings its own projection: a scrambled one does not matter.
    gScreenWidth = kWin;
    gScreenHeight = kWin;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.3f, 0.3f, 0);
    ClearBlack();
    PrintTextOverlay(10, 10, "A", 0, 0.0f);
    EXPECT_TRUE(Lit(15, 22));
    EXPECT_FALSE(Lit(15, 12));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(0.3f, m[12]);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(2.0f, m[0]);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(Fonts, FreeFontsTouchesOnlyItsOwnLists)
{
    // A list of another module in the range a font call would reach from base 0.
    glNewList(130, GL_COMPILE);
    DrawTexturedQuad2D(0, 0, 1, 0, 1, 0, (float)kWin, 0, (float)kWin);
    glEndList();
    const uint32_t tex = Load(24);
    const GLuint base = gBitmapFonts.listBases[0];
    FreeFonts();
    EXPECT_FALSE(glIsList(base));
    EXPECT_FALSE(glIsTexture(tex));  // its only reference released
    EXPECT_EQ(0, gBitmapFonts.fontCount);
    EXPECT_EQ(0u, gBitmapFonts.currentTexture);
    FreeFonts();  // twice, and with nothing loaded
    EXPECT_TRUE(glIsList(130));

    // No font: printing draws nothing rather than calling list 128 + code.
    ClearBlack();
    glColor4f(1, 0, 0, 1);
    PrintText(0, 0, "\x02", 0, 0.0f);
    PrintTextOverlay(0, 0, "\x02", 0, 0.0f);
    PrintText(0, 0, nullptr, 0, 0.0f);
    EXPECT_EQ(0, gWindow->ReadPixel(32, 32)[0]);
    glColor4f(1, 1, 1, 1);
    glDeleteLists(130, 1);
}

TEST_F(Fonts, QuadKeepsOrSetsTheTexture)
{
    // A 4 x 4 texture, white; then texture 0 draws untextured with the colour.
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    glBindTexture(GL_TEXTURE_2D, 0);

    // A bound vertex buffer does not take the corners.
    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);

    ClearBlack();
    DrawTexturedQuad2D(tex, 0, 1, 0, 1, 8, 24, 8, 24);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((GLint)tex, bound);
    EXPECT_TRUE(Lit(16, 16));
    EXPECT_FALSE(Lit(30, 16));
    DrawTexturedQuad2D(QUAD_KEEP_TEXTURE, 0, 1, 0, 1, 28, 40, 8, 24);  // keeps tex
    EXPECT_TRUE(Lit(30, 16));
    DrawTexturedQuad3D(QUAD_KEEP_TEXTURE, 0, 1, 0, 1, 44, 60, 40, 60, 0, 0);
    EXPECT_TRUE(Lit(50, 50));
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    glDeleteBuffers(1, &vbo);

    // Texture 0: the quad takes the plain colour.
    glColor4f(0, 1, 0, 1);
    ClearBlack();
    DrawTexturedQuad2D(0, 0, 1, 0, 1, 0, 16, 0, 16);
    EXPECT_EQ(255, gWindow->ReadPixel(8, 8)[1]);
    glColor4f(1, 1, 1, 1);
    glDeleteTextures(1, &tex);
}

}  // namespace

namespace {

// The demo content's fonts, generated here and loaded as start-up loads them.
TEST_F(Fonts, GeneratedFontsAreReadable)
{
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"fonts"}));
    const int glyph = 1024 * 48 / 1000;  // a 1024-pixel-wide screen
    const std::string fonts = dir.path() + "/localization/en/gfx/fonts/";
    const char* names[3] = {"font_menu.png", "font_script.png", "font_mini.png"};
    for (int f = 0; f < 3; ++f) {
        ASSERT_NE(0u, LoadFont((fonts + names[f]).c_str(), fonts.c_str(), glyph)) << names[f];
        EXPECT_EQ(FONT_METRICS_FILE_SIZE, (int)vektest::ReadBytes(FontMetricsPath(fonts.c_str(), f)).size());
        EXPECT_FLOAT_EQ(12.0f * glyph / 32.0f, Adv(kSlotSpace, f));
        EXPECT_GT(MeasureTextWidth("W", f), MeasureTextWidth("i", f)) << names[f];
        EXPECT_GT(MeasureTextWidth("i", f), 0.0) << names[f];
        EXPECT_LT(MeasureTextWidth("W", f), glyph) << names[f];  // inside its cell
        EXPECT_GT(MeasureTextWidth("\xC4", f), 0.0) << names[f];  // Windows-1252 A with diaeresis
    }
    EXPECT_LT(MeasureTextWidth("Rescue", 2), MeasureTextWidth("Rescue", 1));
    EXPECT_LT(MeasureTextWidth("Rescue", 1), MeasureTextWidth("Rescue", 0));
    EXPECT_TRUE(vektest::ReadBytes(dir.path() + "/localization/de/gfx/fonts/font_mini.png").size() > 0);

    // "H" in the menu font: ink within the glyph's box, none beyond its advance.
    SetTextFont(0, 0);
    ClearBlack();
    PrintText(2, 2, "H", 0, 0.0f);
    std::vector<uint8_t> px(kWin * kWin * 4);
    glReadPixels(0, 0, kWin, kWin, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const int right = 2 + (int)std::ceil(MeasureTextWidth("H", 0));
    int inside = 0, beyond = 0;
    for (int y = 0; y < kWin; ++y)
        for (int x = 0; x < kWin; ++x)
            if (px[(y * kWin + x) * 4] > 128) (x < right ? inside : beyond)++;
    EXPECT_GT(inside, 50);
    EXPECT_EQ(0, beyond);
}

// The HUD's speed readout prints "{" for a climb and "}" for a sink: in every
// generated font they draw as an up and a down mark. An up triangle has most
// of its white ink in its lower half and its widest row at the bottom; a brace
// is as heavy above as below and widest at its middle point.
TEST_F(Fonts, GeneratedFontsDrawTheReadoutMarksAsUpAndDownTriangles)
{
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"fonts"}));
    const int glyph = 1024 * 48 / 1000;
    const std::string fonts = dir.path() + "/localization/en/gfx/fonts/";
    const char* names[3] = {"font_menu.png", "font_script.png", "font_mini.png"};
    uint32_t textures[3] = {};
    for (int f = 0; f < 3; ++f) {
        textures[f] = LoadFont((fonts + names[f]).c_str(), fonts.c_str(), glyph);
        ASSERT_NE(0u, textures[f]) << names[f];
    }
    struct Shape {
        double upper = 0, lower = 0;  // white ink above and below the ink's middle row
        int widestRow = 0;            // 0 at the ink's top, 100 at its bottom
    };
    auto shapeOf = [&](int font, const char* mark) {
        SetTextFont(textures[font], font);
        ClearBlack();
        PrintText(4, 4, mark, 0, 0.0f);
        std::vector<uint8_t> px(kWin * kWin * 4);
        glReadPixels(0, 0, kWin, kWin, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        // Rows top first; the white ink only, not the dark outline.
        std::vector<int> width(kWin, 0);
        for (int y = 0; y < kWin; ++y)
            for (int x = 0; x < kWin; ++x)
                if (px[((kWin - 1 - y) * kWin + x) * 4] > 160) ++width[y];
        int top = kWin, bottom = -1;
        for (int y = 0; y < kWin; ++y)
            if (width[y] > 0) {
                top = std::min(top, y);
                bottom = y;
            }
        Shape s;
        if (bottom < top) return s;
        const double middle = 0.5 * (top + bottom);
        int widest = top;
        for (int y = top; y <= bottom; ++y) {
            (y < middle ? s.upper : y > middle ? s.lower : s.upper) += width[y];
            const bool outer = std::abs(y - middle) > std::abs(widest - middle);
            if (width[y] > width[widest] || (width[y] == width[widest] && outer))
                widest = y;
        }
        s.widestRow = bottom > top ? (widest - top) * 100 / (bottom - top) : 50;
        return s;
    };
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(names[f]);
        const Shape up = shapeOf(f, "{"), down = shapeOf(f, "}");
        ASSERT_GT(up.upper + up.lower, 20.0) << "the climb mark is drawn";
        ASSERT_GT(down.upper + down.lower, 20.0) << "the sink mark is drawn";
        EXPECT_GT(up.lower, 1.8 * up.upper) << "the climb mark is wide at the bottom";
        EXPECT_GE(up.widestRow, 75) << "the climb mark's widest row is at its bottom";
        EXPECT_GT(down.upper, 1.8 * down.lower) << "the sink mark is wide at the top";
        EXPECT_LE(down.widestRow, 25) << "the sink mark's widest row is at its top";
        // As wide as a digit beside it, within a third.
        const double digit = MeasureTextWidth("0", f), mark = MeasureTextWidth("{", f);
        EXPECT_NEAR(mark, digit, digit / 3.0);
    }
}

}  // namespace
