#pragma once
// Small models and worlds for the soft-body and picking tests.
#include <cstdint>

#include "vek_model.h"
#include "vek_physics.h"

namespace softtest {

// A flat cloth of n x n quads (two triangles each, shared vertices) spanning
// 0..size in x and z at y = 0, with texture coordinates (x / size, z / size).
// One group with material 0.
void BuildCloth(VEK_Ms3d_model* m, int n, float size);

// The engine's world (CreatePhysicsWorld) for one test, torn down after.
struct EngineWorld {
    EngineWorld();
    ~EngineWorld();
    void Step(int frames);
};

VEK_Matrix Translation(float x, float y, float z);

}  // namespace softtest
