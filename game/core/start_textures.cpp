/*
 * Definitions of the start-up texture table and the three map texture handles, each starting at
 * zero.
 */
#include "start_textures.h"

uint32_t gTextureIds[TEXTURE_ID_COUNT] = {};
uint32_t gTerrainNormalMap = 0;
uint32_t gTreesTexture = 0;
uint32_t gBushTexture = 0;
