// Vegetation content: the four tree models (spruce, birch, pine and young
// spruce, each a trunk plus crossed alpha-cut leaf cards, with a lower
// "_lod0" level) written through the engine's MilkShape writer, the tree and
// grass billboard atlases, the terrain's normal map and the vegetation mask
// (red above 150 marks forest) derived from the island's heights. Writing a
// new mask removes the level caches derived from the old one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "contentgen.h"
#include "procedural.h"
#include "image_writers.h"
#include "vek_model.h"

namespace {

const float kPi = 3.14159265f;
const char* const kFolder = "models/map/vegetation/";

// ---- noise ----

uint32_t Hash(int x, int y, uint32_t seed)
{
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float Lattice(int x, int y, uint32_t seed)
{
    return (float)(Hash(x, y, seed) & 0xFFFF) / 65535.0f;
}

float Noise(float x, float y, uint32_t seed)
{
    const int ix = (int)std::floor(x), iy = (int)std::floor(y);
    const float fx = x - ix, fy = y - iy;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
    const float c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

float Fbm(float x, float y, uint32_t seed, int octaves)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; i++) {
        sum += amp * Noise(x, y, seed + i * 17);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

// ---- images ----

struct Image {
    int w, h;
    std::vector<uint8_t> px;
    Image(int w_, int h_) : w(w_), h(h_), px((size_t)w_ * h_ * 4, 0) {}
    uint8_t* at(int x, int y) { return &px[((size_t)y * w + x) * 4]; }
};

void Blend(Image& img, int x, int y, float r, float g, float b, float a)
{
    if (x < 0 || y < 0 || x >= img.w || y >= img.h || a <= 0)
        return;
    uint8_t* p = img.at(x, y);
    const float old = p[3] / 255.0f, out = a + old * (1 - a);
    if (out <= 0)
        return;
    const float c[3] = {r, g, b};
    for (int k = 0; k < 3; k++)
        p[k] = (uint8_t)std::min(255.0f, (c[k] * 255.0f * a + p[k] * old * (1 - a)) / out);
    p[3] = (uint8_t)std::min(255.0f, out * 255.0f);
}

// Leaf clusters drawn as soft dots inside a silhouette test.
typedef bool (*Shape)(float u, float v);  // u in -1..1 across, v 0 foot .. 1 top

// The forest of a northern island: spruce, birch, pine and a narrower,
// darker young spruce, so three trees in four are conifers.
bool SpruceShape(float u, float v)
{
    // Tiers of a spruce: the width shrinks to the tip, with drooping steps.
    const float tier = std::fmod(v * 7.0f, 1.0f);
    const float width = (1.0f - v) * (0.72f + 0.28f * tier);
    return v > 0.1f && v < 0.98f && std::fabs(u) < width;
}

bool BirchShape(float u, float v)
{
    // A slender, loose oval crown high on a thin white trunk.
    const float dx = u / 0.62f, dy = (v - 0.66f) / 0.33f;
    return dx * dx + dy * dy < 1.0f;
}

bool PineShape(float u, float v)
{
    // A bare trunk with a flat-topped crown of clumps at the top.
    if (v < 0.55f || v > 0.97f)
        return false;
    const float t = (v - 0.55f) / 0.42f;
    const float clump = 0.5f + 0.5f * std::cos(t * kPi * 3.0f);
    const float width = 0.85f * std::sqrt(std::sin(t * kPi)) * (0.7f + 0.3f * clump);
    return std::fabs(u) < width;
}

bool YoungSpruceShape(float u, float v)
{
    const float tier = std::fmod(v * 9.0f, 1.0f);
    const float width = (1.0f - v) * 0.62f * (0.8f + 0.2f * tier);
    return v > 0.04f && v < 0.99f && std::fabs(u) < width;
}

struct Species {
    const char* name;
    Shape shape;
    float leaf[3];   // base leaf colour
    float bark[3];   // trunk colour
    bool birchBark;  // white with dark marks
    float trunkTop;  // model units, of 3.5
    float trunkRadius;
    float cardWidth;  // half width of the leaf cards
};

const Species kSpecies[4] = {
    {"tree_spruce", SpruceShape, {0.10f, 0.25f, 0.14f}, {0.30f, 0.24f, 0.19f}, false, 3.2f, 0.09f, 1.1f},
    {"tree_birch", BirchShape, {0.36f, 0.54f, 0.20f}, {0.88f, 0.87f, 0.82f}, true, 3.1f, 0.06f, 1.0f},
    {"tree_pine", PineShape, {0.15f, 0.29f, 0.13f}, {0.42f, 0.27f, 0.18f}, false, 3.0f, 0.08f, 1.2f},
    {"tree_young_spruce", YoungSpruceShape, {0.09f, 0.21f, 0.15f}, {0.27f, 0.22f, 0.18f}, false, 3.2f, 0.07f, 0.85f},
};

// Bark at (x, y) of a picture: the species' colour, grained along the trunk;
// birch bark white with short dark horizontal marks.
void BarkColour(const Species& s, int x, int y, uint32_t seed, float* c)
{
    const float n = Fbm(x * 0.25f, y * 0.03f, seed, 4);
    float k = 0.78f + 0.35f * n;
    if (s.birchBark && Noise(x * 0.35f, y * 0.9f, seed + 7) > 0.72f)
        k = 0.18f;
    for (int i = 0; i < 3; i++)
        c[i] = std::min(1.0f, s.bark[i] * k);
}

// Leaves over a silhouette: clustered blobs with darker insides and lighter
// tips, alpha cut at the outline.
void PaintLeaves(Image& img, int x0, int width, const Species& s, uint32_t seed, bool withTrunk)
{
    const int h = img.h;
    if (withTrunk) {
        const float top = s.trunkTop / 3.5f;
        for (int y = 0; y < h; y++) {
            const float v = 1.0f - (y + 0.5f) / h;
            if (v > top)
                continue;
            const float half = s.trunkRadius * 1.6f * (1.2f - 0.4f * v / std::max(top, 0.01f));
            for (int x = 0; x < width; x++) {
                const float u = ((x + 0.5f) / width) * 2 - 1;
                if (std::fabs(u) < half) {
                    float c[3];
                    BarkColour(s, x * 4, y, seed + 3, c);
                    Blend(img, x0 + x, y, c[0], c[1], c[2], 1.0f);
                }
            }
        }
    }
    const int blobs = width * h / 12;
    for (int i = 0; i < blobs; i++) {
        const float u = Lattice(i, 1, seed) * 2 - 1, v = Lattice(i, 2, seed);
        if (!s.shape(u, v))
            continue;
        const float r = (3.0f + 4.0f * Lattice(i, 3, seed)) * width / 128.0f;
        const float shade = 0.6f + 0.6f * v + 0.25f * (Lattice(i, 4, seed) - 0.5f);
        const float cx = x0 + (u + 1) * 0.5f * width, cy = (1 - v) * h;
        for (int y = (int)(cy - r - 1); y <= (int)(cy + r + 1); y++)
            for (int x = (int)(cx - r - 1); x <= (int)(cx + r + 1); x++) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
                if (d >= 1 || x < x0 || x >= x0 + width)
                    continue;
                const float lit = shade * (1.1f - 0.35f * d);
                Blend(img, x, y, s.leaf[0] * lit, s.leaf[1] * lit, s.leaf[2] * lit, d < 0.7f ? 1.0f : (1 - d) / 0.3f);
            }
    }
}

// Grass and flower tufts for the grass atlas, four columns.
void PaintTuft(Image& img, int x0, int width, int kind, uint32_t seed)
{
    const int h = img.h;
    const int blades = kind == 3 ? 10 : 26;
    for (int i = 0; i < blades; i++) {
        const float base = x0 + width * (0.15f + 0.7f * Lattice(i, 5, seed + kind));
        const float lean = (Lattice(i, 6, seed + kind) - 0.5f) * width * 0.5f;
        const float tall = h * (0.45f + 0.5f * Lattice(i, 7, seed + kind));
        const float g = 0.75f + 0.4f * Lattice(i, 8, seed + kind);
        float col[3] = {0.30f * g, 0.50f * g, 0.16f * g};
        if (kind == 1) {  // dry grass
            col[0] = 0.55f * g;
            col[1] = 0.52f * g;
            col[2] = 0.25f * g;
        }
        for (int y = 0; y < (int)tall; y++) {
            const float t = y / tall;
            const float x = base + lean * t * t;
            const float half = 1.4f * (1 - t) + 0.3f;
            for (int dx = -2; dx <= 2; dx++) {
                const float a = std::max(0.0f, 1.0f - std::fabs((float)dx) / (half + 0.5f));
                Blend(img, (int)x + dx, h - 1 - y, col[0] * (0.7f + 0.4f * t), col[1] * (0.7f + 0.4f * t), col[2], a);
            }
        }
        if (kind >= 2 && i % 3 == 0) {  // flowers or a fern tip
            const float fx = base + lean, fy = h - tall;
            const float fc[3] = {kind == 2 ? 0.95f : 0.85f, kind == 2 ? 0.85f : 0.35f, kind == 2 ? 0.25f : 0.60f};
            for (int y = -2; y <= 2; y++)
                for (int x = -2; x <= 2; x++)
                    if (x * x + y * y <= 4)
                        Blend(img, (int)fx + x, (int)fy + y, fc[0], fc[1], fc[2], 1.0f);
        }
    }
}

// ---- models ----

using Mesh = contentgen::MeshData;




void Trunk(Mesh& m, int sides, float top, float radius, float bend)
{
    const int rings = 4;
    for (int k = 0; k < rings; k++) {
        const float y0 = top * k / rings, y1 = top * (k + 1) / rings;
        const float r0 = radius * (1 - 0.5f * k / rings), r1 = radius * (1 - 0.5f * (k + 1) / rings);
        const float o0 = bend * (y0 / top) * (y0 / top), o1 = bend * (y1 / top) * (y1 / top);
        for (int i = 0; i < sides; i++) {
            const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
            auto v = [&](float a, float y, float r, float o, float u, float t) {
                return m.AddVertex(r * std::sin(a) + o, y, r * std::cos(a), std::sin(a), 0, std::cos(a), u, t);
            };
            const uint32_t p00 = v(a0, y0, r0, o0, (float)i / sides, 1 - y0 / top);
            const uint32_t p10 = v(a1, y0, r0, o0, (float)(i + 1) / sides, 1 - y0 / top);
            const uint32_t p01 = v(a0, y1, r1, o1, (float)i / sides, 1 - y1 / top);
            const uint32_t p11 = v(a1, y1, r1, o1, (float)(i + 1) / sides, 1 - y1 / top);
            m.AddTriangle(0, p00, p10, p11);
            m.AddTriangle(0, p00, p11, p01);
        }
    }
}

// One vertical leaf card through the axis at angle a, from y0 to y1, half
// width w; the leaves texture maps across it (v 1 at the foot).
void Card(Mesh& m, float a, float y0, float y1, float w, float ox)
{
    const float cx = std::cos(a), cz = -std::sin(a), nx = std::sin(a), nz = std::cos(a);
    const uint32_t p0 = m.AddVertex(ox - cx * w, y0, -cz * w, nx, 0.3f, nz, 0, 1);
    const uint32_t p1 = m.AddVertex(ox + cx * w, y0, cz * w, nx, 0.3f, nz, 1, 1);
    const uint32_t p2 = m.AddVertex(ox + cx * w, y1, cz * w, nx, 0.3f, nz, 1, 0);
    const uint32_t p3 = m.AddVertex(ox - cx * w, y1, -cz * w, nx, 0.3f, nz, 0, 0);
    m.AddTriangle(1, p0, p1, p2);
    m.AddTriangle(1, p0, p2, p3);
}

Mesh TreeMesh(int species, bool lod)
{
    const Species& s = kSpecies[species];
    Mesh m;
    Trunk(m, lod ? 4 : 7, s.trunkTop, s.trunkRadius, 0.0f);
    const int cards = lod ? 2 : 3;
    for (int i = 0; i < cards; i++)
        Card(m, kPi * i / cards + 0.3f, 0.0f, 3.5f, s.cardWidth, 0.0f);
    return m;
}

void ToModel(const Mesh& mesh, VEK_Ms3d_model* model, const Species& s)
{
    // Group 0 the bark with material 0, group 1 the leaves with material 1.
    contentgen::BuildTwoGroupModel(mesh, model, "bark", "leaves");
    VEK_SetMaterialName(model, 0, "bark");
    VEK_SetMaterialName(model, 1, "leaves");
    for (int i = 0; i < 2; i++) {
        VEK_ModelMaterial& mat = model->materials[i];
        contentgen::SetGreyMaterial(mat, 0.5f, 0.85f, 0.05f, 2.0f);
    }
    const std::string base = s.name;
    VEK_SetMaterialTextureName(model, 0, 0, (base + "_bark.png").c_str());
    VEK_SetMaterialTextureName(model, 1, 0, (base + "_leaves.png").c_str());
    VEK_SetMaterialComment(model, 1, "#cull #AlphaRef 0.5");
    VEK_SetModelComment(model, s.name);
    VEK_FinishModel(model);
}

std::vector<uint8_t> BarkTexture(const Species& s, int size, uint32_t seed)
{
    Image img(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float c[3];
            BarkColour(s, x, y, seed, c);
            uint8_t* p = img.at(x, y);
            for (int i = 0; i < 3; i++)
                p[i] = (uint8_t)(255.0f * c[i]);
            p[3] = 255;
        }
    return img.px;
}

bool WriteTreeModels(contentgen::Output& out)
{
    bool ok = out.MakeDir(kFolder);
    for (int i = 0; i < 4; i++) {
        const Species& s = kSpecies[i];
        const std::string base = std::string(kFolder) + s.name;
        for (int lod = 0; lod < 2; lod++) {
            VEK_Ms3d_model model;
            ToModel(TreeMesh(i, lod == 1), &model, s);
            const std::string path = out.Path(base + (lod ? "_lod0.ms3d" : ".ms3d"));
            ok = VEK_SaveMs3dFile(&model, path.c_str()) && ok;
        }
        Image leaves(128, 256);
        PaintLeaves(leaves, 0, 128, s, 100 + i, false);
        ok = contentgen::WritePng(out, base + "_leaves.png", leaves.px.data(), 128, 256, true) && ok;
        const std::vector<uint8_t> bark = BarkTexture(s, 64, 200 + i);
        ok = contentgen::WritePng(out, base + "_bark.png", bark.data(), 64, 64, false) && ok;
    }
    return ok;
}

bool WriteAtlases(contentgen::Output& out)
{
    // Four tree columns for the billboards, matching the models.
    Image trees(512, 256);
    for (int i = 0; i < 4; i++)
        PaintLeaves(trees, i * 128, 128, kSpecies[i], 100 + i, true);
    bool ok = contentgen::WriteDds(out, std::string(kFolder) + "trees.dds", trees.px.data(), 512, 256,
                                   contentgen::DxtFormat::Dxt5, true);
    // Four grass columns: green grass, dry grass, grass with flowers, ferns.
    Image bush(256, 64);
    for (int i = 0; i < 4; i++)
        PaintTuft(bush, i * 64, 64, i, 300);
    ok = contentgen::WriteDds(out, std::string(kFolder) + "bush.dds", bush.px.data(), 256, 64,
                              contentgen::DxtFormat::Dxt5, true) && ok;
    return ok;
}

// ---- the island's heights, normal map and vegetation mask ----

const int kMap = 1024;
const float kExtent = 25000.0f;

// The heights of the terrain model the generator wrote, gathered on its
// 100-unit vertex grid and sampled bilinearly at the map's pixels; false when
// it is not there (then the mask follows our own island). Only vertices on
// the grid count: the road's and the helipad's lie between and above it.
bool TerrainHeights(contentgen::Output& out, std::vector<float>& h)
{
    VEK_Ms3d_model terrain;
    const std::string path = out.Path("models/map/orvik2_teren.g3d");
    if (!VEK_LoadModelBinary(&terrain, path.c_str(), 1) || terrain.vertexCount == 0)
        return false;
    const int n = 251;
    const float step = kExtent / (n - 1);
    std::vector<float> g((size_t)n * n, -1.0e9f);
    for (uint32_t i = 0; i < terrain.vertexCount; i++) {
        const float* p = terrain.vertices[i].position;
        const int x = (int)std::lround(p[0] / step), z = (int)std::lround(p[2] / step);
        if (x < 0 || z < 0 || x >= n || z >= n)
            continue;
        if (std::fabs(p[0] - x * step) > 0.5f || std::fabs(p[2] - z * step) > 0.5f)
            continue;
        float& cell = g[(size_t)z * n + x];
        if (cell < -1.0e8f)
            cell = p[1];
    }
    // Points no vertex fell on take their neighbours' mean.
    for (int pass = 0; pass < 32; pass++) {
        bool missing = false;
        std::vector<float> next = g;
        for (int z = 0; z < n; z++)
            for (int x = 0; x < n; x++) {
                if (g[(size_t)z * n + x] > -1.0e8f)
                    continue;
                float sum = 0;
                int k = 0;
                for (int dz = -1; dz <= 1; dz++)
                    for (int dx = -1; dx <= 1; dx++) {
                        const int xx = x + dx, zz = z + dz;
                        if (xx >= 0 && zz >= 0 && xx < n && zz < n && g[(size_t)zz * n + xx] > -1.0e8f) {
                            sum += g[(size_t)zz * n + xx];
                            k++;
                        }
                    }
                if (k)
                    next[(size_t)z * n + x] = sum / k;
                else
                    missing = true;
            }
        g.swap(next);
        if (!missing)
            break;
    }
    for (float& v : g)
        if (v < -1.0e8f)
            v = -20.0f;
    h.assign((size_t)kMap * kMap, 0.0f);
    for (int z = 0; z < kMap; z++)
        for (int x = 0; x < kMap; x++) {
            const float fx = (x + 0.5f) * (kExtent / kMap) / step, fz = (z + 0.5f) * (kExtent / kMap) / step;
            const int ix = std::min(n - 2, (int)fx), iz = std::min(n - 2, (int)fz);
            const float dx = fx - ix, dz = fz - iz;
            const float a = g[(size_t)iz * n + ix], b = g[(size_t)iz * n + ix + 1];
            const float c = g[(size_t)(iz + 1) * n + ix], d = g[(size_t)(iz + 1) * n + ix + 1];
            h[(size_t)z * kMap + x] = (a + (b - a) * dx) + ((c + (d - c) * dx) - (a + (b - a) * dx)) * dz;
        }
    return true;
}

// Our own island when the terrain model is not there: a ridge across a
// rounded coast.
void FallbackHeights(std::vector<float>& h)
{
    h.assign((size_t)kMap * kMap, 0.0f);
    for (int z = 0; z < kMap; z++)
        for (int x = 0; x < kMap; x++) {
            const float u = (x + 0.5f) / kMap - 0.5f, v = (z + 0.5f) / kMap - 0.5f;
            const float r = std::sqrt(u * u + v * v) + 0.08f * (Fbm(u * 6, v * 6, 11, 4) - 0.5f);
            const float land = std::max(0.0f, std::min(1.0f, (0.42f - r) / 0.1f));
            const float ridge = std::exp(-std::pow((u - v * 0.4f) * 6.0f, 2.0f));
            h[(size_t)z * kMap + x] = -30.0f + land * (60.0f + 900.0f * ridge * Fbm(u * 5, v * 5, 12, 5));
        }
}

bool WriteMaps(contentgen::Output& out)
{
    std::vector<float> h;
    if (!TerrainHeights(out, h)) {
        fprintf(stderr, "vegetation: no terrain model yet, the mask follows a stand-in island\n");
        FallbackHeights(h);
    }
    const float pixel = kExtent / kMap;
    auto H = [&](int x, int z) {
        x = std::max(0, std::min(kMap - 1, x));
        z = std::max(0, std::min(kMap - 1, z));
        return h[(size_t)z * kMap + x];
    };
    // Normal map by a Sobel filter over the heights; rows follow z (row 0 at
    // z = 0), red x, green z, blue up.
    std::vector<uint8_t> normal((size_t)kMap * kMap * 4);
    // Mask: the image's last row is the grid's row 0; red above 150 marks
    // forest, green meadow, blue water.
    std::vector<uint8_t> mask((size_t)kMap * kMap * 4);
    for (int z = 0; z < kMap; z++)
        for (int x = 0; x < kMap; x++) {
            const float gx = (H(x + 1, z - 1) + 2 * H(x + 1, z) + H(x + 1, z + 1)) -
                             (H(x - 1, z - 1) + 2 * H(x - 1, z) + H(x - 1, z + 1));
            const float gz = (H(x - 1, z + 1) + 2 * H(x, z + 1) + H(x + 1, z + 1)) -
                             (H(x - 1, z - 1) + 2 * H(x, z - 1) + H(x + 1, z - 1));
            float n[3] = {-gx / (8 * pixel), 1.0f, -gz / (8 * pixel)};
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (float& c : n) c /= len;
            uint8_t* p = &normal[((size_t)z * kMap + x) * 4];
            p[0] = (uint8_t)(127.5f + 127.5f * n[0]);
            p[1] = (uint8_t)(127.5f + 127.5f * n[2]);
            p[2] = (uint8_t)(127.5f + 127.5f * n[1]);
            p[3] = 255;

            // Forests on the lower slopes and in the valleys, in patches;
            // none on the beach, on steep rock or above the tree line.
            const float height = H(x, z);
            const float steep = n[1];  // cos of the slope
            const float patches = Fbm(x * 0.02f, z * 0.02f, 31, 5);
            const float lowland = 1.0f - std::max(0.0f, std::min(1.0f, (height - 150.0f) / 450.0f));
            const bool forest = height > 14.0f && height < 600.0f && steep > 0.88f && patches + 0.25f * lowland > 0.72f;
            const bool meadow = !forest && height > 8.0f && height < 700.0f && steep > 0.85f;
            uint8_t* m = &mask[((size_t)(kMap - 1 - z) * kMap + x) * 4];
            m[0] = forest ? 220 : 40;
            m[1] = meadow ? 200 : (forest ? 120 : 30);
            m[2] = height <= 0.0f ? 200 : 30;
            m[3] = 255;
        }
    bool ok = out.MakeDir("models/map");
    ok = contentgen::WritePng(out, "models/map/heightmap_NRM.png", normal.data(), kMap, kMap, false) && ok;
    ok = contentgen::WritePng(out, "models/map/addtex.png", mask.data(), kMap, kMap, false) && ok;
    // The level caches were derived from the old terrain and mask.
    for (const char* cache : {"data/trees.data", "data/grass.data", "data/veg.data"})
        std::remove(out.Path(cache).c_str());
    return ok;
}

bool WriteVegetation(contentgen::Output& out)
{
    bool ok = WriteTreeModels(out);
    ok = WriteAtlases(out) && ok;
    ok = WriteMaps(out) && ok;
    return ok;
}

}  // namespace

// After the terrain step, whose model the maps follow.
static contentgen::Step sVegetation("vegetation", 45, WriteVegetation);
