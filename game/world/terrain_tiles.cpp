#include "terrain_tiles.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "vek_glutil.h"

TerrainTiles gTerrainTiles;

namespace {

// FNV-1a over whole words.
struct WordHash {
    uint64_t h = 1469598103934665603u;
    void Mix(uint64_t v) { h = (h ^ v) * 1099511628211u; }
    void MixFloats(const float* f, int n)
    {
        for (int i = 0; i < n; ++i) {
            uint32_t bits;
            std::memcpy(&bits, f + i, 4);
            Mix(bits);
        }
    }
};

// A corner's attributes as the model's draw preparation wrote them (the
// tangents aside, which no ground program reads).
struct CornerKey {
    uint32_t vertex;
    float normal[3];
    float uv[4];
    bool operator==(const CornerKey& o) const
    {
        return vertex == o.vertex && std::memcmp(normal, o.normal, sizeof normal) == 0 &&
               std::memcmp(uv, o.uv, sizeof uv) == 0;
    }
};

struct CornerHash {
    size_t operator()(const CornerKey& k) const
    {
        WordHash h;
        h.Mix(k.vertex);
        h.MixFloats(k.normal, 3);
        h.MixFloats(k.uv, 4);
        return (size_t)h.h;
    }
};

bool Ready(const VEK_Ms3d_model* m)
{
    return m && m->useVbo == 1 && m->geometryState == 2 && m->groups && m->groupCount > 0 && m->busy.load() == 0;
}

// Indices [first, first + count) of the bound group.
void DrawIndices(uint32_t first, uint32_t count)
{
    glDrawElements(VEK_MODEL_PRIMITIVE_MODE, (GLsizei)count, GL_UNSIGNED_INT,
                   (const void*)(uintptr_t)(first * sizeof(uint32_t)));
}

// What the tiles were made from: counts and a sample of vertex positions, so
// that a mesh loaded in the place of another is never drawn by its tiles.
uint64_t MeshPrint(const VEK_Ms3d_model* m)
{
    WordHash h;
    h.Mix(m->vertexCount);
    h.Mix(m->triangleCount);
    h.Mix(m->groups[0].triangleCount);
    h.Mix(m->groups[0].cornerCount);
    const uint32_t step = std::max<uint32_t>(1, m->vertexCount / 61);
    for (uint32_t i = 0; m->vertices && i < m->vertexCount; i += step)
        h.MixFloats(m->vertices[i].position, 3);
    return h.h;
}

// Makes the tiles of a mesh and their index buffer (none when it cannot).
bool MakeTiles(VEK_Ms3d_model* m)
{
    ForgetTerrainTiles();
    const VEK_ModelGroup& g = m->groups[0];
    std::vector<uint32_t> indices;
    std::vector<TerrainTile> tiles;
    if (!g.vao || !BuildTerrainTiles(m, &indices, &tiles) || indices.size() != g.cornerCount)
        return false;
    GLuint buffer = 0;
    glBindVertexArray(0);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gTerrainTiles.indexBuffer = buffer;
    gTerrainTiles.tiles = std::move(tiles);
    return true;
}

}  // namespace

bool BuildTerrainTiles(const VEK_Ms3d_model* m, std::vector<uint32_t>* indices, std::vector<TerrainTile>* tiles)
{
    indices->clear();
    tiles->clear();
    if (!m || !m->groups || m->groupCount == 0 || !m->triangles || !m->vertices)
        return false;
    const VEK_ModelGroup& g = m->groups[0];
    if (g.triangleCount == 0 || !g.triangleIndices)
        return false;
    // Corner k of the group is corner 2 - k % 3 of its k / 3-th triangle (the
    // draw preparation reverses each triangle's corners).
    auto triangle = [&](uint32_t i) -> const VEK_ModelTriangle* {
        const uint32_t ti = g.triangleIndices[i];
        return ti < m->triangleCount ? &m->triangles[ti] : nullptr;
    };
    for (uint32_t i = 0; i < g.triangleCount; ++i) {
        const VEK_ModelTriangle* t = triangle(i);
        if (!t)
            return false;
        for (int c = 0; c < 3; ++c)
            if (t->vertexIndices[c] >= m->vertexCount)
                return false;
    }
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (uint32_t i = 0; i < g.triangleCount; ++i) {
        const VEK_ModelTriangle* t = triangle(i);
        for (int c = 0; c < 3; ++c) {
            const float* p = m->vertices[t->vertexIndices[c]].position;
            lo[0] = std::min(lo[0], p[0]), hi[0] = std::max(hi[0], p[0]);
            lo[1] = std::min(lo[1], p[2]), hi[1] = std::max(hi[1], p[2]);
        }
    }
    const int side = TERRAIN_TILE_SIDE;
    const float sizeX = std::max(hi[0] - lo[0], 1e-3f) / side, sizeZ = std::max(hi[1] - lo[1], 1e-3f) / side;
    std::vector<std::vector<uint32_t>> byTile((size_t)side * side);  // triangles of each tile
    for (uint32_t i = 0; i < g.triangleCount; ++i) {
        const VEK_ModelTriangle* t = triangle(i);
        float cx = 0.0f, cz = 0.0f;
        for (int c = 0; c < 3; ++c) {
            cx += m->vertices[t->vertexIndices[c]].position[0] / 3.0f;
            cz += m->vertices[t->vertexIndices[c]].position[2] / 3.0f;
        }
        const int tx = std::min(side - 1, std::max(0, (int)((cx - lo[0]) / sizeX)));
        const int tz = std::min(side - 1, std::max(0, (int)((cz - lo[1]) / sizeZ)));
        byTile[(size_t)tz * side + tx].push_back(i);
    }
    std::unordered_map<CornerKey, uint32_t, CornerHash> shared;
    shared.reserve((size_t)g.triangleCount);
    indices->reserve((size_t)g.triangleCount * 3);
    for (const std::vector<uint32_t>& triangles : byTile) {
        if (triangles.empty())
            continue;
        TerrainTile tile = {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}, (uint32_t)indices->size(), 0};
        for (uint32_t i : triangles) {
            const VEK_ModelTriangle* t = triangle(i);
            for (int j = 0; j < 3; ++j) {
                const int c = 2 - j;
                CornerKey key = {};
                key.vertex = t->vertexIndices[c];
                std::memcpy(key.normal, t->normals[c], sizeof key.normal);
                key.uv[0] = t->s[c], key.uv[1] = t->t[c], key.uv[2] = t->s2[c], key.uv[3] = t->t2[c];
                const uint32_t k = i * 3 + (uint32_t)j;
                indices->push_back(shared.emplace(key, k).first->second);
                const float* p = m->vertices[key.vertex].position;
                for (int a = 0; a < 3; ++a) {
                    tile.min[a] = std::min(tile.min[a], p[a]);
                    tile.max[a] = std::max(tile.max[a], p[a]);
                }
            }
        }
        tile.count = (uint32_t)indices->size() - tile.first;
        tiles->push_back(tile);
    }
    return true;
}

namespace {

// Eye depths a draw keeps (every tile when `all`), and tile heights.
struct DepthRange {
    bool all = true;
    float nearest = 0.0f, farthest = 0.0f;
    const TileHeightBand* band = nullptr;  // every height when not set
};

bool TileHeightsFit(const TerrainTile& t, const DepthRange& range)
{
    const TileHeightBand* b = range.band;
    return !b || (t.min[1] >= b->lowFrom && t.min[1] < b->lowTo && t.max[1] > b->highFrom && t.max[1] <= b->highTo);
}

// Whether the box reaches into the eye depths (the depth along the view, -z
// in eye space, of the model-view `mv`).
bool BoxInDepths(const float mv[16], const TerrainTile& t, const DepthRange& range)
{
    if (range.all)
        return true;
    float lo = -mv[14], hi = -mv[14];
    for (int a = 0; a < 3; ++a) {
        const float k = -mv[2 + 4 * a];
        lo += k * (k > 0.0f ? t.min[a] : t.max[a]);
        hi += k * (k > 0.0f ? t.max[a] : t.min[a]);
    }
    return hi >= range.nearest && lo <= range.farthest;
}

// Group 0 by the tiles in view; false when the tiles cannot be had.
bool DrawGroundTiles(VEK_Ms3d_model* m, const DepthRange& range = DepthRange{})
{
    if (!m)
        return false;
    if (!Ready(m))
        return false;
    const uint64_t print = MeshPrint(m);
    if (gTerrainTiles.model != m || gTerrainTiles.print != print) {
        // Made once a mesh; a mesh that cannot be tiled is drawn whole.
        MakeTiles(m);
        gTerrainTiles.model = m;
        gTerrainTiles.print = print;
    }
    if (!gTerrainTiles.indexBuffer)
        return false;
    VEK_Frustum view;
    VEK_ExtractFrustum(&view);
    float mv[16] = {};
    if (!range.all)
        glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    const VEK_ModelGroup& ground = m->groups[0];
    glBindVertexArray(ground.vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gTerrainTiles.indexBuffer);
    // Neighbouring tiles in view go out as one draw.
    uint32_t first = 0, count = 0;
    for (const TerrainTile& t : gTerrainTiles.tiles) {
        if (!VEK_AabbInFrustum(&view, t.min[0], t.min[1], t.min[2], t.max[0], t.max[1], t.max[2]) ||
            !BoxInDepths(mv, t, range) || !TileHeightsFit(t, range))
            continue;
        if (count > 0 && first + count == t.first) {
            count += t.count;
            continue;
        }
        if (count > 0)
            DrawIndices(first, count);
        first = t.first, count = t.count;
    }
    if (count > 0)
        DrawIndices(first, count);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ground.indexBuffer);  // the group's own, for its other users
    glBindVertexArray(0);
    return true;
}

}  // namespace

void DrawTerrainGround(VEK_Ms3d_model* m, float above)
{
    const TileHeightBand band = {-1e30f, 1e30f, above, 1e30f};
    DepthRange range;
    range.band = &band;
    if (!DrawGroundTiles(m, range) && m)
        VEK_DrawModelVao(m, 0);
}

void DrawTerrainMesh(VEK_Ms3d_model* m)
{
    DrawTerrainMeshInDepth(m, 0.0f, -1.0f);
}

namespace {

void DrawOtherGroups(VEK_Ms3d_model* m)
{
    for (uint16_t i = 1; i < m->groupCount; ++i) {
        const VEK_ModelGroup& g = m->groups[i];
        glBindVertexArray(g.vao);
        glDrawElements(VEK_MODEL_PRIMITIVE_MODE, (GLsizei)g.cornerCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
}

void DrawInDepth(VEK_Ms3d_model* m, DepthRange range, float nearest, float farthest, bool withOtherGroups)
{
    if (!m)
        return;
    if (nearest <= farthest) {
        range.all = false;
        range.nearest = nearest, range.farthest = farthest;
    }
    if (!DrawGroundTiles(m, range)) {
        // Without tiles the mesh goes whole, once: with the draw that
        // takes the other groups.
        if (withOtherGroups)
            VEK_DrawModelLodGeometry(m, 0);
        return;
    }
    if (withOtherGroups)
        DrawOtherGroups(m);
}

}  // namespace

void DrawTerrainMeshInDepth(VEK_Ms3d_model* m, float nearest, float farthest)
{
    DrawInDepth(m, DepthRange{}, nearest, farthest, true);
}

void DrawTerrainMeshInBand(VEK_Ms3d_model* m, float nearest, float farthest, const TileHeightBand& band,
                           bool withOtherGroups)
{
    DepthRange range;
    range.band = &band;
    DrawInDepth(m, range, nearest, farthest, withOtherGroups);
}

void ForgetTerrainTiles()
{
    if (gTerrainTiles.indexBuffer)
        glDeleteBuffers(1, &gTerrainTiles.indexBuffer);
    gTerrainTiles = TerrainTiles{};
}
