#pragma once
// Terrain fire sources placed by missions and world events, the tree grid's
// life cycle, and the pass that clears trees standing under objects or where
// mission people wait.
#include <cstdint>

#include "trees.h"

class btCollisionObject;

// Same layout as a tree; only position, alive, solid, column and row are used.
typedef TreeInstance FireSource;

enum { FIRE_SOURCE_TABLE = 100, FIRE_SOURCE_LIMIT = 99 };

extern FireSource gFireSources[FIRE_SOURCE_TABLE];
extern int32_t gFireSourceCount;

// Places a fire at a random whole-unit point of cell (column, row), on the
// first surface below. Refused when the table is full or the cell is not in
// the terrain grid (the cell comes from a mission file).
void AddTerrainFire(int32_t column, int32_t row, uint8_t burning);
// A burning fire exactly at (x, z); refused outside the terrain grid.
void IgniteTerrainAt(float x, float z);

// Removes each solid tree that has an object over it (a vertical ray that
// hits a body other than the ground) or stands within 20 of a mission person.
void ClearBlockedTrees();
// The same with the ground body and the people's stand points (x, y, z
// triples) given. A null ground takes every ground body (flag 0x800) as ground.
void ClearBlockedTreesWith(const btCollisionObject* ground, const float* personStands, int32_t personCount);

void RebuildTreeGrid(TreeGridBlock* block, float width, float depth, int32_t capacity);
void SetTreeGridCallbacks();
void FillTreeGrid();
void FreeTreeGrid();
// The grid's three calls over gTerrain at the block's current cell counts,
// with room for every tree.
void RebuildTreeGridForTerrain();
// The level build's: the block back at 20 x 20 cells and range 2000, the
// grid rebuilt, and the debug sector pointed at it.
void BuildTreeGridForTerrain();

// The sector that the developer's grid view outlines and the test panel
// edits: null until the terrain data has been generated, then &gTreeGrid.
extern TreeGridBlock* gDebugSector;
extern uint8_t gDebugSectorView;   // 1: outline the sector's cells near the camera
extern uint8_t gDebugTerrainData;  // 1: draw the terrain grid's points
