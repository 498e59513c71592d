#pragma once
// The level's regular height grid, sampled from the ground meshes, with the
// per-cell flags of vegetation, buildings and fire and the camera-dependent
// visibility the grass and tree code use.
#include <cstdint>

// One per grid point (c, r) at x = c * cellSizeX, z = r * cellSizeZ.
struct TerrainCell {
    uint32_t grassAmount;  // 0, 300 under trees, 2000 open ground
    float x;
    float height;
    float z;
    float distance;  // x/z distance from the camera, 10000 when not visible
    uint8_t visible;
    uint8_t hasTree;
    uint8_t hasBuilding;
    uint8_t burning;
    uint8_t vegetation;
    uint8_t grassFree;
};

class VEK_TerrainData {
public:
    VEK_TerrainData();
    virtual ~VEK_TerrainData();
    VEK_TerrainData(const VEK_TerrainData&) = delete;
    VEK_TerrainData& operator=(const VEK_TerrainData&) = delete;

    // False (nothing allocated, the grid as it was) for a size that is not
    // positive or fewer than one column or row; false after releasing
    // everything when memory runs out. Does not release an earlier grid.
    bool Create(float width, float depth, int columns, int rows);
    // Frees the cells and zeroes every field; safe on an empty grid.
    void Clear();
    // Height at world (x, z) on the triangle of its square (split from (i, j)
    // to (i + 1, j + 1)); outside the grid the edge triangle's plane goes on.
    // A grid without a whole square (empty, or one column or row) gives 0.
    double GetHeight(float x, float z) const;

    int32_t columns;
    int32_t rows;
    float width;
    float depth;
    float cellSizeX;
    float cellSizeZ;
    TerrainCell** cells;  // cells[column][row]; each column holds rows + 2 cells
};

extern VEK_TerrainData gTerrain;

// The terrain grid's height (gTerrain).
float GetTerrainHeight(float x, float z);
extern int32_t gTerrainColumns;  // 1000 for every level
extern int32_t gTerrainRows;     // 1000

// Every cell's height from a vertical ray that only counts bodies sharing a
// flag bit with requiredFlags (level loading passes 0x800); a miss keeps the
// height. Nothing happens without cells or without a physics world.
void SampleTerrainHeights(VEK_TerrainData* grid, int requiredFlags);

// Marks the cells of gTerrain within the view disc R = gDrawRange cells ahead
// of the camera visible, with their distance from the camera; cells outside
// the scanned window keep their values. The camera is passed in until the
// game camera exists.
void UpdateTerrainVisibility(float cameraX, float cameraZ, float headingDegrees);
