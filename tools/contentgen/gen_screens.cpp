// The maker's logo of the credits and the start-up film: the rotor emblem of
// the logo film (an orange ring, three white blades on a dark disc) beside
// the name, on a clear background, wide as the credits line shows it.
#include "contentgen.h"
#include "image_writers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using namespace contentgen;

float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

void Blend(uint8_t* p, float r, float g, float b, float a)
{
    const float under = p[3] / 255.0f;
    const float out = a + under * (1.0f - a);
    if (out <= 0.0f)
        return;
    const float c[3] = {r, g, b};
    for (int k = 0; k < 3; ++k)
        p[k] = (uint8_t)std::clamp((c[k] * a + p[k] / 255.0f * under * (1.0f - a)) / out * 255.0f + 0.5f, 0.0f, 255.0f);
    p[3] = (uint8_t)(out * 255.0f + 0.5f);
}

bool WriteMakerLogo(Output& out)
{
    const int w = 512, h = 112;
    std::vector<uint8_t> px((size_t)w * h * 4, 0);
    const float cx = 56.0f, cy = 56.0f, radius = 48.0f;
    const float blade = 2.0944f;  // a third of a turn
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[((size_t)y * w + x) * 4];
            const float fx = x + 0.5f, fy = y + 0.5f;
            const float r = std::hypot(fx - cx, fy - cy);
            Blend(p, 0.95f, 0.62f, 0.12f, Coverage(r - radius));
            Blend(p, 0.03f, 0.07f, 0.16f, Coverage(r - radius * 0.8f));
            float d = 1e9f;
            for (int i = 0; i < 3; ++i) {
                const float a = 0.35f + i * blade;
                d = std::min(d, SegmentDistance(fx, fy, cx, cy, cx + std::cos(a) * radius * 0.72f,
                                                cy + std::sin(a) * radius * 0.72f));
            }
            Blend(p, 0.93f, 0.93f, 0.96f, Coverage(d - 3.5f));
            Blend(p, 0.95f, 0.62f, 0.12f, Coverage(r - 6.0f));
        }
    // The name beside the emblem, white with a dark rim, and an orange rule.
    std::vector<uint8_t> ink;
    if (!InkText("DejaVuSans-Bold.ttf", 64, "CORVANE", w, h, 122, 78, ink)) {
        fprintf(stderr, "maker logo: no face\n");
        return false;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int rim = 0;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && dx * dx + dy * dy <= 9)
                        rim = std::max(rim, (int)ink[(size_t)ny * w + nx]);
                }
            uint8_t* p = &px[((size_t)y * w + x) * 4];
            Blend(p, 0.04f, 0.07f, 0.14f, 0.8f * rim / 255.0f);
            Blend(p, 0.95f, 0.95f, 0.97f, ink[(size_t)y * w + x] / 255.0f);
            if (x >= 124 && x < 500 && y >= 90 && y < 96)
                Blend(p, 0.95f, 0.62f, 0.12f, 1.0f);
        }
    return WritePng(out, "gfx/logo/corvane.png", px.data(), w, h, true);
}

}  // namespace

// After the menu's pictures, before the level step that fills what is left.
static contentgen::Step sScreens("screens", 46, WriteMakerLogo);
