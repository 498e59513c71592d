#pragma once
// The language screen: the languages of "localization/lang.ini" and a back
// row. Choosing a language switches every text and font at once and stores
// the choice; the back row, or Esc over a language, leaves. A pure step over
// injected input plus a draw; RunLanguageScreen is the loop.
#include <cstdint>

#include "side_screen.h"

enum {
    LANGUAGE_BACK_ROW = 15,
    LANGUAGE_ROWS_SHOWN = 15,  // rows 0 to 14; more languages would reach the back row
};

struct LanguageScreenState {
    ScreenRows rows;
    int32_t shown = 0;  // languages listed, at most LANGUAGE_ROWS_SHOWN
};

void OpenLanguageScreen(LanguageScreenState* state, int32_t w, int32_t h);
// One frame's hover and activation; 1 when the player leaves, else 0.
int32_t StepLanguageScreen(LanguageScreenState* state, const ScreenInput& input, float frameFactor);
void DrawLanguageScreen(const LanguageScreenState& state, float frameFactor);
int32_t RunLanguageScreen();
