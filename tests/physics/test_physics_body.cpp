// Body transforms as GL matrices, Euler angles, mass, impulses, cylinder
// placement and the hull thinning.
#include "physics_fixture.h"

#include <cmath>
#include <memory>

using namespace phystest;

// Each test gets a fresh world from WorldTest; the unique_ptrs below release their objects when
// the test body ends, before TearDown destroys the world.
class BodyTransforms : public WorldTest {};

TEST_F(BodyTransforms, SetThenGetRoundTripsTheGLMatrix) {
    std::unique_ptr<VEK_PhysicObject> o(VEK_CreatePhysicObjectFromShape(
        VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 2, 3)), 4.0f, Translation(0, 0, 0)));
    // The cases are a pure translation, rotations about y and about z, and an arbitrary non-unit
    // axis with a large offset.
    const VEK_Matrix cases[] = {
        Translation(1, 2, 3),
        MakeMatrix(0, 1, 0, 30, -5, 0, 8),
        MakeMatrix(1, 2, 3, 123, 100, -200, 300),
        MakeMatrix(0, 0, 1, -90, 0, 0, 0),
    };
    for (const VEK_Matrix& in : cases) {
        // The velocity is set before each transform so the check below shows that the setter
        // leaves it alone.
        o->body->setLinearVelocity(btVector3(1, 0, 0));
        VEK_SetBodyTransform(o->body, in);
        VEK_Matrix out;
        // The getter returns its output pointer.
        EXPECT_EQ(VEK_GetBodyTransform(&out, o->body), &out);
        for (int k = 0; k < 16; k++) EXPECT_NEAR(out.m[k], in.m[k], 1e-6f) << k;
        // Whatever the input, the bottom row of the read-back matrix is 0, 0, 0, 1.
        EXPECT_EQ(out.m[3], 0.0f);
        EXPECT_EQ(out.m[7], 0.0f);
        EXPECT_EQ(out.m[11], 0.0f);
        EXPECT_EQ(out.m[15], 1.0f);
        // Column c of the GL matrix is column c of the body's basis.
        const btMatrix3x3& b = o->body->getWorldTransform().getBasis();
        // The GL matrix is column-major, so basis row r, column c is m[4c + r].
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++) EXPECT_NEAR(b[r][c], in.m[4 * c + r], 1e-6f);
        EXPECT_XYZ_EQ(o->body->getLinearVelocity(), btVector3(1, 0, 0));  // velocity is left alone
        // The local axes come from the same columns.
        EXPECT_NEAR(VEK_GetBodyAxisZ(o->body).x(), in.m[8], 1e-6f);
        EXPECT_NEAR(VEK_GetBodyAxisX(o->body).y(), in.m[1], 1e-6f);
        // The axis vectors carry 0 in their fourth component.
        EXPECT_EQ(VEK_GetBodyAxisY(o->body)[3], 0.0f);
    }
    // A step moves the body and the graphics transform follows it.
    VEK_SetBodyTransform(o->body, Translation(0, 50, 0));
    o->body->setLinearVelocity(btVector3(0, 0, 0));
    // The body is woken so the 30 steps (half a second at 1/60 s) let the default gravity of -10
    // pull it roughly 1.25 below y = 50.
    o->body->activate();
    Step(30);
    VEK_Matrix after;
    VEK_GetBodyTransform(&after, o->body);
    EXPECT_LT(after.m[13], 49.0f);
    // After stepping, the matrix read back follows the simulated origin.
    EXPECT_NEAR(after.m[13], o->body->getWorldTransform().getOrigin().y(), 1e-5f);

    // Placing the body also resets its rotation, so m[0] is back to 1.
    VEK_PlaceBodyAt(o->body, btVector3(7, 8, 9));
    VEK_GetBodyTransform(&after, o->body);
    EXPECT_EQ(after.m[12], 7.0f);
    EXPECT_EQ(after.m[0], 1.0f);
    VEK_SetBodyTransform(o->body, MakeMatrix(0, 1, 0, 45, 0, 0, 0));
    // Setting the position changes only the origin: the 45° rotation about y survives in basis
    // entry [0][2].
    VEK_SetBodyPosition(o->body, btVector3(1, 1, 1));
    EXPECT_XYZ_EQ(o->body->getWorldTransform().getOrigin(), btVector3(1, 1, 1));
    EXPECT_NEAR(o->body->getWorldTransform().getBasis()[0][2], std::sin(0.785398f), 1e-5f);
}

TEST_F(BodyTransforms, EulerAnglesFollowTheHeadingFormula) {
    std::unique_ptr<VEK_PhysicObject> o(VEK_CreatePhysicObjectFromShape(
        VEK_PHYSICS_WORLD, new btSphereShape(1), 1.0f, Translation(0, 0, 0)));
    struct Case {
        float ax, ay, az, degrees;
        float x, y, z;
    };
    // By these cases, a rotation about y appears in x, one about z in z, and one about x in y with
    // its sign flipped. The all-zero row uses Translation because MakeMatrix would get a zero
    // axis.
    const Case cases[] = {
        {0, 1, 0, 30, 30, 0, 0},
        {0, 0, 1, 20, 0, 0, 20},
        {1, 0, 0, 10, 0, -10, 0},
        {0, 1, 0, -150, -150, 0, 0},
        {0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const VEK_Matrix m = c.degrees == 0 ? Translation(1, 2, 3) : MakeMatrix(c.ax, c.ay, c.az, c.degrees, 1, 2, 3);
        VEK_SetBodyTransform(o->body, m);
        btVector3 fromBody(0, 0, 0), fromMatrix(0, 0, 0);
        // The fourth component is preset to show that the Euler getter writes only x, y and z.
        fromBody[3] = 42;
        EXPECT_EQ(VEK_GetBodyEuler(&fromBody, o->body), &fromBody);
        VEK_MatrixToBodyEuler(&fromMatrix, &m);
        EXPECT_NEAR(fromBody.x(), c.x, 1e-3f) << c.degrees;
        EXPECT_NEAR(fromBody.y(), c.y, 1e-3f) << c.degrees;
        EXPECT_NEAR(fromBody.z(), c.z, 1e-3f) << c.degrees;
        EXPECT_EQ(fromBody[3], 42.0f) << "the fourth component is not written";
        // The matrix form and the body form must agree within 1e-5.
        EXPECT_NEAR(fromMatrix.x(), fromBody.x(), 1e-5f);
        EXPECT_NEAR(fromMatrix.y(), fromBody.y(), 1e-5f);
        EXPECT_NEAR(fromMatrix.z(), fromBody.z(), 1e-5f);
    }
}

TEST_F(BodyTransforms, MassVelocitiesGravityAndImpulses) {
    std::unique_ptr<VEK_PhysicObject> o(VEK_CreatePhysicObjectFromShape(
        VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 1)), 2.0f, Translation(0, 10, 0)));
    btRigidBody* b = o->body;
    EXPECT_EQ(VEK_GetBodyShape(b), o->shape);
    EXPECT_EQ(VEK_GetBodyProxy(b), b->getBroadphaseHandle());
    EXPECT_EQ(VEK_GetBodyHandle(b), (void*)b);
    // The body starts with the world's default gravity of (0, -10, 0).
    EXPECT_XYZ_EQ(VEK_GetBodyGravity(b), btVector3(0, -10, 0));
    VEK_SetBodyGravity(b, btVector3(0, -2, 0));
    // The value set is read back unchanged: -4 × 0.5 = -2.
    EXPECT_XYZ_EQ(VEK_GetBodyGravity(b), btVector3(0, -4, 0) * 0.5f);
    VEK_SetBodyLinearVelocity(b, 1, 2, 3);
    VEK_SetBodyAngularVelocity(b, 0, 1, 0);
    EXPECT_XYZ_EQ(VEK_GetBodyLinearVelocity(b), btVector3(1, 2, 3));
    // The velocity getter's vector carries 1 in its fourth component.
    EXPECT_EQ(VEK_GetBodyLinearVelocity(b)[3], 1.0f);
    EXPECT_XYZ_EQ(VEK_GetBodyAngularVelocity(b), btVector3(0, 1, 0));
    EXPECT_XYZ_EQ(VEK_GetBodyAngularFactor(b), btVector3(1, 1, 1));

    // An impulse at the centre only pushes; off-centre it also turns.
    VEK_SetBodyLinearVelocity(b, 0, 0, 0);
    VEK_SetBodyAngularVelocity(b, 0, 0, 0);
    // An impulse of 4 at the centre of mass 2 gives Δv = 4 / 2 = 2 along x and no spin, since the
    // lever arm is zero.
    VEK_ApplyImpulseAtPoint(b, 0, 10, 0, 4, 0, 0);
    EXPECT_XYZ_EQ(b->getLinearVelocity(), btVector3(2, 0, 0));
    EXPECT_XYZ_EQ(b->getAngularVelocity(), btVector3(0, 0, 0));
    // With r = (0, 1, 0) and J = (4, 0, 0), r × J = (0, 0, -4). The linear velocity still gains
    // another 2.
    VEK_ApplyImpulseAtPoint(b, 0, 11, 0, 4, 0, 0);  // one unit above the centre
    EXPECT_XYZ_EQ(b->getLinearVelocity(), btVector3(4, 0, 0));
    EXPECT_LT(b->getAngularVelocity().z(), 0.0f);  // r = +y, J = +x: turns about -z

    // Mass 0 zeroes both the inverse mass and the inertia, so the impulse after it changes
    // nothing.
    VEK_SetBodyMass(b, 0.0f);
    EXPECT_TRUE(b->isStaticOrKinematicObject() || b->getInvMass() == 0.0f);
    EXPECT_EQ(b->getInvMass(), 0.0f);
    EXPECT_XYZ_EQ(b->getLocalInertia(), btVector3(0, 0, 0));
    const btVector3 before = b->getLinearVelocity();
    VEK_ApplyImpulseAtPoint(b, 0, 11, 0, 4, 0, 0);
    EXPECT_XYZ_EQ(b->getLinearVelocity(), before);  // no inverse mass, no impulse
    VEK_SetBodyMass(b, 3.0f);
    EXPECT_FLOAT_EQ(b->getInvMass(), 1.0f / 3.0f);
    // A box with half extents 1 has sides 2, so the inertia about x is m/12 × (2² + 2²) = 3/12 × 8
    // = 2.
    EXPECT_FLOAT_EQ(b->getLocalInertia().x(), 3.0f / 12.0f * 8.0f);
}

TEST(BodyCylinders, PlacementRunsFromAToBAndIsTheIdentityForAPoint) {
    struct Case {
        btVector3 a, b;
    };
    const Case cases[] = {
        {btVector3(0, 0, 0), btVector3(0, 0, 5)},
        {btVector3(1, 2, 3), btVector3(4, -2, 3)},
        {btVector3(-3, 0, 0), btVector3(-3, 8, 0)},
    };
    for (const Case& c : cases) {
        VEK_Matrix m;
        float length = -1;
        // The length is preset to -1 so that a call which never writes it fails the check.
        VEK_MakeCylinderBetween(&m, c.a, c.b, &length);
        EXPECT_NEAR(length, (c.b - c.a).length(), 1e-5f);
        // gluCylinder runs from z = 0 to z = length in its own frame.
        const VEK_Vec4 start(0, 0, 0), end(0, 0, length);
        const VEK_Vec4 s = VEK_TransformPoint(&m, &start), e = VEK_TransformPoint(&m, &end);
        // The cylinder's two ends land on a and b (in one order or the other).
        const btVector3 S(s.x, s.y, s.z), E(e.x, e.y, e.z);
        // The test accepts either end order.
        const bool forward = (S - c.a).length() < 1e-4f && (E - c.b).length() < 1e-4f;
        const bool backward = (S - c.b).length() < 1e-4f && (E - c.a).length() < 1e-4f;
        EXPECT_TRUE(forward || backward) << S.x() << " " << S.y() << " " << S.z() << " / " << E.x() << " " << E.y()
                                         << " " << E.z();
    }
    VEK_Matrix m;
    float length = -1;
    // When a equals b, the length is 0 and the matrix is the identity; k % 5 == 0 picks 0, 5, 10
    // and 15, the diagonal.
    VEK_MakeCylinderBetween(&m, btVector3(2, 2, 2), btVector3(2, 2, 2), &length);
    EXPECT_EQ(length, 0.0f);
    for (int k = 0; k < 16; k++) EXPECT_EQ(m.m[k], (k % 5 == 0) ? 1.0f : 0.0f);
}

TEST(BodyHulls, SimplifyKeepsTheCornersOfABoxAndDropsInnerPoints) {
    btConvexHullShape box;
    // The eight corners are (±1, ±2, ±3), chosen by the bits of i as in BoxCorners.
    for (int i = 0; i < 8; i++)
        box.addPoint(btVector3((i & 1) ? 1 : -1, (i & 2) ? 2 : -2, (i & 4) ? 3 : -3), false);
    box.addPoint(btVector3(0, 0, 0), false);        // inside
    box.addPoint(btVector3(0.5f, 0.5f, 0.5f), false);
    // addPoint with false skips the bounds update, so the bounds are recomputed once after all
    // points are in.
    box.recalcLocalAabb();
    // A non-null result is a new hull owned by the caller, which is why it goes into a unique_ptr.
    std::unique_ptr<btConvexHullShape> simple(VEK_SimplifyConvexHull(&box, 4, 0.01f));
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(simple->getNumPoints(), 8);
    for (int i = 0; i < simple->getNumPoints(); i++) {
        const btVector3 p = simple->getUnscaledPoints()[i];
        EXPECT_EQ(std::fabs(p.x()), 1.0f);
        EXPECT_EQ(std::fabs(p.y()), 2.0f);
        EXPECT_EQ(std::fabs(p.z()), 3.0f);
    }

    btConvexHullShape three;
    // With three collinear points, simplifying yields nullptr.
    for (int i = 0; i < 3; i++) three.addPoint(btVector3((float)i, 0, 0), false);
    EXPECT_EQ(VEK_SimplifyConvexHull(&three, 4, 0.01f), nullptr);
    // A huge tolerance marks nothing.
    EXPECT_EQ(VEK_SimplifyConvexHull(&box, 4, 100.0f), nullptr);
}
