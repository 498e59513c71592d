/*
 * Keeps up to 300 leaves falling near the camera and draws them as one batch of quads. Each frame
 * DrawFallingLeaves packs every alive leaf into two float arrays and moves it with the wind and
 * downward. It then uploads both arrays to the buffers made by CreateLeafBuffers and draws them.
 * Last, it may spawn a leaf, which is therefore first drawn on the next frame. Spawning only fills
 * a free slot above a tree cell. A leaf dies when it sinks 20 units below its cell's ground or
 * when the terrain is gone.
 */
#include "falling_leaves.h"

#include <GL/glew.h>

#include <cmath>

#include "atmosphere_common.h"
#include "camera_state.h"
#include "clouds.h"
#include "day_lighting.h"
#include "shader_bank.h"
#include "start_textures.h"
#include "terrain_grid.h"
#include "wind.h"

FallingLeaf gFallingLeaves[FALLING_LEAF_COUNT];
float gLeafArrayA[LEAF_ARRAY_FLOATS];
float gLeafArrayB[LEAF_ARRAY_FLOATS];
// Floats written this frame. Both grow by 16 per alive leaf, so 300 leaves need 4800 of the 10000.
int32_t gLeafFloatsA = 0, gLeafFloatsB = 0;
uint32_t gLeafBuffers[2] = {0, 0};
int32_t gLeafVertexCount = 0;

static const float kDeg = 0.017453292f;

// trunc(v / size), clamped to lo..hi before converting.
static int32_t CellIndex(float v, float size, int32_t lo, int32_t hi)
{
    // A NaN quotient fails the first test and gives lo. For v = -5 and size 2, trunc gives -2 and
    // the result is lo.
    const float c = std::trunc(v / size);
    if (!(c >= (float)lo))
        return lo;
    if (c >= (float)hi)
        return hi;
    return (int32_t)c;
}

void SpawnFallingLeaf()
{
    FallingLeaf* slot = nullptr;
    for (FallingLeaf& l : gFallingLeaves)
        if (!l.alive) {
            slot = &l;
            break;
        }
    if (!slot)
        return;
    // An offset of 0 to 39.9 in steps of 0.1, less 20: -20 to 19.9 around the camera.
    const float x = gCamera.x + (float)(AtmosphereRand() % 400) * 0.1f - 20.0f;
    const float z = gCamera.z + (float)(AtmosphereRand() % 400) * 0.1f - 20.0f;
    const VEK_TerrainData& t = gTerrain;
    if (!t.cells || !(t.cellSizeX > 0.0f) || !(t.cellSizeZ > 0.0f))
        return;
    const float cx = x / t.cellSizeX, cz = z / t.cellSizeZ;
    // Ten cells of margin on each side. A NaN fails the test and spawns nothing.
    if (!(cx > 10.0f && cx < (float)(t.columns - 10) && cz > 10.0f && cz < (float)(t.rows - 10)))
        return;
    // Both values are above 10 here, so the cast truncates as floor would.
    const int32_t column = (int32_t)cx, row = (int32_t)cz;
    if (!t.cells[column][row].hasTree)
        return;
    slot->x = x;
    slot->z = z;
    slot->y = gCamera.y + 7.0f;
    slot->alive = 1;
    slot->spinA = (float)(AtmosphereRand() % 360);
    slot->spinB = (float)(AtmosphereRand() % 360);
    // One of four atlas columns, with left edges 0, 0.25, 0.5 and 0.75.
    slot->atlasU = (float)(AtmosphereRand() % 4) * 0.25f;
    slot->column = column;
    slot->row = row;
}

void PackAndMoveFallingLeaves()
{
    // Leaves drift against the wind heading's sine/cosine vector, 0.01 per unit of strength per
    // frame factor.
    const float k = 0.01f * gWind.strength * gFrameFactor;
    const float sx = std::sin(gWind.heading * kDeg) * k;
    const float sz = std::cos(gWind.heading * kDeg) * k;
    gLeafFloatsA = gLeafFloatsB = 0;
    const VEK_TerrainData& t = gTerrain;
    for (FallingLeaf& l : gFallingLeaves) {
        if (!l.alive)
            continue;
        const float a = l.spinA * kDeg, b = l.spinB * kDeg;
        // Corners are not placed here. Each of a leaf's four vertices carries its ±0.1 corner
        // offsets, spin A and z in array A, and u, ±spin B, x and y in array B.
        const float va[16] = {0.1f, -0.1f, a, l.z, -0.1f, -0.1f, a, l.z, -0.1f, 0.1f, a, l.z, 0.1f, 0.1f, a, l.z};
        const float vb[16] = {l.atlasU, -b, l.x, l.y, l.atlasU + 0.25f, -b, l.x, l.y,
                              l.atlasU + 0.25f, b, l.x, l.y, l.atlasU, b, l.x, l.y};
        for (int i = 0; i < 16; i++) {
            gLeafArrayA[gLeafFloatsA++] = va[i];
            gLeafArrayB[gLeafFloatsB++] = vb[i];
        }
        // A paused leaf is still packed and drawn, just not moved.
        if (gPaused)
            continue;
        l.x -= sx;
        l.z -= sz;
        l.spinA += 3.0f * gFrameFactor;
        l.spinB += 3.0f * gFrameFactor;
        l.y -= 0.04f * gFrameFactor;
        if (!t.cells || t.columns < 2 || t.rows < 2) {
            l.alive = 0;  // the ground went away under it
            continue;
        }
        l.column = CellIndex(l.x, t.cellSizeX, 1, t.columns - 1);
        l.row = CellIndex(l.z, t.cellSizeZ, 1, t.rows - 1);
        // Dies 20 units below the ground height of the clamped cell.
        if (l.y < t.cells[l.column][l.row].height - 20.0f)
            l.alive = 0;
    }
}

int32_t LeafSpawnDivisor()
{
    // At 30 frames per second gFrameFactor 2 gives trunc(2.5) = 2, which, like 4 at 60, makes
    // about 15 tries a second. A zero factor gives infinity and the 1000000 cap; NaN gives 1.
    const float n = std::trunc((60.0f / gFrameFactor) * 0.05f + 1.0f);
    if (!(n >= 1.0f))
        return 1;
    return n > 1000000.0f ? 1000000 : (int32_t)n;
}

void MaybeSpawnFallingLeaf()
{
    if (!gPaused && AtmosphereRand() % LeafSpawnDivisor() == 0)
        SpawnFallingLeaf();
}

void DrawLeafBuffers()
{
    // Also skips when CreateLeafBuffers has not run or the buffers were deleted.
    if (gLeafFloatsA <= 0 || !gLeafBuffers[0]) {
        gLeafVertexCount = 0;
        return;
    }
    gLeafVertexCount = gLeafFloatsA / 4;
    UploadStream(gLeafBuffers[0], gLeafArrayA, (size_t)gLeafFloatsA);
    UploadStream(gLeafBuffers[1], gLeafArrayB, (size_t)gLeafFloatsB);
    // Leaves write no depth, so they don't hide each other.
    glDepthMask(GL_FALSE);
    UseLeafsShader();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gTextureIds[TEXTURE_ID_LEAFS]);
    glBindBuffer(GL_ARRAY_BUFFER, gLeafBuffers[0]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, gLeafBuffers[1]);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(4, GL_FLOAT, 0, nullptr);
    // Four vertices of four floats per leaf, one quad each.
    glDrawArrays(GL_QUADS, 0, gLeafVertexCount);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
}

void DrawFallingLeaves()
{
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gTextureIds[TEXTURE_ID_LEAFS]);
    // Culling is off so a spun leaf also shows its back face.
    glDisable(GL_CULL_FACE);
    PackAndMoveFallingLeaves();
    DrawLeafBuffers();
    MaybeSpawnFallingLeaf();
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

void CreateLeafBuffers()
{
    glGenBuffers(2, gLeafBuffers);
}

void DeleteLeafBuffers()
{
    glDeleteBuffers(2, gLeafBuffers);
    // Zeroed so DrawLeafBuffers draws nothing until new buffers are made.
    gLeafBuffers[0] = gLeafBuffers[1] = 0;
}
