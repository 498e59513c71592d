#pragma once
// The two model list files: "data/model_global.txt" (read once at start-up,
// its entries marked global) and "data/model.txt" (the map's buildings and
// objects, read again for every map). One "#"-key line per entry.
#include "building_models.h"

#include <cstdint>
#include <cstdio>
#include <string>

struct VEK_Thread;

enum {
    EXTRA_MODEL_COUNT = 300,
    HELIPAD_LIGHT_COUNT = 10,
    LIST_COLOR_COUNT = 50,
    LISTED_DEF_CAPACITY = 10,   // helicopter, ship and car definitions each
    LISTED_HELI_LIMIT = 9,      // the last helicopter record is the level helicopter's
    ACTOR_MODEL_COUNT = 27,
    ACTOR_ANIMATION_COUNT = 30,
    LISTED_PROGRAM_COUNT = 100,
    MODEL_LIST_LINE_MAX = 254,
};

extern VEK_Ms3d_model gExtraModels[EXTRA_MODEL_COUNT];  // "#m_model", 1 .. 299
extern uint8_t gExtraModelGlobal[EXTRA_MODEL_COUNT];
extern uint8_t gBuildingModelGlobal[BUILDING_MODEL_COUNT];
extern int32_t gBuildingModelCount;  // highest "#b_model" index read + 1, never lowered
extern float gMaxBuildingRadius;     // largest origin radius of the building models
extern uint8_t gModelListLod;        // "#SetLOD"
extern float gWorkstation[4];
extern float gHelipadLights[HELIPAD_LIGHT_COUNT][4];
extern int32_t gHelipadLightCount;
extern float gListColors[LIST_COLOR_COUNT][3];
extern int32_t gListColorIndex;

// Entries whose loaders belong to the vehicle and mission code. Every line is
// kept here whether or not a loader is installed, so that the loader only has
// to be filled in.
// A ship line's mass when it gives none a ship can float with (nan, inf,
// below 0): the rescue boat's. A mass of 0 is a moored ship that never moves.
constexpr float SHIP_DEFAULT_MASS = 2000.0f;

struct ListedShipEntry {
    std::string folder;
    float value;  // the mass
    int32_t shape;
    float vector[4];
};
extern std::string gListedHeliFolders[LISTED_DEF_CAPACITY];
extern int32_t gListedHeliCount;
extern ListedShipEntry gListedShips[LISTED_DEF_CAPACITY];
extern int32_t gListedShipCount;
extern std::string gListedCarFolders[LISTED_DEF_CAPACITY];
extern int32_t gListedCarCount;
extern std::string gListedActorModelPaths[ACTOR_MODEL_COUNT];
extern std::string gListedActorAnimationPaths[ACTOR_ANIMATION_COUNT];
extern std::string gListedProgramPaths[LISTED_PROGRAM_COUNT];

// Loaders of other subsystems, installed by them; null ones are skipped (the
// entry is still kept above). slot is the definition's own index.
struct ModelListLoaders {
    void (*loadVehicleDef)(int32_t slot, const char* folder);
    void (*loadShipDef)(int32_t slot, const char* folder, float value, int32_t shape, const float vector[4]);
    void (*loadCarDef)(int32_t slot, const char* folder);
    void (*loadActorModel)(int32_t index, const char* path);      // with textures, LOD loading on
    void (*loadActorAnimation)(int32_t index, const char* path);  // without textures
    void (*loadActorProgram)(int32_t index, const char* path);
    void (*loadActorModelTextures)(int32_t index);
    void (*freeDefinitions)();  // cars, ships and helicopters, in that order
};
extern ModelListLoaders gModelListLoaders;

void ParseModelListLine(char* line, int32_t length, uint8_t global);
// Reads one list line into out (at most MODEL_LIST_LINE_MAX bytes, ended by a
// line feed or a byte 255); false at the end of the file with nothing read.
// A byte 255 also ends the file: the line before it is the last one read.
// *cut (when given) tells whether the line was longer and lost its end.
bool ReadModelListLine(FILE* file, std::string& out, bool* cut = nullptr);
bool LoadModelListFile(const char* path, uint8_t global);
bool LoadModelList(const char* path, uint8_t global);
void ReleaseListedModels(uint8_t releaseAll);
void LoadModelListTextures(const char* path, uint8_t flag, VEK_Thread* thread);
void LoadModelListLineTextures(const char* line, int32_t length);
bool FindLineKeyInt(const char* line, const char* key, int32_t* out);
bool FindLineKeyFloat(const char* line, const char* key, float* out);
