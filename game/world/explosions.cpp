/*
 * Turns a position into a burst of sound and water particles, and keeps the terrain's fire state.
 * SpawnExplosionBurst and SpawnFireBurst each play one random sound of three slots, then run every
 * row of kBurstRows through SpawnParticleRow, which draws its random values per particle in a
 * fixed order. The two differ only in how far the scattered rows spread. ClearBurningCells and
 * SpreadFireFrom work on the burning bytes of gTerrain's cells.
 */
#include "explosions.h"

#include <cmath>
#include <cstdlib>

#include "fire_dousing.h"
#include "sound_list.h"
#include "terrain_grid.h"
#include "water_particles.h"

// Two minutes in milliseconds.
uint32_t gFireSpreadIntervalMs = 120000;
uint32_t gFireLastCheckMs = 0;

namespace {

// PlayOneOfThreeSounds picks among slots 5, 6 and 7.
enum { EXPLOSION_SOUND_SLOT = 5 };

// The five rows of a burst; the scattered rows take their offsets from
// scatter. Sizes, lives and speeds as (r % mod) x scale + base.
const ParticleRow kBurstRows[5] = {
    {50, 0, 1, 150, 0.025f, 1.25f, 50, 20, 20, 0.0125f, 0.125f, 1.0f, false},
    {20, 0, 1, 100, 0.015f, 1.0f, 30, 10, 20, 0.015f, 0.15f, 1.0f, false},
    {10, 0, 1, 100, 0.07f, 4.0f, 50, 20, 10, 0.005f, 0.05f, 1.0f, true},
    {10, 2, 3, 100, 0.07f, 4.0f, 50, 100, 10, 0.005f, 0.05f, 1.0f, false},  // debris
    {10, 17, 1, 100, 0.015f, 1.4f, 30, 20, 10, 0.005f, 0.05f, 8.0f, true},
};

}  // namespace

void SpawnParticleRow(const VEK_Vec4& p, const ParticleRow& row, int32_t scatterRange, int32_t scatterShift)
{
    for (int32_t i = 0; i < row.count; i++) {
        // With kind 2 and kindSpread 3 the kind is 2, 3 or 4. A spread of 0 or 1 keeps row.kind
        // and makes no draw.
        const int32_t kind = row.kindSpread > 1 ? row.kind + rand() % row.kindSpread : row.kind;
        float x = p.x, z = p.z;
        if (row.scattered) {
            // scatterRange must be at least 1. With the default 1, every offset equals
            // scatterShift.
            x += (float)(rand() % scatterRange + scatterShift);
            z += (float)(rand() % scatterRange + scatterShift);
        }
        const float size = (rand() % row.sizeMod) * row.sizeScale + row.sizeBase;
        const float life = (float)(rand() % row.lifeMod + row.lifeBase);
        const float heading = (float)(rand() % 360);
        // The C++ remainder keeps the sign, so (-r) % 120 lies in -119..0 and the pitch in
        // -149..-30.
        const float pitch = (float)((-rand()) % 120 - 30);
        const float speed = (rand() % row.speedMod) * row.speedScale + row.speedBase;
        SpawnWaterParticle(kind, x, p.y, z, size, life, heading, pitch, speed, row.growth, 1.0f);
    }
}

void PlayOneOfThreeSounds(int32_t firstSlot, const float p[3])
{
    const int32_t choice = rand() % 3;
    VEK_PlaySoundAtPosition(&gSoundEffects[firstSlot + choice], p);
}

void SpawnExplosionBurst(VEK_Vec4 p)
{
    const float at[3] = {p.x, p.y, p.z};
    PlayOneOfThreeSounds(EXPLOSION_SOUND_SLOT, at);
    // Range 20 and shift -10 put scattered particles -10 to 9 from p on x and z. The rows' counts,
    // 50 + 20 + 10 + 10 + 10, give the 100 particles.
    for (const ParticleRow& row : kBurstRows)
        SpawnParticleRow(p, row, 20, -10);
}

void SpawnFireBurst(VEK_Vec4 p, float spread)
{
    const float at[3] = {p.x, p.y, p.z};
    PlayOneOfThreeSounds(EXPLOSION_SOUND_SLOT, at);
    // A spread below 1 (or not a number) scatters as 1 instead of dividing by 0.
    const float rounded = std::nearbyint(spread);
    // For spread 2.6 the nearest integer is 3, so scattered rows land 0 to 2 units from p. With
    // shift 0 they land only towards +x and +z.
    const int n = rounded >= 1.0f && rounded < 1.0e6f ? (int)rounded : 1;
    for (const ParticleRow& row : kBurstRows)
        SpawnParticleRow(p, row, n, 0);
}

void ClearBurningCells()
{
    VEK_TerrainData& t = gTerrain;
    if (t.cells)
        for (int32_t c = 0; c < t.columns - 2; c++)
            for (int32_t r = 0; r < t.rows - 2; r++)
                t.cells[c][r].burning = 0;
    // This is cleared even when there is no cell array, so dousing then reports no fire.
    gAnyCellBurning = 0;
}

bool SpreadFireFrom(int32_t column, int32_t row)
{
    static const int32_t kOrder[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    VEK_TerrainData& t = gTerrain;
    // True if any of the eight neighbours caught, not only the last one tried.
    bool caught = false;
    for (const auto& d : kOrder) {
        int32_t c = column + d[0], r = row + d[1];
        // At column or row 0 the clamp turns a step back onto the cell itself or onto a cell
        // another step already tried.
        if (c < 0) c = 0;
        if (r < 0) r = 0;
        if (c >= t.columns || r >= t.rows + 2)
            continue;
        TerrainCell& cell = t.cells[c][r];
        if (!cell.burning && cell.hasTree) {
            cell.burning = 1;
            caught = true;
        }
    }
    return caught;
}
