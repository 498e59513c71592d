#pragma once
// The single instruments of the cockpit HUD. The cell gauges draw into a
// W/4 x H/4 cell of the instrument panel given by its lower-left corner and
// a cell scale; the on-screen gauges sit at fixed places in the lower right
// corner. Each expects opaque white, leaves it so, leaves the matrix stack as
// it found it and the stencil test off; the horizons leave the stencil clear.
#include <cstdint>

void DrawAttitudeGauge(float x, float y, float bank, float pitch, float heading, float sx, float sy);
void DrawSpeedGauge(float x, float y, float forward, float side, float speed, float sx, float sy);
void DrawAltimeterGauge(float x, float y, float altitude, float sx, float sy);
void DrawHeadingGauge(float x, float y, float angle, float sx, float sy);
void DrawPowerGauge(float x, float y, float power, float sx, float sy);
void DrawClockGauge(float x, float y, int32_t hours, int32_t minutes, int32_t seconds, float sx, float sy);
void DrawTurnGauge(float x, float y, float bank, float rate, float sx, float sy);

void DrawHudSpeedGauge(float first, float second, float speed);
void DrawHudLamps();
void DrawHudPowerGauge(float power, float altitude);
void DrawHudAttitude(float bank, float pitch, float heading);
void DrawVehicleSpeedGauge(float speed);
void DrawVehicleEngineLamp();
