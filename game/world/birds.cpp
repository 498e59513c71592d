/*
 * Places, steers and draws the bird flock. PlaceBirds scatters the birds over the terrain grid,
 * the first TRAVELLER_COUNT as high travellers with map-wide targets and the rest as low circlers
 * with nearby ones. Each frame, UpdateBirds packs every bird's current state into the position and
 * corner batches, then moves, turns, re-targets and height-clamps it. DrawBirds culls that batch
 * against the view frustum, uploads the visible quads into the three buffers from
 * CreateBirdBuffers and draws them in one call.
 */
#include "birds.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "atmosphere_common.h"
#include "clouds.h"
#include "day_lighting.h"
#include "fast_math.h"
#include "log.h"
#include "shader_bank.h"
#include "start_textures.h"
#include "terrain_grid.h"
#include "vek_glutil.h"

Bird gBirds[BIRD_COUNT];
int32_t gBirdCount = 0;
float gBirdWingPhase = 0.0f;
float gBirdWingDirection = -1.0f;
BirdBuffers gBirdBuffers;
float gBirdTexCoords[BIRD_COUNT * 8];

// Radians per degree.
static const float kDeg = 0.017453292f;

// The map's extent in whole units; 0 when the grid has none (or one too
// large to count in), so that nothing is ever taken modulo 0.
static int32_t MapExtent(int32_t cells, float cellSize)
{
    // Example: 256 cells of 4.0 give 1024. An extent under 1, NaN (the negated comparison catches
    // it) or above 2e9 gives 0.
    const float e = std::trunc((float)cells * cellSize);
    if (!(e >= 1.0f) || e > 2e9f)
        return 0;
    return (int32_t)e;
}

void PlaceBirds()
{
    const int32_t width = MapExtent(gTerrain.columns, gTerrain.cellSizeX);
    const int32_t depth = MapExtent(gTerrain.rows, gTerrain.cellSizeZ);
    if (width == 0 || depth == 0 || !gTerrain.cells) {
        gBirdCount = 0;
        LogText("birds: no terrain grid, none placed");
        return;
    }
    // Birds 0..TRAVELLER_COUNT-1 are travellers and the rest are circlers, which gives 1000
    // travellers and 3000 circlers.
    for (int i = 0; i < BIRD_COUNT; i++) {
        Bird& b = gBirds[i];
        const bool circler = i >= TRAVELLER_COUNT;
        b.x = (float)(AtmosphereRand() % width);
        b.z = (float)(AtmosphereRand() % depth);
        b.heading = (float)(AtmosphereRand() % 360);
        // Circlers start 20..49 above the ground and travellers 300..499.
        const float lift = circler ? (float)(20 + AtmosphereRand() % 30) : (float)(300 + AtmosphereRand() % 200);
        b.y = GetTerrainHeight(b.x, b.z) + lift;
        if (circler) {
            // A circler's target lies within -50..49 of its start on each axis; a traveller's can
            // be anywhere on the map.
            b.targetX = b.x + (float)(AtmosphereRand() % 100 - 50);
            b.targetZ = b.z + (float)(AtmosphereRand() % 100 - 50);
        } else {
            b.targetX = (float)(AtmosphereRand() % width);
            b.targetZ = (float)(AtmosphereRand() % depth);
        }
        b.speed = circler ? 1.2f : 0.45f;
        b.turnRate = circler ? 3.0f : 1.0f;
        b.retargetChance = circler ? 20 : 200;
        b.wingSize = circler ? 1.0f : 2.0f;
        b.circling = circler ? 1 : 0;
        b.straight = 0;
        // targetHeading carries over from the previous level.
    }
    gBirdCount = BIRD_COUNT;
}

static void PackBird(const Bird& b, std::vector<float>& pos, std::vector<float>& corners)
{
    // The quad angle is the heading turned back 45 degrees, in radians. All four vertices repeat
    // the centre and this angle as x, y, z, w.
    const float a = (b.heading - 45.0f) * kDeg;
    for (int v = 0; v < 4; v++) {
        const float p[4] = {b.x, b.y, b.z, a};
        pos.insert(pos.end(), p, p + 4);
    }
    const float w = b.wingSize, p = gBirdWingPhase;
    // Three floats per corner. The first and third corners take the wing phase as their height and
    // the second and fourth stay at 0, so two corners flap.
    const float c[12] = {w, p, -w, w, 0.0f, w, -w, p, w, -w, 0.0f, -w};
    corners.insert(corners.end(), c, c + 12);
}

void UpdateBirds()
{
    // The phase moves 0.125 per 60-fps frame and flips direction once past ±0.75. Starting at 0
    // going down, the seventh step reaches -0.875 and the direction flips.
    gBirdWingPhase += 0.125f * gFrameFactor * gBirdWingDirection;
    if (std::fabs(gBirdWingPhase) > 0.75f)
        gBirdWingDirection = -gBirdWingDirection;

    const int32_t width = MapExtent(gTerrain.columns, gTerrain.cellSizeX);
    const int32_t depth = MapExtent(gTerrain.rows, gTerrain.cellSizeZ);
    BirdBuffers& buf = gBirdBuffers;
    buf.positions.clear();
    buf.corners.clear();
    for (int32_t i = 0; i < gBirdCount; i++) {
        Bird& b = gBirds[i];
        // The old position, heading and target are kept. Movement, the turn test, the new target
        // heading and the height clamp all use these old values, not ones changed this frame.
        const float x = b.x, z = b.z, h = b.heading, t = b.targetHeading;
        const float tx = b.targetX, tz = b.targetZ;
        // The batch is packed before the move, so the drawn quad shows where the bird was at the
        // start of the frame.
        PackBird(b, buf.positions, buf.corners);

        // Moves speed × gFrameFactor along (-sin h, -cos h); at heading 0 the bird goes toward -z.
        b.x += std::sin(-h * kDeg) * b.speed * gFrameFactor;
        b.z -= std::cos(h * kDeg) * b.speed * gFrameFactor;
        b.straight = 1;

        // Headings are never wrapped: a bird at 350 heading for 10 turns down.
        if (h >= t + 2.0f * b.turnRate || h <= t - 2.0f * b.turnRate) {
            if (t < h)
                b.heading -= b.turnRate * gFrameFactor;
            else if (h < t)
                b.heading += b.turnRate * gFrameFactor;
            b.straight = 0;
        }

        // Roughly one frame in retargetChance picks a new target: about 1 in 200 for travellers
        // and 1 in 20 for circlers, whatever the frame factor.
        if (b.retargetChance > 0 && AtmosphereRand() % b.retargetChance == 0) {
            if (!b.circling) {
                // A grid that lost its extent keeps the old target.
                if (width > 0 && depth > 0) {
                    b.targetX = (float)(AtmosphereRand() % width);
                    b.targetZ = (float)(AtmosphereRand() % depth);
                }
            } else {
                b.targetX += (float)(AtmosphereRand() % 100 - 50);
                b.targetZ += (float)(AtmosphereRand() % 100 - 50);
                // Tests the old target. With width 1024, a previous tx of 1060 pulls the new
                // targetX 500 back toward the map.
                if (tx < 0.0f)
                    b.targetX += 500.0f;
                else if (tx > (float)width)
                    b.targetX -= 500.0f;
                if (tz < 0.0f)
                    b.targetZ += 500.0f;
                else if (tz > (float)depth)
                    b.targetZ -= 500.0f;
            }
            // Towards the target held before this pick.
            b.targetHeading = FastAtan2(tx - x, tz - z) / kDeg + 180.0f;
        }

        // The clamp applies only while the old position is strictly inside the map. A traveller
        // placed 300..499 up snaps to 200 above ground on its first frame there.
        if (x > 0.0f && x < (float)width && z > 0.0f && z < (float)depth) {
            const float g = GetTerrainHeight(x, z);
            if (b.y < g + 20.0f)
                b.y = g + 20.0f;
            if (b.y > g + 200.0f)
                b.y = g + 200.0f;
        }
    }
    // Each bird adds 16 floats, four vertices of four; 4000 placed birds give 16000 vertices.
    buf.vertexCount = (int32_t)(buf.positions.size() / 4);
}

// Returns the longest of the four corner offsets. A traveller (w 2) at phase 0.5 has corner (2,
// 0.5, -2) of length sqrt(8.25) ≈ 2.87.
float BirdReach(const float corners[12])
{
    float reach = 0.0f;
    for (int v = 0; v < 4; v++) {
        const float* c = corners + 3 * v;
        reach = std::max(reach, std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]));
    }
    return reach;
}

int32_t UploadVisibleBirds(const VEK_Frustum& view)
{
    BirdBuffers& buf = gBirdBuffers;
    // Takes the shorter of the two batches, at 16 position floats and 12 corner floats per bird,
    // so a mismatched pair is never read past its end.
    const size_t count = std::min(buf.positions.size() / 16, buf.corners.size() / 12);
    buf.shownPositions.clear();
    buf.shownTexCoords.clear();
    buf.shownCorners.clear();
    for (size_t i = 0; i < count && i < (size_t)BIRD_COUNT; i++) {
        const float* p = &buf.positions[i * 16];
        const float* c = &buf.corners[i * 12];
        // A little over the quad's reach: the turn by the heading keeps lengths.
        if (!VEK_SphereInFrustum(&view, VEK_Vec4(p[0], p[1], p[2], 1.0f), BirdReach(c) * 1.01f + 0.01f))
            continue;
        buf.shownPositions.insert(buf.shownPositions.end(), p, p + 16);
        // Texture coordinates are taken by batch index, which equals the gBirds index because
        // UpdateBirds packs birds in order from 0.
        buf.shownTexCoords.insert(buf.shownTexCoords.end(), &gBirdTexCoords[i * 8], &gBirdTexCoords[i * 8 + 8]);
        buf.shownCorners.insert(buf.shownCorners.end(), c, c + 12);
    }
    // Nothing is uploaded when the buffers do not exist or no bird is visible, yet the shown
    // vertex count is still returned.
    if (buf.buffers[0] && !buf.shownPositions.empty()) {
        UploadStream(buf.buffers[0], buf.shownPositions.data(), buf.shownPositions.size());
        UploadStream(buf.buffers[1], buf.shownTexCoords.data(), buf.shownTexCoords.size());
        UploadStream(buf.buffers[2], buf.shownCorners.data(), buf.shownCorners.size());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    return (int32_t)(buf.shownPositions.size() / 4);
}

void DrawBirds()
{
    // Only the birds in the view go to the driver: one outside it gives no
    // pixel, and the ones left keep their order for the blending.
    VEK_Frustum view;
    VEK_ExtractFrustum(&view);
    DrawBirdsWithin(view);
}

void DrawBirdsWithin(const VEK_Frustum& view)
{
    // Stops before culling when there is no batch or the buffers are deleted; DeleteBirdBuffers
    // zeroes both.
    if (gBirdBuffers.vertexCount <= 0 || !gBirdBuffers.buffers[0])
        return;
    const int32_t vertices = UploadVisibleBirds(view);
    if (vertices <= 0)
        return;
    // Culling is off so both faces of the wing quads draw; it is switched back on at the end.
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gTextureIds[TEXTURE_ID_BIRD]);
    UseBirdsShader();
    glBindBuffer(GL_ARRAY_BUFFER, gBirdBuffers.buffers[0]);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, gBirdBuffers.buffers[1]);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, gBirdBuffers.buffers[2]);
    glEnableClientState(GL_COLOR_ARRAY);
    // The corner offsets travel as the colour attribute, three floats per vertex.
    glColorPointer(3, GL_FLOAT, 0, nullptr);
    // Quads take four vertices per bird, in the order PackBird wrote them.
    glDrawArrays(GL_QUADS, 0, vertices);
    glUseProgram(0);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnable(GL_CULL_FACE);
}

void FillBirdTexCoords()
{
    // The left half spans u 0..0.5 and the right half 0.5..1, as four u,v pairs in corner order.
    static const float left[8] = {0.5f, 0, 0, 0, 0, 1, 0.5f, 1};
    static const float right[8] = {1, 0, 0.5f, 0, 0.5f, 1, 1, 1};
    for (int i = 0; i < BIRD_COUNT; i++)
        for (int j = 0; j < 8; j++)
            gBirdTexCoords[i * 8 + j] = i < TRAVELLER_COUNT ? left[j] : right[j];
}

void CreateBirdBuffers()
{
    glGenBuffers(3, gBirdBuffers.buffers);
    FillBirdTexCoords();
}

void DeleteBirdBuffers()
{
    // The ids are zeroed after deletion, so the draw and upload paths see no buffers and skip
    // their GL calls.
    glDeleteBuffers(3, gBirdBuffers.buffers);
    for (uint32_t& b : gBirdBuffers.buffers)
        b = 0;
    gBirdBuffers.vertexCount = 0;
}
