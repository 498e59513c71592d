/*
 * Shared GL texture names for effect drawing, each zero until assigned.
 */
#include "effect_textures.h"

uint32_t gParticleTexture = 0;
uint32_t gVolumetricTexture = 0;
uint32_t gLightFlareTexture = 0;
uint32_t gLightDistFlareTexture = 0;
