/*
 * Brings up the world effects in a fixed order, ending with the screen depth-stencil texture as
 * the particles' second texture, and releases the particle effects and sprite buffers again.
 */
#include "world_effects.h"

#include "effect_textures.h"
#include "fire_effects.h"
#include "flares.h"
#include "particle_systems.h"
#include "screen_textures.h"
#include "water_particles.h"

void StartWorldEffects()
{
    CreateWaterParticleBuffers();
    ResetFlareGroups();
    CreateFlareSpriteBuffers();
    LoadEffectTextures();
    InitParticleEffects();
    VEK_SetParticleSecondTexture(gScreenDepthStencilTexture);
}

void StopWorldEffects()
{
    FreeParticleEffects();
    DeleteWaterParticleBuffers();
    DeleteFlareSpriteBuffers();
}
