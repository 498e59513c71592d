/*
 * Applies the developer tuning keys and the debug switch once per press, through TakeKeyPress and
 * the latches in gDevKeyLatches. The caller passes the key query, so any screen can run the same
 * step each frame.
 */
#include "key_latches.h"

uint8_t gEnterLatch;
uint8_t gEscLatch;
int32_t gDevTuneValues[3];
uint8_t gShowDebugInfo;
uint8_t gDevKeyLatches[7];

void StepTuneValueKeys(uint8_t (*keyDown)(int32_t code), int32_t step)
{
    // Numpad 7 and 4 tune the first value, 8 and 5 the second, 9 and 6 the third.
    static const int32_t kUp[3] = {103, 104, 105};
    static const int32_t kDown[3] = {100, 101, 102};
    for (int i = 0; i < 3; ++i) {
        // The up key of value i uses latch 2i and its down key uses 2i+1, so the second value uses
        // latches 2 and 3.
        if (TakeKeyPress(keyDown(kUp[i]) != 0, &gDevKeyLatches[2 * i]))
            gDevTuneValues[i] += step;
        if (TakeKeyPress(keyDown(kDown[i]) != 0, &gDevKeyLatches[2 * i + 1]))
            gDevTuneValues[i] -= step;
    }
}

void StepDevTuneKeys(uint8_t (*keyDown)(int32_t code))
{
    StepTuneValueKeys(keyDown, 1);
    if (TakeKeyPress(keyDown(36) != 0, &gDevKeyLatches[6]))
        gShowDebugInfo = !gShowDebugInfo;
}
