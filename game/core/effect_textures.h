#pragma once
// Textures that start-up loads for the world effects, by file.
#include <cstdint>

enum { TEXTURE_ID_SUN = 27, TEXTURE_ID_FLARES = 44, TEXTURE_ID_LIGHTDISTFLARE = 46, TEXTURE_ID_LIGHTFLARE = 132 };

extern uint32_t gParticleTexture;        // "gfx/particles.png"
extern uint32_t gVolumetricTexture;      // "gfx/volumetric1.png"
extern uint32_t gLightFlareTexture;      // "gfx/lightflare.png"
extern uint32_t gLightDistFlareTexture;  // "gfx/lightdistflare.png"

// Loads the effect textures above and their gTextureIds entries by file
// through the texture cache (start-up, once the cache exists).
void LoadEffectTextures();
