/*
 * Turns explosions near the camera into a decaying shake offset. AddExplosionShake adds to
 * gCameraShake by distance and marks a new shake. UpdateCameraShake rebuilds gCameraShakeOffset
 * from three wandering angles in gShakeAngles, scaled by gFrameFactor, and lowers gCameraShake
 * until it reaches 0.
 */
#include "camera_shake.h"

#include <cmath>

#include "camera_state.h"
#include "day_lighting.h"
#include "game_clock.h"
#include "vek_utils.h"

float gCameraShake = 0.0f;
uint8_t gCameraShakeNew = 0;
float gCameraShakeOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
ShakeAngles gShakeAngles = {0.0f, 0.0f, 0.0f, 0, 0, 0};

namespace {

const float kDegToRad = 0.017453292f;

// Each wraps at most once, which keeps angles in 0 to 360 for steps below 360 degrees.
float WrapUp(float a) { return a > 360.0f ? a - 360.0f : a; }
float WrapDown(float a) { return a < 0.0f ? a + 360.0f : a; }

}  // namespace

void AddExplosionShake(float x, float y, float z)
{
    const float dx = x - gCamera.x, dy = y - gCamera.y, dz = z - gCamera.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The amount is (30 - 2d) * 0.6: 18 at the camera, 0 at distance 15, -6 at 20, so distant
    // blasts reduce the shake.
    const float amount = ((30.0f - 2.0f * d) * 3.0f) * 0.2f;
    if (amount == 0.0f)
        return;
    gCameraShake += amount;
    gCameraShakeNew = 1;
    if (gCameraShake > CAMERA_SHAKE_MAX)
        gCameraShake = CAMERA_SHAKE_MAX;
    // A negative share left below 0 would stop the decay and swallow the
    // next explosions' shake.
    if (gCameraShake < 0.0f)
        gCameraShake = 0.0f;
}

void UpdateCameraShake()
{
    // The offsets are zeroed first, so once the shake has decayed the camera has no offset.
    for (float& o : gCameraShakeOffset)
        o = 0.0f;
    if (gCameraShake <= 0.0f)
        return;
    ShakeAngles& s = gShakeAngles;
    const float f = gFrameFactor;
    // A new shake starts the three angles at random values.
    if (gCameraShakeNew) {
        gCameraShakeNew = 0;
        s.stamp = gGameTimeMs;
        s.a = (float)VEK_RandomInt(0, 360);
        s.b = (float)VEK_RandomInt(0, 360);
        s.c = (float)VEK_RandomInt(0, 360);
    }
    // Every 50 to 100 ms the direction and the first two angles are chosen anew. The elapsed time
    // is taken as unsigned 32-bit before the comparison.
    if ((int64_t)(uint32_t)(gGameTimeMs - s.stamp) > (int64_t)s.interval) {
        s.direction = VEK_RandomInt(-100, 100) >= 0 ? 1 : 0;
        s.stamp = gGameTimeMs;
        s.interval = VEK_RandomInt(50, 100);
        s.a = WrapUp(s.a + VEK_RandomInt(-100, 100) * 0.05f * f);
        s.b = WrapUp(s.b + VEK_RandomInt(-100, 100) * 0.05f * f);
    }
    const float amount = gCameraShake;
    if (s.direction == 1) {
        s.a = WrapUp(s.a + amount * 0.6f * f);
        s.b = WrapUp(s.b + amount * 0.5f * f);
        s.c = WrapUp(s.c + 50.0f * f);
    } else {
        s.a = WrapDown(s.a - amount * 0.6f * f);
        s.b = WrapDown(s.b - amount * 0.5f * f);
        s.c = WrapDown(s.c - 50.0f * f);
    }
    // Below 30 the offsets fade in proportion: a shake of 15 is drawn at half strength.
    const float k = amount < 30.0f ? amount / 30.0f : 1.0f;
    const float m = amount * 0.2f * std::sin(s.b * kDegToRad);
    const float a = s.a * kDegToRad, c = s.c * kDegToRad;
    gCameraShakeOffset[0] = k * (m * std::sin(a) + 0.1f * std::sin(c));
    gCameraShakeOffset[2] = k * (m * std::cos(a) + 0.1f * std::cos(c));
    gCameraShakeOffset[1] = k * (0.25f * m * std::cos(a) + 0.1f * std::cos(c));
    // The decay is 0.2 per frame factor, so a shake of 18 lasts 90 units of frame factor.
    gCameraShake -= 0.2f * f;
    if (gCameraShake < 0.0f)
        gCameraShake = 0.0f;
}
