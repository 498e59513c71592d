#pragma once
// The start-up texture table and the map textures that are loaded by name.
#include <cstdint>

enum { TEXTURE_ID_COUNT = 300, TEXTURE_ID_DISP = 33 };

extern uint32_t gTextureIds[TEXTURE_ID_COUNT];  // entry 33 is "gfx/disp.png"
extern uint32_t gTerrainNormalMap;              // "models/map/heightmap_NRM.png"
extern uint32_t gTreesTexture;    // "models/map/vegetation/trees.dds", four columns
extern uint32_t gBushTexture;     // "models/map/vegetation/bush.dds", four columns
