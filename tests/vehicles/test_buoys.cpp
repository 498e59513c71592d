// Buoys afloat in a real physics world, their glow quads, the flare-quad
// layout with its cap and the water decals a wake adds.
#include "asset_lists.h"
#include "buoys.h"
#include "camera_state.h"
#include "flares.h"
#include "physics_fixture.h"
#include "vehicles_fixture.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "water_decals.h"
#include "water_surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A world test whose buoy model is a box with a lamp joint, with the camera at the origin and the
// water grid reset. Tests that never call SetWater expect buoys held at height 0.
class Buoys : public phystest::WorldTest {
protected:
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        vehiclestest::BuildJointBox(&gBuoyModel, 0.5f, {{"lamp", "", {0, 1, 0}}});
        gCamera.x = gCamera.y = gCamera.z = 0.0f;
        ResetWaterGrid();
    }
    void TearDown() override
    {
        // TearDown deletes every registered buoy object, empties the list and releases the model
        // before the world's own teardown.
        for (VEK_PhysicObject* b : gBuoyBodies) delete b;
        gBuoyBodies.clear();
        VEK_ReleaseModel(&gBuoyModel, 0);
        phystest::WorldTest::TearDown();
    }
    // Every grid point gets the same height, so the result does not depend on where a buoy floats.
    static void SetWater(float h)
    {
        for (auto& row : gWaterGrid)
            for (WaterGridPoint& p : row) p.h = h;
    }
    // Entry 13 of the body's transform is its height.
    static float Height(VEK_PhysicObject* b)
    {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, b->body);
        return m[13];
    }
};

TEST_F(Buoys, ABuoyComesUpWithItsSpeed)
{
    // CreateBuoyBody registers the new body in gBuoyBodies and gives it the passed speed straight
    // up. The mass of 10 is read back as 1 / inverse mass.
    VEK_PhysicObject* b = CreateBuoyBody(phystest::Translation(3, 4, 5), 2.5f);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(gBuoyBodies.size(), 1u);
    EXPECT_EQ(gBuoyBodies[0], b);
    EXPECT_FLOAT_EQ(VEK_GetBodyLinearVelocity(b->body).y(), 2.5f);
    EXPECT_FLOAT_EQ(1.0f / b->body->getInvMass(), 10.0f);
}

TEST_F(Buoys, ASunkenBuoyIsBackAtTheSurfaceAndStillEveryFrame)
{
    VEK_PhysicObject* b = CreateBuoyBody(phystest::MakeMatrix(0, 1, 0, 40, 5, -3, 6), 0.0f);
    VEK_SetBodyAngularVelocity(b->body, 1, 2, 3);
    // Each KeepBuoysAfloat call sets the buoy at the surface, stops both its motion and its spin,
    // and keeps it active. The physics step then lets gravity pull it under, so the hold has to be
    // repeated every frame.
    for (int frame = 0; frame < 3; frame++) {
        KeepBuoysAfloat();
        EXPECT_FLOAT_EQ(Height(b), 0.0f) << frame;
        EXPECT_EQ(VEK_GetBodyLinearVelocity(b->body).length(), 0.0f);
        EXPECT_EQ(VEK_GetBodyAngularVelocity(b->body).length(), 0.0f);
        EXPECT_TRUE(b->body->isActive());
        Step(1);  // gravity pulls it a little under again
        EXPECT_LT(Height(b), 0.0f);
    }
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, b->body);
    EXPECT_FLOAT_EQ(m[12], 5.0f) << "x, z and the turn stay";
    EXPECT_NEAR(m[8], 0.6427876f, 1e-5f);
}

TEST_F(Buoys, OnlyABuoyBelowATenthAboveTheWaterIsHeld)
{
    // With the surface at 2, a buoy at 2.09 is set back to 2, even though it was given a downward
    // speed. One at 2.1 is left alone.
    SetWater(2.0f);
    VEK_PhysicObject* high = CreateBuoyBody(phystest::Translation(0, 2.1f, 0), 0.0f);
    VEK_PhysicObject* low = CreateBuoyBody(phystest::Translation(20, 2.09f, 0), -1.0f);
    gBuoyBodies.insert(gBuoyBodies.begin() + 1, nullptr);  // null entries are passed by
    KeepBuoysAfloat();
    EXPECT_FLOAT_EQ(Height(high), 2.1f);
    EXPECT_FLOAT_EQ(Height(low), 2.0f);
    Step(2);
    EXPECT_LT(Height(high), 2.1f) << "0.1 above the surface falls freely";
}

TEST_F(Buoys, WaterBelowZeroCountsAsZero)
{
    SetWater(-2.0f);
    // A buoy at -1.5, above water at -2, is still raised to 0.
    VEK_PhysicObject* b = CreateBuoyBody(phystest::Translation(0, -1.5f, 0), 0.0f);
    KeepBuoysAfloat();
    EXPECT_FLOAT_EQ(Height(b), 0.0f);
}

TEST(BuoyGlow, SizesAndBrightnessByDistanceAndScreenPlace)
{
    // Each result has three quads. The first is a round glow in the first eighth of the texture
    // strip, with the input angle of 33 and an aspect of 1. The other two are streaks of aspect
    // 0.05 and 0.07; the second is 1.3 times as long, white, and ends the strip. With darkness
    // 0.78 and alpha 1, k = 0.78 + 0.3 = 1.08. At the screen centre the first streak has k and the
    // second half of it, while 200 pixels off centre halves the first and zeroes the second.
    // Streak lengths stop at 12.
    const float colour[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    struct Case {
        float distance, darkness, flareSize, pixels;
        float roundSize, streak, k, bright1, bright2;
        const char* what;
    } cases[] = {
        // A = (s d 0.02 + darkness 0.04 + 0.2) 7; k = alpha darkness + 0.3.
        {10, 0.78f, 0.0f, 0, 0.2f * 1.6184f, 12.0f, 1.08f, 1.08f, 0.54f, "near, at night, centre: streaks at the limit"},
        {40, 0.0f, 0.0f, 0, 0.2f * 1.4f, 11.0f, 0.3f, 0.3f, 0.15f, "40 away: 56 less 45"},
        {10, 0.78f, 0.0f, 200, 0.2f * 1.6184f, 12.0f, 1.08f, 0.54f, 0.0f, "200 pixels off the centre"},
        {40, 0.78f, 0.1f, 0, 0.2f * 2.1784f, 12.0f, 1.08f, 1.08f, 0.54f, "far, larger flare group: the limit again"},
        {20, 0.0f, 0.0f, 0, 0.2f * 1.4f, 12.0f, 0.3f, 0.3f, 0.15f, "under 25: no shrink"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuoyGlowInput in{c.distance, c.darkness, c.flareSize, colour, 33.0f, c.pixels};
        BuoyGlowQuad q[3];
        ComputeBuoyGlow(in, q);
        EXPECT_NEAR(q[0].size, c.roundSize, 1e-4f);
        EXPECT_EQ(q[0].angle, 33.0f);
        EXPECT_EQ(q[0].aspect, 1.0f);
        EXPECT_NEAR(q[0].a, c.k, 1e-4f);
        EXPECT_NEAR(q[1].size, c.streak, 1e-4f);
        EXPECT_NEAR(q[2].size, 1.3f * c.streak, 1e-4f);
        EXPECT_NEAR(q[1].a, c.bright1, 1e-4f);
        EXPECT_NEAR(q[2].a, c.bright2, 1e-4f);
        EXPECT_EQ(q[1].angle, 0.0f);
        EXPECT_EQ(q[1].aspect, 0.05f);
        EXPECT_EQ(q[2].aspect, 0.07f);
        EXPECT_EQ(q[1].r, 1.0f);
        EXPECT_EQ(q[1].g, 0.5f);
        EXPECT_EQ(q[2].g, 1.0f) << "the second streak is white";
        EXPECT_EQ(q[0].u0, 0.0f);
        EXPECT_EQ(q[0].u1, 0.125f);
        EXPECT_EQ(q[1].u0, 0.125f);
        EXPECT_EQ(q[2].u1, 1.0f);
    }
}

TEST(FlareQuad, CornersInOrderAndTheCapLooksAtPositionsOnly)
{
    // One quad writes four corners: 16 floats each of position, texture and colour, and 12 in the
    // three-float normal slot. The corners run (+, -), (-, -), (-, +), (+, +) in their x and y
    // signs.
    ResetFlareSpriteCounts();
    AddFlareQuad(320, 240, 12.0f, 1.0f, 2.0f, 3.0f, 0.5f, 45.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.9f, 0.25f, 0.75f, 0.6f);
    const FlareSpriteBatch& s = gFlareSprites;
    ASSERT_EQ(s.positionCount, 16);
    ASSERT_EQ(s.texCoordCount, 16);
    ASSERT_EQ(s.colourCount, 16);
    ASSERT_EQ(s.normalCount, 12);
    const float signs[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    // Each corner holds 0.5 times its x sign and 0.5 x 0.1 times its y sign, and a texture u of
    // 0.25 or 0.75 by the x sign. It repeats the screen point 320, 240 and the last argument in
    // its normal slot.
    for (int k = 0; k < 4; k++) {
        SCOPED_TRACE(k);
        const float sx = signs[k][0], sy = signs[k][1];
        const float* p = &s.positions[k * 4];
        EXPECT_FLOAT_EQ(p[0], sx * 0.5f);
        EXPECT_FLOAT_EQ(p[1], sy * 0.5f * 0.1f);
        EXPECT_EQ(p[2], 1.0f);
        EXPECT_EQ(p[3], 2.0f);
        const float* q = &s.texCoords[k * 4];
        EXPECT_EQ(q[0], sx > 0 ? 0.25f : 0.75f);
        EXPECT_EQ(q[1], sy * 12.0f);
        EXPECT_EQ(q[2], 3.0f);
        EXPECT_EQ(q[3], 45.0f);
        const float* c = &s.colours[k * 4];
        EXPECT_EQ(c[0], 0.2f);
        EXPECT_EQ(c[3], 0.9f);
        const float* n = &s.normals[k * 3];
        EXPECT_EQ(n[0], 320.0f);
        EXPECT_EQ(n[1], 240.0f);
        EXPECT_EQ(n[2], 0.6f);
    }
    // Full: more than 140000 position floats drop further quads, whatever the others hold.
    gFlareSprites.positionCount = FLARE_SPRITE_ROOM + 1;
    gFlareSprites.texCoordCount = 0;
    AddFlareQuad(0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0);
    EXPECT_EQ(gFlareSprites.texCoordCount, 0);
    gFlareSprites.positionCount = FLARE_SPRITE_ROOM;
    AddFlareQuad(0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0);
    EXPECT_EQ(gFlareSprites.positionCount, FLARE_SPRITE_ROOM + 16);
    ResetFlareSpriteCounts();
}

TEST(WaterDecals, EveryValueInItsRangeAndTheSameForTheSameSeed)
{
    gWaterDecals.clear();
    const VEK_Matrix m = phystest::Translation(5, 1, 7);
    // With seed 99, each of 300 decals around a matrix at x 5 and z 7 must lie within 0.1 of that
    // point. Its size must be 1 to 1.5, its growth 0.01 to 0.05, its angle a whole degree from 0
    // to 360, and its spin from -0.5 to 0.5, with both signs of spin present.
    srand(99);
    for (int i = 0; i < 300; i++) AddWaterDecal(m);
    ASSERT_EQ(gWaterDecals.size(), 300u);
    bool spinBothWays[2] = {false, false};
    for (const WaterDecal& d : gWaterDecals) {
        EXPECT_GE(d.x, 5.0f - 0.1f - 1e-5f);
        EXPECT_LE(d.x, 5.0f + 0.1f + 1e-5f);
        EXPECT_GE(d.z, 7.0f - 0.1f - 1e-5f);
        EXPECT_LE(d.z, 7.0f + 0.1f + 1e-5f);
        EXPECT_GE(d.size, 1.0f - 1e-6f);
        EXPECT_LE(d.size, 1.5f + 1e-6f);
        EXPECT_GE(d.growth, 0.01f - 1e-7f);
        EXPECT_LE(d.growth, 0.05f + 1e-7f);
        EXPECT_GE(d.angle, 0.0f);
        EXPECT_LE(d.angle, 360.0f);
        EXPECT_EQ(d.angle, (float)(int)d.angle) << "whole degrees";
        EXPECT_GE(d.spin, -0.5f - 1e-6f);
        EXPECT_LE(d.spin, 0.5f + 1e-6f);
        spinBothWays[d.spin > 0] = true;
    }
    EXPECT_TRUE(spinBothWays[0] && spinBothWays[1]);
    const std::vector<WaterDecal> first = gWaterDecals;
    gWaterDecals.clear();
    // Seeding with 99 again must repeat every decal, checked on x and spin.
    srand(99);
    for (int i = 0; i < 300; i++) AddWaterDecal(m);
    for (size_t i = 0; i < first.size(); i++) {
        EXPECT_EQ(gWaterDecals[i].x, first[i].x);
        EXPECT_EQ(gWaterDecals[i].spin, first[i].spin);
    }
    // gWaterDecals is global, so it is emptied before the test ends.
    gWaterDecals.clear();
}

}  // namespace
