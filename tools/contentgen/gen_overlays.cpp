// The mission overlays' pictures: the nine pieces of the message box's frame
// ("gfx/gui/"), the target, landing, put-down, boarding and door icons that
// float in the scene, the rope guide's arrow disks ("gfx/maps/") and the hold
// bar's frame ("gfx/meters/waittime.png").
//
// Pictures are stored with their top row first; the game draws them upright.
// The guide disks are white so that the guide's colour tints them; the scene
// icons carry their own colours.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contentgen.h"
#include "image_writers.h"

namespace {

using namespace contentgen;

struct Rgba {
    float r, g, b, a;
};

float Clamp01(float x) { return std::min(1.0f, std::max(0.0f, x)); }
// Coverage of a signed distance (negative inside) over one pixel of width px.
float Inside(float d, float px) { return Clamp01(0.5f - d / px); }

// A picture painted shape by shape ("over"), x and y in pixels from the top left.
struct Picture {
    int w, h;
    std::vector<Rgba> px;
    Picture(int width, int height) : w(width), h(height), px((size_t)width * height, Rgba{0, 0, 0, 0}) {}

    // Paints colour c where the signed distance function is negative.
    void Shape(const Rgba& c, const std::function<float(float, float)>& distance)
    {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const float k = Inside(distance(i + 0.5f, j + 0.5f), 1.0f) * c.a;
                if (k <= 0.0f)
                    continue;
                Rgba& d = px[(size_t)j * w + i];
                const float a = k + d.a * (1 - k);
                d.r = (c.r * k + d.r * d.a * (1 - k)) / a;
                d.g = (c.g * k + d.g * d.a * (1 - k)) / a;
                d.b = (c.b * k + d.b * d.a * (1 - k)) / a;
                d.a = a;
            }
    }
    bool Write(Output& out, const std::string& path) const { return Write(out, path, 0, 0, w, h); }
    // The part from (x0, y0), w x h pixels.
    bool Write(Output& out, const std::string& path, int x0, int y0, int cw, int ch) const
    {
        std::vector<uint8_t> bytes((size_t)cw * ch * 4);
        for (int j = 0; j < ch; ++j)
            for (int i = 0; i < cw; ++i) {
                const Rgba& p = px[(size_t)(y0 + j) * w + x0 + i];
                uint8_t* o = &bytes[((size_t)j * cw + i) * 4];
                o[0] = (uint8_t)std::lround(255 * Clamp01(p.r));
                o[1] = (uint8_t)std::lround(255 * Clamp01(p.g));
                o[2] = (uint8_t)std::lround(255 * Clamp01(p.b));
                o[3] = (uint8_t)std::lround(255 * Clamp01(p.a));
            }
        return WritePng(out, path, bytes.data(), cw, ch, true);
    }
};

// Signed distances in pixels.
float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
float Annulus(float x, float y, float cx, float cy, float r0, float r1)
{
    const float d = std::hypot(x - cx, y - cy);
    return std::max(r0 - d, d - r1);
}
float RoundBox(float x, float y, float x0, float y0, float x1, float y1, float r)
{
    const float cx = 0.5f * (x0 + x1), cy = 0.5f * (y0 + y1);
    const float qx = std::fabs(x - cx) - (0.5f * (x1 - x0) - r), qy = std::fabs(y - cy) - (0.5f * (y1 - y0) - r);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}
float Segment(float x, float y, float x0, float y0, float x1, float y1, float half)
{
    const float dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
    const float t = l2 > 0 ? Clamp01(((x - x0) * dx + (y - y0) * dy) / l2) : 0.0f;
    return std::hypot(x - x0 - t * dx, y - y0 - t * dy) - half;
}
// A convex polygon of (x, y) pairs in either order.
float Polygon(float x, float y, const std::vector<float>& p)
{
    const size_t n = p.size() / 2;
    float area = 0.0f;
    for (size_t i = 0; i < n; ++i)
        area += p[2 * i] * p[2 * ((i + 1) % n) + 1] - p[2 * ((i + 1) % n)] * p[2 * i + 1];
    const float inward = area > 0.0f ? 1.0f : -1.0f;
    float d = -1e9f;
    for (size_t i = 0; i < n; ++i) {
        const float ax = p[2 * i], ay = p[2 * i + 1], bx = p[2 * ((i + 1) % n)], by = p[2 * ((i + 1) % n) + 1];
        const float ex = bx - ax, ey = by - ay, l = std::hypot(ex, ey);
        d = std::max(d, inward * ((x - ax) * ey - (y - ay) * ex) / l);
    }
    return d;
}

const Rgba kShadow{0.02f, 0.04f, 0.07f, 0.55f};
const Rgba kWhite{1, 1, 1, 1};
const Rgba kRim{0.82f, 0.9f, 0.96f, 1};

// The message box: one rounded panel of 3 x 3 pieces of 32 pixels, a dark
// see-through centre inside a light rim, cut into its corners, edges and centre.
bool WriteFramePieces(Output& out)
{
    const int n = 32, s = 3 * n;
    Picture p(s, s);
    p.Shape({0.02f, 0.03f, 0.05f, 0.35f}, [&](float x, float y) { return RoundBox(x, y, 1, 1, s - 1, s - 1, 22); });
    p.Shape({0.03f, 0.07f, 0.12f, 0.72f}, [&](float x, float y) { return RoundBox(x, y, 5, 5, s - 5, s - 5, 18); });
    p.Shape(kRim, [&](float x, float y) {
        const float d = RoundBox(x, y, 8, 8, s - 8, s - 8, 15);
        return std::fabs(d) - 1.3f;
    });
    struct Piece {
        const char* name;
        int col, row;
    };
    const Piece pieces[] = {{"lu", 0, 0}, {"u", 1, 0}, {"ru", 2, 0}, {"l", 0, 1}, {"c", 1, 1},
                            {"r", 2, 1},  {"ld", 0, 2}, {"d", 1, 2}, {"rd", 2, 2}};
    bool ok = true;
    for (const Piece& piece : pieces)
        ok &= p.Write(out, std::string("gfx/gui/") + piece.name + ".png", piece.col * n, piece.row * n, n, n);
    return ok;
}

// A round badge with a dark outline, in the icon's colour.
void Badge(Picture& p, const Rgba& fill)
{
    const float c = 0.5f * p.w;
    p.Shape(kShadow, [&](float x, float y) { return Circle(x, y, c, c + 2, c - 4); });
    p.Shape({0.05f, 0.05f, 0.08f, 1}, [&](float x, float y) { return Circle(x, y, c, c, c - 5); });
    p.Shape(fill, [&](float x, float y) { return Circle(x, y, c, c, c - 9); });
}

// Open target: a yellow badge with cross hairs and a ring.
Picture TargetIcon()
{
    Picture p(128, 128);
    Badge(p, {0.98f, 0.78f, 0.15f, 1});
    const Rgba ink{0.12f, 0.08f, 0.02f, 1};
    p.Shape(ink, [](float x, float y) { return Annulus(x, y, 64, 64, 22, 30); });
    p.Shape(ink, [](float x, float y) { return Circle(x, y, 64, 64, 7); });
    for (const float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
        const float k = std::cos(a * 0.0174533f), s = std::sin(a * 0.0174533f);
        p.Shape(ink, [=](float x, float y) { return Segment(x, y, 64 + 30 * k, 64 + 30 * s, 64 + 46 * k, 64 + 46 * s, 4); });
    }
    return p;
}

// Landing target: a green helipad with its "H".
Picture LandingIcon()
{
    Picture p(128, 128);
    Badge(p, {0.2f, 0.75f, 0.35f, 1});
    p.Shape(kWhite, [](float x, float y) { return Annulus(x, y, 64, 64, 38, 44); });
    p.Shape(kWhite, [](float x, float y) { return Segment(x, y, 48, 42, 48, 86, 5); });
    p.Shape(kWhite, [](float x, float y) { return Segment(x, y, 80, 42, 80, 86, 5); });
    p.Shape(kWhite, [](float x, float y) { return Segment(x, y, 48, 64, 80, 64, 5); });
    return p;
}

// Put the load down: an orange badge, an arrow down onto a crate.
Picture PutIcon()
{
    Picture p(128, 128);
    Badge(p, {0.95f, 0.5f, 0.15f, 1});
    p.Shape({0.45f, 0.28f, 0.12f, 1}, [](float x, float y) { return RoundBox(x, y, 40, 70, 88, 96, 3); });
    p.Shape({0.3f, 0.18f, 0.08f, 1}, [](float x, float y) { return Segment(x, y, 40, 83, 88, 83, 1.5f); });
    p.Shape(kWhite, [](float x, float y) { return Segment(x, y, 64, 24, 64, 50, 6); });
    p.Shape(kWhite, [](float x, float y) { return Polygon(x, y, {46, 46, 82, 46, 64, 64}); });
    return p;
}

// A door: a blue badge for boarding (with an arrow going in), grey for a plain door.
Picture DoorIcon(bool boarding)
{
    Picture p(128, 128);
    Badge(p, boarding ? Rgba{0.2f, 0.55f, 0.95f, 1} : Rgba{0.62f, 0.66f, 0.7f, 1});
    p.Shape({0.95f, 0.95f, 0.97f, 1}, [](float x, float y) { return RoundBox(x, y, 46, 30, 84, 100, 3); });
    p.Shape({0.15f, 0.2f, 0.3f, 1}, [](float x, float y) { return RoundBox(x, y, 51, 35, 79, 95, 2); });
    p.Shape({0.95f, 0.8f, 0.3f, 1}, [](float x, float y) { return Circle(x, y, 73, 66, 3); });
    if (boarding) {
        p.Shape(kWhite, [](float x, float y) { return Segment(x, y, 24, 66, 52, 66, 5); });
        p.Shape(kWhite, [](float x, float y) { return Polygon(x, y, {50, 52, 66, 66, 50, 80}); });
    }
    return p;
}

// The rope guide's arrow disks, white for the guide's colour: an arrow
// pointing up the picture in a ring, and the in-reach mark (a hook in a ring).
Picture GuideArrow()
{
    Picture p(128, 128);
    p.Shape(kWhite, [](float x, float y) { return Annulus(x, y, 64, 64, 52, 60); });
    p.Shape(kWhite, [](float x, float y) { return Polygon(x, y, {64, 12, 92, 50, 36, 50}); });
    p.Shape(kWhite, [](float x, float y) { return Segment(x, y, 64, 46, 64, 96, 8); });
    return p;
}

Picture GuideInReach()
{
    Picture p(128, 128);
    p.Shape(kWhite, [](float x, float y) { return Annulus(x, y, 64, 64, 52, 60); });
    p.Shape(kWhite, [](float x, float y) { return Annulus(x, y, 64, 64, 30, 36); });
    p.Shape(kWhite, [](float x, float y) { return Circle(x, y, 64, 64, 10); });
    return p;
}

// The hold bar's frame: a dark bar with a light rim; the coloured bar is drawn inside.
Picture HoldBarFrame()
{
    Picture p(256, 32);
    p.Shape({0.02f, 0.04f, 0.07f, 0.7f}, [](float x, float y) { return RoundBox(x, y, 1, 1, 255, 31, 12); });
    p.Shape(kRim, [](float x, float y) { return std::fabs(RoundBox(x, y, 3, 3, 253, 29, 10)) - 1.2f; });
    return p;
}

bool WriteOverlayPictures(Output& out)
{
    bool ok = WriteFramePieces(out);
    ok &= TargetIcon().Write(out, "gfx/target.png");
    ok &= LandingIcon().Write(out, "gfx/landing.png");
    ok &= PutIcon().Write(out, "gfx/put.png");
    ok &= DoorIcon(true).Write(out, "gfx/flight.png");
    ok &= DoorIcon(false).Write(out, "gfx/door.png");
    ok &= GuideArrow().Write(out, "gfx/maps/map_target_dir.png");
    ok &= GuideInReach().Write(out, "gfx/maps/map_heli_target.png");
    ok &= HoldBarFrame().Write(out, "gfx/meters/waittime.png");
    return ok;
}

// Before the level's step, which leaves pictures another step wrote alone.
Step sOverlays("overlays", 45, WriteOverlayPictures);

}  // namespace
