#pragma once
// The credits screen: the credits table scrolling up the turned page, fading
// in at the bottom and out at the top, until the line with the end mark
// stands fully in view. A back row leaves; Esc leaves from anywhere. A pure
// step over injected input plus a draw; RunCreditsScreen is the loop.
#include <cstdint>

#include "credits.h"
#include "side_screen.h"

enum { CREDITS_BACK_ROW = 15 };

extern float gCreditsScroll;    // the scroll clock: + frame factor a frame until stopped
extern bool gCreditsStopped;    // the end-marked line has come into full view

struct CreditsScreenState {
    ScreenRows rows;
};

// Entry: scroll 0, not stopped, the menu tune if it is not playing, the back
// row active, the page swinging in.
void OpenCreditsScreen(CreditsScreenState* state, int32_t w, int32_t h);
// One frame's hover, activation and swing; 1 when the player leaves, else 0.
int32_t StepCreditsScreen(CreditsScreenState* state, const ScreenInput& input, float frameFactor);
// The scroll's step at the end of a frame: it stops once the table says so.
void StepCreditsScroll(const CreditsLine lines[CREDITS_LINE_COUNT], float frameFactor, int32_t w, int32_t h);

void DrawCreditsScreen(const CreditsScreenState& state, float frameFactor);
int32_t RunCreditsScreen();
