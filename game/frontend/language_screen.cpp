/*
 * Lists the loaded languages as menu rows and applies one when it is chosen. Open resets the
 * state, activates one row per listed language plus the back row, and starts the menu music. Each
 * frame, Step moves the pointer and reads activation from the given input. Draw then prints the
 * rows from gLanguages. RunLanguageScreen ties Step and Draw to the screen loop through a state
 * they both capture by reference.
 */
#include "language_screen.h"

#include "bitmap_font.h"
#include "language.h"
#include "log.h"
#include "music_cues.h"
#include "screen_size.h"

#include <GL/glew.h>

#include <cstring>
#include <string>

void OpenLanguageScreen(LanguageScreenState* s, int32_t w, int32_t h)
{
    StartMenuMusic();
    *s = LanguageScreenState();
    OpenScreenRows(&s->rows, w, h, false);
    // gLanguageCount is clamped to 0..LANGUAGE_ROWS_SHOWN, so a negative count lists nothing.
    s->shown = gLanguageCount < 0 ? 0 : gLanguageCount > LANGUAGE_ROWS_SHOWN ? LANGUAGE_ROWS_SHOWN : gLanguageCount;
    for (int32_t r = 0; r < s->shown; ++r)
        s->rows.active[r] = true;
    s->rows.active[LANGUAGE_BACK_ROW] = true;
    PlayMenuSound(MenuRotateSound());
}

int32_t StepLanguageScreen(LanguageScreenState* s, const ScreenInput& in, float frameFactor)
{
    ScreenRows& rows = s->rows;
    StepScreenPointer(&rows, in, frameFactor);
    StepScreenHoveredItem(&rows, in.mouseX);

    int32_t result = 0;
    if (TakeScreenActivation(rows, in)) {
        if (rows.item != -1) {
            if (rows.item < s->shown) {
                PlayMenuSound(MenuHitSound());
                // The choice takes effect in this order: set the index, reload every text, store
                // it, and switch back to the menu font the new texts use.
                gLanguage = rows.item;
                gScreenServices.reloadLocalisation();
                SaveLanguage();
                LogTextInt("language changed to", gLanguage);
                SelectMenuFont(0);
            }
            // Esc while a row is activated also leaves. Over a language row this happens after
            // that language has already been applied.
            if (rows.item == s->shown || in.escDown) {
                PlayMenuSound(MenuHitSound());
                result = 1;
            }
        }
    }
    // These three calls run every frame, activated or not, and keep the per-frame bookkeeping in
    // step.
    ReleaseScreenKeyLatches(in);
    StepScreenSwingSecondPass(frameFactor, rows.w);
    EndScreenFrame(&rows);
    return result;
}

void DrawLanguageScreen(const LanguageScreenState& s, float frameFactor)
{
    const int32_t w = s.rows.w, h = s.rows.h;
    BeginMenuPage(w, h);
    DrawScreenRowBars(s.rows);
    SelectMenuFont(0);
    for (int32_t i = 0; i < s.shown; ++i) {
        // strnlen bounds the name by its array, so a name that fills the array without a
        // terminator is still read in bounds.
        std::string name(gLanguages[i].name, strnlen(gLanguages[i].name, sizeof gLanguages[i].name));
        // Trailing line breaks left from the language file would otherwise print as glyphs.
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        PrintMenuRowText(i, name.c_str(), w, h);
    }
    PrintText((int32_t)(0.1f * w), (int32_t)(0.1f * h), MenuText(13).c_str(), 0, gMenuTextScale);
    // Font 1 and opaque white are restored, so later drawing does not inherit this page's font or
    // colour.
    SelectMenuFont(1);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    EndMenuPageMatrices();

    ShowScreenPage(w, h, frameFactor);
    FinishScreenOverlay(s.rows, false);
}

int32_t RunLanguageScreen()
{
    LanguageScreenState state;
    OpenLanguageScreen(&state, gScreenWidth, gScreenHeight);
    return RunScreenLoop([&](const ScreenInput& in, float ff) { return StepLanguageScreen(&state, in, ff); },
                         [&](float ff) { DrawLanguageScreen(state, ff); });
}
