#pragma once
// The game's own step of one frame, after the input is polled: restart and
// respawn, the message, searchlight and zoom toggles, the developer keys,
// then (unless paused) ships, helicopters, doors, the walking player, the
// program actors, the mission actors with the physics step and the rope;
// then the look controls and the chase camera of the controlled vehicle.
#include <cstdint>

extern int32_t gPanelCursorPos[2];      // the cursor while the test panel shows (the editor picks with it)
extern float gAircraftMouseInput[2];    // this frame's mouse movement for the aircraft

void UpdateGameFrame();
// The latches, the restart timing and the spike filter back to their start.
void ResetGameFrame();
// The spike filter of the mouse: a movement above twice the last frame's is
// cut to twice that plus a hundredth of the window's size along the axis.
int32_t FilterMouseSpike(int32_t delta, float* lastAbs, int32_t windowSize);

// Calls into parts built elsewhere; each does nothing while null.
struct GameFrameSeams {
    void (*startMission)();           // the mission restarts (held restart)
    void (*reloadAircraft)();         // the add-on aircraft put back, in aircraft mode
    void (*clearProgressCounters)();  // the free-flight tutorial's counters
    void (*respawnPlayer)();          // back to the checkpoint (short press)
    bool (*handleSaveHotkeys)();      // developer save slots; true when a state was read
};
extern GameFrameSeams gGameFrameSeams;
