#pragma once
// Where a player clicks a menu row: the middle of its label, on the row's
// outline as the menu draws and hit-tests it, for programs started inside a
// test or a benchmark.
#include "menu_frame.h"

namespace vektest {

// Window point (y down) a quarter of the way along the row, half way down.
// Row 3 holds the menu's first entry and the profile screen's first pilot.
inline void MenuRowPoint(int w, int h, int row, int* x, int* y)
{
    MenuRowOutline outlines[MENU_ROW_COUNT];
    ComputeMenuRowOutlines(w, h, outlines);
    const MenuRowOutline& o = outlines[row];
    const float top = o.y[0] + 0.25f * (o.y[1] - o.y[0]), bottom = o.y[3] + 0.25f * (o.y[2] - o.y[3]);
    *x = (int)(o.x[0] + 0.25f * (o.x[1] - o.x[0]));
    *y = (int)(0.5f * (top + bottom));
}

}  // namespace vektest
