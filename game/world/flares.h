#pragma once
// Flare groups (colour, size and blinking shared by every flare joint of a
// group), the collector of a model's "#flare_group%d_num%d" joints, and the
// frame-wide batch of flare sprites drawn once per frame.
#include <cstdint>

#include "flare_groups.h"

struct VEK_Ms3d_model;

enum { FLARE_SPRITE_FLOATS = 150000, FLARE_SPRITE_ROOM = 140000 };

struct FlareSpriteBatch {
    float positions[FLARE_SPRITE_FLOATS];
    float texCoords[FLARE_SPRITE_FLOATS];
    float colours[FLARE_SPRITE_FLOATS];
    float normals[FLARE_SPRITE_FLOATS];
    int32_t positionCount, texCoordCount, colourCount, normalCount;  // floats held
    uint32_t positionBuffer, texCoordBuffer, colourBuffer, normalBuffer;
    int32_t vertexCount;  // of the last upload
};

extern FlareSpriteBatch gFlareSprites;

void ResetFlareGroups();
void SetFlareGroupEnabled(int32_t group, uint8_t on);
void SetFlareGroupParam(int32_t group, float size);
void SetFlareGroupColor(int32_t group, float r, float g, float b, float a);
void SetFlareGroupBlink(int32_t group, uint32_t offPeriod, uint32_t onPeriod);
void SetFlareGroupParam2(int32_t group, uint32_t texture);
// The start-up colours, sizes and blinking of the eight groups, each with the
// texture. The setters skip groups no loaded model uses, so this runs once the
// level's models are in.
void ApplyFlareGroupPresets(uint32_t texture);
void UpdateFlareGroupBlink();

void CreateFlareSpriteBuffers();
void DeleteFlareSpriteBuffers();
void ResetFlareSpriteCounts();
void AddFlareSprite(float t, float p1, float p2, float t3, float h, float t4, float ex, float ey, float r, float g,
                    float b, float a, float u0, float u1, int32_t nx, int32_t ny, float nz);
// One glow quad of a projected light: window position and depth, distance
// from the camera, world position, half size, turn, height-to-width factor,
// colour and the horizontal texture range. Dropped once the batch is full.
void AddFlareQuad(int32_t screenX, int32_t screenY, float distance, float worldX, float worldY, float worldZ,
                  float size, float angle, float aspect, float r, float g, float b, float a, float u0, float u1,
                  float depth);
void DrawFlareSprites();
