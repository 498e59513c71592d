#pragma once
// The cells' vegetation bytes and their cache, and the grass blades rebuilt
// around the camera into a near and a far vertex buffer. Blade positions are
// not stored: every grass cell uses the first grassAmount entries of one
// shared offset table.
#include <cstdint>

#include "start_textures.h"
#include <vector>

struct VEK_Frustum;

enum { GRASS_TABLE_SIZE = 10000, GRASS_CELL_RADIUS = 4 };

extern float gGrassOffsets[GRASS_TABLE_SIZE];
extern float gGrassAtlasU[3][GRASS_TABLE_SIZE];
extern int32_t gGrassCellRadius;

struct GrassBuffers {
    uint32_t nearBuffer, farBuffer;
    int32_t nearCount, farCount;  // vertices
};
extern GrassBuffers gGrassBuffers;

// "data/veg.data": gzip, one byte per cell for columns 0 .. columns - 3
// (outer) and rows 0 .. rows - 3. 1 when the bytes were taken; a file that
// is not a whole gzip stream of exactly that many bytes (another grid's, cut,
// a bad check value, not compressed) is logged as ignored and changes
// nothing, and like a missing one gives 0.
int32_t ReadVegetationData(const char* path);
// Through a temporary file and a rename; false when it cannot be written.
bool WriteVegetationData(const char* path);
void GenerateVegetationData();
// The vegetation mask image ("models/map/addtex.png", pixels of at least
// three bytes, red first, rows from the first row of the buffer): pixel
// (c, r) of an image of height h sets cell (c / (1024 / columns),
// (h - 1 - r) / (1024 / rows)), truncated, to 1 when red > 150, else 0.
// Pixels that fall outside the grid are skipped, whatever the image's size.
void ApplyVegetationImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerPixel);
float GetFlatGroundHeight(float x, float z, float radius);
float InterpolateCellHeight(float fx, float fz);

// Fills the blade tables (rand()) and, with a GL context, makes the buffers.
void InitGrass();
void InitGrassTables();
// The grass window around the camera: columns c0 <= c < c1, rows r0 <= r < r1.
void GetGrassWindow(float cameraX, float cameraZ, int32_t* c0, int32_t* c1, int32_t* r0, int32_t* r1);
// The near (distance below 40) or far blades of the window, 4 floats a vertex.
void BuildGrassVertices(bool nearPass, float cameraX, float cameraZ, const VEK_Frustum* frustum,
                        std::vector<float>* out);
void UpdateGrass();
void DrawGrass(float shadowStrength);
void DeleteGrassBuffers();
