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
    uint32_t strengthStamp, strengthInterval;  // ms; the stamp is taken at the first update
};

extern WindState gWind;

// Once per frame before the frame is drawn: scale = 0.8 x (the mission's
// "#wind_speed" when it has one, else 1). Reads gGameTimeMs and gFrameFactor.
void UpdateWind(float scale);
// The game loop's scale for a mission wind value (-1 = the mission gives none).
float WindScaleForMission(float missionWind);
// Back to the start values, first-call state included (tests, a new run).
void ResetWind();
