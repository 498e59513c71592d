/*
 * Loads the world-effect textures at start-up through the texture cache and keeps copies of the
 * two flare ids in their own globals.
 */
#include "effect_textures.h"

#include "start_textures.h"
#include "vek_texture_cache.h"

uint32_t gParticleTexture = 0;
uint32_t gVolumetricTexture = 0;
uint32_t gLightFlareTexture = 0;
uint32_t gLightDistFlareTexture = 0;

void LoadEffectTextures()
{
    gTextureIds[TEXTURE_ID_SUN] = VEK_LoadTexture("gfx/sun.png");
    gTextureIds[TEXTURE_ID_FLARES] = VEK_LoadTexture("gfx/flares/flares.png");
    gTextureIds[TEXTURE_ID_LIGHTDISTFLARE] = VEK_LoadTexture("gfx/lightdistflare.png");
    gTextureIds[TEXTURE_ID_LIGHTFLARE] = VEK_LoadTexture("gfx/lightflare.png");
    // The flare globals copy the table entries set just above, so both hold the same id; a later
    // change to one leaves the other as it is.
    gLightDistFlareTexture = gTextureIds[TEXTURE_ID_LIGHTDISTFLARE];
    gLightFlareTexture = gTextureIds[TEXTURE_ID_LIGHTFLARE];
    gVolumetricTexture = VEK_LoadTexture("gfx/volumetric1.png");
    gParticleTexture = VEK_LoadTexture("gfx/particles.png");
}
