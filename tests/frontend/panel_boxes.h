#pragma once
// Where page rectangles show on the turned panel, for tests that check what
// a player sees against what a click hits.
#include "menu_frame.h"

#include <algorithm>

namespace paneltest {

// The window-space box (y down) of a page rectangle drawn on the panel.
struct ScreenBox {
    float left, right, top, bottom;
    float midX() const { return (left + right) / 2; }
    float midY() const { return (top + bottom) / 2; }
};

inline ScreenBox DrawnBox(int32_t w, int32_t h, float x0, float x1, float y0, float y1)
{
    ScreenBox box{1e9f, -1e9f, 1e9f, -1e9f};
    const float xs[2] = {x0, x1}, ys[2] = {y0, y1};
    for (float px : xs)
        for (float py : ys) {
            float x = 0.0f, y = 0.0f;
            ProjectMenuPagePoint(w, h, px, py, &x, &y);
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// A row's field on its bar between two page-width fractions (an arrow, the bin).
inline ScreenBox RowFieldBox(int32_t w, int32_t h, int32_t row, float from, float to)
{
    float y0 = 0.0f, y1 = 0.0f;
    MenuRowBarSpan(row, h, &y0, &y1);
    return DrawnBox(w, h, from * w, to * w, y0, y1);
}

// The vertical band of a row's outline at window x.
inline void OutlineBandAt(const MenuRowOutline& o, float x, float* top, float* bottom)
{
    const float t = (x - o.x[0]) / (o.x[1] - o.x[0]);
    *top = o.y[0] + t * (o.y[1] - o.y[0]);
    *bottom = o.y[3] + t * (o.y[2] - o.y[3]);
}

// A row's band where its label starts (the text at a tenth of the page).
inline void LabelBand(const MenuRowOutline outlines[MENU_ROW_COUNT], int32_t w, int32_t h, int32_t row, float* top,
                      float* bottom)
{
    OutlineBandAt(outlines[row], MenuPanelX(w, h, 0.1f), top, bottom);
}

}  // namespace paneltest
