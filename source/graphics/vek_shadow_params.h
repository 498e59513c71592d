#pragma once
// Parameters of the cascaded shadow maps that the shading programs receive.
// The cascade module owns them; the game fills them before every render.
#include <cstdint>

extern int32_t VEK_SHADOW_TEXTURE_SIZE;           // texels per side of each depth texture
extern float VEK_SHADOW_AREA_SIZE;                 // far distance of the last cascade
extern float VEK_SHADOW_BIAS;                      // 0.000475 after initialisation
extern float VEK_SHADOW_CASCADE_FAR_DEPTHS[4];     // window depth of each cascade's far end
