#pragma once
// Flare groups (colour, size and blinking shared by every flare joint of a
// group), the collector of a model's "#flare_group%d_num%d" joints, and the
// frame-wide batch of flare sprites drawn once per frame.
#include <cstdint>

struct VEK_Ms3d_model;

enum { FLARE_GROUP_COUNT = 8, FLARE_JOINT_CAPACITY = 300, FLARE_SPRITE_FLOATS = 150000,
       FLARE_SPRITE_ROOM = 140000 };

struct FlareGroup {
    uint8_t on;
    uint32_t offPeriod;  // ms dark; with onPeriod 0 too, no blinking
    uint32_t onPeriod;   // ms lit
    uint32_t lastToggle;
    float size;
    float colour[4];
    uint32_t texture;
};

struct FlareGroupTable {
    int32_t count;  // groups in use; raised by CollectFlareGroups only
    FlareGroup groups[FLARE_GROUP_COUNT];
};

struct FlareJointList {
    int32_t count;
    int32_t pairs[FLARE_JOINT_CAPACITY][2];  // joint index, group number
};

struct FlareSpriteBatch {
    float positions[FLARE_SPRITE_FLOATS];
    float texCoords[FLARE_SPRITE_FLOATS];
    float colours[FLARE_SPRITE_FLOATS];
    float normals[FLARE_SPRITE_FLOATS];
    int32_t positionCount, texCoordCount, colourCount, normalCount;  // floats held
    uint32_t positionBuffer, texCoordBuffer, colourBuffer, normalBuffer;
    int32_t vertexCount;  // of the last upload
};

extern FlareGroupTable gFlareGroups;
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
// Fills the list with the model's flare joints; at most FLARE_JOINT_CAPACITY
// pairs are kept, further matches are dropped.
void CollectFlareGroups(FlareJointList* list, const VEK_Ms3d_model* model);
void UpdateFlareGroupBlink();

void CreateFlareSpriteBuffers();
void DeleteFlareSpriteBuffers();
void ResetFlareSpriteCounts();
void AddFlareSprite(float t, float p1, float p2, float t3, float h, float t4, float ex, float ey, float r, float g,
                    float b, float a, float u0, float u1, int32_t nx, int32_t ny, float nz);
void DrawFlareSprites();
