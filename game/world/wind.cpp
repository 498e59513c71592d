/*
 * Drifts the single level wind. Every 10 to 120 s a new target heading up to 45 degrees either
 * side of 180 is drawn, and every 200 to 480 s a new target strength. Each frame the current
 * heading and strength step towards their targets by amounts scaled by gFrameFactor. UpdateWind
 * publishes them as heading and strength, and ResetWind restores the start values, first-call flag
 * included.
 */
#include "wind.h"

#include <cmath>

#include "day_lighting.h"
#include "game_clock.h"
#include "vek_utils.h"

WindState gWind = {0.0f, 0.0f, 1.0f, 1.0f, 180.0f, 180.0f, 0, 0};

namespace {
// Makes the strength timer start counting at the first update rather than at game time 0.
bool sWindStarted = false;
}

void ResetWind()
{
    gWind = WindState{0.0f, 0.0f, 1.0f, 1.0f, 180.0f, 180.0f, 0, 0, 0, 0};
    sWindStarted = false;
}

float WindScaleForMission(float missionWind)
{
    // For example, a mission value of 2 gives 1.6. Any value of -1 or less counts as none and
    // gives 0.8.
    return 0.8f * (missionWind > -1.0f ? missionWind : 1.0f);
}

void UpdateWind(float scale)
{
    const uint32_t now = gGameTimeMs;
    const float f = gFrameFactor;
    if (!sWindStarted) {
        sWindStarted = true;
        gWind.strengthStamp = now;
    }

    // The unsigned difference still gives the elapsed time across a wrap of the ms counter. The
    // interval starts at 0, so the first update with a non-zero time draws a heading at once.
    if (now - gWind.headingStamp > gWind.headingInterval) {
        int32_t r = VEK_RandomInt(0, 45);
        int32_t d = VEK_RandomInt(-r, r);
        float target = 180.0f + (float)d;
        if (target < 0.0f) target += 360.0f;
        if (target > 360.0f) target -= 360.0f;
        gWind.headingStamp = now;
        gWind.headingInterval = (uint32_t)VEK_RandomInt(10000, 120000);
        // Keep the target on the near side of the current heading so the
        // easing below turns the short way round.
        if (target - gWind.currentHeading > 180.0f) target -= 360.0f;
        else if (target - gWind.currentHeading < -180.0f) target += 360.0f;
        gWind.targetHeading = target;
    }

    if (now - gWind.strengthStamp > gWind.strengthInterval) {
        gWind.strengthStamp = now;
        gWind.strengthInterval = (uint32_t)VEK_RandomInt(200000, 480000);
        // The new target runs from 1.00 up to the current strength plus 1 in steps of 0.01. For
        // example, a current strength of 1.5 gives 1.00 to 2.50, so the target never drops below
        // 1.
        gWind.targetStrength =
            (float)VEK_RandomInt(100, (int32_t)(gWind.currentStrength * 100.0f + 100.0f)) * 0.01f;
    }

    const float kH = std::atan2(gWind.currentHeading, gWind.targetHeading);
    const float kS = std::atan2(gWind.currentStrength, gWind.targetStrength);

    // At the start, both headings are 180 and kH = atan2(180, 180) ≈ 0.785. With a target strength
    // of 1 and a frame factor of 1, the step is about 0.098 degrees per frame.
    const float headingStep = 0.125f * gWind.targetStrength * kH * f;
    if (gWind.targetHeading > gWind.currentHeading) gWind.currentHeading += headingStep;
    if (gWind.currentHeading > gWind.targetHeading) gWind.currentHeading -= headingStep;

    const float strengthStep = 0.0125f * gWind.targetStrength * kS * f;
    if (gWind.targetStrength > gWind.currentStrength) gWind.currentStrength += strengthStep;
    if (gWind.currentStrength > gWind.targetStrength) gWind.currentStrength -= strengthStep;

    gWind.heading = gWind.currentHeading;
    // The scale touches only the published strength. currentStrength stays unscaled, so the next
    // target draw does not depend on the mission scale.
    gWind.strength = gWind.currentStrength * scale;
}
