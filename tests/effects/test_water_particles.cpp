// The water-particle pool: spawning, motion, fading, splashes, freeing and
// the two streams, on a seeded random source and a fixed frame factor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "day_lighting.h"
#include "water_particles.h"
#include "wind.h"

namespace {

class WaterPool : public ::testing::Test {
protected:
    // Each test starts with an empty pool, no wind, a frame factor of 1 and rand seeded with 1, so
    // the splash draws repeat.
    void SetUp() override
    {
        ClearWaterParticles();
        ResetWind();
        gWind.heading = 0.0f;
        gWind.strength = 0.0f;
        gFrameFactor = 1.0f;
        srand(1);
    }
    void TearDown() override { ClearWaterParticles(); }

    // One frame as the renderer runs it.
    static void Frame()
    {
        // The order matters: a particle spawned after CollectWaterParticles is neither updated nor
        // filled until the next frame.
        CollectWaterParticles();
        UpdateWaterParticles();
        FillWaterParticleBuffers();
    }
};

TEST_F(WaterPool, SpawnNeedsHeightAboveZeroAndAFreeSlot)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Heights of 0 or below are refused, and so is NaN.
    for (float y : {0.0f, -0.5f, -5.0f, nan}) {
        SpawnWaterParticle(3, 1, y, 1, 1, 100, 0, 0, 0, 0, 0);
        EXPECT_EQ(CountAliveWaterParticles(), 0) << y;
    }
    for (int i = 0; i < WATER_PARTICLE_CAPACITY; ++i) SpawnWaterParticle(3, 1, 1, 1, 1, 100, 0, 0, 0, 0, 0);
    EXPECT_EQ(CountAliveWaterParticles(), WATER_PARTICLE_CAPACITY);
    const WaterParticle before = gWaterParticles[0];
    // With every slot taken, a further spawn is dropped: slot 0 keeps its kind, and the last slot
    // holds kind 3 from the fill.
    SpawnWaterParticle(9, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0);
    EXPECT_EQ(CountAliveWaterParticles(), WATER_PARTICLE_CAPACITY);
    EXPECT_EQ(gWaterParticles[0].kind, before.kind);
    EXPECT_EQ(gWaterParticles[WATER_PARTICLE_CAPACITY - 1].kind, 3);
}

TEST_F(WaterPool, SpawnTakesTheLowestFreeSlotAndFillsTheRecord)
{
    for (int i = 0; i < 5; ++i) SpawnWaterParticle(0, 1, 1, 1, 1, 100, 0, 0, 0, 0, 0);
    gWaterParticles[2].life = -1.0f;  // dies in the next update
    gWaterParticles[2].kind = 6;      // and leaves no splash
    Frame();
    // The kind-6 particle died and left slot 2 free.
    EXPECT_FALSE(gWaterParticles[2].alive);
    // The arguments run kind, x, y, z, size, life, heading, pitch, speed, growth and wind factor.
    // With slots 0, 1, 3 and 4 taken, the new particle takes slot 2, the lowest free one.
    SpawnWaterParticle(1, 4, 5, 6, 2, 80, 90, 30, 0.5f, 0.25f, 0.75f);
    const WaterParticle& p = gWaterParticles[2];
    ASSERT_TRUE(p.alive);
    EXPECT_EQ(p.kind, 1);
    EXPECT_EQ(p.spin, 0.0f) << "kind 1 does not spin";
    EXPECT_EQ(p.life, 80.0f);
    EXPECT_EQ(p.splashLife, 80.0f);
    EXPECT_EQ(p.fadeLife, 80.0f);
    // Angles are in degrees: a heading of 90 gives sine 1 and cosine 0, and a pitch of 30 gives
    // sine 0.5.
    EXPECT_NEAR(p.sinHeading, 1.0f, 1e-6f);
    EXPECT_NEAR(p.cosHeading, 0.0f, 1e-6f);
    EXPECT_NEAR(p.sinPitch, 0.5f, 1e-6f);
    EXPECT_EQ(p.alpha, 0.0f);
    // Kind 4 starts with a whole-degree spin in [0, 360); these particles fill slots 5 onward
    // because slots 0 to 4 are taken.
    for (int k = 0; k < 50; ++k) {
        SpawnWaterParticle(4, 1, 1, 1, 1, 100, 0, 0, 0, 0, 0);
        EXPECT_GE(gWaterParticles[5 + k].spin, 0.0f);
        EXPECT_LT(gWaterParticles[5 + k].spin, 360.0f);
        EXPECT_EQ(gWaterParticles[5 + k].spin, std::floor(gWaterParticles[5 + k].spin));
    }
}

TEST_F(WaterPool, AlphaFadesInFullyLitThenFadesOutAndTheParticleDiesAfterLifeTurnsNegative)
{
    SpawnWaterParticle(5, 0, 10, 0, 1, 100, 0, 0, 0, 0, 0);
    std::vector<float> alphas;
    // Life drops by 0.5 per update at factor 1. Alpha climbs by 0.0125 per update and reaches 1
    // after 80 updates, at life 60. Once life is under 50, alpha is life x 0.02, so the update
    // starting at 50 ends at 49.5 and gives 0.99.
    int frames = 0;
    while (gWaterParticles[0].alive && frames < 1000) {
        const float lifeBefore = gWaterParticles[0].life;
        Frame();
        alphas.push_back(gWaterParticles[0].alpha);
        if (lifeBefore == 60.0f) EXPECT_FLOAT_EQ(gWaterParticles[0].alpha, 1.0f);
        if (lifeBefore < 0.0f) EXPECT_FALSE(gWaterParticles[0].alive);
        if (lifeBefore >= 0.0f) EXPECT_TRUE(gWaterParticles[0].alive) << lifeBefore;
        ++frames;
    }
    ASSERT_EQ(frames, 202);  // life 100, 99.5 ... 0, -0.5: the update that starts negative kills it
    EXPECT_EQ(alphas[0], 0.0f);
    EXPECT_NEAR(alphas[1], 0.0125f, 1e-6f);
    EXPECT_NEAR(alphas[2], 0.025f, 1e-6f);
    EXPECT_FLOAT_EQ(alphas[80], 1.0f);   // starts at 60
    EXPECT_FLOAT_EQ(alphas[100], 1.0f);  // starts at 50: not yet fading out
    EXPECT_NEAR(alphas[101], 49.5f * 0.02f, 1e-6f);
    EXPECT_NEAR(alphas[200], 0.0f, 1e-6f);
}

TEST_F(WaterPool, OwnMotionAndWind)
{
    struct Case {
        float heading, pitch, speed, windHeading, windStrength, windFactor;
        float dx, dy, dz;
    } cases[] = {
        {0, 0, 5, 0, 0, 1, 0, 0, 0},           // no own motion with both angles 0
        {90, 0, 2, 0, 0, 1, -2, 0, 0},         // along -x
        {180, 0, 2, 0, 0, 1, 0, 0, 2},         // cos 180 = -1: along +z
        {0, 90, 2, 0, 0, 1, 0, -2, 0},         // straight down
        {0, 0, 0, 90, 2, 1, -0.08f, 0, 0},     // wind only: size 10 x 2 x 0.004
        {0, 0, 0, 0, 2, 0.5f, 0, 0, -0.04f},   // wind along -z, half the factor
    };
    // Wind moves a particle by size x strength x 0.004 x wind factor along the wind heading: size
    // 10 and strength 2 give 0.08, which a factor of 0.5 halves to 0.04.
    for (const Case& c : cases) {
        ClearWaterParticles();
        gWind.heading = c.windHeading;
        gWind.strength = c.windStrength;
        // y of 50 keeps the particle well above zero for the single frame.
        SpawnWaterParticle(5, 1, 50, 1, 10, 100, c.heading, c.pitch, c.speed, 0, c.windFactor);
        Frame();
        const WaterParticle& p = gWaterParticles[0];
        EXPECT_NEAR(p.x - 1, c.dx, 1e-4f) << c.heading << " " << c.pitch << " " << c.windHeading;
        EXPECT_NEAR(p.y - 50, c.dy, 1e-4f) << c.heading << " " << c.pitch;
        EXPECT_NEAR(p.z - 1, c.dz, 1e-4f) << c.heading << " " << c.pitch << " " << c.windHeading;
    }
}

TEST_F(WaterPool, GrowthUsesTheFrameFactorAndWindUsesTheSizeBeforeGrowth)
{
    gWind.heading = 90.0f;
    gWind.strength = 1.0f;
    gFrameFactor = 2.0f;
    SpawnWaterParticle(5, 0, 50, 0, 10, 100, 0, 0, 0, 5, 1);
    Frame();
    // Size grows by growth x 0.004 x frame factor, so 10 x (1 + 5 x 0.004 x 2) = 10.4.
    EXPECT_NEAR(gWaterParticles[0].size, 10.0f * (1.0f + 5 * 0.004f * 2), 1e-4f);
    // The wind step uses size 10, not 10.4: 10 x 1 x 0.004 x 2 = 0.08 along -x for a wind heading
    // of 90.
    EXPECT_NEAR(gWaterParticles[0].x, -10.0f * 0.004f * 2, 1e-5f);
    EXPECT_NEAR(gWaterParticles[0].spin - std::floor(gWaterParticles[0].spin), 0.01f, 1e-4f);
}

TEST_F(WaterPool, OnlyDyingDropsSplashAboutOneInThree)
{
    const int n = 150;
    // Kind-0 drops and kind-6 particles, 150 of each, all set to die on the next update; only the
    // kind-0 drops can leave a splash.
    for (int i = 0; i < n; ++i) SpawnWaterParticle(0, 2, 20, 3, 1, 10, 90, 0, 0.5f, 0, 0);
    for (int i = 0; i < n; ++i) SpawnWaterParticle(6, 2, 20, 3, 1, 10, 90, 0, 0.5f, 0, 0);
    for (int i = 0; i < 2 * n; ++i) gWaterParticles[i].life = -0.25f;
    Frame();
    int splashes = 0;
    for (int i = 0; i < WATER_PARTICLE_CAPACITY; ++i) {
        const WaterParticle& p = gWaterParticles[i];
        if (!p.alive) continue;
        ++splashes;
        EXPECT_GE(p.kind, 2);
        EXPECT_LE(p.kind, 4);
        // A splash's kind runs from 2 to 4, and its speed takes one of three values.
        EXPECT_EQ(p.size, 7.0f);
        EXPECT_EQ(p.life, 35.0f) << "3.5 x the spawn life";
        EXPECT_EQ(p.x, 2.0f) << "where the drop was at the start of the update";
        EXPECT_EQ(p.heading, 90.0f);
        EXPECT_TRUE(p.speed == 0.5f || p.speed == 1.0f || p.speed == 1.5f) << p.speed;
        EXPECT_EQ(p.growth, 1.0f);
        EXPECT_EQ(p.windFactor, 1.0f);
    }
    // Bounds of 25 and 75 around the expected third of 150, which is 50.
    EXPECT_GT(splashes, n / 6);
    EXPECT_LT(splashes, n / 2);
}

TEST_F(WaterPool, AtMost199SplashesPerUpdate)
{
    // 1500 dying drops call for far more splashes than the queue takes.
    for (int i = 0; i < 1500; ++i) SpawnWaterParticle(0, 2, 20, 3, 1, 10, 0, 0, 0, 0, 0);
    for (int i = 0; i < 1500; ++i) gWaterParticles[i].life = -1.0f;
    Frame();
    // Every drop dies, so each live particle is a splash, and a queue of WATER_SPLASH_QUEUE
    // entries yields one fewer.
    EXPECT_EQ(CountAliveWaterParticles(), WATER_SPLASH_QUEUE - 1);
}

TEST_F(WaterPool, ASunkParticleIsFreedSoItsSlotCanBeReused)
{
    // Falls 1 per frame from 0.5: listed at -0.5, gone once below -1.
    SpawnWaterParticle(7, 0, 0.5f, 0, 1, 1000, 0, 90, 1, 0, 0);
    Frame();
    // Still listed after the first frame, at -0.5.
    EXPECT_NEAR(gWaterParticles[0].y, -0.5f, 1e-6f);
    EXPECT_EQ(gLiveWaterParticles.count, 1);
    Frame();
    EXPECT_NEAR(gWaterParticles[0].y, -1.5f, 1e-6f);
    // This frame's collect finds it at -1.5, below -1, so it frees the slot and lists nothing, and
    // no vertices are filled.
    Frame();
    EXPECT_EQ(gLiveWaterParticles.count, 0);
    EXPECT_FALSE(gWaterParticles[0].alive);
    EXPECT_EQ(gWaterParticleBuffers.vertexCount, 0);
    // The next spawn reuses slot 0.
    SpawnWaterParticle(3, 0, 4, 0, 1, 100, 0, 0, 0, 0, 0);
    EXPECT_TRUE(gWaterParticles[0].alive);
    EXPECT_EQ(gWaterParticles[0].kind, 3);
}

TEST_F(WaterPool, StreamsCarryTheCornerSignsAndTheAtlasCellOfEveryListedParticle)
{
    // Kinds 5 and 30, at (1, 2, 3) with size 4 and at (5, 6, 7) with size 8.
    SpawnWaterParticle(5, 1, 2, 3, 4, 100, 0, 0, 0, 0, 0);
    SpawnWaterParticle(30, 5, 6, 7, 8, 100, 0, 0, 0, 0, 0);
    Frame();
    ASSERT_EQ(gLiveWaterParticles.count, 2);
    // Four vertices per listed particle, so 2 particles make 8.
    EXPECT_EQ(gWaterParticleBuffers.vertexCount, 8);
    const float* a = WaterParticleStreamA();
    const float* b = WaterParticleStreamB();
    // Stream A holds four floats per corner. For the first particle these are two signed values
    // followed by z 3 and size 4, with the corners going (+, -), (-, -), (-, +), (+, +).
    const float expectA[16] = {1, -2, 3, 4, -1, -2, 3, 4, -1, 2, 3, 4, 1, 2, 3, 4};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a[i], expectA[i]) << i;
    // Kind 30: column 2, row 7; the last particle is there too.
    const float u = 0.5f, v = 0.875f;
    const float expectUv[8] = {u, v, u + 0.25f, v, u + 0.25f, v + 0.125f, u, v + 0.125f};
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(a[16 + 4 * c + 2], 7.0f);
        EXPECT_FLOAT_EQ(a[16 + 4 * c + 3], 8.0f);
        // Stream B holds u, v, spin and alpha for each corner.
        EXPECT_FLOAT_EQ(b[16 + 4 * c], expectUv[2 * c]);
        EXPECT_FLOAT_EQ(b[16 + 4 * c + 1], expectUv[2 * c + 1]);
        EXPECT_EQ(b[16 + 4 * c + 2], gWaterParticles[1].spin);
        EXPECT_EQ(b[16 + 4 * c + 3], gWaterParticles[1].alpha);
    }
    // Kind 5 = 1 x 4 + 1 gives column 1 and row 1, so the first corner's uv is (0.25, 0.125).
    EXPECT_FLOAT_EQ(b[0], 0.25f);
    EXPECT_FLOAT_EQ(b[1], 0.125f);
}

TEST_F(WaterPool, ParticleSpawnedAfterTheListWaitsForTheNextFrame)
{
    CollectWaterParticles();
    // Spawned after the list was collected, so this frame leaves it untouched at life 100 and
    // fills no vertices.
    SpawnWaterParticle(5, 0, 10, 0, 1, 100, 0, 0, 0, 0, 0);
    UpdateWaterParticles();
    FillWaterParticleBuffers();
    EXPECT_EQ(gWaterParticles[0].life, 100.0f);
    EXPECT_EQ(gWaterParticleBuffers.vertexCount, 0);
    Frame();
    // The next frame lists it: one update takes life to 99.5, and its four corners are filled.
    EXPECT_EQ(gWaterParticles[0].life, 99.5f);
    EXPECT_EQ(gWaterParticleBuffers.vertexCount, 4);
}

TEST_F(WaterPool, ClearEmptiesEverySlot)
{
    for (int i = 0; i < 100; ++i) SpawnWaterParticle(5, 0, 10, 0, 1, 100, 0, 0, 0, 0, 0);
    CollectWaterParticles();
    // Clearing after a collect empties the list as well as the slots, and slot 0 is free again for
    // the next spawn.
    ClearWaterParticles();
    EXPECT_EQ(CountAliveWaterParticles(), 0);
    EXPECT_EQ(gLiveWaterParticles.count, 0);
    SpawnWaterParticle(5, 0, 10, 0, 1, 100, 0, 0, 0, 0, 0);
    EXPECT_TRUE(gWaterParticles[0].alive);
}

}  // namespace
