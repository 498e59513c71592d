/*
 * Provides the menu's drawing and hit-testing pieces. BeginMenuPage draws the page flat in window
 * coordinates into gMenuFramebuffer, and DrawMenuPanel shows gScreenTexture3 on a quad turned in a
 * 3D view. ProjectMenuPagePoint repeats that quad's placement for page points, so the row outlines
 * and zones used by clicks follow the seen panel. Animation state is global: the three-stage
 * swing, the stripe scroll and the frame-rate ring. Texts come from gMenuTexts fields with their
 * line ends stripped and are wrapped by WrapTextLines. TakeLoadedMenuFonts must fill the font
 * slots before SelectMenuFont is used.
 */
#include "menu_frame.h"

#include "bitmap_font.h"
#include "day_lighting.h"
#include "frame_rate.h"
#include "language.h"
#include "localisation.h"
#include "menu_backdrop.h"
#include "overlap_tests.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "sound_layer.h"
#include "sound_list.h"
#include "start_textures.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>

// Opening swing, spent one stage at a time by StepMenuSwing; stage 0 also turns the panel in
// DrawMenuPanel.
float gMenuSwing[3] = {30.0f, 20.0f, 20.0f};
float gMenuStripeScroll;
const float gMenuTextScale = 0.6f;
// Small enough that a row's far end stays level with its own label.
const float gMenuPanelRestTurn = 1.0f;
uint8_t gMenuLeftLatch, gMenuRightLatch;
uint32_t gMenuFontTextures[3];

namespace {

// Start-up texture table slots of the front end's pictures.
enum {
    TEX_CURSOR = 2,
    TEX_BUTTON = 6,
    TEX_BUTTON2 = 7,
    TEX_STRIPES = 125,
};

// WrapTextLines keeps at most 20 lines of at most 79 characters each, taken from the first 511
// characters of the text.
enum { WRAP_MAX_LINES = 20, WRAP_MAX_LINE_CHARS = 79, WRAP_MAX_TEXT_CHARS = 511 };

std::string WithoutLineEnd(const char* text, size_t size)
{
    // strnlen keeps the read inside the fixed field when no terminator is present. Trailing CR and
    // LF are then dropped, so "Start\r\n" becomes "Start".
    size_t n = strnlen(text, size);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r'))
        --n;
    return std::string(text, n);
}

}  // namespace

// Counts the active rows from 0 through this row, starting at -1. With active {1,0,1,1}, row 3
// gives item 2. An inactive or out-of-range row gives -1.
int32_t ItemOfActiveRow(const bool active[MENU_ROW_COUNT], int32_t row)
{
    if (row < 0 || row >= MENU_ROW_COUNT || !active[row])
        return -1;
    int32_t item = -1;
    for (int32_t r = 0; r <= row; ++r)
        item += active[r];
    return item;
}

namespace {

// The panel's place in the menu's 3D view: shared by its drawing and by the
// hit geometry, so clicks land where the rows are seen.
const float kPanelShiftX = -1.0f, kPanelDepth = -11.0f, kPanelHalfHeight = 6.0f;
// Half the panel's width per unit of the window's aspect.
const float kPanelHalfWidthPerAspect = 5.625f;
const double kMenuFieldOfView = 65.0;

// Scales with the window's aspect; a zero height gives width 0.
float PanelHalfWidth(int32_t w, int32_t h) { return h > 0 ? kPanelHalfWidthPerAspect * w / h : 0.0f; }

}  // namespace

// Maps a page pixel (y up) to panel units of plus or minus k across and plus or minus 6 up. It
// turns the point by the rest turn, moves it by the panel offset, and projects it with the
// 65-degree frustum. The result is in y-down window coordinates, as the mouse is. Only the rest
// turn is used, so outlines match the drawn panel once gMenuSwing[0] is 0. The page centre goes to
// eyeX -1 at depth 11, which lands left of the window centre at height h/2.
void ProjectMenuPagePoint(int32_t w, int32_t h, float px, float py, float* wx, float* wy)
{
    const float k = PanelHalfWidth(w, h);
    const float x = w > 0 ? -k + 2.0f * k * px / w : 0.0f;
    const float y = h > 0 ? -kPanelHalfHeight + 2.0f * kPanelHalfHeight * py / h : 0.0f;
    const double turn = gMenuPanelRestTurn * M_PI / 180.0;
    const double eyeX = kPanelShiftX + x * cos(turn);
    const double depth = -(kPanelDepth - x * sin(turn));
    const double tanHalf = tan(kMenuFieldOfView * M_PI / 360.0);
    const double aspect = h > 0 ? (double)w / h : 1.0;
    *wx = (float)(0.5 * w * (1.0 + eyeX / depth / (tanHalf * aspect)));
    *wy = (float)(0.5 * h * (1.0 - y / depth / tanHalf));
}

float MenuPanelX(int32_t w, int32_t h, float pageFraction)
{
    // Vertical page lines stay vertical under a turn about the vertical axis.
    float x = 0.0f, y = 0.0f;
    // Mid-height is enough because a vertical page line projects to a vertical window line.
    ProjectMenuPagePoint(w, h, pageFraction * w, 0.5f * h, &x, &y);
    return x;
}

void ComputeMenuRowOutlines(int32_t w, int32_t h, MenuRowOutline out[MENU_ROW_COUNT])
{
    for (int32_t i = 0; i < MENU_ROW_COUNT; ++i) {
        // The row's whole pitch around its bar, so neighbouring rows meet.
        const float top = (MENU_ROW_PITCH_TOP - MENU_ROW_PITCH * i) * h;
        const float bottom = (MENU_ROW_PITCH_TOP - MENU_ROW_PITCH * (i + 1)) * h;
        const float px[4] = {MENU_BAR_LEFT * w, MENU_BAR_RIGHT * w, MENU_BAR_RIGHT * w, MENU_BAR_LEFT * w};
        const float py[4] = {top, top, bottom, bottom};
        for (int c = 0; c < 4; ++c)
            ProjectMenuPagePoint(w, h, px[c], py[c], &out[i].x[c], &out[i].y[c]);
    }
}

bool MenuOutlineContains(const MenuRowOutline& o, float x, float y)
{
    // Each edge: the point lies on the side of the corner after the edge.
    for (int e = 0; e < 4; ++e) {
        const int a = e, b = (e + 1) % 4, next = (e + 2) % 4;
        // The first failing edge rejects the point.
        if (!RectsOverlap(x, y, o.x[a], o.y[a], o.x[b], o.y[b], o.x[next], o.y[next]))
            return false;
    }
    return true;
}

int32_t FindMenuRow(const MenuRowOutline outlines[MENU_ROW_COUNT], int32_t mouseX, int32_t mouseY)
{
    // A quick reject against row 0's top edge, with bounds exclusive. The loop keeps the last
    // match, so on a shared edge the lower row wins.
    if (mouseX <= outlines[0].x[0] || mouseX >= outlines[0].x[1])
        return -1;
    int32_t row = -1;
    for (int32_t i = 0; i < MENU_ROW_COUNT; ++i)
        if (MenuOutlineContains(outlines[i], (float)mouseX, (float)mouseY))
            row = i;
    return row;
}

// Reads only x, at thresholds projected at mid-height. Whether the point is inside a row is left
// to FindMenuRow.
int32_t MenuZoneAt(int32_t w, int32_t h, int32_t mouseX)
{
    if (mouseX < MenuPanelX(w, h, MENU_ARROWS_LEFT))
        return MENU_ZONE_LABEL;
    if (mouseX < MenuPanelX(w, h, MENU_ARROWS_MIDDLE))
        return MENU_ZONE_LEFT_ARROW;
    if (mouseX < MenuPanelX(w, h, MENU_BAR_RIGHT))
        return MENU_ZONE_RIGHT_ARROW;
    return MENU_ZONE_OUTSIDE;
}

void ResetMenuSwing()
{
    gMenuSwing[0] = 30.0f;
    gMenuSwing[1] = 20.0f;
    gMenuSwing[2] = 20.0f;
}

// Spends one stage per call, scaled by width over 1280. At 1280 wide and frame factor 1, stage 0
// shrinks by 0.9 per frame and hits zero after 55 frames. Stage 1 shrinks by 0.8 and snaps after
// 14 frames. Stage 2 only decays and never snaps to zero.
void StepMenuSwing(float frameFactor, int32_t w)
{
    const float scale = w / 1280.0f;
    if (gMenuSwing[0] != 0.0f) {
        gMenuSwing[0] *= 1.0f - 0.1f * scale * frameFactor;
        if (gMenuSwing[0] <= 0.1f)
            gMenuSwing[0] = 0.0f;
        return;
    }
    const float slide = 1.0f - 0.2f * scale * frameFactor;
    if (gMenuSwing[1] != 0.0f) {
        gMenuSwing[1] *= slide;
        if (gMenuSwing[1] <= 1.0f)
            gMenuSwing[1] = 0.0f;
        return;
    }
    gMenuSwing[2] *= slide;
    if (gMenuSwing[2] < 0.0f)
        gMenuSwing[2] = 0.0f;
}

void StepMenuStripes(float frameFactor)
{
    // At frame factor 1, a full cycle takes about 3334 frames.
    gMenuStripeScroll += 0.0003f * frameFactor;
    if (gMenuStripeScroll > 1.0f)
        gMenuStripeScroll -= 1.0f;
}

void StepMenuFrameRate(float fps)
{
    gFps = fps;
    float sum = 0.0f;
    // Shifts the ring one place left while summing the old entries; the new sample fills the last
    // slot.
    for (int i = 0; i + 1 < FPS_RING_SIZE; ++i) {
        gFpsRing[i] = gFpsRing[i + 1];
        sum += gFpsRing[i];
    }
    gFpsRing[FPS_RING_SIZE - 1] = fps;
    sum += fps;
    gFpsAverage = sum / FPS_RING_SIZE;
    // An average of 30 fps gives a frame factor of 2.
    gFrameFactor = 60.0f / gFpsAverage;
}

VEK_Sound* MenuOptionSound() { return &gSoundEffects[9]; }
VEK_Sound* MenuRotateSound() { return &gSoundEffects[10]; }
VEK_Sound* MenuHitSound() { return &gSoundEffects[11]; }
void PlayMenuSound(VEK_Sound* sound) { gSoundLayer.play2D(sound); }

namespace {

// Line n of one block of the menu texts, without its line end.
template <size_t N>
std::string BlockLine(int32_t n, char (MenuTextRecord::*field)[N])
{
    if (n < 0 || n >= MENU_TEXT_COUNT)
        return std::string();
    return WithoutLineEnd(gMenuTexts[n].*field, N);
}

}  // namespace

std::string MenuText(int32_t n) { return BlockLine(n, &MenuTextRecord::longText); }
std::string MenuWord(int32_t n) { return BlockLine(n, &MenuTextRecord::label); }
std::string KeyText(int32_t n) { return BlockLine(n, &MenuTextRecord::actionName); }
std::string StatsText(int32_t n) { return BlockLine(n, &MenuTextRecord::statsText); }
std::string SheetText(int32_t n) { return BlockLine(n, &MenuTextRecord::sheetText); }

std::vector<std::string> WrapTextLines(const char* text, float wrapWidth, float scale, TextMeasure measure)
{
    std::vector<std::string> lines;
    std::string rest = text ? std::string(text, strnlen(text, WRAP_MAX_TEXT_CHARS)) : std::string();
    auto fits = [&](const std::string& s) { return measure(s.c_str(), 0) * scale < wrapWidth; };
    // A text that fits in one line is returned whole, cut only at 79 characters. Note this test
    // uses <=, while fits uses <.
    if (measure(rest.c_str(), 0) * scale <= wrapWidth) {
        lines.push_back(rest.substr(0, WRAP_MAX_LINE_CHARS));
        return lines;
    }
    // The loop stops at 19 lines, so the remainder pushed after it makes 20 at most.
    while (!fits(rest) && !rest.empty() && (int)lines.size() < WRAP_MAX_LINES - 1) {
        size_t cut = 0;
        // Searches from the end for the last blank at index 79 or less whose prefix fits. The
        // blank itself is dropped. "aaa bbb ccc", where only "aaa bbb" fits, gives "aaa bbb" and
        // then "ccc".
        for (size_t i = rest.size() - 1; i >= 1; --i)
            if (rest[i] == ' ' && i <= WRAP_MAX_LINE_CHARS && fits(rest.substr(0, i))) {
                cut = i;
                break;
            }
        if (cut != 0) {
            lines.push_back(rest.substr(0, cut));
            rest.erase(0, cut + 1);
            continue;
        }
        // No blank that fits: the word is cut where it stops fitting, one
        // character at the least, so the text always shrinks.
        size_t n = 1;
        while (n < rest.size() && n < WRAP_MAX_LINE_CHARS && fits(rest.substr(0, n + 1)))
            ++n;
        lines.push_back(rest.substr(0, n));
        rest.erase(0, n);
    }
    lines.push_back(rest.substr(0, WRAP_MAX_LINE_CHARS));
    return lines;
}

void DrawWrappedText(float x, float y, const char* text)
{
    const std::vector<std::string> lines = WrapTextLines(text, 0.3f * gScreenWidth, 0.38f, MeasureTextWidth);
    for (size_t i = 0; i < lines.size(); ++i)
        PrintText((int32_t)x, (int32_t)(y - 0.025f * gScreenHeight * i), lines[i].c_str(), 0, 0.38f);
}

void PushMenuOrtho(int32_t w, int32_t h, double nearPlane, double farPlane)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Origin at bottom-left with y up; both matrices are pushed.
    glOrtho(0.0, w, 0.0, h, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void BeginMenuPage(int32_t w, int32_t h)
{
    glBindFramebuffer(GL_FRAMEBUFFER, gMenuFramebuffer);
    // The clear uses alpha 0, so areas the page leaves unpainted have zero alpha in the
    // framebuffer.
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    PushMenuOrtho(w, h, -1000.0, 1000.0);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
}

void EndMenuPageMatrices()
{
    End2D();
    glEnable(GL_DEPTH_TEST);
}

void MenuRowBarSpan(int32_t row, int32_t h, float* y0, float* y1)
{
    *y0 = (0.846f - MENU_ROW_PITCH * row) * h;
    *y1 = (0.89f - MENU_ROW_PITCH * row) * h;
}

void DrawMenuRowBar(int32_t row, int32_t kind, int32_t w, int32_t h)
{
    // MENU_ROW_NONE and lower draw nothing. Option rows also get the arrow half (u 0..0.5) of the
    // second button picture.
    if (kind <= MENU_ROW_NONE)
        return;
    float y0 = 0.0f, y1 = 0.0f;
    MenuRowBarSpan(row, h, &y0, &y1);
    DrawTexturedQuad2D(gTextureIds[TEX_BUTTON], 0.0f, 1.0f, 0.0f, 1.0f, MENU_BAR_LEFT * w, MENU_ARROWS_LEFT * w, y0, y1);
    if (kind == MENU_ROW_OPTION)
        DrawTexturedQuad2D(gTextureIds[TEX_BUTTON2], 0.0f, 0.5f, 0.0f, 1.0f, MENU_ARROWS_LEFT * w, MENU_BAR_RIGHT * w,
                           y0, y1);
}

void DrawMenuRowHighlight(int32_t row, int32_t kind, int32_t zone, int32_t w, int32_t h)
{
    // For row 0, the span is 0.844h to 0.905h. The label zone highlights for any row kind; the
    // arrows use one quarter of the second picture each.
    const float y0 = (0.895f - 0.051f * (row + 1)) * h, y1 = (0.905f - 0.05f * row) * h;
    if (zone == MENU_ZONE_LABEL)
        DrawTexturedQuad2D(gTextureIds[TEX_BUTTON], 0.0f, 1.0f, 0.0f, 1.0f, 0.085f * w, 0.7f * w, y0, y1);
    else if (kind == MENU_ROW_OPTION && zone == MENU_ZONE_LEFT_ARROW)
        DrawTexturedQuad2D(gTextureIds[TEX_BUTTON2], 0.0f, 0.25f, 0.0f, 1.0f, 0.7f * w, 0.775f * w, y0, y1);
    else if (kind == MENU_ROW_OPTION && zone == MENU_ZONE_RIGHT_ARROW)
        DrawTexturedQuad2D(gTextureIds[TEX_BUTTON2], 0.25f, 0.5f, 0.0f, 1.0f, 0.775f * w, 0.85f * w, y0, y1);
}

void PrintMenuRowText(int32_t row, const char* text, int32_t w, int32_t h)
{
    PrintText((int32_t)(0.1f * w), (int32_t)((0.85f - 0.05f * row) * h), text, 0, gMenuTextScale);
}

void DrawMenuStripes(float frameFactor, int32_t w, int32_t h)
{
    const float s = gMenuStripeScroll;
    const uint32_t stripes = gTextureIds[TEX_STRIPES];
    // The second layer scrolls twice as fast in the other direction. The step comes after drawing,
    // so it shows on the next frame.
    DrawTexturedQuad2D(stripes, s, s + 1.0f, 1.0f, 0.0f, 0.0f, (float)w, 0.0f, (float)h);
    DrawTexturedQuad2D(stripes, -2.0f * s, -2.0f * s + 1.0f, 1.0f, 0.0f, 0.0f, (float)w, 0.0f, (float)h);
    StepMenuStripes(frameFactor);
}

void DrawMenuBackground(int32_t w, int32_t h, float frameFactor)
{
    glDisable(GL_DEPTH_TEST);
    // Meets RenderMenuBackdrop's precondition of a pushed orthographic projection and an identity
    // model-view. The clear is transparent black.
    PushMenuOrtho(w, h, -100.0, 10000.0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    RenderMenuBackdrop();
    // Re-enabled so the stripes do not depend on the state the backdrop leaves.
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    DrawMenuStripes(frameFactor, w, h);
}

void DrawMenuBottomLine(int32_t w, int32_t h)
{
    static const char* const kMakerAddress = "rotorfall.example";
    const std::string bottom = MenuText(75) + " " + kMakerAddress + ".";
    // Half the text's width at scale 0.4 is subtracted from the window centre, which centres the
    // line.
    const int32_t width = (int32_t)(0.5 * 0.4 * MeasureTextWidth(bottom.c_str(), 1));
    PrintText((int32_t)(0.5f * w) - width, (int32_t)(0.01f * h), bottom.c_str(), 0, 0.4f);
}

// The same 65-degree frustum as the backdrop. It loads identity rather than pushing, so the
// caller's stack depth is unchanged.
void SetMenuPerspective(int32_t w, int32_t h, float farPlane)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double top = 0.01 * tan(kMenuFieldOfView * M_PI / 360.0);
    const double aspect = h > 0 ? (double)w / h : 1.0;
    glFrustum(-top * aspect, top * aspect, -top, top, 0.01, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void DrawMenuPanel(int32_t w, int32_t h)
{
    glEnable(GL_DEPTH_TEST);
    // Depth is cleared before and after, so the panel neither hides nor is hidden by other 3D
    // drawing.
    glClear(GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glTranslatef(kPanelShiftX, 0.0f, kPanelDepth);
    // With gMenuSwing[0] at 30 at opening, the turn is 1 - 90 = -89 degrees, nearly edge-on. It
    // settles at the 1-degree rest turn.
    glRotatef(gMenuPanelRestTurn - 3.0f * gMenuSwing[0], 0.0f, 1.0f, 0.0f);
    const float k = PanelHalfWidth(w, h);
    DrawTexturedQuad3D(gScreenTexture3, 1.0f, 0.0f, 0.0f, 1.0f, k, -k, -kPanelHalfHeight, kPanelHalfHeight, 0.0f,
                       0.0f);
    glPopMatrix();
    glClear(GL_DEPTH_BUFFER_BIT);
}

void DrawOnCursorSquare(uint32_t texture, int32_t mouseX, int32_t mouseY, int32_t w, int32_t h)
{
    const float side = 0.025f * w;
    // Converts the y-down mouse position to the y-up ortho view; the square, 2.5% of the width,
    // hangs below and right of the cursor.
    const float top = (float)(h - mouseY);
    // The picture upright: its top row at the cursor.
    DrawTexturedQuad2D(texture, 0.0f, 1.0f, 1.0f, 0.0f, (float)mouseX, mouseX + side, top - side, top);
}

void DrawMenuCursor(int32_t mouseX, int32_t mouseY, int32_t w, int32_t h)
{
    DrawOnCursorSquare(gTextureIds[TEX_CURSOR], mouseX, mouseY, w, h);
}

void SelectMenuFont(int32_t slot)
{
    // Slots outside 0..2 are ignored.
    if (slot >= 0 && slot < 3)
        SetTextFont(gMenuFontTextures[slot], slot);
}

void TakeLoadedMenuFonts()
{
    // Copies the loaded font handles, so this must run after the fonts are loaded and before any
    // SelectMenuFont.
    gMenuFontTextures[0] = gFontMenu;
    gMenuFontTextures[1] = gFontScript;
    gMenuFontTextures[2] = gFontMini;
}
