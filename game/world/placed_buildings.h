#pragma once
// The placed buildings: the rest of each placement beside the records of
// buildings.h (model index, matrix and body there), the "data/bdgs.ini" file,
// the bodies, and the editor's add, remove, drop and save.
#include "buildings.h"

#include <cstdint>
#include <vector>

class VEK_PhysicObject;

enum { BUILDING_MODEL_LIMIT = 300 };

struct BuildingPlacementInfo {
    float x, y, z;  // from the matrix at level build (y >= 0, x and z inside the grid) and by AddBuilding
    int32_t column, row;
    float cameraDistance;  // x/z distance from the camera, refreshed by EmitBuildingSmoke
    uint8_t inUse;
};

struct BuildingBodyInfo {
    float mass;        // the model's mass when positive
    int32_t shapeTag;  // the model's shape when it gives one, else -1
    VEK_PhysicObject* object;  // its body is gBuildingBodies[i].body
};

extern BuildingPlacementInfo gBuildingPlacementInfos[BUILDING_CAPACITY];
extern BuildingBodyInfo gBuildingBodyInfos[BUILDING_CAPACITY];
extern std::vector<int32_t> gLitBuildings;  // buildings whose model has lights

// Reads the placements (binary: a u32 count, then per building a u32 model
// index and 16 floats). A missing file gives 0 buildings and true; a count
// above the table or a model index of 300 or more log one line and give 0
// buildings and false. A file cut short keeps the buildings read whole before
// the cut, with one line naming the cut and how many of the count are kept
// (true). A building whose matrix holds a value that is not finite is left
// out with a log line; the rest are read.
bool ReadBuildings(const char* path);
// Writes the count and each building's model and current body transform
// through a temporary file renamed into place. False, with the log line
// "no bdgs.ini", when it cannot be written; nothing in memory changes.
bool SaveBuildingsTo(const char* path);
bool SaveBuildings();  // "data/bdgs.ini"

void DestroyBuildingBodies();
// Destroys and frees building i's body, if it has one.
void ReleaseBuildingBody(int32_t i);
// Building i's body from its model and matrix with the mass given (the
// model's shape, 6 when it gives none), at rest.
void CreateBuildingBody(int32_t i, float mass);
void CreateBuildingBodies();
void RebuildLitBuildings();

// Appends a building of the model at the editor's placement matrix; -1 when
// the table is full or the model index is outside 0..299.
int32_t AddBuilding(int32_t model);
// Removes the editor's selected building and saves.
void RemoveBuilding();
void DropAllBuildingsByRay();
void DropBuildingByRay(int32_t index);
void DropAllBuildingsToTerrain();
void DropBuildingToTerrain(int32_t index);
// Smoke from the models' "#smoke" joints and every building's camera distance.
void EmitBuildingSmoke(float cameraX, float cameraZ, float frameFactor);
void AnimateBuildingModels();
