// Birds: nothing placed without a terrain grid, the two kinds at placement,
// flapping, steering without wrapping headings, re-picking targets (circlers
// pulled back onto the map), the height band over the ground and the batch.
#include <cmath>

#include "atmosphere_fixture.h"
#include "birds.h"
#include "day_lighting.h"
#include "fast_math.h"
#include "terrain_grid.h"

using namespace atmotest;

class Birds : public AtmosphereTest {
protected:
    void SetUp() override
    {
        AtmosphereTest::SetUp();
        gBirdWingPhase = 0;
        gBirdWingDirection = -1;
    }
};

TEST_F(Birds, AnEmptyGridPlacesNoneAndNothingIsPacked) {
    gBirdCount = BIRD_COUNT;
    PlaceBirds();  // would take rand() % 0
    EXPECT_EQ(gBirdCount, 0);
    EXPECT_EQ(Draws(), 0u);
    UpdateBirds();
    EXPECT_EQ(gBirdBuffers.vertexCount, 0);
    // A grid with cells but no extent to speak of is the same.
    MakeTerrain(1, 1, 0.5f, 0);
    PlaceBirds();
    EXPECT_EQ(gBirdCount, 0);
}

TEST_F(Birds, TravellersAndCirclersArePlacedByTheirTable) {
    MakeTerrain(40, 20, 25, 100);  // 1000 x 500
    // Bird 0 (traveller): x 1234 % 1000, z 777 % 500, heading 400 % 360,
    // height 300 + 150, target (999, 499).
    ScriptRandom({1234, 777, 400, 150, 999, 499});
    PlaceBirds();
    ASSERT_EQ(gBirdCount, BIRD_COUNT);
    const Bird& t = gBirds[0];
    EXPECT_EQ(t.x, 234);
    EXPECT_EQ(t.z, 277);
    EXPECT_EQ(t.heading, 40);
    EXPECT_EQ(t.y, 100 + 450);
    EXPECT_EQ(t.targetX, 999);
    EXPECT_EQ(t.targetZ, 499);
    struct Kind {
        int first, last;
        float speed, turnRate;
        int32_t chance;
        float wing, minLift, maxLift;
        uint8_t circling;
    };
    const Kind kinds[] = {{0, 999, 0.45f, 1.0f, 200, 2.0f, 300, 499, 0},
                          {1000, 3999, 1.2f, 3.0f, 20, 1.0f, 20, 49, 1}};
    for (const Kind& k : kinds)
        for (int i = k.first; i <= k.last; i++) {
            const Bird& b = gBirds[i];
            ASSERT_EQ(b.speed, k.speed) << i;
            ASSERT_EQ(b.turnRate, k.turnRate) << i;
            ASSERT_EQ(b.retargetChance, k.chance) << i;
            ASSERT_EQ(b.wingSize, k.wing) << i;
            ASSERT_EQ(b.circling, k.circling) << i;
            ASSERT_GE(b.y - 100, k.minLift) << i;
            ASSERT_LE(b.y - 100, k.maxLift) << i;
            ASSERT_GE(b.x, 0);
            ASSERT_LT(b.x, 1000);
            ASSERT_LT(b.z, 500);
            if (k.circling) {
                ASSERT_LE(std::fabs(b.targetX - b.x), 50) << i;
                ASSERT_LE(std::fabs(b.targetZ - b.z), 50) << i;
            } else {
                ASSERT_LT(b.targetX, 1000);
                ASSERT_LT(b.targetZ, 500);
            }
        }
}

TEST_F(Birds, AllBirdsFlapAndArePackedIntoOneBatch) {
    MakeTerrain(40, 40, 25, 0);
    PlaceBirds();
    // The phase swings by 0.125 a frame and turns once past 0.75 either way.
    const float phases[] = {-0.125f, -0.25f, -0.375f, -0.5f, -0.625f, -0.75f, -0.875f, -0.75f, -0.625f};
    for (float want : phases) {
        UpdateBirds();
        EXPECT_FLOAT_EQ(gBirdWingPhase, want);
    }
    EXPECT_EQ(gBirdBuffers.vertexCount, 16000);
    ASSERT_EQ(gBirdBuffers.positions.size(), 64000u);
    ASSERT_EQ(gBirdBuffers.corners.size(), 48000u);
    // Bird 1000 (a circler) as packed in the last frame: the phase of that
    // frame, its wing size and its heading less 45 degrees.
    const float* c = &gBirdBuffers.corners[1000 * 12];
    const float p = gBirdWingPhase;
    const float want[12] = {1, p, -1, 1, 0, 1, -1, p, 1, -1, 0, -1};
    for (int i = 0; i < 12; i++)
        EXPECT_FLOAT_EQ(c[i], want[i]) << i;
    // The sprite's halves: travellers left, circlers right.
    FillBirdTexCoords();
    EXPECT_EQ(gBirdTexCoords[0], 0.5f);
    EXPECT_EQ(gBirdTexCoords[999 * 8 + 6], 0.5f);
    EXPECT_EQ(gBirdTexCoords[1000 * 8], 1.0f);
    EXPECT_EQ(gBirdTexCoords[1000 * 8 + 2], 0.5f);
}

// One bird alone, with every re-pick draw scripted away (chance 200 never 0).
static Bird& OneBird(float x, float y, float z, float heading, float target)
{
    gBirdCount = 1;
    Bird& b = gBirds[0];
    b = Bird{x, y, z, x, z, heading, target, 0, 0.45f, 1.0f, 200, 2.0f, 0};
    return b;
}

TEST_F(Birds, HeadingsTurnTheShortWayWithoutWrappingAndSpeedFollowsTheFrameFactor) {
    MakeTerrain(40, 40, 25, 0);
    struct Case {
        float heading, target, factor;
        float wantHeading;
        uint8_t straight;
    };
    const Case cases[] = {
        {350, 10, 1, 349, 0},  // turns down through the numbers, not across 360
        {10, 350, 1, 11, 0},
        {100, 101.9f, 1, 100, 1},  // within two turn rates: straight on
        {100, 98.1f, 1, 100, 1},
        {100, 102, 1, 101, 0},
        {100, 50, 2, 98, 0},
    };
    for (const Case& c : cases) {
        ScriptRandom({1});
        Bird& b = OneBird(500, 100, 500, c.heading, c.target);
        gFrameFactor = c.factor;
        UpdateBirds();
        EXPECT_FLOAT_EQ(b.heading, c.wantHeading) << c.heading << " " << c.target;
        EXPECT_EQ(b.straight, c.straight) << c.heading << " " << c.target;
    }
    // At 30 frames per second a traveller heading 0 moves 0.9 along -z.
    ScriptRandom({1});
    Bird& b = OneBird(500, 100, 500, 0, 0);
    gFrameFactor = 2;
    UpdateBirds();
    EXPECT_NEAR(b.x, 500, 1e-4f);
    EXPECT_NEAR(b.z, 499.1f, 1e-4f);
}

TEST_F(Birds, HeightStaysWithin20And200AboveGroundOnlyOverTheMap) {
    MakeTerrain(40, 40, 25, 300);  // 1000 x 1000, ground at 300
    struct Case {
        float x, y;
        float want;
    };
    const Case cases[] = {
        {500, 310, 320},    // too low: up to 20 above
        {500, 900, 500},    // too high: down to 200 above
        {500, 400, 400},
        {-10, 5000, 5000},  // outside the map: no clamp
        {1000, 5, 5},       // on the edge counts as outside
    };
    for (const Case& c : cases) {
        ScriptRandom({1});
        Bird& b = OneBird(c.x, c.y, 500, 0, 0);
        UpdateBirds();
        EXPECT_EQ(b.y, c.want) << c.x << " " << c.y;
    }
}

TEST_F(Birds, ARepickAimsAtThePreviousTargetAndPullsCirclersBackOntoTheMap) {
    MakeTerrain(40, 40, 25, 0);  // 1000 x 1000
    // A circler whose target drifted past the width: chance draw 0, then
    // x step 60 - 50, z step 40 - 50.
    ScriptRandom({0, 60, 40});
    Bird& b = OneBird(900, 100, 500, 0, 0);
    b.circling = 1;
    b.retargetChance = 20;
    b.targetX = 1020;
    b.targetZ = -30;
    UpdateBirds();
    EXPECT_EQ(b.targetX, 1020 + 10 - 500);
    EXPECT_EQ(b.targetZ, -30 - 10 + 500);
    EXPECT_FLOAT_EQ(b.targetHeading, FastAtan2(1020 - 900, -30 - 500) / 0.017453292f + 180);

    // A traveller draws a fresh point of the map.
    ScriptRandom({0, 1500, 250});
    Bird& t = OneBird(100, 100, 100, 0, 0);
    t.targetX = 700;
    t.targetZ = 100;
    UpdateBirds();
    EXPECT_EQ(t.targetX, 500);
    EXPECT_EQ(t.targetZ, 250);
    EXPECT_FLOAT_EQ(t.targetHeading, FastAtan2(600, 0) / 0.017453292f + 180);
    // Its heading 0 is far from that: it starts turning on the next frame.
    ScriptRandom({1});
    UpdateBirds();
    EXPECT_EQ(t.straight, 0);

    // A grid that lost its extent never takes a target modulo 0.
    gTerrain.Clear();
    ScriptRandom({0});
    t.targetX = 77;
    UpdateBirds();
    EXPECT_EQ(t.targetX, 77);
}
