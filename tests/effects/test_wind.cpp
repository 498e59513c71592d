// The wind on the game clock and a seeded random source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "day_lighting.h"
#include "game_clock.h"
#include "wind.h"

namespace {

class Wind : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with no draws made, the clock at 0 and a frame factor of 1.
        ResetWind();
        gGameTimeMs = 0;
        gFrameFactor = 1.0f;
    }
};

TEST_F(Wind, FirstHeadingDrawLiesAround180AndIsNeverWrapped)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        ResetWind();
        srand(seed);
        // Each seed gets its own nonzero clock, so the stamp check can tell runs apart.
        gGameTimeMs = 1000 + seed;
        UpdateWind(0.8f);
        EXPECT_GE(gWind.targetHeading, 135.0f) << seed;
        EXPECT_LE(gWind.targetHeading, 225.0f) << seed;
        // The first target heading is whole degrees within 45 of 180, with no wrap into 0..360.
        EXPECT_EQ(gWind.targetHeading, std::floor(gWind.targetHeading)) << "whole degrees, no wrap: " << seed;
        EXPECT_EQ(gWind.headingStamp, gGameTimeMs);
        EXPECT_GE(gWind.headingInterval, 10000u);
        EXPECT_LE(gWind.headingInterval, 120000u);
    }
}

TEST_F(Wind, StrengthIsFirstDrawnOnTheSecondCallAndCanOnlyClimbByOne)
{
    srand(11);
    gGameTimeMs = 5000;
    UpdateWind(1.0f);
    EXPECT_EQ(gWind.strengthStamp, 5000u);
    EXPECT_EQ(gWind.strengthInterval, 0u);
    EXPECT_FLOAT_EQ(gWind.targetStrength, 1.0f);

    // One ms later the zero interval has passed, so the first real strength target is drawn: at
    // most 1 above current, with a wait of 200 to 480 s.
    gGameTimeMs = 5001;
    UpdateWind(1.0f);
    EXPECT_EQ(gWind.strengthStamp, 5001u);
    EXPECT_GE(gWind.strengthInterval, 200000u);
    EXPECT_LE(gWind.strengthInterval, 480000u);
    EXPECT_GE(gWind.targetStrength, 1.0f);
    EXPECT_LE(gWind.targetStrength, gWind.currentStrength + 1.0f + 1e-5f);

    // No new draw until the interval has passed, however many frames run.
    const float target = gWind.targetStrength;
    const uint32_t interval = gWind.strengthInterval;
    // At exactly stamp + interval the target is kept; only a clock past that point redraws and
    // restamps.
    gGameTimeMs = 5001 + interval;
    UpdateWind(1.0f);
    EXPECT_EQ(gWind.targetStrength, target);
    gGameTimeMs = 5002 + interval;
    UpdateWind(1.0f);
    EXPECT_EQ(gWind.strengthStamp, 5002u + interval);
}

TEST_F(Wind, OutputStrengthFollowsTheMissionScale)
{
    struct Case {
        float missionWind, scale;
    } cases[] = {{-1.0f, 0.8f}, {0.0f, 0.0f}, {2.0f, 1.6f}, {-0.5f, -0.4f}};
    for (const Case& c : cases) {
        // Only -1 maps to 0.8. Every other case is 0.8 times the mission value, for example 2
        // becomes 1.6 and -0.5 becomes -0.4.
        EXPECT_FLOAT_EQ(WindScaleForMission(c.missionWind), c.scale) << c.missionWind;
        ResetWind();
        srand(3);
        UpdateWind(WindScaleForMission(c.missionWind));
        EXPECT_FLOAT_EQ(gWind.strength, gWind.currentStrength * c.scale) << c.missionWind;
        EXPECT_EQ(gWind.heading, gWind.currentHeading);
    }
}

TEST_F(Wind, HeadingEasesTowardsTheTargetAndNeverPassesItFromBelow)
{
    srand(5);
    UpdateWind(0.8f);  // the first draws are done; now steer the state by hand
    // The largest intervals stop any redraw while the cases steer the state by hand.
    gWind.headingInterval = 0xFFFFFFFFu;
    gWind.strengthInterval = 0xFFFFFFFFu;
    gWind.targetStrength = gWind.currentStrength = 1.0f;

    struct Case {
        float current, target, frameFactor, expected;
    } cases[] = {
        // Nearly equal headings: atan2 is about pi/4, a step of about 0.098 degrees.
        {180.0f, 180.5f, 1.0f, 180.0f + 0.125f * std::atan2(180.0f, 180.5f)},
        {180.0f, 190.0f, 2.0f, 180.0f + 0.25f * std::atan2(180.0f, 190.0f)},
        // Above the target: one step down.
        {200.0f, 190.0f, 1.0f, 200.0f - 0.125f * std::atan2(200.0f, 190.0f)},
        // A step that would pass the target from below is taken back.
        {189.95f, 190.0f, 1.0f, 189.95f},
        {190.0f, 190.0f, 1.0f, 190.0f},
    };
    // The step is 0.125 x frame factor x atan2(current, target) toward the target. From 189.95, a
    // step of about 0.098 would land past 190, so the heading stays where it is.
    for (const Case& c : cases) {
        gWind.currentHeading = c.current;
        gWind.targetHeading = c.target;
        gFrameFactor = c.frameFactor;
        UpdateWind(0.8f);
        EXPECT_NEAR(gWind.currentHeading, c.expected, 1e-4f) << c.current << " -> " << c.target;
        EXPECT_EQ(gWind.heading, gWind.currentHeading);
    }
    EXPECT_NEAR(0.125f * std::atan2(180.0f, 180.5f), 0.098f, 0.001f);
}

TEST_F(Wind, StrengthEasesUpAndSettlesWithinAStepOfTheTarget)
{
    srand(9);
    UpdateWind(1.0f);
    gWind.headingInterval = gWind.strengthInterval = 0xFFFFFFFFu;
    gWind.currentStrength = 1.0f;
    gWind.targetStrength = 1.5f;
    float last = gWind.currentStrength;
    // Strength must rise every frame and never pass the target. After 2000 frames it is within
    // 1.25% of 1.5, that is 0.01875.
    for (int frame = 0; frame < 2000; ++frame) {
        UpdateWind(1.0f);
        ASSERT_GE(gWind.currentStrength, last);
        ASSERT_LE(gWind.currentStrength, 1.5f);
        last = gWind.currentStrength;
    }
    EXPECT_GT(gWind.currentStrength, 1.5f - 0.0125f * 1.5f);
}

TEST_F(Wind, ClockStandsStillSoNoRedraw)
{
    srand(21);
    gGameTimeMs = 100;
    UpdateWind(0.8f);
    const float target = gWind.targetHeading;
    // With the clock frozen at 100, no number of calls reaches the interval.
    for (int i = 0; i < 50; ++i) UpdateWind(0.8f);  // paused: the clock does not move
    EXPECT_EQ(gWind.targetHeading, target);
    EXPECT_EQ(gWind.headingStamp, 100u);
}

}  // namespace
