// The menu's drawing and its blocking loop.
#include "menu.h"
#include "screen_fade.h"

#include "day_lighting.h"
#include "bitmap_font.h"
#include "camera_state.h"
#include "dev_mode.h"
#include "frame_rate.h"
#include "frame_timer.h"
#include "input_manager.h"
#include "key_latches.h"
#include "menu_backdrop.h"
#include "music_cues.h"
#include "profile.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "vek_hooks.h"
#include "vek_keys.h"
#include "vek_utils.h"
#include "vek_window.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

// Polled on every loop pass right after the input poll; when it is set and answers true, the menu
// stops its music and RunMenu returns true at once, without saving statistics or drawing another
// frame.
MenuQuitRequestSeam gMenuQuitRequestSeam;

namespace {

// Renders the page into the off-screen framebuffer in three layers (row bars at 0.75 alpha, the
// hovered row's green highlight, then the captions) and leaves the default framebuffer bound for
// the window passes that follow.
void DrawPage(const MenuState& s)
{
    const int32_t w = s.w, h = s.h;
    BeginMenuPage(w, h);
    glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
    for (int32_t row = 0; row < MENU_ROW_COUNT; ++row) {
        // Row 2 of the main page gets no bar outside a game; the highlight test below repeats this
        // condition so that a hovered hidden row is not lit either.
        if (s.page == MENU_PAGE_MAIN && row == 2 && !s.inGame)
            continue;
        DrawMenuRowBar(row, MenuRowKind(s.page, row), w, h);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const int32_t kind = MenuRowKind(s.page, s.row);
    // The highlight needs a hovered row (s.row is -1 for none) whose kind is not MENU_ROW_NONE.
    if (s.row >= 0 && kind > MENU_ROW_NONE && !(s.page == MENU_PAGE_MAIN && s.row == 2 && !s.inGame)) {
        glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
        DrawMenuRowHighlight(s.row, kind, s.zone, w, h);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    for (int32_t row = 0; row < MENU_ROW_COUNT; ++row) {
        bool waiting = false;
        const std::string text = MenuRowCaption(s, row, &waiting);
        if (text.empty())
            continue;
        // A caption flagged as waiting is drawn yellow-green. The colour goes back to white after
        // every caption so that the tint does not carry over to the next row.
        if (waiting)
            glColor4f(0.75f, 1.0f, 0.0f, 1.0f);
        PrintMenuRowText(row, text.c_str(), w, h);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    EndMenuPageMatrices();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Takes one snapshot of the frame's input. The key codes are the virtual keys for the left mouse
// button (1), Enter (13), Esc (27) and the left (37) and right (39) arrows.
MenuInput ReadMenuInput()
{
    MenuInput in;
    VEK_GetMousePos(&in.mouseX, &in.mouseY);
    in.mouseDown = VEK_IsKeyDown(1) != 0;
    in.enterDown = VEK_IsKeyDown(13) != 0;
    in.escDown = VEK_IsKeyDown(27) != 0;
    in.leftDown = VEK_IsKeyDown(37) != 0;
    in.rightDown = VEK_IsKeyDown(39) != 0;
    in.bindingInput = GetPressedInputForBinding();
    return in;
}

// Clearing and swapping twice blanks both buffers of the double-buffered window, so no menu
// picture is left in either one when the caller moves on.
void ClearAndSwapTwice()
{
    for (int i = 0; i < 2; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        VEK_SwapGLBuffers();
    }
}

// A screen without a seam reports result 1.
int32_t RunScreen(MenuScreenSeam seam) { return seam ? seam() : 1; }

}  // namespace

// The page must be rendered first, because DrawMenuPanel textures its quad with it. The backdrop,
// hint and bottom line then share one 2D view, and the panel follows in 3D. The profile name,
// debug lines and cursor come last, before the finished window is copied into gScreenTexture9.
void DrawMenuFrame(const MenuState& s, float frameFactor)
{
    const int32_t w = s.w, h = s.h;
    DrawPage(s);

    DrawMenuBackground(w, h, frameFactor);

    glColor4f(1.0f, 1.0f, 1.0f, gMenuHintAlpha);
    SelectMenuFont(1);
    DrawWrappedText(0.725f * w, 0.2f * h, MenuText(22).c_str());
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawMenuBottomLine(w, h);
    End2D();

    // The panel in the menu's 3D view.
    DrawMenuPanel(w, h);

    SelectMenuFont(1);
    Begin2D((float)w, (float)h);
    glDisable(GL_DEPTH_TEST);
    if (gProfile >= 0 && gProfile < PROFILE_COUNT) {
        char name[PROFILE_NAME_SIZE + 1] = {};
        // "%.*s" limits the copy to PROFILE_NAME_SIZE characters, so the name is terminated even
        // if the stored one is not.
        snprintf(name, sizeof name, "%.*s", PROFILE_NAME_SIZE, gProfileNames[gProfile]);
        // Clear of the arrow field's right end, wherever the panel shows it.
        const float left = std::max(0.715f * w, MenuPanelX(w, h, MENU_BAR_RIGHT) + 0.01f * w);
        // The swing pushes the name right while the page turns in. At gMenuSwing[2] = 20 the
        // offset is 0.2 × 20 = 4 window widths, far off-screen, and it shrinks to nothing as the
        // swing decays to 0.
        PrintText((int32_t)(left + 0.2f * w * gMenuSwing[2]), (int32_t)(0.7f * h), name, 0, 1.0f);
    }
    SelectMenuFont(0);
    if (gShowDebugInfo && gDevMode) {
        char line[128];
        snprintf(line, sizeof line, "FPS: %.1f    %d", gFpsAverage, gPostEffectLevel);
        PrintText((int32_t)(0.7f * w), (int32_t)(0.55f * h), line, 0, 0.3f);
        snprintf(line, sizeof line, "BLE: %d  %d  %d", gDevTuneValues[0], gDevTuneValues[1], gDrawRange);
        PrintText((int32_t)(0.7f * w), (int32_t)(0.5f * h), line, 0, 0.3f);
    }
    int32_t mouseX = 0, mouseY = 0;
    VEK_GetMousePos(&mouseX, &mouseY);
    DrawMenuCursor(mouseX, mouseY, w, h);

    // The copy is taken while the window holds the complete frame, cursor included; the resume
    // fade starts from this texture.
    glBindTexture(GL_TEXTURE_2D, gScreenTexture9);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    End2D();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
}

// Returns false when a flight resumes or starts. Returns true when a screen's result ends the
// menu, on a quit request, or on quit when the exit returns. Statistics are saved first.
bool RunMenu(bool inGame)
{
    SaveStats(gProfile);
    const int32_t w = gScreenWidth, h = gScreenHeight;
    SetMenuPerspective(w, h, 1000.0f);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    MenuState state;
    OpenMenuState(&state, inGame, w, h, VEK_IsKeyDown(1) != 0);
    OpenMenuSounds();
    // The menu looks from heading and pitch 0; the flight it interrupts gets
    // its own back on resuming, since the walking look takes the camera's
    // angles as its own and would otherwise face north after every menu.
    const float flightHeading = gCamera.heading, flightPitch = gCamera.pitch;
    gCamera.heading = 0.0f;
    gCamera.pitch = 0.0f;
    glCullFace(GL_FRONT);
    const float light[4] = {13000.0f, 8000.0f, 13000.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    SelectMenuFont(0);

    for (;;) {
        // The frame rate is stepped before the input poll, so gFrameFactor is current for both the
        // step and the drawing of this pass.
        StepMenuFrameRate(VEK_StepFrameTimer());
        PollInput();
        if (gMenuQuitRequestSeam && gMenuQuitRequestSeam()) {
            StopMenuMusic();
            return true;
        }
        const MenuOutcome outcome = StepMenuFrame(&state, ReadMenuInput(), gFrameFactor);
        switch (outcome) {
        case MENU_RESUME:
            gCamera.heading = flightHeading;
            gCamera.pitch = flightPitch;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            SelectMenuFont(1);
            ResumeFlightSounds();
            // The flight fades in from the menu's last picture, as after a
            // flight start; action 7 then marks the first frame back.
            StartScreenFadeBack(gScreenTexture9, 7);
            VEK_SwapGLBuffers();
            return false;
        case MENU_START_FLIGHT:
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // If the flight start does not finish, the loop goes on in the menu, and the menu's
            // perspective is set again before drawing.
            if (FinishFlightStart(&state, gMenuFlightStartSeam && gMenuFlightStartSeam()))
                return false;
            SetMenuPerspective(w, h, 1000.0f);
            break;
        case MENU_OPEN_PROFILES:
        case MENU_OPEN_LANGUAGE:
        case MENU_OPEN_CREDITS: {
            SelectMenuFont(1);
            SaveStats(gProfile);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            const int32_t result = RunScreen(outcome == MENU_OPEN_PROFILES   ? gRunProfileScreenSeam
                                             : outcome == MENU_OPEN_LANGUAGE ? gRunLanguageScreenSeam
                                                                             : gRunCreditsScreenSeam);
            // The language screen also saves statistics after it returns, in addition to the save
            // before it opened.
            if (outcome == MENU_OPEN_LANGUAGE)
                SaveStats(gProfile);
            if (FinishMenuScreen(&state, outcome, result)) {
                ClearAndSwapTwice();
                SaveStats(gProfile);
                return true;
            }
            SetMenuPerspective(w, h, 1000.0f);
            SelectMenuFont(0);
            break;
        }
        case MENU_QUIT_GAME:
            StopMenuMusic();
            ClearAndSwapTwice();
            SaveStats(gProfile);
            if (gMenuShutdownSeam)
                gMenuShutdownSeam();
            VEK_Exit(0);
            return true;  // only when the exit was replaced
        case MENU_GO_ON:
            break;
        }
        if (gDevMode)
            StepDevTuneKeys(VEK_IsKeyDown);
        DrawMenuFrame(state, gFrameFactor);
        // Sleeps for one millisecond on every pass before the swap.
        VEK_SleepMs(1);
        VEK_SwapGLBuffers();
    }
}
