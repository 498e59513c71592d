#pragma once
// The live weather amounts, set by the mission weather, the menus, the test
// panel and the developer keys.
extern float gCloudiness;  // 0 .. 1
extern float gRainAmount;  // 0 .. 1
#include <cstdint>
extern uint8_t gMapWeatherMode;  // the map's own weather: non-zero silences the rain loop
#include "day_lighting.h"  // gStartPoint, the time of day
