/*
 * Both clocks start at 0, and the game loop advances them.
 */
#include "game_clock.h"

uint32_t gGameTimeMs = 0;
uint32_t gFrameTickMs = 0;
