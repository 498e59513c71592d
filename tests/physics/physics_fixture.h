#pragma once
// A fresh physics world per test and small models and bodies to put in it.
#include <gtest/gtest.h>

#include <vector>

#include "vek_physics.h"
#include "vek_model.h"

// btVector3's == also compares the fourth float; these compare x, y, z only.
#define EXPECT_XYZ_EQ(a, b)                  \
    do {                                     \
        const btVector3 a_ = (a), b_ = (b);  \
        EXPECT_EQ(a_.x(), b_.x());           \
        EXPECT_EQ(a_.y(), b_.y());           \
        EXPECT_EQ(a_.z(), b_.z());           \
    } while (0)

namespace phystest {

// The world of CreatePhysicsWorld, released after each test.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreatePhysicsWorld()); }
    void TearDown() override { VEK_DestroyPhysicsWorld(); }
    // n fixed steps of 1/60 s, as the game settles the world.
    static void Step(int n) {
        for (int i = 0; i < n; i++) VEK_PHYSICS_WORLD->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    }
};

// The 12 triangles of the box from lo to hi (outward winding), as 108 floats.
std::vector<float> BoxCorners(const float lo[3], const float hi[3]);
// A model of one box per group; boxes[g] = {lo x, lo y, lo z, hi x, hi y, hi z}.
void BuildBoxes(VEK_Ms3d_model* m, const std::vector<std::vector<float>>& boxes);
// A GL matrix: rotation of angle degrees about the unit axis, then translation.
VEK_Matrix MakeMatrix(float ax, float ay, float az, float degrees, float tx, float ty, float tz);
VEK_Matrix Translation(float x, float y, float z);
// A static ground box with its top at y = top, flags added.
VEK_PhysicObject* GroundBox(float halfX, float halfY, float halfZ, float x, float top, float z, int flags);

}  // namespace phystest
