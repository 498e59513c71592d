#pragma once
// The sea: a static far plane at height -2 and a small camera-centred grid of
// damped waves, with the height query that floating and walking things use.
// Sea level is 0 everywhere outside the grid.
#include <cstdint>

enum { WATER_GRID_CAPACITY = 55, WATER_GRID_SIZE = 40, WATER_MESH_BYTES = 90000, WATER_PLANE_VERTICES = 144 };
constexpr float kWaterCell = 10.0f;

struct WaterGridPoint {
    float h;           // height
    float v;           // vertical speed
    float nx, ny, nz;  // normal
};

// Row index i runs along world x, column index j along world z.
extern WaterGridPoint gWaterGrid[WATER_GRID_CAPACITY][WATER_GRID_CAPACITY];

struct WaterSurfaceState {
    float offX, offZ;  // camera motion not yet taken up by whole-cell shifts, in (-cell, cell]
    float mx, mz;      // camera x / z at the last shift (or reset)
    float timer;       // accumulates gFrameFactor; a wave step every 3
    uint32_t positionBuffer, normalBuffer, planePositionBuffer, planeTexCoordBuffer;
    float* meshPositions;  // WATER_MESH_BYTES each
    float* meshNormals;
    int32_t meshVertexCount;
};
extern WaterSurfaceState gWaterSurface;

void CreateWaterBuffers();
void DeleteWaterBuffers();
void BuildWaterPlane();
void ResetWaterGrid();
void ScrollWaterGrid(float dx, float dz);
void UpdateWaterSurface();
float GetWaterHeight(float x, float z);
float SampleWaterGrid(float x, float z);
void SpawnShipSpray(float x, float z, float strength);
// Whether the sea's stain map marks nothing (every texel's red, green and
// blue 0): the sea plane is then drawn by the build without stains.
extern bool gWaterStainsClear;
// Reads the stain map back once, as a level selects it.
void NoteWaterStainMap(uint32_t texture);
void DrawWaterPlane();
void DrawWaterPlaneDepth();
// The plane's depth alone, a little behind its own, laid before the sky so
// that the sky skips the pixels the sea covers.
void DrawWaterPlaneDepthFirst();
void DrawWaterGrid();
// On: GL clip plane 3 keeps the world's y <= 0.5 (set under the camera's
// matrix alone), what the refraction shows of an object; off: the plane
// disabled.
void ClipToUnderWater(bool on);

// The stages of one wave step, each usable on its own.
void AddWaterImpulses();             // four random 5 x 5 pushes
void RelaxWaterGrid(int passes);     // in-place neighbour pull with damping
void ComputeWaterNormals();
int32_t BuildWaterMesh(float* positions, float* normals);  // vertices written (2516)

// Water textures by file name; 0 until LoadWaterTextures has run.
struct WaterTextures {
    uint32_t normal01, normal02, dudv, water, foamNrm, foam, foam3d, oil, floatTex, mud, skyShadows, alphaOnly;
    uint32_t oilSlick;  // the level's oil-slick texture, handed over by the level loader (0: none)
};
extern WaterTextures gWaterTextures;
void LoadWaterTextures();
