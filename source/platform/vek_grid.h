#pragma once
// A uniform spatial grid over the x/z plane. The grid holds a fixed pool of
// items, each pointing at one of the owner's objects, files every item into
// the cell that contains the object's position and answers which cells lie
// within a radius of a point. It knows nothing of the objects: the owner's
// callbacks fill, release, copy and locate items.
//
// Usual use: VEK_InitGrid, VEK_ClearGridItems, VEK_ReserveGridItems (n), set
// the callbacks, one VEK_AddGridItem per object; per frame
// VEK_GetGridCellRange around the camera and a walk over the cells' lists.
//
// Only the two draw functions touch OpenGL (immediate mode, needs a current
// context); everything else is plain memory.
#include <cstdint>

struct VEK_Grid;
struct VEK_GridCell;
struct VEK_GridItem;

// Writes the payload of grid->items[grid->count], or leaves it null to refuse.
typedef void (*VEK_GridFillFunc)(VEK_Grid* grid);
// Lets go of an item's object; setting the payload to null lets the item go.
typedef void (*VEK_GridReleaseFunc)(VEK_GridItem* item);
typedef void (*VEK_GridCopyFunc)(VEK_GridItem* target, VEK_GridItem* source);
// Fills the item from the argument.
typedef void (*VEK_GridAddFunc)(VEK_GridItem* item, void* argument);
// Writes the x and z of the item's object.
typedef void (*VEK_GridPositionFunc)(VEK_GridItem* item, float* x, float* z);
typedef void (*VEK_GridVisitFunc)(VEK_GridItem* item);
// Non-zero: the item may be moved to another cell by VEK_UpdateGridCells.
typedef uint8_t (*VEK_GridMovedFunc)(VEK_GridItem* item);

struct VEK_GridItem {
    void* payload = nullptr;  // the owner's object; null marks a free or refused item
    VEK_GridCell* cell = nullptr;  // the cell whose list holds the item
    VEK_GridItem* next = nullptr;  // the following item in that list
    // The bounds of the cell, copied when the item is filed.
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    VEK_GridVisitFunc visitCallback = nullptr;
    VEK_GridMovedFunc movedCallback = nullptr;
};

struct VEK_GridCell {
    VEK_Grid* grid = nullptr;
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    VEK_GridItem* first = nullptr;  // newest first
};

struct VEK_Grid {
    VEK_GridFillFunc fillCallback = nullptr;
    VEK_GridReleaseFunc releaseCallback = nullptr;
    VEK_GridCopyFunc copyCallback = nullptr;
    VEK_GridAddFunc addCallback = nullptr;
    VEK_GridPositionFunc positionCallback = nullptr;
    int32_t count = 0;     // items filed so far
    int32_t capacity = 0;  // items in the pool
    VEK_GridItem* items = nullptr;
    VEK_GridCell*** cells = nullptr;  // cells[i][j], i along x, j along z
    float cellSizeX = 0.0f, cellSizeZ = 0.0f;
    float originX = 0.0f, originZ = 0.0f;
    int32_t countX = 0, countZ = 0;

    VEK_Grid() = default;
    ~VEK_Grid();  // frees the cells and the pool the grid still owns
    VEK_Grid(const VEK_Grid&) = delete;
    VEK_Grid& operator=(const VEK_Grid&) = delete;
};

// Cells from the origin to the cell that holds (maxX, maxZ):
// trunc((max - origin) / size) + 1 along each axis. The pool is emptied.
// A cell size that is not above 0, or a maximum before the origin, gives a
// grid of no cells (every item then lies outside it).
void VEK_InitGrid(VEK_Grid* grid, float originX, float originZ, float maxX, float maxZ, float cellSizeX,
                  float cellSizeZ);
// Frees the cells; the grid has no cells afterwards (the pool stays).
void VEK_FreeGrid(VEK_Grid* grid);
// A fresh pool of n empty items (n <= 0 does nothing).
void VEK_ReserveGridItems(VEK_Grid* grid, int32_t n);
// Destroys the pool; the cells' lists are emptied with it.
void VEK_ClearGridItems(VEK_Grid* grid);

void VEK_SetGridFillCallback(VEK_Grid* grid, VEK_GridFillFunc function);
void VEK_SetGridReleaseCallback(VEK_Grid* grid, VEK_GridReleaseFunc function);
void VEK_SetGridCopyCallback(VEK_Grid* grid, VEK_GridCopyFunc function);
VEK_Grid* VEK_SetGridAddCallback(VEK_Grid* grid, VEK_GridAddFunc function);
void VEK_SetGridPositionCallback(VEK_Grid* grid, VEK_GridPositionFunc function);
// Ignore a null function.
void VEK_SetGridItemVisitCallback(VEK_GridItem* item, VEK_GridVisitFunc function);
void VEK_SetGridItemMovedCallback(VEK_GridItem* item, VEK_GridMovedFunc function);

// Fills the next free item through the fill callback and files it. False when
// the pool has no free item left or the callback refused.
bool VEK_AddGridItem(VEK_Grid* grid);
// Fills the given item through the add callback and files it.
bool VEK_AddGivenGridItem(VEK_Grid* grid, VEK_GridItem* item, void* argument);
// Releases the item; once its payload is null it leaves its cell and the count.
void VEK_RemoveGridItem(VEK_Grid* grid, VEK_GridItem* item);
// Target takes over the source's object (remove, copy, file again); the
// source leaves its cell and the count.
void VEK_ReplaceGridItem(VEK_Grid* grid, VEK_GridItem* target, VEK_GridItem* source);

// Files the item into the cell under its object's position (head of the list);
// outside the grid it stays in no cell. An item still in a cell leaves it first.
void VEK_PlaceGridItem(VEK_Grid* grid, VEK_GridItem* item);
// Takes the item out of its cell's list; an item not found keeps its cell.
void VEK_UnlinkGridItem(VEK_GridItem* item);
// Unlinks only an item that has a cell.
void VEK_DetachGridItem(VEK_GridItem* item);
// Unlinks the item (when it has a cell) and files it again.
void VEK_RefileGridItem(VEK_Grid* grid, VEK_GridItem* item);

int32_t VEK_GetGridItemCount(const VEK_Grid* grid);
// Items in one cell's list (0 for null).
int32_t VEK_GetGridItemCount(const VEK_GridCell* cell);
float VEK_GetGridCellSizeX(const VEK_Grid* grid);
float VEK_GetGridCellSizeZ(const VEK_Grid* grid);
// Null unless 0 <= i < countX and 0 <= j < countZ.
VEK_GridCell* VEK_GetGridCell(const VEK_Grid* grid, int32_t i, int32_t j);
// For indices already known to be inside (from VEK_GetGridCellRange).
VEK_GridCell* VEK_GetGridCellUnchecked(const VEK_Grid* grid, int32_t i, int32_t j);
VEK_GridCell* VEK_GetGridCellAt(const VEK_Grid* grid, float x, float z);
// The cells to visit around (x, z): i0 <= i < i1, j0 <= j < j1. Lower bounds
// are raised to 0 and upper bounds lowered to the counts; a range beyond the
// grid comes out empty.
void VEK_GetGridCellRange(const VEK_Grid* grid, float x, float z, float radius, int32_t* i0, int32_t* j0,
                          int32_t* i1, int32_t* j1);
// Calls each item's visit callback in the cells around (x, z).
void VEK_VisitGridCells(VEK_Grid* grid, float x, float z, float radius);
// Refiles the movable items around (x, z) whose object has left their cell.
void VEK_UpdateGridCells(VEK_Grid* grid, float x, float z, float radius);
// Cell outlines at height y as GL_LINE_LOOPs (needs a current GL context).
void VEK_DrawGridCells(const VEK_Grid* grid, float x, float y, float z, float radius);
void VEK_DrawGridCell(const VEK_GridCell* cell, float y);
