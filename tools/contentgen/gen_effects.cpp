// World effects: the water-particle atlas, the flame and smoke atlas, the
// spark shading strip, the sun glow, the two light-flare sprites, and a small
// signal mast whose lamps are flare joints.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "contentgen.h"
#include "procedural.h"
#include "image_writers.h"
#include "vek_model.h"

namespace {

const float kPi = 3.14159265f;

// ---- noise -------------------------------------------------------------------------


using contentgen::HashUnit;
using contentgen::SmoothFade;
using contentgen::TileNoise;


float Fbm(float x, float y, uint32_t seed, int octaves = 4)
{
    float sum = 0, amp = 0.5f, norm = 0;
    int period = 4;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * TileNoise(x * (float)period / 4.0f, y * (float)period / 4.0f, period, seed + (uint32_t)o * 101u);
        norm += amp;
        amp *= 0.5f;
        period *= 2;
    }
    return sum / norm;
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float SmoothStep(float a, float b, float v) { return SmoothFade(Clamp01((v - a) / (b - a))); }

// ---- images ------------------------------------------------------------------------

struct Image {
    int w, h;
    std::vector<uint8_t> px;
    Image(int w_, int h_) : w(w_), h(h_), px((size_t)w_ * h_ * 4, 0) {}
    void Set(int x, int y, float r, float g, float b, float a)
    {
        uint8_t* p = &px[((size_t)y * w + x) * 4];
        p[0] = (uint8_t)std::lround(Clamp01(r) * 255);
        p[1] = (uint8_t)std::lround(Clamp01(g) * 255);
        p[2] = (uint8_t)std::lround(Clamp01(b) * 255);
        p[3] = (uint8_t)std::lround(Clamp01(a) * 255);
    }
};

// Calls shade(u, v, out rgba) for each pixel of cell (col, row), u and v in -1..1
// with v = -1 at the cell's top.
template <typename F>
void FillCell(Image& img, int cols, int rows, int col, int row, F shade)
{
    const int cw = img.w / cols, ch = img.h / rows;
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            const float u = ((float)x + 0.5f) / (float)cw * 2 - 1;
            const float v = ((float)y + 0.5f) / (float)ch * 2 - 1;
            float c[4] = {0, 0, 0, 0};
            shade(u, v, c);
            // A one-pixel clear border keeps neighbouring cells from bleeding in.
            if (x == 0 || y == 0 || x == cw - 1 || y == ch - 1) c[3] = 0;
            img.Set(col * cw + x, row * ch + y, c[0], c[1], c[2], c[3]);
        }
    }
}

// A billowing puff: a soft disc whose edge is eaten by noise.
float Puff(float u, float v, uint32_t seed, float radius = 0.85f)
{
    const float r = std::sqrt(u * u + v * v);
    const float n = Fbm(u * 1.5f + 3, v * 1.5f + 3, seed, 5);
    const float edge = radius * (0.7f + 0.5f * n);
    return SmoothStep(edge, edge * 0.35f, r) * (0.55f + 0.45f * n);
}

// A flame: a rounded base that tapers into flickering tongues, white-yellow
// in the hot core, orange and red towards the edges.
void Flame(float u, float v, uint32_t seed, float c[4])
{
    const float h = Clamp01((1 - v) * 0.5f);  // 0 bottom .. 1 top
    // Domain warp: the higher, the more the noise bends the flame sideways.
    const float warp = (Fbm(u * 1.5f + 3, v * 2.5f + 9, seed + 5, 4) - 0.5f) * 0.9f * h;
    const float uu = u + warp;
    const float n = Fbm(uu * 2.5f + 7, v * 3.5f, seed, 5);
    const float base = std::sqrt(Clamp01(h / 0.22f));
    const float taper = std::pow(Clamp01(1 - h), 0.9f);
    const float width = 0.62f * base * taper * (0.65f + 0.7f * n) + 0.01f;
    const float d = std::fabs(uu) / width;
    const float body = SmoothStep(1.0f, 0.55f, d) * SmoothStep(0.0f, 0.06f, h);
    const float heat = Clamp01((1.1f - d) * (1.15f - h) * (0.6f + 0.6f * n));
    c[0] = 1.0f;
    c[1] = 0.2f + 0.8f * Clamp01(heat * 1.2f);
    c[2] = 0.03f + 0.9f * heat * heat * heat;
    c[3] = body * (0.75f + 0.25f * heat);
}

void WaterDrop(float u, float v, uint32_t seed, float c[4])
{
    const float r = std::sqrt(u * u + (v + 0.1f) * (v + 0.1f) * 1.4f);
    const float core = SmoothStep(0.55f, 0.1f, r);
    const float glint = SmoothStep(0.2f, 0.0f, std::sqrt((u + 0.15f) * (u + 0.15f) + (v + 0.25f) * (v + 0.25f)));
    const float n = Fbm(u + 1, v + 1, seed, 3);
    c[0] = 0.75f + 0.25f * glint;
    c[1] = 0.85f + 0.15f * glint;
    c[2] = 1.0f;
    c[3] = core * (0.7f + 0.3f * n);
}

void Splash(float u, float v, uint32_t seed, float c[4])
{
    // A crown of drops thrown up and out from a foamy base.
    float drops = 0;
    for (int k = 0; k < 14; ++k) {
        const float ang = (HashUnit(k, 1, seed) - 0.5f) * 2.4f;  // fan about straight up
        const float dist = 0.25f + 0.6f * HashUnit(k, 2, seed);
        const float cx = std::sin(ang) * dist, cy = 0.55f - std::cos(ang) * dist;
        const float r = 0.07f + 0.09f * HashUnit(k, 3, seed) * (1.2f - dist);
        const float du = u - cx, dv = v - cy;
        drops = std::max(drops, SmoothStep(r, r * 0.3f, std::sqrt(du * du + dv * dv * 0.7f)));
    }
    const float n = Fbm(u * 2 + 5, v * 2 + 5, seed, 5);
    const float base = SmoothStep(0.55f, 0.05f, std::sqrt(u * u * 0.5f + (v - 0.55f) * (v - 0.55f) * 5)) * (0.6f + 0.4f * n);
    const float sheet = SmoothStep(0.7f, 0.2f, std::sqrt(u * u * 1.5f + (v - 0.3f) * (v - 0.3f))) * 0.55f * n;
    c[0] = c[1] = 0.9f + 0.1f * n;
    c[2] = 1.0f;
    c[3] = Clamp01(std::max(std::max(drops, base), sheet));
}

void Smoke(float u, float v, uint32_t seed, float shade, float c[4])
{
    const float n = Fbm(u * 2 + 11, v * 2 + 11, seed + 7, 4);
    const float g = shade * (0.8f + 0.4f * n);
    c[0] = g;
    c[1] = g;
    c[2] = g * 1.03f;
    c[3] = Puff(u, v, seed) * 0.9f;
}

void Dust(float u, float v, uint32_t seed, float c[4])
{
    const float n = Fbm(u * 2 + 13, v * 2 + 13, seed, 4);
    c[0] = 0.55f + 0.15f * n;
    c[1] = 0.45f + 0.12f * n;
    c[2] = 0.3f + 0.08f * n;
    c[3] = Puff(u, v, seed, 0.8f) * 0.8f;
}

// What the rotor wash lifts from the ground: pale, thin dust, lighter than
// the concrete and the fields it drifts over.
void WashDust(float u, float v, uint32_t seed, float c[4])
{
    const float n = Fbm(u * 2 + 19, v * 2 + 19, seed, 4);
    c[0] = 0.9f + 0.08f * n;
    c[1] = 0.86f + 0.08f * n;
    c[2] = 0.78f + 0.08f * n;
    c[3] = Puff(u, v, seed) * 0.45f;
}

void Ember(float u, float v, uint32_t seed, float c[4])
{
    const float r = std::sqrt(u * u + v * v);
    const float n = Fbm(u * 3 + 17, v * 3 + 17, seed, 3);
    const float glow = SmoothStep(0.9f, 0.0f, r + 0.2f * n);
    c[0] = 1.0f;
    c[1] = 0.35f + 0.55f * glow * glow;
    c[2] = 0.05f + 0.5f * glow * glow * glow;
    c[3] = glow;
}

void Debris(float u, float v, uint32_t seed, float c[4])
{
    // A few dark angular chips.
    float a = 0;
    for (int k = 0; k < 5; ++k) {
        const float cx = HashUnit(k, 1, seed) * 1.2f - 0.6f, cy = HashUnit(k, 2, seed) * 1.2f - 0.6f;
        const float s = 0.12f + 0.12f * HashUnit(k, 3, seed);
        const float ang = HashUnit(k, 4, seed) * kPi;
        const float du = (u - cx) * std::cos(ang) - (v - cy) * std::sin(ang);
        const float dv = (u - cx) * std::sin(ang) + (v - cy) * std::cos(ang);
        if (std::fabs(du) < s && std::fabs(dv) < s * 0.6f) a = 1;
    }
    const float n = Fbm(u * 4, v * 4, seed, 3);
    c[0] = 0.25f + 0.15f * n;
    c[1] = 0.22f + 0.12f * n;
    c[2] = 0.2f + 0.1f * n;
    c[3] = a;
}

// "gfx/flares/flares.png": 4 columns x 8 rows of water-particle cells.
Image WaterParticleAtlas()
{
    Image img(256, 512);
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 4; ++col) {
            const int kind = row * 4 + col;
            const uint32_t seed = 100u + (uint32_t)kind;
            FillCell(img, 4, 8, col, row, [&](float u, float v, float c[4]) {
                switch (kind) {
                case 0: WaterDrop(u, v, seed, c); break;                  // a falling drop
                case 1: Smoke(u, v, seed, 0.95f, c); c[3] *= 0.6f; break;  // spray mist (does not spin)
                case 2: case 3: case 4: Splash(u, v, seed, c); break;      // splashes a drop leaves
                case 5: Smoke(u, v, seed, 0.75f, c); break;                // light smoke
                case 6: WashDust(u, v, seed, c); break;                    // rotor wash over land
                case 7: {                                                  // bucket water: a clutch of drops
                    float best = 0;
                    for (int k = 0; k < 6; ++k) {
                        float du = u - (HashUnit(k, 5, seed) * 1.2f - 0.6f), dv = v - (HashUnit(k, 6, seed) * 1.2f - 0.6f);
                        best = std::max(best, SmoothStep(0.28f, 0.05f, std::sqrt(du * du + dv * dv * 0.6f)));
                    }
                    c[0] = 0.8f; c[1] = 0.9f; c[2] = 1.0f; c[3] = best;
                    break;
                }
                default:
                    if (row == 2) { Smoke(u, v, seed, 0.97f, c); c[3] *= 0.5f; }   // rotor-wash mist
                    else if (row == 3) Smoke(u, v, seed, 0.45f + 0.1f * col, c);   // smoke puffs
                    else if (kind == 18) { Smoke(u, v, seed, 0.97f, c); c[3] *= 0.5f; }  // wash and spray on the sea
                    else if (row == 4) Dust(u, v, seed, c);                         // dust
                    else if (row == 5) Ember(u, v, seed, c);                        // fire glow
                    else if (row == 6) Debris(u, v, seed, c);                       // debris
                    else { Smoke(u, v, seed, 1.0f, c); c[3] *= 0.4f; }              // steam
                }
            });
        }
    }
    return img;
}

// "gfx/particles.png": 8 columns x 4 rows; cell 0 and row 1 flames, cell 7
// the soft puff that dust and some small flames use, row 2 smoke, row 3 embers.
Image FlameSmokeAtlas()
{
    Image img(512, 256);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 8; ++col) {
            const int cell = row * 8 + col;
            const uint32_t seed = 500u + (uint32_t)cell;
            FillCell(img, 8, 4, col, row, [&](float u, float v, float c[4]) {
                if (cell == 7) {
                    c[0] = c[1] = c[2] = 1.0f;
                    c[3] = Puff(u, v, seed) * 0.85f;
                } else if (row <= 1) {
                    Flame(u, v, seed, c);
                } else if (row == 2) {
                    Smoke(u, v, seed, 0.55f + 0.06f * (float)col, c);
                } else {
                    Ember(u, v, seed, c);
                }
            });
        }
    }
    return img;
}

// "gfx/volumetric1.png": the spark strip: across it a hot core fading to the
// sides, along it round caps in the first and last quarter.
Image SparkStrip()
{
    Image img(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float s = ((float)x + 0.5f) / 64 * 2 - 1;  // across
            const float t = ((float)y + 0.5f) / 64;          // along
            float cap = 1;
            if (t < 0.25f) cap = std::sqrt(Clamp01(1 - ((0.25f - t) / 0.25f) * ((0.25f - t) / 0.25f) - s * s));
            else if (t > 0.75f) cap = std::sqrt(Clamp01(1 - ((t - 0.75f) / 0.25f) * ((t - 0.75f) / 0.25f) - s * s));
            const float across = std::exp(-s * s * 6.0f);
            const float core = std::exp(-s * s * 40.0f);
            img.Set(x, y, 1.0f, 0.85f + 0.15f * core, 0.6f + 0.4f * core, across * cap);
        }
    }
    return img;
}

// A round glow: hot white core, coloured halo, optional star streaks and ring.
Image Glow(int size, float coreR, float haloR, float streaks, float ring, const float tint[3])
{
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = ((float)x + 0.5f) / (float)size * 2 - 1;
            const float v = ((float)y + 0.5f) / (float)size * 2 - 1;
            const float r = std::sqrt(u * u + v * v);
            const float core = SmoothStep(coreR, 0.0f, r);
            const float halo = std::exp(-r * r / (haloR * haloR)) * SmoothStep(1.0f, 0.8f, r);
            const float star = streaks * (std::exp(-std::fabs(u) * 40.0f) + std::exp(-std::fabs(v) * 40.0f)) *
                               SmoothStep(1.0f, 0.0f, r);
            const float rim = ring * std::exp(-(r - 0.7f) * (r - 0.7f) * 300.0f);
            const float a = Clamp01(core + halo * 0.8f + star * 0.5f + rim * 0.3f);
            const float w = Clamp01(core + star * 0.6f);
            img.Set(x, y, tint[0] + (1 - tint[0]) * w, tint[1] + (1 - tint[1]) * w, tint[2] + (1 - tint[2]) * w, a);
        }
    }
    return img;
}

// The light-flare atlas the projected lights draw from: the first eighth of
// the width is a round glow (squeezed: it is drawn on a square quad), the
// rest one horizontal streak, brightest along its middle line and centre.
Image LightFlareAtlas(int size, const float tint[3])
{
    Image img(size, size);
    const int glowW = size / 8;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float v = ((float)y + 0.5f) / (float)size * 2 - 1;
            float a, w;
            if (x < glowW) {
                const float u = ((float)x + 0.5f) / (float)glowW * 2 - 1;
                const float r = std::sqrt(u * u + v * v);
                const float core = SmoothStep(0.25f, 0.0f, r);
                a = Clamp01(core + std::exp(-r * r / 0.2f) * SmoothStep(1.0f, 0.8f, r) * 0.8f);
                w = core;
            } else {
                const float s = ((float)(x - glowW) + 0.5f) / (float)(size - glowW) * 2 - 1;
                // A glint that falls off fast from the lamp: near lamps get
                // quads metres long, and a streak bright out to its ends
                // laid a bar of the lamp's colour across the whole scene.
                const float along = std::pow(1.0f - std::fabs(s), 8.0f);
                const float across = std::exp(-v * v / 0.08f) * SmoothStep(1.0f, 0.85f, std::fabs(v));
                a = Clamp01(along * across);
                w = Clamp01(a * a);
            }
            img.Set(x, y, tint[0] + (1 - tint[0]) * w, tint[1] + (1 - tint[1]) * w, tint[2] + (1 - tint[2]) * w, a);
        }
    }
    return img;
}

// ---- the signal mast ---------------------------------------------------------------

void AddBox(std::vector<float>& corners, float x0, float y0, float z0, float x1, float y1, float z1)
{
    const float v[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    for (const auto& f : faces) {
        const int tri[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
        for (const auto& t : tri)
            for (int k : t)
                for (int c = 0; c < 3; ++c) corners.push_back(v[k][c]);
    }
}

// A lattice mast on a concrete foot with four lamps: a blinking red one on
// top (group 0), green and amber side lamps (groups 1 and 2), a white one
// halfway up (group 5).
bool WriteFlareMast(contentgen::Output& out)
{
    std::vector<float> corners;
    AddBox(corners, -0.6f, 0, -0.6f, 0.6f, 0.4f, 0.6f);      // foot
    AddBox(corners, -0.12f, 0.4f, -0.12f, 0.12f, 12, 0.12f); // pole
    AddBox(corners, -0.8f, 6, -0.06f, 0.8f, 6.15f, 0.06f);   // cross arm
    AddBox(corners, -0.2f, 12, -0.2f, 0.2f, 12.35f, 0.2f);   // lamp housing
    const uint32_t triangles = (uint32_t)(corners.size() / 9);
    const struct {
        const char* name;
        const char* comment;
        float at[3];
    } lamps[] = {{"lamp_top", "#flare_group0_num0", {0, 12.45f, 0}},
                 {"lamp_left", "#flare_group1_num0", {-0.8f, 6.25f, 0}},
                 {"lamp_right", "#flare_group2_num0", {0.8f, 6.25f, 0}},
                 {"lamp_mid", "#flare_group5_num0", {0, 9, 0.15f}}};
    VEK_Ms3d_model m;
    VEK_AllocateModel(&m, triangles * 3, triangles, 1, 1, 5);
    for (uint32_t i = 0; i < triangles * 3; ++i)
        for (int c = 0; c < 3; ++c) m.vertices[i].position[c] = corners[i * 3 + c];
    std::vector<uint32_t> all(triangles);
    for (uint32_t t = 0; t < triangles; ++t) {
        all[t] = t;
        VEK_ModelTriangle& tri = m.triangles[t];
        const float* p = &corners[t * 9];
        const float e1[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]}, e2[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int c = 0; c < 3; ++c) {
            tri.vertexIndices[c] = t * 3 + c;
            for (int k = 0; k < 3; ++k) tri.normals[c][k] = len > 0 ? n[k] / len : 0;
            tri.s[c] = p[c * 3] * 0.5f;
            tri.t[c] = p[c * 3 + 1] * 0.1f;
        }
        tri.smoothingGroup = 1;
    }
    VEK_SetGroupTriangles(&m, 0, "mast", all.data(), triangles, 0);
    VEK_SetMaterialName(&m, 0, "mast_paint");
    for (int k = 0; k < 3; ++k) {
        m.materials[0].ambient[k] = 0.3f;
        m.materials[0].diffuse[k] = k == 0 ? 0.75f : 0.7f;
        m.materials[0].specular[k] = 0.2f;
    }
    m.materials[0].shininess = 16;
    m.materials[0].transparency = 1;
    VEK_SetJointNames(&m, 0, "base", "");
    for (int j = 0; j < 4; ++j) {
        VEK_SetJointNames(&m, j + 1, lamps[j].name, "base");
        for (int c = 0; c < 3; ++c) m.joints[j + 1].position[c] = lamps[j].at[c];
        VEK_SetJointComment(&m, j + 1, lamps[j].comment);
    }
    VEK_FinishModel(&m);
    if (!out.MakeDir("models/effects")) return false;
    return VEK_SaveMs3dFile(&m, out.Path("models/effects/flaremast.ms3d").c_str());
}

bool WriteEffects(contentgen::Output& out)
{
    using contentgen::WritePng;
    bool ok = true;
    const Image water = WaterParticleAtlas();
    ok &= WritePng(out, "gfx/flares/flares.png", water.px.data(), water.w, water.h);
    const Image flames = FlameSmokeAtlas();
    ok &= WritePng(out, "gfx/particles.png", flames.px.data(), flames.w, flames.h);
    const Image strip = SparkStrip();
    ok &= WritePng(out, "gfx/volumetric1.png", strip.px.data(), strip.w, strip.h);
    const float sunTint[3] = {1.0f, 0.85f, 0.55f};
    const Image sun = Glow(128, 0.22f, 0.45f, 0.35f, 0.0f, sunTint);
    ok &= WritePng(out, "gfx/sun.png", sun.px.data(), sun.w, sun.h);
    const float white[3] = {0.9f, 0.92f, 1.0f};
    const Image flare = LightFlareAtlas(128, white);
    ok &= WritePng(out, "gfx/lightflare.png", flare.px.data(), flare.w, flare.h);
    const Image dist = Glow(64, 0.3f, 0.4f, 0.0f, 0.0f, white);
    ok &= WritePng(out, "gfx/lightdistflare.png", dist.px.data(), dist.w, dist.h);
    ok &= WriteFlareMast(out);
    return ok;
}

}  // namespace

static contentgen::Step sEffects("effects", 40, WriteEffects);
