// The camera-centred wave grid: height query, whole-cell scrolling, the wave
// step's stages and the strip mesh, against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera_state.h"
#include "day_lighting.h"
#include "terrain_grid.h"
#include "water_particles.h"
#include "water_surface.h"

namespace {

class WaterGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCamera = CameraState{100.0f, 50.0f, 200.0f, 0, 0, 0};
        ResetWaterGrid();
        gPaused = 0;
        gFrameFactor = 1.0f;
        gWaterSurface.timer = 0.0f;
    }
};

TEST_F(WaterGridTest, FlatGridIsSeaLevelEverywhere) {
    for (float dx : {-500.0f, -100.0f, 0.0f, 33.3f, 170.0f})
        for (float dz : {-150.0f, 0.0f, 12.5f}) EXPECT_EQ(GetWaterHeight(gCamera.x + dx, gCamera.z + dz), 0.0f);
}

TEST_F(WaterGridTest, HeightInterpolatesOnTheTriangleOfTheCell) {
    // Cell (20, 20) at the camera: corners h(20,20)=1, h(21,20)=3, h(20,21)=5, h(21,21)=9.
    gWaterGrid[20][20].h = 1;
    gWaterGrid[21][20].h = 3;
    gWaterGrid[20][21].h = 5;
    gWaterGrid[21][21].h = 9;
    struct Case {
        float dx, dz, expect;
    } cases[] = {
        {0.0f, 0.0f, 1.0f},    // the corner itself
        {5.0f, 2.5f, 3.5f},    // s .5 > t .25: 1 + 2*.5 + 6*.25
        {2.5f, 5.0f, 4.0f},    // s .25 <= t .5: 1 + 4*.25 + 4*.5
        {5.0f, 5.0f, 5.0f},    // on the diagonal (a == b): 1 + 4*.5 + 4*.5
        {-5.0f, 0.0f, 0.5f},   // cell (19, 20): h(20,20)=1 reached at s=.5 along x: 0 + 1*.5
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GetWaterHeight(gCamera.x + c.dx, gCamera.z + c.dz), c.expect, 1e-5f) << c.dx << "," << c.dz;
}

TEST_F(WaterGridTest, HeightIsZeroOutsideTheStrictWindow) {
    for (int i = 0; i < WATER_GRID_SIZE; ++i)
        for (int j = 0; j < WATER_GRID_SIZE; ++j) gWaterGrid[i][j].h = 2.0f;
    // Inside: -190 < d < 180 along both axes.
    EXPECT_NEAR(GetWaterHeight(gCamera.x - 189.0f, gCamera.z), 2.0f, 1e-5f);
    EXPECT_NEAR(GetWaterHeight(gCamera.x + 179.0f, gCamera.z + 179.0f), 2.0f, 1e-5f);
    for (float d : {-190.0f, 180.0f, 250.0f, -1000.0f}) {
        EXPECT_EQ(GetWaterHeight(gCamera.x + d, gCamera.z), 0.0f) << d;
        EXPECT_EQ(GetWaterHeight(gCamera.x, gCamera.z + d), 0.0f) << d;
    }
    EXPECT_EQ(GetWaterHeight(NAN, gCamera.z), 0.0f);
}

TEST_F(WaterGridTest, ScrollOffsetShiftsTheQueryPoint) {
    gWaterGrid[21][20].h = 4.0f;
    ScrollWaterGrid(5.0f, 0.0f);  // less than a cell: no shift, offset 5
    EXPECT_FLOAT_EQ(gWaterSurface.offX, 5.0f);
    EXPECT_NEAR(GetWaterHeight(gCamera.x + 5.0f, gCamera.z), 4.0f, 1e-5f);  // fx = 21 exactly
}

TEST_F(WaterGridTest, ScrollShiftsWholeCellsAndKeepsTheRest) {
    for (int i = 0; i < WATER_GRID_SIZE; ++i) gWaterGrid[i][10].h = static_cast<float>(i);
    gWaterGrid[7][10].v = 0.5f;
    gCamera.x += 25.0f;
    ScrollWaterGrid(25.0f, 0.0f);
    EXPECT_FLOAT_EQ(gWaterSurface.offX, 5.0f);
    EXPECT_FLOAT_EQ(gWaterSurface.mx, gCamera.x);
    EXPECT_FLOAT_EQ(gWaterGrid[1][10].h, 3.0f);  // rows moved down by two
    EXPECT_FLOAT_EQ(gWaterGrid[5][10].v, 0.5f);
    EXPECT_FLOAT_EQ(gWaterGrid[37][10].h, 39.0f);
    EXPECT_FLOAT_EQ(gWaterGrid[0][10].h, 0.0f);  // row 0 and column 0 are not moved

    // Exactly one cell from zero does not shift: the offset must exceed it.
    ResetWaterGrid();
    gWaterGrid[12][10].h = 1.0f;
    ScrollWaterGrid(0.0f, 10.0f);
    EXPECT_FLOAT_EQ(gWaterSurface.offZ, 10.0f);
    EXPECT_FLOAT_EQ(gWaterGrid[12][10].h, 1.0f);

    // Backwards along z by 12: one cell, offset -2, columns move up by one.
    ResetWaterGrid();
    gWaterGrid[12][10].h = 1.0f;
    ScrollWaterGrid(0.0f, -12.0f);
    EXPECT_FLOAT_EQ(gWaterSurface.offZ, -2.0f);
    EXPECT_FLOAT_EQ(gWaterGrid[12][11].h, 1.0f);
    EXPECT_FLOAT_EQ(gWaterGrid[12][10].h, 0.0f);
}

TEST_F(WaterGridTest, HugeJumpLeavesTheGridInBounds) {
    gWaterGrid[20][20].h = 1.0f;
    ScrollWaterGrid(1.0e6f, -1.0e6f);
    EXPECT_LE(std::fabs(gWaterSurface.offX), kWaterCell);
    EXPECT_LE(std::fabs(gWaterSurface.offZ), kWaterCell);
    EXPECT_GT(gWaterSurface.offX, 0.0f);
    EXPECT_LT(gWaterSurface.offZ, 0.0f);
}

// A camera jump of any size, infinite ones too, is taken up at once: the
// rest is what repeated whole cells would leave, a jump past the grid moves
// no waves, and an infinite one leaves no rest.
TEST_F(WaterGridTest, JumpsOfAnySizeAreTakenUpAtOnce) {
    struct Case {
        float jump, rest;
    } cases[] = {
        {25.0f, 5.0f},
        {-37.5f, -7.5f},
        {20.0f, 10.0f},
        {10000005.0f, 5.0f},
        {1.0e12f, 4.0f},  // 999999995904: adding or taking 10 no longer changes it
        {-1.0e30f, -10.0f},  // 1000000015047466219876688855040: whole cells, one kept
        {INFINITY, 0.0f},
        {-INFINITY, 0.0f},
    };
    for (const Case& c : cases) {
        for (int axis = 0; axis < 2; ++axis) {
            ResetWaterGrid();
            gWaterGrid[20][20].h = 1.0f;
            ScrollWaterGrid(axis == 0 ? c.jump : 0.0f, axis == 1 ? c.jump : 0.0f);
            const float off = axis == 0 ? gWaterSurface.offX : gWaterSurface.offZ;
            EXPECT_EQ(off, c.rest) << c.jump << " axis " << axis;
            if (std::fabs(c.jump) >= WATER_GRID_SIZE * kWaterCell)
                EXPECT_EQ(gWaterGrid[20][20].h, 1.0f) << c.jump << " axis " << axis;
        }
    }
}

TEST_F(WaterGridTest, RelaxationPullsABumpDownInPlace) {
    gWaterGrid[10][10].h = 1.0f;
    RelaxWaterGrid(1);
    // (9,10) is visited first: v = .04, h = .04 * .98, stored v = .04 * .928.
    EXPECT_NEAR(gWaterGrid[9][10].h, 0.0392f, 1e-6f);
    EXPECT_NEAR(gWaterGrid[9][10].v, 0.03712f, 1e-6f);
    // (10,10) already sees the new (9,10) and (10,9): v = -.04*2 + (.0392-1)*.04*2 = -.156864.
    EXPECT_NEAR(gWaterGrid[10][10].h, (1.0f - 0.156864f) * 0.98f, 1e-6f);
    EXPECT_NEAR(gWaterGrid[10][10].v, -0.156864f * 0.928f, 1e-6f);
    // (11,10) sees the new (10,10) and the new (11,9), which felt (10,9): .0392*.04*.98 = .00153664.
    EXPECT_NEAR(gWaterGrid[11][10].h, (0.82627328f + 0.00153664f) * 0.04f * 0.98f, 1e-6f);
    // The border rows 0, 1, N-2, N-1 are never touched.
    gWaterGrid[1][5].h = 7.0f;
    RelaxWaterGrid(2);
    EXPECT_EQ(gWaterGrid[1][5].h, 7.0f);
}

TEST_F(WaterGridTest, NormalsFollowTheSlope) {
    gWaterGrid[5][4].h = 1.0f;  // seen from point (4,4): (h(4,4)-h(5,4), 1, h(5,4)-h(5,5)) = (-1, 1, 1)
    ComputeWaterNormals();
    const float n = 1.0f / std::sqrt(3.0f);
    EXPECT_NEAR(gWaterGrid[4][4].nx, -n, 2e-3f);
    EXPECT_NEAR(gWaterGrid[4][4].ny, n, 2e-3f);
    EXPECT_NEAR(gWaterGrid[4][4].nz, n, 2e-3f);
    EXPECT_NEAR(gWaterGrid[20][20].ny, 1.0f, 2e-3f);
}

TEST_F(WaterGridTest, MeshIsThirtyFourJoinedStrips) {
    gWaterGrid[3][1].h = 0.25f;
    gWaterGrid[2][1].ny = 0.5f;
    ComputeWaterNormals();
    gWaterGrid[2][1].nx = 0.3f;
    std::vector<float> pos(WATER_MESH_BYTES / sizeof(float)), nrm(WATER_MESH_BYTES / sizeof(float));
    ASSERT_EQ(BuildWaterMesh(pos.data(), nrm.data()), 2516);
    const float x0 = gWaterSurface.mx - 200.0f, z0 = gWaterSurface.mz - 200.0f;
    // Strip 0 starts with b(2) twice: point (3, 1) at row 3, column 2, seam normal.
    for (int k = 0; k < 2; ++k) {
        EXPECT_FLOAT_EQ(pos[k * 3], x0 + 30.0f);
        EXPECT_FLOAT_EQ(pos[k * 3 + 1], 0.25f);
        EXPECT_FLOAT_EQ(pos[k * 3 + 2], z0 + 20.0f);
        EXPECT_FLOAT_EQ(nrm[k * 3], -2.0f);
    }
    // Then a(2): row 2 with the normal of point (2, 1).
    EXPECT_FLOAT_EQ(pos[6], x0 + 20.0f);
    EXPECT_FLOAT_EQ(nrm[6], 0.3f);
    // The strip's last vertex is b(36) again, the next strip starts at row 4.
    EXPECT_FLOAT_EQ(pos[73 * 3 + 2], z0 + 360.0f);
    EXPECT_FLOAT_EQ(pos[74 * 3], x0 + 40.0f);
}

TEST_F(WaterGridTest, StepRunsEveryThirdFrameAndNotWhilePaused) {
    gWaterGrid[10][10].h = 1.0f;
    UpdateWaterSurface();
    UpdateWaterSurface();
    UpdateWaterSurface();  // timer 3: not above 3 yet
    EXPECT_EQ(gWaterGrid[10][10].h, 1.0f);
    EXPECT_EQ(gWaterSurface.meshVertexCount, 0);
    gPaused = 1;
    UpdateWaterSurface();  // due but paused: the timer runs on, nothing moves
    EXPECT_EQ(gWaterGrid[10][10].h, 1.0f);
    EXPECT_FLOAT_EQ(gWaterSurface.timer, 1.0f);
}

TEST_F(WaterGridTest, ShipSprayPushesOnlyWhereThereIsWaterAboveGround) {
    ASSERT_TRUE(gTerrain.Create(25000.0f, 25000.0f, 10, 10));  // flat ground at 0
    for (int c = 0; c < gTerrain.columns; ++c)
        for (int r = 0; r < gTerrain.rows; ++r) gTerrain.cells[c][r].height = -5.0f;
    SpawnShipSpray(gCamera.x, gCamera.z, 2.0f);  // point (20, 20), water 5 above ground: d = 1
    EXPECT_FLOAT_EQ(gWaterGrid[20][20].v, 2.0f);
    EXPECT_FLOAT_EQ(gWaterGrid[19][20].v, 1.0f);
    EXPECT_FLOAT_EQ(gWaterGrid[20][21].v, 1.0f);
    EXPECT_FLOAT_EQ(gWaterGrid[21][21].v, 0.0f);

    ResetWaterGrid();
    for (int c = 0; c < gTerrain.columns; ++c)
        for (int r = 0; r < gTerrain.rows; ++r) gTerrain.cells[c][r].height = 3.0f;
    SpawnShipSpray(gCamera.x, gCamera.z, 2.0f);  // ground above the water: no push
    EXPECT_FLOAT_EQ(gWaterGrid[20][20].v, 0.0f);
    // Far away or not a number: nothing happens and nothing is indexed.
    SpawnShipSpray(gCamera.x + 1.0e9f, gCamera.z, 2.0f);
    SpawnShipSpray(NAN, gCamera.z, 2.0f);
    gTerrain.Clear();
}

// The spray's particles go into the shared pool as kind 18 at the wave
// height; water at or below 0 makes none (the pool refuses them).
TEST_F(WaterGridTest, ShipSprayFillsTheWaterParticlePool) {
    ASSERT_TRUE(gTerrain.Create(25000.0f, 25000.0f, 10, 10));
    for (int c = 0; c < gTerrain.columns; ++c)
        for (int r = 0; r < gTerrain.rows; ++r) gTerrain.cells[c][r].height = -5.0f;
    gFrameFactor = 2.0f;  // up to 10 particles a call
    struct Case { float waterHeight; bool expectParticles; };
    for (const Case& c : {Case{0.5f, true}, Case{0.0f, false}, Case{-1.0f, false}}) {
        ClearWaterParticles();
        ResetWaterGrid();
        gWaterGrid[20][20].h = c.waterHeight;
        for (int n = 0; n < 20; ++n) SpawnShipSpray(gCamera.x, gCamera.z, -0.5f);
        int spawned = 0;
        for (const WaterParticle& p : gWaterParticles) {
            if (!p.alive) continue;
            ++spawned;
            EXPECT_EQ(p.kind, 18);
            EXPECT_FLOAT_EQ(p.x, gCamera.x);
            EXPECT_FLOAT_EQ(p.y, c.waterHeight);
            EXPECT_FLOAT_EQ(p.z, gCamera.z);
            EXPECT_FLOAT_EQ(p.size, 20.0f);  // |strength| x 40
            EXPECT_GE(p.life, 40.0f);
            EXPECT_LT(p.life, 90.0f);
            EXPECT_FLOAT_EQ(p.speed, 0.1f);
            EXPECT_FLOAT_EQ(p.growth, 1.0f);
            EXPECT_FLOAT_EQ(p.windFactor, 1.0f);
        }
        EXPECT_EQ(spawned > 0, c.expectParticles) << c.waterHeight;
    }
    ClearWaterParticles();
    gTerrain.Clear();
}

}  // namespace
