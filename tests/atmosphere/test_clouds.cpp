// Clouds: placement from the random draws, the active count that follows the
// cloud amount, the cull ahead of the camera and its far-to-near order, wind
// drift with the wrap around the map, and the packed streams.
#include <cmath>

#include "atmosphere_fixture.h"
#include "camera_state.h"
#include "clouds.h"
#include "day_lighting.h"
#include "fast_math.h"
#include "weather_state.h"
#include "wind.h"

using namespace atmotest;

class Clouds : public AtmosphereTest {};

// The first z beyond (x, z0) at which the game's distance measure reaches r.
float OnCircle(float x, float z0, float r)
{
    float z = z0 - r;
    while (Distance2D(x, z0, x, z) < r)
        z = std::nextafter(z, -1e30f);
    return z;
}

TEST_F(Clouds, PlacementScalesTheDrawsOfEachGroupAndCyclesTheAtlas) {
    // Group 0: centre (4500 - 3000, 1000 - 3000), base 300 - 200; puff 0
    // offsets (200 - 140, 100 - 140), y 50; puff 1 offsets (0 - 140, 279 - 140), y 199.
    ScriptRandom({4500, 1000, 300, 200, 100, 50, 0, 279, 199});
    PlaceClouds();
    const float cx = 1500, cz = -2000, base = 100;
    struct Case {
        int index;
        float ox, oz, oy;
    };
    const Case cases[] = {{0, 60, -40, 50}, {1, -140, 139, 199}};
    for (const Case& c : cases) {
        const CloudPuff& p = gClouds[c.index];
        const float raw = 2400.0f - 0.5f * FastSqrt((c.ox - cx) * (c.ox - cx) + (c.oz - cz) * (c.oz - cz));
        EXPECT_FLOAT_EQ(p.centreX, cx * 25) << c.index;
        EXPECT_FLOAT_EQ(p.centreZ, cz * 25) << c.index;
        EXPECT_FLOAT_EQ(p.offsetX, c.ox * 25) << c.index;
        EXPECT_FLOAT_EQ(p.offsetZ, c.oz * 25) << c.index;
        EXPECT_FLOAT_EQ(p.offsetY, c.oy * 20) << c.index;
        EXPECT_FLOAT_EQ(p.height, (base + 0.4f * raw) * 2) << c.index;
        EXPECT_FLOAT_EQ(p.size, 1.5f * raw) << c.index;
        EXPECT_FLOAT_EQ(p.atlasU0, c.index * 0.25f) << c.index;
        EXPECT_FLOAT_EQ(p.atlasU1, c.index * 0.25f + 0.25f) << c.index;
    }
    // The atlas column runs 0, 1, 2, 3, 0 ... over all puffs, across groups.
    for (int i : {3, 4, 12, 13, 3599})
        EXPECT_FLOAT_EQ(gClouds[i].atlasU0, (i % 4) * 0.25f) << i;
    // Every centre lies on the 25-unit lattice of -75000 .. 74975.
    for (const CloudPuff& p : gClouds) {
        ASSERT_GE(p.centreX, -75000.0f);
        ASSERT_LT(p.centreX, 75000.0f);
        ASSERT_EQ(std::fmod(p.centreX, 25.0f), 0.0f);
        ASSERT_GT(p.size, 0.0f);
    }
}

TEST_F(Clouds, ActiveCountFollowsTheCloudAmountWithinTheTable) {
    // Far away from the camera so that none is visible: only the count matters.
    for (CloudPuff& p : gClouds)
        p = CloudPuff{1e6f, 0, 1e6f, 0, 0, 0, 10, 0, 0.25f, 0, 0, 0};
    struct Case {
        float cloudiness;
        float count;
    };
    const Case cases[] = {{0.0f, 720}, {0.5f, 2160}, {1.0f, 3600}, {2.0f, 3600}, {-1.0f, 0}};
    for (const Case& c : cases) {
        gCloudiness = c.cloudiness;
        CullAndSortClouds();
        EXPECT_EQ(gCloudCount, c.count) << c.cloudiness;
        EXPECT_EQ(gVisibleClouds.count, 0);
    }
}

TEST_F(Clouds, CullKeepsActivePuffsWithinTheCircleAheadSortedFarToNear) {
    for (CloudPuff& p : gClouds)
        p = CloudPuff{1e6f, 0, 1e6f, 0, 0, 0, 10, 0, 0.25f, 0, 0, 0};
    // Heading 0 looks along -z: the point ahead is (0, -17250).
    gCamera.heading = 0;
    const float ahead = -17250;
    struct Put {
        int index;
        float x, z;
    };
    const Put puts[] = {
        {0, 0, ahead + 34999},   // inside
        {1, 0, OnCircle(0, ahead, 35000)},  // on the circle: out
        {2, 100, ahead},         // near the point ahead
        {3, 0, ahead - 30000},   // far ahead: farthest from the camera
        {5, 0, ahead + 20000},   // beside the camera
        {800, 0, ahead},         // inside but not active at cloudiness 0 (720 puffs)
    };
    for (const Put& p : puts) {
        gClouds[p.index].centreX = p.x;
        gClouds[p.index].centreZ = p.z;
        gClouds[p.index].height = 1000;
    }
    CullAndSortClouds();
    ASSERT_EQ(gVisibleClouds.count, 4);
    const int order[] = {3, 0, 2, 5};  // far to near
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(gVisibleClouds.indices[i], order[i]) << i;
    EXPECT_NEAR(gClouds[3].cameraDistance, Distance3D(0, 0, 0, 0, 1000, ahead - 30000), 1.0f);

    // Turned round (heading 180) the circle lies behind: puff 1 is now the
    // point itself and the ones ahead drop out.
    gCamera.heading = 180;
    CullAndSortClouds();
    bool one = false;
    for (int i = 0; i < gVisibleClouds.count; i++)
        one = one || gVisibleClouds.indices[i] == 3;
    EXPECT_FALSE(one);
}

TEST_F(Clouds, VisiblePuffsDriftDownwindAndWrapRoundTheMap) {
    gWind.strength = 10;  // 4 units a frame at 60 frames per second
    struct Case {
        float heading;
        float x, z;
        float wantX, wantZ;
    };
    const Case cases[] = {
        {270, 39998, 0, 39998 + 4 - 70000, 0},    // pushed past +40000
        {90, -29998, 0, -29998 - 4 + 70000, 0},   // pushed past -30000
        {180, 0, 39999, 0, 39999 + 4 - 70000},
        {0, 0, -29999, 0, -29999 - 4 + 70000},
        {270, 1000, 0, 1004, 0},                  // no wrap
    };
    for (const Case& c : cases) {
        gWind.heading = c.heading;
        gClouds[0] = CloudPuff{c.x, 1000, c.z, 0, 0, 0, 100, 0, 0.25f, 0, 0, 0};
        gClouds[1] = CloudPuff{c.x, 1000, c.z, 0, 0, 0, 100, 0, 0.25f, 0, 0, 0};
        gVisibleClouds.count = 1;  // puff 1 is not visible and stays put
        gVisibleClouds.indices[0] = 0;
        BuildCloudBuffers();
        EXPECT_NEAR(gClouds[0].centreX, c.wantX, 0.01f) << c.heading;
        EXPECT_NEAR(gClouds[0].centreZ, c.wantZ, 0.01f) << c.heading;
        EXPECT_EQ(gClouds[1].centreX, c.x);
        EXPECT_EQ(gClouds[1].centreZ, c.z);
    }
    // Paused: no drift, but the streams are rebuilt.
    gPaused = 1;
    gClouds[0].centreX = 500;
    gCloudBuffers.vertexCount = 0;
    BuildCloudBuffers();
    EXPECT_EQ(gClouds[0].centreX, 500);
    EXPECT_EQ(gCloudBuffers.vertexCount, 4);
}

TEST_F(Clouds, StreamsCarryTheAnglesOfThePreviousBuild) {
    gClouds[7] = CloudPuff{1000, 500, -2000, 10, 20, 30, 300, 0.5f, 0.75f, 0, 0, 0};
    gVisibleClouds.count = 1;
    gVisibleClouds.indices[0] = 7;
    gCamera.x = 0;
    gCamera.y = 100;
    gCamera.z = 0;
    BuildCloudBuffers();
    ASSERT_EQ(gCloudBuffers.vertexCount, 4);
    // First build: the stored angles were 0.
    EXPECT_EQ(gCloudBuffers.a[1], 0.0f);
    EXPECT_EQ(gCloudBuffers.b[1], -0.0f);
    const float dx = 1010, dy = 420, dz = -1970;
    const float facing = FastAtan2(dx, dz) + 3.1415927f;
    const float elevation = FastAtan2(dy, FastSqrt(dx * dx + dz * dz));
    EXPECT_FLOAT_EQ(gClouds[7].facingAngle, facing);
    EXPECT_FLOAT_EQ(gClouds[7].elevationAngle, elevation);

    BuildCloudBuffers();
    const std::vector<float> wantA = {300, elevation, -2000, -300, elevation, -2000,
                                      -300, elevation, -2000, 300, elevation, -2000};
    const std::vector<float> wantB = {0.5f, -facing, 1000, 500, 0.75f, -facing, 1000, 500,
                                      0.75f, facing, 1000, 500, 0.5f, facing, 1000, 500};
    const std::vector<float> wantC = {10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30};
    EXPECT_EQ(gCloudBuffers.a, wantA);
    EXPECT_EQ(gCloudBuffers.b, wantB);
    EXPECT_EQ(gCloudBuffers.c, wantC);

    // Nothing visible: no vertices.
    gVisibleClouds.count = 0;
    BuildCloudBuffers();
    EXPECT_EQ(gCloudBuffers.vertexCount, 0);
}

// A puff whose middle sits 200 up or lower drifts with the rest but leaves no
// quad in the streams (the program fades it out completely).
TEST_F(Clouds, PuffsTooLowToShowDriftButLeaveNoQuad) {
    gWind.strength = 10;
    gWind.heading = 270;
    struct Case {
        float height, offsetY;
        bool shows;
    };
    const Case cases[] = {{150, 50, false}, {100, 101, true}, {-80, 0, false}, {1000, 0, true}};
    gVisibleClouds.count = 0;
    for (int i = 0; i < 4; i++) {
        gClouds[i] = CloudPuff{1000, cases[i].height, 0, 0, cases[i].offsetY, 0, 100, 0, 0.25f, 0, 0, 0};
        gVisibleClouds.indices[gVisibleClouds.count++] = i;
    }
    BuildCloudBuffers();
    ASSERT_EQ(gCloudBuffers.vertexCount, 8);
    EXPECT_EQ(gCloudBuffers.b[3], 100);  // the group heights of the two that show
    EXPECT_EQ(gCloudBuffers.b[19], 1000);
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(gClouds[i].centreX, 1004, 0.01f) << i;
        EXPECT_EQ(CloudPuffShows(gClouds[i]), cases[i].shows) << i;
    }
}
