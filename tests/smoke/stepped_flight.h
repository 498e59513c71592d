#pragma once
// The real program's flight in a test process, stepped by an injected clock
// at a tenth of a second a frame (frame factor 6), so that a run sees the
// same frames on every machine: small, cheap settings, the window's focus,
// keys as SDL events, and frames until a condition holds.
#include "event_push.h"
#include "frame_readback.h"
#include "flight_start.h"
#include "frame_timer.h"
#include "game_loop.h"
#include "level_loader.h"
#include "mission_load.h"
#include "mission_run.h"
#include "mission_world.h"
#include "profile.h"
#include "program_start.h"
#include "settings.h"
#include "vek_utils.h"
#include "vek_window.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace steppedflight {

const int kTicksPerFrame = 6;  // of 60 a second

struct Clock {
    uint64_t ticks = 1;
    uint32_t baseMs = 0;
};
inline Clock& TheClock()
{
    static Clock clock;
    return clock;
}
inline uint64_t Ticks() { return TheClock().ticks; }
inline uint32_t ClockMs() { return TheClock().baseMs + (uint32_t)(TheClock().ticks * 1000 / 60); }

// A 320 x 240 window at the lowest graphics level, without post effects;
// VEK_STEPPED_SIZE ("1280x720") asks for another size, for a look at the pictures.
inline void UseSmallSettings()
{
    SetDefaultSettings();
    gScreenWidth = 320;
    gScreenHeight = 240;
    if (const char* size = std::getenv("VEK_STEPPED_SIZE"))
        std::sscanf(size, "%dx%d", &gScreenWidth, &gScreenHeight);
    gWindowMode = 0;
    gGraphicsLevel = 0;
    gShadowLevel = 0;
    gPostEffectLevel = -1;
    gDepthOfField = gMotionBlur = gBloom = 0;
    gDrawRange = gTreeRange = 100;
}

// The frame timer and the game clock on the stepped ticks, and the window focused.
inline void StartSteppedClock()
{
    TheClock().baseMs = VEK_GetTimeMs();
    VEK_SetFrameTimerClock(Ticks, 60);
    VEK_InitFrameTimer();
    gGameLoopSeams.clockMs = ClockMs;
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(VEK_WIN_HWND);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
}

// A mission of a level started as the pre-flight room and the flight start
// do, then the stepped clock; false when the mission does not load.
inline bool StartSteppedMission(int level, int mission)
{
    srand(1);
    gCurrentLevel = level;
    gFreeFlightMode = 0;
    if (!LoadMission(mission))
        return false;
    StartFlight();
    StartMission();
    SetupMissionWorld();
    StartSteppedClock();
    return true;
}

// The real program started in the test process from the settings as set,
// then a free flight on the stepped clock; false with the reason (and the
// program's log) in *why.
inline bool StartSteppedFlight(const std::string& home, const std::string& runDir, std::string* why)
{
    if (!vektest::StartProgramInProcess(home, runDir, why)) {
        *why += "\n" + vektest::ReadText(home + "/RFL/debug.txt");
        return false;
    }
    srand(1);
    StartFlight();
    StartSteppedClock();
    return true;
}

// One game frame a tick step later.
inline void StepFrame()
{
    TheClock().ticks += kTicksPerFrame;
    RunGameFrame();
}

inline void Key(SDL_Scancode scancode, bool down) { vektest::PushKey(scancode, down); }

// The drawn frame in the back buffer, RGBA, top row first.
inline std::vector<uint8_t> ReadFrame() { return vektest::ReadBackBuffer(gScreenWidth, gScreenHeight); }

// Runs `frame` n times.
template <typename Frame>
void Repeat(int n, Frame frame)
{
    for (int i = 0; i < n; ++i)
        frame();
}

// Runs frames until the condition holds, at most `limit`; true when it held.
template <typename Done, typename Frame>
bool FlyUntil(Done done, int limit, Frame frame)
{
    for (int i = 0; i < limit; ++i) {
        if (done())
            return true;
        frame();
    }
    return done();
}

}  // namespace steppedflight
