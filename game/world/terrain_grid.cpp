#include "terrain_grid.h"

#include <cstdlib>

VEK_TerrainData gTerrain;
int32_t gTerrainColumns = 1000;
int32_t gTerrainRows = 1000;

void VEK_TerrainData::Clear()
{
    if (cells) {
        for (int32_t c = 0; c < columns; ++c)
            free(cells[c]);
        free(cells);
    }
    cells = nullptr;
    columns = rows = 0;
    width = depth = cellSizeX = cellSizeZ = 0;
}
