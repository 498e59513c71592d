#pragma once
// The flight start: the level loaded, the mission started (the player on
// foot at the map's start point, every vehicle parked at its spawn), then
// the flight's frame steps, camera and keys.

// The flight straight from start-up, without the front end (tests and
// benchmarks): loads gCurrentLevel's map, starts the mission, and puts in
// place what start-up and the room otherwise leave: the level's flare
// presets, the world's shadow casters, the flight's steps and the world's
// sound loops.
void StartFlight();
// The camera, the keys, the frame step, the warnings and the game keys'
// calls of the flight.
void InstallFlightControls();

// ---- The flight start from the menu: the pre-flight room, then the level
// under the loading screen, the mission, the hand-over fade, the world's
// sounds and the flight's music.

#include <cstdint>

#include "vek_sound.h"

// The first full map load since the program started has happened.
extern uint8_t gMapDataLoaded;

// Every call the flight start makes into loaders, screens and GL, as one
// table so that a test can record the order; each is the real call until
// someone replaces it.
struct FlightStartCalls {
    int32_t (*runPreflight)();
    void (*clearMissionWorld)();
    void (*startLoadingScreen)();
    void (*stopLoadingScreen)();
    void (*refreshLoadingScreen)();
    void (*readMapDescription)();
    void (*loadMapBuildings)();
    void (*releaseLevelBodies)();
    void (*loadMap)(int32_t level);
    void (*buildLevel)(int32_t level);
    void (*startMission)();
    void (*setupMissionWorld)();
    void (*aimMenuCamera)();
    // The last loading picture copied for the hand-over fade, and the scene
    // framebuffer bound.
    void (*takeLoadingPicture)();
    void (*loadOpeningVoice)(const char* path);
    void (*playAt)(VEK_Sound* sound, const float position[3]);
    void (*menuProjection)();     // the menu's 65 degree perspective again
    void (*loadingProjection)();  // depth test off, the window's orthographic view
    void (*bindWindow)();         // the default framebuffer
};
extern FlightStartCalls gFlightStartCalls;

// The menu's flight start: runs the room and, for a mission (1) or a free
// flight (3), starts the level. False when the player backed out (0).
bool RunFlightStart();
// The level start for a room result of 1 or 3.
void StartLevel(int32_t result);
// Cloud and rain amounts of a free flight's weather icon.
void ApplyFreeFlightWeather(int32_t weather);
// The bank-angle and pull-up warnings of the controlled helicopter.
void FlightWarnings();
