#pragma once
// The frame rate the loop measures: this frame's, the ring of the last 20 and
// their mean, which gives the frame factor, and the slower history of means
// for the timing graph. The loop steps it; level loading resets it; drawers
// read it.
#include <cstdint>

enum { FPS_RING_SIZE = 20, FPS_HISTORY_SIZE = 30 };

extern float gFps;
extern float gFpsRing[FPS_RING_SIZE];        // oldest first
extern float gFpsAverage;
extern float gFpsHistory[FPS_HISTORY_SIZE];  // gFpsAverage samples for the timing graph
extern float gFpsHistoryClock;
extern uint64_t gFrameSerial;  // frames the loop has stepped; a drawer that runs twice in one frame tells them apart

// The ring of the last 20 rates filled with 30, their mean 30 and the frame
// factor 2: a level build calls it so that the first frame after loading
// does not see the loading time.
void ResetFrameRateHistory();
// Frame factor from a new frame rate: the ring of the last 20 rates, their
// mean and 60 / mean held within 0.01 .. 60; then the timing history.
void StepFrameRate(float fps);

// Frames longer than a 60th of a second run their vehicle updates and world
// steps as whole 60ths, so that a flight is the same at any frame rate and long
// steps give stiff contacts no room to blow up. Returns the number of 60ths to
// run for a frame of this factor (the part of a 60th left over carries to the
// next frame in *carry), or 0 for a frame of a 60th or shorter, which runs once
// at its own factor. At most SUB_FRAME_LIMIT: slower frames run slowed down.
enum { SUB_FRAME_LIMIT = 15 };
int32_t TakeSubFrames(float frameFactor, float* carry);
