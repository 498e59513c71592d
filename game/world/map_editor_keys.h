#pragma once
// The map editor's per-frame keys: placement switches, building selection
// and drops, the placement height and rotation. Runs inside the editor's
// placement step.
#include <cstdint>

// The step size of the height and rotation keys: 1, 7.5 with Ctrl, 0.25 with
// Shift, 1.875 with both.
float EditorKeySpeed(bool ctrl, bool shift);
// The quarter turn above the angle: below 90 gives 90, ... below 360 gives 0;
// 360 or more stays.
float SnapEditorAngle(float angle);
void HandleMapEditorKeys();
// Any burning cell in columns 0 .. columns - 3 and rows 0 .. rows - 3 of
// gTerrain (false with fewer than 3 columns).
bool AnyCellBurning();
// The fire toggle of the picked cell: a tree cell lights, a burning one goes
// out (the fire flag clears when no other cell burns); other cells and cells
// outside the grid do nothing. The cell is (column, row).
void ToggleCellFire(int32_t column, int32_t row);
