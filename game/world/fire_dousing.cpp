#include "fire_dousing.h"

#include "fast_math.h"
#include "game_clock.h"
#include "terrain_grid.h"
#include "water_particles.h"

uint8_t gAnyCellBurning = 0;
uint8_t gDousingStarted = 0;
uint32_t gLastDouseScanMs = 0;
int32_t gFireLastSpreadMs = 0;

enum { BUCKET_WATER_KIND = 7 };

// Truncating division towards zero, as the cell lookup of a drop wants it
// (-25 < x < 25 is cell 0); huge or non-finite values give -1 (no cell).
static int32_t DropCell(float at, float cellSize)
{
    if (!(at > -2.0e9f && at < 2.0e9f) || !(cellSize > 0.0f))
        return -1;
    const int32_t whole = (int32_t)at;
    const int32_t size = (int32_t)cellSize;
    if (size <= 0)
        return -1;
    return whole / size;
}

static int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Puts out the 3 x 3 cells around (c, r); true when one of them burned.
static bool DouseAround(int32_t c, int32_t r)
{
    VEK_TerrainData& t = gTerrain;
    bool any = false;
    for (int32_t dc = -1; dc <= 1; dc++) {
        for (int32_t dr = -1; dr <= 1; dr++) {
            TerrainCell& cell = t.cells[Clamp(c + dc, 0, t.columns - 1)][Clamp(r + dr, 0, t.rows - 1)];
            if (cell.burning)
                any = true;
            cell.burning = 0;
        }
    }
    return any;
}

uint8_t DouseBurningCellsAt(uint32_t now)
{
    if (!gAnyCellBurning)
        return 0;
    if ((uint32_t)(now - gLastDouseScanMs) > 100u) {
        gLastDouseScanMs = now;
        gDousingStarted = 1;
    } else if (!gDousingStarted) {
        return 1;
    }
    VEK_TerrainData& t = gTerrain;
    if (!t.cells || t.columns < 1 || t.rows < 1)
        return gAnyCellBurning;

    bool cleared = false;
    // The count is read again after every particle, as the list may change.
    for (int32_t i = 0; i < gLiveWaterParticles.count; i++) {
        const int32_t index = gLiveWaterParticles.index[i];
        if (index < 0 || index >= WATER_PARTICLE_CAPACITY)
            continue;
        const WaterParticle& p = gWaterParticles[index];
        if (!p.alive || p.kind != BUCKET_WATER_KIND)
            continue;
        float h = GetTerrainHeight(p.x, p.z);
        if (h < 0.0f)
            h = 0.0f;
        if (!(p.y < h + 5.0f))
            continue;
        const int32_t c = DropCell(p.x, t.cellSizeX), r = DropCell(p.z, t.cellSizeZ);
        if (c < 0 || r < 0 || c >= t.columns || r >= t.rows)
            continue;
        if (DouseAround(c, r))
            cleared = true;
    }
    if (!cleared)
        return gAnyCellBurning;

    gFireLastSpreadMs = (int32_t)now;
    // The last two columns and rows are not looked at.
    for (int32_t c = 0; c < t.columns - 2; c++)
        for (int32_t r = 0; r < t.rows - 2; r++)
            if (t.cells[c][r].burning)
                return 1;
    gAnyCellBurning = 0;
    return 0;
}

uint8_t DouseBurningCells()
{
    return DouseBurningCellsAt(gGameTimeMs);
}
