#pragma once
// Low banks of mist on the hills: puffs in groups placed once per level build
// on ground between 100 and 1200 high, culled and sorted like the clouds,
// slowly turning, without wind drift.
#include <cstdint>

#include "clouds.h"

struct FogPuff {
    float centreX;       // group centre in terrain-cell units (100 .. 899)
    float groundHeight;  // terrain height under the puff
    float centreZ;
    float posX;     // world x
    float offsetY;  // always 0
    float posZ;
    float size;
    float atlasU0, atlasU1;  // column of "gfx/fog.png"
    float facingAngle;
    float elevationAngle;
    float cameraDistance;
    float rotation;  // degrees
    float spin;      // degrees per frame at 60 frames per second
};

enum {
    FOG_PUFF_COUNT = 2400,
    FOG_GROUP_COUNT = 200,
    // Group centres drawn before a map without ground between 100 and 1200
    // gives up and keeps the last one.
    FOG_PLACEMENT_TRIES = 1000,
};

// The mist program keeps a puff to the valleys and lower slopes: none where
// its ground lies at 10 m or lower (the sea, the shore) or at 500 m or higher
// (the tops). Such a puff draws nothing, and the buffers leave it out rather
// than shade its quad for nothing.
const float kFogLowestShowingGround = 10.0f, kFogHighestShowingGround = 500.0f;
bool FogPuffShows(const FogPuff& f);

extern FogPuff gFogPuffs[FOG_PUFF_COUNT];
extern float gFogPuffCount;  // set to 2400 by every cull
extern VisiblePuffList gVisibleFogPuffs;
extern PuffBuffers gFogBuffers;

void PlaceFogPuffs();
void CullFogPuffs();
void SortVisibleFogPuffs();
void UpdateFogPuffs();
void DrawFog();
void CreateFogBuffers();
void DeleteFogBuffers();
