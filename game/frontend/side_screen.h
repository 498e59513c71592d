#pragma once
// What the profile, language and credits screens share beyond the menu's
// frame: their input of one frame, the rows they make active, the hovered
// row and item, the click edge with its held-since-entry rule, and the last
// part of their drawing (backdrop, stripes, turned page, pointer).
#include <cstdint>
#include <functional>

#include "menu_frame.h"

// The heavy calls the screens make, replaceable by a test without a window:
// the reload of every localised text and font (the menu's font slots follow)
// and the menu helicopter's load.
struct ScreenServices {
    void (*reloadLocalisation)();
    void (*loadMenuHelicopter)(int32_t number, uint8_t reload);
};
extern ScreenServices gScreenServices;
extern const ScreenServices kProgramScreenServices;

// One frame's input, the cursor in window coordinates (y down). typed holds
// the character codes typed during the frame.
struct ScreenInput {
    int32_t mouseX = 0, mouseY = 0;
    bool mouseDown = false, enterDown = false, escDown = false;
    bool typed[256] = {};
};
// The window's input of this frame.
ScreenInput ReadScreenInput();

struct ScreenRows {
    int32_t w = 0, h = 0;
    MenuRowOutline outlines[MENU_ROW_COUNT];
    bool active[MENU_ROW_COUNT] = {};
    int32_t mouseX = 0, mouseY = 0;  // the cursor of this frame
    int32_t row = -1;                // hovered row, -1 when none
    int32_t item = -1, prevItem = 0;
    bool clickLatch = false;
    bool heldSinceEntry = true;  // the left button has not been up since the screen began
    bool clicked = false;        // a click edge this frame
};

// The outlines of a w x h window, no row active, nothing hovered.
void OpenScreenRows(ScreenRows* rows, int32_t w, int32_t h, bool clickLatch);
// The start of a frame: the swing's first decay pass, the cursor, the click
// edge and the hovered row.
void StepScreenPointer(ScreenRows* rows, const ScreenInput& input, float frameFactor);
// The click edge: clicked when the button goes down with the latch clear; a
// button that is up clears the latch and the held-since-entry flag.
void StepScreenClick(ScreenRows* rows, bool mouseDown);
// The hovered row for the cursor (-1 outside the row band or off every row).
void FindScreenRow(ScreenRows* rows, int32_t mouseX, int32_t mouseY);
// The item of a row: the active rows from row 0 up to it, minus 1; -1 for an
// inactive row or none.
int32_t ScreenItemOfRow(const ScreenRows& rows, int32_t row);
// The hovered item of the language and credits screens: only with the
// cursor between the panel's left edge and the button area; a new item plays
// the option sound.
void StepScreenHoveredItem(ScreenRows* rows, int32_t mouseX);
// Their activation: with the button released once since entry, Enter or Esc
// pressed with its latch clear, or a click left of the click limit. Both
// latches are then set.
bool TakeScreenActivation(const ScreenRows& rows, const ScreenInput& input);
// Keys that are up clear their latches.
void ReleaseScreenKeyLatches(const ScreenInput& input);
// The end of a frame: the latch stays set while the button has been held
// since entry, and the item is remembered.
void EndScreenFrame(ScreenRows* rows);

// Screen-space x limits of the rows, where the panel shows them.
int32_t PanelLeftEdge(int32_t w, int32_t h);    // the bars' left end
int32_t ButtonAreaStart(int32_t w, int32_t h);  // the button field's left end
int32_t OuterAreaStart(int32_t w, int32_t h);   // its middle
int32_t PanelRightEdge(int32_t w, int32_t h);   // the bars' right end
int32_t ClickLimit(int32_t w);                  // 974 w / 1280

// The second pass of the swing-in decay these screens run after drawing.
void StepScreenSwingSecondPass(float frameFactor, int32_t w);

// The blocking loop of a screen in the menu's perspective: frame timing,
// input and a step each frame; a step's result other than 0 ends the loop
// and is returned, else the frame is drawn, and the loop sleeps and swaps.
int32_t RunScreenLoop(const std::function<int32_t(const ScreenInput&, float)>& step,
                      const std::function<void(float)>& draw);

// ---- drawing ----
// Bars of the active rows at 0.75 alpha, and the green highlight of the
// hovered active row while the cursor is left of the button area.
void DrawScreenRowBars(const ScreenRows& rows);
// The page in gMenuFramebuffer is done: the backdrop and stripes fill the
// window, the page is shown turned, and a 2D view of the window is pushed
// for the flat overlays (PopScreenOverlay pops it).
void ShowScreenPage(int32_t w, int32_t h, float frameFactor);
void PopScreenOverlay();
// The overlay's end: the cursor, the bottom line when asked, then the pop.
void FinishScreenOverlay(const ScreenRows& rows, bool bottomLine);
