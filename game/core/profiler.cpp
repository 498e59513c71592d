/*
 * Measures the time between successive named points of a frame on a replaceable tick counter and
 * keeps, per position, the last time and an average over gProfilerWindow frames. InitProfilerClock
 * must run before readings mean anything: it fixes the start count and the tick frequency used by
 * every reading. BeginProfilerFrame rewinds the section index each frame, and ProfileSection then
 * fills entries in call order. LapTimer and ProfileSection each keep their own previous reading.
 */
#include "profiler.h"

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "bitmap_font.h"
#include "frame_timer.h"
#include "vek_hooks.h"

ProfilerEntry gProfilerEntries[PROFILER_ENTRY_COUNT];
int32_t gProfilerSectionCount = 0;
int32_t gProfilerWindow = 20;

// Never fails; nanosecond ticks match the default frequency of 1000000000.
static bool SteadyCounter(uint64_t* count)
{
    using namespace std::chrono;
    *count = (uint64_t)duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    return true;
}

static uint64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return (uint64_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

static bool (*sCounter)(uint64_t*) = SteadyCounter;
static uint64_t sCounterFrequency = 1000000000u;
static uint64_t (*sMilliseconds)() = SteadyMilliseconds;
static void (*sSectionWait)() = nullptr;
static void (*sPrint)(int32_t, int32_t, const char*, uint32_t, float) = PrintText;

// The clock keeps whole ticks: the start is subtracted as an integer, so a
// reading keeps its resolution however large the raw count has grown.
static uint64_t sFrequency = 1000;
static uint64_t sStartCount = 0;
static double sPreviousSection = 0.0;
static double sPreviousLap = 0.0;

void SetProfilerClock(bool (*counter)(uint64_t*), uint64_t frequency, uint64_t (*milliseconds)())
{
    sCounter = counter ? counter : SteadyCounter;
    // The frequency passed is ignored when the counter is null.
    sCounterFrequency = counter ? frequency : 1000000000u;
    sMilliseconds = milliseconds ? milliseconds : SteadyMilliseconds;
}

void SetProfilerSectionWait(void (*wait)())
{
    sSectionWait = wait;
}

void SetProfilerTextFunction(void (*print)(int32_t, int32_t, const char*, uint32_t, float))
{
    sPrint = print ? print : PrintText;
}

static uint64_t ReadCount()
{
    uint64_t count = 0;
    if (!sCounter(&count))
        count = sMilliseconds();  // no counter: the millisecond clock serves as the count
    return count;
}

static double ClockValue()
{
    // Subtracted as unsigned and read back as signed, so a count below the start gives a small
    // negative time: start 5000, count 4000 at 1000 Hz gives -0.001 s.
    const int64_t ticks = (int64_t)(ReadCount() - sStartCount);
    return (double)ticks / (double)sFrequency;
}

void InitProfilerClock()
{
    // Frequency 0 falls back to 1000, the rate of the millisecond clock.
    sFrequency = sCounterFrequency != 0 ? sCounterFrequency : 1000;
    sStartCount = ReadCount();
    sPreviousSection = 0.0;
    sPreviousLap = 0.0;
}

double GetSeconds()
{
    return ClockValue();
}

// Seconds since the previous LapTimer call or InitProfilerClock, never negative.
float LapTimer()
{
    const double t = ClockValue();
    double d = t - sPreviousLap;
    if (d < 0.0)
        d = 0.0;
    sPreviousLap = t;
    return (float)d;
}

void BeginProfilerFrame()
{
    gProfilerSectionCount = 0;
    for (ProfilerEntry& e : gProfilerEntries)
        e.last = 0.0f;
}

void ProfileSection(const char* name)
{
    if (sSectionWait)
        sSectionWait();
    const double t = ClockValue();
    double d = t - sPreviousSection;
    if (d < 0.0)
        d = 0.0;
    sPreviousSection = t;
    // The table has room for 100 sections a frame; later ones only move the clock on.
    if (gProfilerSectionCount < 0 || gProfilerSectionCount >= PROFILER_ENTRY_COUNT)
        return;
    ProfilerEntry& e = gProfilerEntries[gProfilerSectionCount];
    snprintf(e.name, sizeof e.name, "%s", name ? name : "");
    e.last = (float)d;
    // With a window of 20 and 0.01 s per frame, each frame adds 0.0005; after the 20th frame the
    // average becomes 0.01 and the window restarts.
    e.accumulated += (float)(d / gProfilerWindow);
    e.frameCount += 1.0f;
    if (e.frameCount >= (float)gProfilerWindow) {
        e.average = e.accumulated;
        e.accumulated = 0.0f;
        e.frameCount = 0.0f;
    }
    ++gProfilerSectionCount;
}

void ProfileDetail(const char* name)
{
    if (sSectionWait)
        ProfileSection(name);
}

float GetProfilerSectionTime(int32_t index)
{
    // -1 marks an index no section reached this frame; a negative index gives 0.
    if (index >= gProfilerSectionCount)
        return -1.0f;
    if (index < 0)
        return 0.0f;
    return gProfilerEntries[index].last;
}

void DrawProfiler(int32_t x, int32_t y)
{
    char text[32];
    for (int32_t i = 0; i < gProfilerSectionCount && i < PROFILER_ENTRY_COUNT; ++i) {
        const ProfilerEntry& e = gProfilerEntries[i];
        // Rows go 15 units down per entry; the name is drawn in the colour left by the previous
        // row, white after the first.
        sPrint(x, y - 15 * i, e.name, 0, 0.3f);
        if (e.average > 0.001f)
            glColor4f(1.0f - e.average / 1000.0f, 0.4f, 0.3f, 1.0f);
        snprintf(text, sizeof text, "%.6f", e.average);
        sPrint(x + 200, y - 15 * i, text, 0, 0.3f);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void StartFrameTimer()
{
    if (!VEK_InitFrameTimer()) {
        VEK_Exit(0);
        return;
    }
    // Only the call is needed here; its result is discarded.
    VEK_GetElapsedSeconds();
}
