#include "language_screen.h"

#include "bitmap_font.h"
#include "day_lighting.h"
#include "frame_rate.h"
#include "frame_timer.h"
#include "input_manager.h"
#include "key_latches.h"
#include "language.h"
#include "log.h"
#include "music_cues.h"
#include "screen_size.h"
#include "vek_utils.h"
#include "vek_window.h"

#include <GL/glew.h>

#include <string>

void OpenLanguageScreen(LanguageScreenState* s, int32_t w, int32_t h)
{
    StartMenuMusic();
    *s = LanguageScreenState();
    OpenScreenRows(&s->rows, w, h, false);
    s->shown = gLanguageCount < 0 ? 0 : gLanguageCount > LANGUAGE_ROWS_SHOWN ? LANGUAGE_ROWS_SHOWN : gLanguageCount;
    for (int32_t r = 0; r < s->shown; ++r)
        s->rows.active[r] = true;
    s->rows.active[LANGUAGE_BACK_ROW] = true;
    PlayMenuSound(MenuRotateSound());
}

int32_t StepLanguageScreen(LanguageScreenState* s, const ScreenInput& in, float frameFactor)
{
    ScreenRows& rows = s->rows;
    StepMenuSwing(frameFactor, rows.w);
    s->mouseX = in.mouseX;
    s->mouseY = in.mouseY;
    StepScreenClick(&rows, in.mouseDown);
    FindScreenRow(&rows, in.mouseX, in.mouseY);
    rows.item = -1;
    if (in.mouseX > PanelLeftEdge(rows.w) && in.mouseX < ButtonAreaStart(rows.w))
        rows.item = ScreenItemOfRow(rows, rows.row);
    if (rows.item != rows.prevItem && rows.item != -1)
        PlayMenuSound(MenuOptionSound());

    int32_t result = 0;
    if (!rows.heldSinceEntry &&
        ((in.enterDown && !gEnterLatch) || (rows.clicked && in.mouseX < ClickLimit(rows.w)) ||
         (in.escDown && !gEscLatch))) {
        gEnterLatch = 1;
        gEscLatch = 1;
        if (rows.item != -1) {
            if (rows.item < s->shown) {
                PlayMenuSound(MenuHitSound());
                gLanguage = rows.item;
                gScreenServices.reloadLocalisation();
                SaveLanguage();
                LogTextInt("language changed to", gLanguage);
                SelectMenuFont(0);
            }
            if (rows.item == s->shown || in.escDown) {
                PlayMenuSound(MenuHitSound());
                result = 1;
            }
        }
    }
    if (!in.escDown)
        gEscLatch = 0;
    if (!in.enterDown)
        gEnterLatch = 0;
    StepScreenSwingSecondPass(frameFactor, rows.w);
    EndScreenFrame(&rows);
    return result;
}

void DrawLanguageScreen(const LanguageScreenState& s, float frameFactor)
{
    const int32_t w = s.rows.w, h = s.rows.h;
    BeginMenuPage(w, h);
    DrawScreenRowBars(s.rows, s.mouseX);
    SelectMenuFont(0);
    for (int32_t i = 0; i < s.shown; ++i) {
        std::string name(gLanguages[i].name, strnlen(gLanguages[i].name, sizeof gLanguages[i].name));
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        PrintMenuRowText(i, name.c_str(), w, h);
    }
    PrintText((int32_t)(0.1f * w), (int32_t)(0.1f * h), MenuText(13).c_str(), 0, gMenuTextScale);
    SelectMenuFont(1);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    EndMenuPageMatrices();

    ShowScreenPage(w, h, frameFactor);
    DrawMenuCursor(s.mouseX, s.mouseY, w, h);
    PopScreenOverlay();
}

int32_t RunLanguageScreen()
{
    const int32_t w = gScreenWidth, h = gScreenHeight;
    LanguageScreenState state;
    OpenLanguageScreen(&state, w, h);
    SetMenuPerspective(w, h, 1000.0f);
    glCullFace(GL_FRONT);
    for (;;) {
        StepMenuFrameRate(VEK_StepFrameTimer());
        PollInput();
        const int32_t result = StepLanguageScreen(&state, ReadScreenInput(), gFrameFactor);
        if (result != 0)
            return result;
        DrawLanguageScreen(state, gFrameFactor);
        VEK_SleepMs(1);
        VEK_SwapGLBuffers();
    }
}
