// The front end's pictures: the menu bar, the arrow and delete field, the
// cancel and confirm buttons, the cursor, the faint stripes that scroll over the backdrop and the coast
// behind the turning helicopter. Written before the level step, which leaves
// them alone.
#include "contentgen.h"
#include "image_writers.h"
#include "procedural.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace contentgen;

struct Picture {
    int w, h;
    std::vector<uint8_t> px;
    Picture(int w_, int h_) : w(w_), h(h_), px((size_t)w_ * h_ * 4, 0) {}
    template <class F>
    void Fill(F f)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float c[4] = {0, 0, 0, 1};
                f((x + 0.5f) / w, (y + 0.5f) / h, c);
                for (int k = 0; k < 4; ++k)
                    px[((size_t)y * w + x) * 4 + k] = (uint8_t)(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
    }
    bool Write(Output& out, const char* path) const { return WritePng(out, path, px.data(), w, h, true); }
};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Ramp(float e0, float e1, float x) { return SmoothFade(Clamp01((x - e0) / (e1 - e0))); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }


// Distance from p to the segment a b.
float Segment(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float t = Clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// A light, glassy bar: soft top and bottom edges, a rounded left end and a
// right end that fades out. The menu tints it (white at rest, green hovered).
Picture Bar()
{
    Picture p(512, 64);
    p.Fill([](float u, float v, float* c) {
        const float edge = std::min(v, 1.0f - v);
        const float body = Ramp(0.02f, 0.16f, edge);
        const float left = Ramp(0.0f, 0.035f, u);
        const float right = 1.0f - 0.55f * Ramp(0.7f, 1.0f, u);
        const float sheen = 0.82f + 0.18f * (1.0f - std::abs(v - 0.38f) * 2.0f);
        const float grain = 0.03f * (OctaveTileNoise(u, v, 16, 2, 7) - 0.5f);
        c[0] = 0.86f * sheen + grain, c[1] = 0.9f * sheen + grain, c[2] = 0.95f * sheen + grain;
        // A brighter stroke along the left end, as a tab.
        const float tab = Ramp(0.03f, 0.012f, std::abs(u - 0.02f)) * body;
        c[0] += 0.1f * tab, c[1] += 0.1f * tab, c[2] += 0.1f * tab;
        c[3] = body * left * right * 0.9f;
    });
    return p;
}

// A waste bin (v runs down): lid with a handle, a tapered body with three
// ribs. Distinct from the cancel cross beside it in the confirmation.
float BinMark(float x, float y)
{
    const float lid = std::min(Segment(x, y, -0.45f, -0.42f, 0.45f, -0.42f), Segment(x, y, -0.14f, -0.56f, 0.14f, -0.56f));
    const float sides = std::min(Segment(x, y, -0.36f, -0.3f, -0.27f, 0.55f), Segment(x, y, 0.36f, -0.3f, 0.27f, 0.55f));
    const float base = Segment(x, y, -0.27f, 0.55f, 0.27f, 0.55f);
    float ribs = 1.0f;
    for (float rx : {-0.14f, 0.0f, 0.14f})
        ribs = std::min(ribs, Segment(x, y, rx, -0.18f, rx * 0.8f, 0.42f));
    return std::max(Ramp(0.1f, 0.05f, std::min({lid, sides, base})), 0.8f * Ramp(0.07f, 0.035f, ribs));
}

// Two fields across: cancel (a cross) and confirm (a tick), on the boxes of
// the arrow field; the profile screen tints the hovered one green.
Picture ConfirmButtons()
{
    Picture p(128, 64);
    p.Fill([](float u, float v, float* c) {
        const int field = std::min(1, (int)(u * 2.0f));
        const float x = (u * 2.0f - field) * 2.0f - 1.0f;
        const float y = v * 2.0f - 1.0f;
        const float box = Ramp(0.0f, 0.12f, 1.0f - std::max(std::abs(x) * 0.95f, std::abs(y)));
        // The rows show the picture with v 1 at the top: the tick is drawn upside down.
        const float my = -y;
        float d;
        if (field == 0)
            d = std::min(Segment(x, my, -0.38f, -0.38f, 0.38f, 0.38f), Segment(x, my, -0.38f, 0.38f, 0.38f, -0.38f));
        else
            d = std::min(Segment(x, my, -0.45f, 0.02f, -0.12f, 0.4f), Segment(x, my, -0.12f, 0.4f, 0.48f, -0.42f));
        const float mark = Ramp(0.15f, 0.09f, d);
        const float shade = 0.88f - 0.1f * y;
        // The cross dark red, the tick dark green, so they read apart untinted.
        const float mr = field == 0 ? 0.55f : 0.1f, mg = field == 0 ? 0.1f : 0.42f, mb = 0.12f;
        c[0] = Lerp(shade * 0.92f, mr, mark), c[1] = Lerp(shade * 0.95f, mg, mark), c[2] = Lerp(shade, mb, mark);
        c[3] = std::max(box * 0.85f, mark);
    });
    return p;
}

// Four fields across: left arrow, right arrow, delete, empty.
Picture ArrowField()
{
    Picture p(256, 64);
    p.Fill([](float u, float v, float* c) {
        const int field = std::min(3, (int)(u * 4.0f));
        const float x = (u * 4.0f - field) * 2.0f - 1.0f;  // -1..1 across the field
        const float y = v * 2.0f - 1.0f;
        const float box = Ramp(0.0f, 0.12f, 1.0f - std::max(std::abs(x) * 0.95f, std::abs(y)));
        float mark = 0.0f;
        if (field == 0 || field == 1) {
            const float s = field == 0 ? 1.0f : -1.0f;  // the tip points out of the row
            const float d = std::min(Segment(x * s, y, -0.35f, 0.0f, 0.25f, 0.45f), Segment(x * s, y, -0.35f, 0.0f, 0.25f, -0.45f));
            mark = Ramp(0.16f, 0.09f, d);
        } else if (field == 2) {
            mark = BinMark(x, -y);  // the rows show the picture with v 1 at the top
        }
        const float shade = 0.88f - 0.1f * y;
        c[0] = Lerp(shade * 0.92f, 0.12f, mark), c[1] = Lerp(shade * 0.95f, 0.16f, mark), c[2] = Lerp(shade, 0.2f, mark);
        c[3] = field == 3 ? 0.0f : std::max(box * 0.85f, mark);
    });
    return p;
}

// A pointer whose tip is the top left corner: white with a dark rim and a
// soft shadow.
Picture Cursor()
{
    Picture p(64, 64);
    const float tip[2] = {0.04f, 0.04f}, left[2] = {0.05f, 0.8f}, right[2] = {0.56f, 0.56f};
    auto inside = [&](float x, float y) {
        auto side = [](const float* a, const float* b, float px, float py) {
            return (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
        };
        const float d1 = side(tip, left, x, y), d2 = side(left, right, x, y), d3 = side(right, tip, x, y);
        return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
    };
    auto rim = [&](float x, float y) {
        return std::min({Segment(x, y, tip[0], tip[1], left[0], left[1]), Segment(x, y, left[0], left[1], right[0], right[1]),
                         Segment(x, y, right[0], right[1], tip[0], tip[1])});
    };
    p.Fill([&](float u, float v, float* c) {
        const bool in = inside(u, v);
        const float r = rim(u, v);
        const float shadow = inside(u - 0.05f, v - 0.05f) ? 0.35f : 0.0f;
        if (in) {
            const float dark = Ramp(0.045f, 0.02f, r);
            c[0] = c[1] = Lerp(0.97f, 0.1f, dark), c[2] = Lerp(1.0f, 0.14f, dark), c[3] = 1.0f;
        } else {
            const float outline = Ramp(0.035f, 0.01f, r);
            c[0] = c[1] = c[2] = 0.08f, c[3] = std::max(outline, shadow);
        }
    });
    return p;
}

// Faint vertical bands of light, tileable across, which the menu scrolls in two layers.
Picture Stripes()
{
    Picture p(512, 256);
    p.Fill([](float u, float v, float* c) {
        const float bands = 0.5f + 0.5f * std::sin(u * 2.0f * 3.14159265f * 6.0f + 2.0f * std::sin(u * 2.0f * 3.14159265f * 2.0f));
        const float fine = OctaveTileNoise(u, 0.3f, 32, 2, 11);
        c[0] = c[1] = c[2] = 1.0f;
        c[3] = 0.025f + 0.07f * std::pow(bands, 6.0f) * (0.6f + 0.4f * fine) + 0.01f * (v - 0.5f);
    });
    return p;
}

// The coast behind the helicopter: a cool summer sky with clouds over a
// blue-green sea, a rocky headland with dark conifers and a few red houses
// on the right, a low island across the water. Top row first.
Picture CoastBackground()
{
    Picture p(1024, 512);
    p.Fill([](float u, float v, float* c) {
        const float horizon = 0.6f;
        // Sky: deep blue above to pale near the horizon, with soft clouds.
        const float skyT = Clamp01(v / horizon);
        float r = Lerp(0.24f, 0.72f, skyT), g = Lerp(0.46f, 0.82f, skyT), b = Lerp(0.78f, 0.9f, skyT);
        const float cloud = Ramp(0.55f, 0.75f, OctaveTileNoise(u * 1.0f, v * 2.2f, 4, 5, 3)) * Ramp(0.58f, 0.2f, v);
        r = Lerp(r, 0.95f, cloud * 0.85f), g = Lerp(g, 0.96f, cloud * 0.85f), b = Lerp(b, 0.98f, cloud * 0.85f);
        // The headland on the right and a low island on the left.
        const float ridge = horizon - 0.03f - 0.28f * Ramp(0.45f, 0.95f, u) * (0.75f + 0.25f * OctaveTileNoise(u, 0.1f, 8, 4, 21)) -
                            0.05f * Ramp(0.0f, 0.08f, u) * Ramp(0.3f, 0.2f, u) * (0.7f + 0.3f * OctaveTileNoise(u, 0.5f, 16, 3, 5));
        const float landTop = std::min(ridge, horizon);
        if (v > horizon) {
            // Sea: darker towards the viewer, glints and long swell.
            const float t = (v - horizon) / (1.0f - horizon);
            const float swell = OctaveTileNoise(u * 1.0f, t * 6.0f, 8, 4, 17);
            r = Lerp(0.28f, 0.06f, t) + 0.05f * swell, g = Lerp(0.5f, 0.25f, t) + 0.06f * swell, b = Lerp(0.58f, 0.32f, t) + 0.05f * swell;
            const float glint = Ramp(0.8f, 0.9f, OctaveTileNoise(u * 3.0f, t * 20.0f, 16, 2, 23)) * (1.0f - t);
            r += 0.25f * glint, g += 0.25f * glint, b += 0.2f * glint;
            // The land's reflection, dark near the shore and fading out.
            const float reach = std::max(0.001f, (horizon - landTop) * 0.5f);
            const float mirror = 0.3f * Ramp(reach, 0.0f, v - horizon) * (0.8f + 0.2f * swell);
            r *= 1.0f - mirror, g *= 1.0f - 0.8f * mirror, b *= 1.0f - 0.7f * mirror;
        } else if (v > landTop) {
            // Land: grey rock high up, dark conifers lower, meadows near the shore.
            const float depth = (v - landTop) / std::max(0.001f, horizon - landTop);
            const float n = OctaveTileNoise(u * 2.0f, v * 2.0f, 16, 4, 29);
            const float rock = Ramp(0.3f, 0.05f, depth) * Ramp(0.4f, 0.6f, n);
            const float forest = Ramp(0.2f, 0.5f, depth) * Ramp(0.35f, 0.55f, OctaveTileNoise(u * 4.0f, v * 4.0f, 32, 3, 31));
            r = Lerp(0.22f, 0.45f, rock), g = Lerp(0.36f, 0.46f, rock), b = Lerp(0.18f, 0.48f, rock);
            r = Lerp(r, 0.06f, forest), g = Lerp(g, 0.17f, forest), b = Lerp(b, 0.09f, forest);
            // Houses near the shore on the headland: red and ochre walls, dark roofs.
            const float hx = std::fmod(u * 70.0f, 1.0f);
            const int house = (int)(u * 70.0f);
            const float above = horizon - v;  // height over the shore line
            const float roofLine = 0.012f + 0.008f * (1.0f - std::abs(hx - 0.5f) * 2.0f);
            if (u > 0.6f && u < 0.86f && above > 0.002f && above < roofLine && HashUnit(house, 3, 41) > 0.5f &&
                hx > 0.15f && hx < 0.85f) {
                const bool roof = above > 0.012f;
                const bool ochre = HashUnit(house, 5, 43) > 0.6f;
                r = roof ? 0.15f : (ochre ? 0.78f : 0.62f), g = roof ? 0.13f : (ochre ? 0.55f : 0.16f), b = roof ? 0.14f : (ochre ? 0.2f : 0.12f);
            }
            // Aerial haze on the far land.
            const float haze = 0.35f * Ramp(0.9f, 0.45f, u);
            r = Lerp(r, 0.62f, haze), g = Lerp(g, 0.72f, haze), b = Lerp(b, 0.82f, haze);
        }
        c[0] = r, c[1] = g, c[2] = b, c[3] = 1.0f;
    });
    return p;
}

bool WriteMenuPictures(Output& out)
{
    bool ok = Bar().Write(out, "gfx/menu/button.png");
    ok &= ArrowField().Write(out, "gfx/menu/button2.png");
    ok &= ConfirmButtons().Write(out, "gfx/menu/button3.png");
    ok &= Cursor().Write(out, "gfx/menu/cursor.png");
    ok &= Stripes().Write(out, "gfx/stripes.png");
    ok &= CoastBackground().Write(out, "gfx/menu/profilebackground.png");
    return ok;
}

}  // namespace

static contentgen::Step sMenu("menu", 45, WriteMenuPictures);
