#pragma once
// World state that the shader bank reads: shadows, water wave times, tree
// model range, the tessellation level of the building being drawn.
#include <cstdint>

extern uint8_t gShadowsEnabled;       // cascaded shadows active
extern float gShadowDistanceFade;     // 50 at start
extern float gWaterTextureScroll[2];  // wave times of the water surface
extern int32_t gTreeModelRange;       // trees nearer than this are drawn as models
extern int32_t gTessellationLevel;    // 1 until a building drawer sets it
extern uint8_t gSsaoBlurEnabled;      // 1: the ambient occlusion is smoothed (the world frame and the pre-flight room)
