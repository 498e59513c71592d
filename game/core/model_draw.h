#pragma once
// The game layer's model draws: the four per-group draws of a building model
// and the scaled marker models.
#include <cstdint>

extern uint8_t gModelWireframe;  // the developer's wireframe toggle

void DrawModelShaded(int32_t index, int32_t lod);
void DrawModelShadedB(int32_t index, int32_t lod);
void DrawModelShadedC(int32_t index, int32_t lod);
void DrawModelShadedD(int32_t index, int32_t lod);
void DrawScaledModelA(float scale);
void DrawScaledModelB(float scale);
