#include "screen_fade.h"

ScreenFade gScreenFade = {0, 0, 0.0f, 0.05f, 0, 0};
int32_t gFadeTargetIndex = -1;
