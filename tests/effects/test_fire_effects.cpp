// Flame, smoke and spark presets with their callbacks, the blinking type and
// the camera-facing orientation, on a seeded random source and frame factor 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "camera_state.h"
#include "day_lighting.h"
#include "fire_effects.h"
#include "game_clock.h"
#include "physics_fixture.h"

namespace {

// Each test gets fresh particle containers and releases them in TearDown.
class FireEffects : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateParticleContainers();
        gFrameFactor = 1.0f;
        gGameTimeMs = 0;
        gCamera = {};
        // Seed 17 makes the scatter and the cell choices repeat from run to run.
        srand(17);
    }
    void TearDown() override { FreeParticleEffects(); }
};

TEST_F(FireEffects, FlameBrightensThenDimsFromWhiteThroughYellowAndOrangeToRed)
{
    // The texture cell's left edge is 5 x 0.125, and the start lies within 1.5 of (1, 2, 3) summed
    // over the three axes.
    SpawnFlameSprite(1, 2, 3, 0, 5, 1.0f, 0.5f);
    ASSERT_EQ(gSpriteParticles->sprites.size(), 1u);
    const VEK_Sprite& s = gSpriteParticles->sprites[0];
    // Fade-in is ten times fade-out, so the flame brightens faster than it dims.
    EXPECT_FLOAT_EQ(s.fadeIn, 10.0f * s.fadeOut);
    EXPECT_EQ(s.draw, FaceSpriteToCamera);
    EXPECT_FLOAT_EQ(s.texRect[0], 5 * 0.125f);
    EXPECT_LE(std::fabs(s.position[0] - 1) + std::fabs(s.position[1] - 2) + std::fabs(s.position[2] - 3), 1.5f);

    // Frame numbers for the peak and for each colour stage; -1 means the stage has not been seen.
    int frames = 0, peakFrame = -1, blueGone = -1, greenDown = -1, redDown = -1;
    float lastAlpha = 0.0f, lastY = s.position[1];
    bool rose = true;
    while (!gSpriteParticles->sprites.empty() && frames < 100000) {
        // Copied before the update because the sprite may be removed by it.
        const VEK_Sprite before = gSpriteParticles->sprites[0];
        UpdateParticleEffects();
        ++frames;
        if (gSpriteParticles->sprites.empty()) {
            EXPECT_LT(before.color[3] - before.fadeOut, 0.0f) << "dies only once alpha goes below 0";
            break;
        }
        const VEK_Sprite& p = gSpriteParticles->sprites[0];
        // While rising, alpha must grow each frame; the first frame that is not rising is the
        // peak, at opacity 1, and after it alpha must shrink each frame.
        if (p.rising) {
            rose = rose && p.color[3] > lastAlpha;
        } else if (peakFrame < 0) {
            peakFrame = frames;
            EXPECT_FLOAT_EQ(p.opacity, 1.0f);
        } else {
            EXPECT_LT(p.color[3], lastAlpha);
        }
        // Stage 1 removes blue, and stages 2 and 3 follow; each must begin after the one before,
        // and blue only goes after the peak.
        if (blueGone < 0 && p.colorStage >= 1) blueGone = frames;
        if (greenDown < 0 && p.colorStage >= 2) greenDown = frames;
        if (redDown < 0 && p.colorStage >= 3) redDown = frames;
        if (p.colorStage == 1) EXPECT_EQ(p.color[2], 0.0f);
        // Height may dip by less than 0.1 per frame.
        EXPECT_GT(p.position[1] - lastY, -0.1f);
        lastAlpha = p.color[3];
        lastY = p.position[1];
    }
    EXPECT_TRUE(rose);
    EXPECT_GT(peakFrame, 0);
    ASSERT_GT(blueGone, peakFrame);
    EXPECT_TRUE(greenDown < 0 || greenDown > blueGone);
    EXPECT_TRUE(redDown < 0 || redDown > greenDown);
    EXPECT_TRUE(gSpriteParticles->sprites.empty());
}

TEST_F(FireEffects, ColourFlameScattersAndSpinsOnlyWithRollMinusOne)
{
    // Last argument -1: each of 50 flames lands within 0.1 of (5, 6, 7) and spins at a phase speed
    // of at least 1; the width is the fifth argument and baseColor[1] the eighth.
    for (int i = 0; i < 50; ++i) SpawnColorFlameSprite(5, 6, 7, 0, 2.0f, 3, 1, 0.5f, 0.25f, 1, -1.0f);
    for (const VEK_Sprite& s : gSpriteParticles->sprites) {
        const float d = std::sqrt((s.position[0] - 5) * (s.position[0] - 5) + (s.position[1] - 6) * (s.position[1] - 6) +
                                  (s.position[2] - 7) * (s.position[2] - 7));
        EXPECT_LE(d, 0.1f + 1e-6f);
        EXPECT_GE(std::fabs(s.phaseSpeed), 1.0f);
        EXPECT_EQ(s.width, 2.0f);
        EXPECT_EQ(s.baseColor[1], 0.5f);
    }
    gSpriteParticles->sprites.clear();
    // Any other roll places the flame exactly, uses it as the phase and does not spin.
    SpawnColorFlameSprite(5, 6, 7, 0, 2.0f, 3, 1, 1, 1, 1, 30.0f);
    const VEK_Sprite& s = gSpriteParticles->sprites[0];
    EXPECT_EQ(s.position[0], 5.0f);
    EXPECT_EQ(s.position[1], 6.0f);
    EXPECT_EQ(s.position[2], 7.0f);
    EXPECT_EQ(s.phase, 30.0f);
    EXPECT_EQ(s.phaseSpeed, 0.0f);
}

TEST_F(FireEffects, SmallFlameAndDustPresets)
{
    int bigCells = 0;
    // Each small flame takes cell 0 or cell 7; cell 7 widths lie in [0.9, 1.5] and cell 0 widths
    // in [0.45, 0.75].
    for (int i = 0; i < 200; ++i) SpawnSmallFlameSprite(0, 0, 0);
    for (const VEK_Sprite& s : gSpriteParticles->sprites) {
        const bool cell7 = s.texRect[0] == 0.875f;
        EXPECT_TRUE(cell7 || s.texRect[0] == 0.0f);
        bigCells += cell7 ? 1 : 0;
        const float maxSize = (cell7 ? 2.0f : 1.0f) * 50 * 0.015f;
        EXPECT_LE(s.width, maxSize + 1e-5f);
        EXPECT_GE(s.width, maxSize * 0.6f - 1e-5f);
    }
    // Between 30 and 100 of the 200 draws use cell 7, so both cells occur and cell 7 stays under
    // half.
    EXPECT_GT(bigCells, 30);
    EXPECT_LT(bigCells, 100);

    gSpriteParticles->sprites.clear();
    // In the dust, growth holds the base width; the width wobbles within 20% of it and alpha never
    // passes the base 0.5.
    SpawnDustSprite(0, 0, 0, 0, 2.0f);
    VEK_Sprite& d = gSpriteParticles->sprites[0];
    EXPECT_EQ(d.growth, d.width) << "the base size of the wobble";
    EXPECT_EQ(d.texRect[0], 0.875f);
    EXPECT_FLOAT_EQ(d.baseColor[3], 0.5f);
    const float base = d.growth;
    int frames = 0;
    while (!gSpriteParticles->sprites.empty() && frames < 100000) {
        UpdateParticleEffects();
        ++frames;
        if (gSpriteParticles->sprites.empty()) break;
        const VEK_Sprite& p = gSpriteParticles->sprites[0];
        EXPECT_LE(std::fabs(p.width - base), 0.2f * base + 1e-5f);
        EXPECT_LE(p.color[3], 0.5f + 1e-6f);
    }
    EXPECT_TRUE(gSpriteParticles->sprites.empty());
    EXPECT_GT(frames, 10);
}

TEST_F(FireEffects, SparkBurstsAndTheirBound)
{
    // Zero or negative counts add nothing.
    for (int count : {0, -5}) {
        SpawnSparks(0, 0, 0, 1, count);
        EXPECT_TRUE(gLineParticles->particles.empty()) << count;
    }
    // Each spark starts active with a clear head and an opaque tail, rises at between 0 and 2 and
    // keeps at least 0.99 of its speed per frame.
    SpawnSparks(1, 2, 3, 1, 25);
    ASSERT_EQ(gLineParticles->particles.size(), 25u);
    for (const VEK_LineParticle& p : gLineParticles->particles) {
        EXPECT_EQ(p.active, 1);
        EXPECT_EQ(p.fade, 1.0f);
        EXPECT_EQ(p.headColor[3], 0.0f);
        EXPECT_EQ(p.tailColor[3], 1.0f);
        EXPECT_EQ(p.headRadius, p.tailRadius);
        EXPECT_GE(p.velocity[1], 0.0f);
        EXPECT_LE(p.velocity[1], 2.0f);
        EXPECT_GE(p.drag, 0.99f);
        EXPECT_EQ(p.head[0], 1.0f);
    }
    // Asking for a full capacity on top of 25 still leaves exactly capacity entries, so requests
    // past the room are dropped.
    SpawnSparks(0, 0, 0, 1, VEK_PARTICLE_CAPACITY);
    EXPECT_EQ(gLineParticles->particles.size(), (size_t)VEK_PARTICLE_CAPACITY);
}

TEST_F(FireEffects, SparkCoolsFadesAndDiesWithoutAWorld)
{
    // Started at height 50 with no physics world, so it ends by fading alone.
    SpawnSparks(0, 50, 0, 1, 1);
    int frames = 0;
    float lastBlue = 1.0f;
    while (!gLineParticles->particles.empty() && frames < 10000) {
        UpdateParticleEffects();
        ++frames;
        if (gLineParticles->particles.empty()) break;
        const VEK_LineParticle& p = gLineParticles->particles[0];
        // Blue cools and never rises, staying at or above 0.1; green stays at or above 0.15, with
        // the tail matching the head.
        EXPECT_LE(p.headColor[2], lastBlue);
        EXPECT_GE(p.headColor[2], 0.1f);
        EXPECT_GE(p.headColor[1], 0.15f);
        EXPECT_EQ(p.tailColor[1], p.headColor[1]);
        lastBlue = p.headColor[2];
    }
    EXPECT_TRUE(gLineParticles->particles.empty());
    EXPECT_GT(frames, 40);  // fade rate at most 0.02 per frame
}

// Joins a physics world to the particle containers so a spark can strike a body; TearDown frees
// the particles before the world.
class SparkWorld : public phystest::WorldTest {
protected:
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        CreateParticleContainers();
        gFrameFactor = 1.0f;
    }
    void TearDown() override
    {
        FreeParticleEffects();
        phystest::WorldTest::TearDown();
    }
};

TEST_F(SparkWorld, ASparkShotDownBouncesOffTheGroundAndFallsAgain)
{
    // The ground box is owned here, so it is freed when the test ends.
    std::unique_ptr<VEK_PhysicObject> ground(phystest::GroundBox(50, 1, 50, 0, 0, 0, 0));
    // The returned index is used to reach the new entry and set its fields by hand.
    int i = VEK_AddLineParticle(gLineParticles, 0, 0.5f, 0, 1, UpdateSpark);
    VEK_LineParticle& s = gLineParticles->particles[(size_t)i];
    s.active = 1;
    s.fade = 1.0f;
    s.fadeRate = 0.001f;
    s.drag = 0.99f;
    s.speed = 0.05f;
    s.length = 0.5f;
    // Shot straight down at 3 units per frame.
    s.velocity[1] = -3.0f;
    float bounceY = 1.0f;
    bool bounced = false, fellAgain = false;
    for (int frame = 0; frame < 400 && !gLineParticles->particles.empty(); ++frame) {
        // Kept to predict the bounce from the velocity before drag.
        const float vyBefore = s.velocity[1];
        UpdateSpark(&s);
        // The test treats vy - 1 as the downward motion; when it turns positive a bounce happened.
        // From vy -3: -3 x 0.99 - 1 = -3.97 would come back as about 1.985.
        if (!bounced && s.velocity[1] - 1.0f > 0.0f) {
            bounced = true;
            // The downward motion (vy - 1) comes back up at half its size.
            EXPECT_NEAR(s.velocity[1] - 1.0f, -0.5f * (vyBefore * 0.99f - 1.0f), 1e-3f);
            bounceY = s.head[1];
        } else if (bounced && s.head[1] < bounceY + 0.01f) {
            fellAgain = true;
        }
    }
    EXPECT_TRUE(bounced);
    EXPECT_NEAR(bounceY, 0.0f, 1e-3f) << "the head is put on the ground's top";
    EXPECT_TRUE(fellAgain);
}

TEST_F(FireEffects, GreenTypeBlinks250OnAnd1000Off)
{
    // Two types exist after setup, and entry 1 starts enabled.
    ASSERT_EQ(gParticleTypes->used, 2);
    uint8_t on = gParticleTypes->entries[1].enabled;
    ASSERT_EQ(on, 1);
    uint32_t lastToggle = 0;
    int toggles = 0;
    // One-millisecond steps over 8 seconds.
    for (uint32_t t = 0; t <= 8000; t += 1) {
        gGameTimeMs = t;
        UpdateParticleEffects();
        EXPECT_EQ(gParticleTypes->entries[0].enabled, 1);
        if (gParticleTypes->entries[1].enabled != on) {
            const uint32_t gap = t - lastToggle;
            // A toggle comes 251 ms after turning on and 1001 ms after turning off, one past each
            // period; entry 0 never changes.
            EXPECT_EQ(gap, on ? 251u : 1001u) << t;
            on = gParticleTypes->entries[1].enabled;
            lastToggle = t;
            ++toggles;
        }
    }
    EXPECT_GE(toggles, 10);
}

TEST_F(FireEffects, SpritesTurnToFaceTheCamera)
{
    SpawnColorFlameSprite(0, 0, 0, 0, 2.0f, 0, 1, 1, 1, 1, 0.0f);
    VEK_Sprite& s = gSpriteParticles->sprites[0];
    // With the eye on the +z axis, every corner's z is 0, so the quad faces the eye.
    gCamera.x = 0;
    gCamera.z = 10;
    FaceSpriteToCamera(&s);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(s.cornerZ[k], 0.0f, 1e-5f) << k;
    gCamera.x = 10;
    gCamera.z = 0;
    FaceSpriteToCamera(&s);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(s.cornerX[k], 0.0f, 1e-5f) << k;
    // Nearly overhead with a tiny z offset; the tolerance widens to 1e-3.
    gCamera.x = 0;
    gCamera.y = 10;
    gCamera.z = 0.0001f;
    FaceSpriteToCamera(&s);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(s.cornerY[k], 0.0f, 1e-3f) << k;
}

}  // namespace
