// The fast maths against the exact functions, and their fixed points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "fast_math.h"

TEST(FastMath, Atan2StaysWithinFiveMilliradiansOverTheCircle) {
    // Every octant, both branches, the axes and a spread of magnitudes.
    const float radii[] = {1e-3f, 0.5f, 1.0f, 7.0f, 1234.5f};
    double worst = 0;
    for (float r : radii) {
        for (int k = 0; k < 720; k++) {
            const double a = -M_PI + (k + 0.37) * (2 * M_PI / 720);
            const float y = (float)(r * std::sin(a)), x = (float)(r * std::cos(a));
            double err = std::fabs((double)FastAtan2(y, x) - std::atan2((double)y, (double)x));
            if (err > M_PI) err = 2 * M_PI - err;  // the two ends of the range are one angle
            worst = std::max(worst, err);
            ASSERT_LT(err, 5e-3) << "y " << y << " x " << x;
        }
    }
    EXPECT_GT(worst, 1e-3) << "an approximation, not the library function";
}

TEST(FastMath, Atan2FixedPoints) {
    struct Case {
        float y, x, result;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 0, 1.5707963f},
        {-3, 0, -1.5707963f},
        {0, -1, 3.1415927f},
        {-0.0f, -1, 3.1415927f},                                    // -0 counts as y >= 0
        {0, 2, 0},
        {1, 1, 1.5707963f - 1.0f / 1.28f},                          // |t| >= 1 branch
        {-1, -1, 1.5707963f - 1.0f / 1.28f - 3.1415927f},
        {0.5f, 1, 0.5f / (1.0f + 0.28f * 0.25f)},                   // |t| < 1, x > 0
        {0.5f, -1, -0.5f / (1.0f + 0.28f * 0.25f) + 3.1415927f},   // x < 0, y >= 0
        {-0.5f, -1, 0.5f / (1.0f + 0.28f * 0.25f) - 3.1415927f},   // x < 0, y < 0
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(FastAtan2(c.y, c.x), c.result) << c.y << " " << c.x;
}

TEST(FastMath, SqrtAndDistancesAgainstTheExactRoot) {
    EXPECT_EQ(FastSqrt(1.0f), 1.0f);
    // Zero is not exactly zero: a quarter of the float with bits 0x1fc00000.
    const uint32_t bits = 0x1fc00000;
    float guess;
    std::memcpy(&guess, &bits, 4);
    EXPECT_EQ(FastSqrt(0.0f), guess * 0.25f);
    EXPECT_GT(FastSqrt(0.0f), 0.0f);
    EXPECT_LT(FastSqrt(0.0f), 1e-19f);
    EXPECT_EQ(Distance2D(3, 4, 3, 4), FastSqrt(0.0f));

    const float values[] = {1e-8f, 1e-3f, 0.25f, 2.0f, 3.0f, 10.0f, 99.0f, 12345.0f, 6.25e6f, 1e12f};
    for (float v : values) EXPECT_NEAR(FastSqrt(v) / std::sqrt(v), 1.0, 2e-3) << v;
    EXPECT_NEAR(Distance2D(0, 0, 3, 4), 5.0f, 1e-3f);
    EXPECT_EQ(Distance2D(1, 2, 4, 6), FastSqrt(25.0f));
    EXPECT_EQ(Distance3D(1, 2, 3, 3, 5, 9), FastSqrt(49.0f));
    EXPECT_NEAR(Distance3D(0, 0, 0, 2, 3, 6), 7.0f, 1e-2f);
}
