#include "game_clock.h"

uint32_t gGameTimeMs = 0;
