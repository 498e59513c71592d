#pragma once
// World events: spheres in the map that react when the player's vehicle or
// walking figure enters them. The record, the event files with their reader
// and writer, the global and level loaders and the reset at mission start.
#include <cstdint>

#include "mission_block.h"  // ObjectReplacement

enum { EVENT_CAPACITY = 100, EVENT_FLAG_TIMED_FIRE = 256 };

struct WorldEvent {
    uint8_t fired;
    int8_t required;          // 0 any, 1 ground vehicle, 2 helicopter, 3 ship, 4 walking player
    int32_t animationModel;   // building model whose animation plays (0..299)
    uint8_t animationLoop;    // tilting event: tilted this frame
    float animationSpeed;     // tilting event: degrees per 1/60 s
    float frameBegin;         // tilting event: this frame's tilt step
    float frameEnd;           // tilting event: the tilt angle
    int32_t flags;
    int32_t part;             // -1 any
    float position[4];        // trigger sphere x, y, z, radius
    float targetPosition[4];
    int32_t targetIndex;
    uint32_t timeBase;
    int32_t time1, time2;     // ms
    uint32_t interval;
    ObjectReplacement replacement;
};

extern WorldEvent gEvents[EVENT_CAPACITY];
extern int32_t gEventCount;
extern int32_t gGlobalEventCount;
extern uint8_t gLevelHasTimedEvents;

// Reads one event file into e ("flags" 0 and "part" -1 first, the rest kept).
// False when it cannot be opened (e is then unchanged).
bool LoadEvent(WorldEvent* e, const char* path);
// One line of an event file; false when it was skipped (and logged).
bool ParseEventLine(WorldEvent* e, const char* line, int32_t length);
// Writes e through a temporary file renamed into place; false when it cannot
// be written.
bool SaveEvent(const WorldEvent* e, const char* path);
void LoadGlobalEvents();
void LoadLevelEvents();
void ResetEvents();
