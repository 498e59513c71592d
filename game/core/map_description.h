#pragma once
// The map description: the localised "map.ini" (map name, start points,
// terrain texture scale, weather mode) and "data/mapdesc.txt" (four lists of
// map-picture coordinates that the pre-flight map marks).
#include <cstdint>

enum {
    MAP_NAME_SIZE = 50,
    MAP_DESC_LIST_COUNT = 4,
    MAP_DESC_LIST_SIZE = 400,
};

struct MapDescList {
    float values[MAP_DESC_LIST_SIZE];
    int32_t count;  // values read; -1 when the header line holds a '-'
};

extern char gMapName[MAP_NAME_SIZE];
extern float gMapHeliStart[3];    // x, z, heading in degrees
// Set while the last "map.ini" read gave no usable helicopter start (x or z
// not a number, or off the world): the start stays as it was until the
// helicopter is placed, which puts it on the pad.
extern uint8_t gMapHeliStartRefused;
extern float gMapPlayerStart[3];  // x, z, heading in degrees
// The same for the pilot's start; settled beside the helicopter's.
extern uint8_t gMapPlayerStartRefused;
// How far the pilot starts from the helicopter's pad centre, to its -z side.
constexpr float PLAYER_START_BESIDE_PAD = 10.0f;
extern float gTerrainTextureScale;
extern int32_t gWeatherMode;
extern float gMapUnusedValues[3];
extern MapDescList gMapDescLists[MAP_DESC_LIST_COUNT];

void ReadMapDescription();
// The two halves, from given paths.
void ReadMapIni(const char* path);
// Only the map name: the first line of "map.ini"; a missing file leaves
// gMapName as it was.
void ReadMapName(const char* path);
// Called where the pilot or the helicopter (or the add-on aircraft) is
// placed, once the level's model list is read: after a refused helicopter
// start (or no "map.ini"), the start becomes the pad's centre (the middle of
// its lights), or without lights the pilot's start; after
// a refused pilot's start, the pilot stands 10 m to the helicopter start's
// -z side facing it, as the map puts the pilot.
void SettleStartPoints();
void ReadMapDescLists(const char* path);
