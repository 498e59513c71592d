#pragma once
// Rain and snow: tall textured sheets standing at the active drop positions
// near the camera; the live rain amount decides how many positions are
// active, the weather mode picks rain or snow.
#include <cstdint>
#include <vector>

struct RainDrop {
    float x;
    float z;
    float phase;  // 0..1
    uint8_t visible;
};

enum { RAIN_DROP_COUNT = 20000 };

struct RainBuffers {
    uint32_t buffers[2];  // positions, texture coordinates
    int32_t vertexCount;
    std::vector<float> positions;  // this frame's sheets as uploaded
};

extern RainDrop gRainDrops[RAIN_DROP_COUNT];
extern float gRainPhase;
extern RainBuffers gRainBuffers;
extern float gRainTexCoords[RAIN_DROP_COUNT * 8];

// Scatters the 20000 positions over and around the terrain grid; the terrain
// data build calls it after the fog.
void PlaceRainDrops();
// Active drops: truncated gRainAmount x 20000, within 0..20000.
int32_t ActiveRainDropCount();
void MoveRainDrops();
void CullRainDrops();
void BuildRainBuffers();
void DrawRain();
// The fixed corners (0, 0), (64, 0), (64, 32), (0, 32) of every sheet.
void FillRainTexCoords();
