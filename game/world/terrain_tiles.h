#pragma once
// The ground mesh in tiles. The terrain model's first group holds the whole
// island; every pass that draws it (the view, its reflections, the shadow
// map, the depth drawn first) sees only part of it. On its first draw the
// group gets an index buffer of its own here, its triangles tile by tile and
// the corners that are one vertex sharing one index (the driver then shades
// each vertex once a draw instead of once a corner); a draw takes only the
// tiles inside the current view volume. The pixels are the whole mesh's.
#include <cstdint>
#include <vector>

#include "vek_model.h"

struct TerrainTile {
    float min[3], max[3];
    uint32_t first, count;  // the tile's indices: offset and number in the index buffer
};

struct TerrainTiles {
    const VEK_Ms3d_model* model = nullptr;  // the mesh the tiles were made for
    uint64_t print = 0;                     // its counts and sampled positions then
    uint32_t indexBuffer = 0;               // the tiles' indices (owned here)
    std::vector<TerrainTile> tiles;
};
extern TerrainTiles gTerrainTiles;

enum { TERRAIN_TILE_SIDE = 16 };  // tiles along x and along z

// The indices of group 0 in tile order with shared corners, and the tiles;
// false (nothing changed) when the group has no triangles or no buffer.
bool BuildTerrainTiles(const VEK_Ms3d_model* m, std::vector<uint32_t>* indices, std::vector<TerrainTile>* tiles);
// The mesh's geometry as VEK_DrawModelLodGeometry(m, 0) draws it: group 0 by
// the tiles in the current view volume (made on the first draw of a newly
// loaded mesh), the other groups whole.
void DrawTerrainMesh(VEK_Ms3d_model* m);
// The same with only the tiles that reach into the eye depths nearest to
// farthest (along the view), the other groups whole. A range whose nearest is
// beyond its farthest keeps every tile.
void DrawTerrainMeshInDepth(VEK_Ms3d_model* m, float nearest, float farthest);
// The same by a band of tile heights: the tiles whose lowest point lies in
// [lowFrom, lowTo) and whose highest in (highFrom, highTo]; the other groups
// with it when asked (and the whole mesh, once, when it has no tiles).
struct TileHeightBand {
    float lowFrom, lowTo, highFrom, highTo;
};
void DrawTerrainMeshInBand(VEK_Ms3d_model* m, float nearest, float farthest, const TileHeightBand& band,
                           bool withOtherGroups);
// Group 0 alone, by the tiles in view, less those wholly at or below `above`.
void DrawTerrainGround(VEK_Ms3d_model* m, float above = -1e30f);
// Drops the tiles and their buffer (a level load hands over new meshes; the
// tiles of a mesh are made again on its next draw).
void ForgetTerrainTiles();
