/*
 * Keeps a rows-by-columns table of action cells, each with a binding code, an optional display
 * name and a reader callback. The constructor allocates one cell array per row plus one enable
 * byte per column, with all columns enabled. Every accessor range-checks first, so a failed or
 * destroyed map answers with 0 or null. A value query walks one row's columns in order, calling
 * each enabled reader and returning the first positive value.
 */
#include "vek_actionmap.h"

#include <cstdlib>
#include <cstring>

namespace {

// Null for a null map, missing cells or an index outside the table; every per-cell accessor relies
// on this.
VEK_ActionCell* CellAt(const VEK_ActionMap* map, int32_t row, int32_t column) {
    if (!map || !map->cells || row < 0 || row >= map->rows || column < 0 || column >= map->columns)
        return nullptr;
    return &map->cells[row][column];
}

}  // namespace

VEK_ActionMap::VEK_ActionMap(int32_t rowCount, int32_t columnCount) {
    // Sizes below 1 leave the default 0 x 0 map with nothing allocated.
    if (rowCount < 1 || columnCount < 1)
        return;
    cells = static_cast<VEK_ActionCell**>(calloc(static_cast<size_t>(rowCount), sizeof(VEK_ActionCell*)));
    columnEnabled = static_cast<uint8_t*>(malloc(static_cast<size_t>(columnCount)));
    if (!cells || !columnEnabled) {
        free(cells);
        cells = nullptr;
        return;
    }
    memset(columnEnabled, 1, static_cast<size_t>(columnCount));
    for (int32_t r = 0; r < rowCount; ++r) {
        // calloc: name null, value, binding and reader 0
        cells[r] = static_cast<VEK_ActionCell*>(calloc(static_cast<size_t>(columnCount), sizeof(VEK_ActionCell)));
        if (!cells[r]) {
            for (int32_t k = 0; k < r; ++k)
                free(cells[k]);
            free(cells);
            cells = nullptr;
            return;  // stays at 0 x 0 and answers every query with 0
        }
    }
    // The counts are set only after every row exists, so a partly built map keeps 0 rows and
    // columns and CellAt refuses every index.
    rows = rowCount;
    columns = columnCount;
}

VEK_ActionMap::~VEK_ActionMap() { VEK_DestroyActionMap(this); }

void VEK_DestroyActionMap(VEK_ActionMap* map) {
    if (!map)
        return;
    if (map->cells) {
        // Walks only the rows the counts admit, freeing each cell's name and dropping its reader
        // before the row itself.
        for (int32_t r = 0; r < map->rows; ++r) {
            if (!map->cells[r])
                continue;
            for (int32_t c = 0; c < map->columns; ++c) {
                free(map->cells[r][c].name);
                map->cells[r][c].name = nullptr;
                map->cells[r][c].reader = nullptr;
            }
            free(map->cells[r]);
        }
        free(map->cells);
        map->cells = nullptr;
    }
    free(map->columnEnabled);
    map->columnEnabled = nullptr;
    map->rows = 0;
    map->columns = 0;
}

void VEK_SetActionReader(VEK_ActionMap* map, int32_t row, int32_t column, VEK_ActionReader reader) {
    if (VEK_ActionCell* cell = CellAt(map, row, column))
        cell->reader = reader;
}

int32_t VEK_GetActionBinding(const VEK_ActionMap* map, int32_t row, int32_t column) {
    const VEK_ActionCell* cell = CellAt(map, row, column);
    return cell ? cell->binding : 0;
}

void VEK_SetActionBinding(VEK_ActionMap* map, int32_t row, int32_t column, int32_t code) {
    if (VEK_ActionCell* cell = CellAt(map, row, column))
        cell->binding = code;
}

const char* VEK_GetActionName(const VEK_ActionMap* map, int32_t row, int32_t column) {
    const VEK_ActionCell* cell = CellAt(map, row, column);
    return cell ? cell->name : nullptr;
}

char* VEK_SetActionName(VEK_ActionMap* map, int32_t row, int32_t column, const char* text) {
    VEK_ActionCell* cell = CellAt(map, row, column);
    if (!cell || !text || text[0] == '\0')
        return nullptr;
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(malloc(n));
    if (!copy)
        return nullptr;
    memcpy(copy, text, n);
    // The old name is freed only after the copy succeeded, so a failed allocation keeps it; the
    // returned pointer stays owned by the cell.
    free(cell->name);
    cell->name = copy;
    return copy;
}

uint8_t VEK_IsActionColumnEnabled(const VEK_ActionMap* map, int32_t column) {
    if (!map || !map->columnEnabled || column < 0 || column >= map->columns)
        return 0;
    return map->columnEnabled[column];
}

void VEK_EnableActionColumn(VEK_ActionMap* map, int32_t column, uint8_t on) {
    if (!map || !map->columnEnabled || column < 0 || column >= map->columns)
        return;
    map->columnEnabled[column] = on;
}

float VEK_GetActionValueEx(VEK_ActionMap* map, int32_t row, float* angle, float* x, float* y) {
    // Returns 0 for a failed or destroyed map or a row outside it, leaving the outputs untouched.
    if (!map || !map->cells || row < 0 || row >= map->rows || map->columns < 1)
        return 0.0f;
    for (int32_t c = 0; c < map->columns; ++c) {
        VEK_ActionCell* cell = &map->cells[row][c];
        // Disabled columns and cells without a reader are passed over without being read.
        if (!cell->reader || !map->columnEnabled[c])
            continue;
        // Readers in columns after the winning one are not called, so their cells keep whatever
        // value they last wrote.
        cell->reader(cell);
        if (cell->value > 0.0f) {
            if (angle)
                *angle = cell->angle;
            if (x)
                *x = cell->x;
            if (y)
                *y = cell->y;
            return cell->value;
        }
    }
    return 0.0f;
}

float VEK_GetActionValue(VEK_ActionMap* map, int32_t row) {
    return VEK_GetActionValueEx(map, row, nullptr, nullptr, nullptr);
}
