#pragma once
// Frame profiler: the time between named points of one frame, averaged over
// a window of 20 frames and drawn as a table in the debug overlay; plus a lap
// timer and a seconds clock on the same high-resolution counter.
#include <cstdint>

enum { PROFILER_ENTRY_COUNT = 100, PROFILER_NAME_SIZE = 100 };

struct ProfilerEntry {
    float last;         // seconds from the previous section point to this one, never negative
    float accumulated;  // running sum of last / 20 in the current window
    float average;      // the accumulated value of the last completed window, in seconds
    float frameCount;   // frames in the current window
    char name[PROFILER_NAME_SIZE];
};

// Entries are filled by position: the n-th section of every frame goes to entry n.
extern ProfilerEntry gProfilerEntries[PROFILER_ENTRY_COUNT];
extern int32_t gProfilerSectionCount;  // sections opened this frame
extern int32_t gProfilerWindow;        // 20

void InitProfilerClock();
// Seconds since InitProfilerClock. Double, so that the difference of two
// readings stays exact however long the program has run.
double GetSeconds();
float LapTimer();
void BeginProfilerFrame();
void ProfileSection(const char* name);
// A finer section point inside one of the frame's own sections, taken only
// while a section wait is set (a benchmark's laps): the developer table keeps
// the frame's own sections.
void ProfileDetail(const char* name);
float GetProfilerSectionTime(int32_t index);
void DrawProfiler(int32_t x, int32_t y);
// Starts the engine's frame timer; ends the program when there is no
// high-resolution counter.
void StartFrameTimer();

// Replaces the clock (tests): the counter reports false when it cannot be
// read, frequency 0 means it cannot be told, and the millisecond clock is the
// fallback for an unreadable counter. Null counter and clock restore the
// steady clock. InitProfilerClock must run again afterwards.
void SetProfilerClock(bool (*counter)(uint64_t* count), uint64_t frequency, uint64_t (*milliseconds)());
// A wait run at every section point before the clock is read (benchmarks
// pass glFinish, so that each section holds the GL work it queued); null
// for none, the default.
void SetProfilerSectionWait(void (*wait)());
// Replaces the text drawer of DrawProfiler (tests); null restores PrintText.
void SetProfilerTextFunction(void (*print)(int32_t x, int32_t y, const char* text, uint32_t ignored, float scale));
