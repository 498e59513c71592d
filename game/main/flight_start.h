#pragma once
// The flight start: until the front end exists, the program goes from its
// start-up into the demo level with the player's helicopter on the harbour
// helipad, engine off. The level loads as the menu loads it, the helicopters
// are put into the world as the mission start does, and instance 0 is the
// player's. Its frame step stands in for the mission's frame step.

// Steps of the frame that other parts own; each does nothing while null.

// The flight straight from start-up, without the front end (tests): loads
// level 1 and puts the player in helicopter 0 as PlaceHelipadFlight does,
// and starts the world's sound loops.
void StartFlight();
// The helipad start: every helicopter parked at its spawn, the player in
// helicopter 0 with its engine loop silent, the cursor hidden and clamped,
// the flight's seams, the world's shadow casters and quality.
void PlaceHelipadFlight();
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
// The mission start and the camera aimed at the helicopter; until they are
// installed the helipad start stands in for the first and nothing aims.
extern void (*gStartMissionSeam)();
extern void (*gAimMenuCameraSeam)();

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
