// Rays and sphere sweeps with the program's collision-flag filters.
#include "physics_fixture.h"

#include <BulletSoftBody/btSoftBodyHelpers.h>

#include <cmath>
#include <memory>

using namespace phystest;

namespace {

// Ground (0x800) with its top at y = 0, a building (0x400) on it, a car
// (plain dynamic body, held still) and a no-contact-response box (4) in the air.
class Queries : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ground.reset(GroundBox(100, 1, 100, 0, 0, 0, 0x800));
        building.reset(GroundBox(5, 10, 5, 0, 20, 0, 0x400));
        car.reset(GroundBox(1, 1, 2, 30, 2, 0, 0));
        ghost.reset(GroundBox(1, 1, 1, -30, 12, 0, btCollisionObject::CF_NO_CONTACT_RESPONSE));
        terrain.reset(GroundBox(10, 1, 10, 60, 3, 0, 0x1800));
        lava.reset(GroundBox(10, 1, 10, -60, 1, 0, 0x4800));
    }
    void TearDown() override {
        ground.reset();
        building.reset();
        car.reset();
        ghost.reset();
        terrain.reset();
        lava.reset();
        WorldTest::TearDown();
    }
    static btVector3 Above(float x, float z) { return btVector3(x, 100000, z); }
    static btVector3 Below(float x, float z) { return btVector3(x, -100000, z); }
    std::unique_ptr<VEK_PhysicObject> ground, building, car, ghost, terrain, lava;
};

}  // namespace

TEST_F(Queries, RaysFilterByFlagsAndFindWhatLiesBehindARejectedObject) {
    struct Case {
        float x;
        bool required;
        int mask;
        btRigidBody* expected;  // null for no hit
        float y;
    };
    const Case cases[] = {
        {0, false, 0x404, ground->body, 0},     // the building is passed through
        {0, false, 0, building->body, 20},      // mask 0 takes everything
        {-30, false, 0x404, ground->body, 0},   // no contact response: skipped by 0x404
        {-30, false, 4, ground->body, 0},
        {-30, false, 0, ghost->body, 12},
        {30, false, 0x404, car->body, 2},
        {30, true, 0x800, ground->body, 0},     // ground rays never return the car
        {0, true, 0x800, ground->body, 0},
        {60, true, 0x800, terrain->body, 3},    // 0x1800 counts as ground
        {-60, true, 0x800, lava->body, 1},      // 0x4800 too
        {30, true, 0x2000, nullptr, 0},             // nothing carries the actor bit
        {500, false, 0, nullptr, 0},                // beyond the ground
    };
    for (const Case& c : cases) {
        btVector3 p(7, 7, 7), n(7, 7, 7);
        btRigidBody* hit = c.required
                               ? VEK_CastRayRequired(VEK_PHYSICS_WORLD, Above(c.x, 0), Below(c.x, 0), c.mask, nullptr, &p, &n)
                               : VEK_CastRay(VEK_PHYSICS_WORLD, Above(c.x, 0), Below(c.x, 0), c.mask, nullptr, &p, &n);
        if (!c.expected) {
            EXPECT_EQ(hit, nullptr) << c.x << " " << c.mask;
            EXPECT_XYZ_EQ(p, btVector3(7, 7, 7));  // outputs stay untouched on a miss
            continue;
        }
        EXPECT_EQ(hit, c.expected) << c.x << " mask " << c.mask;
        EXPECT_NEAR(p.y(), c.y, 0.05f) << c.x << " mask " << c.mask;
        EXPECT_NEAR(n.y(), 1.0f, 1e-4f);
        EXPECT_EQ(n[3], 0.0f);
    }
}

TEST_F(Queries, IgnoredBodyIsSkippedFromInsideIt) {
    // From inside the car downwards: with the car ignored the ground is found.
    btVector3 p, n;
    EXPECT_EQ(VEK_CastRay(VEK_PHYSICS_WORLD, btVector3(30, 1, 0), btVector3(30, -50, 0), 0, car->body, &p, &n),
              ground->body);
    EXPECT_NEAR(p.y(), 0.0f, 1e-3f);
    EXPECT_EQ(VEK_CastRayRequired(VEK_PHYSICS_WORLD, Above(0, 0), Below(0, 0), 0x800, ground->body, &p, &n), nullptr);
    // Straight along: the building's wall faces the ray.
    EXPECT_EQ(VEK_CastRay(VEK_PHYSICS_WORLD, btVector3(-20, 5, 0), btVector3(20, 5, 0), 0, nullptr, &p, &n),
              building->body);
    EXPECT_NEAR(p.x(), -5.0f, 0.05f);
    EXPECT_NEAR(n.x(), -1.0f, 1e-3f);
    EXPECT_EQ(VEK_CastRayAnyBody(VEK_PHYSICS_WORLD, btVector3(-20, 5, 0), btVector3(20, 5, 0)), building->body);
    EXPECT_EQ(VEK_CastRayAnyBody(VEK_PHYSICS_WORLD, btVector3(-20, 500, 0), btVector3(20, 500, 0)), nullptr);
}

TEST_F(Queries, RayOnASoftBodyWritesPointAndNormalButReturnsNull) {
    VEK_SOFT_BODY_WORLD_INFO.m_sparsesdf.Initialize();
    btSoftBody* cloth = btSoftBodyHelpers::CreatePatch(VEK_SOFT_BODY_WORLD_INFO, btVector3(190, 50, -10),
                                                       btVector3(210, 50, -10), btVector3(190, 50, 10),
                                                       btVector3(210, 50, 10), 4, 4, 0, true);
    VEK_PHYSICS_WORLD->addSoftBody(cloth);
    btVector3 p(7, 7, 7), n(7, 7, 7);
    EXPECT_EQ(VEK_CastRayAny(VEK_PHYSICS_WORLD, btVector3(200, 100, 0), btVector3(200, -100, 0), &p, &n), nullptr);
    EXPECT_NEAR(p.y(), 50.0f, 0.05f);
    EXPECT_FALSE(n.x() == 7 && n.y() == 7 && n.z() == 7) << "the normal is written";
    EXPECT_EQ(VEK_CastRay(VEK_PHYSICS_WORLD, btVector3(200, 100, 0), btVector3(200, -100, 0), 0x404, nullptr, &p, &n),
              nullptr);
    VEK_PHYSICS_WORLD->removeSoftBody(cloth);
    delete cloth;
}

TEST_F(Queries, SweepsReportTheSphereCentreAtContactOrTheEndPoint) {
    btVector3 out;
    // Onto the ground next to everything else: the centre stops a radius above it.
    const btCollisionObject* hit =
        VEK_SweepSphere(VEK_PHYSICS_WORLD, btVector3(15, 10, 0), btVector3(15, 0, 0), 0.5f, 0x404, nullptr, &out);
    EXPECT_EQ(hit, ground->body);
    EXPECT_NEAR(out.x(), 15.0f, 1e-4f);
    EXPECT_NEAR(out.y(), 0.5f, 0.06f);
    EXPECT_EQ(out[3], 1.0f);
    // Nothing in the way: null and exactly the end point.
    hit = VEK_SweepSphere(VEK_PHYSICS_WORLD, btVector3(15, 50, 0), btVector3(15, 40, 0), 0.5f, 0x404, nullptr, &out);
    EXPECT_EQ(hit, nullptr);
    EXPECT_XYZ_EQ(out, btVector3(15, 40, 0));
    EXPECT_EQ(out[3], 1.0f);
    // Stopping just short of the ground is a miss with the end point.
    hit = VEK_SweepSphere(VEK_PHYSICS_WORLD, btVector3(15, 10, 0), btVector3(15, 0.7f, 0), 0.5f, 0x404, nullptr, &out);
    EXPECT_EQ(hit, nullptr);
    EXPECT_FLOAT_EQ(out.y(), 0.7f);
    // The game-object bit is passed through; mask 0x1000 passes the terrain mesh.
    hit = VEK_SweepSphere(VEK_PHYSICS_WORLD, btVector3(0, 50, 0), btVector3(0, -5, 0), 0.5f, 0x404, nullptr, &out);
    EXPECT_EQ(hit, ground->body);
    hit = VEK_SweepSphere(VEK_PHYSICS_WORLD, btVector3(60, 50, 0), btVector3(60, -5, 0), 0.5f, 0x1000, nullptr, &out);
    EXPECT_EQ(hit, ground->body);
    EXPECT_NEAR(out.y(), 0.5f, 0.06f);
    hit = VEK_SweepSphere(VEK_PHYSICS_WORLD, btVector3(60, 50, 0), btVector3(60, -5, 0), 0.5f, 0, nullptr, &out);
    EXPECT_EQ(hit, terrain->body);
    // Required flags and the ignored object.
    hit = VEK_SweepSphereRequired(VEK_PHYSICS_WORLD, btVector3(0, 50, 0), btVector3(0, -5, 0), 0.5f, 0x400, nullptr,
                                  &out);
    EXPECT_EQ(hit, building->body);
    EXPECT_NEAR(out.y(), 20.5f, 0.06f);
    hit = VEK_SweepSphere(VEK_PHYSICS_WORLD, btVector3(0, 50, 0), btVector3(0, -5, 0), 0.5f, 0, building->body, &out);
    EXPECT_EQ(hit, ground->body);
}

TEST_F(Queries, SweepAnyUsesBulletsFilterMaskOnly) {
    // A dynamic crate above the ground: filter mask 2 (static objects) passes it.
    std::unique_ptr<VEK_PhysicObject> crate(VEK_CreatePhysicObjectFromShape(
        VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 1)), 1.0f, Translation(15, 10, 0)));
    btVector3 out;
    EXPECT_EQ(VEK_SweepSphereAny(VEK_PHYSICS_WORLD, btVector3(15, 30, 0), btVector3(15, -5, 0), 0.5f, 2, &out),
              ground->body);
    EXPECT_EQ(VEK_SweepSphereAny(VEK_PHYSICS_WORLD, btVector3(15, 30, 0), btVector3(15, -5, 0), 0.5f, -1, &out),
              crate->body);
    EXPECT_NEAR(out.y(), 11.5f, 0.06f);
    // The building's program bit means nothing to Bullet's filter.
    EXPECT_EQ(VEK_SweepSphereAny(VEK_PHYSICS_WORLD, btVector3(0, 50, 0), btVector3(0, -5, 0), 0.5f, 2, &out),
              building->body);
}

TEST_F(Queries, SweptBoundsCoverBothTransformsWidenedByTheThreshold) {
    std::unique_ptr<VEK_PhysicObject> crate(VEK_CreatePhysicObjectFromShape(
        VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 1)), 1.0f, Translation(0, 40, 0)));
    btTransform later = crate->body->getWorldTransform();
    crate->body->setInterpolationWorldTransform(later);
    later.setOrigin(btVector3(3, 40, 0));
    crate->body->setWorldTransform(later);
    btVector3 corners[8], rect[4];
    ASSERT_TRUE(VEK_GetSweptBoundsCorners(crate->body, corners));
    ASSERT_TRUE(VEK_GetSweptBoundsRect(crate->body, rect));
    const float pad = gContactBreakingThreshold;
    EXPECT_NEAR(corners[0].x(), 4 + pad, 1e-4f);  // max x from the current transform
    EXPECT_NEAR(corners[1].x(), -1 - pad, 1e-4f); // min x from the interpolation transform
    EXPECT_NEAR(corners[0].y(), 41 + pad, 1e-4f);
    EXPECT_NEAR(corners[3].y(), 39 - pad, 1e-4f);
    EXPECT_EQ(corners[5][3], 0.0f);
    EXPECT_NEAR(rect[0].y(), 40.0f, 1e-4f);
    EXPECT_NEAR(rect[2].z(), -1 - pad, 1e-4f);
    btCollisionObject plain;
    EXPECT_FALSE(VEK_GetSweptBoundsCorners(&plain, corners));
    EXPECT_FALSE(VEK_GetSweptBoundsRect(nullptr, rect));
}
