#pragma once
// The game layer's model draws: every shadow caster for the shadow passes,
// the four per-group draws of a building model, and the scaled marker models.
#include <cstdint>

extern uint8_t gModelWireframe;  // the developer's wireframe toggle
// Uniform locations of "alphazero" in the building programs; -1 (no uniform)
// until the shader bank sets them.
extern int32_t gBuildingAlphaZeroLocation;
extern int32_t gShadowBuildingAlphaZeroLocation;

void DrawSceneCallback();
void DrawModelShaded(int32_t index, int32_t lod);
void DrawModelShadedB(int32_t index, int32_t lod);
void DrawModelShadedC(int32_t index, int32_t lod);
void DrawModelShadedD(int32_t index, int32_t lod);
void DrawScaledModelA(float scale);
void DrawScaledModelB(float scale);
