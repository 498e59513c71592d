#pragma once
// Explosion bursts (sound and water-particle rows) and the burning ground's
// state: the terrain cells' burning bytes spread through the forest every
// gFireSpreadIntervalMs; what the player controls in a fire is hit by the
// vehicles' burning-ground update.
#include <cstdint>

#include "vek_math.h"

extern uint32_t gFireSpreadIntervalMs;  // 0: fire does not spread; 120000 until a mission sets it
extern uint32_t gFireLastCheckMs;       // game time of the last 10-second check

// One of the three explosion sounds at p and 100 particles of smoke, debris
// and flame (p.w is ignored).
void SpawnExplosionBurst(VEK_Vec4 p);
// The same, with the scattered rows offset by 0 to n - 1 on x and z, n the
// nearest integer to spread; a spread below 1 scatters as 1.
void SpawnFireBurst(VEK_Vec4 p, float spread);

// One row of water particles at p, each with its own draws in this order:
// kind, x and z offsets (scattered rows), size, life, heading r % 360, pitch
// (-r) % 120 - 30, speed. A scattered row's offsets are r % range + shift.
struct ParticleRow {
    int32_t count;
    int32_t kind, kindSpread;  // kind + r % kindSpread when kindSpread > 1
    int32_t sizeMod;
    float sizeScale, sizeBase;
    int32_t lifeMod, lifeBase;
    int32_t speedMod;
    float speedScale, speedBase;
    float growth;
    bool scattered;
};
void SpawnParticleRow(const VEK_Vec4& p, const ParticleRow& row, int32_t scatterRange = 1, int32_t scatterShift = 0);

// One of three sounds of consecutive effect slots at p (the first slot's
// sound for choice 0).
void PlayOneOfThreeSounds(int32_t firstSlot, const float p[3]);

// Clears the burning byte of the scanned cells (all but the last two columns
// and rows) and gAnyCellBurning.
void ClearBurningCells();
// Sets the burning byte of every unburnt neighbour of (column, row) that has
// a tree, in the spread order (an index of -1 is taken as 0); true when one
// caught fire.
bool SpreadFireFrom(int32_t column, int32_t row);
