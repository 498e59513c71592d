#pragma once
// Generic binding table between logical actions (rows) and input devices
// (columns). Each cell holds a device-specific binding code and the reader
// that turns it into a value from 0 to 1; the map itself knows no devices.
#include <cstdint>

struct VEK_ActionCell;

// Reads the device for one cell: looks at cell->binding (and whatever global
// device state it needs) and writes cell->value (and, for sticks, x, y, angle).
typedef void (*VEK_ActionReader)(VEK_ActionCell* cell);

struct VEK_ActionCell {
    char* name;     // display name, owned; null until set
    float x, y;     // stick deflection a reader may report, -1..1
    float angle;    // stick direction in degrees
    float value;    // written by the reader on every query
    int32_t binding;  // 0 = unbound
    VEK_ActionReader reader;
};

struct VEK_ActionMap {
    int32_t rows = 0;               // actions; 0 when construction failed
    int32_t columns = 0;            // device columns
    uint8_t* columnEnabled = nullptr;  // one byte per column, 1 = queried
    VEK_ActionCell** cells = nullptr;  // rows x columns

    VEK_ActionMap(int32_t rows, int32_t columns);
    ~VEK_ActionMap();  // releases what VEK_DestroyActionMap has not
    VEK_ActionMap(const VEK_ActionMap&) = delete;
    VEK_ActionMap& operator=(const VEK_ActionMap&) = delete;
};

// Frees the cells, names and column table; the map then has 0 rows and
// columns. The object itself is still the caller's to delete.
void VEK_DestroyActionMap(VEK_ActionMap* map);

void VEK_SetActionReader(VEK_ActionMap* map, int32_t row, int32_t column, VEK_ActionReader reader);
int32_t VEK_GetActionBinding(const VEK_ActionMap* map, int32_t row, int32_t column);
void VEK_SetActionBinding(VEK_ActionMap* map, int32_t row, int32_t column, int32_t code);
const char* VEK_GetActionName(const VEK_ActionMap* map, int32_t row, int32_t column);
// Stores a copy of text and returns it; "" (or null) returns null and keeps
// the old name.
char* VEK_SetActionName(VEK_ActionMap* map, int32_t row, int32_t column, const char* text);
uint8_t VEK_IsActionColumnEnabled(const VEK_ActionMap* map, int32_t column);
void VEK_EnableActionColumn(VEK_ActionMap* map, int32_t column, uint8_t on);

// The value of the first enabled column, in column order, whose reader
// reports more than 0; values of several devices are never combined.
float VEK_GetActionValue(VEK_ActionMap* map, int32_t row);
// As VEK_GetActionValue; the winning cell's angle, x and y are copied out
// (the outputs stay as they were when no column wins).
float VEK_GetActionValueEx(VEK_ActionMap* map, int32_t row, float* angle, float* x, float* y);
