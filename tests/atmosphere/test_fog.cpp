// Fog banks: group centres only on ground strictly between 100 and 1200, a
// bounded search on a map without such ground, the puffs of a group, the
// cull with its fixed count, and the turning streams that go on while paused.
#include <cmath>
#include <fstream>
#include <sstream>

#include "atmosphere_fixture.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "fast_math.h"
#include "fog_banks.h"
#include "log.h"
#include "terrain_grid.h"
#include "test_util.h"

using namespace atmotest;

class Fog : public AtmosphereTest {};

// A 10 x 10 grid of 2500-unit cells: columns 0-3 at 100, 4-6 at 1200, 7-9 at
// 600, so that cell-unit x 150 stands on 100, 500 on 1200 and 800 on 600.
static void BandedTerrain()
{
    MakeTerrain(10, 10, 2500, 0);
    for (int c = 0; c < 10; c++)
        for (int r = 0; r < 10; r++)
            gTerrain.cells[c][r].height = c < 4 ? 100.0f : c < 7 ? 1200.0f : 600.0f;
}

TEST_F(Fog, GroupCentresOnGroundOf100Or1200AreDrawnAgain) {
    BandedTerrain();
    // cx draws: 50 + 100 = 150 (ground 100), 400 + 100 = 500 (1200), 700 + 100 = 800 (600).
    // Then puff 0: px 75 - 75 = 0 offset, pz 100 - 75 = 25, rotation 45, spin 9 + 1.
    ScriptRandom({50, 300, 400, 300, 700, 300, 75, 100, 45, 9});
    PlaceFogPuffs();
    const FogPuff& f = gFogPuffs[0];
    EXPECT_EQ(f.centreX, 800);
    EXPECT_EQ(f.centreZ, 400);
    EXPECT_EQ(f.posX, 800 * 25);
    EXPECT_EQ(f.posZ, 425 * 25);
    EXPECT_FLOAT_EQ(f.size, (2400 - 0.5f * FastSqrt(25 * 25)) * 0.1875f);
    EXPECT_FLOAT_EQ(f.groundHeight, 600);
    EXPECT_EQ(f.offsetY, 0);
    EXPECT_EQ(f.rotation, 45);
    EXPECT_FLOAT_EQ(f.spin, 10 * 0.0005f);
    EXPECT_EQ(f.atlasU0, 0);
    // Every group found ground between 100 and 1200 and its 12 puffs share the centre.
    for (int g = 0; g < FOG_GROUP_COUNT; g++) {
        const FogPuff& first = gFogPuffs[g * 12];
        const float h = GetTerrainHeight(first.centreX * 25, first.centreZ * 25);
        ASSERT_GT(h, 100.0f) << g;
        ASSERT_LT(h, 1200.0f) << g;
        for (int p = 1; p < 12; p++) {
            const FogPuff& q = gFogPuffs[g * 12 + p];
            ASSERT_EQ(q.centreX, first.centreX);
            ASSERT_LE(std::fabs(q.posX / 25 - q.centreX), 75.0f);
            ASSERT_EQ(q.atlasU0, ((g * 12 + p) % 4) * 0.25f);
            ASSERT_GE(q.spin, 0.0005f);
            ASSERT_LE(q.spin, 10 * 0.0005f);
        }
    }
}

TEST_F(Fog, PlacementEndsOnAMapWithoutHillsAndLogsIt) {
    vektest::TempDir dir;
    gUserFolder = dir.path();
    ASSERT_TRUE(vektest::MakeDirs(dir.file("RFL")));
    MakeTerrain(10, 10, 2500, 50);  // all ground at 50
    Draws();
    PlaceFogPuffs();
    // Each group tries its bounded number of centres (two draws each), then
    // places its 12 puffs (four draws each) around the last try.
    EXPECT_EQ(Draws(), (uint64_t)FOG_GROUP_COUNT * (FOG_PLACEMENT_TRIES * 2 + 12 * 4));
    for (const FogPuff& f : gFogPuffs) {
        ASSERT_GE(f.centreX, 100);
        ASSERT_LE(f.centreX, 899);
        ASSERT_FLOAT_EQ(f.groundHeight, 50);
    }
    const std::string log = vektest::ReadText(GetLogPath());
    EXPECT_NE(log.find("fog: groups without ground between 100 and 1200, placed at their last try: 200\n"),
              std::string::npos)
        << log;
    gUserFolder.clear();
}

TEST_F(Fog, CullTakesEveryPuffWithinTheCircleAheadFarToNear) {
    for (FogPuff& f : gFogPuffs)
        f = FogPuff{0, 0, 0, 1e6f, 0, 1e6f, 10, 0, 0.25f, 0, 0, 0, 0, 0.001f};
    gCamera.heading = 270;  // the point ahead is (-17250, 0)
    // Positions are the cell-unit centre plus the world position.
    gFogPuffs[10] = FogPuff{100, 300, 0, -17350, 0, 0, 10, 0, 0.25f, 0, 0, 0, 0, 0.001f};     // at the point
    gFogPuffs[2399] = FogPuff{100, 300, 0, -40000, 0, 0, 10, 0, 0.25f, 0, 0, 0, 0, 0.001f};   // farther
    gFogPuffs[5] = FogPuff{0, 300, 0, -17250 - 35001, 0, 0, 10, 0, 0.25f, 0, 0, 0, 0, 0.001f};  // out
    CullFogPuffs();
    EXPECT_EQ(gFogPuffCount, 2400);
    ASSERT_EQ(gVisibleFogPuffs.count, 2);
    EXPECT_EQ(gVisibleFogPuffs.indices[0], 2399);
    EXPECT_EQ(gVisibleFogPuffs.indices[1], 10);
    EXPECT_NEAR(gFogPuffs[10].cameraDistance, Distance3D(0, 0, 0, -17250, 300, 0), 1.0f);
}

TEST_F(Fog, PuffsTurnEveryFramePausedOrNotAndTheStreamsCarryThePreviousValues) {
    gFogPuffs[3] = FogPuff{200, 400, 300, 5000, 0, 7500, 420, 0.25f, 0.5f, 0, 0, 1234, 30, 0.002f};
    gVisibleFogPuffs.count = 1;
    gVisibleFogPuffs.indices[0] = 3;
    gFrameFactor = 2;
    for (uint8_t paused : {0, 1}) {
        gPaused = paused;
        const float before = gFogPuffs[3].rotation;
        UpdateFogPuffs();
        EXPECT_FLOAT_EQ(gFogPuffs[3].rotation, before + 0.004f) << (int)paused;
        ASSERT_EQ(gFogBuffers.vertexCount, 4);
        EXPECT_EQ(gFogBuffers.a[3], before);  // the stream has the rotation before this frame
    }
    const float dx = 5200, dy = 400, dz = 7800;
    const float facing = FastAtan2(dx, dz) + 3.1415927f;
    const float elevation = FastAtan2(dy, FastSqrt(dx * dx + dz * dz));
    EXPECT_FLOAT_EQ(gFogPuffs[3].facingAngle, facing);
    const std::vector<float> wantB = {0.25f, -facing, 200, 400, 0.5f, -facing, 200, 400,
                                      0.5f,  facing,  200, 400, 0.25f, facing, 200, 400};
    const std::vector<float> wantC = {5000, 0, 7500, 1234, 5000, 0, 7500, 1234,
                                      5000, 0, 7500, 1234, 5000, 0, 7500, 1234};
    EXPECT_EQ(gFogBuffers.b, wantB);
    EXPECT_EQ(gFogBuffers.c, wantC);
    EXPECT_EQ(gFogBuffers.a[0], 420);
    EXPECT_EQ(gFogBuffers.a[1], elevation);
    EXPECT_EQ(gFogBuffers.a[4], -420);
    EXPECT_EQ(gFogBuffers.a[2], 300);
}

// A puff over the sea or the shore, or on the tops, turns with the rest but
// leaves no quad in the streams (the program would draw it as nothing).
TEST_F(Fog, PuffsOutsideTheValleysTurnButLeaveNoQuad) {
    const float grounds[] = {-5, kFogLowestShowingGround, 11, 499, kFogHighestShowingGround, 900};
    gVisibleFogPuffs.count = 0;
    for (int i = 0; i < 6; i++) {
        gFogPuffs[i] = FogPuff{200, grounds[i], 300, 5000, 0, 7500, 420, 0.25f, 0.5f, 0, 0, 1234, 30, 0.002f};
        gVisibleFogPuffs.indices[gVisibleFogPuffs.count++] = i;
    }
    gFrameFactor = 1;
    UpdateFogPuffs();
    ASSERT_EQ(gFogBuffers.vertexCount, 8);
    EXPECT_EQ(gFogBuffers.b[3], 11);  // the ground heights of the two that show
    EXPECT_EQ(gFogBuffers.b[19], 499);
    for (int i = 0; i < 6; i++)
        EXPECT_FLOAT_EQ(gFogPuffs[i].rotation, 30.002f) << i;
}
