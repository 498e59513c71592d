#pragma once
// Keys that act once per press. A latch is set when its key acts and cleared
// while the key is up; screens that read the same key share its latch, so the
// press that opens a screen does not act again inside it.
#include <cstdint>

extern uint8_t gEnterLatch;
extern uint8_t gEscLatch;

// The developer's tuning values (numpad 7/4, 8/5, 9/6) and the debug-line
// switch (Home), with their per-key latches shared by every screen and the
// flight's keys.
extern int32_t gDevTuneValues[3];
extern uint8_t gShowDebugInfo;
extern uint8_t gDevKeyLatches[7];  // numpad 7, 4, 8, 5, 9, 6 and Home

// True on the frame the key goes down with its latch clear (the latch is then
// set); a key that is up clears its latch.
inline bool TakeKeyPress(bool down, uint8_t* latch)
{
    if (!down) {
        *latch = 0;
        return false;
    }
    if (*latch)
        return false;
    *latch = 1;
    return true;
}

// The tuning keys' part of it: each press adds or takes the step.
void StepTuneValueKeys(uint8_t (*keyDown)(int32_t code), int32_t step);
// The developer keys of one frame: keyDown answers whether a virtual key is held.
void StepDevTuneKeys(uint8_t (*keyDown)(int32_t code));
