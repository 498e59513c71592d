#pragma once
// Everything the level derives from its terrain mesh: the height grid, the
// vegetation mask, the building footprints, the trees (cached in
// "data/trees.data"), the grass density and the rain drops.
#include <cstdint>
#include <vector>

// Position table: columns + 2 arrays of rows + 2 triples (x, y, z).
extern std::vector<std::vector<float>> gTerrainPositions;

void GenerateTerrainData(int32_t columns, int32_t rows, bool showProgress);
// The placed buildings on gTerrain: each placement's position clamped into
// the grid, its cell marked and the cells around it flattened.
void MarkBuildingFootprints(int32_t columns, int32_t rows);
// The tree walk over the grid with the cache at path: read when the file
// exists and is exactly this grid's walk with every tree inside its cell,
// else generated and written (a cache that does not fit is logged and
// rebuilt); the placed trees go into gTrees (trees.h). False when the file
// cannot be opened.
bool PlaceTreesWithCache(const char* path, int32_t columns, int32_t rows, bool showProgress);
