#include "explosions.h"

#include <cmath>
#include <cstdlib>

#include "fire_dousing.h"
#include "sound_list.h"
#include "terrain_grid.h"
#include "water_particles.h"

uint32_t gFireSpreadIntervalMs = 120000;
uint32_t gFireLastCheckMs = 0;

namespace {

enum { EXPLOSION_SOUND_SLOT = 5 };

float Heading() { return (float)(rand() % 360); }
float Pitch() { return (float)((-rand()) % 120 - 30); }

// The 100 particles of a burst; scatter(r) is the offset of the scattered
// rows on x or z.
template <typename Scatter>
void BurstParticles(const VEK_Vec4& p, Scatter scatter)
{
    for (int i = 0; i < 50; i++) {
        const float size = (rand() % 150) * 0.025f + 1.25f;
        const float life = (float)(rand() % 50 + 20);
        const float h = Heading(), pitch = Pitch();
        SpawnWaterParticle(0, p.x, p.y, p.z, size, life, h, pitch, (rand() % 20) * 0.0125f + 0.125f, 1, 1);
    }
    for (int i = 0; i < 20; i++) {
        const float size = (rand() % 100) * 0.015f + 1.0f;
        const float life = (float)(rand() % 30 + 10);
        const float h = Heading(), pitch = Pitch();
        SpawnWaterParticle(0, p.x, p.y, p.z, size, life, h, pitch, (rand() % 20) * 0.015f + 0.15f, 1, 1);
    }
    for (int i = 0; i < 10; i++) {
        const float x = p.x + scatter(rand()), z = p.z + scatter(rand());
        const float size = (rand() % 100) * 0.07f + 4.0f;
        const float life = (float)(rand() % 50 + 20);
        const float h = Heading(), pitch = Pitch();
        SpawnWaterParticle(0, x, p.y, z, size, life, h, pitch, (rand() % 10) * 0.005f + 0.05f, 1, 1);
    }
    for (int i = 0; i < 10; i++) {
        const int32_t kind = 2 + rand() % 3;  // debris
        const float size = (rand() % 100) * 0.07f + 4.0f;
        const float life = (float)(rand() % 50 + 100);
        const float h = Heading(), pitch = Pitch();
        SpawnWaterParticle(kind, p.x, p.y, p.z, size, life, h, pitch, (rand() % 10) * 0.005f + 0.05f, 1, 1);
    }
    for (int i = 0; i < 10; i++) {
        const float x = p.x + scatter(rand()), z = p.z + scatter(rand());
        const float size = (rand() % 100) * 0.015f + 1.4f;
        const float life = (float)(rand() % 30 + 20);
        const float h = Heading(), pitch = Pitch();
        SpawnWaterParticle(17, x, p.y, z, size, life, h, pitch, (rand() % 10) * 0.005f + 0.05f, 8.0f, 1);
    }
}

}  // namespace

void PlayOneOfThreeSounds(int32_t firstSlot, const float p[3])
{
    const int32_t choice = rand() % 3;
    VEK_PlaySoundAtPosition(&gSoundEffects[firstSlot + choice], p);
}

void SpawnExplosionBurst(VEK_Vec4 p)
{
    const float at[3] = {p.x, p.y, p.z};
    PlayOneOfThreeSounds(EXPLOSION_SOUND_SLOT, at);
    BurstParticles(p, [](int r) { return (float)(r % 20 - 10); });
}

void SpawnFireBurst(VEK_Vec4 p, float spread)
{
    const float at[3] = {p.x, p.y, p.z};
    PlayOneOfThreeSounds(EXPLOSION_SOUND_SLOT, at);
    // A spread below 1 (or not a number) scatters as 1 instead of dividing by 0.
    const float rounded = std::nearbyint(spread);
    const int n = rounded >= 1.0f && rounded < 1.0e6f ? (int)rounded : 1;
    BurstParticles(p, [n](int r) { return (float)(r % n); });
}

void ClearBurningCells()
{
    VEK_TerrainData& t = gTerrain;
    if (t.cells)
        for (int32_t c = 0; c < t.columns - 2; c++)
            for (int32_t r = 0; r < t.rows - 2; r++)
                t.cells[c][r].burning = 0;
    gAnyCellBurning = 0;
}

bool SpreadFireFrom(int32_t column, int32_t row)
{
    static const int32_t kOrder[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    VEK_TerrainData& t = gTerrain;
    bool caught = false;
    for (const auto& d : kOrder) {
        int32_t c = column + d[0], r = row + d[1];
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
