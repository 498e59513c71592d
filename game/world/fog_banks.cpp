/*
 * Places, culls, sorts and streams the mist puffs. PlaceFogPuffs runs once per level build and
 * fills all 2400 puffs as 200 groups of 12. Each frame, CullFogPuffs lists the puffs near a point
 * ahead of the camera and sorts them far to near. UpdateFogPuffs then turns them, recomputes their
 * facing and writes three vertex streams for the shown ones, and DrawFog draws those streams. The
 * buffers must exist before UpdateFogPuffs can upload.
 */
#include "fog_banks.h"

#include <GL/glew.h>

#include <algorithm>

#include "atmosphere_common.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "fast_math.h"
#include "terrain_grid.h"
#include "log.h"
#include "world_programs.h"
#include "start_textures.h"

FogPuff gFogPuffs[FOG_PUFF_COUNT];
float gFogPuffCount = 0.0f;
VisiblePuffList gVisibleFogPuffs;
PuffBuffers gFogBuffers;

void PlaceFogPuffs()
{
    int k = 0;
    int failedGroups = 0;
    for (int g = 0; g < FOG_GROUP_COUNT; g++) {
        float cx = 0.0f, cz = 0.0f;
        bool found = false;
        for (int t = 0; t < FOG_PLACEMENT_TRIES && !found; t++) {
            // Centres fall in cells 100 to 899, and the height is read at 25 world units per cell.
            cx = (float)(AtmosphereRand() % 800 + 100);
            cz = (float)(AtmosphereRand() % 800 + 100);
            const float h = GetTerrainHeight(cx * 25.0f, cz * 25.0f);
            found = h > 100.0f && h < 1200.0f;
        }
        if (!found)
            failedGroups++;
        for (int p = 0; p < 12; p++) {
            FogPuff& f = gFogPuffs[g * 12 + p];
            // Puffs scatter from -75 to 74 cells around the centre. At the centre the size is 2400
            // * 0.1875 = 450; at 100 cells out it is (2400 - 50) * 0.1875 = 440.6.
            const float px = cx + (float)(AtmosphereRand() % 150 - 75);
            const float pz = cz + (float)(AtmosphereRand() % 150 - 75);
            const float d = FastSqrt((pz - cz) * (pz - cz) + (px - cx) * (px - cx));
            const float raw = 2400.0f - 0.5f * d;
            f.centreX = cx;
            f.centreZ = cz;
            f.atlasU0 = (float)k * 0.25f;
            f.atlasU1 = (float)k * 0.25f + 0.25f;
            // Atlas columns cycle 0, 1, 2, 3 from puff to puff, running on across groups.
            k = (k + 1) & 3;
            f.posX = px * 25.0f;
            f.posZ = pz * 25.0f;
            f.offsetY = 0.0f;
            f.size = raw * 0.1875f;
            f.groundHeight = GetTerrainHeight(f.posX, f.posZ);
            f.rotation = (float)(AtmosphereRand() % 360);
            // Spin is 0.0005 to 0.005 per frame step.
            f.spin = (float)(AtmosphereRand() % 10 + 1) * 0.0005f;
            f.facingAngle = f.elevationAngle = f.cameraDistance = 0.0f;
        }
    }
    if (failedGroups > 0)
        LogTextInt("fog: groups without ground between 100 and 1200, placed at their last try:", failedGroups);
}

// Where the cull, the sort and the angles put a puff: its world position plus
// the group centre in cell units, at most 900 off where the program draws it.
static void FogPosition(const FogPuff& f, float* x, float* y, float* z)
{
    *x = f.centreX + f.posX;
    *y = f.groundHeight + f.offsetY;
    *z = f.centreZ + f.posZ;
}

void CullFogPuffs()
{
    // Every cull resets the count to the whole array, however many puffs are visible.
    gFogPuffCount = (float)FOG_PUFF_COUNT;
    gVisibleFogPuffs.count = 0;
    float px, pz;
    // Puffs within 35000 of a point 17250 ahead of the camera count as visible, so the list leans
    // toward the view. Only those puffs get a fresh camera distance.
    PointAheadOfCamera(17250.0f, &px, &pz);
    for (int32_t i = 0; i < FOG_PUFF_COUNT; i++) {
        FogPuff& f = gFogPuffs[i];
        float x, y, z;
        FogPosition(f, &x, &y, &z);
        if (Distance2D(px, pz, x, z) < 35000.0f) {
            gVisibleFogPuffs.indices[gVisibleFogPuffs.count++] = i;
            f.cameraDistance = Distance3D(gCamera.x, gCamera.y, gCamera.z, x, y, z);
        }
    }
    SortVisibleFogPuffs();
}

void SortVisibleFogPuffs()
{
    // Farthest first, so the blended puffs draw back to front. The sort is stable, so equal
    // distances keep their index order.
    std::stable_sort(gVisibleFogPuffs.indices, gVisibleFogPuffs.indices + gVisibleFogPuffs.count,
                     [](int32_t a, int32_t b) { return gFogPuffs[a].cameraDistance > gFogPuffs[b].cameraDistance; });
}

bool FogPuffShows(const FogPuff& f)
{
    return f.groundHeight > kFogLowestShowingGround && f.groundHeight < kFogHighestShowingGround;
}

void UpdateFogPuffs()
{
    PuffBuffers& b = gFogBuffers;
    b.a.clear();
    b.b.clear();
    b.c.clear();
    for (int32_t n = 0; n < gVisibleFogPuffs.count; n++) {
        FogPuff& f = gFogPuffs[gVisibleFogPuffs.indices[n]];
        // The streams take the angles and rotation as they stood before this update, so they trail
        // the camera by one call.
        const float a = f.facingAngle, e = f.elevationAngle, r = f.rotation;
        // The puffs turn while the game is paused too.
        f.rotation = r + f.spin * gFrameFactor;
        float x, y, z;
        FogPosition(f, &x, &y, &z);
        const float dx = x - gCamera.x, dy = y - gCamera.y, dz = z - gCamera.z;
        f.facingAngle = FastAtan2(dx, dz) + 3.1415927f;
        f.elevationAngle = FastAtan2(dy, FastSqrt(dx * dx + dz * dz));
        // Hidden puffs have already turned and had their angles refreshed above.
        if (!FogPuffShows(f))
            continue;
        const float s = f.size;
        // Stream A's size signs (+, -, -, +) and stream B's angle signs (-, -, +, +) together mark
        // the four corners, with u0 going with +size.
        const float streamA[16] = {s, e, f.centreZ, r, -s, e, f.centreZ, r, -s, e, f.centreZ, r, s, e, f.centreZ, r};
        const float streamB[16] = {f.atlasU0, -a, f.centreX, f.groundHeight, f.atlasU1, -a, f.centreX, f.groundHeight,
                                   f.atlasU1, a,  f.centreX, f.groundHeight, f.atlasU0, a,  f.centreX, f.groundHeight};
        b.a.insert(b.a.end(), streamA, streamA + 16);
        b.b.insert(b.b.end(), streamB, streamB + 16);
        for (int v = 0; v < 4; v++) {
            const float c[4] = {f.posX, f.offsetY, f.posZ, f.cameraDistance};
            b.c.insert(b.c.end(), c, c + 4);
        }
    }
    // There are four floats per vertex. The count is set even when no buffer exists, and DrawFog
    // checks the buffer itself.
    b.vertexCount = (int32_t)(b.a.size() / 4);
    if (!b.buffers[0])
        return;
    UploadStream(b.buffers[0], b.a.data(), b.a.size());
    UploadStream(b.buffers[1], b.b.data(), b.b.size());
    UploadStream(b.buffers[2], b.c.data(), b.c.size());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawFog()
{
    if (gFogBuffers.vertexCount <= 0 || !gFogBuffers.buffers[0])
        return;
    glDepthMask(GL_FALSE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    BindSoftParticleTextures(gTextureIds[TEXTURE_ID_FOG]);
    UseFogShader();
    DrawPuffStreams(gFogBuffers, 4, 4);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
}

void CreateFogBuffers()
{
    glGenBuffers(3, gFogBuffers.buffers);
}

void DeleteFogBuffers()
{
    glDeleteBuffers(3, gFogBuffers.buffers);
    // With the ids zeroed, UpdateFogPuffs stops uploading and DrawFog returns early.
    for (uint32_t& b : gFogBuffers.buffers)
        b = 0;
    gFogBuffers.vertexCount = 0;
}
