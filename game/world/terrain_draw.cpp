#include "terrain_draw.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "frame_view.h"
#include "render_state.h"
#include "settings.h"
#include "shader_bank.h"
#include "shadow_cascade_config.h"
#include "world_programs.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "vek_grid.h"
#include "vek_shadow_cascades.h"
#include "terrain_tiles.h"
#include "vek_texture_cache.h"

TerrainDrawSet gTerrainDrawSet;
TerrainTextures gTerrainTextures;
uint32_t gTerrainBuffers[TERRAIN_BUFFER_COUNT] = {};
int32_t gFoamVertexCount = 0;

namespace {
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void Bind(int unit, uint32_t texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

bool HasMaterial(const VEK_Ms3d_model* m, int g) {
    const int mi = m->groups[g].materialIndex;
    return mi >= 0 && mi < m->materialCount;
}

// Every group from `first` with a material: its textures on unitA (first) and unitB (second).
void DrawMaterialGroups(VEK_Ms3d_model* m, int first, int unitFirst, int unitSecond) {
    if (!m) return;
    for (int g = first; g < m->groupCount; ++g) {
        if (!HasMaterial(m, g)) continue;
        const VEK_ModelMaterial& mat = m->materials[m->groups[g].materialIndex];
        Bind(unitSecond, mat.textures[1]);
        Bind(unitFirst, mat.textures[0]);
        VEK_DrawModelVao(m, g);
    }
}

void BindGroundUnits(bool withGrassDetail) {
    const TerrainTextures& t = gTerrainTextures;
    if (withGrassDetail) Bind(1, t.grassDetail);
    Bind(2, t.skyShadows);
    Bind(3, t.detail);
    Bind(15, t.detailNrm);
    Bind(7, t.detail);
    Bind(8, t.texmap2);
    Bind(9, t.grass);
    Bind(10, t.sand);
    Bind(11, t.rock);
    Bind(12, t.snow);
    Bind(13, t.grassAdd);
    Bind(14, t.occlusion);
    Bind(5, t.nrock);
    Bind(0, t.normal);
}

void DrawLod0(VEK_Ms3d_model* m) {
    if (m) VEK_DrawModelLodGeometry(m, 0);
}

// Set in eye space, where the ground's split builds clip.
void EyeClipPlane(GLenum plane, const double equation[4]) {
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glClipPlane(plane, equation);
    glPopMatrix();
    glMatrixMode((GLenum)mode);
}

// The split at the detail maps' reach in eye depth: GL_CLIP_PLANE1 keeps
// the near side, GL_CLIP_PLANE2 the far side. A metre past the reach, so
// that the far part's detail is faded out wherever its clipped edge is
// rounded. Returns that depth.
float SetDetailSplitPlanes() {
    const float reach = kGroundDetailReach + 1.0f;
    const double nearSide[4] = {0.0, 0.0, 1.0, reach};    // eye z >= -reach
    const double farSide[4] = {0.0, 0.0, -1.0, -reach};   // eye z <= -reach
    EyeClipPlane(GL_CLIP_PLANE1, nearSide);
    EyeClipPlane(GL_CLIP_PLANE2, farSide);
    return reach;
}

// The ground's tiles by their heights, each band by its own build. The
// first takes the other groups (and moves the wind scroll); the last two lie
// wholly over the sea, where the ground's alpha is 1: drawn opaque.
struct GroundBandDraw {
    GroundBand band;
    TileHeightBand heights;
    bool opaque;
};
constexpr float kLowest = -1e30f, kHighest = 1e30f;
// Below this the ground's alpha is 0 (wholly faded into the sea's plane).
constexpr float kGroundSeaFadeDepth = 1.2f;
const GroundBandDraw kGroundBands[] = {
    {GROUND_ANY_HEIGHT, {kLowest, kGroundInlandLow, kGroundInlandHigh, kHighest}, false},
    {GROUND_LOWLAND, {kLowest, kGroundInlandLow, kLowest, kGroundInlandHigh}, false},
    {GROUND_INLAND, {kGroundInlandLow, kHighest, kLowest, kGroundInlandHigh}, true},
    {GROUND_HIGHLAND, {kGroundInlandLow, kHighest, kGroundInlandHigh, kHighest}, true},
};

// Whether the alpha test drops what has the ground's alpha of 0: then the
// tiles wholly below the sea's fade draw nothing and are left out.
bool AlphaTestDropsClearGround() {
    if (!glIsEnabled(GL_ALPHA_TEST))
        return false;
    GLint func = GL_ALWAYS;
    GLfloat ref = 0.0f;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    return (func == GL_GREATER && ref >= 0.0f) || (func == GL_GEQUAL && ref > 0.0f);
}

// One part of the ground, band by band.
void DrawGroundPart(VEK_Ms3d_model* m, float shadowStrength, GroundReach reach, float nearest, float farthest,
                    bool dropClear) {
    const bool blend = glIsEnabled(GL_BLEND), alphaTest = glIsEnabled(GL_ALPHA_TEST);
    for (const GroundBandDraw& b : kGroundBands) {
        TileHeightBand heights = b.heights;
        if (b.band == GROUND_LOWLAND && dropClear)
            heights.highFrom = -kGroundSeaFadeDepth;
        if (b.opaque) {
            glDisable(GL_BLEND);
            glDisable(GL_ALPHA_TEST);
        }
        UseTerrainnewShaderPart(shadowStrength, reach, b.band, nearest, farthest);
        DrawTerrainMeshInBand(m, nearest, farthest, heights, b.band == GROUND_ANY_HEIGHT);
        if (b.opaque) {
            if (blend) glEnable(GL_BLEND);
            if (alphaTest) glEnable(GL_ALPHA_TEST);
        }
    }
}

// The ground in parts split by clip planes in eye depth: just beyond the
// detail maps' reach, the far part by the builds without them; for a
// shadowed ground the far part is cut again where the cascades' far
// distances lie and just beyond the shadows' reach, the part past it drawn
// by the builds without cascades. Whole while the frame clips with a plane
// of its own (the water reflection).
void DrawGround(VEK_Ms3d_model* m, float shadowStrength) {
    if (!m || glIsEnabled(GL_CLIP_PLANE0)) {
        UseTerrainnewShader(shadowStrength);
        DrawTerrainMesh(m);
        return;
    }
    const float reach = SetDetailSplitPlanes();
    const float shadowEnd = GroundShadowEnd(shadowStrength);
    const bool dropClear = AlphaTestDropsClearGround();
    glEnable(GL_CLIP_PLANE1);
    DrawGroundPart(m, shadowStrength, GROUND_NEAR, 0.0f, reach, dropClear);
    glDisable(GL_CLIP_PLANE1);
    glEnable(GL_CLIP_PLANE2);
    if (shadowEnd <= 0.0f) {
        DrawGroundPart(m, shadowStrength, GROUND_FAR, reach, 1e30f, dropClear);
        glDisable(GL_CLIP_PLANE2);
        return;
    }
    // Up to the shadows' reach in pieces between two planes, cut where each
    // piece picks at most two cascades.
    float edges[5] = {reach};
    int n = 1;
    if (shadowEnd > reach) {
        float fars[4];
        const int count = std::min(std::max((int)VEK_SHADOW_CASCADE_COUNT, 0), 4);
        for (int i = 0; i < count; ++i) fars[i] = VEK_SHADOW_CASCADES[i].farDistance;
        n += GroundShadowSplits(reach, shadowEnd, fars, count, edges + 1);
        edges[n++] = shadowEnd;
    }
    glEnable(GL_CLIP_PLANE3);
    for (int k = 0; k + 1 < n; ++k) {
        const double nearer[4] = {0.0, 0.0, -1.0, -edges[k]};   // eye z <= -edges[k]
        const double farther[4] = {0.0, 0.0, 1.0, edges[k + 1]};  // eye z >= -edges[k + 1]
        EyeClipPlane(GL_CLIP_PLANE2, nearer);
        EyeClipPlane(GL_CLIP_PLANE3, farther);
        DrawGroundPart(m, shadowStrength, GROUND_FAR, edges[k], edges[k + 1], dropClear);
    }
    glDisable(GL_CLIP_PLANE3);
    const double beyond[4] = {0.0, 0.0, -1.0, -edges[n - 1]};  // eye z <= -shadowEnd (or the reach)
    EyeClipPlane(GL_CLIP_PLANE2, beyond);
    DrawGroundPart(m, shadowStrength, GROUND_BEYOND_SHADOWS, edges[n - 1], 1e30f, dropClear);
    glDisable(GL_CLIP_PLANE2);
}
}  // namespace

void StoreModelMatrixTransposed(const float m[16]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) gModelMatrixTransposed[r * 4 + c] = m[c * 4 + r];
}

void LoadTerrainTextures() {
    TerrainTextures& t = gTerrainTextures;
    t.texmap2 = VEK_LoadTexture("models/map/terrain/texmap2.dds");
    t.grass = VEK_LoadTexture("models/map/terrain/grass.dds");
    t.grassDetail = VEK_LoadTexture("models/map/terrain/grassdetail.dds");
    t.grassAdd = VEK_LoadTexture("models/map/terrain/grassadd.dds");
    t.sand = VEK_LoadTexture("models/map/terrain/sand.dds");
    t.rock = VEK_LoadTexture("models/map/terrain/rock.dds");
    t.nrock = VEK_LoadTexture("models/map/terrain/nrock.dds");
    t.snow = VEK_LoadTexture("models/map/terrain/snow.dds");
    t.occlusion = VEK_LoadTexture("models/map/terrain/occlusionmap.dds");
    t.detail = VEK_LoadTexture("models/map/detail.png");
    t.detailNrm = VEK_LoadTexture("models/map/detail_NRM.png");
    t.normal = VEK_LoadTexture("models/map/heightmap_NRM.png");
    t.skyShadows = VEK_LoadTexture("gfx/sky/shadows.dds");
    t.env = VEK_LoadTexture("gfx/env.dds");
    t.env4 = VEK_LoadTexture("gfx/env4.dds");
    t.wet = VEK_LoadTexture("gfx/wet.png");
    t.noise = VEK_LoadTexture("gfx/noise.dds");
    t.disp = VEK_LoadTexture("gfx/disp.png");
    t.black = VEK_LoadTexture("gfx/black.png");
    t.lava = VEK_LoadTexture("gfx/lava.png");
    t.lava2Tga = VEK_LoadTexture("gfx/lava2.tga");
    t.lava2Png = VEK_LoadTexture("gfx/lava2.png");
}

void CreateTerrainBuffers() {
    for (uint32_t& b : gTerrainBuffers) glGenBuffers(1, &b);
}

void DeleteTerrainBuffers() {
    for (uint32_t& b : gTerrainBuffers) {
        glDeleteBuffers(1, &b);
        b = 0;
    }
    gFoamVertexCount = 0;
}

void BuildFoamVertices(const VEK_TerrainData& grid, float* out, int32_t* count) {
    int32_t n = 0;
    const int cols = grid.columns, rows = grid.rows;
    if (grid.cells && rows > 7) {
        for (int xi = 7; xi < cols; xi += 5) {
            const int a = xi - 5;
            for (int zi = 2; zi + 5 < rows; zi += 5) {
                const float w = (zi == 2 || zi > rows - 7) ? 1.0f : 0.0f;
                const TerrainCell& pa = grid.cells[a][zi];
                float* v = out + n * 4;
                v[0] = pa.x, v[1] = pa.height, v[2] = pa.z, v[3] = w;
                v[4] = grid.cells[xi][zi].x, v[5] = grid.cells[xi][zi + 5].height, v[6] = grid.cells[a][zi + 5].z;
                v[7] = w;
                n += 2;
            }
        }
    }
    *count = n;
}

void BuildFoamMesh() {
    const size_t bytes = static_cast<size_t>(gTerrain.columns > 0 ? gTerrain.columns : 0) *
                         static_cast<size_t>(gTerrain.rows > 0 ? gTerrain.rows : 0) * 32;
    std::vector<float> scratch(bytes / sizeof(float) + 8);
    BuildFoamVertices(gTerrain, scratch.data(), &gFoamVertexCount);
    const GLsizeiptr size = static_cast<GLsizeiptr>(gFoamVertexCount) * 16;
    glBindBuffer(GL_ARRAY_BUFFER, gTerrainBuffers[TERRAIN_FOAM_BUFFER]);
    glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_STATIC_DRAW);
    glBufferData(GL_ARRAY_BUFFER, size, scratch.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawFoamMesh() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, gTerrainBuffers[TERRAIN_FOAM_BUFFER]);
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, gFoamVertexCount);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawTerrain() {
    const TerrainDrawSet& set = gTerrainDrawSet;
    const TerrainTextures& t = gTerrainTextures;
    // This frame's cascade strength: 0 when no cascades were drawn.
    const float shadowStrength = gShadowCascadeConfig.strength;
    BindGroundUnits(true);
    DrawGround(set.terrain, shadowStrength);
    if (set.timedEvents) {
        DrawLod0(set.lava);
        Bind(2, t.lava2Png);
        Bind(1, t.lava2Tga);
        Bind(0, t.lava);
        UseLavaShader();
        glPolygonOffset(-2.0f, -5.0f);
    }
    DrawLod0(set.lava);
    glPolygonOffset(-2.0f, -5.0f);

    Bind(11, gGraphicsLevel == 0 || !t.wetReflection ? t.env4 : t.wetReflection);
    Bind(10, t.wet);
    Bind(5, t.noise);
    Bind(3, t.skyShadows);
    Bind(2, t.env);
    Bind(7, t.disp);
    // Roads and pads have no lit windows; the unit still holds whatever the
    // last pass left there, which would glow at night.
    Bind(9, t.black);
    StoreModelMatrixTransposed(kIdentity);
    UseBuildingShader(kIdentity, 1.0f, false, 0.0f);
    glUniformMatrix4fv(gBuildingLocModelview, 1, GL_FALSE, kIdentity);
    glUniform1f(gBuildingLocAlphazero, 0.0f);
    DrawMaterialGroups(set.terrain, 1, 0, 1);
    glUniform1f(gBuildingLocAlphazero, 1.0f);
    DrawMaterialGroups(set.barriers, 0, 0, 1);
    glUniform1f(gBuildingLocAlphazero, 0.0f);

    Bind(2, t.skyShadows);
    Bind(3, t.detail);
    Bind(7, t.detail);
    Bind(10, t.sand);
    Bind(11, t.rock);
    Bind(0, t.normal);
    UseFieldsShader(shadowStrength);
    DrawMaterialGroups(set.fields, 0, 5, 7);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glPolygonOffset(0.0f, 0.0f);
    glActiveTexture(GL_TEXTURE0);
}

void DrawTerrainNormalDepth() {
    const TerrainDrawSet& set = gTerrainDrawSet;
    Bind(0, gTerrainTextures.black);
    StoreModelMatrixTransposed(kIdentity);
    UseBuildingNormaldepthAlphaShader();
    glUniformMatrix4fv(gBuildingNormaldepthAlphaLocModelview, 1, GL_FALSE, gModelMatrixTransposed);
    if (set.terrain && set.terrain->groupCount > 1 && HasMaterial(set.terrain, 1)) VEK_DrawModelVao(set.terrain, 1);
    if (set.barriers) {
        for (int g = 0; g < set.barriers->groupCount; ++g) {
            if (!HasMaterial(set.barriers, g)) continue;
            glBindTexture(GL_TEXTURE_2D, set.barriers->materials[set.barriers->groups[g].materialIndex].textures[0]);
            VEK_DrawModelVao(set.barriers, g);
        }
    }
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawTerrainNormals() {
    glBindTexture(GL_TEXTURE_2D, gTerrainTextures.normal);
    DrawTerrainMesh(gTerrainDrawSet.terrain);
    DrawLod0(gTerrainDrawSet.lava);
}

void DrawTerrainDepth() {
    UseTerrainblackShader();
    DrawTerrainMesh(gTerrainDrawSet.terrain);
    DrawLod0(gTerrainDrawSet.lava);
    glUseProgram(0);
}

void DrawTerrainDepthFirst() {
    PushDepthOnlyState(GL_TRANSFORM_BIT);
    // Behind the ground's own depth (drawn with offset -1, -2), so that the
    // ground passes over it whatever the rounding of either transform and of
    // the edge clipped below.
    glPolygonOffset(2.0f, 16.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The ground alone and only above the sea, with a margin for the rounding
    // of an edge clipped there: below the sea's level the ground fades into
    // the sea's plane, which must be drawn behind it; the surfaces built into
    // the ground may let it show through.
    const double aboveSea[4] = {0.0, 1.0, 0.0, -0.25};
    glClipPlane(GL_CLIP_PLANE0, aboveSea);
    glEnable(GL_CLIP_PLANE0);
    // Tiles wholly under that plane would be clipped away whole.
    DrawTerrainGround(gTerrainDrawSet.terrain, 0.25f);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopAttrib();
}

namespace {
bool sSeaBottomAllSand = false;
}

void NoteSeaBottom() {
    sSeaBottomAllSand = SeaBottomAllSand(gTerrainDrawSet.bottom);
}

bool SeaBottomAllSand(const VEK_Ms3d_model* bottom) {
    const uint32_t count = bottom ? VEK_GetVertexCount(bottom) : 0;
    if (count == 0) return false;
    for (uint32_t i = 0; i < count; ++i) {
        float p[3];
        VEK_GetVertexPosition(bottom, i, p);
        // The ground program's sand covers all below 0.5; a margin for the
        // rounding of the height interpolated across a triangle.
        if (!(p[1] <= 0.45f)) return false;
    }
    return true;
}

// In two parts at the detail maps' reach, as the ground: the far part by the
// build without them. Whole while the frame clips with a plane of its own.
void DrawSeaBottom() {
    BindGroundUnits(false);
    VEK_Ms3d_model* m = gTerrainDrawSet.bottom;
    if (!m || glIsEnabled(GL_CLIP_PLANE0)) {
        UseTerrainlowShaderPart(GROUND_WHOLE, sSeaBottomAllSand);
        DrawLod0(m);
    } else {
        SetDetailSplitPlanes();
        glEnable(GL_CLIP_PLANE1);
        UseTerrainlowShaderPart(GROUND_NEAR, sSeaBottomAllSand);
        DrawLod0(m);
        glDisable(GL_CLIP_PLANE1);
        glEnable(GL_CLIP_PLANE2);
        UseTerrainlowShaderPart(GROUND_FAR, sSeaBottomAllSand);
        DrawLod0(m);
        glDisable(GL_CLIP_PLANE2);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

void DrawTerrainGridPoints(const VEK_TerrainData* grid) {
    if (!grid || !grid->cells || grid->columns <= 0 || grid->rows <= 0) return;
    glBegin(GL_POINTS);
    for (int c = 0; c < grid->columns; ++c)
        for (int r = 0; r < grid->rows; ++r) {
            const TerrainCell& cell = grid->cells[c][r];
            glVertex3f(cell.x, cell.height + 0.01f, cell.z);
        }
    glEnd();
}

void DrawGridCells(const VEK_Grid* grid, float x, float z, float range) {
    int32_t i0, j0, i1, j1;
    VEK_GetGridCellRange(grid, x, z, range, &i0, &j0, &i1, &j1);
    const float sx = VEK_GetGridCellSizeX(grid), sz = VEK_GetGridCellSizeZ(grid);
    for (int32_t i = i0; i < i1; ++i)
        for (int32_t j = j0; j < j1; ++j) {
            const float x0 = i * sx, x1 = i * sx + sx, z0 = j * sz, z1 = j * sz + sz;
            glBegin(GL_LINE_LOOP);
            glVertex3f(x0, 0.0f, z1);
            glVertex3f(x0, 0.0f, z0);
            glVertex3f(x1, 0.0f, z0);
            glVertex3f(x1, 0.0f, z1);
            glEnd();
            if (VEK_GetGridItemCount(VEK_GetGridCellUnchecked(grid, i, j)) != 0)
                continue;
            glBegin(GL_LINES);
            glVertex3f(x0, 0.0f, z0);
            glVertex3f(x1, 0.0f, z1);
            glVertex3f(x1, 0.0f, z0);
            glVertex3f(x0, 0.0f, z1);
            glEnd();
        }
}

void DrawDebugSectorViews(float cameraX, float cameraZ) {
    const bool sector = gDebugSectorView == 1 && gDebugSector && gDebugSector->grid;
    const bool points = gDebugTerrainData == 1;
    if (!sector && !points)
        return;
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (points) {
        glPointSize(2.0f);
        DrawTerrainGridPoints(&gTerrain);
        glPointSize(1.0f);
    }
    if (sector)
        DrawGridCells(gDebugSector->grid, cameraX, cameraZ, gDebugSector->range);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
}
