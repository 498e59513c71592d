#pragma once
// The rings that ships leave on the water: each grows and turns a little
// every frame and goes once it is larger than 4.
#include <vector>

#include "vek_math.h"

struct WaterDecal {
    float x, z;
    float size;
    float growth;  // per frame
    float angle;   // degrees
    float spin;    // degrees per frame
};

extern std::vector<WaterDecal> gWaterDecals;

// One frame at gFrameFactor: angle and size step on; a decal past 4 is
// replaced by the last one, which is then first updated in the next frame.
void UpdateWaterDecals();
void UpdateWaterDecalsBy(std::vector<WaterDecal>& decals, float frameFactor);
// One ring at the matrix position, with a little random scatter, size,
// growth, angle and spin (VEK_RandomInt: seed rand() for a fixed set).
void AddWaterDecal(VEK_Matrix matrix);
// The mission start empties the list.
void ClearWaterDecals();
// Each ring as a turned square of foam ("gfx/water/foam.dds") on the water
// (never below -1.9), culled by its sphere, at half opacity up to size 3 and
// fading out by size 4. Leaves blending and alpha testing on; the list is
// not changed.
void DrawWaterDecals();
