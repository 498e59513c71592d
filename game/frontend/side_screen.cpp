/*
 * Holds the per-frame machinery the side screens share: one frame's input, the click edge and the
 * global Enter/Esc latches, the hovered row and item, the blocking loop, and the last drawing
 * passes. StepScreenPointer opens a frame and EndScreenFrame closes it, and prevItem and the latch
 * carry from one frame to the next. ShowScreenPage pushes a 2D view that PopScreenOverlay, or
 * FinishScreenOverlay through it, pops.
 */
#include "side_screen.h"

#include "day_lighting.h"
#include "frame_timer.h"
#include "input_manager.h"
#include "key_latches.h"
#include "localisation.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "settings.h"
#include "start_textures.h"
#include "vehicle_def.h"
#include "vek_keys.h"
#include "vek_utils.h"
#include "vek_window.h"

#include <GL/glew.h>

namespace {

// The fonts of a language met for the first time measure their glyphs by
// drawing them blended and reading the alpha back: they get the page's
// framebuffer and a 2D view of it, so nothing reaches the window.
void ReloadLanguageAndFonts()
{
    glBindFramebuffer(GL_FRAMEBUFFER, gMenuFramebuffer);
    glViewport(0, 0, gScreenWidth, gScreenHeight);
    glDisable(GL_DEPTH_TEST);
    PushMenuOrtho(gScreenWidth, gScreenHeight, -1.0, 1.0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glAlphaFunc(GL_GREATER, 0);
    glEnable(GL_ALPHA_TEST);
    ReloadLocalisation();
    // The ortho view is popped and the window framebuffer is bound again before the fonts are
    // taken, and depth testing is restored for later 3D drawing.
    End2D();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_DEPTH_TEST);
    TakeLoadedMenuFonts();
}

}  // namespace

// Kept const so that a test which swaps gScreenServices can restore the program's own calls.
const ScreenServices kProgramScreenServices = {ReloadLanguageAndFonts, LoadMenuHelicopter};
ScreenServices gScreenServices = kProgramScreenServices;

ScreenInput ReadScreenInput()
{
    ScreenInput in;
    VEK_GetMousePos(&in.mouseX, &in.mouseY);
    in.mouseDown = VEK_IsKeyDown(1) != 0;
    in.enterDown = VEK_IsKeyDown(13) != 0;
    in.escDown = VEK_IsKeyDown(27) != 0;
    // All 256 character codes are polled every frame, so typed holds only this frame's characters.
    for (int32_t c = 0; c < 256; ++c)
        in.typed[c] = VEK_WasCharTyped(c) != 0;
    return in;
}

void OpenScreenRows(ScreenRows* rows, int32_t w, int32_t h, bool clickLatch)
{
    *rows = ScreenRows();
    rows->w = w;
    rows->h = h;
    rows->clickLatch = clickLatch;
    ComputeMenuRowOutlines(w, h, rows->outlines);
}

void StepScreenPointer(ScreenRows* rows, const ScreenInput& in, float frameFactor)
{
    StepMenuSwing(frameFactor, rows->w);
    rows->mouseX = in.mouseX;
    rows->mouseY = in.mouseY;
    // The click edge is taken before the row lookup, and both use this frame's cursor.
    StepScreenClick(rows, in.mouseDown);
    FindScreenRow(rows, in.mouseX, in.mouseY);
}

void StepScreenClick(ScreenRows* rows, bool mouseDown)
{
    rows->clicked = false;
    // A button held for three frames gives clicked only on the first one, because the latch stays
    // set until the button is seen up.
    if (mouseDown && !rows->clickLatch) {
        rows->clickLatch = true;
        rows->clicked = true;
    }
    if (!mouseDown) {
        rows->clickLatch = false;
        // Only a release clears heldSinceEntry; until then TakeScreenActivation refuses every
        // activation and EndScreenFrame keeps the latch set.
        rows->heldSinceEntry = false;
    }
}

void FindScreenRow(ScreenRows* rows, int32_t mouseX, int32_t mouseY)
{
    rows->row = FindMenuRow(rows->outlines, mouseX, mouseY);
}

int32_t ScreenItemOfRow(const ScreenRows& rows, int32_t row) { return ItemOfActiveRow(rows.active, row); }

void StepScreenHoveredItem(ScreenRows* rows, int32_t mouseX)
{
    rows->item = -1;
    // The bounds are strict, so a cursor exactly on the panel's left edge or at the button area's
    // start hovers no item.
    if (mouseX > PanelLeftEdge(rows->w, rows->h) && mouseX < ButtonAreaStart(rows->w, rows->h))
        rows->item = ScreenItemOfRow(*rows, rows->row);
    // The sound plays only on a change to a real item, and leaving to -1 is silent. prevItem
    // changes only in EndScreenFrame, so without that call the sound would repeat every frame.
    if (rows->item != rows->prevItem && rows->item != -1)
        PlayMenuSound(MenuOptionSound());
}

bool TakeScreenActivation(const ScreenRows& rows, const ScreenInput& in)
{
    if (rows.heldSinceEntry)
        return false;
    // A click counts only left of ClickLimit: x below 974 at 1280 wide, or below 1461 at 1920
    // wide. Enter and Esc count only with their latches clear.
    if (!((in.enterDown && !gEnterLatch) || (rows.clicked && in.mouseX < ClickLimit(rows.w)) ||
          (in.escDown && !gEscLatch)))
        return false;
    // Both latches are set whatever triggered the activation, so a key still held does not fire
    // again until ReleaseScreenKeyLatches sees it up.
    gEnterLatch = 1;
    gEscLatch = 1;
    return true;
}

void ReleaseScreenKeyLatches(const ScreenInput& in)
{
    if (!in.escDown)
        gEscLatch = 0;
    if (!in.enterDown)
        gEnterLatch = 0;
}

int32_t RunScreenLoop(const std::function<int32_t(const ScreenInput&, float)>& step,
                      const std::function<void(float)>& draw)
{
    // The perspective and front-face culling are set once, before the first frame.
    SetMenuPerspective(gScreenWidth, gScreenHeight, 1000.0f);
    glCullFace(GL_FRONT);
    for (;;) {
        StepMenuFrameRate(VEK_StepFrameTimer());
        PollInput();
        // The step runs before the draw, so a non-zero result returns without drawing or swapping
        // that frame.
        const int32_t result = step(ReadScreenInput(), gFrameFactor);
        if (result != 0)
            return result;
        draw(gFrameFactor);
        VEK_SleepMs(1);
        VEK_SwapGLBuffers();
    }
}

void EndScreenFrame(ScreenRows* rows)
{
    // While the button has been held since entry, the latch is forced on so that StepScreenClick
    // cannot report an edge for it.
    if (rows->heldSinceEntry)
        rows->clickLatch = true;
    rows->prevItem = rows->item;
}

int32_t PanelLeftEdge(int32_t w, int32_t h) { return (int32_t)MenuPanelX(w, h, MENU_BAR_LEFT); }
int32_t ButtonAreaStart(int32_t w, int32_t h) { return (int32_t)MenuPanelX(w, h, MENU_ARROWS_LEFT); }
int32_t OuterAreaStart(int32_t w, int32_t h) { return (int32_t)MenuPanelX(w, h, MENU_ARROWS_MIDDLE); }
int32_t PanelRightEdge(int32_t w, int32_t h) { return (int32_t)MenuPanelX(w, h, MENU_BAR_RIGHT); }
// Integer scaling against a 1280-wide reference: at 800 wide, 800 * 974 / 1280 = 608.75 truncates
// to 608.
int32_t ClickLimit(int32_t w) { return w * 974 / 1280; }

void StepScreenSwingSecondPass(float frameFactor, int32_t w)
{
    // At 1280 wide with a frame factor of 1 the swing is multiplied by 0.9, and wider windows
    // decay it faster.
    gMenuSwing[0] *= 1.0f - 0.1f * (w / 1280.0f) * frameFactor;
}

void DrawScreenRowBars(const ScreenRows& rows)
{
    glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
    for (int32_t r = 0; r < MENU_ROW_COUNT; ++r)
        if (rows.active[r])
            DrawMenuRowBar(r, MENU_ROW_BUTTON, rows.w, rows.h);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The row is checked to be non-negative before active is indexed, and the highlight also needs
    // the cursor left of the button area.
    if (rows.row >= 0 && rows.active[rows.row] && rows.mouseX < ButtonAreaStart(rows.w, rows.h)) {
        glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
        DrawMenuRowHighlight(rows.row, MENU_ROW_BUTTON, MENU_ZONE_LABEL, rows.w, rows.h);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void ShowScreenPage(int32_t w, int32_t h, float frameFactor)
{
    // The window framebuffer is bound first, so the backdrop and the turned page land on screen
    // and not on the page texture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawMenuBackground(w, h, frameFactor);
    End2D();
    glViewport(0, 0, w, h);
    DrawMenuPanel(w, h);
    glDisable(GL_DEPTH_TEST);
    // The depth test disabled above and this ortho push are both undone by PopScreenOverlay.
    PushMenuOrtho(w, h, -1.0, 1.0);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
}

void PopScreenOverlay()
{
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    End2D();
    glEnable(GL_DEPTH_TEST);
}

void FinishScreenOverlay(const ScreenRows& rows, bool bottomLine)
{
    DrawMenuCursor(rows.mouseX, rows.mouseY, rows.w, rows.h);
    if (bottomLine) {
        // The bottom line draws in font 1, and font 0 is selected again for any later text.
        SelectMenuFont(1);
        DrawMenuBottomLine(rows.w, rows.h);
        SelectMenuFont(0);
    }
    PopScreenOverlay();
}
