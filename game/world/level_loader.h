#pragma once
// Building a level: LoadMap for a map that is not in memory, BuildLevel for a
// second flight on the same map; the level's static bodies and the grass cache.
#include "vek_model.h"

#include <cstdint>

class VEK_PhysicObject;

enum { MAP_PART_COUNT = 5 };
extern VEK_Ms3d_model gMapParts[MAP_PART_COUNT];  // 0 terrain, 1 lava, 3 sea bottom, 4 barriers
extern VEK_PhysicObject* gFieldsBody;
extern VEK_PhysicObject* gTerrainBody;
extern VEK_PhysicObject* gTerrainDetailBody;
extern VEK_PhysicObject* gLavaBody;
extern VEK_PhysicObject* gBarrierBody;
extern uint8_t gLevelHeliLoaded;
extern uint8_t gRopeRecordReady;
extern uint32_t gOilSlickTexture;
extern uint8_t gFreeFlightMode;

// Copies text into the loading screen's status line when it is longer than one character.
void SetLoadingStatus(const char* text);
void LoadMap(int32_t level);
void BuildLevel(int32_t level);
void SpawnLevelHelicopter();
void SelectOilSlickTexture();
void ReleaseLevelBodies();
// The grass cache over gTerrain: read when the file exists and is exactly
// this grid's walk, else computed and written (a cache that does not fit is
// logged and rebuilt). False when neither works.
bool ReadOrWriteGrassCache(const char* path);
