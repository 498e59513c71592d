#pragma once
// The 2D overlays the frame ends with: the hold-to-reset progress ring and
// the screen fade (or, under the free camera, its centre marker).
#include <cstdint>

extern float gResetRingPhase;      // pulses the ring's alpha
extern uint32_t gResetStartMs;     // the frame clock when the reset action was last not held
extern uint32_t gResetHoldMs;      // 3000: how long the action is held to restart
extern uint32_t gResetRingTexture; // "gfx/reset.png"
extern uint32_t gFreeCameraMarkerTexture;  // "gfx/maps/map_target.png"

// The ring's sweep in degrees after holding from start to now: the held time
// as a float fraction of the hold (a u32 quotient would stay 0 until the end).
float ResetRingSweep(uint32_t nowMs, uint32_t startMs, uint32_t holdMs);
// The ring's sweep this frame: the hold so far, on the frame clock the hold is
// timed on (it fills during a pause as well).
float CurrentResetRingSweep();

// Both draw in the 2D overlay (Begin2D) and end with blending off and the
// depth test on; the ring leaves alpha testing off.
void DrawResetRing();
void DrawScreenFade();
