/*
 * Builds what the soft-body tests share. BuildCloth fills a model through the engine's allocate,
 * group, material and finish calls in that order. EngineWorld holds the engine's global physics
 * world for one test's lifetime, and Translation builds a matrix with the offset in elements 12 to
 * 14.
 */
#include "softbody_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace softtest {

void BuildCloth(VEK_Ms3d_model* m, int n, float size) {
    const int side = n + 1;
    // There are (n + 1)^2 vertices and 2n^2 triangles: n = 2 gives 9 and 8.
    VEK_AllocateModel(m, (uint32_t)(side * side), (uint32_t)(2 * n * n), 1, 1, 0);
    for (int z = 0; z < side; z++)
        for (int x = 0; x < side; x++) {
            float* p = m->vertices[z * side + x].position;
            p[0] = size * x / n;
            p[1] = 0;
            p[2] = size * z / n;
        }
    std::vector<uint32_t> list;
    uint32_t t = 0;
    for (int z = 0; z < n; z++)
        for (int x = 0; x < n; x++) {
            const uint32_t a = z * side + x, b = a + 1, c = a + side, d = c + 1;
            // Quad corners a and b lie on row z, c and d on row z + 1; the quad becomes triangles
            // a-c-b and b-c-d.
            const uint32_t tris[2][3] = {{a, c, b}, {b, c, d}};
            for (auto& tri : tris) {
                VEK_ModelTriangle& T = m->triangles[t];
                for (int k = 0; k < 3; k++) {
                    T.vertexIndices[k] = tri[k];
                    T.s[k] = m->vertices[tri[k]].position[0] / size;
                    T.t[k] = m->vertices[tri[k]].position[2] / size;
                    T.normals[k][1] = 1;
                }
                list.push_back(t++);
            }
        }
    VEK_SetGroupTriangles(m, 0, "cloth", list.data(), (uint32_t)list.size(), 0);
    VEK_SetMaterialName(m, 0, "cloth");
    VEK_FinishModel(m);
}

EngineWorld::EngineWorld() { EXPECT_TRUE(CreatePhysicsWorld()); }
EngineWorld::~EngineWorld() { VEK_DestroyPhysicsWorld(); }

void EngineWorld::Step(int frames) {
    // A maximum sub-step count of 0 makes Bullet take exactly one 1/60 s step per frame, with no
    // interpolation.
    for (int i = 0; i < frames; i++) VEK_PHYSICS_WORLD->stepSimulation(1.0f / 60, 0, 1.0f / 60);
}

VEK_Matrix Translation(float x, float y, float z) {
    VEK_Matrix m;
    const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    for (int i = 0; i < 16; i++) m.m[i] = id[i];
    return m;
}

}  // namespace softtest
