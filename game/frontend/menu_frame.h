#pragma once
// The front-end frame shared by the menu and the profile, language and
// credits screens: the page drawn off-screen, the backdrop, two scrolling
// stripe layers, the page on a quad turned about the vertical axis and the
// cursor. Rows are hit-tested against their outlines on the page at rest,
// projected through the same view the panel is drawn with. 2D layouts are fractions of the window width w and
// height h; drawing is y up, the cursor y down.
#include <cstdint>
#include <string>
#include <vector>

#include "vek_sound.h"

enum {
    MENU_ROW_COUNT = 20,
    // Horizontal zones of a row, from the cursor x.
    MENU_ZONE_OUTSIDE = 0,
    MENU_ZONE_LABEL = -1,
    MENU_ZONE_LEFT_ARROW = 1,
    MENU_ZONE_RIGHT_ARROW = 2,
    // Row kinds.
    MENU_ROW_NONE = 0,
    MENU_ROW_BUTTON = 1,
    MENU_ROW_OPTION = 2,
};

extern float gMenuSwing[3];       // the page turns in with the first, later elements slide with the others
extern float gMenuStripeScroll;   // texture offset of the stripe layers, 0..1
extern const float gMenuTextScale;
extern const float gMenuPanelRestTurn;  // degrees about the vertical axis once swung in

// Page layout, fractions of the page width: a row's bar from the left edge to
// the arrow field, the field's two halves, its right edge; a row's pitch band
// from its top (a fraction of the height, y up) downwards.
constexpr float MENU_BAR_LEFT = 0.085f, MENU_ARROWS_LEFT = 0.7f, MENU_ARROWS_MIDDLE = 0.775f,
                MENU_BAR_RIGHT = 0.85f;
constexpr float MENU_ROW_PITCH_TOP = 0.893f, MENU_ROW_PITCH = 0.05f;
extern uint8_t gMenuLeftLatch, gMenuRightLatch;

// A row's quadrilateral in window coordinates (y down): top left, top right,
// bottom right, bottom left.
struct MenuRowOutline {
    float x[4];
    float y[4];
};

// The item of a row among the active rows: those from row 0 up to it, minus
// 1; -1 for an inactive row or none.
int32_t ItemOfActiveRow(const bool active[MENU_ROW_COUNT], int32_t row);
// Window point (y down) of a page point (pixels, y up) on the panel at rest.
void ProjectMenuPagePoint(int32_t w, int32_t h, float px, float py, float* wx, float* wy);
// Window x of the page's vertical line at a fraction of its width.
float MenuPanelX(int32_t w, int32_t h, float pageFraction);
// The 20 outlines of a w x h window.
void ComputeMenuRowOutlines(int32_t w, int32_t h, MenuRowOutline out[MENU_ROW_COUNT]);
// Inside or on an edge.
bool MenuOutlineContains(const MenuRowOutline& outline, float x, float y);
// The highest row whose outline holds the cursor, -1 outside the row band
// (the outlines' left and right edges, both exclusive) or when none holds it.
int32_t FindMenuRow(const MenuRowOutline outlines[MENU_ROW_COUNT], int32_t mouseX, int32_t mouseY);
// MENU_ZONE_LABEL left of the arrow field, then the left and right arrows,
// MENU_ZONE_OUTSIDE beyond the field, at their places on screen.
int32_t MenuZoneAt(int32_t w, int32_t h, int32_t mouseX);

// Swing values back to 30, 20, 20: the page turns in again.
void ResetMenuSwing();
// One frame of the swing-in decay.
void StepMenuSwing(float frameFactor, int32_t w);
// One frame of the stripes' scroll.
void StepMenuStripes(float frameFactor);
// The front-end screens' frame timing: the rate joins the 20-frame ring and
// gFrameFactor becomes 60 / the mean, without the game loop's clamp.
void StepMenuFrameRate(float fps);

// Menu sounds (effect slots 9 to 11): the hovered item changes, a page swings
// in, an item acts or a value changes; played through gSoundLayer.
VEK_Sound* MenuOptionSound();
VEK_Sound* MenuRotateSound();
VEK_Sound* MenuHitSound();
void PlayMenuSound(VEK_Sound* sound);

// Menu text n (second block of "menu.gam"), menu word n (first block) and
// key text n ("keys.gam"), without their line ends; empty when missing.
std::string MenuText(int32_t n);
std::string MenuWord(int32_t n);
std::string KeyText(int32_t n);
// Third-block and fourth-block line n (the statistics and the data sheet).
std::string StatsText(int32_t n);
std::string SheetText(int32_t n);

// The greedy word wrap of captions: lines whose width x scale stays below
// wrapWidth, cut at the last blank that fits. A word too long for a line is
// cut where it stops fitting; at most 20 lines of 79 characters from at most
// 511 characters, so every text ends.
typedef double (*TextMeasure)(const char* text, int32_t fontSlot);
std::vector<std::string> WrapTextLines(const char* text, float wrapWidth, float scale, TextMeasure measure);
// Draws a caption wrapped to 0.3 w at scale 0.38, lines 0.025 h apart
// downwards from (x, y), measured with font 0, in the selected font.
void DrawWrappedText(float x, float y, const char* text);

// The font textures by slot (0 menu, 1 script, 2 mini), given by start-up
// once the fonts are loaded, and the selection of one.
extern uint32_t gMenuFontTextures[3];
void SelectMenuFont(int32_t slot);
// The slots take the fonts the language has loaded (start-up, a new language).
void TakeLoadedMenuFonts();

// ---- drawing (the page's 2D view is set) ----
// Pushes an orthographic 0..w x 0..h projection with the given depth range
// and an identity model-view (End2D pops both).
void PushMenuOrtho(int32_t w, int32_t h, double nearPlane, double farPlane);
// Binds gMenuFramebuffer, clears it to transparent white and sets the page's
// 2D view with blending and the alpha test on; EndMenuPage restores the
// matrices and binds the default framebuffer.
void BeginMenuPage(int32_t w, int32_t h);
void EndMenuPageMatrices();
// A row's bar on the page: bottom and top, pixels, y up.
void MenuRowBarSpan(int32_t row, int32_t h, float* y0, float* y1);
// A row's bar and, for an option row, its arrow field, in the current colour.
void DrawMenuRowBar(int32_t row, int32_t kind, int32_t w, int32_t h);
// The green highlight of a hovered row: the bar in the label zone, an arrow
// half of an option row right of it.
void DrawMenuRowHighlight(int32_t row, int32_t kind, int32_t zone, int32_t w, int32_t h);
// Text at a row's caption place.
void PrintMenuRowText(int32_t row, const char* text, int32_t w, int32_t h);
// The two stripe layers over the whole window, then the scroll steps.
void DrawMenuStripes(float frameFactor, int32_t w, int32_t h);
// The window behind the page: an orthographic w x h view pushed (End2D pops
// it), cleared, the backdrop, then the stripes with their scroll step.
void DrawMenuBackground(int32_t w, int32_t h, float frameFactor);
// The bottom line: menu text 75 and the maker's web address, centred at the
// foot of the window at scale 0.4 in the selected font (slot 1 measures it).
void DrawMenuBottomLine(int32_t w, int32_t h);
// The page texture on the turned quad in the menu's 3D view.
void DrawMenuPanel(int32_t w, int32_t h);
// The cursor picture, its top left corner at the cursor.
void DrawMenuCursor(int32_t mouseX, int32_t mouseY, int32_t w, int32_t h);
// Another picture on the cursor's square (the busy mark).
void DrawOnCursorSquare(uint32_t texture, int32_t mouseX, int32_t mouseY, int32_t w, int32_t h);
// The menu's perspective: 65 degrees vertically, the window's aspect.
void SetMenuPerspective(int32_t w, int32_t h, float farPlane);
