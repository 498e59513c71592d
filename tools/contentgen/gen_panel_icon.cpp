// "gfx/panelicon.png": the editor window's icon, 48 x 48: a white helicopter
// in profile on a round slate-blue badge, transparent outside the badge.
#include <cmath>
#include <vector>

#include "contentgen.h"
#include "image_writers.h"

namespace {

// The badge's centre (24) and radius (23) and every helicopter coordinate are fixed pixel values,
// so changing kSize alone resizes the picture but not the drawing.
const int kSize = 48;

// Coverage of a shape at a pixel, 4 x 4 samples, so the edges are smooth.
template <typename Inside>
float Coverage(int x, int y, Inside inside)
{
    // Samples sit at quarter-pixel centres: for x = 3 they are 3.125, 3.375, 3.625 and 3.875, so
    // the result steps in sixteenths from 0 to 1.
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            hits += inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f) ? 1 : 0;
    return hits / 16.0f;
}

bool Badge(float x, float y)
{
    const float dx = x - 24.0f, dy = y - 24.0f;
    // A radius of 23 leaves a one-pixel margin, so the antialiased edge stays inside the 48-pixel
    // picture.
    return dx * dx + dy * dy <= 23.0f * 23.0f;
}

bool Helicopter(float x, float y)
{
    const float bx = (x - 20.0f) / 10.0f, by = (y - 27.0f) / 6.5f;
    const bool cabin = bx * bx + by * by <= 1.0f;
    // The boom's top edge rises towards the tail: at x = 41 it is 24.5 - 15 * 0.08 = 23.3.
    const bool boom = x >= 26.0f && x <= 41.0f && y >= 24.5f - (x - 26.0f) * 0.08f && y <= 27.5f;
    const bool fin = x >= 38.0f && x <= 41.0f && y >= 19.0f && y <= 27.0f;
    const bool mast = x >= 19.0f && x <= 21.0f && y >= 17.0f && y <= 21.0f;
    const bool rotor = x >= 6.0f && x <= 35.0f && y >= 15.5f && y <= 17.5f;
    const bool skid = (x >= 11.0f && x <= 30.0f && y >= 36.0f && y <= 37.5f) ||
                      ((std::fabs(x - 15.0f) <= 0.8f || std::fabs(x - 25.0f) <= 0.8f) && y >= 32.0f && y <= 36.0f);
    return cabin || boom || fin || mast || rotor || skid;
}

bool WritePanelIcon(contentgen::Output& out)
{
    std::vector<uint8_t> px((size_t)kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float badge = Coverage(x, y, Badge);
            // Scaling by the badge's coverage keeps the helicopter from showing where the badge is
            // transparent.
            const float heli = Coverage(x, y, Helicopter) * badge;
            // Slate blue, lighter towards the top.
            const float shade = 1.0f - 0.25f * y / kSize;
            const float base[3] = {46.0f * shade, 78.0f * shade, 122.0f * shade};
            uint8_t* p = &px[((size_t)y * kSize + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = (uint8_t)std::lround(base[c] + (245.0f - base[c]) * heli);
            p[3] = (uint8_t)std::lround(255.0f * badge);
        }
    return contentgen::WritePng(out, "gfx/panelicon.png", px.data(), kSize, kSize);
}

}  // namespace

static contentgen::Step sPanelIcon("panelicon", 90, WritePanelIcon);
