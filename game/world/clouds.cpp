/*
 * Keeps the sky's cloud puffs in a fixed table and turns them into vertex streams. PlaceClouds
 * fills every slot once, in groups of twelve. CullAndSortClouds takes the leading ActiveCloudCount
 * slots, keeps those near a point ahead of the camera in gVisibleClouds and sorts them far to
 * near. BuildCloudBuffers drifts the listed puffs, refreshes their angles and packs those above
 * the lowest base into gCloudBuffers, which DrawClouds draws. CreateCloudRainBuffers must run
 * before anything can be uploaded.
 */
#include "clouds.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "atmosphere_common.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "fast_math.h"
#include "rain.h"
#include "screen_textures.h"
#include "world_programs.h"
#include "start_textures.h"
#include "weather_state.h"
#include "wind.h"

CloudPuff gClouds[CLOUD_PUFF_COUNT];
float gCloudCount = 0.0f;
VisiblePuffList gVisibleClouds;
PuffBuffers gCloudBuffers;

static const float kDeg = 0.017453292f;

// Heading 0 gives a = 0, so the point lies distance along -z; heading 90 gives sin(a) = -1, so it
// lies distance along +x.
void PointAheadOfCamera(float distance, float* x, float* z)
{
    const float a = -gCamera.heading * kDeg;
    *x = gCamera.x - distance * std::sin(a);
    *z = gCamera.z - distance * std::cos(a);
}

void PlaceClouds()
{
    // k cycles 0,1,2,3, so every four consecutive puffs use the atlas's four quarter-width columns
    // in turn.
    int k = 0;
    for (int g = 0; g < CLOUD_GROUP_COUNT; g++) {
        const float cx = (float)(AtmosphereRand() % 6000 - 3000);
        const float cz = (float)(AtmosphereRand() % 6000 - 3000);
        const float base = (float)(AtmosphereRand() % 900 - 200);
        for (int p = 0; p < PUFFS_PER_GROUP; p++) {
            // Group g owns slots g*12 to g*12+11, so 300 groups fill all 3600 slots exactly.
            CloudPuff& c = gClouds[g * PUFFS_PER_GROUP + p];
            const float ox = (float)(AtmosphereRand() % 280 - 140);
            const float oz = (float)(AtmosphereRand() % 280 - 140);
            const float oy = (float)(AtmosphereRand() % 200);
            // The distance is taken between the offset and the group centre
            // (not the puff's own position): far groups get smaller, lower puffs.
            const float d = FastSqrt((ox - cx) * (ox - cx) + (oz - cz) * (oz - cz));
            // raw falls by half a unit per unit of that distance and drives both the size and part
            // of the height.
            const float raw = 2400.0f - 0.5f * d;
            c.centreX = cx * 25.0f;
            c.centreZ = cz * 25.0f;
            c.offsetX = ox * 25.0f;
            c.offsetZ = oz * 25.0f;
            c.offsetY = oy * 20.0f;
            c.height = (base + 0.4f * raw) * 2.0f;
            c.size = 1.5f * raw;
            c.atlasU0 = (float)k * 0.25f;
            c.atlasU1 = (float)k * 0.25f + 0.25f;
            c.facingAngle = c.elevationAngle = c.cameraDistance = 0.0f;
            k = (k + 1) & 3;
        }
    }
}

static int32_t ActiveCloudCount()
{
    // Clamped so that a cloud amount outside 0..1 never reaches past the table.
    const float n = std::trunc(gCloudiness * (float)CLOUD_PUFF_COUNT * 0.8f + 720.0f);
    // Cloudiness 0 gives 720 puffs, 0.5 gives 2160 and 1 gives 3600; a NaN fails n > 0 and yields
    // 0.
    if (!(n > 0.0f))
        return 0;
    return n > (float)CLOUD_PUFF_COUNT ? CLOUD_PUFF_COUNT : (int32_t)n;
}

void CullAndSortClouds()
{
    gVisibleClouds.count = 0;
    // Only the leading slots take part, so more cloudiness adds puffs from later groups while the
    // earlier ones stay.
    const int32_t active = ActiveCloudCount();
    gCloudCount = (float)active;
    float px, pz;
    // The 35000-unit circle is centred 17250 units ahead, not on the camera, so most of it covers
    // what the camera faces.
    PointAheadOfCamera(17250.0f, &px, &pz);
    for (int32_t i = 0; i < active; i++) {
        CloudPuff& c = gClouds[i];
        const float x = c.centreX + c.offsetX, y = c.height + c.offsetY, z = c.centreZ + c.offsetZ;
        if (Distance2D(px, pz, x, z) < 35000.0f) {
            gVisibleClouds.indices[gVisibleClouds.count++] = i;
            c.cameraDistance = Distance3D(gCamera.x, gCamera.y, gCamera.z, x, y, z);
        }
    }
    SortVisibleClouds();
}

void SortVisibleClouds()
{
    // Far to near; equal distances keep their order, as the neighbour-swapping
    // sort the drawing order was made with does.
    std::stable_sort(gVisibleClouds.indices, gVisibleClouds.indices + gVisibleClouds.count,
                     [](int32_t a, int32_t b) { return gClouds[a].cameraDistance > gClouds[b].cameraDistance; });
}

static void WrapCentre(float& v)
{
    // Keeps a centre within -30000..40000 by jumping the 70000-wide span: 40100 becomes -29900.
    if (v > 40000.0f)
        v -= 70000.0f;
    else if (v < -30000.0f)
        v += 70000.0f;
}

void UploadStream(uint32_t buffer, const float* data, size_t floats)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(floats * sizeof(float)), nullptr, GL_DYNAMIC_DRAW);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(floats * sizeof(float)), data, GL_DYNAMIC_DRAW);
}

bool CloudPuffShows(const CloudPuff& c)
{
    return c.height + c.offsetY > kCloudLowestShowingBase;
}

void BuildCloudBuffers()
{
    // Drift per frame: strength 10 with factor 1 moves each centre 4 units against the heading's
    // (sin, cos) direction.
    const float k = 0.4f * gWind.strength * gFrameFactor;
    const float sx = std::sin(gWind.heading * kDeg) * k;
    const float sz = std::cos(gWind.heading * kDeg) * k;
    PuffBuffers& b = gCloudBuffers;
    b.a.clear();
    b.b.clear();
    b.c.clear();
    for (int32_t n = 0; n < gVisibleClouds.count; n++) {
        CloudPuff& c = gClouds[gVisibleClouds.indices[n]];
        // Only puffs in the visible list drift, and none while paused.
        if (!gPaused) {
            c.centreX -= sx;
            WrapCentre(c.centreX);
            c.centreZ -= sz;
            WrapCentre(c.centreZ);
        }
        // a and e are read before the angles are refreshed below, so the quad carries the angles
        // of the previous build.
        const float a = c.facingAngle, e = c.elevationAngle;
        const float dx = c.centreX + c.offsetX - gCamera.x;
        const float dy = c.height + c.offsetY - gCamera.y;
        const float dz = c.centreZ + c.offsetZ - gCamera.z;
        c.facingAngle = FastAtan2(dx, dz) + 3.1415927f;
        c.elevationAngle = FastAtan2(dy, FastSqrt(dx * dx + dz * dz));
        // A puff at or below the base adds no vertices, so the count can fall short of four per
        // listed puff.
        if (!CloudPuffShows(c))
            continue;
        const float s = c.size;
        // Four vertices per puff: A holds the corner's signed size, the elevation and centreZ; B
        // the atlas u, signed facing angle, centreX and height; C the offset. Corners run
        // (+s,u0,-a), (-s,u1,-a), (-s,u1,+a), (+s,u0,+a).
        const float streamA[12] = {s, e, c.centreZ, -s, e, c.centreZ, -s, e, c.centreZ, s, e, c.centreZ};
        const float streamB[16] = {c.atlasU0, -a, c.centreX, c.height, c.atlasU1, -a, c.centreX, c.height,
                                   c.atlasU1, a,  c.centreX, c.height, c.atlasU0, a,  c.centreX, c.height};
        b.a.insert(b.a.end(), streamA, streamA + 12);
        b.b.insert(b.b.end(), streamB, streamB + 16);
        for (int v = 0; v < 4; v++) {
            b.c.push_back(c.offsetX);
            b.c.push_back(c.offsetY);
            b.c.push_back(c.offsetZ);
        }
    }
    // For example, 10 shown puffs put 120 floats in a, giving 40 vertices, four per quad.
    b.vertexCount = (int32_t)(b.a.size() / 3);
    if (!b.buffers[0])
        return;  // no buffers yet (before start-up): the streams stay on the CPU
    UploadStream(b.buffers[0], b.a.data(), b.a.size());
    UploadStream(b.buffers[1], b.b.data(), b.b.size());
    UploadStream(b.buffers[2], b.c.data(), b.c.size());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Binds the three streams as vertex (sizeA floats), texture-coordinate
// (4 floats) and colour (sizeC floats) arrays and draws them as quads.
void DrawPuffStreams(const PuffBuffers& b, int sizeA, int sizeC)
{
    glBindBuffer(GL_ARRAY_BUFFER, b.buffers[0]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(sizeA, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, b.buffers[1]);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(4, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, b.buffers[2]);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(sizeC, GL_FLOAT, 0, nullptr);
    glDrawArrays(GL_QUADS, 0, b.vertexCount);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Depth of the scene on unit 1, the puff texture on unit 0.
void BindSoftParticleTextures(uint32_t texture)
{
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gScreenDepthStencilTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void DrawClouds(uint8_t raysPass)
{
    // Skips when nothing was packed or the buffers were never created or have been deleted.
    if (gCloudBuffers.vertexCount <= 0 || !gCloudBuffers.buffers[0])
        return;
    // Puffs leave the depth buffer untouched; depth writes are switched back on after the draw.
    glDepthMask(GL_FALSE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    BindSoftParticleTextures(gTextureIds[TEXTURE_ID_CLOUDS]);
    UseCloudsShader(raysPass != 0);
    DrawPuffStreams(gCloudBuffers, 3, 3);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
}

void CreateCloudRainBuffers()
{
    glGenBuffers(3, gCloudBuffers.buffers);
    glGenBuffers(2, gRainBuffers.buffers);
    FillRainTexCoords();
}

void DeleteCloudRainBuffers()
{
    glDeleteBuffers(3, gCloudBuffers.buffers);
    glDeleteBuffers(2, gRainBuffers.buffers);
    // Ids return to 0 so that after shutdown BuildCloudBuffers keeps its streams on the CPU and
    // DrawClouds returns early.
    for (uint32_t& b : gCloudBuffers.buffers)
        b = 0;
    for (uint32_t& b : gRainBuffers.buffers)
        b = 0;
    gCloudBuffers.vertexCount = 0;
    gRainBuffers.vertexCount = 0;
}
