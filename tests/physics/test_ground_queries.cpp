// Ground height, slope and the ground body below a point, over ground boxes
// in a real physics world.
#include "physics_fixture.h"

#include <cmath>
#include <memory>

#include "fast_math.h"

using namespace phystest;

namespace {

class GroundQueries : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ground.reset(GroundBox(100, 1, 100, 0, 0, 0, 0x800));
        building.reset(GroundBox(5, 10, 5, 0, 20, 0, 0x400));
        car.reset(GroundBox(1, 1, 2, 30, 2, 0, 0));
    }
    void TearDown() override {
        ground.reset();
        building.reset();
        car.reset();
        tilted.clear();
        WorldTest::TearDown();
    }
    // A terrain-mesh box (0x1800) turned about z by degrees, its top centre at (x, top, 0).
    void Tilted(float degrees, float x, float top) {
        const float a = degrees * 0.017453292f;
        VEK_Matrix m = MakeMatrix(0, 0, 1, degrees, 0, 0, 0);
        m.m[12] = x + std::sin(a) * 1.0f;
        m.m[13] = top - std::cos(a) * 1.0f;
        m.m[14] = 0;
        VEK_PhysicObject* o =
            VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(20, 1, 20)), 0.0f, m);
        o->body->setCollisionFlags(o->body->getCollisionFlags() | 0x1800);
        tilted.emplace_back(o);
    }
    std::unique_ptr<VEK_PhysicObject> ground, building, car;
    std::vector<std::unique_ptr<VEK_PhysicObject>> tilted;
};

}  // namespace

TEST_F(GroundQueries, HeightSkipsGameObjectsAndBelowFindsOnlyGround) {
    EXPECT_NEAR(GetGroundHeight(0, 0), 0.0f, 0.05f);    // through the building
    EXPECT_NEAR(GetGroundHeight(30, 0), 2.0f, 0.05f);   // a plain body counts
    EXPECT_NEAR(GetGroundHeight(50, 50), 0.0f, 0.05f);
    btRigidBody* below = nullptr;
    EXPECT_NEAR(GetObjectBelow(30, 0, &below), 0.0f, 0.05f);  // never the car
    EXPECT_EQ(below, ground->body);
    EXPECT_NEAR(GetObjectBelow(0, 0, &below), 0.0f, 0.05f);
    EXPECT_EQ(below, ground->body);
    // Empty space: 0, and the body output is cleared.
    EXPECT_EQ(GetGroundHeight(500, 500), 0.0f);
    EXPECT_EQ(GetObjectBelow(500, 500, &below), 0.0f);
    EXPECT_EQ(below, nullptr);
}

TEST_F(GroundQueries, SlopeNeedsAFreeColumnAndAtMostThirtyDegrees) {
    Tilted(29.9f, 300, 10);
    Tilted(30.1f, 400, 10);
    Tilted(0.0f, 500, 10);
    Tilted(45.0f, 600, 10);
    EXPECT_NEAR(GetGroundSlope(300, 0, 0.5f), 10.0f, 0.05f);
    EXPECT_EQ(GetGroundSlope(400, 0, 0.5f), 0.0f);
    EXPECT_NEAR(GetGroundSlope(500, 0, 0.5f), 10.0f, 0.05f);
    EXPECT_EQ(GetGroundSlope(600, 0, 0.5f), 0.0f);
    // Level ground that is not the terrain mesh blocks the sweep; so does a
    // building; empty space has no ground.
    EXPECT_EQ(GetGroundSlope(50, 50, 0.5f), 0.0f);
    EXPECT_EQ(GetGroundSlope(0, 0, 0.5f), 0.0f);
    EXPECT_EQ(GetGroundSlope(2000, 0, 0.5f), 0.0f);
    // A wide sphere next to a building touches it.
    Tilted(0.0f, 700, 10);
    std::unique_ptr<VEK_PhysicObject> hut(GroundBox(2, 5, 2, 710, 20, 0, 0x400));
    EXPECT_NEAR(GetGroundSlope(700, 0, 1.0f), 10.0f, 0.05f);
    EXPECT_EQ(GetGroundSlope(700, 0, 9.0f), 0.0f);
}

TEST(GroundQueriesNoWorld, EverythingIsZeroWithoutAWorld) {
    ASSERT_EQ(VEK_PHYSICS_WORLD, nullptr);
    btRigidBody* below = (btRigidBody*)&below;
    EXPECT_EQ(GetGroundHeight(1, 2), 0.0f);
    EXPECT_EQ(GetGroundSlope(1, 2, 3), 0.0f);
    EXPECT_EQ(GetObjectBelow(1, 2, &below), 0.0f);
    EXPECT_EQ(below, nullptr);
}
