#pragma once
// The game clock: milliseconds of unpaused game time, stepped by the game loop.
// Effects compare unsigned differences of it with their periods.
#include <cstdint>

extern uint32_t gGameTimeMs;
