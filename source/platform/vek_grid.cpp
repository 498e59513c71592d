/*
 * Files items into a grid of cells over the x-z plane so that lookups near a point touch only
 * nearby cells. VEK_InitGrid sets up the grid, VEK_ReserveGridItems gives it a fixed item pool,
 * and callbacks do the rest: fill and add produce an item's payload, position reports where it is,
 * and release and copy handle removal and replacement. Each cell heads a singly linked list
 * through the items' next field, and each filed item remembers its cell and that cell's bounds.
 * Queries take a cell range around a point and visit, refile or draw the cells in it.
 */
#include "vek_grid.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

namespace {

// Above this many cells a grid is refused rather than allocated cell by cell
// for minutes (sizes can come from a developer's text field).
const int64_t kMaxGridCells = int64_t(1) << 24;

// Truncation toward zero that saturates instead of overflowing; NaN gives the
// lowest value, which every range test treats as outside.
int32_t TruncToInt(float q) {
    // NaN fails q == q; 2147483520 is the largest float below 2^31, so these tests catch every
    // value the cast cannot hold.
    if (!(q == q)) return std::numeric_limits<int32_t>::min();
    if (q >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    if (q <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(q);
}

// Cell index of a position along one axis, or false outside [0, count).
bool CellIndex(float position, float origin, float size, int32_t count, int32_t* index) {
    // Example: origin 0, size 10, count 5: position -5 gives q -0.5 and cell 0, 49.9 gives cell 4,
    // and 50 gives q 5 and fails; NaN fails both tests.
    const float q = (position - origin) / size;
    // Toward zero: up to one cell before the origin still lands in cell 0.
    if (!(q > -1.0f) || !(q < static_cast<float>(count))) return false;
    *index = static_cast<int32_t>(q);
    return *index >= 0 && *index < count;
}

// Cells along one axis, or 0 when the sizes make no grid.
int32_t AxisCellCount(float origin, float maximum, float size) {
    // Example: origin 0, maximum 100, size 10 gives q 10 and 11 cells, so the maximum itself falls
    // inside the last cell.
    if (!(size > 0.0f) || !std::isfinite(size)) return 0;
    const float q = (maximum - origin) / size;
    // Also refuses a maximum more than one cell before the origin, and any NaN.
    if (!(q > -1.0f) || !(q < static_cast<float>(kMaxGridCells))) return 0;
    return static_cast<int32_t>(q) + 1;
}

// Calls fn on each item filed in the cells around (x, z). The next item is
// taken first because fn may refile the item into another cell's list.
template <typename Fn>
void ForEachItemNear(VEK_Grid* grid, float x, float z, float radius, Fn fn) {
    int32_t i0, j0, i1, j1;
    VEK_GetGridCellRange(grid, x, z, radius, &i0, &j0, &i1, &j1);
    for (int32_t i = i0; i < i1; ++i) {
        for (int32_t j = j0; j < j1; ++j) {
            VEK_GridCell* cell = VEK_GetGridCell(grid, i, j);
            if (!cell) continue;
            for (VEK_GridItem* item = cell->first; item;) {
                VEK_GridItem* next = item->next;
                fn(item);
                item = next;
            }
        }
    }
}

// Copes with a half-built grid: rows and cells left null by AllocateCells are skipped or deleted
// as null.
void FreeCells(VEK_Grid* grid) {
    if (grid->cells) {
        for (int32_t i = 0; i < grid->countX; ++i) {
            if (!grid->cells[i]) continue;
            for (int32_t j = 0; j < grid->countZ; ++j) delete grid->cells[i][j];
            delete[] grid->cells[i];
        }
        delete[] grid->cells;
    }
    grid->cells = nullptr;
    grid->countX = 0;
    grid->countZ = 0;
}

// Allocates countX x countZ cells with their bounds; false (and no cells) when
// memory runs out.
bool AllocateCells(VEK_Grid* grid, int32_t countX, int32_t countZ) {
    // The "()" zero-fills both levels, and the counts are set before the loop, so after a failure
    // FreeCells finds null where allocation stopped and frees the rest.
    grid->cells = new (std::nothrow) VEK_GridCell**[countX]();
    if (!grid->cells) return false;
    grid->countX = countX;
    grid->countZ = countZ;
    for (int32_t i = 0; i < countX; ++i) {
        grid->cells[i] = new (std::nothrow) VEK_GridCell*[countZ]();
        if (!grid->cells[i]) return false;
        for (int32_t j = 0; j < countZ; ++j) {
            VEK_GridCell* cell = new (std::nothrow) VEK_GridCell;
            if (!cell) return false;
            cell->grid = grid;
            // Bounds come from the index each time rather than from a running sum, so no rounding
            // drift builds up along a row.
            cell->minX = grid->originX + static_cast<float>(i) * grid->cellSizeX;
            cell->maxX = grid->originX + static_cast<float>(i + 1) * grid->cellSizeX;
            cell->minZ = grid->originZ + static_cast<float>(j) * grid->cellSizeZ;
            cell->maxZ = grid->originZ + static_cast<float>(j + 1) * grid->cellSizeZ;
            cell->first = nullptr;
            grid->cells[i][j] = cell;
        }
    }
    return true;
}

// Only the list heads are cleared; items keep their own cell and next fields.
void EmptyCellLists(VEK_Grid* grid) {
    if (!grid->cells) return;
    for (int32_t i = 0; i < grid->countX; ++i)
        for (int32_t j = 0; j < grid->countZ; ++j) grid->cells[i][j]->first = nullptr;
}

// The item left its cell list: drop it from the count, never below zero.
void DropCount(VEK_Grid* grid) {
    if (grid->count > 0) --grid->count;
}

}  // namespace

VEK_Grid::~VEK_Grid() {
    // Items go first, because clearing them empties the cell lists, which needs the cells still
    // allocated.
    VEK_ClearGridItems(this);
    VEK_FreeGrid(this);
}

void VEK_InitGrid(VEK_Grid* grid, float originX, float originZ, float maxX, float maxZ, float cellSizeX,
                  float cellSizeZ) {
    // A grid set up again lets go of what it held rather than leaking it.
    VEK_ClearGridItems(grid);
    FreeCells(grid);
    grid->originX = originX;
    grid->originZ = originZ;
    grid->cellSizeX = cellSizeX;
    grid->cellSizeZ = cellSizeZ;
    // The fields above are stored even when no cells result, so the later size getters report what
    // was asked for.
    const int32_t countX = AxisCellCount(originX, maxX, cellSizeX);
    const int32_t countZ = AxisCellCount(originZ, maxZ, cellSizeZ);
    // The product test catches grids whose axes pass alone, such as 5000 x 5000 cells against the
    // 2^24 limit.
    if (countX == 0 || countZ == 0 || int64_t(countX) * countZ > kMaxGridCells) {
        std::fprintf(stderr, "VEK_InitGrid: no cells for size %g x %g, cell %g x %g\n", double(maxX - originX),
                     double(maxZ - originZ), double(cellSizeX), double(cellSizeZ));
        return;
    }
    // On failure the partial cells are freed, leaving a grid whose lookups all answer null.
    if (!AllocateCells(grid, countX, countZ)) {
        std::fprintf(stderr, "VEK_InitGrid: out of memory for %d x %d cells\n", countX, countZ);
        FreeCells(grid);
    }
}

void VEK_FreeGrid(VEK_Grid* grid) { FreeCells(grid); }

void VEK_ReserveGridItems(VEK_Grid* grid, int32_t n) {
    if (n <= 0) return;
    // The old pool is cleared first, emptying every cell list that pointed into it; if the new
    // allocation fails, capacity stays 0 and VEK_AddGridItem refuses everything.
    VEK_ClearGridItems(grid);
    grid->items = new (std::nothrow) VEK_GridItem[n];
    if (!grid->items) {
        std::fprintf(stderr, "VEK_ReserveGridItems: out of memory for %d items\n", n);
        return;
    }
    grid->count = 0;
    grid->capacity = n;
}

void VEK_ClearGridItems(VEK_Grid* grid) {
    // The lists would otherwise name items of the destroyed pool.
    if (grid->items) EmptyCellLists(grid);
    delete[] grid->items;
    grid->items = nullptr;
    grid->count = 0;
    grid->capacity = 0;
}

void VEK_SetGridFillCallback(VEK_Grid* grid, VEK_GridFillFunc function) { grid->fillCallback = function; }
void VEK_SetGridReleaseCallback(VEK_Grid* grid, VEK_GridReleaseFunc function) { grid->releaseCallback = function; }
void VEK_SetGridCopyCallback(VEK_Grid* grid, VEK_GridCopyFunc function) { grid->copyCallback = function; }
VEK_Grid* VEK_SetGridAddCallback(VEK_Grid* grid, VEK_GridAddFunc function) {
    grid->addCallback = function;
    return grid;
}
void VEK_SetGridPositionCallback(VEK_Grid* grid, VEK_GridPositionFunc function) { grid->positionCallback = function; }

void VEK_SetGridItemVisitCallback(VEK_GridItem* item, VEK_GridVisitFunc function) {
    // A null function leaves the current callback in place rather than clearing it.
    if (function) item->visitCallback = function;
}

void VEK_SetGridItemMovedCallback(VEK_GridItem* item, VEK_GridMovedFunc function) {
    if (function) item->movedCallback = function;
}

void VEK_PlaceGridItem(VEK_Grid* grid, VEK_GridItem* item) {
    // Pushing an item that is still in a list would tie that list into a loop.
    VEK_DetachGridItem(item);
    // Without a position callback or cells the item stays detached; x and z start as NaN, so a
    // callback that writes nothing leaves it in no cell.
    if (!grid->positionCallback || !grid->cells) return;
    float x = std::numeric_limits<float>::quiet_NaN();
    float z = std::numeric_limits<float>::quiet_NaN();
    grid->positionCallback(item, &x, &z);
    int32_t i, j;
    if (!CellIndex(x, grid->originX, grid->cellSizeX, grid->countX, &i) ||
        !CellIndex(z, grid->originZ, grid->cellSizeZ, grid->countZ, &j))
        return;
    VEK_GridCell* cell = grid->cells[i][j];
    // Pushed at the head of the cell's list; the item copies the cell's bounds so
    // VEK_UpdateGridCells can tell when it has moved out.
    item->next = cell->first;
    cell->first = item;
    item->cell = cell;
    item->minX = cell->minX;
    item->maxX = cell->maxX;
    item->minZ = cell->minZ;
    item->maxZ = cell->maxZ;
}

void VEK_UnlinkGridItem(VEK_GridItem* item) {
    VEK_GridCell* cell = item->cell;
    if (!cell) return;
    if (cell->first == item) {
        cell->first = item->next;
    } else {
        // Walks from the head to find the predecessor, so unlinking costs the length of the cell's
        // list.
        VEK_GridItem* previous = cell->first;
        while (previous && previous->next != item) previous = previous->next;
        if (!previous) return;  // not in the list: keeps its cell and next
        previous->next = item->next;
    }
    item->next = nullptr;
    item->cell = nullptr;
}

void VEK_DetachGridItem(VEK_GridItem* item) {
    if (item->cell) VEK_UnlinkGridItem(item);
}

void VEK_RefileGridItem(VEK_Grid* grid, VEK_GridItem* item) { VEK_PlaceGridItem(grid, item); }

bool VEK_AddGridItem(VEK_Grid* grid) {
    // The next free item is items[count]; with none left the callback is not
    // even asked, as it would write past the pool.
    if (!grid->items || grid->count < 0 || grid->count >= grid->capacity) return false;
    // The fill callback is expected to set up items[count]; a null payload afterwards means
    // nothing was added and count stays.
    if (grid->fillCallback) grid->fillCallback(grid);
    VEK_GridItem* item = &grid->items[grid->count];
    if (!item->payload) return false;
    // An item placed outside the grid is still counted, though it sits in no cell.
    VEK_PlaceGridItem(grid, item);
    ++grid->count;
    return true;
}

bool VEK_AddGivenGridItem(VEK_Grid* grid, VEK_GridItem* item, void* argument) {
    // No pool or capacity check here: the item is the caller's, not part of items.
    if (grid->addCallback) grid->addCallback(item, argument);
    if (!item->payload) return false;
    VEK_PlaceGridItem(grid, item);
    ++grid->count;
    return true;
}

void VEK_RemoveGridItem(VEK_Grid* grid, VEK_GridItem* item) {
    // The release callback signals success by clearing payload; an item that keeps one stays filed
    // and counted.
    if (grid->releaseCallback) grid->releaseCallback(item);
    if (item->payload) return;
    VEK_DetachGridItem(item);
    DropCount(grid);
}

void VEK_ReplaceGridItem(VEK_Grid* grid, VEK_GridItem* target, VEK_GridItem* source) {
    if (!target->payload || !source->payload) return;
    // With a release callback that clears payload, removing target drops count by one, refiling it
    // adds one back, and detaching source drops one again, a net loss of one.
    VEK_RemoveGridItem(grid, target);
    if (grid->copyCallback) grid->copyCallback(target, source);
    VEK_PlaceGridItem(grid, target);
    ++grid->count;
    VEK_DetachGridItem(source);
    DropCount(grid);
}

int32_t VEK_GetGridItemCount(const VEK_Grid* grid) { return grid->count; }

// Counts by walking the list; a null cell gives 0.
int32_t VEK_GetGridItemCount(const VEK_GridCell* cell) {
    int32_t n = 0;
    if (cell)
        for (const VEK_GridItem* item = cell->first; item; item = item->next) ++n;
    return n;
}

float VEK_GetGridCellSizeX(const VEK_Grid* grid) { return grid->cellSizeX; }
float VEK_GetGridCellSizeZ(const VEK_Grid* grid) { return grid->cellSizeZ; }

VEK_GridCell* VEK_GetGridCell(const VEK_Grid* grid, int32_t i, int32_t j) {
    if (!grid->cells || i < 0 || i >= grid->countX || j < 0 || j >= grid->countZ) return nullptr;
    return grid->cells[i][j];
}

// No range or null check: i and j must already be in range and the cells allocated.
VEK_GridCell* VEK_GetGridCellUnchecked(const VEK_Grid* grid, int32_t i, int32_t j) { return grid->cells[i][j]; }

VEK_GridCell* VEK_GetGridCellAt(const VEK_Grid* grid, float x, float z) {
    int32_t i, j;
    if (!grid->cells || !CellIndex(x, grid->originX, grid->cellSizeX, grid->countX, &i) ||
        !CellIndex(z, grid->originZ, grid->cellSizeZ, grid->countZ, &j))
        return nullptr;
    return grid->cells[i][j];
}

void VEK_GetGridCellRange(const VEK_Grid* grid, float x, float z, float radius, int32_t* i0, int32_t* j0,
                          int32_t* i1, int32_t* j1) {
    // Example: origin 0, size 10, x 25, radius 5: a0 = 2 and a1 = trunc(3 + 1) = 4, so cells 2 and
    // 3, the upper ends being exclusive. NaN inputs give INT32_MIN and, after clamping, an empty
    // range.
    int32_t a0 = TruncToInt((x - grid->originX - radius) / grid->cellSizeX);
    int32_t b0 = TruncToInt((z - grid->originZ - radius) / grid->cellSizeZ);
    int32_t a1 = TruncToInt((x - grid->originX + radius) / grid->cellSizeX + 1.0f);
    int32_t b1 = TruncToInt((z - grid->originZ + radius) / grid->cellSizeZ + 1.0f);
    if (a0 < 0) a0 = 0;
    if (b0 < 0) b0 = 0;
    if (a1 > grid->countX) a1 = grid->countX;
    if (b1 > grid->countZ) b1 = grid->countZ;
    *i0 = a0;
    *j0 = b0;
    *i1 = a1;
    *j1 = b1;
}

void VEK_VisitGridCells(VEK_Grid* grid, float x, float z, float radius) {
    // Each item in range runs its own visit callback; items without one are passed over.
    ForEachItemNear(grid, x, z, radius, [](VEK_GridItem* item) {
        if (item->visitCallback) item->visitCallback(item);
    });
}

void VEK_UpdateGridCells(VEK_Grid* grid, float x, float z, float radius) {
    if (!grid->positionCallback) return;
    ForEachItemNear(grid, x, z, radius, [grid](VEK_GridItem* item) {
        // A moved callback returning true asks for a position check; px and pz start at the item's
        // min corner, so a callback that writes nothing keeps the item where it is.
        if (item->movedCallback && item->movedCallback(item)) {
            float px = item->minX, pz = item->minZ;
            grid->positionCallback(item, &px, &pz);
            // The bounds themselves count as inside.
            if (px < item->minX || px > item->maxX || pz < item->minZ || pz > item->maxZ)
                VEK_RefileGridItem(grid, item);
        }
    });
}

void VEK_DrawGridCells(const VEK_Grid* grid, float x, float y, float z, float radius) {
    int32_t i0, j0, i1, j1;
    VEK_GetGridCellRange(grid, x, z, radius, &i0, &j0, &i1, &j1);
    for (int32_t i = i0; i < i1; ++i) {
        for (int32_t j = j0; j < j1; ++j) {
            if (!VEK_GetGridCell(grid, i, j)) continue;
            // Bounds are recomputed from origin and index, the same values AllocateCells stored;
            // each cell is outlined as a line loop at height y.
            const float x0 = grid->originX + static_cast<float>(i) * grid->cellSizeX;
            const float x1 = grid->originX + static_cast<float>(i + 1) * grid->cellSizeX;
            const float z0 = grid->originZ + static_cast<float>(j) * grid->cellSizeZ;
            const float z1 = grid->originZ + static_cast<float>(j + 1) * grid->cellSizeZ;
            glBegin(GL_LINE_LOOP);
            glVertex3f(x0, y, z1);
            glVertex3f(x0, y, z0);
            glVertex3f(x1, y, z0);
            glVertex3f(x1, y, z1);
            glEnd();
        }
    }
}

void VEK_DrawGridCell(const VEK_GridCell* cell, float y) {
    // Draws the cell's stored bounds at height y; cell must not be null.
    glBegin(GL_LINE_LOOP);
    glVertex3f(cell->minX, y, cell->minZ);
    glVertex3f(cell->maxX, y, cell->minZ);
    glVertex3f(cell->maxX, y, cell->maxZ);
    glVertex3f(cell->minX, y, cell->maxZ);
    glEnd();
}
