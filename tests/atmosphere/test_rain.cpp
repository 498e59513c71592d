// Rain and snow: where the positions are scattered, how many are active, the
// drift with its wrap and the slow snow motion, the cull ahead of the camera,
// the sheets pushed against the wind, and the texture phase.
#include <cmath>

#include "atmosphere_fixture.h"
#include "camera_state.h"
#include "clouds.h"
#include "day_lighting.h"
#include "fast_math.h"
#include "map_description.h"
#include "rain.h"
#include "weather_state.h"
#include "wind.h"

using namespace atmotest;

class Rain : public AtmosphereTest {};

TEST_F(Rain, PositionsScatterOverAndAroundTheGrid) {
    // 100 columns by 40 rows of 25-unit cells: a grid of 2500 by 1000.
    MakeTerrain(100, 40, 25, 0);
    // x: 1500 x 0.02 + (7 % 400 - 150) - 30; z: 0 + (439 % 340 - 150) - 30; phase 99.
    ScriptRandom({1500, 7, 0, 439, 99});
    PlaceRainDrops();
    // 1500 x 0.02 = 30 and 7 % 400 = 7, so x is 30 + 7 - 150 - 30 = -143 cells, times 25; z is 99
    // - 150 - 30 = -81 cells.
    EXPECT_FLOAT_EQ(gRainDrops[0].x, (30.0f + 7 - 150 - 30) * 25);
    EXPECT_FLOAT_EQ(gRainDrops[0].z, (0.0f + 99 - 150 - 30) * 25);
    EXPECT_FLOAT_EQ(gRainDrops[0].phase, 0.99f);
    // Drops reach from -4500 to under 7000 on x and from -4500 to under 5500 on z, well around the
    // grid on each side.
    for (const RainDrop& d : gRainDrops) {
        ASSERT_GE(d.x, -180.0f * 25);
        ASSERT_LT(d.x, (60.0f + 100 + 150 - 30) * 25);
        ASSERT_GE(d.z, -180.0f * 25);
        ASSERT_LT(d.z, (60.0f + 40 + 150 - 30) * 25);
        ASSERT_LT(d.phase, 1.0f);
    }
}

TEST_F(Rain, TheRainAmountActivatesDropsInIndexOrder) {
    struct Case {
        float amount;
        int32_t active;
    };
    // The count is the amount times 20000, held between 0 and 20000 and cut to whole drops:
    // 0.00004 x 20000 = 0.8 gives none, 0.0002 gives four.
    const Case cases[] = {{0.5f, 10000}, {0.0f, 0}, {1.0f, 20000}, {3.0f, 20000}, {-1.0f, 0}, {0.00004f, 0}};
    for (const Case& c : cases) {
        gRainAmount = c.amount;
        EXPECT_EQ(ActiveRainDropCount(), c.active) << c.amount;
    }
    // With half the drops active, the move reaches drops 0 to 9999 and leaves drop 10000 where it
    // was.
    for (RainDrop& d : gRainDrops)
        d = RainDrop{0, 0, 0, 0};
    gRainAmount = 0.5f;
    MoveRainDrops();
    EXPECT_GT(gRainDrops[9999].x, 0.0f);
    EXPECT_EQ(gRainDrops[10000].x, 0.0f);
}

TEST_F(Rain, DropsDriftWrapAndMoveSlowlyOnlyInSnowMode) {
    gRainAmount = 1.0f;
    gFrameFactor = 2.0f;
    struct Case {
        int32_t mode;
        float dx, dz, dphase;
    };
    // Snow mode moves a quarter as far on x and a fortieth as far on z and in phase: 0.25 to
    // 0.0625, 0.125 to 0.003125, 0.1 to 0.0025.
    const Case cases[] = {
        {0, 0.25f, 0.125f, 0.1f},
        {1, 0.0625f, 0.003125f, 0.0025f},
        {2, 0.25f, 0.125f, 0.1f},  // other modes only change the texture
    };
    for (const Case& c : cases) {
        gWeatherMode = c.mode;
        gRainDrops[0] = RainDrop{100, 200, 0.5f, 0};
        MoveRainDrops();
        EXPECT_FLOAT_EQ(gRainDrops[0].x, 100 + c.dx) << c.mode;
        EXPECT_FLOAT_EQ(gRainDrops[0].z, 200 + c.dz) << c.mode;
        EXPECT_FLOAT_EQ(gRainDrops[0].phase, 0.5f + c.dphase) << c.mode;
    }
    gWeatherMode = 0;
    // 24999.9 + 0.25 comes back by 30000, z likewise, and the phase 0.95 + 0.1 wraps to 0.05.
    gRainDrops[0] = RainDrop{24999.9f, 24999.9f, 0.95f, 0};
    MoveRainDrops();
    EXPECT_NEAR(gRainDrops[0].x, 24999.9f + 0.25f - 30000, 0.01f);
    EXPECT_NEAR(gRainDrops[0].z, 24999.9f + 0.125f - 30000, 0.01f);
    EXPECT_NEAR(gRainDrops[0].phase, 0.05f, 1e-5f);
}

TEST_F(Rain, OnlyActiveDropsWithin750OfThePointAheadAreVisible) {
    gRainAmount = 0.0002f;  // four active drops
    gCamera.x = 1000;
    gCamera.z = 1000;
    gCamera.heading = 0;  // the point ahead is (1000, 980)
    float edge = 980 - 750;
    // The loop stops at the first float 750 or more from the point ahead, so drop 1 sits on the
    // limit and drop 2 just inside: a drop shows only under 750.
    while (Distance2D(1000, 980, 1000, edge) < 750)
        edge = std::nextafter(edge, -1e30f);
    // The fourth field is the visible flag, mostly preset against the result so the cull must
    // write it; drop 4 is at the point but past the four active drops.
    gRainDrops[0] = RainDrop{1000, 980 + 749.5f, 0, 0};
    gRainDrops[1] = RainDrop{1000, edge, 0, 1};
    gRainDrops[2] = RainDrop{1000, std::nextafter(edge, 1e30f) + 0.01f, 0, 0};
    gRainDrops[3] = RainDrop{5000, 5000, 0, 1};
    gRainDrops[4] = RainDrop{1000, 980, 0, 0};  // not active
    CullRainDrops();
    const uint8_t want[] = {1, 0, 1, 0, 0};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(gRainDrops[i].visible, want[i]) << i;
}

TEST_F(Rain, SheetsStandAtVisibleDropsWithTheirFootAgainstTheWind) {
    gRainAmount = 0.0002f;
    gWind.heading = 90;
    gWind.strength = 2;  // the foot moves 80 along -x
    gCamera.x = 300;
    gCamera.z = -400;
    gRainDrops[0] = RainDrop{100, 50, 0, 1};
    gRainDrops[1] = RainDrop{0, 0, 0, 0};
    gRainDrops[2] = RainDrop{-100, 20, 0, 1};
    gRainDrops[3] = RainDrop{0, 0, 0, 0};
    BuildRainBuffers();
    // Only drops 0 and 2 are active and visible: two sheets of four vertices.
    ASSERT_EQ(gRainBuffers.vertexCount, 8);
    const float a = FastAtan2(300 - 100, -400 - 50) - 180.0f;
    const float s = 4000 * std::sin(a), c = 4000 * std::cos(a);
    const float wx = 80, wz = std::cos(90 * 0.017453292f) * 80;
    // Each sheet spans 4000 either side of its drop and stands 2500 tall; only the two foot
    // corners take the wind offset, whose z part is cos 90° x 80, about 0.
    const float want[12] = {100 + s - wx, 0, 50 + c - wz, 100 - s - wx, 0, 50 - c - wz,
                            100 - s, 2500, 50 - c, 100 + s, 2500, 50 + c};
    for (int i = 0; i < 12; i++)
        EXPECT_NEAR(gRainBuffers.positions[i], want[i], 0.01f) << i;
    // The second sheet's x uses the camera's offset from drop 2, (400, -420).
    EXPECT_NEAR(gRainBuffers.positions[12], -100 + 4000 * std::sin(FastAtan2(400, -420) - 180.0f) - wx, 0.01f);
    // The fixed coordinates tile each sheet 64 x 32 times.
    FillRainTexCoords();
    const float corners[8] = {0, 0, 64, 0, 64, 32, 0, 32};
    for (int q : {0, 19999})
        for (int j = 0; j < 8; j++)
            EXPECT_EQ(gRainTexCoords[q * 8 + j], corners[j]);
}

TEST_F(Rain, ThePhaseAdvancesWhenNotPausedAndSlowlyInSnowMode) {
    struct Case {
        int32_t mode;
        uint8_t paused;
        float start, want;
    };
    // Out of snow mode the phase gains 0.05 a call, in snow mode 0.00125; paused it stays, and
    // 0.98 + 0.05 comes round to 0.03.
    const Case cases[] = {
        {0, 0, 0.2f, 0.25f},
        {1, 0, 0.2f, 0.20125f},
        {2, 0, 0.2f, 0.25f},
        {0, 1, 0.2f, 0.2f},
        {0, 0, 0.98f, 0.03f},  // past 1 it comes round
    };
    // A vertex count of 0 leaves DrawRain nothing to draw while it still steps the phase.
    gRainBuffers.vertexCount = 0;
    for (const Case& c : cases) {
        gWeatherMode = c.mode;
        gPaused = c.paused;
        gRainPhase = c.start;
        DrawRain();  // no buffers: nothing is drawn, the phase still moves
        EXPECT_NEAR(gRainPhase, c.want, 1e-6f) << c.mode << " " << (int)c.paused;
    }
}
