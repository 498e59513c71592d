#pragma once
// The game clock: milliseconds of unpaused game time, stepped by the game loop.
// Effects compare unsigned differences of it with their periods.
#include <cstdint>

extern uint32_t gGameTimeMs;
// The frame clock: the milliseconds the game loop read this frame. It runs on
// while the game is paused, for what the player does during a pause.
extern uint32_t gFrameTickMs;
