#pragma once
// Everything the level derives from its terrain mesh: the height grid, the
// vegetation mask, the building footprints, the trees (cached in
// "data/trees.data"), the grass density and the rain drops.
#include <cstdint>
#include <vector>

// A tree the terrain walk placed; the tree list of the vegetation code is
// filled from these.
struct GeneratedTree {
    float x, y, z;
    float scale;
    int32_t column, row;
    int32_t variant;
};
extern std::vector<GeneratedTree> gGeneratedTrees;

// Position table: columns + 2 arrays of rows + 2 triples (x, y, z).
extern std::vector<std::vector<float>> gTerrainPositions;

void GenerateTerrainData(int32_t columns, int32_t rows, bool showProgress);
// The vegetation image's pixels onto the grid; pixels that fall outside the
// grid (an image larger than 1024) are dropped.
void ApplyVegetationImage(const uint8_t* rgb, int32_t width, int32_t height, int32_t columns, int32_t rows);
// The tree walk over the grid with the cache at path: read when the file
// exists, else generated and written. False when the file cannot be opened.
bool PlaceTreesWithCache(const char* path, int32_t columns, int32_t rows, bool showProgress);
