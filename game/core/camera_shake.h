#pragma once
// Camera shake from nearby explosions: the amount, and the eye offsets the
// camera update adds while the amount is above 0. Zero at start.
#include <cstdint>

extern float gCameraShake;           // 0 or less: no shake; at most 24
extern uint8_t gCameraShakeNew;      // set by an addition: fresh phase angles next update
extern float gCameraShakeOffset[4];  // x, y, z added to the eye; the fourth stays 0

// The phase of the shake motion (degrees), its direction and its re-pick
// clock (stamp and interval on the game clock).
struct ShakeAngles {
    float a, b, c;
    uint8_t direction;
    uint32_t stamp;
    int32_t interval;
};
extern ShakeAngles gShakeAngles;

enum { CAMERA_SHAKE_MAX = 24 };

// The shake of an explosion at (x, y, z) seen from the unshaken eye gCamera:
// ((30 - 2 d) x 3) x 0.2, nothing when that is 0. The sum stays within 0 to
// 24: a far explosion's negative share never leaves the shake below 0.
void AddExplosionShake(float x, float y, float z);

// Once per frame, before the camera reads the offsets: the offsets of this
// frame, then the amount decays by 0.2 x gFrameFactor. Reads gGameTimeMs.
void UpdateCameraShake();
