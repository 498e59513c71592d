// The pictures of the pre-flight room's pages: the monitor's backdrop, its
// arrows, underline and locked sign; the statistics board with its close
// button and rating star; the television's sky, island overlays, clock
// digits, weather icons and back button. Written before the level step,
// which leaves them alone.
#include "contentgen.h"
#include "image_writers.h"
#include "procedural.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace contentgen;

const float kPi = 3.14159265f;

struct Picture {
    int w, h;
    std::vector<float> px;  // RGBA 0..1, rows top down
    Picture(int w_, int h_) : w(w_), h(h_), px((size_t)w_ * h_ * 4, 0.0f) {}
    template <class F>
    void Fill(F f)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float* c = &px[((size_t)y * w + x) * 4];
                f((x + 0.5f) / w, (y + 0.5f) / h, c);
            }
    }
    // Paints a colour over what is there with a coverage from f(u, v).
    template <class F>
    void Paint(const float colour[4], F cover)
    {
        Fill([&](float u, float v, float* c) {
            const float a = std::clamp(cover(u, v), 0.0f, 1.0f) * colour[3];
            for (int k = 0; k < 3; ++k)
                c[k] = c[k] * (1 - a) * c[3] / std::max(1e-6f, a + c[3] * (1 - a)) +
                       colour[k] * a / std::max(1e-6f, a + c[3] * (1 - a));
            c[3] = a + c[3] * (1 - a);
        });
    }
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> b(px.size());
        for (size_t i = 0; i < px.size(); ++i)
            b[i] = (uint8_t)(std::clamp(px[i], 0.0f, 1.0f) * 255.0f + 0.5f);
        return b;
    }
    bool Png(Output& out, const char* path) const { return WritePng(out, path, Bytes().data(), w, h, true); }
    bool Dds(Output& out, const char* path) const
    {
        return WriteDds(out, path, Bytes().data(), w, h, DxtFormat::Dxt5, true);
    }
};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Ramp(float e0, float e1, float x) { return SmoothFade(Clamp01((x - e0) / (e1 - e0))); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }
// Coverage of a shape at signed distance d (inside negative), soft over `soft`.
float Edge(float d, float soft) { return Clamp01(0.5f - d / soft); }


float RoundBox(float x, float y, float hw, float hh, float r)
{
    const float qx = std::abs(x) - hw + r, qy = std::abs(y) - hh + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Text inked in white into a cell of the picture, centred on (cx, baseline).
void InkInto(Picture& p, const char* text, int size, int x0, int w, int baseline, const float colour[4])
{
    std::vector<uint8_t> ink;
    if (!InkText("DejaVuSans-Bold.ttf", size, text, w, p.h, -1, baseline, ink))
        return;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < w; ++x) {
            const float a = ink[(size_t)y * w + x] / 255.0f * colour[3];
            float* c = &p.px[((size_t)y * p.w + x0 + x) * 4];
            for (int k = 0; k < 3; ++k)
                c[k] = Mix(c[k], colour[k], a);
            c[3] = std::max(c[3], a);
        }
}

// The sheet's backdrop: a dark blue console with faint panel lines and a
// lighter work area on the right where the map and the data sit.
Picture SheetBackground()
{
    Picture p(512, 256);
    p.Fill([](float u, float v, float* c) {
        const float n = OctaveTileNoise(u, v, 8, 4, 11);
        const float area = Ramp(0.02f, 0.0f, std::max(std::abs(u - 0.66f) - 0.3f, std::abs(v - 0.45f) - 0.4f));
        const float grid = (std::fmod(u * 32.0f, 1.0f) < 0.04f || std::fmod(v * 16.0f, 1.0f) < 0.06f) ? 0.03f : 0.0f;
        const float shade = 0.75f + 0.25f * (1.0f - v);
        c[0] = (0.06f + 0.04f * n + grid + 0.05f * area) * shade;
        c[1] = (0.09f + 0.05f * n + grid + 0.07f * area) * shade;
        c[2] = (0.14f + 0.06f * n + grid + 0.09f * area) * shade;
        c[3] = 1.0f;
    });
    return p;
}

// A left-pointing arrow on a round button: the normal half, then the lit one.
Picture ArrowButton()
{
    Picture p(128, 64);
    p.Fill([](float u, float v, float* c) {
        const bool lit = u >= 0.5f;
        const float x = (std::fmod(u, 0.5f) * 2.0f - 0.5f) * 2.0f, y = (v - 0.5f) * 2.0f;
        const float ring = std::hypot(x, y);
        const float disc = Edge(ring - 0.9f, 0.06f);
        // The arrow: a triangle pointing to -x.
        const float tri = std::max(std::max(-x - 0.45f, std::abs(y) - (x + 0.45f) * 0.7f), x - 0.35f);
        const float arrow = Edge(tri, 0.06f);
        const float rim = Edge(std::abs(ring - 0.86f) - 0.05f, 0.05f);
        const float base[3] = {lit ? 0.7f : 0.85f, lit ? 0.83f : 0.88f, lit ? 0.23f : 0.92f};
        for (int k = 0; k < 3; ++k)
            c[k] = Mix(base[k] * 0.25f, 1.0f, arrow) * (1.0f - 0.2f * rim) + base[k] * rim * 0.6f;
        c[3] = std::max(disc * (lit ? 0.85f : 0.55f), arrow);
    });
    return p;
}

// The underline of the active item: bright in the middle, fading at both ends.
Picture Underline()
{
    Picture p(256, 8);
    p.Fill([](float u, float v, float* c) {
        c[0] = c[1] = c[2] = 1.0f;
        c[3] = Ramp(0.0f, 0.15f, u) * Ramp(1.0f, 0.6f, u) * Ramp(0.0f, 0.35f, std::min(v, 1.0f - v) * 2.0f);
    });
    return p;
}

// A padlock on an amber sign: the helicopter is not available yet.
Picture LockedSign()
{
    Picture p(128, 96);
    const float plate[4] = {0.85f, 0.55f, 0.1f, 0.92f}, dark[4] = {0.12f, 0.1f, 0.08f, 1.0f};
    p.Paint(plate, [](float u, float v) { return Edge(RoundBox(u - 0.5f, (v - 0.5f) * 0.75f, 0.46f, 0.34f, 0.08f), 0.02f); });
    p.Paint(dark, [](float u, float v) {
        const float x = u - 0.5f, y = (v - 0.5f) * 0.75f;
        const float body = RoundBox(x, y - 0.07f, 0.17f, 0.12f, 0.03f);
        const float shackle = std::abs(std::hypot(x, std::min(y + 0.05f, 0.0f)) - 0.1f) - 0.03f;
        const float upper = std::max(shackle, y - 0.0f);
        return Edge(std::min(body, upper), 0.015f);
    });
    const float hole[4] = {0.85f, 0.55f, 0.1f, 1.0f};
    p.Paint(hole, [](float u, float v) {
        const float x = u - 0.5f, y = (v - 0.5f) * 0.75f - 0.06f;
        return Edge(std::min(std::hypot(x, y) - 0.03f, RoundBox(x, y - 0.04f, 0.012f, 0.04f, 0.0f)), 0.012f);
    });
    return p;
}

// The statistics board: a dark slate with a brushed grain, a light frame and
// a header band.
Picture StatsBoard()
{
    Picture p(512, 512);
    p.Fill([](float u, float v, float* c) {
        const float grain = OctaveTileNoise(u * 0.25f, v * 4.0f, 8, 3, 5);
        const float n = OctaveTileNoise(u, v, 4, 4, 9);
        const float frame = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        const float rim = Ramp(0.03f, 0.02f, frame) * Ramp(0.0f, 0.01f, frame);
        const float band = Ramp(0.015f, 0.0f, std::abs(v - 0.1f) - 0.003f) * Ramp(0.06f, 0.1f, u) * Ramp(0.94f, 0.9f, u);
        const float base = 0.1f + 0.06f * n + 0.03f * grain;
        c[0] = base + 0.55f * rim + 0.45f * band;
        c[1] = base + 0.03f + 0.6f * rim + 0.55f * band;
        c[2] = base + 0.07f + 0.62f * rim + 0.2f * band;
        c[3] = 1.0f;
    });
    return p;
}

// A round close button with a cross: normal, then lit.
Picture CloseButton()
{
    Picture p(128, 48);
    p.Fill([](float u, float v, float* c) {
        const bool lit = u >= 0.5f;
        const float x = (std::fmod(u, 0.5f) * 2.0f - 0.5f) * 1.33f, y = v - 0.5f;
        const float disc = Edge(std::hypot(x, y) - 0.45f, 0.04f);
        const float d1 = std::abs(x - y) / 1.414f, d2 = std::abs(x + y) / 1.414f;
        const float cross = Edge(std::max(std::min(d1, d2) - 0.05f, std::max(std::abs(x), std::abs(y)) - 0.2f), 0.03f);
        const float r = lit ? 0.85f : 0.55f, g = lit ? 0.2f : 0.18f, b = lit ? 0.15f : 0.16f;
        c[0] = Mix(r, 1.0f, cross), c[1] = Mix(g, 1.0f, cross), c[2] = Mix(b, 1.0f, cross);
        c[3] = disc;
    });
    return p;
}

// A five-pointed gold star with a soft rim.
Picture Star()
{
    Picture p(128, 128);
    p.Fill([](float u, float v, float* c) {
        const float x = u - 0.5f, y = 0.5f - v;
        const float a = std::atan2(x, y), r = std::hypot(x, y);
        const float k = std::fmod(a + kPi * 2.0f + kPi / 5.0f, 2.0f * kPi / 5.0f) - kPi / 5.0f;
        // The edge runs from the outer radius at a tip to the inner one between tips.
        const float edge = Mix(0.47f, 0.2f, std::abs(k) / (kPi / 5.0f));
        const float star = Edge(r - edge, 0.02f);
        const float shine = 0.8f + 0.2f * (y + 0.5f);
        c[0] = 1.0f * shine, c[1] = 0.8f * shine, c[2] = 0.25f * shine;
        c[3] = star;
    });
    return p;
}

// The weather report's sky: blue with drifting clouds, repeating along u.
Picture WeatherSky()
{
    Picture p(512, 256);
    p.Fill([](float u, float v, float* c) {
        const float n = OctaveTileNoise(u, v * 0.5f, 4, 5, 21);
        const float cloud = Ramp(0.5f, 0.75f, n) * Ramp(1.0f, 0.5f, v);
        c[0] = Mix(Mix(0.25f, 0.55f, v), 0.95f, cloud);
        c[1] = Mix(Mix(0.45f, 0.72f, v), 0.96f, cloud);
        c[2] = Mix(Mix(0.75f, 0.9f, v), 0.98f, cloud);
        c[3] = 1.0f;
    });
    return p;
}

// The island as the weather report shows it: land from the level's heights,
// drawn over the sky's middle. The first overlay is filled green with a white
// coast; the television's is an outline with a faint graticule.
Picture WeatherMap(const IslandLayout& isl, bool filled)
{
    Picture p(512, 512);
    auto land = [&](float u, float v) {
        // The screen's middle band holds the island, wider than high.
        const float mx = (u - 0.5f) * 1.3f + 0.5f, mz = (v - 0.5f) * 1.1f + 0.5f;
        if (mx < 0 || mx > 1 || mz < 0 || mz > 1)
            return -10.0f;
        const int n = isl.verts;
        const int i = std::min(n - 1, (int)(mx * (n - 1))), j = std::min(n - 1, (int)(mz * (n - 1)));
        return isl.heights[(size_t)j * n + i];
    };
    p.Fill([&](float u, float v, float* c) {
        const float h = land(u, v);
        const float du = 1.5f / p.w, dv = 1.5f / p.h;
        const bool coast = (h > 0) != (land(u + du, v) > 0) || (h > 0) != (land(u, v + dv) > 0);
        const float grat = (std::fmod(u * 8.0f, 1.0f) < 0.006f * 8 || std::fmod(v * 8.0f, 1.0f) < 0.006f * 8) ? 1.0f : 0.0f;
        if (coast) {
            c[0] = c[1] = c[2] = 1.0f, c[3] = 0.9f;
        } else if (h > 0 && filled) {
            const float t = Clamp01(h / 900.0f);
            c[0] = Mix(0.3f, 0.75f, t), c[1] = Mix(0.55f, 0.7f, t), c[2] = Mix(0.25f, 0.6f, t), c[3] = 0.75f;
        } else if (h > 0) {
            c[0] = c[1] = c[2] = 1.0f, c[3] = 0.18f;
        } else {
            c[0] = c[1] = c[2] = 1.0f, c[3] = filled ? 0.0f : 0.12f * grat;
        }
    });
    return p;
}

// Clock digits 0 to 9 in cells 0.091 of the width from u = 0, and a colon
// at u 0.91 .. 0.99281: white with a dark rim, on transparency.
Picture ClockDigits()
{
    Picture p(1024, 128);
    const float white[4] = {1, 1, 1, 1};
    const int cell = (int)(0.091f * 1024);
    for (int d = 0; d < 10; ++d) {
        char text[2] = {(char)('0' + d), 0};
        InkInto(p, text, 112, (int)(d * 0.091f * 1024), cell, 108, white);
    }
    InkInto(p, ":", 112, (int)(0.91f * 1024), (int)((0.99281f - 0.91f) * 1024), 108, white);
    // A dark rim from the ink's alpha, so the digits read over the bright sky.
    std::vector<float> alpha(p.w * (size_t)p.h);
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = p.px[i * 4 + 3];
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            float rim = 0.0f;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && xx < p.w && yy >= 0 && yy < p.h)
                        rim = std::max(rim, alpha[(size_t)yy * p.w + xx]);
                }
            float* c = &p.px[((size_t)y * p.w + x) * 4];
            const float a = c[3], total = std::max(a, rim * 0.7f);
            const float t = total > 0.0f ? a / total : 0.0f;
            c[0] = Mix(0.05f, 1.0f, t), c[1] = Mix(0.08f, 1.0f, t), c[2] = Mix(0.12f, 1.0f, t);
            c[3] = total;
        }
    return p;
}

// Eight weather icons in cells of 0.125: clear, a few clouds, cloudy, rain,
// heavy rain, snow, heavy snow and the night.
Picture WeatherIcons()
{
    Picture p(1024, 128);
    p.Fill([](float u, float v, float* c) {
        const int icon = std::min(7, (int)(u * 8.0f));
        const float x = (u * 8.0f - icon - 0.5f) * 1.0f, y = v - 0.5f;  // cell units, y down
        float col[3] = {0, 0, 0}, a = 0.0f;
        auto over = [&](float r, float g, float b, float cover) {
            cover = Clamp01(cover);
            col[0] = Mix(col[0], r, cover), col[1] = Mix(col[1], g, cover), col[2] = Mix(col[2], b, cover);
            a = a + cover * (1.0f - a);
        };
        auto sun = [&](float cx, float cy, float rad) {
            const float d = std::hypot(x - cx, y - cy);
            const float ray = 0.5f + 0.5f * std::cos(std::atan2(y - cy, x - cx) * 8.0f);
            over(1.0f, 0.78f, 0.2f, Edge(d - rad - 0.08f * ray * Ramp(rad + 0.12f, rad, d), 0.02f));
            over(1.0f, 0.9f, 0.35f, Edge(d - rad, 0.02f));
        };
        auto cloud = [&](float cx, float cy, float s, float grey) {
            const float d = std::min({std::hypot(x - cx + 0.12f * s, y - cy) - 0.12f * s,
                                      std::hypot(x - cx - 0.02f * s, y - cy + 0.07f * s) - 0.15f * s,
                                      std::hypot(x - cx - 0.16f * s, y - cy) - 0.1f * s,
                                      RoundBox(x - cx, y - cy - 0.05f, 0.26f * s, 0.06f * s, 0.05f * s)});
            over(grey, grey, grey + 0.05f, Edge(d, 0.02f));
        };
        auto drops = [&](float cy, int n, bool snow) {
            for (int k = 0; k < n; ++k) {
                const float dx = x - (-0.15f + 0.3f * k / std::max(1, n - 1)), dy = y - cy - 0.06f * (k % 2);
                const float d = snow ? std::hypot(dx, dy) - 0.03f : RoundBox(dx + dy * 0.3f, dy, 0.012f, 0.05f, 0.01f);
                over(snow ? 1.0f : 0.35f, snow ? 1.0f : 0.6f, 1.0f, Edge(d, 0.015f));
            }
        };
        switch (icon) {
        case 0: sun(0, 0, 0.2f); break;
        case 1: sun(-0.1f, -0.1f, 0.16f); cloud(0.08f, 0.08f, 0.9f, 0.95f); break;
        case 2: cloud(-0.08f, -0.06f, 0.8f, 0.7f); cloud(0.06f, 0.06f, 1.0f, 0.92f); break;
        case 3: cloud(0, -0.08f, 1.0f, 0.75f); drops(0.2f, 3, false); break;
        case 4: cloud(0, -0.1f, 1.1f, 0.5f); drops(0.18f, 5, false); break;
        case 5: cloud(0, -0.08f, 1.0f, 0.85f); drops(0.2f, 3, true); break;
        case 6: cloud(0, -0.1f, 1.1f, 0.6f); drops(0.18f, 5, true); break;
        default: {
            const float moon = std::max(std::hypot(x, y) - 0.2f, -(std::hypot(x - 0.1f, y + 0.06f) - 0.17f));
            over(0.92f, 0.92f, 0.8f, Edge(moon, 0.02f));
            for (int k = 0; k < 5; ++k) {
                const float sx = -0.35f + 0.17f * k, sy = -0.3f + 0.13f * ((k * 3) % 5);
                over(1.0f, 1.0f, 0.9f, Edge(std::hypot(x - sx, y - sy) - 0.012f, 0.01f));
            }
        }
        }
        c[0] = col[0], c[1] = col[1], c[2] = col[2], c[3] = a;
    });
    return p;
}

// The weather page's back button: a rounded key with a left arrow, normal
// and lit.
Picture BackButton()
{
    Picture p(128, 64);
    p.Fill([](float u, float v, float* c) {
        const bool lit = u >= 0.5f;
        const float x = std::fmod(u, 0.5f) * 2.0f - 0.5f, y = v - 0.5f;
        const float key = Edge(RoundBox(x, y, 0.45f, 0.42f, 0.15f), 0.03f);
        const float shaft = RoundBox(x - 0.06f, y, 0.16f, 0.04f, 0.02f);
        const float head = std::max(std::max(-(x + 0.22f), std::abs(y) - (x + 0.22f) * 1.0f), x + 0.02f);
        const float arrow = Edge(std::min(shaft, head), 0.02f);
        const float base[3] = {lit ? 0.7f : 0.2f, lit ? 0.83f : 0.3f, lit ? 0.23f : 0.42f};
        for (int k = 0; k < 3; ++k)
            c[k] = Mix(base[k], 1.0f, arrow);
        c[3] = key * 0.9f;
    });
    return p;
}

bool WritePreflightPages(Output& out)
{
    const IslandLayout isl = BuildIslandLayout();
    bool ok = SheetBackground().Png(out, "gfx/heliback.png");
    ok &= ArrowButton().Png(out, "gfx/nextprevbutton.png");
    ok &= Underline().Png(out, "gfx/line.png");
    ok &= LockedSign().Png(out, "gfx/menu/undiscov.png");
    ok &= StatsBoard().Dds(out, "gfx/statsback.dds");
    ok &= CloseButton().Png(out, "gfx/mononoff.png");
    ok &= Star().Png(out, "gfx/ratingstar.png");
    ok &= WeatherSky().Png(out, "gfx/weatherback.png");
    ok &= WeatherMap(isl, true).Dds(out, "gfx/weathermap.dds");
    ok &= WeatherMap(isl, false).Dds(out, "gfx/weathermap2.dds");
    ok &= ClockDigits().Png(out, "gfx/numbers.png");
    ok &= WeatherIcons().Png(out, "gfx/weather.png");
    ok &= BackButton().Png(out, "gfx/weatheronoff.png");
    return ok;
}

}  // namespace

static contentgen::Step sPreflightPages("preflightpages", 46, WritePreflightPages);  // before the level step
