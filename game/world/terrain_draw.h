#pragma once
// Drawing the ground: the terrain mesh with the surfaces built into it, the
// lava, the barriers, the fields layer, the sea bottom and the shore foam, one
// operation per render pass.
#include <cstdint>

#include "vek_model.h"

class VEK_TerrainData;
struct VEK_Grid;

// The models the terrain passes draw, handed over by level loading; a null
// model is not drawn.
struct TerrainDrawSet {
    VEK_Ms3d_model* terrain;   // group 0 the ground, the others built-in surfaces
    VEK_Ms3d_model* lava;
    VEK_Ms3d_model* bottom;    // sea bottom
    VEK_Ms3d_model* barriers;
    VEK_Ms3d_model* fields;    // building model 23
    uint8_t timedEvents;       // the level has a periodic event: lava gets its own program
};
extern TerrainDrawSet gTerrainDrawSet;

// Terrain textures by file name (0 until LoadTerrainTextures).
struct TerrainTextures {
    uint32_t texmap2, grass, grassDetail, grassAdd, sand, rock, nrock, snow, occlusion;
    uint32_t detail, detailNrm, normal;  // normal: "models/map/heightmap_NRM.png"
    uint32_t skyShadows, env, env4, wet, noise, disp, black, lava, lava2Tga, lava2Png;
    uint32_t wetReflection;  // the frame's wet-ground reflection target (0: env4 stands in)
};
extern TerrainTextures gTerrainTextures;
void LoadTerrainTextures();

enum { TERRAIN_BUFFER_COUNT = 5, TERRAIN_FOAM_BUFFER = 4 };
extern uint32_t gTerrainBuffers[TERRAIN_BUFFER_COUNT];
extern int32_t gFoamVertexCount;

void CreateTerrainBuffers();
void DeleteTerrainBuffers();
// The foam strips over a grid as (x, y, z, w) floats; appended to out.
void BuildFoamVertices(const VEK_TerrainData& grid, float* out, int32_t* count);
void BuildFoamMesh();
void DrawFoamMesh();
void DrawTerrain();
void DrawTerrainNormalDepth();
void DrawTerrainNormals();
void DrawTerrainDepth();
// The ground's depth alone, a little behind the ground itself, before the
// main view's sky and sea: everything the ground will cover fails the depth
// test there and is never shaded, and the ground shades each pixel once.
void DrawTerrainDepthFirst();
void DrawSeaBottom();
// Whether every vertex of the bottom lies below the sand's top, where the
// ground program can show no grass (false for none or an empty model).
bool SeaBottomAllSand(const VEK_Ms3d_model* bottom);
// Reads gTerrainDrawSet.bottom's heights once a level hands it over, for the
// sea bottom's build without grass.
void NoteSeaBottom();
void DrawTerrainGridPoints(const VEK_TerrainData* grid);
// The grid's cells within range of (x, z) outlined at height 0, the empty
// ones crossed out.
void DrawGridCells(const VEK_Grid* grid, float x, float z, float range);
// The test panel's Config views: the debug sector's cells around the camera
// (x, z) while gDebugSectorView is set, the terrain grid's points while
// gDebugTerrainData is set; white, without depth test or textures.
void DrawDebugSectorViews(float cameraX, float cameraZ);

// Stores m transposed as the matrix the passes upload to "modelview".
void StoreModelMatrixTransposed(const float m[16]);
