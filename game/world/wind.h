#pragma once
// The one wind over the level. UpdateWind eases the current heading and
// strength towards targets it re-draws now and then; consumers read heading
// and strength.
#include <cstdint>

struct WindState {
    float heading;          // degrees
    float strength;         // current strength times the frame's scale
    float targetStrength;
    float currentStrength;
    float targetHeading;    // degrees
    float currentHeading;   // degrees
    uint32_t headingStamp, headingInterval;  // ms
};

extern WindState gWind;
