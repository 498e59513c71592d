/*
 * Keeps a fixed pool of drop positions and turns the active ones into standing textured sheets
 * each frame. PlaceRainDrops scatters the whole pool once. ActiveRainDropCount sets how many of
 * the first drops take part. A frame then runs MoveRainDrops and CullRainDrops, then
 * BuildRainBuffers, then DrawRain. BuildRainBuffers uploads coordinates from gRainTexCoords, so
 * FillRainTexCoords must have filled them before the first upload.
 */
#include "rain.h"

#include <GL/glew.h>

#include <cmath>

#include "atmosphere_common.h"
#include "camera_state.h"
#include "clouds.h"
#include "day_lighting.h"
#include "fast_math.h"
#include "map_description.h"
#include "world_programs.h"
#include "start_textures.h"
#include "terrain_grid.h"
#include "weather_state.h"
#include "wind.h"

RainDrop gRainDrops[RAIN_DROP_COUNT];
float gRainPhase = 0.0f;
RainBuffers gRainBuffers;
float gRainTexCoords[RAIN_DROP_COUNT * 8];

static const float kDeg = 0.017453292f;

// rand() % n - 150 for one axis; a grid too small for the range keeps n at 1.
static float ScatterAxis(int32_t cells)
{
    const int32_t n = cells + 300 > 0 ? cells + 300 : 1;
    const float fine = (float)(AtmosphereRand() % 3000) * 0.02f;
    const float coarse = (float)(AtmosphereRand() % n - 150);
    return (fine + coarse - 30.0f) * 25.0f;
}

void PlaceRainDrops()
{
    for (RainDrop& d : gRainDrops) {
        d.x = ScatterAxis(gTerrain.columns);
        d.z = ScatterAxis(gTerrain.rows);
        d.phase = (float)(AtmosphereRand() % 100) * 0.01f;
        d.visible = 0;
    }
}

int32_t ActiveRainDropCount()
{
    // Example: an amount of 0.25 gives 5000 drops. The negated test also returns 0 for a negative
    // or NaN amount.
    const float n = std::trunc(gRainAmount * (float)RAIN_DROP_COUNT);
    if (!(n > 0.0f))
        return 0;
    return n > (float)RAIN_DROP_COUNT ? RAIN_DROP_COUNT : (int32_t)n;
}

void MoveRainDrops()
{
    float stepX = 0.125f * gFrameFactor, stepZ = 0.0625f * gFrameFactor, stepPhase = 0.05f * gFrameFactor;
    // Weather mode 1 slows the drift: x to a quarter, and z and phase to a fortieth.
    if (gWeatherMode == 1) {
        stepX *= 0.25f;
        stepZ *= 0.025f;
        stepPhase *= 0.025f;
    }
    const int32_t n = ActiveRainDropCount();
    for (int32_t i = 0; i < n; i++) {
        RainDrop& d = gRainDrops[i];
        d.x += stepX;
        // Past 25000 a drop steps back 30000, so positions cycle over about -5000..25000.
        if (d.x > 25000.0f)
            d.x -= 30000.0f;
        d.z += stepZ;
        if (d.z > 25000.0f)
            d.z -= 30000.0f;
        d.phase += stepPhase;
        if (d.phase > 1.0f)
            d.phase -= 1.0f;
    }
}

void CullRainDrops()
{
    float px, pz;
    // Only drops within 750 of a point 20 ahead of the camera are marked for building.
    PointAheadOfCamera(20.0f, &px, &pz);
    const int32_t n = ActiveRainDropCount();
    for (int32_t i = 0; i < n; i++)
        gRainDrops[i].visible = Distance2D(px, pz, gRainDrops[i].x, gRainDrops[i].z) < 750.0f ? 1 : 0;
}

void FillRainTexCoords()
{
    static const float corners[8] = {0, 0, 64, 0, 64, 32, 0, 32};
    for (int i = 0; i < RAIN_DROP_COUNT; i++)
        for (int j = 0; j < 8; j++)
            gRainTexCoords[i * 8 + j] = corners[j];
}

void BuildRainBuffers()
{
    // The wind offset moves only the bottom corners, so each sheet leans with the wind.
    const float wx = std::sin(gWind.heading * kDeg) * 40.0f * gWind.strength;
    const float wz = std::cos(gWind.heading * kDeg) * 40.0f * gWind.strength;
    std::vector<float>& p = gRainBuffers.positions;
    p.clear();
    const int32_t n = ActiveRainDropCount();
    for (int32_t i = 0; i < n; i++) {
        const RainDrop& d = gRainDrops[i];
        if (!d.visible)
            continue;
        // The sheet programs expect the radian angle minus the number 180.
        const float a = FastAtan2(gCamera.x - d.x, gCamera.z - d.z) - 180.0f;
        // Each sheet spreads 4000 either side of its drop along this angle's direction and runs
        // from height 0 to 2500.
        const float s = 4000.0f * std::sin(a), c = 4000.0f * std::cos(a);
        const float quad[12] = {d.x + s - wx, 0.0f,    d.z + c - wz, d.x - s - wx, 0.0f,    d.z - c - wz,
                                d.x - s,      2500.0f, d.z - c,      d.x + s,      2500.0f, d.z + c};
        p.insert(p.end(), quad, quad + 12);
    }
    // The count is kept even without a buffer, and DrawRain uses it to decide whether to draw.
    gRainBuffers.vertexCount = (int32_t)(p.size() / 3);
    if (!gRainBuffers.buffers[0])
        return;
    UploadStream(gRainBuffers.buffers[0], p.data(), p.size());
    // Every sheet's texture corners are identical, so the first quads' worth serves. That is
    // vertexCount / 4 quads times 8 floats, counted in floats like the positions.
    UploadStream(gRainBuffers.buffers[1], gRainTexCoords, (size_t)gRainBuffers.vertexCount / 4 * 8);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void DrawRain()
{
    // The phase advances even when nothing is drawn, but not while paused.
    if (!gPaused) {
        gRainPhase += 0.05f * gFrameFactor * (gWeatherMode == 1 ? 0.025f : 1.0f);
        if (gRainPhase > 1.0f)
            gRainPhase -= 1.0f;
    }
    if (gRainBuffers.vertexCount <= 0 || !gRainBuffers.buffers[0])
        return;
    // Depth writes stay off so the translucent sheets do not hide one another; they are restored
    // afterwards.
    glDepthMask(GL_FALSE);
    BindSoftParticleTextures(gTextureIds[gWeatherMode == 0 ? TEXTURE_ID_RAIN : TEXTURE_ID_SNOW]);
    UseRainShader(gRainPhase);
    glBindBuffer(GL_ARRAY_BUFFER, gRainBuffers.buffers[0]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, gRainBuffers.buffers[1]);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    glDrawArrays(GL_QUADS, 0, gRainBuffers.vertexCount);
    glUseProgram(0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDepthMask(GL_TRUE);
}
