/*
 * Builds the test geometry and bodies the physics tests share. BoxCorners expands one axis-aligned
 * box into triangle vertex coordinates, and BuildBoxes joins these box after box and hands them to
 * the model fixture as one group per box. MakeMatrix goes through a Bullet transform to produce
 * the GL-matrix form the engine functions take, and Translation is its zero-angle case. GroundBox
 * creates a massless box in the global world so that its top face sits at a chosen height.
 */
#include "physics_fixture.h"

#include <cmath>

#include "model_fixture.h"

namespace phystest {

// Bit 0 of i picks hi x, bit 1 hi y and bit 2 hi z; for example i = 5 is (hi x, lo y, hi z).
std::vector<float> BoxCorners(const float lo[3], const float hi[3]) {
    float c[8][3];
    for (int i = 0; i < 8; i++) {
        c[i][0] = (i & 1) ? hi[0] : lo[0];
        c[i][1] = (i & 2) ? hi[1] : lo[1];
        c[i][2] = (i & 4) ? hi[2] : lo[2];
    }
    // Two triangles per face over the corner indices above give 12 × 3 vertices × 3 floats = 108
    // floats.
    static const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                     {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    std::vector<float> out;
    for (const auto& f : faces)
        for (int k = 0; k < 3; k++)
            for (int a = 0; a < 3; a++) out.push_back(c[f[k]][a]);
    return out;
}

void BuildBoxes(VEK_Ms3d_model* m, const std::vector<std::vector<float>>& boxes) {
    std::vector<float> corners;
    for (const auto& b : boxes) {
        // Each entry must hold six floats, lo at b[0..2] and hi at b[3..5].
        std::vector<float> one = BoxCorners(&b[0], &b[3]);
        corners.insert(corners.end(), one.begin(), one.end());
    }
    // 12 triangles per group, spread in order by the fixture.
    modeltest::BuildTriangles(m, corners, (int)boxes.size());
}

VEK_Matrix MakeMatrix(float ax, float ay, float az, float degrees, float tx, float ty, float tz) {
    btTransform t;
    t.setIdentity();
    t.setRotation(btQuaternion(btVector3(ax, ay, az), degrees * 0.017453292f));
    t.setOrigin(btVector3(tx, ty, tz));
    VEK_Matrix m;
    // The 16 floats come out column-major, with the origin in m[12..14].
    t.getOpenGLMatrix(m.m);
    return m;
}

// A zero angle about y gives the identity rotation, so only the origin is set.
VEK_Matrix Translation(float x, float y, float z) { return MakeMatrix(0, 1, 0, 0, x, y, z); }

VEK_PhysicObject* GroundBox(float hx, float hy, float hz, float x, float top, float z, int flags) {
    // The centre is at top - hy so that the upper face lands on top; for example hy 1 and top 0
    // put the centre at y = -1. Mass 0 makes the body static.
    VEK_PhysicObject* o = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(hx, hy, hz)),
                                                          0.0f, Translation(x, top - hy, z));
    // The flags are ORed so that the ones Bullet set at creation are kept.
    o->body->setCollisionFlags(o->body->getCollisionFlags() | flags);
    return o;
}

}  // namespace phystest
