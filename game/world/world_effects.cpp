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
    // Groups only take their presets once a loaded model has raised the count.
    ApplyFlareGroupPresets(gLightDistFlareTexture);
    InitParticleEffects();
    VEK_SetParticleSecondTexture(gScreenDepthStencilTexture);
}

void StopWorldEffects()
{
    FreeParticleEffects();
    DeleteWaterParticleBuffers();
    DeleteFlareSpriteBuffers();
}
