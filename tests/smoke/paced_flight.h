#pragma once
// The real program in a test process, held at a fixed frame rate (5, 10, 20
// or 60 frames a second) by an injected clock that moves exactly one frame's
// time per frame, so that a run sees the same frames however fast the machine
// (or the sanitizer build) draws them. Keys go in as a person gives them:
// presses and releases at clock times in seconds, delivered as SDL key events
// before the first frame whose time has reached them. A press and a release
// that fall inside one frame both arrive before that frame reads its input,
// as they would from a keyboard.
#include "event_push.h"
#include "flight_start.h"
#include "frame_timer.h"
#include "game_loop.h"
#include "mission_load.h"
#include "profile.h"
#include "player_state.h"
#include "preflight_room.h"
#include "program_start.h"
#include "settings.h"
#include "stepped_flight.h"
#include "test_util.h"
#include "vek_hooks.h"
#include "vek_utils.h"
#include "vek_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pacedflight {

// 600 ticks a second: every rate the tests use is a whole number of ticks.
const uint64_t kTicksPerSecond = 600;

struct KeyEvent {
    double at;  // seconds on the paced clock
    SDL_Scancode key;
    bool down;
};

struct Pace {
    uint64_t ticks = 1;
    uint64_t ticksPerFrame = 60;
    uint32_t baseMs = 0;
    long frames = 0;
    std::vector<KeyEvent> pending;  // in time order
    bool held[SDL_NUM_SCANCODES] = {};
};
inline Pace& ThePace()
{
    static Pace pace;
    return pace;
}
inline uint64_t Ticks() { return ThePace().ticks; }
inline uint32_t ClockMs() { return ThePace().baseMs + (uint32_t)(ThePace().ticks * 1000 / kTicksPerSecond); }
// The paced clock in seconds: the time of the last frame run.
inline double Now() { return (double)(ThePace().ticks - 1) / (double)kTicksPerSecond; }
inline int Fps() { return (int)(kTicksPerSecond / ThePace().ticksPerFrame); }

// A 160 x 120 window at the lowest graphics level, without post effects: the
// runs read the flight, not the picture, and most of a frame's cost is per
// pixel. VEK_STEPPED_SIZE still asks for another size.
inline void UseSmallSettings()
{
    steppedflight::UseSmallSettings();
    if (!std::getenv("VEK_STEPPED_SIZE")) {
        gScreenWidth = 160;
        gScreenHeight = 120;
    }
}

// The frame timer and the game clock on the paced clock at `fps`.
inline void StartPacedClock(int fps)
{
    Pace& p = ThePace();
    p = Pace();
    p.ticksPerFrame = kTicksPerSecond / (uint64_t)fps;
    p.baseMs = VEK_GetTimeMs();
    VEK_SetFrameTimerClock(Ticks, kTicksPerSecond);
    VEK_InitFrameTimer();
    gGameLoopSeams.clockMs = ClockMs;
    vektest::PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
}

inline void StopPacedClock()
{
    gGameLoopSeams.clockMs = nullptr;
    VEK_SetFrameTimerClock(nullptr, 0);
}

// A key goes down or up at `at` seconds; events at one time keep their order.
inline void KeyAt(double at, SDL_Scancode key, bool down)
{
    std::vector<KeyEvent>& q = ThePace().pending;
    const auto where = std::upper_bound(q.begin(), q.end(), at, [](double t, const KeyEvent& e) { return t < e.at; });
    q.insert(where, KeyEvent{at, key, down});
}
// Held from `from` for `seconds`.
inline void HoldKey(double from, double seconds, SDL_Scancode key)
{
    KeyAt(from, key, true);
    KeyAt(from + seconds, key, false);
}

// The events due by the clock's time, pushed for the frame's pump.
inline void DeliverDueKeys()
{
    Pace& p = ThePace();
    const double now = Now();
    size_t n = 0;
    while (n < p.pending.size() && p.pending[n].at <= now + 1e-9) {
        const KeyEvent& e = p.pending[n++];
        p.held[e.key] = e.down;
        vektest::PushKey(e.key, e.down);
    }
    p.pending.erase(p.pending.begin(), p.pending.begin() + (long)n);
}

// One frame: the clock moves one frame on, the keys due reach the queue, the
// program runs its frame.
inline void Frame()
{
    Pace& p = ThePace();
    p.ticks += p.ticksPerFrame;
    ++p.frames;
    DeliverDueKeys();
    RunGameFrame();
}

// Frames until the clock has moved `seconds` on; `each()` runs after every frame.
template <typename Each>
void RunFor(double seconds, Each each)
{
    const double end = Now() + seconds - 1e-9;
    while (Now() < end) {
        Frame();
        each();
    }
}
inline void RunFor(double seconds)
{
    RunFor(seconds, [] {});
}

// Frames until `done()` holds or `seconds` have passed; true when it held.
template <typename Done>
bool RunUntil(Done done, double seconds)
{
    const double end = Now() + seconds - 1e-9;
    while (!done()) {
        if (Now() >= end)
            return false;
        Frame();
    }
    return true;
}

// A person at the keyboard deciding once a frame: a key they want down goes
// down a moment after what they saw, one they want up goes up then.
inline void WantKey(SDL_Scancode key, bool down)
{
    Pace& p = ThePace();
    bool scheduled = p.held[key];
    for (const KeyEvent& e : p.pending)
        if (e.key == key)
            scheduled = e.down;
    if (scheduled != down)
        KeyAt(Now() + 0.001, key, down);
}
inline void ReleaseAllKeys()
{
    for (int k = 0; k < SDL_NUM_SCANCODES; ++k)
        WantKey((SDL_Scancode)k, false);
}
// A short press, as a person taps a key.
inline void TapKey(SDL_Scancode key, double seconds = 0.25)
{
    HoldKey(Now() + 0.001, seconds, key);
}

// The real program started in the test process (the start-up films skipped),
// then a flight begun by the program's own flight start with the paced clock
// at `fps`: `mission` 0 for the free flight, else that mission of level 1,
// chosen as the pre-flight room chooses it (its entry loads the mission and
// its map, its exit sets the mode). False with the reason in *why.
inline bool StartPacedFlight(const std::string& home, const std::string& runDir, int fps, int mission, std::string* why)
{
    if (!vektest::StartProgramInProcess(home, runDir, why)) {
        *why += "\n" + vektest::ReadText(home + "/RFL/debug.txt");
        return false;
    }
    static int sMission;
    sMission = mission;
    gCurrentLevel = 1;
    gFlightStartCalls.runPreflight = [] {
        if (sMission > 0 && !LoadMissionAndMap(sMission))
            return (int32_t)PREFLIGHT_BACK;
        return LeavePreflight(sMission > 0 ? PREFLIGHT_MISSION : PREFLIGHT_FREE_FLIGHT);
    };
    srand(1);
    StartPacedClock(fps);
    if (!RunFlightStart()) {
        *why = "the flight start did not start a flight\n" + vektest::ReadText(home + "/RFL/debug.txt");
        return false;
    }
    vektest::PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    return true;
}

// The shutdown ends with the process exit: held back, so the failures count.
inline void EndProgram()
{
    StopPacedClock();
    VEK_SetExitHook([](int) {});
    ShutdownGame();
    VEK_SetExitHook(nullptr);
}

}  // namespace pacedflight
