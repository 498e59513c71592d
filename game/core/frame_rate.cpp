/*
 * Keeps the measured frame rate, its 20-frame mean and the frame factor derived from it, plus the
 * split of long frames into whole sixtieths.
 */
#include "frame_rate.h"

#include "day_lighting.h"
#include "render_state.h"

float gFps = 0.0f;
float gFpsRing[FPS_RING_SIZE];
float gFpsAverage = 60.0f;
float gFpsHistory[FPS_HISTORY_SIZE];
float gFpsHistoryClock = 0.0f;
uint64_t gFrameSerial = 0;

void ResetFrameRateHistory()
{
    for (float& f : gFpsRing)
        f = 30.0f;
    gFpsAverage = 30.0f;
    gFrameFactor = 60.0f / gFpsAverage;
}

void StepFrameRate(float fps)
{
    ++gFrameSerial;
    gFps = fps;
    float sum = 0.0f;
    for (int i = 0; i < FPS_RING_SIZE - 1; ++i) {
        gFpsRing[i] = gFpsRing[i + 1];
        sum += gFpsRing[i];
    }
    gFpsRing[FPS_RING_SIZE - 1] = fps;
    sum += fps;
    // 0.05 is 1/20, the mean of the ring. For example, a mean of 30 fps gives a factor of 2, and a
    // mean of 120 fps gives 0.5.
    gFpsAverage = sum * 0.05f;
    gFrameFactor = ClampFloat(60.0f / gFpsAverage, 0.01f, 60.0f);
    gFpsHistoryClock += gFrameFactor;
    // A history sample is taken once the summed frame factors pass 20, so the sampling follows
    // game pace rather than the frame count.
    if (gFpsHistoryClock > 20.0f) {
        gFpsHistoryClock = 0.0f;
        for (int i = 0; i < FPS_HISTORY_SIZE - 1; ++i)
            gFpsHistory[i] = gFpsHistory[i + 1];
        gFpsHistory[FPS_HISTORY_SIZE - 1] = gFpsAverage;
    }
}

int32_t TakeSubFrames(float frameFactor, float* carry)
{
    // The condition is written as a negation so that a NaN factor also takes this branch.
    if (!(frameFactor > 1.0f)) {
        *carry = 0.0f;
        return 0;
    }
    const float total = frameFactor + *carry;
    // For example, a factor of 2.5 with a carry of 0.7 gives a total of 3.2: three sixtieths run
    // and 0.2 carries over.
    int32_t n = static_cast<int32_t>(total);
    if (n >= SUB_FRAME_LIMIT) {
        *carry = 0.0f;
        return SUB_FRAME_LIMIT;
    }
    *carry = total - static_cast<float>(n);
    return n;
}
