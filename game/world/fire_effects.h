#pragma once
// The game's flames, smoke, dust and sparks: one sprite container, one line
// container and one type table, created at start-up, stepped every frame by
// the mission actors' update and drawn in the flares pass; the spawn presets
// and the per-particle callbacks that give each effect its look.
#include <cstdint>

#include "particle_systems.h"

extern VEK_SpriteParticleSystem* gSpriteParticles;
extern VEK_ParticleSystem* gLineParticles;
extern VEK_ParticleTypeTable* gParticleTypes;
extern float gWaterLevel;  // the water level the fire code reads; stays 0

void InitParticleEffects();
void UpdateParticleEffects();
void DrawParticleEffects();
void FreeParticleEffects();

void SpawnFlameSprite(float x, float y, float z, float unused, int32_t cell, float scale, float spread);
void SpawnSmallFlameSprite(float x, float y, float z);
void SpawnDustSprite(float x, float y, float z, float unused, float scale);
void SpawnColorFlameSprite(float x, float y, float z, float unused, float size, int32_t cell, float r, float g,
                           float b, float a, float roll);
void SpawnSparks(float x, float y, float z, float w, int32_t count);

void UpdateFlameSprite(VEK_Sprite* sprite);
void UpdateSmokeSprite(VEK_Sprite* sprite);
void UpdateSpark(VEK_LineParticle* spark);
void FaceSpriteToCamera(VEK_Sprite* sprite);
void BlinkParticleType(VEK_ParticleType* type);

// The containers without textures or programs, for tools and tests that
// have no loaded content: the same atlas and type table as start-up.
void CreateParticleContainers();
