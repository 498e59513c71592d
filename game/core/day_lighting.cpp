/*
 * Defines the frame and lighting globals with their start values: full brightness and no shadow.
 */
#include "day_lighting.h"

float gFrameFactor = 1.0f;
double gStartPoint[2] = {179.6, 182.6};
uint8_t gPaused = 0;
float gDarkness = 0.0f;
float gLightPosition[4] = {2400.0f, 2100.0f, 200.0f, 1.0f};
float gSpecularColor[3] = {1.0f, 1.0f, 1.0f};
float gShadowPower = 0.0f;
