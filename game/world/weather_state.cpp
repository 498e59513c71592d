/*
 * Defines the live cloud, rain and map-weather values, all zero at start.
 */
#include "weather_state.h"

float gCloudiness = 0.0f;
float gRainAmount = 0.0f;
uint8_t gMapWeatherMode = 0;
