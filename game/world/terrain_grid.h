#pragma once
// The level's height grid sampled from the terrain mesh: one TerrainCell per
// grid corner, columns along x. Only the record and its release live here so
// far; the sampling, queries and visibility come with the terrain code.
#include <cstdint>

struct TerrainCell {
    uint32_t grassAmount;
    float x, height, z;
    float distance;
    uint8_t visible, hasTree, hasBuilding, burning, vegetation, grassFree;
};

class VEK_TerrainData {
public:
    VEK_TerrainData() = default;
    virtual ~VEK_TerrainData() { Clear(); }
    VEK_TerrainData(const VEK_TerrainData&) = delete;
    VEK_TerrainData& operator=(const VEK_TerrainData&) = delete;

    // Frees every column and the table and zeroes the sizes.
    void Clear();

    int32_t columns = 0;  // along x
    int32_t rows = 0;     // along z
    float width = 0, depth = 0;
    float cellSizeX = 0, cellSizeZ = 0;
    TerrainCell** cells = nullptr;  // columns arrays of rows + 2 cells
};

extern VEK_TerrainData gTerrain;
extern int32_t gTerrainColumns;  // grid size of every level
extern int32_t gTerrainRows;
