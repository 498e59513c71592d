/*
 * Definitions of the world drawing state the shader bank reads, with start values.
 */
#include "world_render_state.h"

uint8_t gShadowsEnabled = 0;
float gShadowDistanceFade = 50.0f;
float gWaterTextureScroll[2] = {0.0f, 0.0f};
int32_t gTreeModelRange = 100;
int32_t gTessellationLevel = 1;
uint8_t gSsaoBlurEnabled = 1;
