#pragma once
// The frame: one fixed sequence of timed passes that draws the 3D game view
// into the render targets (screen_textures.h) and finally into the window.
// Each section ends with a profiler lap naming it.
#include <cstdint>

#include "world_render_state.h"  // gSsaoBlurEnabled

extern float gFoamTime;            // shore-foam phase, wrapped below 10 before use
extern float gMoonPosition[3];     // the moon, written by the day-time step

// Draws one frame; the caller swaps the buffers afterwards.
void RenderFrame();
// Takes the frame's images (overlay, lens water, sun sprite, lens flare and
// orbs) and the light-volume model from what start-up loaded.
void TakeFrameImages();
// The shadow casters of one cascade: buildings, vehicles, cars, ships,
// actors, the near tree models and the tree billboards. The flight installs
// it as the cascades' caster callback.
void DrawSceneCallback(int32_t cascade);

// Calls into parts of the game that are not built yet. Each one does nothing
// (queries answer "no") until the part that owns it installs its own function.
struct FrameRendererSeams {
    void (*drawShips)(uint8_t mirror, float shadow, uint8_t refraction);
    void (*drawActors)(uint8_t mirror, uint8_t refraction);
    void (*drawVehicles)(uint8_t mirror, float shadow, uint8_t b4r, uint8_t refraction);
    void (*drawNearestVehicle)(uint8_t mirror, float shadow, uint8_t b4r, uint8_t refraction);
    void (*drawCars)(uint8_t mirror, float shadow, uint8_t b4r, uint8_t refraction);
    void (*drawAircraft)();                 // only called in aircraft mode
    void (*drawVehiclesGeometry)();         // the player and the vehicles into the shadow maps
    void (*drawVehiclesRaysPass)();
    void (*drawCarsRaysPass)();
    void (*drawShipsRaysPass)();
    void (*drawActorsGeometry)();
    void (*drawWaterDecals)();
    void (*drawBuoys)();
    void (*enableSearchlightLight)(int32_t on);
    void (*developerViews)();               // the free camera's views and keys
    void (*updateBurningGround)();
    void (*updateWaterDecals)();
    void (*findNearestVehicle)();
    void (*projectCarsToScreen)();
    void (*projectFireLights)();
    void (*projectPlacedObjectLights)();
    void (*projectProgramLights)();
    void (*projectActiveHeliLights)();
    void (*drawSearchlightCone)();          // the searchlight section, when the light is on
    void (*drawMissionMarkers)();
    void (*drawRescueHud)();
    void (*drawHoistRope)();
    void (*updateEditorPicking)();
    void (*screenTextsAndGameSteps)();      // screen texts and the frame-side game steps
    void (*developerOverlay)();
    void (*drawResetRing)();
    void (*drawScreenFade)();
    bool (*cockpitView)();                  // the player sits in the cockpit
    bool (*playerOnFoot)();
    bool (*aircraftMode)();
    bool (*missionActive)();
};
extern FrameRendererSeams gFrameRendererSeams;
