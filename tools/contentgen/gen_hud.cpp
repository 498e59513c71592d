// The cockpit instruments, lamps and compass tape ("gfx/meters/"), the map
// view's pictures ("gfx/maps/", the island's map "models/map/elev.png") and
// the map description's points of interest ("data/mapdesc.txt").
//
// Picture conventions of the HUD: a face or marker is drawn upright (its top
// row at the top of the quad); needles lie along +x from the centre; the
// horizon band repeats in v, the compass band in u; lamps hold the unlit lamp
// in the left half and the lit one in the right. The level map draws its
// icon strips with v = 1 at the top, so they are stored upside down.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "contentgen.h"
#include "image_writers.h"
#include "island_layout.h"

namespace {

using namespace contentgen;

const float kPi = 3.14159265f;
const float kExtent = 25000.0f;

struct Rgba {
    float r, g, b, a;
};

float Smooth(float e0, float e1, float x)
{
    const float t = std::min(1.0f, std::max(0.0f, (x - e0) / (e1 - e0)));
    return t * t * (3 - 2 * t);
}
float Mix(float a, float b, float t) { return a + (b - a) * t; }
Rgba MixRgba(const Rgba& a, const Rgba& b, float t)
{
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

// A picture in straight alpha. Shapes are painted "over" with a coverage
// function of the point (x, y) in the picture's own frame: x from -1 at the
// left to 1 at the right, y from 1 at the top to -1 at the bottom (a
// non-square picture stretches this frame).
struct Canvas {
    int w, h;
    std::vector<Rgba> px;
    Canvas(int width, int height) : w(width), h(height), px((size_t)width * height, Rgba{0, 0, 0, 0}) {}

    float X(int i) const { return (i + 0.5f) / w * 2 - 1; }
    float Y(int j) const { return 1 - (j + 0.5f) / h * 2; }
    float Aa() const { return 2.0f / std::min(w, h); }  // one pixel in frame units

    // Only pixels within the bounds (frame units, with a pixel's margin) are visited.
    void Paint(const Rgba& c, const std::function<float(float, float)>& coverage, float bx0 = -2, float by0 = -2,
               float bx1 = 2, float by1 = 2)
    {
        const int i0 = std::max(0, (int)std::floor((bx0 + 1) / 2 * w) - 2), i1 = std::min(w, (int)std::ceil((bx1 + 1) / 2 * w) + 2);
        const int j0 = std::max(0, (int)std::floor((1 - by1) / 2 * h) - 2), j1 = std::min(h, (int)std::ceil((1 - by0) / 2 * h) + 2);
        for (int j = j0; j < j1; j++)
            for (int i = i0; i < i1; i++) {
                const float k = std::min(1.0f, std::max(0.0f, coverage(X(i), Y(j)))) * c.a;
                if (k <= 0)
                    continue;
                Rgba& d = px[(size_t)j * w + i];
                const float a = k + d.a * (1 - k);
                if (a > 0) {
                    d.r = (c.r * k + d.r * d.a * (1 - k)) / a;
                    d.g = (c.g * k + d.g * d.a * (1 - k)) / a;
                    d.b = (c.b * k + d.b * d.a * (1 - k)) / a;
                }
                d.a = a;
            }
    }
    void Fill(const std::function<Rgba(float, float)>& f)
    {
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++)
                px[(size_t)j * w + i] = f(X(i), Y(j));
    }
    // Edge coverage from a signed distance (negative inside).
    float Cover(float d) const { return Smooth(Aa(), -Aa(), d); }

    void Disc(float cx, float cy, float r, const Rgba& c)
    {
        Paint(c, [=](float x, float y) { return Cover(std::hypot(x - cx, y - cy) - r); }, cx - r, cy - r, cx + r, cy + r);
    }
    void Ring(float cx, float cy, float r0, float r1, const Rgba& c)
    {
        Paint(c, [=](float x, float y) {
            const float d = std::hypot(x - cx, y - cy);
            return std::min(Cover(r0 - d), Cover(d - r1));
        }, cx - r1, cy - r1, cx + r1, cy + r1);
    }
    // A segment of the given half-width with round ends.
    void Line(float x0, float y0, float x1, float y1, float half, const Rgba& c)
    {
        Paint(c, [=](float x, float y) {
            const float dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
            const float t = l2 > 0 ? std::min(1.0f, std::max(0.0f, ((x - x0) * dx + (y - y0) * dy) / l2)) : 0;
            return Cover(std::hypot(x - x0 - t * dx, y - y0 - t * dy) - half);
        }, std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half, std::max(y0, y1) + half);
    }
    void Box(float x0, float y0, float x1, float y1, const Rgba& c)
    {
        Paint(c, [=](float x, float y) {
            return std::min(std::min(Cover(x0 - x), Cover(x - x1)), std::min(Cover(y0 - y), Cover(y - y1)));
        }, x0, y0, x1, y1);
    }
    void Triangle(float ax, float ay, float bx, float by, float cx, float cy, const Rgba& c)
    {
        Paint(c, [=](float x, float y) {
            auto edge = [&](float px0, float py0, float px1, float py1) {
                const float ex = px1 - px0, ey = py1 - py0, l = std::hypot(ex, ey);
                return ((x - px0) * ey - (y - py0) * ex) / l;  // > 0 right of the edge
            };
            const float s = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) < 0 ? 1.0f : -1.0f;
            const float d = std::max(std::max(s * -edge(ax, ay, bx, by), s * -edge(bx, by, cx, cy)),
                                     s * -edge(cx, cy, ax, ay));
            return Cover(d);
        }, std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}), std::max({ay, by, cy}));
    }
    // A tick at angle a (degrees, counter-clockwise from +x) from radius r0 to r1.
    void Tick(float a, float r0, float r1, float half, const Rgba& c)
    {
        const float s = std::sin(a * kPi / 180), k = std::cos(a * kPi / 180);
        Line(r0 * k, r0 * s, r1 * k, r1 * s, half, c);
    }

    std::vector<uint8_t> Bytes(bool flipRows = false) const
    {
        std::vector<uint8_t> out((size_t)w * h * 4);
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++) {
                const Rgba& p = px[(size_t)(flipRows ? h - 1 - j : j) * w + i];
                uint8_t* o = &out[((size_t)j * w + i) * 4];
                o[0] = (uint8_t)std::lround(255 * std::min(1.0f, std::max(0.0f, p.r)));
                o[1] = (uint8_t)std::lround(255 * std::min(1.0f, std::max(0.0f, p.g)));
                o[2] = (uint8_t)std::lround(255 * std::min(1.0f, std::max(0.0f, p.b)));
                o[3] = (uint8_t)std::lround(255 * std::min(1.0f, std::max(0.0f, p.a)));
            }
        return out;
    }
    bool Write(Output& out, const std::string& path, bool flipRows = false) const
    {
        const std::vector<uint8_t> b = Bytes(flipRows);
        return WritePng(out, path, b.data(), w, h, true);
    }
};

// ---- Lettering: a 5 x 7 dot font for the scales ----------------------------------------

const char* Glyph(char c)
{
    switch (c) {
    case '0': return "01110100011001110101110011000101110";
    case '1': return "00100011000010000100001000010001110";
    case '2': return "01110100010000100010001000100011111";
    case '3': return "11111000100010000010000011000101110";
    case '4': return "00010001100101010010111110001000010";
    case '5': return "11111100001111000001000011000101110";
    case '6': return "00110010001000011110100011000101110";
    case '7': return "11111000010001000100010000100001000";
    case '8': return "01110100011000101110100011000101110";
    case '9': return "01110100011000101111000010001001100";
    case 'N': return "10001100011100110101100111000110001";
    case 'E': return "11111100001000011110100001000011111";
    case 'S': return "01111100001000001110000010000111110";
    case 'W': return "10001100011000110101101011101110001";
    case 'H': return "10001100011000111111100011000110001";
    case 'P': return "11110100011000111110100001000010000";
    case 'R': return "11110100011000111110101001001010001";
    case 'A': return "01110100011000111111100011000110001";
    case 'L': return "10000100001000010000100001000011111";
    case 'T': return "11111001000010000100001000010000100";
    case 'V': return "10001100011000110001100010101000100";
    case 'K': return "10001100101010011000101001001010001";
    case 'M': return "10001110111010110101100011000110001";
    case '+': return "00000001000010011111001000010000000";
    case '-': return "00000000000000011111000000000000000";
    case '/': return "00001000100001000100010000100010000";
    default: return nullptr;
    }
}

// Text centred at (cx, cy) with letters of height size.
void Text(Canvas& c, const std::string& text, float cx, float cy, float size, const Rgba& colour)
{
    const float dot = size / 7, advance = 6 * dot;
    const float x0 = cx - (advance * text.size() - dot) / 2, y0 = cy + size / 2;
    for (size_t k = 0; k < text.size(); k++) {
        const char* g = Glyph(text[k]);
        if (!g)
            continue;
        for (int r = 0; r < 7; r++)
            for (int q = 0; q < 5; q++)
                if (g[r * 5 + q] == '1') {
                    const float x = x0 + k * advance + q * dot, y = y0 - r * dot;
                    c.Box(x + 0.06f * dot, y - 0.94f * dot, x + 0.94f * dot, y - 0.06f * dot, colour);
                }
    }
}

// ---- The instruments ------------------------------------------------------------------------

const Rgba kWhite = {0.95f, 0.95f, 0.92f, 1};
const Rgba kFaceDark = {0.07f, 0.08f, 0.09f, 1};
const Rgba kBezel = {0.22f, 0.23f, 0.25f, 1};
const Rgba kAmber = {1.0f, 0.72f, 0.15f, 1};

// A round face: bezel ring, dark dial, a faint inner shade.
Canvas Face()
{
    Canvas c(256, 256);
    c.Disc(0, 0, 0.985f, kBezel);
    c.Ring(0, 0, 0.93f, 0.985f, {0.42f, 0.43f, 0.46f, 1});
    c.Disc(0, 0, 0.92f, kFaceDark);
    c.Paint({0.16f, 0.17f, 0.19f, 1}, [](float x, float y) { return 0.5f * Smooth(0.9f, 0.2f, std::hypot(x, y + 0.3f)); });
    return c;
}

// The marks of a dial whose value v sits at 90 - degreesPerUnit x v.
void Scale(Canvas& c, float degreesPerUnit, int minor, int major, int last, float labelRadius)
{
    for (int v = 0; v <= last; v += minor) {
        const bool big = v % major == 0;
        c.Tick(90 - degreesPerUnit * v, big ? 0.72f : 0.8f, 0.9f, big ? 0.022f : 0.012f, kWhite);
        if (big) {
            const float a = (90 - degreesPerUnit * v) * kPi / 180;
            Text(c, std::to_string(v), labelRadius * std::cos(a), labelRadius * std::sin(a), 0.13f, kWhite);
        }
    }
}

Canvas SpeedFace(float degreesPerUnit, int last, int major, const char* label)
{
    Canvas c = Face();
    // A green band over the cruise range.
    c.Paint({0.2f, 0.75f, 0.3f, 0.9f}, [&](float x, float y) {
        const float r = std::hypot(x, y);
        float a = 90 - std::atan2(y, x) * 180 / kPi;
        if (a < 0) a += 360;
        const float v = a / degreesPerUnit;
        return (r > 0.88f && r < 0.92f && v > last * 0.25f && v < last * 0.7f) ? 1.0f : 0.0f;
    });
    Scale(c, degreesPerUnit, major / 2, major, last, 0.56f);
    Text(c, label, 0, -0.3f, 0.11f, kAmber);
    return c;
}

Canvas Altimeter()
{
    Canvas c = Face();
    for (int k = 0; k < 50; k++)
        c.Tick(90 - 7.2f * k, k % 5 ? 0.82f : 0.72f, 0.9f, k % 5 ? 0.01f : 0.022f, kWhite);
    for (int k = 0; k < 10; k++) {
        const float a = (90 - 36.0f * k) * kPi / 180;
        Text(c, std::to_string(k), 0.58f * std::cos(a), 0.58f * std::sin(a), 0.15f, kWhite);
    }
    Text(c, "ALT", 0, 0.28f, 0.1f, kAmber);
    return c;
}

Canvas Clock()
{
    Canvas c = Face();
    for (int k = 0; k < 60; k++)
        c.Tick(90 - 6.0f * k, k % 5 ? 0.83f : 0.72f, 0.9f, k % 5 ? 0.01f : 0.025f, kWhite);
    const char* numbers[4] = {"12", "3", "6", "9"};
    for (int k = 0; k < 4; k++) {
        const float a = (90 - 90.0f * k) * kPi / 180;
        Text(c, numbers[k], 0.55f * std::cos(a), 0.55f * std::sin(a), 0.16f, kWhite);
    }
    c.Disc(0, 0, 0.05f, kWhite);
    return c;
}

// The turning compass card: transparent outside its printed ring.
Canvas HeadingCard()
{
    Canvas c(256, 256);
    c.Disc(0, 0, 0.92f, kFaceDark);
    for (int d = 0; d < 360; d += 5)
        c.Tick(90 - d, d % 10 ? 0.82f : 0.74f, 0.9f, d % 30 ? 0.01f : 0.02f, kWhite);
    const char* names[12] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
    for (int k = 0; k < 12; k++) {
        const float a = (90 - 30.0f * k) * kPi / 180;
        Text(c, names[k], 0.58f * std::cos(a), 0.58f * std::sin(a), k % 3 ? 0.11f : 0.16f, k ? kWhite : kAmber);
    }
    return c;
}

// The fixed pointer over the card: a lubber mark at the top and an aircraft outline.
Canvas HeadingPointer()
{
    Canvas c(256, 256);
    c.Ring(0, 0, 0.92f, 0.985f, kBezel);
    c.Triangle(0, 0.9f, -0.07f, 1.0f, 0.07f, 1.0f, kAmber);
    const Rgba plane = kAmber;
    c.Line(0, 0.28f, 0, -0.25f, 0.035f, plane);
    c.Line(-0.26f, 0.02f, 0.26f, 0.02f, 0.035f, plane);
    c.Line(-0.1f, -0.22f, 0.1f, -0.22f, 0.03f, plane);
    return c;
}

// The needle along +x from the centre: a tail, a pointed white blade.
Canvas Needle()
{
    Canvas c(256, 16);
    // In this wide picture x runs -1..1 over 256 pixels and y -1..1 over 16.
    c.Paint(kWhite, [&](float x, float y) {
        if (x < -0.22f || x > 0.98f)
            return 0.0f;
        const float half = x < 0 ? 0.55f : (x < 0.8f ? 0.7f : 0.7f * (0.98f - x) / 0.18f);
        return Smooth(half + 0.25f, half - 0.25f, std::fabs(y));
    });
    c.Paint({0.25f, 0.25f, 0.25f, 1}, [&](float x, float y) { return Smooth(0.06f, 0.03f, std::hypot(x, y * 0.125f)); });
    return c;
}

// The horizon band: sky above, ground below, the pitch ladder every 10 degrees.
Canvas HorizonBand()
{
    Canvas c(256, 512);
    c.Fill([](float, float y) {
        const float v = (1 - y) / 2;  // 0 at the top
        if (v < 0.5f)
            return MixRgba({0.08f, 0.28f, 0.62f, 1}, {0.42f, 0.68f, 0.92f, 1}, v / 0.5f);
        return MixRgba({0.52f, 0.36f, 0.2f, 1}, {0.3f, 0.19f, 0.09f, 1}, (v - 0.5f) / 0.5f);
    });
    c.Box(-1, -0.012f, 1, 0.012f, kWhite);
    for (int k = -8; k <= 8; k++) {
        if (k == 0)
            continue;
        const float y = k / 9.0f;  // 10 degrees = 1/18 of the band's height
        const float half = k % 2 ? 0.14f : 0.28f;
        c.Box(-half, y - 0.006f, half, y + 0.006f, kWhite);
        if (k % 2 == 0) {
            Text(c, std::to_string(std::abs(k) * 10), -half - 0.14f, y, 0.045f * 7 / 2, kWhite);
            Text(c, std::to_string(std::abs(k) * 10), half + 0.14f, y, 0.045f * 7 / 2, kWhite);
        }
    }
    for (int k = -17; k <= 17; k += 2) {  // the 5-degree marks
        const float y = k / 18.0f;
        c.Box(-0.06f, y - 0.004f, 0.06f, y + 0.004f, kWhite);
    }
    return c;
}

// The horizon's bezel: a ring with the bank marks and the fixed aircraft symbol.
Canvas HorizonBezel()
{
    Canvas c(256, 256);
    c.Ring(0, 0, 0.715f, 0.985f, kBezel);
    c.Ring(0, 0, 0.93f, 0.985f, {0.42f, 0.43f, 0.46f, 1});
    for (int a : {-60, -30, -20, -10, 10, 20, 30, 60})
        c.Tick(90 + a, 0.72f, std::abs(a) % 30 ? 0.8f : 0.86f, 0.015f, kWhite);
    c.Triangle(0, 0.72f, -0.05f, 0.84f, 0.05f, 0.84f, kAmber);
    c.Line(-0.42f, 0, -0.14f, 0, 0.03f, kAmber);
    c.Line(0.14f, 0, 0.42f, 0, 0.03f, kAmber);
    c.Line(-0.14f, 0, 0, -0.09f, 0.03f, kAmber);
    c.Line(0.14f, 0, 0, -0.09f, 0.03f, kAmber);
    c.Disc(0, 0, 0.03f, kAmber);
    return c;
}

// The heading ring round the horizon, drawn larger than the face.
Canvas HeadingRing()
{
    Canvas c(256, 256);
    for (int d = 0; d < 360; d += 10)
        c.Tick(90 - d, d % 30 ? 0.66f : 0.64f, 0.7f, d % 30 ? 0.006f : 0.012f, {0.95f, 0.95f, 0.92f, 0.8f});
    c.Triangle(0, 0.71f, -0.04f, 0.79f, 0.04f, 0.79f, {1, 0.3f, 0.2f, 1});
    return c;
}

// The power and climb face: the climb scale round the left (zero pointing
// left, up to +-24 at the top and bottom), the power arc's track round the
// right, from the bottom (-100) up to the top (100).
Canvas PowerFace()
{
    Canvas c = Face();
    c.Paint({0.18f, 0.19f, 0.21f, 1}, [&](float x, float y) {
        const float r = std::hypot(x, y);
        return x > 0 ? std::min(c.Cover(0.615f - r), c.Cover(r - 0.9f)) : 0.0f;
    });
    for (int v = -24; v <= 24; v += 4)
        c.Tick(180 - 3.75f * v, 0.5f, 0.6f, v % 12 ? 0.01f : 0.02f, kWhite);
    Text(c, "0", -0.4f, 0, 0.1f, kWhite);
    Text(c, "+", -0.3f, 0.3f, 0.1f, kWhite);
    Text(c, "-", -0.3f, -0.3f, 0.1f, kWhite);
    for (int p = 0; p <= 10; p++)
        c.Tick(-90 + 18.0f * p, 0.9f, 0.96f, 0.012f, kWhite);
    Text(c, "PWR", 0.3f, 0.1f, 0.09f, kAmber);
    Text(c, "VS", 0.3f, -0.1f, 0.09f, kAmber);
    return c;
}

// The power arc's texture: green low, amber, red at the top.
Canvas PowerArc()
{
    Canvas c(64, 64);
    c.Fill([](float, float y) {
        const float t = (y + 1) / 2;
        return t < 0.6f ? MixRgba({0.15f, 0.8f, 0.25f, 0.9f}, {0.95f, 0.8f, 0.15f, 0.9f}, t / 0.6f)
                        : MixRgba({0.95f, 0.8f, 0.15f, 0.9f}, {0.95f, 0.2f, 0.1f, 0.9f}, (t - 0.6f) / 0.4f);
    });
    return c;
}

Canvas TurnBezel()
{
    Canvas c(256, 256);
    c.Ring(0, 0, 0.8f, 0.985f, kBezel);
    c.Ring(0, 0, 0.93f, 0.985f, {0.42f, 0.43f, 0.46f, 1});
    for (int a : {0, 180})
        c.Tick((float)a, 0.8f, 0.92f, 0.025f, kWhite);
    for (int a : {-15, 195})
        c.Tick((float)a, 0.8f, 0.92f, 0.025f, kWhite);
    Text(c, "L", -0.55f, -0.5f, 0.12f, kWhite);
    Text(c, "R", 0.55f, -0.5f, 0.12f, kWhite);
    return c;
}

Canvas TurnSymbol()
{
    Canvas c(256, 256);
    c.Line(-0.72f, 0, 0.72f, 0, 0.035f, kWhite);
    c.Disc(0, 0, 0.1f, kWhite);
    c.Line(0, 0.1f, 0, 0.24f, 0.03f, kWhite);
    return c;
}

// Upper half: the ball; lower half: its curved glass tube with two marks.
// Both halves are drawn on the face's lower half, top row at the centre line.
Canvas TurnBall()
{
    Canvas c(256, 256);
    // Half-picture row t (0..1 from the centre line down) sits at y = 1 - t for
    // the upper half and y = -t for the lower one.
    const float ballT = 0.62f;
    c.Disc(0, 1 - ballT, 0.11f, {0.05f, 0.05f, 0.06f, 1});
    c.Disc(-0.03f, 1 - ballT + 0.04f, 0.03f, {0.6f, 0.6f, 0.65f, 0.8f});
    c.Paint({0.85f, 0.9f, 0.95f, 0.35f}, [&](float x, float y) {
        if (y > 0)
            return 0.0f;
        const float mid = -ballT + 0.18f * x * x;  // the tube bends up at the ends
        return std::fabs(x) < 0.7f ? c.Cover(std::fabs(-y + mid) - 0.13f) : 0.0f;
    });
    for (float x : {-0.14f, 0.14f})
        c.Line(x, -ballT + 0.16f, x, -ballT - 0.16f, 0.015f, kWhite);
    return c;
}

// The tape's plate behind the clock text.
Canvas ClockPlate()
{
    Canvas c(256, 64);
    c.Paint({0.05f, 0.07f, 0.1f, 0.75f}, [&](float x, float y) { return Smooth(1.0f, 0.96f, std::max(std::fabs(x), std::fabs(y))); });
    c.Paint({0.7f, 0.75f, 0.8f, 0.8f}, [&](float x, float y) {
        const float e = std::max(std::fabs(x), std::fabs(y));
        return e > 0.93f && e < 0.98f ? 1.0f : 0.0f;
    });
    return c;
}

// The heading band: 360 degrees across u, compass heading C at u = C / 360,
// so that it reads left to right as the heading rises. The clock shows the
// band round u = -(Euler heading) / 360, which is the compass heading / 360
// (north is +z, east -x).
Canvas CompassBand()
{
    Canvas c(1024, 64);
    c.Fill([](float, float) { return Rgba{0.05f, 0.07f, 0.1f, 0.7f}; });
    const char* letters[4] = {"N", "E", "S", "W"};
    for (int d = 0; d < 360; d += 5) {
        const float u = d / 360.0f;
        const float x = u * 2 - 1;
        const float len = d % 30 == 0 ? 0.5f : (d % 10 == 0 ? 0.35f : 0.2f);
        c.Box(x - 0.0015f, -1, x + 0.0015f, -1 + len, kWhite);
        if (d % 30 == 0) {
            const std::string label = d % 90 == 0 ? letters[d / 90] : std::to_string(d / 10);
            // The wide picture stretches the frame: letters drawn 16 times narrower in x.
            Canvas glyphs(64, 64);
            Text(glyphs, label, 0, 0, 0.7f, d % 90 == 0 ? kAmber : kWhite);
            for (int j = 0; j < 64; j++)
                for (int i = 0; i < 64; i++) {
                    const Rgba& g = glyphs.px[(size_t)j * 64 + i];
                    if (g.a <= 0)
                        continue;
                    const int tx = ((int)std::lround(u * 1024) - 32 + i + 1024) % 1024, ty = j - 12;
                    if (ty < 0 || ty >= 64)
                        continue;
                    Rgba& d2 = c.px[(size_t)ty * 1024 + tx];
                    d2 = MixRgba(d2, {g.r, g.g, g.b, 1}, g.a);
                }
        }
    }
    return c;
}

Canvas CompassFrame()
{
    Canvas c(256, 64);
    c.Paint({0.6f, 0.64f, 0.7f, 1}, [&](float x, float y) {
        const float e = std::max(std::fabs(x) * 1.0f, std::fabs(y));
        return e > 0.86f && e < 0.98f ? 1.0f : 0.0f;
    });
    c.Triangle(0, 0.55f, -0.04f, 1.0f, 0.04f, 1.0f, kAmber);
    c.Triangle(0, -0.55f, -0.04f, -1.0f, 0.04f, -1.0f, kAmber);
    return c;
}

// Two lamps side by side: unlit left, lit right, with their letter.
Canvas Lamp(const Rgba& colour, const char* letter)
{
    Canvas c(128, 64);
    for (int side = 0; side < 2; side++) {
        const float cx = side ? 0.5f : -0.5f;
        const bool lit = side == 1;
        // The wide frame: x units are half as long, so the lamp is an ellipse in frame units.
        c.Paint({0.15f, 0.15f, 0.17f, 1}, [&](float x, float y) { return c.Cover(std::hypot((x - cx) * 2, y) - 0.95f); });
        const Rgba body = lit ? colour : Rgba{colour.r * 0.22f, colour.g * 0.22f, colour.b * 0.22f, 1};
        c.Paint(body, [&](float x, float y) { return c.Cover(std::hypot((x - cx) * 2, y) - 0.78f); });
        if (lit)
            c.Paint({1, 1, 1, 0.45f}, [&](float x, float y) { return Smooth(0.6f, 0.0f, std::hypot((x - cx) * 2, y)); });
        Canvas glyph(64, 64);
        Text(glyph, letter, 0, 0, 0.8f, lit ? Rgba{1, 1, 1, 1} : Rgba{0.5f, 0.5f, 0.5f, 1});
        for (int j = 0; j < 64; j++)
            for (int i = 0; i < 64; i++) {
                const Rgba& g = glyph.px[(size_t)j * 64 + i];
                Rgba& d = c.px[(size_t)j * 128 + i + side * 64];
                d = MixRgba(d, {g.r, g.g, g.b, d.a}, g.a);
            }
    }
    return c;
}

// The panel behind the instruments: brushed dark grey with cell seams and screws.
Canvas PanelBackground()
{
    Canvas c(512, 512);
    c.Fill([](float x, float y) {
        const float grain = 0.012f * std::sin(x * 900.0f + std::sin(y * 40.0f) * 3) + 0.01f * std::sin(y * 1300.0f);
        const float v = 0.13f + grain + 0.03f * y;
        return Rgba{v, v + 0.005f, v + 0.015f, 1};
    });
    for (int k = 1; k < 4; k++) {
        const float p = -1 + k * 0.5f;
        c.Box(p - 0.004f, -1, p + 0.004f, 1, {0.05f, 0.05f, 0.06f, 1});
        c.Box(-1, p - 0.004f, 1, p + 0.004f, {0.05f, 0.05f, 0.06f, 1});
    }
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            for (float dx : {0.04f, 0.46f})
                for (float dy : {0.04f, 0.46f}) {
                    const float x = -1 + i * 0.5f + dx, y = -1 + j * 0.5f + dy;
                    c.Disc(x, y, 0.012f, {0.35f, 0.36f, 0.38f, 1});
                    c.Line(x - 0.008f, y, x + 0.008f, y, 0.002f, {0.08f, 0.08f, 0.09f, 1});
                }
    return c;
}

// The round map's frame: a bezel between the map disc (95) and 105.
Canvas MapFrame()
{
    Canvas c(256, 256);
    c.Ring(0, 0, 0.9f, 0.99f, kBezel);
    c.Ring(0, 0, 0.9f, 0.915f, {0.6f, 0.62f, 0.66f, 1});
    for (int a = 0; a < 360; a += 90)
        c.Tick((float)a, 0.92f, 0.98f, 0.012f, kWhite);
    return c;
}

// ---- The map's pictures --------------------------------------------------------------------

// The vehicle arrow points down the picture: the map turns it by the body's
// heading, and at heading 0 a body faces +z, which is down on the map (the
// walker, facing -z, is turned a half turn more).
Canvas MapArrow()
{
    Canvas c(64, 64);
    c.Triangle(0, -0.95f, -0.7f, 0.8f, 0.7f, 0.8f, {0.05f, 0.05f, 0.1f, 1});
    c.Triangle(0, -0.8f, -0.55f, 0.65f, 0, 0.3f, kWhite);
    c.Triangle(0, -0.8f, 0, 0.3f, 0.55f, 0.65f, {0.8f, 0.8f, 0.85f, 1});
    return c;
}

Canvas MapTarget()
{
    Canvas c(64, 64);
    c.Ring(0, 0, 0.62f, 0.92f, kWhite);
    c.Disc(0, 0, 0.25f, kWhite);
    return c;
}

// One 64 x 64 icon of a strip, drawn in its own frame.
void StripIcon(Canvas& strip, int slot, const std::function<void(Canvas&)>& draw)
{
    Canvas icon(64, 64);
    draw(icon);
    for (int j = 0; j < 64; j++)
        for (int i = 0; i < 64; i++)
            strip.px[(size_t)j * strip.w + slot * 64 + i] = icon.px[(size_t)j * 64 + i];
}

void Badge(Canvas& c, const Rgba& fill)
{
    c.Disc(0, 0, 0.9f, {0.05f, 0.05f, 0.08f, 1});
    c.Disc(0, 0, 0.8f, fill);
}

// The points of interest: airfield, harbour, hospital, fire station (by u).
Canvas PlaceIcons()
{
    Canvas strip(256, 64);
    StripIcon(strip, 0, [](Canvas& c) {
        Badge(c, {0.2f, 0.45f, 0.85f, 1});
        Text(c, "H", 0, 0, 0.9f, kWhite);
    });
    StripIcon(strip, 1, [](Canvas& c) {  // an anchor
        Badge(c, {0.1f, 0.2f, 0.45f, 1});
        c.Line(0, 0.5f, 0, -0.5f, 0.08f, kWhite);
        c.Line(-0.3f, 0.3f, 0.3f, 0.3f, 0.07f, kWhite);
        c.Paint(kWhite, [&](float x, float y) {
            const float r = std::hypot(x, y + 0.05f);
            return y < -0.05f ? std::min(c.Cover(0.38f - r), c.Cover(r - 0.5f)) : 0.0f;
        });
        c.Ring(0, 0.58f, 0.06f, 0.13f, kWhite);
    });
    StripIcon(strip, 2, [](Canvas& c) {  // a red cross
        Badge(c, {0.96f, 0.96f, 0.96f, 1});
        c.Box(-0.16f, -0.55f, 0.16f, 0.55f, {0.85f, 0.1f, 0.1f, 1});
        c.Box(-0.55f, -0.16f, 0.55f, 0.16f, {0.85f, 0.1f, 0.1f, 1});
    });
    StripIcon(strip, 3, [](Canvas& c) {  // a flame
        Badge(c, {0.8f, 0.15f, 0.08f, 1});
        c.Paint({1, 0.85f, 0.3f, 1}, [&](float x, float y) {
            const float r = std::hypot(x, y + 0.15f);
            const float tip = std::fabs(x) - (0.6f - y) * 0.42f;
            return y < -0.15f ? c.Cover(r - 0.38f) : c.Cover(std::max(tip, y - 0.6f));
        });
    });
    return strip;
}

// The mission goals: other target, search area, type-4 target, mission object.
Canvas MissionIcons()
{
    Canvas strip(256, 64);
    StripIcon(strip, 0, [](Canvas& c) {  // a pin
        c.Disc(0, 0.25f, 0.55f, {0.05f, 0.05f, 0.05f, 1});
        c.Triangle(-0.42f, 0.0f, 0.42f, 0.0f, 0, -0.95f, {0.05f, 0.05f, 0.05f, 1});
        c.Disc(0, 0.25f, 0.45f, {1, 0.85f, 0.1f, 1});
        c.Triangle(-0.33f, 0.0f, 0.33f, 0.0f, 0, -0.82f, {1, 0.85f, 0.1f, 1});
        c.Disc(0, 0.25f, 0.18f, {0.05f, 0.05f, 0.05f, 1});
    });
    StripIcon(strip, 1, [](Canvas& c) {  // a search area
        c.Ring(0, 0, 0.7f, 0.92f, {1, 0.5f, 0.1f, 1});
        c.Ring(-0.1f, 0.1f, 0.22f, 0.34f, kWhite);
        c.Line(0.15f, -0.15f, 0.42f, -0.42f, 0.08f, kWhite);
    });
    StripIcon(strip, 2, [](Canvas& c) {  // a flag
        c.Line(-0.45f, -0.85f, -0.45f, 0.8f, 0.07f, {0.1f, 0.1f, 0.1f, 1});
        c.Triangle(-0.42f, 0.8f, -0.42f, 0.05f, 0.75f, 0.42f, {0.2f, 0.85f, 0.3f, 1});
    });
    StripIcon(strip, 3, [](Canvas& c) {  // a house
        c.Box(-0.55f, -0.8f, 0.55f, 0.15f, {0.05f, 0.05f, 0.05f, 1});
        c.Triangle(-0.8f, 0.1f, 0.8f, 0.1f, 0, 0.85f, {0.05f, 0.05f, 0.05f, 1});
        c.Box(-0.45f, -0.7f, 0.45f, 0.1f, {0.75f, 0.25f, 0.2f, 1});
        c.Triangle(-0.62f, 0.15f, 0.62f, 0.15f, 0, 0.72f, {0.3f, 0.3f, 0.35f, 1});
        c.Box(-0.12f, -0.7f, 0.12f, -0.25f, {0.2f, 0.12f, 0.08f, 1});
    });
    return strip;
}

// The island's map: u along x, v against z (the top row is the far edge in
// z); sea by depth, land by height with hill shading and 100 m contours.
Canvas IslandMap(const IslandLayout& isl)
{
    const int n = 512;
    Canvas c(n, n);
    const int verts = isl.verts;
    auto height = [&](float x, float z) {
        const float gx = std::min(std::max(x / isl.spacing, 0.0f), verts - 1.001f);
        const float gz = std::min(std::max(z / isl.spacing, 0.0f), verts - 1.001f);
        const int i = (int)gx, j = (int)gz;
        const float fx = gx - i, fz = gz - j;
        const float* h = isl.heights.data();
        const float a = Mix(h[j * verts + i], h[j * verts + i + 1], fx);
        const float b = Mix(h[(j + 1) * verts + i], h[(j + 1) * verts + i + 1], fx);
        return Mix(a, b, fz);
    };
    const float step = kExtent / n;
    for (int row = 0; row < n; row++)
        for (int col = 0; col < n; col++) {
            const float x = (col + 0.5f) * step, z = kExtent - (row + 0.5f) * step;
            const float y = height(x, z);
            Rgba p;
            if (y < 0) {
                const float depth = Smooth(0, -80, y);
                p = MixRgba({0.32f, 0.62f, 0.7f, 1}, {0.1f, 0.3f, 0.45f, 1}, depth);
            } else {
                const Rgba sand = {0.82f, 0.76f, 0.55f, 1}, low = {0.42f, 0.6f, 0.3f, 1}, mid = {0.3f, 0.45f, 0.25f, 1};
                const Rgba rock = {0.55f, 0.52f, 0.48f, 1}, snow = {0.95f, 0.96f, 0.98f, 1};
                if (y < 6) p = sand;
                else if (y < 250) p = MixRgba(low, mid, (y - 6) / 244);
                else if (y < 700) p = MixRgba(mid, rock, (y - 250) / 450);
                else p = MixRgba(rock, snow, Smooth(950, 1050, y));
                // Light from the north-west, +z and +x, as maps are shaded.
                const float dx = height(x + step, z) - height(x - step, z);
                const float dz = height(x, z + step) - height(x, z - step);
                const float shade = std::max(0.55f, std::min(1.25f, 1.0f + (-dx - dz) / (2 * step) * 1.2f));
                p.r *= shade, p.g *= shade, p.b *= shade;
                // Contours every 100 m.
                if (std::fmod(y, 100.0f) < 100.0f * 0.0f + 6.0f && y > 50)
                    p = MixRgba(p, {0.25f, 0.2f, 0.15f, 1}, 0.35f);
            }
            c.px[(size_t)row * n + col] = p;
        }
    // The settlements as dark dots, the helipad as a ring.
    auto frame = [&](float x, float z, float* fx, float* fy) {
        *fx = x / kExtent * 2 - 1;
        *fy = z / kExtent * 2 - 1;  // the top row is z = extent
    };
    float fx, fy;
    frame(isl.town[0], isl.town[2], &fx, &fy);
    for (int k = 0; k < 9; k++)
        c.Box(fx + (k % 3 - 1) * 0.012f - 0.004f, fy + (k / 3 - 1) * 0.012f - 0.004f, fx + (k % 3 - 1) * 0.012f + 0.004f,
              fy + (k / 3 - 1) * 0.012f + 0.004f, {0.55f, 0.2f, 0.15f, 1});
    frame(isl.farm[0], isl.farm[2], &fx, &fy);
    c.Box(fx - 0.006f, fy - 0.004f, fx + 0.006f, fy + 0.004f, {0.55f, 0.2f, 0.15f, 1});
    frame(isl.helipad[0], isl.helipad[2], &fx, &fy);
    c.Ring(fx, fy, 0.006f, 0.009f, {0.95f, 0.95f, 0.95f, 1});
    frame(isl.lighthouse[0], isl.lighthouse[2], &fx, &fy);
    c.Disc(fx, fy, 0.006f, {0.95f, 0.9f, 0.3f, 1});
    return c;
}

Canvas Flat(const Rgba& colour)
{
    Canvas c(8, 8);
    c.Fill([&](float, float) { return colour; });
    return c;
}

bool WriteHudPictures(Output& out)
{
    const IslandLayout isl = BuildIslandLayout();
    bool ok = true;
    ok &= PanelBackground().Write(out, "gfx/meters/background.png");
    ok &= HorizonBezel().Write(out, "gfx/meters/ang.png");
    ok &= HorizonBand().Write(out, "gfx/meters/ang2.png");
    ok &= HeadingRing().Write(out, "gfx/meters/comarr.png");
    // The dials read world units (metres) a second, as the altimeter reads
    // metres: their faces say so rather than kilometres an hour.
    ok &= SpeedFace(1.79998f, 180, 20, "M/S").Write(out, "gfx/meters/spd.png");
    ok &= SpeedFace(5.39994f, 60, 10, "M/S").Write(out, "gfx/meters/cspd.png");
    ok &= Needle().Write(out, "gfx/meters/arrow.png");
    ok &= Altimeter().Write(out, "gfx/meters/alt.png");
    ok &= HeadingCard().Write(out, "gfx/meters/heading.png");
    ok &= HeadingPointer().Write(out, "gfx/meters/headingarr.png");
    ok &= PowerFace().Write(out, "gfx/meters/trn.png");
    ok &= PowerArc().Write(out, "gfx/meters/trn2.png");
    ok &= TurnBezel().Write(out, "gfx/meters/turn1.png");
    ok &= TurnSymbol().Write(out, "gfx/meters/turn2.png");
    ok &= TurnBall().Write(out, "gfx/meters/turn3.png");
    ok &= Clock().Write(out, "gfx/meters/clock.png");
    ok &= ClockPlate().Write(out, "gfx/meters/time2.png");
    ok &= CompassBand().Write(out, "gfx/meters/compassback.png");
    ok &= CompassFrame().Write(out, "gfx/meters/compasson.png");
    ok &= Lamp({0.25f, 0.95f, 0.35f, 1}, "H").Write(out, "gfx/meters/autohover.png");
    ok &= Lamp({0.3f, 0.7f, 1.0f, 1}, "P").Write(out, "gfx/meters/precission.png");
    ok &= Lamp({1.0f, 0.55f, 0.1f, 1}, "E").Write(out, "gfx/meters/engine.png");
    ok &= MapFrame().Write(out, "gfx/meters/map.png");
    ok &= MapArrow().Write(out, "gfx/maps/map_arrow.png");
    ok &= MapTarget().Write(out, "gfx/maps/map_target.png");
    ok &= PlaceIcons().Write(out, "gfx/maps/mapicons.png", true);
    ok &= MissionIcons().Write(out, "gfx/maps/mapiconsmissions.png", true);
    ok &= Flat({0.1f, 0.3f, 0.45f, 1}).Write(out, "gfx/maps/waterback.png");
    ok &= IslandMap(isl).Write(out, "models/map/elev.png");
    return ok;
}

// Points of the map description as fractions of the level map, which shows
// the island mirrored in x: x = 1 - world x / extent, y = 1 - world z / extent.
std::string MapPoint(float x, float z)
{
    char text[64];
    snprintf(text, sizeof text, "%.4f\n%.4f\n", 1.0f - x / kExtent, 1.0f - z / kExtent);
    return text;
}

bool WriteMapDescription(Output& out)
{
    const IslandLayout isl = BuildIslandLayout();
    // Hospitals, fire stations, airfields, harbours.
    const std::string lists[4][2] = {
        {"Hospitals", MapPoint(isl.town[0], isl.town[2])},
        {"Fire stations", MapPoint(isl.town[0] + 300.0f, isl.town[2] + 200.0f) + MapPoint(isl.farm[0], isl.farm[2])},
        {"Airfields", MapPoint(isl.helipad[0], isl.helipad[2])},
        {"Harbours", MapPoint(isl.harbour[0], isl.harbour[1])},
    };
    std::string text;
    for (const auto& list : lists)
        text += list[0] + "\n" + list[1] + "-\n";
    return out.WriteText("data/mapdesc.txt", text);
}

// Before the level step, whose placeholder pictures leave these alone.
Step sHud("hud", 44, WriteHudPictures);
Step sMapDescription("mapdesc", 20, WriteMapDescription);

}  // namespace
