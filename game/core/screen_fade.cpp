/*
 * The shared fade state, idle at start, and a test that is false for actions 1, 2 and 14 to 17.
 */
#include "screen_fade.h"

ScreenFade gScreenFade = {0, 0, 0.0f, 0.05f, 0, 0};
int32_t gFadeTargetIndex = -1;

bool IsPartCodeActive()
{
    switch (gScreenFade.action) {
    case 1:
    case 2:
    case 14:
    case 15:
    case 16:
    case 17:
        return false;
    default:
        return true;
    }
}
