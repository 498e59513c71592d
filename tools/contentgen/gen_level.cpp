// The level's content beyond the terrain mesh: the start-up textures (each a
// small picture of what its slot is), the loading-screen images, the global
// models, the building models with their textures and levels of detail, the
// two model lists, the placed buildings of "data/bdgs.ini" (the harbour town
// with the rescue base, the farm, the lighthouse), the map parts and the
// vegetation mask. Files another step already wrote are left as they are.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "contentgen.h"
#include "image_writers.h"
#include "island_layout.h"
#include "gen_actors.h"
#include "vek_model.h"

namespace {

using contentgen::Output;
const float kPi = 3.14159265f;

// ---- Pictures ----------------------------------------------------------------------

uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
float Lattice(int x, int y, uint32_t s) { return (float)(Hash(x, y, s) & 0xFFFF) / 65535.0f; }
// Tileable value noise, 0..1, with `period` lattice cells across.
float TileNoise(float u, float v, int period, uint32_t seed) {
    const float x = u * period, y = v * period;
    const int ix = (int)std::floor(x), iy = (int)std::floor(y);
    const float fx = x - ix, fy = y - iy;
    auto L = [&](int a, int b) { return Lattice(((a % period) + period) % period, ((b % period) + period) % period, seed); };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = L(ix, iy) + (L(ix + 1, iy) - L(ix, iy)) * sx;
    const float b = L(ix, iy + 1) + (L(ix + 1, iy + 1) - L(ix, iy + 1)) * sx;
    return a + (b - a) * sy;
}
float Fbm(float u, float v, uint32_t seed, int octaves = 4) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; o++) {
        sum += amp * TileNoise(u, v, 4 << o, seed + o);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

struct Image {
    int w, h;
    std::vector<uint8_t> px;
    Image(int w_, int h_) : w(w_), h(h_), px((size_t)w_ * h_ * 4, 0) {}
    void Set(int x, int y, float r, float g, float b, float a = 1) {
        uint8_t* p = &px[((size_t)y * w + x) * 4];
        p[0] = (uint8_t)(std::min(std::max(r, 0.0f), 1.0f) * 255);
        p[1] = (uint8_t)(std::min(std::max(g, 0.0f), 1.0f) * 255);
        p[2] = (uint8_t)(std::min(std::max(b, 0.0f), 1.0f) * 255);
        p[3] = (uint8_t)(std::min(std::max(a, 0.0f), 1.0f) * 255);
    }
    template <class F>
    void Fill(F f) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                float c[4] = {0, 0, 0, 1};
                f((x + 0.5f) / w, (y + 0.5f) / h, c);
                Set(x, y, c[0], c[1], c[2], c[3]);
            }
    }
};

float Mix(float a, float b, float t) { return a + (b - a) * t; }
float Smooth(float e0, float e1, float x) {
    const float t = std::min(std::max((x - e0) / (e1 - e0), 0.0f), 1.0f);
    return t * t * (3 - 2 * t);
}
uint32_t Seed(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ (uint8_t)c) * 16777619u;
    return h;
}
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// A normal map from a height noise (Sobel over the noise).
void NormalMap(Image& im, uint32_t seed, float strength) {
    im.Fill([&](float u, float v, float* c) {
        const float e = 1.0f / im.w;
        const float dx = Fbm(u + e, v, seed) - Fbm(u - e, v, seed);
        const float dy = Fbm(u, v + e, seed) - Fbm(u, v - e, seed);
        float n[3] = {-dx * strength, -dy * strength, 1};
        const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + 1);
        c[0] = n[0] / l * 0.5f + 0.5f, c[1] = n[1] / l * 0.5f + 0.5f, c[2] = n[2] / l * 0.5f + 0.5f;
    });
}

// A soft radial glow: core colour fading to transparent.
void Glow(Image& im, float r, float g, float b, float rays) {
    im.Fill([&](float u, float v, float* c) {
        const float dx = u - 0.5f, dy = v - 0.5f, d = std::sqrt(dx * dx + dy * dy) * 2;
        const float ang = std::atan2(dy, dx);
        float a = std::pow(std::max(0.0f, 1 - d), 2.2f);
        if (rays > 0) a += 0.25f * std::pow(std::max(0.0f, std::cos(ang * rays)), 16) * std::max(0.0f, 1 - d);
        c[0] = r, c[1] = g, c[2] = b, c[3] = std::min(a, 1.0f);
    });
}

// The sun and its lens flare, as the frame draws them: the sun sprite (a
// small bright disc in a faint halo, drawn 1000 pixels wide), the lens halo
// and the two streaks (added on top at up to three times their value, so
// they stay dim), and the ghost orbs laid over the whole screen.
void SunAndLens(Image& im, const std::string& path) {
    im.Fill([&](float u, float v, float* c) {
        const float dx = u - 0.5f, dy = v - 0.5f, d = std::sqrt(dx * dx + dy * dy) * 2;
        if (Has(path, "sunf")) {
            const float core = Smooth(0.07f, 0.04f, d), halo = 0.22f * std::pow(std::max(0.0f, 1 - d), 3.0f);
            c[0] = 1.0f, c[1] = 0.96f, c[2] = 0.86f, c[3] = std::max(core, halo);
        } else if (Has(path, "lenss")) {
            // Two horizontal streaks, one in each half: a thin white one and a
            // wider, fainter blue one.
            const bool top = v < 0.5f;
            const float y = (top ? v - 0.25f : v - 0.75f) * 4, x = std::fabs(u * 2 - 1);
            const float along = std::pow(std::max(0.0f, 1 - x), top ? 2.0f : 1.5f);
            const float k = top ? 0.22f * std::exp(-(y * 22) * (y * 22)) : 0.1f * std::exp(-(y * 8) * (y * 8));
            c[0] = k * along * (top ? 1.0f : 0.6f), c[1] = k * along * (top ? 1.0f : 0.8f), c[2] = k * along;
            c[3] = 1;
        } else if (Has(path, "lens")) {
            // A faint glow and a thin halo ring with a touch of colour fringe.
            const float glow = 0.06f * std::exp(-d * d * 8), ring = 0.07f * std::exp(-std::pow((d - 0.72f) / 0.05f, 2.0f));
            const float fringe = 0.04f * std::exp(-std::pow((d - 0.78f) / 0.04f, 2.0f));
            c[0] = glow + ring + fringe, c[1] = glow + ring + 0.5f * fringe, c[2] = glow + ring * 1.2f;
            c[3] = 1;
        } else {
            // Orbs: a few soft ghost discs strung along the diagonal.
            struct Orb { float x, y, r, tint[3]; };
            static const Orb orbs[] = {{0.18f, 0.21f, 0.11f, {0.7f, 0.8f, 1.0f}}, {0.31f, 0.35f, 0.05f, {1.0f, 0.8f, 0.5f}},
                                       {0.43f, 0.45f, 0.025f, {0.6f, 1.0f, 0.7f}}, {0.63f, 0.62f, 0.08f, {0.5f, 0.7f, 1.0f}},
                                       {0.77f, 0.74f, 0.035f, {1.0f, 0.9f, 0.6f}}};
            c[0] = c[1] = c[2] = 1, c[3] = 0;
            for (const Orb& o : orbs) {
                const float e = std::hypot(u - o.x, v - o.y) / o.r;
                const float a = 0.22f * Smooth(1.0f, 0.85f, e) * (0.6f + 0.4f * e);
                if (a > c[3]) c[0] = o.tint[0], c[1] = o.tint[1], c[2] = o.tint[2], c[3] = a;
            }
        }
    });
}

// An instrument face: dark disc, a bright rim, ticks, transparent outside.
void Dial(Image& im, uint32_t seed) {
    const float hue = (seed % 3) * 0.1f;
    im.Fill([&](float u, float v, float* c) {
        const float dx = u - 0.5f, dy = v - 0.5f, d = std::sqrt(dx * dx + dy * dy) * 2;
        const float ang = std::atan2(dy, dx) / (2 * kPi) + 0.5f;
        const bool tick = d > 0.78f && d < 0.9f && std::fmod(ang * 36 + 0.05f, 1.0f) < 0.12f;
        const bool rim = d > 0.92f && d < 0.99f;
        float l = tick || rim ? 0.92f : 0.12f + 0.05f * (1 - d);
        c[0] = l, c[1] = l + hue * (tick ? 0 : 1), c[2] = l + 0.04f, c[3] = d < 1 ? 0.92f : 0;
    });
}

// A menu button: rounded panel with a vertical sheen.
void Button(Image& im, float r, float g, float b) {
    im.Fill([&](float u, float v, float* c) {
        const float ex = std::max(std::abs(u - 0.5f) - 0.42f, 0.0f), ey = std::max(std::abs(v - 0.5f) - 0.34f, 0.0f);
        const float corner = std::sqrt(ex * ex + ey * ey);
        const float sheen = 0.75f + 0.35f * (1 - v);
        const bool border = std::abs(u - 0.5f) > 0.46f || std::abs(v - 0.5f) > 0.4f;
        c[0] = r * sheen, c[1] = g * sheen, c[2] = b * sheen;
        if (border) c[0] = c[1] = c[2] = 0.9f;
        c[3] = corner < 0.06f ? 0.9f : 0;
    });
}

// A simple icon: a white shape on transparent ground.
void Icon(Image& im, int shape) {
    im.Fill([&](float u, float v, float* c) {
        const float x = u - 0.5f, y = v - 0.5f, d = std::sqrt(x * x + y * y);
        bool in = false;
        switch (shape % 6) {
            case 0: in = std::abs(y) < 0.35f - std::abs(x) * 0.0f && std::abs(x) < 0.3f - y * 0.6f && y > -0.35f; break;  // arrow
            case 1: in = d > 0.28f && d < 0.4f; break;                                                                  // ring
            case 2: in = std::abs(x) < 0.08f || std::abs(y) < 0.08f; break;                                              // cross
            case 3: in = std::abs(x) + std::abs(y) < 0.38f; break;                                                       // diamond
            case 4: in = std::abs(x) < 0.32f && std::abs(y) < 0.22f; break;                                              // panel
            default: in = d < 0.3f; break;                                                                               // dot
        }
        c[0] = 1, c[1] = 1, c[2] = 1, c[3] = in ? 1.0f : 0.0f;
    });
}

void Sky(Image& im, uint32_t seed, float cloudiness) {
    im.Fill([&](float u, float v, float* c) {
        const float cl = Smooth(0.55f - cloudiness * 0.3f, 0.85f, Fbm(u, v * 2, seed, 5));
        const float t = v;
        c[0] = Mix(Mix(0.32f, 0.62f, t), 0.95f, cl), c[1] = Mix(Mix(0.5f, 0.76f, t), 0.96f, cl);
        c[2] = Mix(Mix(0.78f, 0.9f, t), 0.98f, cl);
    });
}

// Picks a picture for a texture file from what its name says it is.
Image Picture(const std::string& path) {
    const uint32_t s = Seed(path);
    const bool small = Has(path, "empty") || Has(path, "black");
    const int size = small ? 8 : (Has(path, "sky/") || Has(path, "loadingmap") || Has(path, "terrain/") ? 256 : 64);
    Image im(size, size);
    if (Has(path, "oil_slick_empty")) {
        // The sea's stain map without a spill: the water programs read oil,
        // floating debris and mud from its red, green and blue.
        im.Fill([](float, float, float* c) { c[0] = c[1] = c[2] = 0, c[3] = 0; });
    } else if (Has(path, "empty") || Has(path, "alphaonly")) {
        im.Fill([](float, float, float* c) { c[0] = c[1] = c[2] = 1, c[3] = 0; });
    } else if (Has(path, "black")) {
        im.Fill([](float, float, float* c) { c[0] = c[1] = c[2] = 0; });
    } else if (Has(path, "gradient")) {
        im = Image(16, 256);  // the loading bar samples it down its height
        im.Fill([](float, float v, float* c) { c[0] = Mix(0.1f, 0.95f, v), c[1] = Mix(0.45f, 0.8f, v), c[2] = Mix(0.85f, 0.2f, v); });
    } else if (Has(path, "sky/colors")) {
        im.Fill([](float u, float v, float* c) {
            const float day = std::sin(u * kPi);
            c[0] = Mix(0.9f, 0.45f, day) * Mix(1, 0.8f, v), c[1] = Mix(0.45f, 0.7f, day), c[2] = Mix(0.3f, 0.95f, day);
        });
    } else if (Has(path, "sky/") || Has(path, "env") || Has(path, "weathermap")) {
        Sky(im, s, Has(path, "sky4") ? 0.8f : 0.4f);
    } else if (Has(path, "_NRM") || Has(path, "normal0") || Has(path, "dudv")) {
        NormalMap(im, s, Has(path, "dudv") ? 2.0f : 6.0f);
    } else if (Has(path, "water/") || Has(path, "watereye")) {
        const bool foam = Has(path, "foam") || Has(path, "float");
        im.Fill([&](float u, float v, float* c) {
            const float n = Fbm(u, v, s, 5);
            if (foam) c[0] = c[1] = c[2] = 0.95f, c[3] = Smooth(0.5f, 0.75f, n);
            else if (Has(path, "oil")) c[0] = 0.08f + 0.2f * n, c[1] = 0.06f + 0.15f * std::sin(n * 9), c[2] = 0.1f + 0.2f * n, c[3] = Smooth(0.3f, 0.6f, n);
            else if (Has(path, "mud")) c[0] = 0.35f * n + 0.2f, c[1] = 0.28f * n + 0.15f, c[2] = 0.12f;
            else c[0] = 0.05f + 0.1f * n, c[1] = 0.3f + 0.15f * n, c[2] = 0.35f + 0.1f * n;
        });
    } else if (path == "gfx/meters/keysback.png") {
        // The key help's backdrop: a dark, see-through panel with a light rim.
        im = Image(64, 256);
        im.Fill([](float u, float v, float* c) {
            const float edge = std::min(std::min(u, 1 - u) * 64, std::min(v, 1 - v) * 256);
            const bool rim = edge < 2.0f;
            c[0] = rim ? 0.75f : 0.04f, c[1] = rim ? 0.82f : 0.08f, c[2] = rim ? 0.9f : 0.14f;
            c[3] = rim ? 0.8f : 0.62f;
        });
    } else if (Has(path, "meters/") || Has(path, "clock") || Has(path, "compass")) {
        Dial(im, s);
    } else if (path == "gfx/frame.png") {
        // The frame pass's focus mask: its alpha is how much the lens blurs,
        // none over the middle of the view, a little towards the corners.
        im = Image(128, 128);
        im.Fill([](float u, float v, float* c) {
            const float d = std::hypot((u - 0.5f) * 2, (v - 0.5f) * 2) / std::sqrt(2.0f);
            c[0] = c[1] = c[2] = 1, c[3] = 0.45f * Smooth(0.6f, 1.0f, d);
        });
    } else if (Has(path, "menu/") || Has(path, "button") || Has(path, "back") || Has(path, "frame") || Has(path, "onoff")) {
        Button(im, 0.16f, 0.3f + (s % 5) * 0.03f, 0.42f);
    } else if (path == "gfx/sunf.png" || path == "gfx/lens.png" || path == "gfx/lenss.png" || path == "gfx/orbs.png") {
        im = Image(128, 128);
        SunAndLens(im, path);
    } else if (Has(path, "sun") || Has(path, "flare") || Has(path, "lens") || Has(path, "blig") || Has(path, "orbs") ||
               Has(path, "mcircle") || Has(path, "searchlight") || Has(path, "particles") || Has(path, "volumetric")) {
        Glow(im, 1.0f, 0.95f, Has(path, "sun") ? 0.8f : 0.9f, Has(path, "lens") || Has(path, "flare") ? 6.0f : 0.0f);
    } else if (Has(path, "moon")) {
        im.Fill([&](float u, float v, float* c) {
            const float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
            const float crater = Fbm(u, v, s, 4);
            c[0] = c[1] = c[2] = 0.65f + 0.3f * crater, c[3] = Smooth(1.0f, 0.95f, d);
        });
    } else if (Has(path, "lava")) {
        im.Fill([&](float u, float v, float* c) {
            const float n = Fbm(u, v, s, 5);
            c[0] = 0.5f + 0.5f * n, c[1] = 0.15f + 0.5f * n * n, c[2] = 0.03f;
        });
    } else if (Has(path, "rain") || Has(path, "snow") || Has(path, "leafs") || Has(path, "bird")) {
        im.Fill([&](float u, float v, float* c) {
            const float x = u - 0.5f, y = v - 0.5f;
            float a;
            if (Has(path, "rain")) a = Smooth(0.06f, 0.0f, std::abs(x)) * Smooth(0.5f, 0.2f, std::abs(y));
            else if (Has(path, "snow")) a = Smooth(0.4f, 0.1f, std::hypot(x, y));
            else if (Has(path, "bird")) a = std::abs(y - 0.25f * std::abs(std::sin(x * 6))) < 0.05f && std::abs(x) < 0.45f ? 1 : 0;
            else a = std::abs(x) * 1.6f + std::abs(y) < 0.4f ? 1 : 0;
            const bool leaf = Has(path, "leafs");
            c[0] = leaf ? 0.35f : (Has(path, "bird") ? 0.1f : 0.9f), c[1] = leaf ? 0.5f : (Has(path, "bird") ? 0.1f : 0.93f);
            c[2] = leaf ? 0.15f : (Has(path, "bird") ? 0.12f : 1.0f), c[3] = a;
        });
    } else if (Has(path, "maps/") || Has(path, "zeronmap") || Has(path, "weather")) {
        if (Has(path, "map_") || Has(path, "icons")) Icon(im, (int)(s % 6));
        else im.Fill([&](float u, float v, float* c) {
                 const float n = Fbm(u, v, s, 5), land = Smooth(0.52f, 0.56f, n - 0.35f * std::hypot(u - 0.5f, v - 0.5f) + 0.15f);
                 c[0] = Mix(0.12f, 0.35f + 0.3f * n, land), c[1] = Mix(0.32f, 0.5f, land), c[2] = Mix(0.5f, 0.25f, land);
             });
    } else if (Has(path, "gui/") || Has(path, "flight") || Has(path, "door") || Has(path, "landing") || Has(path, "put") ||
               Has(path, "target") || Has(path, "reset") || Has(path, "numbers") || Has(path, "ratingstar") || Has(path, "line") ||
               Has(path, "cursor") || Has(path, "arrow")) {
        Icon(im, (int)(s % 6));
    } else {
        // Clouds, fog, noise, stripes, wet ground and the rest: soft noise.
        const bool alpha = Has(path, "cloud") || Has(path, "fog") || Has(path, "wet");
        im.Fill([&](float u, float v, float* c) {
            const float n = Fbm(u, v, s, 5);
            c[0] = c[1] = c[2] = alpha ? 1.0f : n;
            if (Has(path, "stripes")) c[0] = c[1] = c[2] = std::fmod(u * 8, 1.0f) < 0.5f ? 0.9f : 0.2f;
            c[3] = alpha ? Smooth(0.4f, 0.8f, n) : 1.0f;
        });
    }
    return im;
}

bool WritePicture(Output& out, const std::string& path, const Image& im) {
    if (out.Wrote(path)) return true;  // another step's picture
    const std::string ext = path.substr(path.rfind('.'));
    if (ext == ".dds") return contentgen::WriteDds(out, path, im.px.data(), im.w, im.h, contentgen::DxtFormat::Dxt5, true);
    if (ext == ".tga") return contentgen::WriteTga(out, path, im.px.data(), im.w, im.h, true);
    return contentgen::WritePng(out, path, im.px.data(), im.w, im.h, true);
}

const char* const kTextureFiles[] = {
    "gfx/sky/sky4.dds", "gfx/menu/cursor.png", "gfx/meters/autohover.png", "gfx/menu/button.png", "gfx/menu/button2.png",
    "gfx/menu/empty.png", "gfx/menu/button3.png", "gfx/sky/sky1.dds", "gfx/sky/sky2.dds", "gfx/sky/sky3.dds",
    "gfx/meters/compasson.png", "gfx/meters/compassback.png", "gfx/leafs.png", "gfx/weather.png", "gfx/weathermap.dds",
    "gfx/water/dudv.png", "gfx/water/normal01.png", "gfx/alphaonly.png", "gfx/water/foam.dds", "gfx/water/foam_NRM.png",
    "gfx/water/normal02.png", "gfx/maps/mapicons.png", "gfx/maps/waterback.png", "gfx/sun.png", "gfx/meters/alt.png",
    "gfx/meters/arrow.png", "gfx/meters/spd.png", "gfx/meters/cspd.png", "gfx/meters/comarr.png", "gfx/disp.png",
    "gfx/meters/waittime.png", "gfx/env.dds", "gfx/orbs.png", "gfx/logo/corvane.png", "gfx/gradient.png", "gfx/frame.png",
    "gfx/clouds.png", "gfx/rain.png", "gfx/sky/colors.png", "gfx/black.png", "gfx/flares/flares.png", "gfx/lenss.png",
    "gfx/lightdistflare.png", "gfx/water/foam3d.dds", "gfx/water/oil.png", "gfx/water/oil_slick_empty.png",
    "gfx/water/oil_slick.png", "gfx/blig.png", "gfx/weatherback.png", "gfx/water/float.png", "gfx/water/mud.png",
    "gfx/fog.png", "gfx/reset.png", "gfx/empty.png", "gfx/meters/turn3.png", "gfx/meters/turn1.png",
    "gfx/meters/turn2.png", "models/map/detail_NRM_NRM.png", "gfx/black_bg.png", "gfx/meters/trn.png",
    "gfx/meters/trn2.png", "gfx/meters/ang.png", "gfx/meters/ang2.png", "gfx/env2.dds", "gfx/bird.dds",
    "gfx/zeronmap.png", "gfx/meters/time2.png", "gfx/sunf.png", "gfx/moon.png", "gfx/water/water.dds", "gfx/snow.dds",
    "gfx/meters/background.png", "gfx/meters/heading.png", "gfx/meters/headingarr.png", "gfx/meters/clock.png",
    "gfx/pilot_NRM.dds", "gfx/env3.dds", "gfx/searchlight.png", "gfx/searchlight_NRM.png",
    "gfx/searchlightnoise_NRM.png", "gfx/menu/profilebackground.png", "gfx/env4.dds", "gfx/meters/keysback.png",
    "gfx/watereye_NRM.png", "gfx/meters/precission.png", "gfx/sky/shadows.dds", "gfx/meters/map.png",
    "gfx/meters/engine.png", "gfx/menu/undiscov.png", "gfx/numbers.png", "gfx/weatheronoff.png", "gfx/heliback.png",
    "gfx/nextprevbutton.png", "gfx/mononoff.png", "gfx/statsback.dds", "gfx/ratingstar.png", "gfx/monitorframe.dds",
    "gfx/weathermap2.dds", "gfx/stripes.png", "gfx/line.png", "gfx/noise.dds", "gfx/maps/mapiconsmissions.png",
    "gfx/lightflare.png", "gfx/lens.png", "gfx/mcircle.png", "gfx/wet.png", "gfx/lava.png", "gfx/lava2.tga",
    "gfx/lava2.png", "gfx/ssao_noise.png", "gfx/flight.png", "gfx/door.png", "gfx/landing.png", "gfx/put.png",
    "gfx/target.png", "gfx/gui/l.png", "gfx/gui/r.png", "gfx/gui/u.png", "gfx/gui/d.png", "gfx/gui/c.png",
    "gfx/gui/ld.png", "gfx/gui/lu.png", "gfx/gui/rd.png", "gfx/gui/ru.png", "gfx/particles.png", "gfx/volumetric1.png",
    "gfx/maps/map_arrow.png", "gfx/maps/map_target.png", "gfx/maps/map_target_dir.png",
    "gfx/maps/map_heli_target.png", "models/map/elev.png", "models/map/heightmap_NRM.png", "models/map/detail.png",
    "models/map/detail_NRM.png",
};

// Surfaces of the terrain: real materials, tileable.
Image Surface(const char* kind, int size) {
    Image im(size, size);
    const uint32_t s = Seed(kind);
    im.Fill([&](float u, float v, float* c) {
        const float n = Fbm(u, v, s, 5), m = Fbm(u * 2, v * 2, s + 9, 3);
        const std::string k = kind;
        if (k == "grass" || k == "grassadd" || k == "bush") c[0] = 0.22f + 0.15f * n, c[1] = 0.4f + 0.2f * m, c[2] = 0.12f + 0.08f * n;
        else if (k == "grassdetail") c[0] = c[1] = c[2] = 0.5f + 0.4f * (m - 0.5f);
        else if (k == "sand") c[0] = 0.76f + 0.12f * n, c[1] = 0.68f + 0.1f * n, c[2] = 0.5f + 0.08f * m;
        else if (k == "rock" || k == "nrock") c[0] = c[1] = 0.42f + 0.3f * (n - 0.5f) + 0.1f * m, c[2] = c[0] + 0.03f;
        else if (k == "snow") c[0] = c[1] = 0.9f + 0.08f * n, c[2] = 0.97f;
        else if (k == "trees") c[0] = 0.08f + 0.08f * n, c[1] = 0.2f + 0.15f * m, c[2] = 0.1f;
        else if (k == "occlusionmap") c[0] = c[1] = c[2] = 0.75f + 0.25f * n;
        else c[0] = 0.3f + 0.3f * n, c[1] = 0.42f + 0.2f * m, c[2] = 0.25f;  // texmap
    });
    return im;
}

// ---- Models ------------------------------------------------------------------------

struct Mesh {
    struct V { float p[3], n[3], uv[2]; int bone; };
    std::vector<V> verts;
    std::vector<uint32_t> tris;
    std::vector<int> groupOf;
    std::vector<std::string> groupNames, groupComments, textures;

    int Group(const std::string& name, const std::string& texture, const std::string& comment = "") {
        groupNames.push_back(name), textures.push_back(texture), groupComments.push_back(comment);
        return (int)groupNames.size() - 1;
    }
    // Adds another mesh turned by `heading` degrees (its +x to (cos, -sin))
    // and moved to (x, z); groups with the same texture are shared.
    void Append(const Mesh& src, float x, float z, float heading) {
        const float a = heading * kPi / 180, c = std::cos(a), s = std::sin(a);
        std::vector<int> groupMap;
        for (size_t g = 0; g < src.groupNames.size(); g++) {
            int found = -1;
            for (size_t k = 0; k < textures.size() && found < 0; k++)
                if (textures[k] == src.textures[g] && groupComments[k] == src.groupComments[g]) found = (int)k;
            groupMap.push_back(found >= 0 ? found : Group(src.groupNames[g], src.textures[g], src.groupComments[g]));
        }
        const uint32_t base = (uint32_t)verts.size();
        for (const V& v : src.verts) {
            V t = v;
            t.p[0] = x + c * v.p[0] + s * v.p[2], t.p[2] = z - s * v.p[0] + c * v.p[2];
            t.n[0] = c * v.n[0] + s * v.n[2], t.n[2] = -s * v.n[0] + c * v.n[2];
            verts.push_back(t);
        }
        for (uint32_t i : src.tris) tris.push_back(base + i);
        for (int g : src.groupOf) groupOf.push_back(groupMap[g]);
    }
    uint32_t Vert(float x, float y, float z, float nx, float ny, float nz, float u, float v, int bone = -1) {
        verts.push_back({{x, y, z}, {nx, ny, nz}, {u, v}, bone});
        return (uint32_t)verts.size() - 1;
    }
    // A quad a b c d, counter-clockwise seen from the front; uv by size in metres / tile.
    void Quad(int g, const float* a, const float* b, const float* c, const float* d, float tile, int bone = -1) {
        float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) + 1e-9f;
        for (float& x : n) x /= l;
        const float w = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]) / tile;
        const float h = std::sqrt(e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]) / tile;
        const uint32_t i0 = Vert(a[0], a[1], a[2], n[0], n[1], n[2], 0, h, bone), i1 = Vert(b[0], b[1], b[2], n[0], n[1], n[2], w, h, bone);
        const uint32_t i2 = Vert(c[0], c[1], c[2], n[0], n[1], n[2], w, 0, bone), i3 = Vert(d[0], d[1], d[2], n[0], n[1], n[2], 0, 0, bone);
        tris.insert(tris.end(), {i0, i1, i2, i0, i2, i3});
        groupOf.push_back(g), groupOf.push_back(g);
    }
    // A quad a b c d with the texture coordinates given per corner.
    void QuadUv(int g, const float* a, const float* b, const float* c, const float* d, const float uv[4][2]) {
        float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) + 1e-9f;
        for (float& x : n) x /= l;
        const float* p[4] = {a, b, c, d};
        uint32_t i[4];
        for (int k = 0; k < 4; k++) i[k] = Vert(p[k][0], p[k][1], p[k][2], n[0], n[1], n[2], uv[k][0], uv[k][1]);
        tris.insert(tris.end(), {i[0], i[1], i[2], i[0], i[2], i[3]});
        groupOf.push_back(g), groupOf.push_back(g);
    }
    // A wall standing on the ground line from (ax, az) to (bx, bz), from y0
    // up to y1, its outside on the left of that line seen from above with
    // +y up (as Box's faces). The wall pictures hold one storey of `storey`
    // metres and one window every 4 m: u counts 4 m, v runs from the top of
    // each storey (0) to its floor (1), storeys counted from y = 0.
    void Wall(int g, float ax, float az, float bx, float bz, float y0, float y1, float storey, float u0 = 0.0f) {
        const float len = std::hypot(bx - ax, bz - az);
        const float a[3] = {ax, y0, az}, b[3] = {bx, y0, bz}, c[3] = {bx, y1, bz}, d[3] = {ax, y1, az};
        const float u1 = u0 + len / 4.0f, v0 = -y0 / storey, v1 = -y1 / storey;
        const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        QuadUv(g, a, b, c, d, uv);
    }
    void Box(int g, float x0, float y0, float z0, float x1, float y1, float z1, float tile, int bone = -1) {
        const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                               {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        Quad(g, p[4], p[5], p[6], p[7], tile, bone);  // +z
        Quad(g, p[1], p[0], p[3], p[2], tile, bone);  // -z
        Quad(g, p[5], p[1], p[2], p[6], tile, bone);  // +x
        Quad(g, p[0], p[4], p[7], p[3], tile, bone);  // -x
        Quad(g, p[3], p[7], p[6], p[2], tile, bone);  // top
        Quad(g, p[0], p[1], p[5], p[4], tile, bone);  // bottom
    }
    // A pitched roof over x0..x1, z0..z1 from eave height y0 to ridge y1 (ridge along z).
    void Roof(int g, float x0, float z0, float x1, float z1, float y0, float y1, float over) {
        const float xm = (x0 + x1) / 2;
        x0 -= over, x1 += over, z0 -= over, z1 += over;
        const float a[3] = {x1, y0, z1}, b[3] = {x1, y0, z0}, c[3] = {xm, y1, z0}, d[3] = {xm, y1, z1};
        Quad(g, b, c, d, a, 2.0f);  // faces out to +x and up
        const float e[3] = {x0, y0, z0}, f[3] = {x0, y0, z1};
        Quad(g, f, d, c, e, 2.0f);  // faces out to -x and up
        // Gables.
        const float gz[2] = {z0 + over, z1 - over};
        for (int i = 0; i < 2; i++) {
            const float sx = i == 0 ? -1.0f : 1.0f;
            const uint32_t p0 = Vert(x0 + over, y0, gz[i], 0, 0, sx, 0, 1), p1 = Vert(x1 - over, y0, gz[i], 0, 0, sx, 1, 1);
            const uint32_t p2 = Vert(xm, y1, gz[i], 0, 0, sx, 0.5f, 0.5f);
            if (i == 0) tris.insert(tris.end(), {p1, p0, p2}); else tris.insert(tris.end(), {p0, p1, p2});
            groupOf.push_back(g);
        }
    }
    void Cylinder(int g, float x, float z, float y0, float y1, float r0, float r1, int sides, float tile) {
        for (int i = 0; i < sides; i++) {
            const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
            const float p0[3] = {x + r0 * std::sin(a0), y0, z + r0 * std::cos(a0)}, p1[3] = {x + r0 * std::sin(a1), y0, z + r0 * std::cos(a1)};
            const float p2[3] = {x + r1 * std::sin(a1), y1, z + r1 * std::cos(a1)}, p3[3] = {x + r1 * std::sin(a0), y1, z + r1 * std::cos(a0)};
            Quad(g, p0, p1, p2, p3, tile);
        }
    }
};

struct JointSpec { const char* name; const char* parent; float pos[3]; const char* comment; bool spin; };

bool SaveMesh(Output& out, const std::string& path, const Mesh& mesh, const char* modelComment,
              const std::vector<JointSpec>& joints = {}) {
    VEK_Ms3d_model m;
    const uint16_t groups = (uint16_t)mesh.groupNames.size();
    VEK_AllocateModel(&m, (uint32_t)mesh.verts.size(), (uint32_t)(mesh.tris.size() / 3), groups, groups, (uint16_t)joints.size());
    for (size_t i = 0; i < mesh.verts.size(); i++) {
        std::memcpy(m.vertices[i].position, mesh.verts[i].p, 12);
        m.vertices[i].boneIndex = (int8_t)mesh.verts[i].bone;
    }
    std::vector<std::vector<uint32_t>> lists(groups);
    for (size_t t = 0; t < mesh.tris.size() / 3; t++) {
        VEK_ModelTriangle& tri = m.triangles[t];
        for (int c = 0; c < 3; c++) {
            const Mesh::V& v = mesh.verts[mesh.tris[t * 3 + c]];
            tri.vertexIndices[c] = (uint16_t)mesh.tris[t * 3 + c];
            std::memcpy(tri.normals[c], v.n, 12);
            tri.s[c] = v.uv[0];
            tri.t[c] = v.uv[1];
        }
        tri.smoothingGroup = 1;
        lists[mesh.groupOf[t]].push_back((uint32_t)t);
    }
    for (int g = 0; g < groups; g++) {
        VEK_SetGroupTriangles(&m, g, mesh.groupNames[g].c_str(), lists[g].data(), (uint32_t)lists[g].size(), g);
        if (!mesh.groupComments[g].empty()) VEK_SetGroupComment(&m, g, mesh.groupComments[g].c_str());
        VEK_SetMaterialName(&m, g, mesh.groupNames[g].c_str());
        VEK_ModelMaterial& mat = m.materials[g];
        const float amb[4] = {0.5f, 0.5f, 0.5f, 1}, dif[4] = {0.85f, 0.85f, 0.85f, 1}, spe[4] = {0.1f, 0.1f, 0.1f, 1}, emi[4] = {0, 0, 0, 1};
        std::memcpy(mat.ambient, amb, 16), std::memcpy(mat.diffuse, dif, 16), std::memcpy(mat.specular, spe, 16), std::memcpy(mat.emissive, emi, 16);
        mat.shininess = 8;
        mat.transparency = 1.0f;
        VEK_SetMaterialTextureName(&m, g, 0, mesh.textures[g].c_str());
    }
    for (size_t j = 0; j < joints.size(); j++) {
        VEK_SetJointNames(&m, (int32_t)j, joints[j].name, joints[j].parent);
        std::memcpy(m.joints[j].position, joints[j].pos, 12);
        if (joints[j].comment) VEK_SetJointComment(&m, (int32_t)j, joints[j].comment);
        if (joints[j].spin) {
            VEK_JointKey rot[5], pos[2] = {{1, {0, 0, 0}}, {96, {0, 0, 0}}};
            for (int k = 0; k < 5; k++) rot[k] = {1.0f + k * 23.75f, {0, 0, -k * kPi / 2}};
            VEK_SetJointKeys(&m, (int32_t)j, rot, 5, pos, 2);
        }
    }
    if (!joints.empty()) m.totalFrames = 96;
    VEK_SetModelComment(&m, modelComment);
    VEK_FinishModel(&m);
    std::filesystem::create_directories(std::filesystem::path(out.Path(path)).parent_path());
    return VEK_SaveMs3dFile(&m, out.Path(path).c_str());
}

// A wooden house of the coast: plank walls with a window every 4 m (two
// storeys when it is tall), a pitched roof with eaves and wall-coloured
// gables, a door in the middle of its +x side between two windows, a stone
// footing reaching 1.5 m below its floor so that it meets sloping ground, and
// an optional brick chimney. The lower level keeps walls, gables and roof.
Mesh House(float w, float d, float h, float roof, const char* wall, bool chimney, bool lod,
           const char* roofTexture = "roof.png", float storey = 0.0f) {
    Mesh m;
    const int gw = m.Group("walls", wall), gr = m.Group("roof", roofTexture);
    const float x0 = -w / 2, x1 = w / 2, z0 = -d / 2, z1 = d / 2;
    if (storey <= 0.0f) storey = h > 4.6f ? h / 2 : h;
    const float base = lod ? 0.0f : -1.5f;
    m.Wall(gw, x0, z1, x1, z1, base, h, storey);  // +z
    m.Wall(gw, x1, z0, x0, z0, base, h, storey);  // -z
    m.Wall(gw, x1, z1, x1, z0, base, h, storey);  // +x
    m.Wall(gw, x0, z0, x0, z1, base, h, storey);  // -x
    // Gables in the wall's planks (the band above the windows).
    for (int i = 0; i < 2; i++) {
        const float z = i == 0 ? z0 : z1, sx = i == 0 ? -1.0f : 1.0f;
        const uint32_t p0 = m.Vert(x0, h, z, 0, 0, sx, 0, 0.2f), p1 = m.Vert(x1, h, z, 0, 0, sx, w / 4, 0.2f);
        const uint32_t p2 = m.Vert(0, h + roof, z, 0, 0, sx, w / 8, 0.0f);
        if (i == 0) m.tris.insert(m.tris.end(), {p1, p0, p2}); else m.tris.insert(m.tris.end(), {p0, p1, p2});
        m.groupOf.push_back(gw);
    }
    {  // The roof's two slopes, tiles in rows along the eaves.
        const float over = lod ? 0.0f : 0.45f;
        const float ex0 = x0 - over, ex1 = x1 + over, ez0 = z0 - over, ez1 = z1 + over;
        const float drop = roof * over / (w / 2);  // the eaves run on below the wall's top
        const float slope = std::hypot(w / 2 + over, roof + drop) / 2, run = (d + 2 * over) / 2;
        const float uv[4][2] = {{0, slope}, {0, 0}, {run, 0}, {run, slope}};
        const float a[3] = {ex1, h - drop, ez0}, b[3] = {ex1, h - drop, ez1}, c[3] = {0, h + roof, ez1}, e[3] = {0, h + roof, ez0};
        m.QuadUv(gr, a, e, c, b, uv);  // faces out to +x and up
        const float f[3] = {ex0, h - drop, ez1}, g[3] = {ex0, h - drop, ez0};
        m.QuadUv(gr, f, c, e, g, uv);  // faces out to -x and up
    }
    if (!lod) {
        const int gf = m.Group("footing", "stone.png"), gd = m.Group("door", "door_wood.png");
        m.Box(gf, x0 - 0.08f, -1.5f, z0 - 0.08f, x1 + 0.08f, 0.35f, z1 + 0.08f, 2.0f);
        // The door: 1 m wide, 2.1 m tall, between the first two windows.
        const float dz = z0 + std::min(4.0f, d / 2), x = x1 + 0.04f;
        const float a[3] = {x, 0.35f, dz + 0.5f}, b[3] = {x, 0.35f, dz - 0.5f}, c[3] = {x, 2.3f, dz - 0.5f}, e[3] = {x, 2.3f, dz + 0.5f};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        m.QuadUv(gd, a, b, c, e, uv);
        if (chimney) {
            const int gc = m.Group("chimney", "brick.png");
            m.Box(gc, w * 0.15f, h, d * 0.1f, w * 0.15f + 0.8f, h + roof + 1.2f, d * 0.1f + 0.8f, 1.0f);
        }
    }
    return m;
}

// A fishing boat or a small open boat, bow along +z, floating with its
// waterline at y = 0: a hull that narrows to the bow and towards the keel,
// painted from the gunwale down (hull colour, waterline stripe, bottom
// paint), a plank deck and, on the fishing boat, a wheelhouse and a mast.
Mesh Boat(float length, float beam, float freeboard, float draught, const char* hull, bool fishing) {
    Mesh m;
    const int gh = m.Group("hull", hull), gd = m.Group("deck", "deck.png");
    const float L = length / 2, B = beam / 2;
    // Outline from the stern to the bow at the deck and at the keel (x >= 0).
    const float deck[5][2] = {{B * 0.9f, -L}, {B, -L * 0.3f}, {B * 0.95f, L * 0.3f}, {B * 0.55f, L * 0.75f}, {0, L * 1.05f}};
    const float keel[5][2] = {{B * 0.5f, -L * 0.92f}, {B * 0.55f, -L * 0.3f}, {B * 0.5f, L * 0.3f}, {B * 0.25f, L * 0.7f}, {0, L * 0.9f}};
    const float top = freeboard, bottom = -draught;
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 4; k++) {
            const float a[3] = {side * keel[k][0], bottom, keel[k][1]}, b[3] = {side * keel[k + 1][0], bottom, keel[k + 1][1]};
            const float c[3] = {side * deck[k + 1][0], top, deck[k + 1][1]}, d[3] = {side * deck[k][0], top, deck[k][1]};
            const float u0 = deck[k][1] / 4, u1 = deck[k + 1][1] / 4;
            const float uv[4][2] = {{u0, 1}, {u1, 1}, {u1, 0}, {u0, 0}};
            const float uvr[4][2] = {{u1, 1}, {u0, 1}, {u0, 0}, {u1, 0}};
            if (side < 0) m.QuadUv(gh, a, b, c, d, uv);  // faces out to -x
            else m.QuadUv(gh, b, a, d, c, uvr);           // faces out to +x
        }
    {  // The transom, the bottom and the deck.
        const float a[3] = {keel[0][0], bottom, keel[0][1]}, b[3] = {-keel[0][0], bottom, keel[0][1]};
        const float c[3] = {-deck[0][0], top, deck[0][1]}, d[3] = {deck[0][0], top, deck[0][1]};
        const float uv[4][2] = {{0, 1}, {B / 2, 1}, {B / 2, 0}, {0, 0}};
        m.QuadUv(gh, a, b, c, d, uv);
        for (int k = 0; k < 4; k++) {
            const float p[3] = {keel[k][0], bottom, keel[k][1]}, q[3] = {-keel[k][0], bottom, keel[k][1]};
            const float r[3] = {-keel[k + 1][0], bottom, keel[k + 1][1]}, t[3] = {keel[k + 1][0], bottom, keel[k + 1][1]};
            const float bottomUv[4][2] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}};
            m.QuadUv(gh, p, t, r, q, bottomUv);  // faces down
            const float e[3] = {-deck[k][0], top, deck[k][1]}, f[3] = {deck[k][0], top, deck[k][1]};
            const float g[3] = {deck[k + 1][0], top, deck[k + 1][1]}, h[3] = {-deck[k + 1][0], top, deck[k + 1][1]};
            const float deckUv[4][2] = {{-B, deck[k][1]}, {-B, deck[k + 1][1]}, {B, deck[k + 1][1]}, {B, deck[k][1]}};
            m.QuadUv(gd, e, h, g, f, deckUv);  // faces up
        }
    }
    if (fishing) {
        const int gw = m.Group("wheelhouse", "wheelhouse.png"), gr = m.Group("top", "roof.png");
        m.Box(gw, -B * 0.6f, top, -L * 0.55f, B * 0.6f, top + 2.2f, -L * 0.05f, 2.4f);
        m.Box(gr, -B * 0.7f, top + 2.2f, -L * 0.6f, B * 0.7f, top + 2.45f, 0.0f, 2.0f);
        m.Cylinder(gr, 0, L * 0.35f, top, top + 6.5f, 0.1f, 0.06f, 6, 2.0f);
        m.Box(gr, -B * 0.8f, top + 4.5f, L * 0.33f, B * 0.8f, top + 4.6f, L * 0.37f, 2.0f);
    } else {
        // A thwart across the middle.
        m.Box(gd, -B * 0.9f, top - 0.35f, -0.2f, B * 0.9f, top - 0.25f, 0.2f, 1.0f);
    }
    return m;
}

}  // namespace

namespace contentgen {

// The ground's height on the terrain mesh as drawn: the 100 m squares split
// along the diagonal from (i, j) to (i + 1, j + 1).
float MeshHeight(const IslandLayout& isl, float x, float z) {
    const int last = isl.verts - 2;
    const float X = x / isl.spacing, Z = z / isl.spacing;
    const int i = std::min(last, std::max(0, (int)X)), j = std::min(last, std::max(0, (int)Z));
    const float fx = std::min(1.0f, std::max(0.0f, X - i)), fz = std::min(1.0f, std::max(0.0f, Z - j));
    auto H = [&](int a, int b) { return isl.heights[(size_t)b * isl.verts + a]; };
    if (fx <= fz) return H(i, j) + fz * (H(i, j + 1) - H(i, j)) + fx * (H(i + 1, j + 1) - H(i, j + 1));
    return H(i, j) + fx * (H(i + 1, j) - H(i, j)) + fz * (H(i + 1, j + 1) - H(i + 1, j));
}

void HarbourPoint(const IslandLayout& isl, float inland, float along, float* x, float* z) {
    const float sx = isl.harbour[0], sz = isl.harbour[1], dx = isl.harbour[2], dz = isl.harbour[3];
    const float ax = -dz, az = dx;  // along the shore
    *x = sx - dx * inland + ax * along, *z = sz - dz * inland + az * along;
}

void SkerryPoint(const IslandLayout& isl, float* x, float* z) { HarbourPoint(isl, -700.0f, -200.0f, x, z); }

void FindQuays(const IslandLayout& isl, float quay[2]) {
    auto where = [&](float inland, float along, float* x, float* z) { HarbourPoint(isl, inland, along, x, z); };
    auto ground = [&](float x, float z) { return MeshHeight(isl, x, z); };
    // The quays run out from the shore where the water off it is deepest
    // (their decks stand 1.5 m over the sea and their sides go 7 m down):
    // two of them, at least 60 m apart.
    auto shallowest = [&](float along, float from, float to) {
        float worst = -1e9f;
        for (float in = from; in >= to; in -= 5) {
            float x, z;
            where(in, along, &x, &z);
            worst = std::max(worst, ground(x, z));
        }
        return worst;
    };
    quay[0] = -40, quay[1] = 45;
    float best[2] = {1e9f, 1e9f};
    for (float along = -200; along <= 200; along += 10) {
        const float depth = shallowest(along, -20, -60);
        if (depth < best[0] && std::fabs(along - quay[1]) >= 60) best[0] = depth, quay[0] = along;
        else if (depth < best[1] && std::fabs(along - quay[0]) >= 60) best[1] = depth, quay[1] = along;
    }
    if (quay[0] > quay[1]) std::swap(quay[0], quay[1]);
}

}  // namespace contentgen

namespace {

// What a building picture shows.
enum class Paint {
    Storey,      // plank wall, one storey: a white-framed window every 4 m
    Church,      // white boards with a tall arched window
    Boards,      // plank wall without windows (barns, sheds)
    Tiles,       // roof tiles in rows along the eaves
    Door,        // a painted panel door in a white frame
    Brick,       // brickwork
    Planks,      // weathered deck planks
    Hull,        // a boat's side: gunwale, hull colour, waterline, bottom paint
    Wheelhouse,  // white with a band of dark windows
    Stones,      // rough stone blocks
    Ribs,        // corrugated sheet or ribbed boards
    Rows,        // crop rows
    Plain,       // the colour with a little grain
    Rock,        // weathered granite: cracks, pale lichen
    Weed,        // wet rock under bladder wrack at the waterline
    Bands,       // the colour and white in turn, half a picture each (a radio mast's marking)
};

// One pixel of a building picture at (u, v) in 0..1 (v 0 at the top), n a
// grain noise in 0..1, into c.
void PaintBuilding(Paint kind, const float colour[3], float u, float v, float n, float* c) {
    float l = 0.88f + 0.24f * (n - 0.5f);
    auto set = [&](float r, float g, float b) { c[0] = r, c[1] = g, c[2] = b; };
    auto frame = [&](float x0, float x1, float y0, float y1, float border) {
        return u > x0 - border && u < x1 + border && v > y0 - border && v < y1 + border;
    };
    switch (kind) {
        case Paint::Storey:
        case Paint::Church:
        case Paint::Boards: {
            l *= std::fmod(u * 20.0f, 1.0f) < 0.1f ? 0.72f : 1.0f;  // board joints every 0.2 m
            if (u < 0.025f || u > 0.975f) { set(0.93f, 0.92f, 0.88f); return; }  // corner boards
            if (kind == Paint::Boards) break;
            const bool church = kind == Paint::Church;
            const float hw = church ? 0.085f : 0.11f, top = church ? 0.22f : 0.29f, bottom = church ? 0.8f : 0.68f;
            const float arch = church ? top + hw * 1.2f * (1.0f - std::sqrt(std::max(0.0f, 1.0f - std::pow((u - 0.5f) / hw, 2.0f)))) : top;
            const bool glass = std::fabs(u - 0.5f) < hw && v > arch && v < bottom;
            const bool mullion = std::fabs(u - 0.5f) < 0.008f || std::fabs(v - (top + bottom) * 0.5f) < 0.012f;
            if (glass && !mullion) {
                const float sky = (v - top) / (bottom - top);
                set(0.16f + 0.12f * (1 - sky), 0.22f + 0.14f * (1 - sky), 0.28f + 0.16f * (1 - sky));
                return;
            }
            if (frame(0.5f - hw, 0.5f + hw, top, bottom, 0.03f)) { set(0.94f, 0.93f, 0.9f); return; }
            if (!church && frame(0.5f - hw, 0.5f + hw, bottom + 0.03f, bottom + 0.05f, 0.02f)) l *= 0.6f;  // the sill's shadow
            break;
        }
        case Paint::Tiles: {
            const float row = v * 6.0f, course = std::floor(row);
            const float joint = std::fmod(u * 7.0f + 0.5f * std::fmod(course, 2.0f), 1.0f);
            l *= std::fmod(row, 1.0f) > 0.82f ? 0.55f : (joint < 0.06f ? 0.75f : 1.0f);
            l *= 0.9f + 0.2f * std::fmod(course * 0.37f, 1.0f);
            break;
        }
        case Paint::Door: {
            if (u < 0.08f || u > 0.92f || v < 0.05f) { set(0.94f, 0.93f, 0.9f); return; }
            const bool panel = (std::fabs(u - 0.5f) > 0.06f && std::fabs(u - 0.5f) < 0.34f) &&
                               ((v > 0.14f && v < 0.46f) || (v > 0.56f && v < 0.9f));
            l *= panel ? 0.82f : 1.0f;
            if (std::fabs(u - 0.78f) < 0.025f && std::fabs(v - 0.52f) < 0.02f) { set(0.75f, 0.65f, 0.3f); return; }
            break;
        }
        case Paint::Brick: {
            const float row = v * 10.0f;
            const float joint = std::fmod(u * 5.0f + 0.5f * std::fmod(std::floor(row), 2.0f), 1.0f);
            if (std::fmod(row, 1.0f) < 0.12f || joint < 0.05f) { set(0.55f, 0.53f, 0.5f); return; }
            break;
        }
        case Paint::Planks:
            l *= std::fmod(v * 10.0f, 1.0f) < 0.08f ? 0.6f : 1.0f;
            l *= 0.9f + 0.2f * std::fmod(std::floor(v * 10.0f) * 0.61f, 1.0f);
            break;
        case Paint::Hull:
            if (v < 0.06f) { set(0.92f, 0.91f, 0.88f); return; }                   // gunwale
            if (v > 0.5f && v < 0.55f) { set(0.08f, 0.08f, 0.09f); return; }       // waterline
            if (v >= 0.55f) { set(0.42f * l, 0.14f * l, 0.1f * l); return; }       // bottom paint
            l *= std::fmod(v * 9.0f, 1.0f) < 0.06f ? 0.8f : 1.0f;                 // strakes
            break;
        case Paint::Wheelhouse:
            if (v > 0.12f && v < 0.45f && std::fmod(u * 4.0f, 1.0f) > 0.08f) { set(0.12f, 0.16f, 0.2f); return; }
            break;
        case Paint::Stones: {
            const float row = v * 4.0f;
            const float joint = std::fmod(u * 3.0f + 0.5f * std::fmod(std::floor(row), 2.0f), 1.0f);
            l *= (std::fmod(row, 1.0f) < 0.06f || joint < 0.04f) ? 0.55f : 1.0f;
            break;
        }
        case Paint::Ribs:
            l *= 0.85f + 0.15f * std::sin(u * 2 * kPi * 8);
            break;
        case Paint::Rows:
            l *= 0.8f + 0.2f * std::sin(u * 2 * kPi * 24);
            break;
        case Paint::Plain:
            break;
        case Paint::Bands:
            if (v < 0.5f) { set(0.93f * l, 0.92f * l, 0.9f * l); return; }
            break;
        case Paint::Rock: {
            // Broad light and dark patches, thin dark cracks where a second
            // noise crosses its middle, and grey-green lichen on the lighter rock.
            const float broad = Fbm(u, v, 911, 3), crack = std::fabs(Fbm(u * 0.5f, v * 0.5f, 913, 4) - 0.5f);
            l = 0.7f + 0.55f * (broad - 0.5f) + 0.2f * (n - 0.5f);
            if (crack < 0.018f) l *= 0.55f;
            const float lichen = Smooth(0.62f, 0.7f, Fbm(u, v, 917, 4)) * Smooth(0.45f, 0.6f, broad);
            set(Mix(colour[0] * l, 0.62f, 0.5f * lichen), Mix(colour[1] * l, 0.64f, 0.5f * lichen),
                Mix(colour[2] * l, 0.52f, 0.5f * lichen));
            return;
        }
        case Paint::Weed: {
            // Olive-brown fronds hanging in streaks over black wet rock.
            const float streak = Fbm(u * 0.25f, v, 919, 4);
            const float weed = Smooth(0.4f, 0.55f, streak);
            l = 0.75f + 0.5f * (n - 0.5f);
            set(Mix(0.08f, colour[0], weed) * l, Mix(0.08f, colour[1], weed) * l, Mix(0.07f, colour[2], weed) * l);
            return;
        }
    }
    set(colour[0] * l, colour[1] * l, colour[2] * l);
}

// A skerry: a low, rounded granite rock, longer one way than the other,
// rough all round, standing out of the sea to 2.7 m with a weed-dark band at
// the waterline and its foot far below the surface. The top is flat enough
// to stand on.
Mesh Skerry() {
    Mesh m;
    const int gr = m.Group("rock", "rock.png"), gw = m.Group("weed", "rock_weed.png");
    const int sides = 14;
    const float ys[] = {-12.0f, -1.0f, 0.4f, 1.5f, 2.25f, 2.6f}, rs[] = {1.35f, 1.1f, 1.0f, 0.78f, 0.48f, 0.22f};
    const int rings = 6;
    const float rx = 10.0f, rz = 6.5f, top = 2.7f;
    float p[rings][sides][3];
    for (int j = 0; j < rings; j++)
        for (int k = 0; k < sides; k++) {
            const float a = 2 * kPi * k / sides;
            const float wobble = j == 0 ? 1.0f : 0.84f + 0.32f * Lattice(j, k, 515);
            const float lift = j >= 2 ? 0.35f * (Lattice(k, j, 517) - 0.5f) : 0.0f;
            p[j][k][0] = rx * rs[j] * wobble * std::sin(a);
            p[j][k][1] = ys[j] + lift;
            p[j][k][2] = rz * rs[j] * wobble * std::cos(a);
        }
    for (int j = 0; j + 1 < rings; j++)
        for (int k = 0; k < sides; k++) {
            const int k1 = (k + 1) % sides;
            m.Quad(j < 2 ? gw : gr, p[j][k], p[j][k1], p[j + 1][k1], p[j + 1][k], 3.0f);
        }
    const float c[3] = {0, top, 0};
    for (int k = 0; k < sides; k++)
        m.Quad(gr, p[rings - 1][k], p[rings - 1][(k + 1) % sides], c, c, 3.0f);
    return m;
}

struct Building {
    int index;
    const char* name;
    bool lod;
};

// Writes the building models; returns false when any failed.
bool WriteBuildings(Output& out, const contentgen::IslandLayout& isl) {
    bool ok = true;
    const std::string dir = "models/buildings/";
    auto save = [&](const std::string& name, const Mesh& m, const char* comment, const std::vector<JointSpec>& j = {}) {
        ok = SaveMesh(out, dir + name + ".ms3d", m, comment, j) && ok;
    };
    save("house_red", House(8, 10, 3, 2.6f, "wall_red.png", false, false), "house");
    save("house_red_lod0", House(8, 10, 3, 2.6f, "wall_red.png", false, true), "house");
    save("house_ochre", House(7, 9, 3, 2.3f, "wall_ochre.png", false, false), "house");
    save("house_ochre_lod0", House(7, 9, 3, 2.3f, "wall_ochre.png", false, true), "house");
    save("house_white", House(9, 12, 5.6f, 3, "wall_white.png", false, false, "roof_red.png"), "house");
    save("house_yellow", House(7, 9, 5.4f, 2.6f, "wall_yellow.png", false, false), "house");
    save("barn", House(14, 22, 5, 5, "wall_barn.png", false, false), "barn");
    save("barn_lod0", House(14, 22, 5, 5, "wall_barn.png", false, true), "barn");
    {  // A church: a white nave with tall windows, a tower and its spire.
        Mesh m = House(9, 18, 5.5f, 4.5f, "wall_church.png", false, false, "roof.png", 5.5f);
        const int gw = 0, gr = 1;
        m.Box(gw, -2.4f, -1.5f, 9, 2.4f, 14, 13.8f, 4.0f);
        m.Box(gr, -2.7f, 14, 8.7f, 2.7f, 14.4f, 14.1f, 2.0f);
        m.Cylinder(gr, 0, 11.4f, 14.4f, 24, 3.3f, 0.05f, 4, 2.0f);
        // Passers-by walk a ring round the church and stop now and then.
        save("church", m, "church",
             {{"#walker", "", {0, 0, 0}, "#walker_max 4", false},
              {"walk0", "", {-7, 0, -12}, "#walker_index 0 1.5", false},
              {"walk1", "", {7, 0, -12}, "#walker_index 1 1.5 40", false},
              {"walk2", "", {7, 0, 17}, "#walker_index 2 1.5", false},
              {"walk3", "", {-7, 0, 17}, "#walker_index 3 1.5 40 0", false}});
    }
    {  // The lighthouse: white tower, red band, gallery and lamp with a flare.
        Mesh m;
        const int gw = m.Group("tower", "wall_white.png"), gb = m.Group("band", "wall_red.png"), gl = m.Group("lamp", "glass.png", "#nodetail");
        m.Cylinder(gw, 0, 0, 0, 14, 3.0f, 2.2f, 12, 4.0f);
        m.Cylinder(gb, 0, 0, 14, 17, 2.2f, 2.0f, 12, 4.0f);
        m.Box(gb, -3, 17, -3, 3, 17.4f, 3, 2.0f);
        m.Cylinder(gl, 0, 0, 17.4f, 19.5f, 1.4f, 1.4f, 8, 2.0f);
        m.Cylinder(gb, 0, 0, 19.5f, 21, 1.6f, 0.1f, 8, 2.0f);
        save("lighthouse", m, "lighthouse", {{"lamp", "", {0, 18.5f, 0}, "#flare_group2_num0", false}});
    }
    {  // The rescue base's hangar: a wide shed with a low roof and a big door.
        Mesh m;
        const int gw = m.Group("walls", "hangar_wall.png"), gr = m.Group("roof", "hangar_roof.png"),
                  gd = m.Group("door", "hangar_door.png");
        m.Box(gw, -12, 0, -10, 12, 7, 10, 4.0f);
        m.Roof(gr, -12, -10, 12, 10, 7, 9.5f, 0.3f);
        m.Box(gd, -8, 0, 10, 8, 6, 10.1f, 16.0f);
        save("hangar", m, "hangar");
    }
    {  // The helipad's light post: a short mast with a light on top, a steady
        // white edge light (group 5) as pads are marked at night; blinking
        // red is for obstacles such as the radio mast.
        Mesh m;
        const int g = m.Group("post", "metal.png"), gl = m.Group("light", "glass.png");
        m.Box(g, -0.1f, 0, -0.1f, 0.1f, 1.2f, 0.1f, 2.0f);
        m.Box(gl, -0.2f, 1.2f, -0.2f, 0.2f, 1.5f, 0.2f, 1.0f);
        save("helipad_light", m, "helipad light", {{"light", "", {0, 1.4f, 0}, "#flare_group5_num0", false}});
    }
    {  // A fence section.
        Mesh m;
        const int g = m.Group("wood", "wood.png", "#alpha_zero");
        for (int i = 0; i < 5; i++) m.Box(g, -5 + i * 2.5f - 0.08f, 0, -0.08f, -5 + i * 2.5f + 0.08f, 1.2f, 0.08f, 1.0f);
        m.Box(g, -5, 0.5f, -0.04f, 5, 0.62f, 0.04f, 2.0f);
        m.Box(g, -5, 0.95f, -0.04f, 5, 1.07f, 0.04f, 2.0f);
        save("fence", m, "fence #collision BOX");
    }
    {  // A house with a smoking chimney.
        Mesh m = House(8, 10, 3, 2.5f, "wall_ochre.png", true, false);
        save("house_chimney", m, "house", {{"#smoke", "", {1.6f, 6.8f, 1.4f}, "1", false}});
    }
    {  // The radio mast of the base, in red and white bands of 2 m, with its red
        // obstruction lights blinking (group 0), not a navigation light's green.
        Mesh m;
        const int g = m.Group("mast", "mast.png");
        m.Cylinder(g, 0, 0, 0, 30, 0.6f, 0.2f, 6, 4.0f);
        save("radio_mast", m, "radio mast",
             {{"top", "", {0, 30, 0}, "#flare_group0_num0", false}, {"middle", "", {0, 15, 0}, "#flare_group0_num1", false}});
    }
    {  // The farm's windmill: a tower and four sails turning on their hub joint.
        Mesh m;
        const int gt = m.Group("tower", "wood.png"), gs = m.Group("sails", "sail.png");
        m.Cylinder(gt, 0, 0, 0, 10, 2.4f, 1.5f, 8, 4.0f);
        m.Roof(gt, -1.6f, -1.6f, 1.6f, 1.6f, 10, 12, 0.2f);
        for (int k = 0; k < 4; k++) {
            const float a = k * kPi / 2, ca = std::cos(a), sa = std::sin(a);
            auto P = [&](float r, float t, float* out) { out[0] = ca * t - sa * r, out[1] = 10.5f + sa * t + ca * r, out[2] = 2.0f; };
            float p0[3], p1[3], p2[3], p3[3];
            P(0.5f, -0.5f, p0), P(0.5f, 0.5f, p1), P(6.5f, 0.5f, p2), P(6.5f, -0.5f, p3);
            m.Quad(gs, p0, p1, p2, p3, 1.0f, 0);
            m.Quad(gs, p3, p2, p1, p0, 1.0f, 0);
        }
        save("windmill", m, "windmill #anim_speed 0.4", {{"hub", "", {0, 10.5f, 2.0f}, nullptr, true}});
    }
    {  // A quay: a stone pier reaching down into the harbour, a timber deck
        // 1.5 m over the sea, dark bollards along one side, fenders below.
        Mesh m;
        const int gs = m.Group("sides", "stone.png"), gd = m.Group("deck", "deck.png"), gb = m.Group("bollards", "iron.png");
        m.Box(gs, -4, -7, -30, 4, 1.2f, 30, 3.0f);
        m.Box(gd, -4.2f, 1.2f, -30.2f, 4.2f, 1.5f, 30.2f, 2.0f);
        for (int i = 0; i < 6; i++) {
            m.Cylinder(gb, 3.5f, -27 + i * 10.8f, 1.5f, 2.1f, 0.22f, 0.28f, 6, 1.0f);
            m.Box(gb, 4.2f, -0.6f, -28.5f + i * 10.8f, 4.45f, 1.2f, -27.5f + i * 10.8f, 1.0f);
            m.Box(gb, -4.45f, -0.6f, -28.5f + i * 10.8f, -4.2f, 1.2f, -27.5f + i * 10.8f, 1.0f);
        }
        // Lamp posts along the other side; their lamps light the quay at night
        // (group 7: a small white glow with a wide reach).
        std::vector<JointSpec> lamps;
        for (int i = 0; i < 3; i++) {
            const float z = -25 + i * 25.0f;
            m.Box(gb, -3.7f, 1.5f, z - 0.08f, -3.54f, 5.5f, z + 0.08f, 1.0f);
            m.Box(gb, -3.8f, 5.5f, z - 0.25f, -3.44f, 5.7f, z + 0.25f, 1.0f);
            static const char* const kLampNames[3] = {"lamp0", "lamp1", "lamp2"};
            static const char* const kLampComments[3] = {"#flare_group7_num0", "#flare_group7_num1", "#flare_group7_num2"};
            lamps.push_back({kLampNames[i], "", {-3.62f, 5.4f, z}, kLampComments[i], false});
        }
        save("quay", m, "quay", lamps);
    }
    save("boathouse", House(6, 12, 3.5f, 2.4f, "wall_red.png", false, false), "boathouse");
    save("cabin", House(5, 6, 2.6f, 1.8f, "wall_red.png", false, false), "cabin");
    save("shed", House(3, 4, 2.2f, 1.0f, "wall_barn.png", false, false), "shed");
    {
        Mesh m;
        const int g = m.Group("silo", "metal.png");
        m.Cylinder(g, 0, 0, 0, 12, 3, 3, 12, 4.0f);
        m.Cylinder(g, 0, 0, 12, 14, 3, 0.2f, 12, 4.0f);
        save("silo", m, "silo");
    }
    // The harbour store: a woman goes to and fro along its door side.
    save("warehouse", House(16, 24, 6, 2.5f, "wall_store.png", false, false, "roof_red.png", 6.0f), "warehouse",
         {{"#walker", "", {0, 0, 0}, "#walker_max 2 #walker_actor_index 5", false},
          {"shop0", "", {11, 0, -8}, "#walker_index 0 1 60", false},
          {"shop1", "", {11, 0, 8}, "#walker_index 1 1 60", false}});
    {
        Mesh m;
        const int g = m.Group("wall", "stone.png");
        m.Box(g, -6, 0, -0.4f, 6, 1.1f, 0.4f, 2.0f);
        save("stone_wall", m, "stone wall #collision BOX");
    }
    {
        Mesh m;
        const int g = m.Group("hay", "hay.png");
        m.Cylinder(g, 0, 0, 0, 1.2f, 0.75f, 0.75f, 10, 1.0f);
        save("hay_bale", m, "hay bale #mass 300 #collision CYLINDER");
    }
    {  // A dock crane.
        Mesh m;
        const int g = m.Group("crane", "crane.png");
        m.Box(g, -1, 0, -1, 1, 14, 1, 4.0f);
        m.Box(g, -1, 14, -2, 1, 15, 12, 4.0f);
        save("crane", m, "crane");
    }
    {  // A kiosk at the quay.
        save("kiosk", House(3, 3, 2.5f, 1.2f, "wall_yellow.png", false, false), "kiosk");
    }
    // Town blocks: two to four houses around a yard, their fronts on the
    // street along the block's +x side and, for the deep blocks, its -x side,
    // and a row of three boathouses. One model each, so that a block shows
    // from as far as its size allows (the building draw keeps a model to
    // fifty times its radius, which would lose a lone house at 450 m).
    struct HouseType { float w, d, h, roof; const char* wall; const char* roofTexture; bool chimney; };
    const HouseType types[] = {{8, 10, 3, 2.6f, "wall_red.png", "roof.png", false},
                               {7, 9, 3, 2.3f, "wall_ochre.png", "roof.png", false},
                               {9, 12, 5.6f, 3, "wall_white.png", "roof_red.png", false},
                               {7, 9, 5.4f, 2.6f, "wall_yellow.png", "roof.png", false},
                               {8, 11, 5.4f, 3, "wall_red.png", "roof.png", false},
                               {8, 10, 3, 2.5f, "wall_ochre.png", "roof.png", true},
                               {3, 4, 2.2f, 1.0f, "wall_barn.png", "roof.png", false}};
    struct Lot { int type; float z; bool back; };
    const std::vector<Lot> blocks[6] = {{{0, -9, false}, {1, 9, false}, {2, -8, true}, {5, 9, true}},
                                        {{3, -9, false}, {0, 9, false}, {1, -9, true}, {4, 9, true}},
                                        {{2, -8, false}, {1, 10, false}, {0, -9, true}, {6, 10, true}},
                                        {{4, -9, false}, {5, 9, false}, {3, -9, true}, {0, 9, true}},
                                        {{0, -9, false}, {3, 9, false}},
                                        {{2, -8, false}, {1, 10, false}}};
    for (int b = 0; b < 6; b++)
        for (int lod = 0; lod < 2; lod++) {
            Mesh m;
            for (const Lot& l : blocks[b]) {
                const HouseType& t = types[l.type];
                const Mesh house = House(t.w, t.d, t.h, t.roof, t.wall, t.chimney, lod == 1, t.roofTexture);
                m.Append(house, l.back ? -13 + t.w / 2 : 13 - t.w / 2, l.z, l.back ? 180.0f : 0.0f);
            }
            save("block_" + std::to_string(b) + (lod ? "_lod0" : ""), m, "houses");
        }
    for (int lod = 0; lod < 2; lod++) {
        Mesh m;
        for (int i = -1; i <= 1; i++) m.Append(House(6, 12, 3.5f, 2.4f, "wall_red.png", false, lod == 1), i * 7.5f, 0, 0);
        save(std::string("boathouses") + (lod ? "_lod0" : ""), m, "boathouses");
    }
    // The harbour's boats, moored or at anchor: two fishing boats with a
    // wheelhouse and mast, two small open boats.
    save("boat_fishing_red", Boat(12, 4.2f, 1.4f, 1.2f, "hull_red.png", true), "fishing boat");
    save("boat_fishing_blue", Boat(11, 4.0f, 1.3f, 1.1f, "hull_blue.png", true), "fishing boat");
    save("boat_small_white", Boat(5, 1.9f, 0.5f, 0.35f, "hull_white.png", false), "boat");
    save("boat_small_green", Boat(4.5f, 1.8f, 0.5f, 0.35f, "hull_green.png", false), "boat");
    save("skerry", Skerry(), "skerry");
    // Game objects: loose crates, barrels, cones and pallets the player can move.
    const char* objects[] = {"crate", "barrel", "cone", "pallet", "box_small", "gas_bottle", "fuel_drum", "tyre",
                             "crate_big", "barrel_red", "buoy_small", "sack", "plank_pile", "trailer_box",
                             "tool_box", "cable_drum", "water_tank", "rescue_box", "stretcher_box"};
    for (int i = 0; i < 19; i++) {
        Mesh m;
        const bool round = i % 3 == 1;
        const int g = m.Group("object", i % 2 ? "metal.png" : "wood.png");
        const float s = 0.4f + 0.1f * (i % 5);
        if (round) m.Cylinder(g, 0, 0, 0, s * 2.2f, s, s, 10, 1.0f);
        else m.Box(g, -s, 0, -s, s, s * 1.6f, s, 1.0f);
        // The loads the missions hang on the rope: the hook's joint first,
        // above the middle, then the four slings' ends at the top corners.
        std::vector<JointSpec> joints;
        const std::string name = objects[i];
        if (name == "crate_big" || name == "fuel_drum" || name == "water_tank") {
            const float top = round ? s * 2.2f : s * 1.6f, c = round ? s * 0.7f : s;
            joints.push_back({"hook", "", {0, top + 0.6f, 0}, nullptr, false});
            const char* slings[4] = {"sling1", "sling2", "sling3", "sling4"};
            const float corners[4][2] = {{c, c}, {-c, c}, {-c, -c}, {c, -c}};
            for (int k = 0; k < 4; k++)
                joints.push_back({slings[k], "", {corners[k][0], top, corners[k][1]}, nullptr, false});
        }
        char comment[96];
        snprintf(comment, sizeof comment, "#mass %d #strength 50 #collision %s", 20 + i * 5, round ? "CYLINDER" : "BOX");
        save(objects[i], m, comment, joints);
    }
    {  // The fields layer of the farm, in world coordinates: strips of crops
        // laid just above the ground around the farm.
        Mesh m;
        const int g = m.Group("fields", "field.png", "#nodetail");
        const float fx = isl.farm[0], fz = isl.farm[2], y = isl.farm[1] + 0.15f;
        for (int i = -3; i <= 3; i++)
            for (int j = -2; j <= 2; j++) {
                if (std::abs(i) <= 1 && std::abs(j) <= 1) continue;  // the farmyard
                const float x0 = fx + i * 60.0f - 27, z0 = fz + j * 80.0f - 37;
                const float a[3] = {x0, y, z0 + 74}, b[3] = {x0 + 54, y, z0 + 74}, c[3] = {x0 + 54, y, z0}, d[3] = {x0, y, z0};
                m.Quad(g, a, b, c, d, 54.0f);
            }
        save("fields", m, "fields");
    }

    // Their textures.
    struct Tex { const char* name; float r, g, b; Paint kind; };
    const Tex texs[] = {{"wall_red.png", 0.52f, 0.11f, 0.09f, Paint::Storey},
                        {"wall_ochre.png", 0.78f, 0.55f, 0.2f, Paint::Storey},
                        {"wall_white.png", 0.9f, 0.9f, 0.86f, Paint::Storey},
                        {"wall_yellow.png", 0.86f, 0.72f, 0.36f, Paint::Storey},
                        {"wall_store.png", 0.64f, 0.67f, 0.68f, Paint::Storey},
                        {"wall_church.png", 0.93f, 0.92f, 0.88f, Paint::Church},
                        {"wall_barn.png", 0.5f, 0.11f, 0.09f, Paint::Boards},
                        {"roof.png", 0.2f, 0.2f, 0.22f, Paint::Tiles},
                        {"roof_red.png", 0.36f, 0.13f, 0.1f, Paint::Tiles},
                        {"door_wood.png", 0.16f, 0.3f, 0.26f, Paint::Door},
                        {"brick.png", 0.48f, 0.2f, 0.15f, Paint::Brick},
                        {"deck.png", 0.46f, 0.38f, 0.3f, Paint::Planks},
                        {"iron.png", 0.12f, 0.12f, 0.13f, Paint::Plain},
                        {"hull_red.png", 0.6f, 0.1f, 0.08f, Paint::Hull},
                        {"hull_blue.png", 0.12f, 0.25f, 0.5f, Paint::Hull},
                        {"hull_white.png", 0.9f, 0.9f, 0.88f, Paint::Hull},
                        {"hull_green.png", 0.15f, 0.38f, 0.25f, Paint::Hull},
                        {"wheelhouse.png", 0.92f, 0.92f, 0.9f, Paint::Wheelhouse},
                        {"metal.png", 0.6f, 0.62f, 0.64f, Paint::Ribs},
                        {"wood.png", 0.45f, 0.32f, 0.2f, Paint::Ribs},
                        {"concrete.png", 0.6f, 0.6f, 0.58f, Paint::Plain},
                        {"stone.png", 0.5f, 0.5f, 0.48f, Paint::Stones},
                        {"glass.png", 0.95f, 0.9f, 0.6f, Paint::Plain},
                        {"door.png", 0.3f, 0.32f, 0.36f, Paint::Ribs},
                        {"hangar_wall.png", 0.7f, 0.76f, 0.8f, Paint::Ribs},  // pale blue-grey steel sheet
                        {"hangar_roof.png", 0.34f, 0.37f, 0.37f, Paint::Ribs},
                        {"hangar_door.png", 0.72f, 0.14f, 0.11f, Paint::Ribs},  // the rescue service's red
                        {"mast.png", 0.78f, 0.12f, 0.1f, Paint::Bands},
                        {"sail.png", 0.85f, 0.82f, 0.75f, Paint::Ribs},
                        {"hay.png", 0.8f, 0.7f, 0.35f, Paint::Plain},
                        {"crane.png", 0.85f, 0.6f, 0.1f, Paint::Ribs},
                        {"field.png", 0.55f, 0.6f, 0.2f, Paint::Rows},
                        {"rock.png", 0.5f, 0.49f, 0.47f, Paint::Rock},
                        {"rock_weed.png", 0.36f, 0.3f, 0.12f, Paint::Weed}};
    for (const Tex& t : texs) {
        const bool wall = t.kind == Paint::Storey || t.kind == Paint::Church || t.kind == Paint::Boards;
        Image im(wall ? 256 : 128, wall ? 256 : 128);
        const uint32_t s = Seed(t.name);
        const float colour[3] = {t.r, t.g, t.b};
        im.Fill([&](float u, float v, float* c) { PaintBuilding(t.kind, colour, u, v, Fbm(u, v, s, 4), c); });
        ok = contentgen::WritePng(out, dir + t.name, im.px.data(), im.w, im.h, false) && ok;
    }
    return ok;
}

// Indices of the model list.
const Building kBuildings[] = {
    {0, "house_red", true},   {1, "house_ochre", true},  {2, "house_white", false}, {3, "house_yellow", false},
    {4, "barn", true},        {5, "church", false},      {6, "lighthouse", false},  {7, "hangar", false},
    {8, "helipad_light", false}, {9, "fence", false},    {10, "house_chimney", false}, {11, "radio_mast", false},
    {12, "windmill", false},  {13, "quay", false},       {14, "boathouse", false},  {15, "cabin", false},
    {16, "shed", false},      {17, "silo", false},       {18, "warehouse", false},  {19, "stone_wall", false},
    {20, "hay_bale", false},  {21, "crane", false},      {22, "kiosk", false},      {23, "fields", false},
    {24, "boat_fishing_red", false}, {25, "boat_fishing_blue", false}, {26, "boat_small_white", false},
    {27, "boat_small_green", false}, {28, "block_0", true}, {29, "block_1", true}, {30, "block_2", true},
    {31, "block_3", true}, {32, "block_4", true}, {33, "block_5", true}, {34, "boathouses", true},
    {35, "skerry", false},
};
const char* const kObjectNames[] = {"crate", "barrel", "cone", "pallet", "box_small", "gas_bottle", "fuel_drum", "tyre",
                                    "crate_big", "barrel_red", "buoy_small", "sack", "plank_pile", "trailer_box",
                                    "tool_box", "cable_drum", "water_tank", "rescue_box", "stretcher_box"};

struct Placement { uint32_t model; float x, y, z, heading; };

void Matrix(const Placement& p, float m[16]) {
    const float a = p.heading * kPi / 180, c = std::cos(a), s = std::sin(a);
    const float v[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, p.x, p.y, p.z, 1};
    std::memcpy(m, v, 64);
}

std::vector<Placement> PlaceSettlements(const contentgen::IslandLayout& isl) {
    std::vector<Placement> list;
    const float* t = isl.town;
    // The harbour town lies between the water's edge nearest the town site
    // (the terrain's harbour) and the site itself.
    auto ground = [&](float x, float z) { return contentgen::MeshHeight(isl, x, z); };
    const float sx = isl.harbour[0], sz = isl.harbour[1], dx = isl.harbour[2], dz = isl.harbour[3];
    const float ax = -dz, az = dx;                      // along the shore
    const float out = std::atan2(dx, dz) * 180 / kPi;  // model +z out to sea
    // Positions by metres inland from the shore point and along the shore.
    auto where = [&](float inland, float along, float* x, float* z) { contentgen::HarbourPoint(isl, inland, along, x, z); };
    auto at = [&](uint32_t model, float inland, float along, float y, float heading) {
        float x, z;
        where(inland, along, &x, &z);
        list.push_back({model, x, y < 0 ? std::max(0.5f, ground(x, z)) : y, z, heading});
    };
    // Headings that turn a model's +x side (a house's door) along and inland.
    const float doorAlong = std::atan2(-az, ax) * 180 / kPi, doorBack = std::atan2(az, -ax) * 180 / kPi;
    const float doorToSea = std::atan2(-dz, dx) * 180 / kPi;

    float quay[2];
    contentgen::FindQuays(isl, quay);
    for (float q : quay) at(13, -25, q, 0.0f, out);
    at(21, -40, quay[1] - 2, 1.5f, out + 90);  // the crane on the second quay
    // Boats alongside the quays where the water is deep enough for them,
    // small ones in the shallows nearer the shore, two at anchor further out.
    struct Mooring { uint32_t model; float inland, along, draught, heading; };
    const Mooring moorings[] = {{24, -38, quay[0] + 7.5f, 1.6f, out}, {25, -30, quay[1] - 7.5f, 1.5f, out + 180},
                                {26, -10, quay[0] - 6.0f, 0.6f, out + 170}, {27, -14, quay[1] + 6.0f, 0.6f, out + 10},
                                {26, -8, quay[1] - 6.5f, 0.6f, out + 180}, {24, -140, (quay[0] + quay[1]) / 2, 2.0f, out + 35},
                                {25, -170, quay[1] + 70, 2.0f, out - 60}};
    for (const Mooring& m : moorings) {
        float x, z;
        where(m.inland, m.along, &x, &z);
        if (ground(x, z) < -m.draught) list.push_back({m.model, x, 0.0f, z, m.heading});
    }

    // Buildings stand on dry, fairly level ground (the waterfront's right at
    // the water line, on their stone footings), apart from each other, the
    // helipad and its hangar.
    const float* h = isl.helipad;
    float dry = -0.3f;
    auto fits = [&](float x, float z, float half) {
        float lo = 1e9f, hi = -1e9f;
        for (int k = 0; k < 5; k++) {
            const float cx = x + (k == 1 ? half : k == 2 ? -half : 0), cz = z + (k == 3 ? half : k == 4 ? -half : 0);
            const float g = ground(cx, cz);
            lo = std::min(lo, g), hi = std::max(hi, g);
        }
        if (lo < dry || hi - lo > 3.0f || std::hypot(x - h[0], z - h[2]) < 110) return false;
        for (const Placement& p : list)
            if (std::hypot(p.x - x, p.z - z) < half + 7) return false;
        return true;
    };
    auto build = [&](uint32_t model, float inland, float along, float heading, float half) {
        float x, z;
        where(inland, along, &x, &z);
        if (!fits(x, z, half)) return false;
        list.push_back({model, x, ground(x, z), z, heading});
        return true;
    };
    // The waterfront: red boathouses with their gables to the sea beside the
    // quays, the warehouse and the kiosk behind, crates on the quayside.
    for (float along : {quay[0] - 36, quay[1] + 36}) build(34, 14, along, out, 11);
    build(18, 45, (quay[0] + quay[1]) / 2, out, 14);
    build(22, 22, (quay[0] + quay[1]) / 2 - 22, doorToSea, 3);
    for (int i = 0; i < 6; i++) at(170u + (uint32_t)(i * 3 % 19), 24, (quay[0] + quay[1]) / 2 + 14 + i * 3.0f, -1, 0);
    dry = 0.05f;
    // The town behind the harbour: rows of blocks between streets along the
    // shore, some plots left empty, the church on the main street up from
    // the quays, and pairs of houses on along that street towards the town site.
    const float street = (quay[0] + quay[1]) / 2;
    auto plot = [&](uint32_t firstModel, uint32_t variants, float inland, float along, float heading, float half) {
        const uint32_t hash = Hash((int)(inland * 7), (int)(along * 3 + 1000), 41);
        if (hash % 100 < 15) return;  // an empty plot
        const float turn = ((float)(hash >> 16 & 255) / 255.0f - 0.5f) * 6.0f;
        build(firstModel + (hash >> 8) % variants, inland, along, heading + turn, half);
    };
    build(5, 320, street + 48, doorBack, 14);
    for (float row : {85.0f, 155.0f, 225.0f})
        for (float along = street - 150; along <= street + 190; along += 40)
            if (std::fabs(along - street) > 30) plot(28, 4, row, along, doorToSea, 16);
    for (float inland = 290; inland <= 760; inland += 48)
        for (int side = -1; side <= 1; side += 2)
            plot(32, 2, inland, street + side * 21.0f, side < 0 ? doorAlong : doorBack, 14);
    build(16, 95, street - 60, doorAlong, 4);
    // The rescue base at the helipad: hangar, radio mast and the pad's four lights.
    list.push_back({7, h[0] + 45, h[1], h[2], 90});
    list.push_back({11, h[0] + 40, h[1], h[2] + 35, 0});
    for (int i = 0; i < 4; i++) list.push_back({8, h[0] + (i % 2 ? 14.0f : -14.0f), h[1], h[2] + (i / 2 ? 14.0f : -14.0f), 0});
    for (int i = 0; i < 3; i++) list.push_back({187u - (uint32_t)i, h[0] + 40 + i * 2.0f, h[1], h[2] - 16, 0});
    // The skerry where the man overboard clung on, out in the bay.
    {
        float x, z;
        SkerryPoint(isl, &x, &z);
        list.push_back({35, x, 0.0f, z, 30});
    }
    // The lighthouse on its point.
    list.push_back({6, isl.lighthouse[0], isl.lighthouse[1], isl.lighthouse[2], 0});
    // The farm: farmhouse, barn, silo, windmill, fences and hay.
    const float* f = isl.farm;
    list.push_back({10, f[0] - 20, f[1], f[2], 90});
    list.push_back({4, f[0] + 25, f[1], f[2] + 10, 0});
    list.push_back({17, f[0] + 40, f[1], f[2] - 15, 0});
    list.push_back({12, f[0] - 40, f[1], f[2] + 45, 180});
    for (int i = 0; i < 6; i++) list.push_back({9, f[0] - 30 + i * 10.0f, f[1], f[2] - 35, 0});
    for (int i = 0; i < 4; i++) list.push_back({20, f[0] + 10 + i * 3.0f, f[1], f[2] - 25, (float)(i * 30)});
    list.push_back({19, f[0] - 55, f[1], f[2] - 10, 90});
    // Cabins scattered along the coast road.
    for (int i = 0; i < 4; i++) list.push_back({15, (t[0] + f[0]) / 2 + i * 120.0f - 180, 0, (t[2] + f[2]) / 2 + i * 60.0f, (float)(i * 70)});
    // The cabins stand on the ground itself.
    for (Placement& p : list)
        if (p.model == 15 && p.y == 0) {
            const float gx = p.x / isl.spacing, gz = p.z / isl.spacing;
            const int i = std::min(isl.verts - 1, std::max(0, (int)gx)), j = std::min(isl.verts - 1, std::max(0, (int)gz));
            p.y = std::max(0.0f, isl.heights[(size_t)j * isl.verts + i]);
        }
    return list;
}

// Sphere of radius r with `rings` bands; inside out for the sky.
Mesh Sphere(float r, int rings, const char* texture, bool inside) {
    Mesh m;
    const int g = m.Group("sphere", texture);
    for (int i = 0; i < rings; i++)
        for (int k = 0; k < rings * 2; k++) {
            auto P = [&](int a, int b, float* o) {
                const float th = kPi * a / rings, ph = kPi * b / rings;
                o[0] = r * std::sin(th) * std::cos(ph), o[1] = r * std::cos(th), o[2] = r * std::sin(th) * std::sin(ph);
            };
            float p0[3], p1[3], p2[3], p3[3];
            P(i, k, p0), P(i + 1, k, p1), P(i + 1, k + 1, p2), P(i, k + 1, p3);
            // The loader hands corners to GL in reverse order and the game
            // culls front faces: this order faces in (the sky, seen from
            // inside), the reverse faces out.
            if (inside) m.Quad(g, p0, p1, p2, p3, r);
            else m.Quad(g, p0, p3, p2, p1, r);
        }
    return m;
}

bool WriteGlobalModels(Output& out) {
    bool ok = true;
    auto save = [&](const std::string& path, const Mesh& m, const char* c) { ok = SaveMesh(out, path, m, c) && ok; };
    // The sky dome itself is the surfaces step's: its texture coordinates run
    // round the horizon and up to the zenith as the sky program reads them.
    Image sky(256, 256);
    Sky(sky, 7, 0.5f);
    ok = contentgen::WritePng(out, "models/sky/sky.png", sky.px.data(), 256, 256, false) && ok;
    save("models/sphere.ms3d", Sphere(1, 8, "marker.png", false), "sphere");
    // The deferred lights' volume: a unit sphere that their program scales by range.
    save("models/smallsphere.ms3d", Sphere(1.0f, 6, "marker.png", false), "small sphere");
    {
        Mesh m;
        const int g = m.Group("disk", "marker.png");
        for (int i = 0; i < 24; i++) {
            const float a0 = 2 * kPi * i / 24, a1 = 2 * kPi * (i + 1) / 24;
            const float c[3] = {0, 0, 0}, p0[3] = {std::cos(a0), std::sin(a0), 0}, p1[3] = {std::cos(a1), std::sin(a1), 0};
            m.Quad(g, c, p0, p1, c, 1.0f);
        }
        save("models/disk.ms3d", m, "disk");
    }
    Image marker(32, 32);
    marker.Fill([](float u, float v, float* c) { c[0] = 1, c[1] = 0.75f + 0.2f * v, c[2] = 0.1f; });
    ok = contentgen::WritePng(out, "models/marker.png", marker.px.data(), 32, 32, false) && ok;
    {  // The mission marker: an exclamation mark.
        Mesh m;
        const int g = m.Group("mark", "marker.png");
        m.Box(g, -0.3f, 1.2f, -0.3f, 0.3f, 4, 0.3f, 1.0f);
        m.Box(g, -0.3f, 0, -0.3f, 0.3f, 0.6f, 0.3f, 1.0f);
        save("models/!.ms3d", m, "marker");
    }
    // The clock and the room's highlight models are the pre-flight room's (gen_preflight.cpp).
    return ok;
}

// The map parts: sea bottom, road barriers and the lava of the old crater.
bool WriteMapParts(Output& out, const contentgen::IslandLayout& isl) {
    bool ok = true;
    {
        Mesh m;
        const int g = m.Group("bottom", "bottom.png");
        const float a[3] = {-5000, -60, 30000}, b[3] = {30000, -60, 30000}, c[3] = {30000, -60, -5000}, d[3] = {-5000, -60, -5000};
        m.Quad(g, a, b, c, d, 200.0f);
        ok = SaveMesh(out, "models/map/orvik2_bottom.ms3d", m, "sea bottom") && ok;
    }
    {
        Mesh m;
        const int g = m.Group("barrier", "barrier.png");
        const float* t = isl.town;
        for (int i = 0; i < 8; i++) m.Box(g, t[0] - 200 + i * 12.0f, t[1], t[2] + 60, t[0] - 190 + i * 12.0f, t[1] + 0.8f, t[2] + 60.3f, 2.0f);
        ok = SaveMesh(out, "models/map/orvik2_barierki.ms3d", m, "barriers") && ok;
    }
    {
        Mesh m;
        const int g = m.Group("lava", "lava.png");
        const float x = 22000, z = 22000, y = -30;
        const float a[3] = {x, y, z + 300}, b[3] = {x + 300, y, z + 300}, c[3] = {x + 300, y, z}, d[3] = {x, y, z};
        m.Quad(g, a, b, c, d, 50.0f);
        ok = SaveMesh(out, "models/map/orvik2_lawa.ms3d", m, "lava") && ok;
    }
    const char* files[] = {"models/map/bottom.png", "models/map/barrier.png", "models/map/lava.png"};
    for (const char* f : files) ok = WritePicture(out, f, Picture(f)) && ok;
    return ok;
}

// The vegetation mask: red where forest and meadow may grow (lowland and
// slopes above the shore, below the bare rock, away from the settlements).
const float kLighthouseClearing = 150.0f;
bool WriteVegetationMask(Output& out, const contentgen::IslandLayout& isl) {
    const int n = 1024;
    Image im(n, n);
    // The lighthouse's point is kept clear too, so that the tower stands out
    // over the meadow instead of hiding among trees of its own height.
    const float* sites[4] = {isl.town, isl.farm, isl.helipad, isl.lighthouse};
    const float clearings[4] = {350, 350, 350, kLighthouseClearing};
    for (int py = 0; py < n; py++)
        for (int px = 0; px < n; px++) {
            const float x = px / 1.024f * 25.0f, z = (n - 1 - py) / 1.024f * 25.0f;
            const int i = std::min(isl.verts - 1, (int)(x / isl.spacing)), j = std::min(isl.verts - 1, (int)(z / isl.spacing));
            const float h = isl.heights[(size_t)j * isl.verts + i];
            bool veg = h > 12 && h < 600 && Fbm(x / 25000, z / 25000, 77, 5) > 0.42f;
            for (int k = 0; k < 4; k++)
                if (std::hypot(x - sites[k][0], z - sites[k][2]) < clearings[k]) veg = false;
            im.Set(px, py, veg ? 0.9f : 0.1f, veg ? 0.6f : 0.3f, 0.1f);
        }
    return contentgen::WritePng(out, "models/map/addtex.png", im.px.data(), n, n, false);
}

bool WriteLevel(Output& out) {
    bool ok = true;
    const contentgen::IslandLayout isl = contentgen::BuildIslandLayout();

    // Start-up textures and the loading screen.
    for (const char* path : kTextureFiles) ok = WritePicture(out, path, Picture(path)) && ok;
    {  // The loading backdrop atlas: bands of hills, sea, clouds, the sky and a vignette.
        Image im(512, 512);
        im.Fill([](float u, float v, float* c) {
            const float n = Fbm(u, v, 31, 5);
            if (v < 0.18f) {  // hills along the bottom of the band
                const float ridge = 0.06f + 0.08f * Fbm(u, 0.1f, 5, 4);
                c[0] = 0.12f, c[1] = 0.22f, c[2] = 0.18f, c[3] = (0.18f - v) < ridge ? 1.0f : 0.0f;
            } else if (v < 0.25f) {
                c[0] = 0.1f, c[1] = 0.3f + 0.1f * n, c[2] = 0.38f;
            } else if (v < 0.5f || v >= 0.75f) {
                c[0] = c[1] = c[2] = 1, c[3] = Smooth(0.5f, 0.8f, n) * 0.8f;
            } else if (u < 0.75f) {
                const float t = (v - 0.5f) * 4;
                c[0] = Mix(0.75f, 0.35f, t), c[1] = Mix(0.82f, 0.55f, t), c[2] = Mix(0.9f, 0.8f, t);
            } else {
                const float d = std::hypot((u - 0.875f) * 4, (v - 0.625f) * 4) * 1.4f;
                c[0] = c[1] = c[2] = 0, c[3] = Smooth(0.6f, 1.0f, d) * 0.7f;
            }
        });
        ok = contentgen::WritePng(out, "gfx/logo/loadingmap.png", im.px.data(), 512, 512, true) && ok;
        Image tab(128, 128);  // a rotor seen from above
        tab.Fill([](float u, float v, float* c) {
            const float x = u - 0.5f, y = v - 0.5f, d = std::hypot(x, y), a = std::atan2(y, x);
            const float blade = std::pow(std::max(0.0f, std::cos(a * 2)), 40) * Smooth(0.48f, 0.4f, d);
            c[0] = c[1] = c[2] = 0.95f, c[3] = std::max(blade, d < 0.07f ? 1.0f : 0.0f);
        });
        ok = contentgen::WritePng(out, "gfx/logo/loadingtab.png", tab.px.data(), 128, 128, true) && ok;
    }
    {  // The game's emblem for each language folder: a red rescue cross on a
        // rotor disc, transparent around it.
        Image logo(512, 256);
        logo.Fill([](float u, float v, float* c) {
            const float x = (u - 0.5f) * 2, y = (v - 0.5f), d = std::hypot(x * 0.5f, y);
            const bool cross = (std::abs(x) < 0.09f && std::abs(y) < 0.3f) || (std::abs(y) < 0.045f && std::abs(x) < 0.6f);
            const float disc = Smooth(0.42f, 0.38f, d);
            const float blade = std::pow(std::max(0.0f, std::cos(std::atan2(y, x * 0.5f) * 2)), 30) * Smooth(0.48f, 0.44f, d);
            c[0] = cross ? 0.85f : 0.95f, c[1] = cross ? 0.1f : 0.95f, c[2] = cross ? 0.1f : 0.97f;
            c[3] = cross ? 1.0f : std::max(disc * 0.35f, blade * 0.9f);
        });
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(out.Path("localization"), ec))
            if (entry.is_directory())
                ok = WritePicture(out, "localization/" + entry.path().filename().string() + "/gfx/logo/logo.png", logo) && ok;
    }
    const char* surfaces[] = {"texmap2", "grass", "grassdetail", "grassadd", "sand", "rock", "nrock", "snow", "occlusionmap"};
    for (const char* s : surfaces) {
        const Image im = Surface(s, 256);
        ok = WritePicture(out, std::string("models/map/terrain/") + s + ".dds", im) && ok;
    }
    ok = WritePicture(out, "models/map/vegetation/bush.dds", Surface("bush", 128)) && ok;
    ok = WritePicture(out, "models/map/vegetation/trees.dds", Surface("trees", 128)) && ok;

    ok = WriteGlobalModels(out) && ok;
    ok = WriteBuildings(out, isl) && ok;
    ok = WriteMapParts(out, isl) && ok;
    ok = WriteVegetationMask(out, isl) && ok;

    // The lists.
    std::string global = "#m_model 1 models/buoy.ms3d\n#m_model 2 models/sphere.ms3d\n#m_model 3 models/!.ms3d\n"
                         "#m_model 4 models/people/pilot.ms3d\n"
                         "#b_model 23 models/buildings/fields.ms3d\n" + contentgen::PreflightModelListLines();
    // Global slots 6 to 9: the four tree models, by variant.
    const char* trees[4] = {"tree_spruce", "tree_birch", "tree_pine", "tree_young_spruce"};
    for (int v = 0; v < 4; v++)
        global += "#m_model " + std::to_string(6 + v) + " models/map/vegetation/" + trees[v] + ".ms3d\n";
    ok = out.WriteText("data/model_global.txt", global) && ok;
    std::string list = "#SetLOD 1\n";
    char line[200];
    const float* h = isl.helipad;
    snprintf(line, sizeof line, "#workstation %.1f %.1f %.1f 30\n", h[0] + 45, h[1], h[2]);
    list += line;
    for (int i = 0; i < 4; i++) {
        snprintf(line, sizeof line, "#helipad_light %d %.1f %.1f %.1f 1\n", i, h[0] + (i % 2 ? 14.0f : -14.0f), h[1] + 1.4f,
                 h[2] + (i / 2 ? 14.0f : -14.0f));
        list += line;
    }
    list += "#rgb 0 0.8 0.1 0.1\n#rgb 1 0.9 0.9 0.85\n#rgb 2 0.2 0.35 0.6\n#rgb 3 0.85 0.6 0.15\n";
    for (int i = 0; i < 5; i++) {
        snprintf(line, sizeof line, "#h_model models/vehicles/vehicle%02d\n", i);
        list += line;
    }
    list += "#c_model models/cars/car00\n#c_model models/cars/car01\n";
    list += "#s_model models/ships/ship00 2000 CONVEXHULL 0 180 180\n";
    list += contentgen::ActorListLines();
    list += "#m_model 10 models/buoy.ms3d\n";  // 6..9 hold the trees
    for (const Building& b : kBuildings) {
        if (b.index == 23) continue;  // global
        snprintf(line, sizeof line, "#b_model %d models/buildings/%s.ms3d\n", b.index, b.name);
        list += line;
    }
    for (int i = 0; i < 19; i++) {
        snprintf(line, sizeof line, "#b_model %d models/buildings/%s.ms3d\n", 170 + i, kObjectNames[i]);
        list += line;
    }
    ok = out.WriteText("data/model.txt", list) && ok;

    // The placed buildings, binary.
    const std::vector<Placement> placed = PlaceSettlements(isl);
    std::vector<uint8_t> bytes(4 + placed.size() * 68);
    const uint32_t count = (uint32_t)placed.size();
    std::memcpy(bytes.data(), &count, 4);
    for (size_t i = 0; i < placed.size(); i++) {
        float m[16];
        Matrix(placed[i], m);
        std::memcpy(&bytes[4 + i * 68], &placed[i].model, 4);
        std::memcpy(&bytes[8 + i * 68], m, 64);
    }
    ok = out.WriteBinary("data/bdgs.ini", bytes) && ok;
    return ok;
}

}  // namespace

static contentgen::Step sLevel("level", 48, WriteLevel);  // after the steps whose pictures it leaves alone
