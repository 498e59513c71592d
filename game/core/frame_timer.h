#pragma once
// The one frame timer that every loop of the program steps once per frame.
#include <cstdint>

// Starts the timer; false when the clock has no usable frequency.
bool VEK_InitFrameTimer();
// Seconds since VEK_InitFrameTimer.
double VEK_GetElapsedSeconds();
// Waits until the clock has moved on since the last step and returns the
// frames per second of the frame that just ended (1 / its length).
float VEK_StepFrameTimer();

// Replaces the tick counter (ticks per second = frequency); null restores the
// steady clock. The timer must be started again afterwards.
void VEK_SetFrameTimerClock(uint64_t (*counter)(), uint64_t frequency);
