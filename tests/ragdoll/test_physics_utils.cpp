// Physics utilities: ground slope probes over tilted ground, joint positions
// of a body's model, contact impulses on a body and hinge joints.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model_fixture.h"
#include "physics_fixture.h"
#include "vek_debug_draw.h"
#include "vek_physics_utils.h"

namespace {

using phystest::MakeMatrix;
using phystest::Translation;

class Utils : public phystest::WorldTest {
protected:
    // A wide static slab whose top passes through the origin, tilted by
    // degrees about z: the ground rises towards +x.
    VEK_PhysicObject* Slope(float degrees) {
        const float r = degrees * 0.017453292f;
        VEK_PhysicObject* o =
            VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(20, 1, 20)), 0,
                                            MakeMatrix(0, 0, 1, degrees, std::sin(r), -std::cos(r), 0));
        o->body->setCollisionFlags(o->body->getCollisionFlags() | VEK_CF_GROUND);
        return o;
    }
};

TEST_F(Utils, GroundSlopeOverTiltedGround) {
    struct Case {
        const char* name;
        float degrees;
        float dirX;  // + uphill, - downhill
        float factor, flatness;
    };
    const Case cases[] = {
        {"flat", 0, 1, 1, 1},
        {"10 degrees uphill", 10, 1, 1.0f / 3, 8.0f / 9},
        {"10 degrees downhill", 10, -1, 1, 8.0f / 9},
        {"10 degrees across", 10, 0, 1.0f / 3, 8.0f / 9},
        {"20 degrees uphill", 20, 1, 0, 7.0f / 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<VEK_PhysicObject> ground(Slope(c.degrees));
        float flatness = -1;
        const float f = VEK_GetGroundSlope(VEK_PHYSICS_WORLD, btVector3(0, 5, 0), btVector3(0, -5, 0), 15,
                                           btVector3(c.dirX, 0, 0), &flatness);
        EXPECT_NEAR(f, c.factor, 1e-3f);
        EXPECT_NEAR(flatness, c.flatness, 1e-3f);
    }
}

TEST_F(Utils, GroundSlopeMissesGiveOne) {
    std::unique_ptr<VEK_PhysicObject> ground(Slope(20));
    float flatness = -1;
    // Past the slab's edge.
    EXPECT_EQ(VEK_GetGroundSlope(VEK_PHYSICS_WORLD, btVector3(50, 5, 0), btVector3(50, -5, 0), 15, btVector3(1, 0, 0),
                                 &flatness),
              1.0f);
    EXPECT_EQ(flatness, 1.0f);
    // A collision object that is no rigid body does not count as ground.
    btCollisionObject plain;
    btBoxShape box(btVector3(1, 1, 1));
    plain.setCollisionShape(&box);
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(0, 2, 0));
    plain.setWorldTransform(t);
    VEK_PHYSICS_WORLD->addCollisionObject(&plain);
    flatness = -1;
    EXPECT_EQ(VEK_GetGroundSlope(VEK_PHYSICS_WORLD, btVector3(0, 5, 0), btVector3(0, -5, 0), 15, btVector3(1, 0, 0),
                                 &flatness),
              1.0f);
    EXPECT_EQ(flatness, 1.0f);
    VEK_PHYSICS_WORLD->removeCollisionObject(&plain);
}

TEST_F(Utils, BodyProbesFollowTheBodysMotionAndFilters) {
    std::unique_ptr<VEK_PhysicObject> ground(Slope(10));
    std::unique_ptr<VEK_PhysicObject> walker(
        VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btSphereShape(0.5f), 1, Translation(0, 3, 0)));
    walker->body->setLinearVelocity(btVector3(2, 0, 0));  // uphill

    float flatness = -1, factor = -1;
    VEK_Vec4 point(0, 0, 0, 0), normal(0, 0, 0, 0);
    // The plain probe starts above the walker and meets the walker first.
    EXPECT_EQ(VEK_GetBodyGroundSlope(VEK_PHYSICS_WORLD, walker->body, btVector3(0, 5, 0), btVector3(0, -5, 0), 15,
                                     &flatness, &factor, &point, &normal),
              walker->body);
    // Starting below it, it meets the ground.
    EXPECT_EQ(VEK_GetBodyGroundSlope(VEK_PHYSICS_WORLD, walker->body, btVector3(0, 2, 0), btVector3(0, -5, 0), 15,
                                     &flatness, &factor, &point, &normal),
              ground->body);
    EXPECT_NEAR(factor, 1.0f / 3, 1e-3f);
    EXPECT_NEAR(flatness, 8.0f / 9, 1e-3f);
    EXPECT_NEAR(point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(normal.x, -std::sin(10 * 0.017453292f), 1e-3f);

    // The filtered probe skips the walker, and objects sharing excluded flags.
    flatness = factor = -1;
    EXPECT_EQ(VEK_GetBodyGroundSlopeFiltered(VEK_PHYSICS_WORLD, walker->body, btVector3(0, 5, 0), btVector3(0, -5, 0),
                                             0, 15, &flatness, &factor, &point, &normal),
              ground->body);
    EXPECT_NEAR(factor, 1.0f / 3, 1e-3f);  // an upright body: n minus up tilts as n does
    flatness = factor = -1;
    EXPECT_EQ(VEK_GetBodyGroundSlopeFiltered(VEK_PHYSICS_WORLD, walker->body, btVector3(0, 5, 0), btVector3(0, -5, 0),
                                             VEK_CF_GROUND, 15, &flatness, &factor, &point, &normal),
              nullptr);
    EXPECT_EQ(factor, 1.0f);
    EXPECT_EQ(flatness, 1.0f);
}

TEST_F(Utils, JointPositionsOfABodysModel) {
    VEK_Ms3d_model model;
    modeltest::BuildSample(&model);  // joints root, arm (1, 0, 0), tip
    VEK_SetupJoints(&model);
    VEK_SetAnimationFrame(&model, 10);  // the arm's keys move it to (1, 2, 0)
    const VEK_Matrix place = MakeMatrix(0, 1, 0, 90, 10, 0, 0);
    std::unique_ptr<VEK_PhysicObject> object(VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &model, 0, 0, place));
    ASSERT_NE(object->body, nullptr);

    VEK_Vec4 out(-7, -7, -7, -7);
    ASSERT_TRUE(VEK_GetBodyJointPosition(object->body, 1, &out));
    float animated[3], rest[3];
    ASSERT_TRUE(VEK_GetJointPosition(&model, 1, animated));
    ASSERT_TRUE(VEK_GetJointRestPosition(&model, 1, rest));
    // A quarter turn about y takes (x, y, z) to (z, y, -x).
    EXPECT_NEAR(out.x, 10 + animated[2], 1e-4f);
    EXPECT_NEAR(out.y, animated[1], 1e-4f);
    EXPECT_NEAR(out.z, -animated[0], 1e-4f);
    EXPECT_EQ(out.w, 1.0f);
    ASSERT_TRUE(VEK_GetBodyJointRestPosition(object->body, 1, &out));
    EXPECT_NEAR(out.y, rest[1], 1e-4f);
    EXPECT_NEAR(out.z, -rest[0], 1e-4f);

    // Nothing to read: out stays as it was.
    std::unique_ptr<VEK_PhysicObject> bare(
        VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btSphereShape(1), 0, place));
    out = VEK_Vec4(-7, -7, -7, -7);
    EXPECT_FALSE(VEK_GetBodyJointPosition(nullptr, 1, &out));
    EXPECT_FALSE(VEK_GetBodyJointPosition(bare->body, 1, &out));
    EXPECT_FALSE(VEK_GetBodyJointPosition(object->body, 3, &out));
    EXPECT_FALSE(VEK_GetBodyJointRestPosition(object->body, -1, &out));
    EXPECT_EQ(out.x, -7.0f);
    EXPECT_EQ(out.w, -7.0f);
}

TEST_F(Utils, ImpactsAreCollectedInTheBodysFrame) {
    VEK_BODY_IMPACTS.push_back(VEK_BodyImpact());
    EXPECT_FALSE(VEK_CollectBodyImpacts(VEK_PHYSICS_WORLD, nullptr, 0));
    EXPECT_TRUE(VEK_BODY_IMPACTS.empty());

    std::unique_ptr<VEK_PhysicObject> ground(phystest::GroundBox(10, 1, 10, 0, 0, 0, 0));
    // A box turned a quarter about z (its x axis points up) lands flat.
    std::unique_ptr<VEK_PhysicObject> box(VEK_CreatePhysicObjectFromShape(
        VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), 10, MakeMatrix(0, 0, 1, 90, 0, 0.6f, 0)));
    VEK_BODY_IMPACTS.push_back(VEK_BodyImpact());
    EXPECT_FALSE(VEK_CollectBodyImpacts(VEK_PHYSICS_WORLD, box->body, 0)) << "no manifolds before a step";
    EXPECT_TRUE(VEK_BODY_IMPACTS.empty());

    Step(40);
    ASSERT_TRUE(VEK_CollectBodyImpacts(VEK_PHYSICS_WORLD, box->body, 0));
    float strongest = 0;
    for (const VEK_BodyImpact& i : VEK_BODY_IMPACTS) {
        strongest = std::max(strongest, i.impulse);
        // The ground pushes up into the box: the box's +x in its own frame.
        EXPECT_NEAR(i.normal.x, 1.0f, 1e-3f);
        EXPECT_NEAR(i.normal.y, 0.0f, 1e-3f);
        EXPECT_NEAR(i.point.x, -0.5f, 0.05f);
        EXPECT_EQ(i.point.w, 1.0f);
    }
    // The ground's side of the same contacts points the other way.
    ASSERT_TRUE(VEK_CollectBodyImpacts(VEK_PHYSICS_WORLD, ground->body, 0));
    for (const VEK_BodyImpact& i : VEK_BODY_IMPACTS) EXPECT_NEAR(i.normal.y, -1.0f, 1e-3f);

    // Strictly above the minimum: the strongest impulse itself is left out.
    ASSERT_TRUE(VEK_CollectBodyImpacts(VEK_PHYSICS_WORLD, box->body, 0));
    const size_t all = VEK_BODY_IMPACTS.size();
    VEK_CollectBodyImpacts(VEK_PHYSICS_WORLD, box->body, strongest);
    EXPECT_LT(VEK_BODY_IMPACTS.size(), all);
    for (const VEK_BodyImpact& i : VEK_BODY_IMPACTS) EXPECT_GT(i.impulse, strongest);
    EXPECT_FALSE(VEK_CollectBodyImpacts(VEK_PHYSICS_WORLD, box->body, 1e9f));
    EXPECT_TRUE(VEK_BODY_IMPACTS.empty());

    // The dent step answers whether any manifold had a contact that strong,
    // with or without a model to dent.
    EXPECT_TRUE(VEK_DentBodyModelFromContacts(VEK_PHYSICS_WORLD, box->body, 1, 0.1f, 0, 0.00001f));
    EXPECT_FALSE(VEK_DentBodyModelFromContacts(VEK_PHYSICS_WORLD, box->body, 1, 0.1f, strongest, 0.00001f));
}

TEST_F(Utils, HingeJointPivotsOnTheSecondBody) {
    std::unique_ptr<VEK_PhysicObject> hull(VEK_CreatePhysicObjectFromShape(
        VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 1)), 1, MakeMatrix(0, 1, 0, 90, 1, 0, 0)));
    std::unique_ptr<VEK_PhysicObject> rotor(VEK_CreatePhysicObjectFromShape(
        VEK_PHYSICS_WORLD, new btBoxShape(btVector3(2, 0.1f, 0.1f)), 1, Translation(1, 2, 3)));
    EXPECT_EQ(VEK_CreateHingeJoint(nullptr, rotor->body, btVector3(0, 1, 0), false), nullptr);
    EXPECT_EQ(VEK_CreateHingeJoint(hull->body, nullptr, btVector3(0, 1, 0), false), nullptr);

    std::unique_ptr<btHingeConstraint> hinge(VEK_CreateHingeJoint(hull->body, rotor->body, btVector3(0, 1, 0), false));
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 0) << "the caller adds it";
    // The rotor's origin (1, 2, 3) seen from the hull at (1, 0, 0) turned a quarter about y.
    const btVector3 inHull = hinge->getAFrame().getOrigin();
    EXPECT_NEAR(inHull.x(), -3.0f, 1e-4f);
    EXPECT_NEAR(inHull.y(), 2.0f, 1e-4f);
    EXPECT_NEAR(inHull.z(), 0.0f, 1e-4f);
    EXPECT_NEAR(hinge->getBFrame().getOrigin().length(), 0.0f, 1e-6f);
    // Both pivots are one world point, so the joint starts satisfied.
    const btVector3 a = hull->body->getWorldTransform() * hinge->getAFrame().getOrigin();
    EXPECT_NEAR((a - btVector3(1, 2, 3)).length(), 0.0f, 1e-4f);
}

// World creation installs the debug drawers; shutdown deletes the shape drawer.
TEST_F(Utils, WorldInstallsTheDebugDrawers) {
    ASSERT_NE(gShapeDrawer, nullptr);
    EXPECT_FALSE(gShapeDrawer->m_textureenabled);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getDebugDrawer(), &gDebugDrawer);
    EXPECT_EQ(gDebugDrawer.getDebugMode(), 0);
    VEK_DestroyPhysicsWorld();
    EXPECT_EQ(gShapeDrawer, nullptr);
    ASSERT_TRUE(CreatePhysicsWorld());  // for the fixture's own teardown
}

}  // namespace
