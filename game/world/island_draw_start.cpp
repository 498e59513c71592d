/*
 * Loads the sky, water, terrain and building textures, then makes the water and terrain buffers.
 * Stopping deletes those buffers and frees the sky, but leaves the textures loaded.
 */
#include "island_draw_start.h"

#include "building_draw.h"
#include "log.h"
#include "sky_dome.h"
#include "terrain_draw.h"
#include "water_surface.h"

void StartIslandDrawing() {
    if (!LoadSkyAssets()) LogText("sky dome missing: models/sky/sphere.ms3d");
    LoadWaterTextures();
    LoadTerrainTextures();
    LoadBuildingTextures();
    CreateWaterBuffers();
    CreateTerrainBuffers();
}

void StopIslandDrawing() {
    DeleteTerrainBuffers();
    DeleteWaterBuffers();
    FreeSkyAssets();
}
