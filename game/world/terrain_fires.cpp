#include "terrain_fires.h"

#include <cstdlib>

#include "fast_math.h"
#include "fire_dousing.h"
#include "overlap_tests.h"
#include "terrain_grid.h"
#include "vek_grid.h"
#include "vek_physics.h"

FireSource gFireSources[FIRE_SOURCE_TABLE];
int32_t gFireSourceCount = 0;

// A random whole-unit offset inside a cell; cells narrower than one unit
// have only the offset 0.
static float RandomInCell(float cellSize)
{
    const int32_t whole = (cellSize >= 1.0f && cellSize < 2.0e9f) ? (int32_t)cellSize : 0;
    const int draw = rand();
    return whole > 0 ? (float)(draw % whole) : 0.0f;
}

// The first surface at or above the ground under (x, z): a roof or bridge
// over the point, else the ground.
static float FireHeight(float x, float z)
{
    const float h = GetTerrainHeight(x, z) - 0.2f;
    if (VEK_PHYSICS_WORLD) {
        btVector3 point, normal;
        if (VEK_CastRayAny(VEK_PHYSICS_WORLD, btVector3(x, h + 1000.0f, z), btVector3(x, h, z), &point, &normal))
            return point.y();
    }
    return h;
}

static bool CellInGrid(int32_t column, int32_t row)
{
    return gTerrain.cells && column >= 0 && row >= 0 && column < gTerrain.columns && row < gTerrain.rows;
}

static void PlaceFire(float x, float z, int32_t column, int32_t row, uint8_t burning)
{
    FireSource& f = gFireSources[gFireSourceCount];
    f.x = x;
    f.z = z;
    f.y = FireHeight(x, z);
    f.alive = 1;
    f.solid = 0;
    f.column = column;
    f.row = row;
    TerrainCell& cell = gTerrain.cells[column][row];
    cell.hasTree = 1;
    cell.burning = burning;
    if (burning)
        gAnyCellBurning = 1;
    gFireSourceCount++;
}

void AddTerrainFire(int32_t column, int32_t row, uint8_t burning)
{
    if (gFireSourceCount > FIRE_SOURCE_LIMIT - 1 || !CellInGrid(column, row))
        return;
    // x is drawn before z.
    const float x = (float)column * gTerrain.cellSizeX + RandomInCell(gTerrain.cellSizeX);
    const float z = (float)row * gTerrain.cellSizeZ + RandomInCell(gTerrain.cellSizeZ);
    PlaceFire(x, z, column, row, burning);
}

void IgniteTerrainAt(float x, float z)
{
    if (gFireSourceCount > FIRE_SOURCE_LIMIT - 1 || !gTerrain.cells)
        return;
    const float fc = x / gTerrain.cellSizeX, fr = z / gTerrain.cellSizeZ;
    // Positions off the map are refused before they become cell indices.
    if (!(fc >= 0.0f && fr >= 0.0f && fc < (float)gTerrain.columns && fr < (float)gTerrain.rows))
        return;
    PlaceFire(x, z, (int32_t)fc, (int32_t)fr, 1);
}

static void RemoveTree(TreeInstance& tree)
{
    tree.alive = 0;
    if (CellInGrid(tree.column, tree.row))
        gTerrain.cells[tree.column][tree.row].hasTree = 0;
}

void ClearBlockedTreesWith(const btCollisionObject* ground, const float* stands, int32_t personCount)
{
    for (TreeInstance& tree : gTrees) {
        if (!tree.alive)
            continue;
        btRigidBody* hit = nullptr;
        if (VEK_PHYSICS_WORLD) {
            btVector3 point, normal;
            hit = VEK_CastRayAny(VEK_PHYSICS_WORLD, btVector3(tree.x, tree.y + 1000.0f, tree.z),
                                 btVector3(tree.x, tree.y - 100.0f, tree.z), &point, &normal);
        }
        // Without the level's terrain body, ground bodies (0x800) count as ground.
        const bool isGround = hit && (ground ? hit == ground : (hit->getCollisionFlags() & 0x800) != 0);
        if (hit && !isGround) {
            if (tree.solid)
                RemoveTree(tree);
            continue;
        }
        if (!tree.solid)
            continue;
        for (int32_t p = 0; p < personCount; p++) {
            const float* s = stands + 3 * p;
            if (SpheresOverlap(tree.x, tree.y, tree.z, 10.0f, s[0], s[1], s[2], 10.0f)) {
                RemoveTree(tree);
                break;
            }
        }
    }
}

// Seams until the level loader keeps its terrain body and the mission code
// its people. Without a level there are no trees to clear.
static const btCollisionObject* LevelGroundBody()
{
    return nullptr;
}

static int32_t CollectActiveMissionPersonStands(float* /*stands*/, int32_t /*max*/)
{
    return 0;
}

void ClearBlockedTrees()
{
    enum { MISSION_PEOPLE = 50 };
    float stands[3 * MISSION_PEOPLE];
    const int32_t count = CollectActiveMissionPersonStands(stands, MISSION_PEOPLE);
    ClearBlockedTreesWith(LevelGroundBody(), stands, count);
}

void RebuildTreeGrid(TreeGridBlock* block, float width, float depth, int32_t capacity)
{
    if (!block)
        return;
    if (block->grid) {
        VEK_FreeGrid(block->grid);
        delete block->grid;
        block->grid = nullptr;
    }
    // A block without columns or rows (the test panel can set them) gets no
    // grid instead of cells of infinite size.
    if (block->columns < 1 || block->rows < 1)
        return;
    const float cellWidth = width / (float)block->columns;
    const float cellDepth = depth / (float)block->rows;
    VEK_Grid* grid = new VEK_Grid();
    // The upper corner is the lower corner of the last cell, so the grid has
    // exactly columns x rows cells.
    VEK_InitGrid(grid, 0.0f, 0.0f, width - cellWidth, depth - cellDepth, cellWidth, cellDepth);
    block->grid = grid;
    VEK_ClearGridItems(grid);
    VEK_ReserveGridItems(grid, capacity);
}

void SetTreeGridCallbacks()
{
    VEK_Grid* grid = gTreeGrid.grid;
    if (!grid)
        return;
    VEK_SetGridFillCallback(grid, FillTreeGridItem);
    VEK_SetGridReleaseCallback(grid, ReleaseTreeGridItem);
    VEK_SetGridCopyCallback(grid, CopyTreeGridItem);
    VEK_SetGridPositionCallback(grid, GetTreeGridItemPosition);
}

void FillTreeGrid()
{
    if (!gTreeGrid.grid)
        return;
    for (TreeInstance& tree : gTrees) {
        if (!tree.alive)
            continue;
        gTreeGrid.pending = &tree;
        VEK_AddGridItem(gTreeGrid.grid);
    }
    gTreeGrid.pending = nullptr;
}

void FreeTreeGrid()
{
    if (!gTreeGrid.grid)
        return;
    VEK_FreeGrid(gTreeGrid.grid);
    delete gTreeGrid.grid;
    gTreeGrid.grid = nullptr;
}

TreeGridBlock* gDebugSector = nullptr;
uint8_t gDebugSectorView = 0;
uint8_t gDebugTerrainData = 0;

void RebuildTreeGridForTerrain()
{
    RebuildTreeGrid(&gTreeGrid, (float)gTerrain.columns * gTerrain.cellSizeX,
                    (float)gTerrain.rows * gTerrain.cellSizeZ, (int32_t)gTrees.size() + 1);
    SetTreeGridCallbacks();
    FillTreeGrid();
}

void BuildTreeGridForTerrain()
{
    gTreeGrid.columns = 20;
    gTreeGrid.rows = 20;
    gTreeGrid.range = 2000.0f;
    RebuildTreeGridForTerrain();
    gDebugSector = &gTreeGrid;
}
