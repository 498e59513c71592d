#pragma once
// Single leaves drifting down with the wind over forest cells near the
// camera, at most 300 at a time, spawned at a rate independent of the frame
// rate and drawn in one call.
#include <cstdint>

struct FallingLeaf {
    float x, y, z;
    float spinA;  // degrees
    float spinB;  // degrees
    uint8_t alive;
    float atlasU;  // left edge of the leaf's column in "gfx/leafs.png"
    int32_t column, row;  // terrain cell under the leaf
};

enum {
    FALLING_LEAF_COUNT = 300,
    LEAF_ARRAY_FLOATS = 10000,
};

extern FallingLeaf gFallingLeaves[FALLING_LEAF_COUNT];
extern float gLeafArrayA[LEAF_ARRAY_FLOATS];
extern float gLeafArrayB[LEAF_ARRAY_FLOATS];
extern int32_t gLeafFloatsA, gLeafFloatsB;
extern uint32_t gLeafBuffers[2];
extern int32_t gLeafVertexCount;  // vertices of the last draw, 0 when none

void SpawnFallingLeaf();
// Per frame from the frame renderer: packs, moves, draws, sometimes spawns.
void DrawFallingLeaves();
void DrawLeafBuffers();
void CreateLeafBuffers();
void DeleteLeafBuffers();

// The frame's steps without GL: packs every alive leaf into the two arrays
// and, unless paused, moves it; then, unless paused, spawns with a chance of
// 1 in LeafSpawnDivisor().
void PackAndMoveFallingLeaves();
void MaybeSpawnFallingLeaf();
// truncated (60 / gFrameFactor) x 0.05 + 1: 4 at 60 frames per second.
int32_t LeafSpawnDivisor();
