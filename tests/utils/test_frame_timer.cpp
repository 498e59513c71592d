#include <gtest/gtest.h>

#include "frame_timer.h"

namespace {
uint64_t gTicks = 0;
uint64_t gStep = 0;
// A test clock that moves by gStep on every read.
uint64_t TestCounter()
{
    const uint64_t t = gTicks;
    gTicks += gStep;
    return t;
}

struct FrameTimerTest : ::testing::Test {
    void TearDown() override { VEK_SetFrameTimerClock(nullptr, 0); }
};
}  // namespace

TEST_F(FrameTimerTest, StepsGiveFramesPerSecond)
{
    gTicks = 5000;
    gStep = 0;
    VEK_SetFrameTimerClock(TestCounter, 1000);
    ASSERT_TRUE(VEK_InitFrameTimer());
    EXPECT_DOUBLE_EQ(VEK_GetElapsedSeconds(), 0.0);

    gTicks += 50;  // 50 ms pass: the first step measures from the start
    EXPECT_FLOAT_EQ(VEK_StepFrameTimer(), 20.0f);
    gTicks += 16;
    EXPECT_NEAR(VEK_StepFrameTimer(), 62.5f, 1e-3);
    EXPECT_NEAR(VEK_GetElapsedSeconds(), 0.066, 1e-9);
}

TEST_F(FrameTimerTest, WaitsForTheClockToMove)
{
    gTicks = 0;
    gStep = 1;  // one tick per read: the step has to read until time has passed
    VEK_SetFrameTimerClock(TestCounter, 100);
    ASSERT_TRUE(VEK_InitFrameTimer());
    const float fps = VEK_StepFrameTimer();
    EXPECT_GT(fps, 0.0f);
    EXPECT_LE(fps, 100.0f);

    // A clock that never moves does not hang the step: it counts one tick.
    gStep = 0;
    VEK_StepFrameTimer();
    EXPECT_FLOAT_EQ(VEK_StepFrameTimer(), 100.0f);
}

TEST_F(FrameTimerTest, ZeroFrequencyFailsAndRealClockRuns)
{
    VEK_SetFrameTimerClock(TestCounter, 0);
    EXPECT_FALSE(VEK_InitFrameTimer());
    VEK_SetFrameTimerClock(nullptr, 0);
    ASSERT_TRUE(VEK_InitFrameTimer());
    const float fps = VEK_StepFrameTimer();
    EXPECT_GT(fps, 0.0f);
    EXPECT_GE(VEK_GetElapsedSeconds(), 0.0);
}
