/*
 * Gives each vegetation test the same starting world. SetUp and TearDown both call
 * ResetWorldState, which frees the tree grid, bodies and list and zeroes the fire and dousing
 * counters and timers. MakeTerrain then builds a flat grid of plain visible cells. The two
 * frustums differ only in the plane distance, 1 or -1e9, over zero normals.
 */
#include "veg_fixture.h"

#include "fire_dousing.h"
#include "terrain_fires.h"
#include "trees.h"

namespace vegtest {

VEK_Frustum OpenFrustum()
{
    VEK_Frustum f;
    for (auto& p : f.planes) {
        p[0] = p[1] = p[2] = 0.0f;
        p[3] = 1.0f;
    }
    return f;
}

VEK_Frustum ClosedFrustum()
{
    VEK_Frustum f = OpenFrustum();
    for (auto& p : f.planes) p[3] = -1.0e9f;
    return f;
}

void TerrainTest::MakeTerrain(int columns, int rows, float height)
{
    gTerrain.Clear();
    // Each cell is 25 units wide, so MakeTerrain(4, 3, h) creates a 100 by 75 area.
    ASSERT_TRUE(gTerrain.Create(25.0f * columns, 25.0f * rows, columns, rows));
    for (int c = 0; c < columns; c++)
        for (int r = 0; r < rows + 2; r++) {
            TerrainCell& cell = gTerrain.cells[c][r];
            cell.height = height;
            cell.distance = 10.0f;
            cell.visible = 1;
            cell.hasTree = cell.hasBuilding = cell.burning = cell.vegetation = cell.grassFree = 0;
            cell.grassAmount = 0;
        }
}

static void ResetWorldState()
{
    FreeTreeGrid();
    ClearTreeBodies();
    ClearTrees();
    ResetTreeUpdateState();
    gTreeGrid = {20, 20, 2000.0f, nullptr, nullptr};
    gFireSourceCount = 0;
    gAnyCellBurning = 0;
    gDousingStarted = 0;
    gLastDouseScanMs = 0;
    gFireLastSpreadMs = 0;
}

void TerrainTest::SetUp()
{
    ResetWorldState();
    // Tests hold tree pointers across appends.
    gTrees.reserve(256);
    // A fixed seed makes any random choice in the tree or fire code repeat from run to run.
    srand(7);
}

void TerrainTest::TearDown()
{
    ResetWorldState();
    gTerrain.Clear();
}

}  // namespace vegtest
