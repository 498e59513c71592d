// The sky's moving parts: cloud and mist puffs (four-column atlases), rain
// streaks and snow flakes that tile across their sheets, the bird sprite
// (a gull and a small dark bird, each lying along its half's diagonal as the
// birds program folds the wings), four falling leaves, and the cloud-shadow
// map the ground and buildings darken with. Soft shapes with alpha, made from
// seeded tileable noise so that every machine gets the same pictures.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "contentgen.h"
#include "procedural.h"
#include "image_writers.h"

namespace {

using contentgen::DxtFormat;
using contentgen::Output;




// Fractal sum at (u, v) in 0..1, tileable with a base period of 'period' cells.
float Fbm(float u, float v, int period, int octaves, uint32_t seed)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; o++) {
        const int p = period << o;
        sum += amp * contentgen::TileNoise(u * (float)p, v * (float)p, p, seed + (uint32_t)o * 17u);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

struct Image {
    int w, h;
    std::vector<uint8_t> px;
    Image(int width, int height) : w(width), h(height), px((size_t)width * height * 4, 0) {}
    void Set(int x, int y, float r, float g, float b, float a)
    {
        uint8_t* p = &px[((size_t)y * w + x) * 4];
        p[0] = (uint8_t)std::lround(Clamp01(r) * 255);
        p[1] = (uint8_t)std::lround(Clamp01(g) * 255);
        p[2] = (uint8_t)std::lround(Clamp01(b) * 255);
        p[3] = (uint8_t)std::lround(Clamp01(a) * 255);
    }
};

// One puff in a cell of the atlas: a lumpy round shape whose edge is eaten by
// noise, bright on top and grey underneath. 'flat' squashes it into a bank of
// mist. The puff programs put texture row 0 at the bottom of the quad, so
// the picture is stored upside down: v counts from the bottom.
void DrawPuff(Image& img, int cell, int cellSize, uint32_t seed, float flat, float darkBase)
{
    for (int y = 0; y < cellSize; y++)
        for (int x = 0; x < cellSize; x++) {
            const float u = ((float)x + 0.5f) / (float)cellSize, v = 1.0f - ((float)y + 0.5f) / (float)cellSize;
            const float dx = (u - 0.5f) * 2.0f, dy = (v - 0.5f - 0.05f * flat) * 2.0f * (1.0f + flat);
            const float r = std::sqrt(dx * dx + dy * dy);
            const float n = Fbm(u, v, 4, 4, seed);
            const float body = Clamp01((1.0f - r) * 1.8f + (n - 0.5f) * 1.6f);
            const float alpha = body * body * (3.0f - 2.0f * body) * Clamp01(1.2f - r);
            const float lit = Clamp01(0.5f + v * 0.55f + (n - 0.5f) * 0.4f);
            const float shade = darkBase + (1.0f - darkBase) * lit;
            img.Set(cell * cellSize + x, y, shade, shade, shade * 1.02f + 0.02f, alpha);
        }
}

bool WriteClouds(Output& out)
{
    const int cell = 128;
    Image clouds(cell * 4, cell);
    for (int i = 0; i < 4; i++)
        DrawPuff(clouds, i, cell, 101 + (uint32_t)i * 7, 0.0f, 0.62f);
    // Mist: round, pale puffs; the fog program squashes them into low banks
    // and turns them inside their quads.
    Image fog(cell * 4, cell);
    for (int i = 0; i < 4; i++)
        DrawPuff(fog, i, cell, 211 + (uint32_t)i * 5, 0.0f, 0.85f);
    return contentgen::WritePng(out, "gfx/clouds.png", clouds.px.data(), clouds.w, clouds.h) &&
           contentgen::WritePng(out, "gfx/fog.png", fog.px.data(), fog.w, fog.h);
}

// Thin falling streaks of different lengths, tileable both ways.
bool WriteRain(Output& out)
{
    const int size = 128;
    Image img(size, size);
    std::vector<float> alpha((size_t)size * size, 0.0f);
    uint32_t s = 7;
    auto next = [&]() {
        s = s * 1664525u + 1013904223u;
        return (float)(s >> 8) / 16777216.0f;
    };
    for (int k = 0; k < 40; k++) {
        const float x0 = next() * size, y0 = next() * size;
        const float len = 14.0f + next() * 34.0f, strength = 0.25f + next() * 0.45f;
        for (int t = 0; t < (int)len; t++) {
            const float fade = std::sin(3.14159f * (float)t / len);
            const float x = x0 + 0.08f * (float)t;  // a little slant
            for (int dx = -1; dx <= 1; dx++) {
                const int px = (((int)std::floor(x) + dx) % size + size) % size;
                const int py = (((int)y0 + t) % size + size) % size;
                const float w = dx == 0 ? 1.0f : 0.25f;
                float& a = alpha[(size_t)py * size + px];
                a = std::max(a, fade * strength * w);
            }
        }
    }
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            img.Set(x, y, 0.78f, 0.82f, 0.88f, alpha[(size_t)y * size + x]);
    return contentgen::WritePng(out, "gfx/rain.png", img.px.data(), size, size);
}

// Soft round flakes of a few sizes, tileable.
bool WriteSnow(Output& out)
{
    const int size = 128;
    Image img(size, size);
    std::vector<float> alpha((size_t)size * size, 0.0f);
    uint32_t s = 99;
    auto next = [&]() {
        s = s * 1664525u + 1013904223u;
        return (float)(s >> 8) / 16777216.0f;
    };
    for (int k = 0; k < 60; k++) {
        const float cx = next() * size, cy = next() * size, r = 1.2f + next() * 2.3f;
        for (int y = -5; y <= 5; y++)
            for (int x = -5; x <= 5; x++) {
                const int px = (((int)cx + x) % size + size) % size, py = (((int)cy + y) % size + size) % size;
                const float d = std::sqrt((float)(x * x + y * y)) / r;
                float& a = alpha[(size_t)py * size + px];
                a = std::max(a, Clamp01(1.0f - d * d) * 0.95f);
            }
    }
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            img.Set(x, y, 0.97f, 0.98f, 1.0f, alpha[(size_t)y * size + x]);
    return contentgen::WriteDds(out, "gfx/snow.dds", img.px.data(), size, size, DxtFormat::Dxt5, true);
}

// A bird seen from above, its body along the half's diagonal from (0, 0) to
// (1, 1) and its wings reaching for the two other corners, where the birds
// program lifts them.
void DrawBird(Image& img, int x0, int size, float bodyShade, float wingShade, float tipShade, float span)
{
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float u = ((float)x + 0.5f) / (float)size, v = ((float)y + 0.5f) / (float)size;
            // Along the body (b) and across it (c), centred.
            const float b = (u + v - 1.0f) * 0.7071f, c = (u - v) * 0.7071f;
            const float body = (b * b) / (0.30f * 0.30f) + (c * c) / (0.055f * 0.055f);
            // Wings: a swept band across the body, thinning towards the tips.
            const float reach = std::fabs(c) / (0.7071f * span);
            const float sweep = b + 0.12f * reach * reach - 0.02f;
            const float wingWidth = 0.09f * (1.0f - 0.75f * reach);
            const bool wing = reach < 1.0f && std::fabs(sweep) < wingWidth;
            const float tail = (b + 0.27f) * (b + 0.27f) / (0.06f * 0.06f) + c * c / (0.05f * 0.05f);
            float shade = -1;
            if (body < 1.0f || tail < 1.0f)
                shade = bodyShade;
            else if (wing)
                shade = reach > 0.75f ? tipShade : wingShade;
            if (shade >= 0)
                img.Set(x0 + x, y, shade, shade, shade * 1.03f, 1.0f);
        }
}

bool WriteBird(Output& out)
{
    const int size = 64;
    Image img(size * 2, size);
    DrawBird(img, 0, size, 0.85f, 0.78f, 0.15f, 0.98f);   // traveller: a gull with dark tips
    DrawBird(img, size, size, 0.18f, 0.22f, 0.12f, 0.9f);  // circler: a small dark bird
    return contentgen::WriteDds(out, "gfx/bird.dds", img.px.data(), img.w, img.h, DxtFormat::Dxt5, true);
}

// Four leaves, stem down: a birch, a maple-like leaf, an oak and a willow.
bool WriteLeaves(Output& out)
{
    const int size = 64;
    Image img(size * 4, size);
    struct Leaf {
        float r, g, b;
        float width;  // half width relative to length
        float lobes;  // lobe count along the edge, 0 for a smooth edge
        float lobeDepth;
    };
    const Leaf leaves[4] = {{0.86f, 0.74f, 0.22f, 0.55f, 0, 0},
                            {0.85f, 0.38f, 0.12f, 0.75f, 5, 0.35f},
                            {0.55f, 0.42f, 0.2f, 0.5f, 4, 0.3f},
                            {0.48f, 0.6f, 0.2f, 0.25f, 0, 0}};
    for (int i = 0; i < 4; i++) {
        const Leaf& l = leaves[i];
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                const float u = ((float)x + 0.5f) / (float)size - 0.5f;
                const float t = 1.0f - ((float)y + 0.5f) / (float)size;  // 0 at the stem
                const float along = (t - 0.12f) / 0.8f;
                float half = 0;
                if (along > 0 && along < 1) {
                    half = l.width * 0.5f * std::sin(3.14159f * std::pow(along, 0.8f));
                    if (l.lobes > 0)
                        half *= 1.0f - l.lobeDepth * (0.5f - 0.5f * std::cos(along * l.lobes * 6.2832f));
                }
                const bool stem = std::fabs(u) < 0.02f && t < 0.2f;
                const float n = Fbm((float)x / size, (float)y / size, 4, 3, 300 + (uint32_t)i);
                if (std::fabs(u) < half || stem) {
                    const float vein = std::fabs(u) < 0.012f ? 0.8f : 1.0f;
                    const float k = (0.85f + 0.3f * (n - 0.5f)) * vein;
                    img.Set(i * size + x, y, l.r * k, l.g * k, l.b * k, 1.0f);
                }
            }
    }
    return contentgen::WritePng(out, "gfx/leafs.png", img.px.data(), img.w, img.h);
}

// Red = light left by the clouds: mostly open sky with soft darker patches.
bool WriteCloudShadows(Output& out)
{
    const int size = 256;
    Image img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const float n = Fbm((float)x / size, (float)y / size, 3, 5, 555);
            const float cover = Clamp01((n - 0.44f) * 4.0f);
            const float light = 1.0f - 0.55f * cover * cover * (3.0f - 2.0f * cover);
            img.Set(x, y, light, light, light, 1.0f);
        }
    return contentgen::WriteDds(out, "gfx/sky/shadows.dds", img.px.data(), size, size, DxtFormat::Dxt1, true);
}

bool WriteAtmosphere(Output& out)
{
    bool ok = WriteClouds(out);
    ok = WriteRain(out) && ok;
    ok = WriteSnow(out) && ok;
    ok = WriteBird(out) && ok;
    ok = WriteLeaves(out) && ok;
    ok = WriteCloudShadows(out) && ok;
    return ok;
}

contentgen::Step sAtmosphere("atmosphere", 35, WriteAtmosphere);

}  // namespace
