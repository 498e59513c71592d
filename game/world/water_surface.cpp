/*
 * Simulates and draws the sea. A square grid of height and velocity points follows the camera. It
 * is shifted whole cells at a time as the camera moves, stirred by random impulses and ship wakes,
 * relaxed as a damped wave, and given normals. It is then packed into one triangle strip and
 * uploaded once every 3 frame units. A 6 by 6 field of flat quads at height -2 covers the sea
 * beyond. CreateWaterBuffers must run before UpdateWaterSurface can build the mesh. Both draws use
 * one texture-unit layout that differs only in units 7 and 13.
 */
#include "water_surface.h"

#include <GL/glew.h>

#include <vector>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "camera_state.h"
#include "day_lighting.h"
#include "fast_math.h"
#include "frame_rate.h"
#include "render_state.h"
#include "screen_textures.h"
#include "world_programs.h"
#include "terrain_grid.h"
#include "vek_texture_cache.h"
#include "water_particles.h"
#include "world_render_state.h"

// Indexed first along x and then along z. Only the first N rows and columns are used.
WaterGridPoint gWaterGrid[WATER_GRID_CAPACITY][WATER_GRID_CAPACITY];
WaterSurfaceState gWaterSurface;
WaterTextures gWaterTextures;

namespace {
constexpr int N = WATER_GRID_SIZE;
constexpr float kCell = kWaterCell;

// n whole cells taken out of |off|; off keeps the rest (0, cell] with its
// sign, as taking one cell at a time would leave it, but in one step for a
// jump of any size. A jump past the grid counts as N cells (nothing of the
// grid carries over); one without a finite size leaves no rest.
int TakeWholeCells(float& off) {
    const float size = std::fabs(off);
    // Offsets of at most one cell, and NaN, take nothing.
    if (!(size > kCell)) return 0;
    if (!std::isfinite(size)) {
        off = 0.0f;
        return N;
    }
    // With off at 2.5 cells: rest 0.5, cells 2, and off becomes 0.5 cell. With exactly 3 cells the
    // rest becomes one whole cell and 2 are taken, so off stays within (0, cell].
    float rest = std::fmod(size, kCell);
    if (rest == 0.0f) rest = kCell;
    const float cells = (size - rest) / kCell;
    off = off > 0 ? rest : -rest;
    return cells < static_cast<float>(N) ? static_cast<int>(cells) : N;
}

// Only height and velocity move; the normals are rebuilt from heights before the next mesh.
void CopyWave(WaterGridPoint& to, const WaterGridPoint& from) {
    to.h = from.h;
    to.v = from.v;
}
}  // namespace

void CreateWaterBuffers() {
    WaterSurfaceState& w = gWaterSurface;
    glGenBuffers(1, &w.positionBuffer);
    glGenBuffers(1, &w.normalBuffer);
    glGenBuffers(1, &w.planePositionBuffer);
    glGenBuffers(1, &w.planeTexCoordBuffer);
    // Allocated only once and zeroed, so recreating the GL buffers keeps the mesh arrays.
    if (!w.meshPositions) w.meshPositions = static_cast<float*>(std::calloc(WATER_MESH_BYTES, 1));
    if (!w.meshNormals) w.meshNormals = static_cast<float*>(std::calloc(WATER_MESH_BYTES, 1));
}

void DeleteWaterBuffers() {
    WaterSurfaceState& w = gWaterSurface;
    uint32_t names[4] = {w.positionBuffer, w.normalBuffer, w.planePositionBuffer, w.planeTexCoordBuffer};
    // Names that are 0 are ignored, and free on null does nothing, so a second call only clears
    // state.
    glDeleteBuffers(4, names);
    w.positionBuffer = w.normalBuffer = w.planePositionBuffer = w.planeTexCoordBuffer = 0;
    std::free(w.meshPositions);
    std::free(w.meshNormals);
    w.meshPositions = w.meshNormals = nullptr;
    w.meshVertexCount = 0;
}

void BuildWaterPlane() {
    const float cw = gTerrain.cellSizeX, cz = gTerrain.cellSizeZ;
    float pos[WATER_PLANE_VERTICES * 3];
    float uv[WATER_PLANE_VERTICES * 2];
    int k = 0;
    // Each square spans 500 cells, from -1000 to +2000 cells on both axes; for i = 0, x runs from
    // -1000 cw to -500 cw. The texture coordinates step 200 per square, so the texture repeats 200
    // times across each one.
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            const float x0 = -1000.0f * cw + 500.0f * cw * i, x1 = -1000.0f * cw + 500.0f * cw * (i + 1);
            const float z0 = -1000.0f * cz + 500.0f * cz * j, z1 = -1000.0f * cz + 500.0f * cz * (j + 1);
            const float corners[4][4] = {{x0, z0, 200.0f * i, 200.0f * j},
                                         {x1, z0, 200.0f * (i + 1), 200.0f * j},
                                         {x1, z1, 200.0f * (i + 1), 200.0f * (j + 1)},
                                         {x0, z1, 200.0f * i, 200.0f * (j + 1)}};
            for (const auto& c : corners) {
                pos[k * 3] = c[0];
                pos[k * 3 + 1] = -2.0f;
                pos[k * 3 + 2] = c[1];
                uv[k * 2] = c[2];
                uv[k * 2 + 1] = c[3];
                ++k;
            }
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, gWaterSurface.planePositionBuffer);
    // The first call with no data replaces the old storage before the upload.
    glBufferData(GL_ARRAY_BUFFER, sizeof(pos), nullptr, GL_STATIC_DRAW);
    glBufferData(GL_ARRAY_BUFFER, sizeof(pos), pos, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, gWaterSurface.planeTexCoordBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(uv), nullptr, GL_STATIC_DRAW);
    glBufferData(GL_ARRAY_BUFFER, sizeof(uv), uv, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ResetWaterGrid() {
    // The N by N area is reset, and the mesh origin is moved to the camera with no fraction
    // carried.
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) gWaterGrid[i][j] = WaterGridPoint{0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    gWaterSurface.mx = gCamera.x;
    gWaterSurface.mz = gCamera.z;
    gWaterSurface.offX = gWaterSurface.offZ = 0.0f;
}

void ScrollWaterGrid(float dx, float dz) {
    WaterSurfaceState& w = gWaterSurface;
    w.offX += dx;
    w.offZ += dz;
    // Only an offset past one whole cell shifts the grid. Rows 0 and N - 1 are never copied.
    if (std::fabs(w.offX) > kCell) {
        const bool forward = w.offX > 0;
        const int n = TakeWholeCells(w.offX);
        for (int j = 1; j <= N - 2; ++j) {
            if (forward) {
                // Ascending, so each source is read before it is overwritten. With n = 2, point 1
                // takes point 3, and the last n points keep their old waves. With n = N no copy
                // runs.
                for (int k = 1; k <= N - 1 - n; ++k) CopyWave(gWaterGrid[k][j], gWaterGrid[k + n][j]);
            } else {
                // Descending for the same reason; points below n keep their old waves.
                for (int k = N - 1; k >= n; --k) CopyWave(gWaterGrid[k][j], gWaterGrid[k - n][j]);
            }
        }
        // The mesh origin jumps to the camera, and the fraction of a cell left in the offset is
        // added when sampling.
        w.mx = gCamera.x;
    }
    if (std::fabs(w.offZ) > kCell) {
        const bool forward = w.offZ > 0;
        const int n = TakeWholeCells(w.offZ);
        for (int i = 1; i <= N - 2; ++i) {
            if (forward) {
                for (int k = 1; k <= N - 1 - n; ++k) CopyWave(gWaterGrid[i][k], gWaterGrid[i][k + n]);
            } else {
                for (int k = N - 1; k >= n; --k) CopyWave(gWaterGrid[i][k], gWaterGrid[i][k - n]);
            }
        }
        w.mz = gCamera.z;
    }
}

void AddWaterImpulses() {
    for (int n = 0; n < 4; ++n) {
        // i and j run from 0 to N - 9, so each 5 by 5 patch covers rows i + 2 to i + 6, at most N
        // - 3, inside the relaxed area.
        const int i = std::rand() % (N - 8);
        const int j = std::rand() % (N - 8);
        const float s = static_cast<float>(2 * (std::rand() % 2) - 1) * 0.015f;
        // The weight |4 - r - c| is 4 at the two corners (0, 0) and (4, 4), so they get ±0.06; it
        // is 0 on the diagonal where r + c = 4.
        for (int r = 0; r <= 4; ++r)
            for (int c = 0; c <= 4; ++c) gWaterGrid[i + 2 + r][j + 2 + c].v += s * static_cast<float>(std::abs(4 - r - c));
    }
}

void RelaxWaterGrid(int passes) {
    for (int p = 0; p < passes; ++p) {
        // The two outer rings are never relaxed. Updating in place means rows and columns already
        // done in this pass feed their neighbours.
        for (int r = 2; r <= N - 3; ++r) {
            for (int c = 2; c <= N - 3; ++c) {
                WaterGridPoint& pt = gWaterGrid[r][c];
                const float h = pt.h;
                float v = pt.v;
                v += (gWaterGrid[r][c + 1].h - h) * 0.04f;
                v += (gWaterGrid[r][c - 1].h - h) * 0.04f;
                v += (gWaterGrid[r + 1][c].h - h) * 0.04f;
                v += (gWaterGrid[r - 1][c].h - h) * 0.04f;
                // A raised point with h = 1 and flat, still neighbours gets v = -0.16. Its stored
                // v is damped to -0.148, and its height becomes (1 - 0.16) * 0.98 ≈ 0.823.
                pt.v = v * 0.928f;
                pt.h = (h + v) * 0.98f;
            }
        }
    }
}

void ComputeWaterNormals() {
    // The normal is (x, 1, z) scaled to unit length: equal heights give (0, 1, 0), and a rise of 1
    // along x gives about (0.71, 0.71, 0).
    for (int r = 1; r <= N - 3; ++r) {
        for (int c = 1; c <= N - 3; ++c) {
            const float x = gWaterGrid[r - 1][c - 1].h - gWaterGrid[r][c - 1].h;
            const float z = gWaterGrid[r][c - 1].h - gWaterGrid[r][c].h;
            const float inv = 1.0f / FastSqrt(x * x + 1.0f + z * z);
            // Stored one row and one column back, so indices 0 to N - 4 receive normals.
            WaterGridPoint& pt = gWaterGrid[r - 1][c - 1];
            pt.nx = x * inv;
            pt.ny = inv;
            pt.nz = z * inv;
        }
    }
}

int32_t BuildWaterMesh(float* positions, float* normals) {
    // The mesh is centred half a grid from the origin recorded at the last shift.
    const float x0 = gWaterSurface.mx - (N / 2) * kCell;
    const float z0 = gWaterSurface.mz - (N / 2) * kCell;
    int32_t count = 0;
    // A vertex placed at column c takes its height and normal from column c - 1.
    auto emit = [&](int row, int c, bool seam) {
        const WaterGridPoint& p = gWaterGrid[row][c - 1];
        positions[count * 3] = x0 + row * kCell;
        positions[count * 3 + 1] = p.h;
        positions[count * 3 + 2] = z0 + c * kCell;
        normals[count * 3] = seam ? -2.0f : p.nx;
        normals[count * 3 + 1] = seam ? 0.0f : p.ny;
        normals[count * 3 + 2] = seam ? 0.0f : p.nz;
        ++count;
    };
    // Each r adds one strip between rows r and r + 1. The doubled first and last vertices make
    // degenerate triangles that join the rows into one strip, and their normal x of -2 marks them.
    // Each row gives 2N - 6 vertices, for N - 6 rows.
    for (int r = 2; r <= N - 5; ++r) {
        emit(r + 1, 2, true);
        emit(r + 1, 2, true);
        for (int c = 2; c <= N - 4; ++c) {
            emit(r, c, false);
            emit(r + 1, c, false);
        }
        emit(r + 1, N - 4, true);
        emit(r + 1, N - 4, true);
    }
    return count;
}

void UpdateWaterSurface() {
    WaterSurfaceState& w = gWaterSurface;
    w.timer += gFrameFactor;
    bool due = false;
    // Several elapsed steps collapse into one update. While paused the timer still drains, so no
    // backlog builds up.
    while (w.timer > 3.0f) {
        w.timer -= 3.0f;
        due = true;
    }
    if (!due || gPaused) return;
    AddWaterImpulses();
    RelaxWaterGrid(2);
    ComputeWaterNormals();
    // Before CreateWaterBuffers the grid still evolves, but nothing is built or uploaded.
    if (!w.meshPositions || !w.meshNormals) return;
    w.meshVertexCount = BuildWaterMesh(w.meshPositions, w.meshNormals);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(w.meshVertexCount) * 3 * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, w.positionBuffer);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferData(GL_ARRAY_BUFFER, bytes, w.meshPositions, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, w.normalBuffer);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferData(GL_ARRAY_BUFFER, bytes, w.meshNormals, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

float SampleWaterGrid(float x, float z) {
    // Grid coordinates are centred on the camera. The interior test also rejects NaN, and anything
    // outside it reads as height 0.
    const float fx = (x - gCamera.x) / kCell + 0.5f * N;
    const float fz = (z - gCamera.z) / kCell + 0.5f * N;
    if (!(fx > 1.0f && fx < N - 2 && fz > 1.0f && fz < N - 2)) return 0.0f;
    const int i = static_cast<int>(fx), j = static_cast<int>(fz);
    const float s = fx - i, t = fz - j;
    // The triangle is chosen by the fractional parts to four decimals: fx = 10.3 and fz = 10.1
    // give a = 3000 > b = 1000, so the first triangle is used.
    const int a = static_cast<int>(fx * 10000.0f) % 10000;
    const int b = static_cast<int>(fz * 10000.0f) % 10000;
    const auto h = [](int r, int c) { return gWaterGrid[r][c].h; };
    if (a > b) return h(i, j) + (h(i + 1, j) - h(i, j)) * s + (h(i + 1, j + 1) - h(i + 1, j)) * t;
    return h(i, j) + (h(i + 1, j + 1) - h(i, j + 1)) * s + (h(i, j + 1) - h(i, j)) * t;
}

float GetWaterHeight(float x, float z) {
    // The part of the scroll not yet taken as whole cells is added, so heights follow the surface
    // between shifts.
    return SampleWaterGrid(x + gWaterSurface.offX, z + gWaterSurface.offZ);
}

void SpawnShipSpray(float x, float z, float strength) {
    const float fi = (x - gCamera.x) / kCell + N / 2;
    const float fj = (z - gCamera.z) / kCell + N / 2;
    if (!(fi > -1.0f && fj > -1.0f && fi < N && fj < N)) return;  // NaN and far points never index the grid
    const int i = static_cast<int>(fi), j = static_cast<int>(fj);
    // Keeps the four neighbours pushed below inside the grid.
    if (!(i > 1 && i < N - 1 && j > 1 && j < N - 1)) return;
    WaterGridPoint& p = gWaterGrid[i][j];
    if (std::fabs(strength) > 0.0001f) {
        // At frame factor 1 this makes 0 to 5 particles. With a frame factor of 0, rand() % 1
        // makes none.
        const int k = std::rand() % static_cast<int>(5.0f * gFrameFactor + 1.0f);
        for (int n = 0; n < k; ++n) {
            // Life is 40 to 89, heading 0 to 359, and pitch 0 to -24.75 degrees, so the spray
            // rises. The particles start at atlas cell 18 on the point's current height, with size
            // 40 times the strength.
            const int life = 40 + std::rand() % 50;
            const int heading = std::rand() % 360;
            const float pitch = -static_cast<float>(std::rand() % 100) * 0.25f;
            SpawnWaterParticle(18, x, p.h, z, std::fabs(strength) * 40.0f, static_cast<float>(life),
                               static_cast<float>(heading), pitch, 0.1f, 1.0f, 1.0f);
        }
    }
    // Depth of water over the ground: where the water is below the terrain nothing is pushed, and
    // the push is full from depth 1.
    const float d = ClampFloat(p.h - GetTerrainHeight(x, z), 0.0f, 1.0f);
    // The centre takes the whole push and its four neighbours half each.
    p.v += d * strength;
    gWaterGrid[i][j - 1].v += 0.5f * d * strength;
    gWaterGrid[i - 1][j].v += 0.5f * d * strength;
    gWaterGrid[i + 1][j].v += 0.5f * d * strength;
    gWaterGrid[i][j + 1].v += 0.5f * d * strength;
}

void LoadWaterTextures() {
    WaterTextures& t = gWaterTextures;
    t.normal01 = VEK_LoadTexture("gfx/water/normal01.png");
    t.normal02 = VEK_LoadTexture("gfx/water/normal02.png");
    t.dudv = VEK_LoadTexture("gfx/water/dudv.png");
    t.water = VEK_LoadTexture("gfx/water/water.dds");
    t.foamNrm = VEK_LoadTexture("gfx/water/foam_NRM.png");
    t.foam = VEK_LoadTexture("gfx/water/foam.dds");
    t.foam3d = VEK_LoadTexture("gfx/water/foam3d.dds");
    t.oil = VEK_LoadTexture("gfx/water/oil.png");
    t.floatTex = VEK_LoadTexture("gfx/water/float.png");
    t.mud = VEK_LoadTexture("gfx/water/mud.png");
    t.skyShadows = VEK_LoadTexture("gfx/sky/shadows.dds");
    t.alphaOnly = VEK_LoadTexture("gfx/alphaonly.png");
}

namespace {
void BindUnit(int unit, uint32_t texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Units shared by both water draws; 7 and 13 differ, unit 0 is bound last.
void BindWaterTextures(uint32_t unit7, uint32_t unit13) {
    const WaterTextures& t = gWaterTextures;
    BindUnit(1, gReducedTexture4);  // this frame's blurred water reflection
    BindUnit(2, gReducedTexture6);  // water refraction
    BindUnit(3, t.dudv);
    BindUnit(4, gScreenDepthStencilTexture);
    BindUnit(5, t.water);
    BindUnit(7, unit7);
    BindUnit(8, t.oilSlick);
    BindUnit(9, t.oil);
    BindUnit(10, t.floatTex);
    BindUnit(11, t.mud);
    BindUnit(12, t.normal02);
    BindUnit(13, unit13);
    BindUnit(0, t.normal01);
}
}  // namespace

bool gWaterStainsClear = false;

void NoteWaterStainMap(uint32_t texture) {
    // Cleared first, so a zero texture or one with no size leaves the flag false.
    gWaterStainsClear = false;
    if (!texture) return;
    GLint bound = 0, width = 0, height = 0;
    // Saves the current binding so it can be restored at the end.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width > 0 && height > 0) {
        std::vector<uint8_t> texels((size_t)width * (size_t)height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        bool clear = true;
        // Stops at the first texel with any non-zero red, green or blue; alpha is ignored.
        for (size_t i = 0; clear && i < texels.size(); i += 4)
            clear = texels[i] == 0 && texels[i + 1] == 0 && texels[i + 2] == 0;
        gWaterStainsClear = clear;
    }
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
}

void DrawWaterPlane() {
    UseWaterShader(gLightPosition);
    // Unit 7 is left without a texture, and unit 13 gets the sky shadows.
    BindWaterTextures(0, gWaterTextures.skyShadows);
    // A frame slower than half a second (a load, a stall) does not move the water.
    if (gFps > 2.0f && !gPaused) {
        // At frame factor 1 the texture drifts 0.00025 and -0.0003 a frame.
        gWaterTextureScroll[0] += 0.00025f * gFrameFactor;
        gWaterTextureScroll[1] += -0.0003f * gFrameFactor;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, gWaterSurface.planePositionBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, gWaterSurface.planeTexCoordBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    glDrawArrays(GL_QUADS, 0, WATER_PLANE_VERTICES);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

namespace {
// The plane's quads by their positions alone.
void DrawPlanePositions() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, gWaterSurface.planePositionBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glDrawArrays(GL_QUADS, 0, WATER_PLANE_VERTICES);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
}  // namespace

void DrawWaterPlaneDepth() {
    // With the alpha test set to always, texels whose alpha is 0 still write depth.
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gWaterTextures.alphaOnly);
    // Depth and the texture's zero alpha only: the water's colour, drawn just
    // before, must survive whatever blending the caller has set.
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    // Alpha writes stay as the caller had them.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, mask[3]);
    DrawPlanePositions();
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    // Leaves the alpha test at greater than 0.001, whatever it was before.
    glAlphaFunc(GL_GREATER, 0.001f);
}

void DrawWaterPlaneDepthFirst() {
    PushDepthOnlyState(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_TRUE);
    // Behind the plane's own depth whatever the rounding of either
    // transform, so that its colour still passes over it; a constant step
    // only, as a slope-scaled one pushes the far sea past the far plane.
    glPolygonOffset(0.0f, 16.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    DrawPlanePositions();
    glPopAttrib();
}

void DrawWaterGrid() {
    UseWater3dShader(gLightPosition);
    // Unit 7 gets the foam normals and unit 13 the 3D foam.
    BindWaterTextures(gWaterTextures.foamNrm, gWaterTextures.foam3d);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, gWaterSurface.positionBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, gWaterSurface.normalBuffer);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    // The program finds the ground under the water in the scene's depth,
    // the very buffer being drawn into: written at the same time, it gave the
    // grid back its own surface as "ground" and foamed it over open sea. So
    // the colour goes first without depth writes, then the depth alone.
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, gWaterSurface.meshVertexCount);
    glUseProgram(0);
    glDisableClientState(GL_NORMAL_ARRAY);
    // The depth pass runs only if the caller had depth writes on, so the mask ends as the caller
    // set it.
    if (depthWrites) {
        GLboolean colourMask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        GLint alphaFunc = GL_ALWAYS;
        GLfloat alphaRef = 0.0f;
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
        glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
        // With colour masked and the alpha test set to always, every fragment of the strip writes
        // depth.
        glAlphaFunc(GL_ALWAYS, 0.0f);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_TRUE);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, gWaterSurface.meshVertexCount);
        // The colour mask and alpha test return to what the caller had.
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        glAlphaFunc((GLenum)alphaFunc, alphaRef);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ClipToUnderWater(bool on) {
    if (!on) {
        glDisable(GL_CLIP_PLANE3);
        return;
    }
    // Keeps points where 0.5 - y >= 0, that is at height 0.5 or below.
    const double keepBelow[4] = {0.0, -1.0, 0.0, 0.5};
    glClipPlane(GL_CLIP_PLANE3, keepBelow);
    glEnable(GL_CLIP_PLANE3);
}
