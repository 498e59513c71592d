#pragma once
#include "screen_texts.h"  // gShowKeyHelp
#include "key_latches.h"  // gEscLatch, shared with the screen loops
#include "editor_state.h"  // gTestPanelShown
// The view keys and the game keys, run once per frame by the game loop while
// the mission intro does not run. CameraKeys chooses the chase, orbit or
// cockpit view (and the aircraft's views, the HUD mode) through the action
// map; GameKeys opens the in-game menu, toggles the key help and, in
// developer mode, serves the debug switches, the test panel and the free
// camera's map editor.
#include <cstdint>

#include "aircraft_camera.h"  // gAircraftView, stepped by F2 and F3
#include "hud.h"  // gHudMode, advanced by F5
#include "vek_math.h"

extern uint8_t gDisplacementBezier;
extern int32_t gBuildingDrawLevels;  // at least 1
extern uint8_t gLightRaysEnabled;

// Things other parts own; each does nothing (or answers "none") while null.
struct GameKeySeams {
    void (*pushHudGameText)(int32_t line);    // a HUD message with a line of the game texts
    void (*withdrawHudGameText)(int32_t line);  // that line taken out of the HUD messages again
    void (*showTestPanel)(bool show);         // the test panel window and its lists
    void (*runMenu)(int32_t inGame);          // the in-game menu; returns when it closes
    void (*saveMatrixBackup)();               // the editor's matrix kept around a placement
    void (*restoreMatrixBackup)();
};
extern GameKeySeams gGameKeySeams;

// True when the view mode changed.
bool CameraKeys();
void GameKeys();

// Latches and the saved free-camera pose back to their start (tests).
void ResetGameKeys();

// The mission start's share of the free camera's pose, which F11 resumes:
// the look turned to heading 180 and level, and the position at the camera.
void ResetFreeCameraLook();
void PutFreeCameraAtCamera();
void GetFreeCameraPose(float position[3], float angles[2]);
