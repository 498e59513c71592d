/*
 * Keeps a fixed pool of water particles. Slots are marked used by their alive flag and found from
 * sFirstFree. Each frame, CollectWaterParticles must run first: it lists the live slot indices and
 * frees sunk ones. UpdateWaterParticles then moves, fades and ages only the listed particles, and
 * spawns splashes from dying spray after its loop. FillWaterParticleBuffers writes four vertices
 * per listed particle into two streams and uploads them. A particle spawned mid-frame is not drawn
 * or moved until the next collect lists it.
 */
#include "water_particles.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "day_lighting.h"
#include "wind.h"

// Slots stay in place for their whole life; only the live list and the alive flags say which ones
// count.
WaterParticle gWaterParticles[WATER_PARTICLE_CAPACITY];
WaterParticleList gLiveWaterParticles;
WaterParticleBuffers gWaterParticleBuffers = {0, 0, 0};

namespace {

const float kDegToRad = 0.017453292f;

// No slot below this index is free; spawning starts its search here.
int32_t sFirstFree = 0;

// Reused from frame to frame. The extra float sized in below keeps data() pointing at storage even
// when no particle is listed.
std::vector<float> sStreamA;
std::vector<float> sStreamB;

// Splashes born while the update loop runs are held here and spawned after it.
WaterParticle sSplashQueue[WATER_SPLASH_QUEUE];

// Lowering sFirstFree keeps the rule that no slot below it is free.
void FreeSlot(int32_t i)
{
    gWaterParticles[i].alive = 0;
    if (i < sFirstFree) sFirstFree = i;
}

}  // namespace

void ClearWaterParticles()
{
    for (WaterParticle& p : gWaterParticles) p.alive = 0;
    gLiveWaterParticles.count = 0;
    sFirstFree = 0;
}

void SpawnWaterParticle(int32_t kind, float x, float y, float z, float size, float life, float heading,
                        float pitch, float speed, float growth, float windFactor)
{
    // Rejects heights at or below 0, NaN included, so nothing is born under the water.
    if (!(y > 0.0f)) return;
    int32_t i = sFirstFree;
    while (i < WATER_PARTICLE_CAPACITY && gWaterParticles[i].alive) ++i;
    sFirstFree = i;
    if (i == WATER_PARTICLE_CAPACITY) return;  // full: the effect simply shows less
    WaterParticle& p = gWaterParticles[i];
    p.alive = 1;
    p.kind = kind;
    p.x = x;
    p.y = y;
    p.z = z;
    p.size = size;
    p.life = life;
    p.splashLife = life;
    p.fadeLife = life;
    // Spin is a random 0 to 359 for every kind except 1, which never starts turned.
    p.spin = kind == 1 ? 0.0f : (float)(rand() % 360);
    p.heading = heading;
    p.pitch = pitch;
    p.sinHeading = std::sin(heading * kDegToRad);
    p.cosHeading = std::cos(heading * kDegToRad);
    p.sinPitch = std::sin(pitch * kDegToRad);
    p.cosPitch = std::cos(pitch * kDegToRad);
    p.speed = speed;
    p.growth = growth;
    p.windFactor = windFactor;
    // Stays invisible until its first update sets the alpha.
    p.alpha = 0.0f;
    // This slot is now used, so the next search starts after it.
    sFirstFree = i + 1;
}

void CollectWaterParticles()
{
    int32_t n = 0;
    for (int32_t i = 0; i < WATER_PARTICLE_CAPACITY; ++i) {
        if (!gWaterParticles[i].alive) continue;
        // Kept down to -1, so particles can sink a little below the surface before they go.
        if (gWaterParticles[i].y > -1.0f) {
            gLiveWaterParticles.index[n++] = i;
        } else {
            // Sunk out of sight (or broken): free the slot, or falling drops
            // would hold the pool for the rest of the flight.
            FreeSlot(i);
        }
    }
    gLiveWaterParticles.count = n;
}

void UpdateWaterParticles()
{
    const float f = gFrameFactor;
    const float windHeading = gWind.heading * kDegToRad;
    const float windSin = std::sin(windHeading), windCos = std::cos(windHeading);
    int32_t splashes = 0;
    for (int32_t k = 0; k < gLiveWaterParticles.count; ++k) {
        const int32_t i = gLiveWaterParticles.index[k];
        WaterParticle& p = gWaterParticles[i];
        const float L = p.life;
        const float x0 = p.x, y0 = p.y, z0 = p.z;
        const float size0 = p.size;
        // With growth 1 at frame factor 1, the size grows 0.4% per frame.
        p.size = p.size * (1.0f + p.growth * 0.004f * f);
        // With pitch -20 and speed 0.1, y rises by about sin(20°) * 0.1 ≈ 0.034 a frame; a
        // negative pitch lifts the particle.
        if (p.heading != 0.0f || p.pitch != 0.0f) {
            p.x -= p.sinHeading * p.speed * f * p.cosPitch;
            p.y -= p.sinPitch * p.speed * f;
            p.z -= p.cosHeading * p.speed * f * p.cosPitch;
        }
        // Drift uses the size from before this frame's growth, so larger particles are carried
        // further.
        const float w = size0 * gWind.strength * 0.004f * p.windFactor * f;
        p.x -= windSin * w;
        p.z -= windCos * w;
        p.spin += 0.005f * f;
        // Fades in over the first 40 life units and out over the last 50. With fadeLife 80: L = 70
        // gives (80 - 70) * 0.025 = 0.25, and L = 30 gives 0.6. When both rules apply, the second
        // wins.
        p.alpha = 1.0f;
        if (L > p.fadeLife - 40.0f) p.alpha = (p.fadeLife - L) * 0.025f;
        if (L < 50.0f) p.alpha = L * 0.02f;
        p.life -= 0.5f * f;
        // Tests the life from before this frame's step, so a particle is moved once more after
        // life reaches zero.
        if (L < 0.0f) {
            // One dying spray particle of kind 0 in three leaves a splash of kind 2 to 4. The
            // splash has size 7, 3.5 times the parent's starting life, and 1 to 3 times its speed,
            // starting from the parent's position before this frame's move.
            if (p.kind == 0 && rand() % 3 == 0) {
                WaterParticle& s = sSplashQueue[splashes];
                s.kind = 2 + rand() % 3;
                s.x = x0;
                s.y = y0;
                s.z = z0;
                s.size = 7.0f;
                s.life = 3.5f * p.splashLife;
                s.heading = p.heading;
                s.pitch = p.pitch;
                s.speed = p.speed * (float)(1 + rand() % 3);
                // Once 199 splashes are queued, later ones are written over the last entry.
                if (splashes < WATER_SPLASH_QUEUE - 1) ++splashes;
            }
            FreeSlot(i);
        }
    }
    for (int32_t k = 0; k < splashes; ++k) {
        const WaterParticle& s = sSplashQueue[k];
        SpawnWaterParticle(s.kind, s.x, s.y, s.z, s.size, s.life, s.heading, s.pitch, s.speed, 1.0f, 1.0f);
    }
}

void FillWaterParticleBuffers()
{
    const int32_t n = gLiveWaterParticles.count;
    // Four vertices of four floats each, so 16 floats per listed particle in each stream.
    sStreamA.resize((size_t)n * 16 + 1);
    sStreamB.resize((size_t)n * 16 + 1);
    float* a = sStreamA.data();
    float* b = sStreamB.data();
    for (int32_t k = 0; k < n; ++k) {
        const WaterParticle& p = gWaterParticles[gLiveWaterParticles.index[k]];
        // Atlas cell from kind: kind 18 gives column 18 % 4 = 2 and row 18 / 4 = 4, so u = 0.5 and
        // v = 0.5.
        const float u = (float)(p.kind % 4) * 0.25f;
        const float v = (float)(p.kind / 4) * 0.125f;
        // Each corner carries the particle's x and y multiplied by that corner's signs, with z and
        // size unchanged.
        const float sa[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
        const float cb[4][2] = {{u, v}, {u + 0.25f, v}, {u + 0.25f, v + 0.125f}, {u, v + 0.125f}};
        for (int c = 0; c < 4; ++c) {
            *a++ = sa[c][0] * p.x;
            *a++ = sa[c][1] * p.y;
            *a++ = p.z;
            *a++ = p.size;
            *b++ = cb[c][0];
            *b++ = cb[c][1];
            *b++ = p.spin;
            *b++ = p.alpha;
        }
    }
    // Set even without GL buffers, so the streams can be built and read on their own.
    gWaterParticleBuffers.vertexCount = 4 * n;
    if (!gWaterParticleBuffers.positions || !gWaterParticleBuffers.corners) return;
    const GLsizeiptr bytes = (GLsizeiptr)n * 64;
    glBindBuffer(GL_ARRAY_BUFFER, gWaterParticleBuffers.positions);
    // The first call with no data replaces the buffer's storage before the upload.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferData(GL_ARRAY_BUFFER, bytes, n ? sStreamA.data() : nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, gWaterParticleBuffers.corners);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferData(GL_ARRAY_BUFFER, bytes, n ? sStreamB.data() : nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

const float* WaterParticleStreamA() { return sStreamA.data(); }
const float* WaterParticleStreamB() { return sStreamB.data(); }

// Counts alive flags rather than the live list, so particles spawned since the last collect are
// included.
int32_t CountAliveWaterParticles()
{
    int32_t n = 0;
    for (const WaterParticle& p : gWaterParticles) n += p.alive ? 1 : 0;
    return n;
}
