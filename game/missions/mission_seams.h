#pragma once
// Calls of the mission data into services other parts of the game build. Each
// is null until its owner installs it; the callers take null as "nothing
// there" (no texts, no fire reset, no map picture ...).
#include <cstdint>

struct MissionDataSeams {
    // The mission's localised text list: load one file, and line i of it
    // (null outside the list).
    bool (*loadMissionTexts)(const char* path);
    const char* (*missionText)(int32_t index);
    // The burning terrain cells put out, and the fire-spreading interval set.
    void (*clearBurningCells)();
    void (*setFireSpreadInterval)(uint32_t ms);
    // The front end's map picture with the mission's markers, and the menu
    // backdrop texture the current frame is copied into (0: none).
    void (*renderMapTexture)();
    uint32_t (*menuBackdropTexture)();
    // The script font's texture (start-up's gFontScript), 0 when none.
    uint32_t (*scriptFont)();
    // The test panel's event list refilled.
    void (*fillEventList)();
    // The per-frame mission function a loaded mission runs.
    void (*runMissionLogic)();
};
extern MissionDataSeams gMissionDataSeams;
