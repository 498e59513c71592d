#include "frame_timer.h"

#include <chrono>

static uint64_t SteadyTicks()
{
    using namespace std::chrono;
    return (uint64_t)duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

static uint64_t (*sCounter)() = nullptr;  // null: the steady clock
static uint64_t sFrequency = 1000000000u;

static bool sStarted = false;
static double sSecondsPerTick = 0.0;
static uint64_t sStartCount = 0;
static uint64_t sCurrentCount = 0;
static double sPreviousTime = 0.0;
static double sCurrentTime = 0.0;
static double sFrameTime = 0.0;

static uint64_t ReadCounter() { return sCounter ? sCounter() : SteadyTicks(); }

void VEK_SetFrameTimerClock(uint64_t (*counter)(), uint64_t frequency)
{
    sCounter = counter;
    sFrequency = counter ? frequency : 1000000000u;
    sStarted = false;
}

bool VEK_InitFrameTimer()
{
    sStarted = false;
    if (sFrequency == 0)
        return false;
    sSecondsPerTick = 1.0 / (double)sFrequency;
    sStartCount = ReadCounter();
    sCurrentCount = sStartCount;
    sPreviousTime = 0.0;
    sCurrentTime = 0.0;
    sFrameTime = 0.0;
    sStarted = true;
    return true;
}

double VEK_GetElapsedSeconds()
{
    if (!sStarted)
        return 0.0;
    sCurrentCount = ReadCounter();
    return (double)(sCurrentCount - sStartCount) * sSecondsPerTick;
}

float VEK_StepFrameTimer()
{
    // A loop that steps before start-up has started the timer would otherwise
    // wait forever for a clock that never moves.
    if (!sStarted && !VEK_InitFrameTimer())
        return 0.0f;
    // The steady clock always moves on, so the wait ends; a replaced clock that
    // stands still is given a bounded number of reads and then one tick.
    const long limit = sCounter ? 100000 : -1;
    long reads = 0;
    do {
        sCurrentTime = VEK_GetElapsedSeconds();
        if (limit >= 0 && ++reads >= limit && sCurrentTime == sPreviousTime) {
            sCurrentTime = sPreviousTime + sSecondsPerTick;
            break;
        }
    } while (sCurrentTime == sPreviousTime);
    sFrameTime = sCurrentTime - sPreviousTime;
    sPreviousTime = sCurrentTime;
    return (float)(1.0 / sFrameTime);
}
