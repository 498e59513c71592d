#pragma once
// Frame and day-time lighting state that the game loop writes every frame and
// the shader bank, the renderer and SetMaterial read.
#include <cstdint>

extern float gFrameFactor;         // 1.0 at 60 frames per second
extern uint8_t gPaused;            // pause flag
extern double gStartPoint[2];      // time-of-day angle a (the frame lowers it), and a + 3
extern float gDarkness;            // 0 .. 0.78; 1 - gDarkness is the scene brightness
extern float gLightPosition[4];    // sun position, w stays 1
extern float gSpecularColor[3];    // day-time specular colour
extern float gShadowPower;         // shadow strength given to the lit programs
