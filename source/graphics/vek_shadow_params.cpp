/*
 * Defines the shadow parameters the shading programs read, with their starting values.
 */
#include "vek_shadow_params.h"

int32_t VEK_SHADOW_TEXTURE_SIZE = 1024;
float VEK_SHADOW_AREA_SIZE = 25000.0f;
float VEK_SHADOW_BIAS = 0.000475f;
float VEK_SHADOW_CASCADE_FAR_DEPTHS[4] = {0.0f, 0.0f, 0.0f, 0.0f};
