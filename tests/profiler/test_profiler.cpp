/*
 * Tests the profiler's section table and its clocks against an injected tick counter and
 * millisecond clock that each test moves by hand. SetUp installs the test clock, starts it, clears
 * the global entry table and opens a frame. Frame then plays one frame of named sections, each
 * ProfileSection filing the time since the previous call. Further tests cover resolution at high
 * uptime, the millisecond fallback, index lookup and the entry limit, detail points, the drawn
 * table's colours via a captured print hook, and the frame timer ending the program when it has no
 * frequency.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "frame_timer.h"
#include "gl_test_window.h"
#include "profiler.h"
#include "vek_hooks.h"

namespace {

// The injected clock: a counter of ticks at kFrequency that the test moves.
const uint64_t kFrequency = 1000000;  // microseconds
// The raw count the profiler reads; tests add to it to make time pass.
uint64_t sTicks = 0;
// When false, TestCounter reports failure so the profiler must fall back to the millisecond clock.
bool sCounterWorks = true;
uint64_t sMilliseconds = 0;

// Writes the count even when it reports failure.
bool TestCounter(uint64_t* count)
{
    *count = sTicks;
    return sCounterWorks;
}
uint64_t TestMilliseconds()
{
    return sMilliseconds;
}

class Profiler : public ::testing::Test {
protected:
    void SetUp() override
    {
        sTicks = 0;
        sCounterWorks = true;
        sMilliseconds = 0;
        // The clock is installed before InitProfilerClock, which takes its starting point from it.
        SetProfilerClock(TestCounter, kFrequency, TestMilliseconds);
        InitProfilerClock();
        // The entry table is global and outlives each test, so every entry is reset.
        for (ProfilerEntry& e : gProfilerEntries)
            e = ProfilerEntry{};
        BeginProfilerFrame();
    }
    // Removes the test clock so it does not leak into later tests.
    void TearDown() override { SetProfilerClock(nullptr, 0, nullptr); }

    // One frame of sections, each lasting its given microseconds.
    static void Frame(const std::vector<std::pair<const char*, uint64_t>>& sections)
    {
        BeginProfilerFrame();
        // Every frame starts with "start: " at entry 0, so the given sections land at entries 1
        // on.
        ProfileSection("start: ");
        for (const auto& s : sections) {
            // Time moves before each section, so a name's entry holds the interval that ends at
            // it.
            sTicks += s.second;
            ProfileSection(s.first);
        }
    }
};

TEST_F(Profiler, AveragesCoverWholeWindowsOfTwentyFrames)
{
    // Entry n times the interval that ends at section n + 1; "start: " takes
    // the gap since the previous frame (none here).
    for (int f = 0; f < 19; ++f)
        Frame({{"update1: ", 1000}, {"update2: ", 3000}});
    EXPECT_EQ(gProfilerSectionCount, 3);
    EXPECT_STREQ(gProfilerEntries[1].name, "update1: ");
    EXPECT_FLOAT_EQ(gProfilerEntries[1].last, 0.001f);
    EXPECT_EQ(gProfilerEntries[1].average, 0.0f);  // no window completed yet
    // frameCount counts, as a float, the frames in the open window.
    EXPECT_FLOAT_EQ(gProfilerEntries[1].frameCount, 19.0f);

    Frame({{"update1: ", 1000}, {"update2: ", 3000}});
    // The twentieth frame closes the window: 20 × 0.001 s accumulated / 20 = 0.001, after which
    // frameCount and accumulated restart at zero.
    EXPECT_NEAR(gProfilerEntries[1].average, 0.001f, 1e-7f);
    EXPECT_NEAR(gProfilerEntries[2].average, 0.003f, 1e-7f);
    EXPECT_EQ(gProfilerEntries[1].frameCount, 0.0f);
    EXPECT_EQ(gProfilerEntries[1].accumulated, 0.0f);

    // The next window's values show only once it is complete.
    for (int f = 0; f < 19; ++f)
        Frame({{"update1: ", 5000}, {"update2: ", 3000}});
    EXPECT_NEAR(gProfilerEntries[1].average, 0.001f, 1e-7f);
    Frame({{"update1: ", 5000}, {"update2: ", 3000}});
    EXPECT_NEAR(gProfilerEntries[1].average, 0.005f, 1e-7f);

    // A shorter frame leaves the later entry's average in place.
    Frame({{"update1: ", 1000}});
    // Entry 2 is not reached this frame, so its last stays as BeginProfilerFrame cleared it while
    // its average remains.
    EXPECT_EQ(gProfilerSectionCount, 2);
    EXPECT_NEAR(gProfilerEntries[2].average, 0.003f, 1e-7f);
    EXPECT_EQ(gProfilerEntries[2].last, 0.0f);
}

TEST_F(Profiler, ResolutionDoesNotDecayWithUptime)
{
    // Ten days of uptime on the counter, then a section of 3 microseconds.
    sTicks = 10ull * 24 * 3600 * kFrequency;
    ProfileSection("start: ");
    LapTimer();
    sTicks += 3;
    ProfileSection("update1: ");
    EXPECT_NEAR(GetProfilerSectionTime(1), 3e-6f, 1e-9f);
    EXPECT_NEAR(LapTimer(), 3e-6f, 1e-9f);
    const double a = GetSeconds();
    sTicks += 1;
    EXPECT_NEAR(GetSeconds() - a, 1e-6, 1e-10);
    // Seconds count from init at tick 0, so a is 864000 s plus the 3 ticks.
    EXPECT_NEAR(a, 864000.000003, 1e-9);
}

TEST_F(Profiler, LapTimerAndTheClockStartAtInit)
{
    sTicks = 1000000000;  // the raw count is large before init
    InitProfilerClock();
    sTicks += 250000;
    EXPECT_DOUBLE_EQ(GetSeconds(), 0.25);
    EXPECT_FLOAT_EQ(LapTimer(), 0.25f);  // the first lap: since init
    sTicks += 100000;
    EXPECT_FLOAT_EQ(LapTimer(), 0.1f);
    EXPECT_FLOAT_EQ(LapTimer(), 0.0f);
    sTicks -= 50000;  // a counter that steps back gives 0, never a negative lap
    EXPECT_FLOAT_EQ(LapTimer(), 0.0f);
    BeginProfilerFrame();
    ProfileSection("start: ");
    // After the backward step the start section still times as zero or more.
    EXPECT_GE(GetProfilerSectionTime(0), 0.0f);
}

TEST_F(Profiler, WithoutACounterTheMillisecondClockServes)
{
    // The counter reports failure, so time comes from milliseconds: 250 ms after init reads as
    // 0.25 s, and a 2 ms section as 0.002.
    sCounterWorks = false;
    sMilliseconds = 5000;
    SetProfilerClock(TestCounter, 0, TestMilliseconds);  // frequency unknown: 1000
    InitProfilerClock();
    sMilliseconds = 5250;
    EXPECT_DOUBLE_EQ(GetSeconds(), 0.25);
    ProfileSection("start: ");
    sMilliseconds += 2;
    ProfileSection("update1: ");
    EXPECT_FLOAT_EQ(GetProfilerSectionTime(1), 0.002f);
}

TEST_F(Profiler, SectionTimeLookupAndTheTableLimit)
{
    Frame({{"a: ", 10}, {"b: ", 20}});
    struct Case {
        int index;
        float expected;
    } cases[] = {{-1, 0.0f}, {0, 0.0f}, {1, 10e-6f}, {2, 20e-6f}, {3, -1.0f}, {100, -1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GetProfilerSectionTime(c.index), c.expected) << c.index;
    BeginProfilerFrame();
    // BeginProfilerFrame resets the count, so even index 0 now reads -1.
    EXPECT_EQ(GetProfilerSectionTime(0), -1.0f);
    EXPECT_EQ(gProfilerEntries[1].last, 0.0f);

    // More than 100 sections: the extra ones are not filed anywhere.
    const std::string longName(150, 'x');
    for (int i = 0; i < 130; ++i)
        ProfileSection(longName.c_str());
    // Names are cut to 99 characters plus the NUL, and the count stops at PROFILER_ENTRY_COUNT.
    EXPECT_EQ(gProfilerSectionCount, PROFILER_ENTRY_COUNT);
    EXPECT_EQ(std::string(gProfilerEntries[99].name), std::string(99, 'x'));
    EXPECT_EQ(GetProfilerSectionTime(100), -1.0f);
}

// Finer points split a section only while a wait is set (the benchmark's
// laps); without one the frame's sections keep their time and their places.
TEST_F(Profiler, DetailPointsSplitASectionOnlyWhileAWaitIsSet)
{
    static int waits = 0;
    waits = 0;
    for (const bool waiting : {false, true}) {
        // Unary + turns the lambda into a plain function pointer, so both arms of ?: share one
        // type.
        SetProfilerSectionWait(waiting ? +[] { ++waits; } : nullptr);
        BeginProfilerFrame();
        ProfileSection("start: ");
        sTicks += 10;
        ProfileDetail("sky: ");
        sTicks += 30;
        ProfileSection("terrain render: ");
        // Cleared before the checks so no later frame calls the wait.
        SetProfilerSectionWait(nullptr);
        if (!waiting) {
            EXPECT_EQ(gProfilerSectionCount, 2);
            EXPECT_EQ(std::string(gProfilerEntries[1].name), "terrain render: ");
            EXPECT_FLOAT_EQ(gProfilerEntries[1].last, 40e-6f);
            EXPECT_EQ(waits, 0);
        } else {
            ASSERT_EQ(gProfilerSectionCount, 3);
            EXPECT_EQ(std::string(gProfilerEntries[1].name), "sky: ");
            EXPECT_FLOAT_EQ(gProfilerEntries[1].last, 10e-6f);
            EXPECT_EQ(std::string(gProfilerEntries[2].name), "terrain render: ");
            EXPECT_FLOAT_EQ(gProfilerEntries[2].last, 30e-6f);
            // The wait ran once for each point while it was set: start, the detail and the
            // section.
            EXPECT_EQ(waits, 3);
        }
    }
}

struct Printed {
    int x, y;
    std::string text;
    float scale;
    std::array<float, 4> colour;
};
std::vector<Printed> sPrinted;
// Stands in for the text printer and records each call along with the GL colour current at that
// moment.
void CapturePrint(int32_t x, int32_t y, const char* text, uint32_t, float scale)
{
    Printed p{x, y, text, scale, {}};
    glGetFloatv(GL_CURRENT_COLOR, p.colour.data());
    sPrinted.push_back(p);
}

TEST_F(Profiler, DrawnTableMarksSlowSectionsRed)
{
    // The drawn table sets its colours through GL, so a real context is needed.
    vektest::GlTestWindow window(64, 64);
    ASSERT_TRUE(window.ok() && window.glewReady());
    for (int f = 0; f < 20; ++f)
        Frame({{"slow: ", 2000}, {"fast: ", 500}, {"later: ", 100}});
    // The last frame opened only three sections, so three rows print though "later: " still holds
    // an average.
    Frame({{"slow: ", 2000}, {"fast: ", 500}});  // fewer sections this frame

    SetProfilerTextFunction(CapturePrint);
    sPrinted.clear();
    glColor4f(0.0f, 0.5f, 1.0f, 1.0f);
    DrawProfiler(100, 500);
    SetProfilerTextFunction(nullptr);

    ASSERT_EQ(sPrinted.size(), 6u);  // name and average of the three sections opened
    const std::array<float, 4> before = {0.0f, 0.5f, 1.0f, 1.0f};
    const std::array<float, 4> white = {1.0f, 1.0f, 1.0f, 1.0f};
    // Red's first channel is 1 minus the average divided by 1000: 1 − 0.002 / 1000.
    const std::array<float, 4> red = {1.0f - 0.002f / 1000.0f, 0.4f, 0.3f, 1.0f};
    struct Row {
        int x, y;
        const char* text;
        std::array<float, 4> colour;
    } rows[] = {
        {100, 500, "start: ", before},  {300, 500, "0.000000", before},
        {100, 485, "slow: ", white},    {300, 485, "0.002000", red},
        {100, 470, "fast: ", white},    {300, 470, "0.000500", white},
    };
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sPrinted[i].x, rows[i].x) << i;
        EXPECT_EQ(sPrinted[i].y, rows[i].y) << i;
        EXPECT_EQ(sPrinted[i].text, rows[i].text) << i;
        EXPECT_FLOAT_EQ(sPrinted[i].scale, 0.3f);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(sPrinted[i].colour[k], rows[i].colour[k], 1e-3f) << i << " " << k;
    }
    GLfloat after[4];
    glGetFloatv(GL_CURRENT_COLOR, after);
    // The colour set before drawing is not put back; red and blue end at 1.
    EXPECT_FLOAT_EQ(after[0], 1.0f);
    EXPECT_FLOAT_EQ(after[2], 1.0f);
}

// -1 means no exit call was captured.
int sExitCode = -1;
void CaptureExit(int code)
{
    sExitCode = code;
}
uint64_t FrameTicks()
{
    return 42;
}

TEST(FrameTimerStart, NoCounterEndsTheProgram)
{
    // The hook catches the exit call so the test process keeps running.
    VEK_SetExitHook(CaptureExit);
    sExitCode = -1;
    VEK_SetFrameTimerClock(FrameTicks, 0);  // a counter without a frequency
    StartFrameTimer();
    // Code 0 shows StartFrameTimer asked to end the program.
    EXPECT_EQ(sExitCode, 0);

    sExitCode = -1;
    VEK_SetFrameTimerClock(FrameTicks, 1000);
    StartFrameTimer();
    // Given a frequency, it starts without calling exit.
    EXPECT_EQ(sExitCode, -1);
    VEK_SetFrameTimerClock(nullptr, 0);
    VEK_SetExitHook(nullptr);
}

}  // namespace
