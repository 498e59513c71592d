// Explosion bursts, camera shake and the burning ground's spread step, on a
// seeded random source, frame factor 1 and an injected game clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "camera_shake.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "explosions.h"
#include "fire_dousing.h"
#include "game_clock.h"
#include "terrain_grid.h"
#include "water_particles.h"

namespace {

class Explosions : public ::testing::Test {
protected:
    // Each test starts from the same shared state: an empty particle pool, frame factor 1 so
    // per-frame steps are unscaled, the clock at 1000 ms, the camera at the origin, no shake, and
    // seed 11 so the random scatter checks repeat.
    void SetUp() override
    {
        ClearWaterParticles();
        gFrameFactor = 1.0f;
        gGameTimeMs = 1000;
        gCamera = {};
        gCameraShake = 0.0f;
        gCameraShakeNew = 0;
        gShakeAngles = {};
        srand(11);
    }
    // Clears what a test can leave behind, including the terrain grid and the burning flag, so a
    // later test never starts with cells alight or the camera still shaking.
    void TearDown() override
    {
        ClearWaterParticles();
        gCameraShake = 0.0f;
        gTerrain.Clear();
        gAnyCellBurning = 0;
    }
    // The live particles of the kind with at least the size.
    static std::vector<const WaterParticle*> Particles(int kind, float minSize = 0.0f)
    {
        // Holds pointers into gWaterParticles rather than copies, so the checks read the live
        // entries; dead slots and other kinds are skipped.
        std::vector<const WaterParticle*> out;
        for (const WaterParticle& p : gWaterParticles)
            if (p.alive && p.kind == kind && p.size >= minSize) out.push_back(&p);
        return out;
    }
};

TEST_F(Explosions, BurstsMakeAHundredParticlesAndFireBurstsScatterOnThePositiveSideOnly)
{
    struct Case {
        float spread;
        float lo, hi;  // offset range of the scattered rows
    };
    // A spread below 1 scatters as 1 (no offset) instead of dividing by 0.
    for (const Case& c : {Case{5.0f, 0, 4}, Case{4.6f, 0, 4}, Case{0.4f, 0, 0}, Case{0.0f, 0, 0}, Case{-3.0f, 0, 0}}) {
        // Cleared on each case so the count of 100 belongs to this burst alone.
        ClearWaterParticles();
        SpawnFireBurst(VEK_Vec4(100, 20, -50, 1), c.spread);
        EXPECT_EQ(CountAliveWaterParticles(), 100) << c.spread;
        std::vector<const WaterParticle*> big;  // row 4's smoke: the only kind-0 row slower than 0.1
        for (const WaterParticle* p : Particles(0))
            if (p->speed < 0.1f) big.push_back(p);
        const auto flames = Particles(17);
        // Asserted so the range loops below never run over a row of the wrong size.
        ASSERT_EQ(big.size(), 10u);
        ASSERT_EQ(flames.size(), 10u);
        float seenHi = -1;
        // Both scattered rows must land in [lo, hi] from the centre (100, 20, -50); spread 5 and
        // spread 4.6 both give offsets 0 to 4, so the fraction is dropped.
        for (const auto& rows : {big, flames}) {
            for (const WaterParticle* p : rows) {
                EXPECT_GE(p->x - 100, c.lo) << c.spread;
                EXPECT_LE(p->x - 100, c.hi) << c.spread;
                // The z offset is z + 50 because the centre's z is -50.
                EXPECT_GE(p->z + 50, c.lo);
                EXPECT_LE(p->z + 50, c.hi);
                seenHi = std::fmax(seenHi, std::fmax(p->x - 100, p->z + 50));
                // Height is never scattered.
                EXPECT_EQ(p->y, 20.0f);
            }
        }
        // Ten smoke and ten flame particles on two axes give 40 offsets, whose maximum must reach
        // hi; for spreads below 1 this forces every offset to 0.
        EXPECT_EQ(seenHi, c.hi) << "40 draws reach the top of the range";
        for (const WaterParticle* p : flames) EXPECT_EQ(p->growth, 8.0f);
        // Kinds 2, 3 and 4 share one row of ten between them.
        EXPECT_EQ(Particles(2).size() + Particles(3).size() + Particles(4).size(), 10u);
    }

    ClearWaterParticles();
    // Unlike the fire burst, the explosion's flames scatter to both sides: x falls in [-10, 9] and
    // at least one is negative.
    SpawnExplosionBurst(VEK_Vec4(0, 20, 0, 123));
    EXPECT_EQ(CountAliveWaterParticles(), 100);
    float lo = 100, hi = -100;
    for (const WaterParticle* p : Particles(17)) lo = std::fmin(lo, p->x), hi = std::fmax(hi, p->x);
    EXPECT_GE(lo, -10.0f);
    EXPECT_LE(hi, 9.0f);
    EXPECT_LT(lo, 0.0f);
    // Every live particle has a downward pitch between -149 and -30 and a heading below 360.
    for (const WaterParticle& p : gWaterParticles) {
        if (!p.alive) continue;
        EXPECT_GE(p.pitch, -149.0f);
        EXPECT_LE(p.pitch, -30.0f);
        EXPECT_LT(p.heading, 360.0f);
    }
}

TEST_F(Explosions, ShakeGrowsWithNearnessStopsAt24AndAFarExplosionNeverLeavesItNegative)
{
    struct Case {
        std::vector<float> distances;
        float shake;
        uint8_t fresh;
    };
    // The shake values fit 1.2 x (15 - d) per explosion, summed, held to 24 and floored at 0 after
    // each add: d = 5 gives 12, d = 1 twice gives 33.6 held to 24, and {5, 40} gives 12 - 30,
    // floored to 0.
    const Case cases[] = {
        {{15}, 0, 0},         // exactly 15 units: no shake
        {{5}, 12, 1},
        {{1, 1}, 24, 1},      // 16.8 + 16.8 limited
        {{40}, 0, 1},         // far, at rest: stays 0 (it went to -30 before)
        {{40, 5}, 12, 1},     // the far one does not swallow the next
        {{5, 40}, 0, 1},
    };
    for (const Case& c : cases) {
        // Reset between cases so shake from one case does not carry into the next.
        gCameraShake = 0.0f;
        gCameraShakeNew = 0;
        for (float d : c.distances) AddExplosionShake(d, 0, 0);
        EXPECT_NEAR(gCameraShake, c.shake, 1e-4f) << c.distances[0];
        EXPECT_EQ(gCameraShakeNew, c.fresh) << c.distances[0];
    }
    // Measured from the eye in three dimensions.
    gCameraShake = 0.0f;
    // The eye at (10, 3, -4) and the blast at (10, 6, 0) differ by (0, 3, 4), a distance of 5, so
    // the shake matches the single blast at 5.
    gCamera.x = 10, gCamera.y = 3, gCamera.z = -4;
    AddExplosionShake(10, 6, 0);
    EXPECT_NEAR(gCameraShake, 12.0f, 1e-4f);
}

TEST_F(Explosions, ShakeMovesTheEyeAndFadesOutIn120Frames)
{
    // With no shake an update leaves every offset at zero.
    UpdateCameraShake();
    for (float o : gCameraShakeOffset) EXPECT_EQ(o, 0.0f);

    // Two blasts at distance 1 give 33.6, held to 24.
    AddExplosionShake(1, 0, 0);
    AddExplosionShake(1, 0, 0);
    ASSERT_EQ(gCameraShake, 24.0f);
    int frames = 0;
    float largest = 0.0f;
    bool moved = false;
    float last[3] = {0, 0, 0};
    // The 1000-frame guard turns a shake that never decays into a failure instead of a hang.
    while (gCameraShake > 0.0f && frames < 1000) {
        UpdateCameraShake();
        gGameTimeMs += 16;
        ++frames;
        EXPECT_EQ(gCameraShakeOffset[3], 0.0f);
        // k x (m + 0.1) bounds every offset: m is at most s x 0.2.
        const float k = 24.0f / 30.0f;
        for (int i = 0; i < 3; i++) {
            // With s = 24 the bound is 0.8 x (4.8 + 0.1) = 3.92.
            EXPECT_LE(std::fabs(gCameraShakeOffset[i]), k * (24.0f * 0.2f + 0.1f) + 1e-4f);
            largest = std::fmax(largest, std::fabs(gCameraShakeOffset[i]));
            moved = moved || gCameraShakeOffset[i] != last[i];
            last[i] = gCameraShakeOffset[i];
        }
        EXPECT_GE(gShakeAngles.a, 0.0f);
        EXPECT_LE(gShakeAngles.a, 360.0f);
        EXPECT_GE(gShakeAngles.c, 0.0f);
        EXPECT_LE(gShakeAngles.c, 360.0f);
    }
    // 24 gone in 120 frames means the shake drops by 0.2 per frame at frame factor 1.
    EXPECT_EQ(frames, 120);
    EXPECT_EQ(gCameraShake, 0.0f);
    EXPECT_TRUE(moved);
    EXPECT_GT(largest, 0.5f);
    // Once the shake is 0 the offsets return to zero.
    UpdateCameraShake();
    for (float o : gCameraShakeOffset) EXPECT_EQ(o, 0.0f);
}

TEST_F(Explosions, ClearingTheBurningCellsLeavesTheLastTwoColumnsAndRowsAndTheSpreadFollowsTrees)
{
    // A 10 x 10 grid of cells.
    ASSERT_TRUE(gTerrain.Create(100, 100, 10, 10));
    for (int c = 0; c < 10; c++)
        for (int r = 0; r < 10; r++) gTerrain.cells[c][r].burning = 1;
    gAnyCellBurning = 1;
    // Columns 8 and 9 and rows 8 and 9 keep burning, as (8, 0) and (0, 9) show, while (7, 7) is
    // cleared; the global flag is dropped all the same.
    ClearBurningCells();
    EXPECT_EQ(gAnyCellBurning, 0);
    EXPECT_EQ(gTerrain.cells[7][7].burning, 0);
    EXPECT_EQ(gTerrain.cells[8][0].burning, 1);
    EXPECT_EQ(gTerrain.cells[0][9].burning, 1);

    for (int c = 0; c < 10; c++)
        for (int r = 0; r < 10; r++) gTerrain.cells[c][r].burning = gTerrain.cells[c][r].hasTree = 0;
    // Trees right of and below (0, 0), one already burning; the index -1 is 0.
    gTerrain.cells[1][0].hasTree = 1;
    gTerrain.cells[0][1].hasTree = 1;
    gTerrain.cells[1][1].hasTree = 1;
    gTerrain.cells[1][1].burning = 1;
    gTerrain.cells[5][5].hasTree = 1;
    // Returns true when it lights a neighbouring tree cell; a repeat call from (0, 0) finds
    // nothing new, and (3, 3) has no tree near it.
    EXPECT_TRUE(SpreadFireFrom(0, 0));
    EXPECT_EQ(gTerrain.cells[1][0].burning, 1);
    EXPECT_EQ(gTerrain.cells[0][1].burning, 1);
    EXPECT_EQ(gTerrain.cells[0][0].burning, 0) << "no tree: the clamped index does not burn";
    EXPECT_FALSE(SpreadFireFrom(0, 0));
    EXPECT_FALSE(SpreadFireFrom(3, 3));
    // (5, 5) is two cells from (3, 3), so it is out of the spread's reach.
    EXPECT_EQ(gTerrain.cells[5][5].burning, 0);
    EXPECT_EQ(gFireSpreadIntervalMs, 120000u);
}

}  // namespace
