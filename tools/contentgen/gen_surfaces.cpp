// Surfaces of the island: the terrain textures (ground blend, grass, sand,
// rock, snow and the surfaces built into the mesh), the detail maps, the water
// textures, the sky textures and dome, the environment maps and lava. All
// tile without seams (noise on a wrapping lattice) and carry full mip chains.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "contentgen.h"
#include "image_writers.h"
#include "vek_model.h"

namespace {

using contentgen::DxtFormat;
using contentgen::Output;
const float kPi = 3.14159265f;

float Hash(int x, int y, uint32_t seed) {
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (float)((h ^ (h >> 16)) & 0xffffff) / 16777215.0f;
}

// Value noise on a lattice that wraps every `period` cells.
float WrapNoise(float x, float y, int period, uint32_t seed) {
    const int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
    const float fx = x - x0, fy = y - y0;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Fractal noise over a size x size tile, 0..1, seamless.
float Fbm(int px, int py, int size, int baseCells, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * WrapNoise((float)px * cells / size, (float)py * cells / size, cells, seed + o * 31u);
        norm += amp;
        amp *= 0.5f;
        cells *= 2;
    }
    return sum / norm;
}

uint8_t U8(float v) {
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

typedef std::function<void(int x, int y, float rgba[4])> Shader;

std::vector<uint8_t> Paint(int size, const Shader& shade) {
    std::vector<uint8_t> px((size_t)size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float c[4] = {0, 0, 0, 255};
            shade(x, y, c);
            uint8_t* p = &px[((size_t)y * size + x) * 4];
            for (int k = 0; k < 4; ++k) p[k] = U8(c[k]);
        }
    return px;
}

// A material picture: base colour varied by noise.
Shader Material(float r, float g, float b, float vary, int cells, uint32_t seed, int size) {
    return [=](int x, int y, float c[4]) {
        const float n = Fbm(x, y, size, cells, 5, seed);
        const float k = 1.0f + vary * (n - 0.5f) * 2.0f;
        c[0] = r * k;
        c[1] = g * k;
        c[2] = b * k;
    };
}

// A tangent-space normal map from a seamless height field (Sobel filter).
std::vector<uint8_t> NormalMap(int size, int cells, uint32_t seed, float strength) {
    std::vector<float> h((size_t)size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) h[(size_t)y * size + x] = Fbm(x, y, size, cells, 4, seed);
    auto H = [&](int x, int y) { return h[(size_t)((y + size) % size) * size + (x + size) % size]; };
    return Paint(size, [&](int x, int y, float c[4]) {
        const float dx = (H(x + 1, y - 1) + 2 * H(x + 1, y) + H(x + 1, y + 1)) - (H(x - 1, y - 1) + 2 * H(x - 1, y) + H(x - 1, y + 1));
        const float dy = (H(x - 1, y + 1) + 2 * H(x, y + 1) + H(x + 1, y + 1)) - (H(x - 1, y - 1) + 2 * H(x, y - 1) + H(x + 1, y - 1));
        float nx = -dx * strength, ny = -dy * strength, nz = 1.0f;
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        c[0] = (nx / len * 0.5f + 0.5f) * 255;
        c[1] = (ny / len * 0.5f + 0.5f) * 255;
        c[2] = (nz / len * 0.5f + 0.5f) * 255;
    });
}

bool Dds(Output& out, const std::string& name, int size, const Shader& s, DxtFormat f = DxtFormat::Dxt1) {
    const std::vector<uint8_t> px = Paint(size, s);
    return contentgen::WriteDds(out, name, px.data(), size, size, f, true);
}

bool Png(Output& out, const std::string& name, int size, const Shader& s, bool alpha = false) {
    const std::vector<uint8_t> px = Paint(size, s);
    return contentgen::WritePng(out, name, px.data(), size, size, alpha);
}

bool WriteTerrainSurfaces(Output& out) {
    const int S = 256;
    bool ok = true;
    const std::string t = "models/map/terrain/";
    ok &= Dds(out, t + "grass.dds", S, Material(78, 118, 52, 0.25f, 8, 11, S));
    ok &= Dds(out, t + "grassdetail.dds", S, Material(92, 132, 60, 0.35f, 32, 12, S));
    ok &= Dds(out, t + "grassadd.dds", S, Material(62, 92, 40, 0.3f, 16, 13, S));  // forest floor
    ok &= Dds(out, t + "sand.dds", S, Material(196, 178, 136, 0.12f, 32, 14, S));
    ok &= Dds(out, t + "rock.dds", S, [&](int x, int y, float c[4]) {
        const float n = Fbm(x, y, S, 4, 6, 15), crack = std::fabs(Fbm(x, y, S, 16, 3, 16) - 0.5f) < 0.03f ? 0.6f : 1.0f;
        const float g = (95 + 80 * n) * crack;
        c[0] = g, c[1] = g * 0.98f, c[2] = g * 0.95f;
    });
    ok &= Dds(out, t + "snow.dds", S, Material(236, 240, 246, 0.05f, 16, 17, S));
    ok &= Dds(out, t + "nrock.dds", S, [&](int x, int y, float c[4]) {  // rock's normal map, packed as colour
        static const std::vector<uint8_t> n = NormalMap(256, 8, 15, 6.0f);
        const uint8_t* p = &n[((size_t)y * 256 + x) * 4];
        c[0] = p[0], c[1] = p[1], c[2] = p[2];
    });
    // The ground's colour map over the whole island: the ground programs
    // multiply the layers by twice this tint, so mid grey leaves them as they
    // are. Gentle changes only: drier, warmer stretches and lusher, cooler ones.
    ok &= Dds(out, t + "texmap2.dds", S, [&](int x, int y, float c[4]) {
        const float dry = Fbm(x, y, S, 4, 5, 18) - 0.5f, light = Fbm(x, y, S, 8, 4, 21) - 0.5f;
        const float k = 128.0f * (1.0f + 0.25f * light);
        c[0] = k * (1.0f + 0.35f * dry);
        c[1] = k * (1.0f + 0.08f * dry);
        c[2] = k * (1.0f - 0.3f * dry);
    });
    ok &= Dds(out, t + "occlusionmap.dds", S, [&](int x, int y, float c[4]) {
        const float g = 170 + 85 * Fbm(x, y, S, 8, 4, 19);
        c[0] = c[1] = c[2] = g;
    });
    ok &= Png(out, "models/map/detail.png", S, [&](int x, int y, float c[4]) {
        const float g = 128 + 90 * (Fbm(x, y, S, 32, 4, 20) - 0.5f);
        c[0] = c[1] = c[2] = g;
    });
    const std::vector<uint8_t> dn = NormalMap(S, 32, 20, 4.0f);
    ok &= contentgen::WritePng(out, "models/map/detail_NRM.png", dn.data(), S, S, false);
    return ok;
}

bool WriteWaterSurfaces(Output& out) {
    const int S = 128;
    bool ok = true;
    const std::string w = "gfx/water/";
    std::vector<uint8_t> n1 = NormalMap(S, 8, 31, 3.0f), n2 = NormalMap(S, 16, 32, 2.0f);
    ok &= contentgen::WritePng(out, w + "normal01.png", n1.data(), S, S, false);
    ok &= contentgen::WritePng(out, w + "normal02.png", n2.data(), S, S, false);
    ok &= Png(out, w + "dudv.png", S, [&](int x, int y, float c[4]) {
        c[0] = 255 * Fbm(x, y, S, 8, 3, 33);
        c[1] = 255 * Fbm(x, y, S, 8, 3, 34);
        c[2] = 0;
    });
    // The long swell under the two wave maps: the water programs read it as a
    // third, broad normal map, so it is one.
    const std::vector<uint8_t> swell = NormalMap(S, 4, 35, 1.5f);
    ok &= contentgen::WriteDds(out, w + "water.dds", swell.data(), S, S, DxtFormat::Dxt1, true);
    const std::vector<uint8_t> fn = NormalMap(S, 16, 36, 5.0f);
    ok &= contentgen::WritePng(out, w + "foam_NRM.png", fn.data(), S, S, false);
    // Soft foam: bubbly patches whose alpha rises gently from the open water
    // (no hard rims). "foam.dds" is also the ships' ring sprite, so it fades
    // out towards its edges (a round patch, never a square); "foam3d.dds"
    // tiles over the water grid.
    auto foam = [&](uint32_t seed, bool round) {
        return [=](int x, int y, float c[4]) {
            const float n = Fbm(x, y, S, 16, 4, seed);
            const float fine = Fbm(x, y, S, 64, 2, seed + 7);
            float a = (n - 0.34f) / 0.3f;
            a = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
            a = a * a * (3.0f - 2.0f * a) * (0.7f + 0.3f * fine);
            if (round) {
                const float dx = (x + 0.5f) / S - 0.5f, dy = (y + 0.5f) / S - 0.5f;
                float w = (0.5f - std::sqrt(dx * dx + dy * dy)) / 0.3f;
                w = w < 0.0f ? 0.0f : w > 1.0f ? 1.0f : w;
                a *= w * w * (3.0f - 2.0f * w);
            }
            c[0] = c[1] = c[2] = 235 + 15 * fine;
            c[3] = 255 * a;
        };
    };
    ok &= Dds(out, w + "foam.dds", S, foam(37, true), DxtFormat::Dxt5);
    ok &= Dds(out, w + "foam3d.dds", S, foam(38, false), DxtFormat::Dxt5);
    ok &= Png(out, w + "oil.png", S, [&](int x, int y, float c[4]) {  // thin-film rainbow
        const float n = Fbm(x, y, S, 4, 4, 39) * 6.0f;
        c[0] = 128 + 100 * std::sin(n), c[1] = 128 + 100 * std::sin(n + 2.1f), c[2] = 128 + 100 * std::sin(n + 4.2f);
    });
    ok &= Png(out, w + "float.png", S, Material(150, 138, 104, 0.3f, 16, 40, S));  // floating debris
    ok &= Png(out, w + "mud.png", S, Material(104, 88, 60, 0.25f, 8, 41, S));
    return ok;
}

// The sky from the zenith (v = 1) down to the horizon (v = 0).
bool WriteSky(Output& out) {
    const int S = 256;
    bool ok = out.MakeDir("models/sky");
    ok &= Dds(out, "gfx/sky/sky1.dds", S, [&](int x, int y, float c[4]) {  // clear, a few fair-weather clouds
        const float v = 1.0f - (float)y / (S - 1);
        const float cloud = std::fmax(0.0f, Fbm(x, y, S, 4, 5, 51) - 0.58f) * 2.4f;
        const float r = 150 - 90 * v, g = 190 - 70 * v, b = 230 - 20 * v;
        c[0] = r + (245 - r) * cloud, c[1] = g + (245 - g) * cloud, c[2] = b + (248 - b) * cloud;
    });
    ok &= Dds(out, "gfx/sky/sky2.dds", S, [&](int x, int y, float c[4]) {  // overcast
        const float g = 150 + 60 * Fbm(x, y, S, 4, 5, 52) - 20.0f * (1.0f - (float)y / S);
        c[0] = g, c[1] = g + 4, c[2] = g + 10;
    });
    ok &= Dds(out, "gfx/sky/sky3.dds", S, [&](int, int y, float c[4]) {  // horizon haze
        const float g = 215 + 20 * (float)y / S;
        c[0] = g, c[1] = g + 5, c[2] = g + 12;
    });
    ok &= Dds(out, "gfx/sky/sky4.dds", 64, [&](int x, int, float c[4]) {  // warm band low, cool high
        const float v = (float)x / 63;
        c[0] = 255, c[1] = 200 + 55 * v, c[2] = 160 + 95 * v;
    });

    // The dome: a sphere seen from inside, 24 x 12 bands, radius 1000.
    const int seg = 24, rings = 12;
    const float R = 1000.0f;
    std::vector<float> pos, uv;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= seg; ++s) {
            const float th = kPi * r / rings, ph = 2 * kPi * s / seg;
            pos.insert(pos.end(), {R * std::sin(th) * std::sin(ph), R * std::cos(th), R * std::sin(th) * std::cos(ph)});
            // v runs 1 at the zenith to 0 at the horizon and below
            uv.insert(uv.end(), {(float)s / seg, std::fmax(0.0f, std::cos(th))});
        }
    std::vector<uint32_t> tris;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < seg; ++s) {
            const uint32_t a = r * (seg + 1) + s, b = a + 1, c = a + seg + 1, d = c + 1;
            // Facing inwards as the game culls: the loader hands corners to GL
            // in reverse order and the frame culls front faces.
            tris.insert(tris.end(), {a, b, c, b, d, c});
        }
    VEK_Ms3d_model sphere;
    const uint32_t nv = (uint32_t)pos.size() / 3, nt = (uint32_t)tris.size() / 3;
    VEK_AllocateModel(&sphere, nv, nt, 1, 1, 0);
    for (uint32_t i = 0; i < nv; ++i) std::memcpy(sphere.vertices[i].position, &pos[i * 3], 12);
    std::vector<uint32_t> list(nt);
    for (uint32_t t = 0; t < nt; ++t) {
        VEK_ModelTriangle& tri = sphere.triangles[t];
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = tris[t * 3 + k];
            tri.vertexIndices[k] = v;
            for (int a = 0; a < 3; ++a) tri.normals[k][a] = -pos[v * 3 + a] / R;
            tri.s[k] = uv[v * 2];
            tri.t[k] = uv[v * 2 + 1];
        }
        tri.smoothingGroup = 1;
        list[t] = t;
    }
    VEK_SetGroupTriangles(&sphere, 0, "dome", list.data(), nt, 0);
    VEK_SetMaterialName(&sphere, 0, "sky");
    VEK_ModelMaterial& m = sphere.materials[0];
    const float one[4] = {1, 1, 1, 1}, zero[4] = {0, 0, 0, 1};
    std::memcpy(m.ambient, one, 16);
    std::memcpy(m.diffuse, one, 16);
    std::memcpy(m.specular, zero, 16);
    std::memcpy(m.emissive, one, 16);
    m.transparency = 1.0f;
    VEK_SetModelComment(&sphere, "sky dome");
    VEK_FinishModel(&sphere);
    ok &= VEK_SaveMs3dFile(&sphere, out.Path("models/sky/sphere.ms3d").c_str());
    return ok;
}

// Environment maps (a sky with a bright horizon seen in wet and shiny
// surfaces), the wet and sparkle masks, and lava.
bool WriteEnvironmentAndLava(Output& out) {
    const int S = 128;
    bool ok = true;
    auto env = [&](float warm) {
        return [=](int x, int y, float c[4]) {
            const float v = (float)y / (S - 1);
            const float cl = std::fmax(0.0f, Fbm(x, y, S, 4, 4, 61) - 0.55f) * 2.0f;
            c[0] = 120 + 110 * v + 60 * cl + warm, c[1] = 160 + 80 * v + 50 * cl, c[2] = 210 + 40 * v + 30 * cl;
        };
    };
    ok &= Dds(out, "gfx/env.dds", S, env(0));
    ok &= Dds(out, "gfx/env2.dds", S, env(15));
    ok &= Dds(out, "gfx/env4.dds", S, env(-10));
    ok &= Png(out, "gfx/wet.png", S, [&](int x, int y, float c[4]) {
        c[0] = c[1] = c[2] = 255 * Fbm(x, y, S, 8, 4, 62);
    });
    ok &= Dds(out, "gfx/noise.dds", S, [&](int x, int y, float c[4]) {
        c[0] = 255 * Fbm(x, y, S, 16, 3, 63), c[1] = 255 * Fbm(x, y, S, 16, 3, 64), c[2] = 255 * Fbm(x, y, S, 16, 3, 65);
    });
    // The buildings' night lights, laid out like their wall pictures: one
    // window bay a texture, the glass a warm lamp-lit yellow, the rest dark.
    ok &= Png(out, "gfx/blig.png", 64, [&](int x, int y, float c[4]) {
        const float u = (x + 0.5f) / 64.0f, v = (y + 0.5f) / 64.0f;
        const bool glass = std::fabs(u - 0.5f) < 0.1f && v > 0.3f && v < 0.67f;
        const bool mullion = std::fabs(u - 0.5f) < 0.012f || std::fabs(v - 0.485f) < 0.015f;
        const float lamp = glass && !mullion ? 0.45f + 0.15f * (1.0f - std::fabs(v - 0.55f) * 4.0f) : 0.0f;
        c[0] = 255 * lamp, c[1] = 200 * lamp, c[2] = 120 * lamp;
    });
    ok &= Png(out, "gfx/black.png", 8, [](int, int, float c[4]) { c[0] = c[1] = c[2] = 0; });
    ok &= Png(out, "gfx/alphaonly.png", 8, [](int, int, float c[4]) { c[0] = c[1] = c[2] = 255, c[3] = 0; }, true);
    auto lava = [&](uint32_t seed) {
        return [=](int x, int y, float c[4]) {
            const float n = Fbm(x, y, S, 8, 5, seed);
            const float hot = std::fmax(0.0f, 1.0f - std::fabs(n - 0.5f) * 8.0f);  // glowing veins
            c[0] = 60 + 195 * hot + 40 * n, c[1] = 15 + 150 * hot * hot, c[2] = 10 + 30 * hot * hot * hot;
        };
    };
    ok &= Png(out, "gfx/lava.png", S, lava(71));
    const std::vector<uint8_t> l2 = Paint(S, lava(72));
    ok &= contentgen::WriteTga(out, "gfx/lava2.tga", l2.data(), S, S, false);
    ok &= Png(out, "gfx/lava2.png", S, lava(73));
    return ok;
}

bool WriteSurfaces(Output& out) {
    bool ok = WriteTerrainSurfaces(out);
    ok = WriteWaterSurfaces(out) && ok;
    ok = WriteSky(out) && ok;
    ok = WriteEnvironmentAndLava(out) && ok;
    return ok;
}

}  // namespace

static contentgen::Step sSurfaces("surfaces", 45, WriteSurfaces);
