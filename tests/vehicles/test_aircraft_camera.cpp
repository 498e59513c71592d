// The aircraft's seven views in a real physics world (the sweep against
// static bodies), the view keys' wrap, and where its parts are drawn.
#include "aircraft_camera.h"
#include "aircraft_def.h"
#include "aircraft_fixture.h"
#include "aircraft_flight.h"
#include "camera_state.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class AircraftCamera : public aircrafttest::AircraftTest {
protected:
    void SetUp() override
    {
        AircraftTest::SetUp();
        Load(Flyable());
        ASSERT_NE(gAircraft.body, nullptr);
        // At (10, 50, 20), the nose turned from +x to -z; the heading the
        // flight step measured is another, so the views can tell them apart.
        VEK_Matrix m = VEK_MakeRotationY(90.0f * 0.017453292f);
        m[12] = 10.0f;
        m[13] = 50.0f;
        m[14] = 20.0f;
        VEK_SetBodyTransform(gAircraft.body->body, m);
        gAircraftEuler[0] = 30.0f;
        gLookHeading = 90.0f;
        gLookPitch = 30.0f;
        gCamera = {0, 0, 0, 0, 0, 0};
    }
    void TearDown() override
    {
        gAircraftView = 0;
        AircraftTest::TearDown();
    }
};

TEST_F(AircraftCamera, EachViewHasItsEyePoint)
{
    const float s = 18.0f * std::sin(30.0f * 0.017453292f), c = 18.0f * std::cos(30.0f * 0.017453292f);
    const float eyes[6][3] = {
        {10, 56, 38},               // behind along the nose
        {10 - s, 56, 20 - c},       // behind by the heading
        {10, 56, 2},                // ahead along the nose
        {10 + s, 56, 20 + c},       // ahead by the heading
        {10, 68, 20},               // above
        {10 + c, 50 - s, 20},       // orbiting: look heading 90, pitch 30
    };
    for (int view = 0; view < 6; ++view) {
        SCOPED_TRACE(view);
        gAircraftView = view;
        UpdateAircraftCamera();
        EXPECT_NEAR(gCamera.x, eyes[view][0], 1e-3f);
        EXPECT_NEAR(gCamera.y, eyes[view][1], 1e-3f);
        EXPECT_NEAR(gCamera.z, eyes[view][2], 1e-3f);
    }
    // Looking at the aircraft: from behind along -z and down a little, from above straight down.
    gAircraftView = 0;
    UpdateAircraftCamera();
    EXPECT_NEAR(std::remainder(gCamera.heading, 360.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(gCamera.pitch, std::atan2(6.0f, 18.0f) / 0.017453292f, 1e-3f);
    gAircraftView = 4;
    UpdateAircraftCamera();
    EXPECT_NEAR(gCamera.pitch, 90.0f, 1e-3f);
}

TEST_F(AircraftCamera, OnlyStaticBodiesStopTheEye)
{
    // A dynamic box right above is passed through; a static roof is not.
    VEK_PhysicObject* crate = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(2, 1, 2)),
                                                              10.0f, phystest::Translation(10, 54, 20));
    gAircraftView = 4;
    UpdateAircraftCamera();
    EXPECT_NEAR(gCamera.y, 68.0f, 1e-3f);
    VEK_PhysicObject* roof = phystest::GroundBox(5, 1, 5, 10, 60, 20, 0);
    UpdateAircraftCamera();
    EXPECT_LE(gCamera.y, 58.0f);
    EXPECT_GT(gCamera.y, 57.0f);
    EXPECT_NEAR(gCamera.x, 10.0f, 1e-3f);
    EXPECT_NEAR(gCamera.z, 20.0f, 1e-3f);
    for (VEK_PhysicObject* o : {crate, roof}) {
        VEK_DestroyPhysicObject(o);
        delete o;
    }
}

TEST_F(AircraftCamera, TheObserverStaysAndTurnsToThePlane)
{
    gAircraftView = 6;
    gCamera.x = 10.0f;
    gCamera.y = 50.0f;
    gCamera.z = 0.0f;
    gCamera.heading = 77.0f;
    UpdateAircraftCamera();
    EXPECT_EQ(gCamera.x, 10.0f);
    EXPECT_EQ(gCamera.y, 50.0f);
    EXPECT_EQ(gCamera.z, 0.0f);
    EXPECT_NEAR(gCamera.heading, 180.0f, 1e-3f) << "looking along +z";
    EXPECT_NEAR(gCamera.pitch, 0.0f, 1e-3f);
}

TEST(AircraftViews, KeysStepAndWrap)
{
    const int cases[][3] = {{0, -1, 6}, {6, 1, 0}, {3, 1, 4}, {3, -1, 2}, {5, 1, 6}};
    for (const auto& c : cases) {
        gAircraftView = c[0];
        StepAircraftView(c[1]);
        EXPECT_EQ(gAircraftView, c[2]) << c[0] << " " << c[1];
    }
    gAircraftView = 0;
}

TEST(AircraftParts, ABodilessPartTurnsInTheOrderItsPivotAxisFixes)
{
    // Quarter turns about x, y and z; the last-named turn acts first on
    // the model: (1, 2, 3) ends where the order sends it.
    const float expected[3][3] = {{2, 1, -3}, {-1, 3, 2}, {3, -2, 1}};
    VEK_Matrix body = VEK_SetMatrixIdentity();
    body[12] = 10.0f;
    AircraftPart part;
    part.position[0] = 1.0f;
    part.rotation[0] = part.rotation[1] = part.rotation[2] = 90.0f;
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        part.pivotAxis = axis;
        const VEK_Matrix m = AircraftPartMatrix(body, part);
        const VEK_Vec4 v(1, 2, 3, 1);
        const VEK_Vec4 w = VEK_TransformPoint(&m, &v);
        EXPECT_NEAR(w.x, 11.0f + expected[axis][0], 1e-5f);
        EXPECT_NEAR(w.y, expected[axis][1], 1e-5f);
        EXPECT_NEAR(w.z, expected[axis][2], 1e-5f);
    }
}

TEST_F(AircraftCamera, AJointedPartIsDrawnWhereItsBodyIs)
{
    AircraftPart& wheel = gAircraft.parts[3];
    ASSERT_NE(wheel.body, nullptr);
    wheel.rotation[2] = 45.0f;
    VEK_Matrix own;
    VEK_GetBodyTransform(&own, wheel.body->body);
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, gAircraft.body->body);
    const VEK_Matrix drawn = AircraftPartMatrix(m, wheel);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(drawn[i], own[i]) << i;
}

}  // namespace
