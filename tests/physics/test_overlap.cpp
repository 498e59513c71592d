// Overlap and distance tests: strict comparisons through FastSqrt, the side
// test of the menus, rotated rectangles and the elastic bounce.
#include <gtest/gtest.h>

#include "fast_math.h"
#include "overlap_tests.h"

TEST(Overlap, SpheresCirclesAndRadiiAreStrict) {
    EXPECT_FALSE(SpheresOverlap(0, 0, 0, 1, 2, 0, 0, 1));
    EXPECT_TRUE(SpheresOverlap(0, 0, 0, 1, 2, 0, 0, 1.01f));
    EXPECT_FALSE(CirclesOverlap2D(0, 0, 1, 0, 2, 1));
    EXPECT_TRUE(CirclesOverlap2D(0, 0, 1, 0, 2, 1.01f));
    EXPECT_FALSE(PointWithinRadius2D(0, 0, 3, 4, 5));
    EXPECT_TRUE(PointWithinRadius2D(0, 0, 3, 4, 5.01f));
    EXPECT_FALSE(PointWithinRadius3D(1, 1, 1, 3, 4, 7, 7));
    EXPECT_TRUE(PointWithinRadius3D(1, 1, 1, 3, 4, 7, 7.01f));
    // The boundary is FastSqrt's, not the exact root's.
    const float d = FastSqrt(2.0f);
    EXPECT_FALSE(PointWithinRadius2D(0, 0, 1, 1, d));
    EXPECT_TRUE(PointWithinRadius2D(0, 0, 1, 1, d * 1.000001f));
    // Equal centres overlap for any positive radius.
    EXPECT_TRUE(SpheresOverlap(5, 5, 5, 0.001f, 5, 5, 5, 0.001f));
}

TEST(Overlap, SideTestAndQuads) {
    struct Case {
        float px, py, ax, ay, bx, by, qx, qy;
        bool result;
    };
    const Case cases[] = {
        {0, 1, -1, 0, 1, 0, 5, 3, true},       // both above y = 0
        {0, 1, -1, 0, 1, 0, 5, -3, false},     // opposite sides
        {0, 0, -1, 0, 1, 0, 5, -3, true},      // P on the line: both sides
        {3, 3, 0, 0, 1, 1, 9, 9, true},        // both on the diagonal
        {0, 1, 0, 0, 1, 1, 1, 0, false},
        {1, 100, 0, -5, 0, 5, 2, -100, true},  // vertical line: x only
        {-1, 0, 0, -5, 0, 5, 2, 0, false},
        {0, 7, 0, -5, 0, 5, 3, 0, true},       // on the vertical line
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectsOverlap(c.px, c.py, c.ax, c.ay, c.bx, c.by, c.qx, c.qy), c.result) << c.px << "," << c.py;
    // A button quad (counter-clockwise) and points in, on the edge and out.
    EXPECT_TRUE(PointInQuad(5, 5, 0, 0, 10, 0, 10, 10, 0, 10));
    EXPECT_TRUE(PointInQuad(10, 5, 0, 0, 10, 0, 10, 10, 0, 10));
    EXPECT_FALSE(PointInQuad(10.5f, 5, 0, 0, 10, 0, 10, 10, 0, 10));
    EXPECT_FALSE(PointInQuad(5, -0.1f, 0, 0, 10, 0, 10, 10, 0, 10));
    // Clockwise works as well: each edge is tested against the opposite corner.
    EXPECT_TRUE(PointInQuad(5, 5, 0, 10, 10, 10, 10, 0, 0, 0));
}

TEST(Overlap, RotatedRectanglesUseTheirCornersAndCentres) {
    // Angle 0: corners (cx + w, cy + f), (cx - w, cy + f), (cx - w, cy - b), (cx + w, cy - b).
    EXPECT_TRUE(PointInRotatedRect(1.9f, 4.9f, 0, 0, 2, 5, 1, 0));
    EXPECT_FALSE(PointInRotatedRect(0, 5.1f, 0, 0, 2, 5, 1, 0));
    EXPECT_TRUE(PointInRotatedRect(0, -0.9f, 0, 0, 2, 5, 1, 0));
    EXPECT_FALSE(PointInRotatedRect(0, -1.1f, 0, 0, 2, 5, 1, 0));
    EXPECT_FALSE(PointInRotatedRect(2.1f, 0, 0, 0, 2, 5, 1, 0));
    // Angle 90: the half width lies along y, the front along -x.
    EXPECT_TRUE(PointInRotatedRect(0, 1.9f, 0, 0, 2, 5, 1, 90));
    EXPECT_FALSE(PointInRotatedRect(0, 2.1f, 0, 0, 2, 5, 1, 90));
    EXPECT_TRUE(PointInRotatedRect(-4.9f, 0, 0, 0, 2, 5, 1, 90));
    EXPECT_FALSE(PointInRotatedRect(4.9f, 0, 0, 0, 2, 5, 1, 90));
    // The symmetric forms and the box agree with each other.
    const float pts[][2] = {{0, 0}, {1.5f, 2.5f}, {2.5f, 0}, {-1, -2.9f}, {0.5f, 3.2f}, {-3, 1}};
    for (float angle : {0.0f, 30.0f, 90.0f, 200.0f})
        for (const auto& p : pts) {
            const bool sym = PointInRotatedRectSym(p[0], p[1], 0.5f, 0.2f, 2, 3, angle);
            EXPECT_EQ(sym, PointInRotatedRect(p[0], p[1], 0.5f, 0.2f, 2, 3, 3, angle));
            EXPECT_EQ(sym, PointInRotatedBox(p[0], p[1], 0.5f, 0.2f, 2, 3, angle)) << angle << " " << p[0];
        }

    // Overlaps: a corner inside, the centre inside, apart, and a cross that
    // no corner or centre test sees.
    EXPECT_TRUE(RotatedRectsOverlapSym(0, 0, 1, 1, 0, 1.5f, 1.5f, 1, 1, 0));
    EXPECT_FALSE(RotatedRectsOverlapSym(0, 0, 1, 1, 0, 3, 0, 1, 1, 0));
    EXPECT_TRUE(RotatedRectsOverlap(0, 0, 5, 5, 5, 0, 0, 0, 1, 1, 1, 45));  // small one inside
    EXPECT_TRUE(RotatedRectsOverlap(0, 0, 1, 1, 1, 45, 0, 0, 5, 5, 5, 0));
    // Two thin bars crossing with neither centre in the other bar.
    EXPECT_FALSE(RotatedRectsOverlapSym(0, 0, 10, 1, 0, 3, 5, 1, 10, 0));
    EXPECT_FALSE(RotatedBoxesOverlap(0, 0, 10, 1, 0, 3, 5, 1, 10, 0));
    EXPECT_TRUE(RotatedBoxesOverlap(0, 0, 1, 1, 0, 1.5f, 1.5f, 1, 1, 0));
    // A centre-only overlap: the centre test finds it, the corner-only one does not.
    EXPECT_TRUE(RotatedRectsOverlapSym(0, 0, 3, 2, 0, 0, 0, 4.5f, 0.5f, 45));
    EXPECT_FALSE(RotatedBoxesOverlap(0, 0, 3, 2, 0, 0, 0, 4.5f, 0.5f, 45));
}

TEST(Overlap, CentreInsideTestsAreStrict) {
    EXPECT_TRUE(RectCentreInside2D(0, 0, 0, 0, 10, 10));
    EXPECT_TRUE(RectCentreInside2D(4, 4, 0, 0, 10, 10));
    EXPECT_FALSE(RectCentreInside2D(5, 0, 0, 0, 10, 10));  // centre on the right edge
    EXPECT_FALSE(RectCentreInside2D(-5, 0, 0, 0, 10, 10));
    EXPECT_TRUE(BoxCentreInside3D(1, 1, 1, 0, 0, 0, 4, 4, 4));
    EXPECT_FALSE(BoxCentreInside3D(1, 1, 2, 0, 0, 0, 4, 4, 4));
}

TEST(Overlap, ElasticBounce) {
    // Equal masses head-on along the line of centres exchange their velocities.
    float v1[3] = {2, 0, 0}, v2[3] = {-1, 0, 0};
    BounceSpheres(0, 0, 0, &v1[0], &v1[1], &v1[2], 1, 2, 0, 0, &v2[0], &v2[1], &v2[2], 1);
    EXPECT_NEAR(v1[0], -1, 1e-4f);
    EXPECT_NEAR(v2[0], 2, 1e-4f);
    // Tangential parts stay; momentum and energy are kept with unequal masses.
    float a[3] = {3, 1, -2}, b[3] = {0, -4, 1};
    const float m1 = 2, m2 = 5;
    const float p0 = m1 * a[0] + m2 * b[0], e0 = m1 * (a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) +
                                                 m2 * (b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    BounceSpheres(0, 0, 0, &a[0], &a[1], &a[2], m1, -3, 0, 0, &b[0], &b[1], &b[2], m2);
    EXPECT_FLOAT_EQ(a[1], 1);
    EXPECT_FLOAT_EQ(a[2], -2);
    EXPECT_FLOAT_EQ(b[1], -4);
    EXPECT_FLOAT_EQ(b[2], 1);
    EXPECT_NEAR(m1 * a[0] + m2 * b[0], p0, 1e-3f);
    const float e1 = m1 * (a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) + m2 * (b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    EXPECT_NEAR(e1, e0, 1e-2f);
    EXPECT_NEAR(a[0], ((m1 - m2) * 3 + 2 * m2 * 0) / (m1 + m2), 1e-3f);
}
