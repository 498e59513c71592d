#pragma once
// The pool of camera-facing water particles (spray, splashes, smoke, rotor
// wash, bucket water), updated and uploaded once per frame and drawn as one
// batch from the 4 x 8 atlas "gfx/flares/flares.png"; and the single billboard.
#include <cstdint>

enum { WATER_PARTICLE_CAPACITY = 10000, WATER_SPLASH_QUEUE = 200 };

struct WaterParticle {
    int32_t kind;  // atlas cell 0..31; 0 may splash when it dies, 1 does not spin
    float x, y, z;
    float size;  // half-width
    float life;
    float splashLife;
    float fadeLife;
    float spin;
    uint8_t alive;
    float heading, pitch;  // degrees
    float sinHeading, sinPitch, cosHeading, cosPitch;
    float speed;
    float growth;
    float windFactor;
    float alpha;
};

struct WaterParticleList {
    int32_t count;
    int32_t index[WATER_PARTICLE_CAPACITY];
};

struct WaterParticleBuffers {
    uint32_t positions;  // stream A: position with the corner in the signs, size
    uint32_t corners;    // stream B: atlas corner, spin, alpha
    int32_t vertexCount;
};

extern WaterParticle gWaterParticles[WATER_PARTICLE_CAPACITY];
extern WaterParticleList gLiveWaterParticles;
extern WaterParticleBuffers gWaterParticleBuffers;

void CreateWaterParticleBuffers();
void DeleteWaterParticleBuffers();
void ClearWaterParticles();
void SpawnWaterParticle(int32_t kind, float x, float y, float z, float size, float life, float heading,
                        float pitch, float speed, float growth, float windFactor);
void CollectWaterParticles();
void UpdateWaterParticles();
// Builds the two streams for the listed particles and, when the buffers
// exist, uploads them.
void FillWaterParticleBuffers();
void DrawWaterParticles();
void DrawBillboard(float x, float y, float z, float size, float roll);

// The streams of the last fill, 16 floats per listed particle each.
const float* WaterParticleStreamA();
const float* WaterParticleStreamB();
int32_t CountAliveWaterParticles();
