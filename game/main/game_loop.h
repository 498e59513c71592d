#pragma once
// The game loop: one pass per frame from the first flight frame until gQuit
// is set. It steps the frame timer, keeps the frame factor and the game clock,
// runs every subsystem's per-frame step in a fixed order, derives the
// day-time lighting from the time of day, draws the frame and swaps.
#include <cstdint>

#include "day_lighting.h"  // gStartPoint
#include "frame_rate.h"
#include "game_clock.h"  // gFrameTickMs

extern uint32_t gPausedTotalMs;
extern uint32_t gPauseStartMs;
extern uint8_t gEndKeyLatch;
extern float gSlowClockTrees;
extern float gSlowClockCulling;
extern int32_t gCameraSectorX, gCameraSectorZ;
extern float gCameraAngleSum;
extern int32_t gSectorRebuildStep;
extern int32_t gForceSectorRebuild;   // level building sets it to 2
extern float gWaterGridCameraX, gWaterGridCameraZ;
extern float gDaylightLevel;
extern float gSecondLightPosition[4];
extern float gFlightWarningTimer;
extern float gNoticeTimer;

// Steps the loop takes into parts that are not built yet: each does nothing
// (queries answer "no") until its part installs a function.
struct GameLoopSeams {
    bool (*introCameraRunning)();  // the mission's opening camera flies
    bool (*cameraKeys)();          // true when the view mode changed
    void (*gameKeys)();            // Esc opens the in-game menu
    void (*updateGameFrame)();     // input actions, vehicles, missions, physics
    void (*keepWalkerClear)();     // the walking player's clearance over water
    void (*flightWarnings)();      // bank-angle and pull-up warnings
    float (*missionWind)();        // "#wind_speed" of the mission, -1 when none
    uint32_t (*clockMs)();         // the game clock's milliseconds; null: VEK_GetTimeMs
                                   // (a benchmark steps it by the frame)
};
extern GameLoopSeams gGameLoopSeams;

// Resets the loop's state to its values before the first frame.
void ResetGameLoop();

// The millisecond game clock and the End key's pause toggle on its press edge.
void StepGameClock(uint32_t nowMs, bool endKeyDown);
// Sun, second light, specular colour, daylight, darkness, the sky's shade and shadow power
// from the time of day (the first value of gStartPoint).
void StepDayLighting();
// Terrain sector tracking: refreshes the terrain cells in a frame that
// triggers and the tree billboards in the frame after. `rebuild` forces it.
void TrackTerrainSector(bool rebuild);
// The two slow clocks grow by the frame's share of a second, paused or not.
void StepSlowClocks();
// Trees and building smoke, and the culling of grass, clouds and rain, each
// when its slow clock has passed 0.2 s (at most one step a frame); then
// birds, the glass timer and the cloud and rain buffers.
void RunPeriodicWorldUpdates();

// One whole frame, swap included.
void RunGameFrame();
