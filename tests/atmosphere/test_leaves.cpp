// Falling leaves: where they may appear, the full slot table, the packed
// arrays, drift and spin, dying under the ground, the clamp at the grid's
// edge, the pause, and the spawn rate that ignores the frame rate.
#include <cmath>

#include "atmosphere_fixture.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "falling_leaves.h"
#include "terrain_grid.h"
#include "wind.h"

using namespace atmotest;

class Leaves : public AtmosphereTest {
protected:
    void SetUp() override
    {
        AtmosphereTest::SetUp();
        // Every slot is reset before each test, so a slot a test does not set counts as dead.
        for (FallingLeaf& l : gFallingLeaves)
            l = FallingLeaf{};
        MakeTerrain(40, 40, 10, 0);  // 400 x 400; the forest is cells 15..24
        for (int c = 15; c < 25; c++)
            for (int r = 15; r < 25; r++)
                gTerrain.cells[c][r].hasTree = 1;
    }
};

// Each case scripts the two offset draws, then spin A, spin B and one more; a spot off the forest
// stops the spawn after the two offsets.
TEST_F(Leaves, LeavesAppearOnlyOverForestCellsAwayFromTheEdge) {
    struct Case {
        float camX, camZ;
        int32_t dx, dz;  // draws for the offsets: value x 0.1 - 20
        bool made;
    };
    // With 10-unit cells the fourth case gives 399 x 0.1 - 20 = 19.9 and 0 x 0.1 - 20 = -20, so
    // the leaf stands at (219.9, 180) in cells 21 and 18, both forest; the last case's 400 falls
    // in column 40, past 40 - 10 = 30.
    const Case cases[] = {
        {200, 200, 200, 200, true},   // (200, 200): cell 20, 20, forest
        {100, 100, 200, 200, false},  // cell 10: not inside 10 < c
        {120, 200, 200, 200, false},  // cell 12: no tree
        {200, 200, 399, 0, true},     // (219.9, 180): cells 21, 18
        {400, 200, 200, 200, false},  // past columns - 10
    };
    for (const Case& c : cases) {
        gFallingLeaves[0] = FallingLeaf{};
        gCamera.x = c.camX;
        gCamera.y = 50;
        gCamera.z = c.camZ;
        ScriptRandom({c.dx, c.dz, 90, 180, 3});
        // Draws() returns the count since its last call, so this call zeroes it before the spawn.
        Draws();
        SpawnFallingLeaf();
        EXPECT_EQ(gFallingLeaves[0].alive, c.made ? 1 : 0) << c.camX << " " << c.dx;
        // Both positions are drawn before the spot is judged.
        EXPECT_EQ(Draws(), c.made ? 5u : 2u);
        if (!c.made)
            continue;
        const FallingLeaf& l = gFallingLeaves[0];
        EXPECT_FLOAT_EQ(l.x, c.camX + c.dx * 0.1f - 20);
        EXPECT_FLOAT_EQ(l.z, c.camZ + c.dz * 0.1f - 20);
        // The new leaf starts 7 above the camera's height of 50, and with the fifth draw at 3 its
        // atlas u is 0.75.
        EXPECT_EQ(l.y, 57);
        EXPECT_EQ(l.spinA, 90);
        EXPECT_EQ(l.spinB, 180);
        EXPECT_EQ(l.atlasU, 0.75f);
    }
}

TEST_F(Leaves, TheLowestFreeSlotIsTakenAndAFullTableTakesNoMore) {
    gCamera.x = gCamera.z = 200;
    gFallingLeaves[0].alive = 1;
    gFallingLeaves[2].alive = 1;
    // Slots 0 and 2 are alive, so the search takes slot 1 and leaves slot 3 dead.
    ScriptRandom({200, 200, 0, 0, 0});
    SpawnFallingLeaf();
    EXPECT_EQ(gFallingLeaves[1].alive, 1);
    EXPECT_EQ(gFallingLeaves[3].alive, 0);

    // The fields run x, y, z, spin A, spin B, alive, atlas u, column, row; every slot is now
    // alive.
    for (FallingLeaf& l : gFallingLeaves)
        l = FallingLeaf{200, 50, 200, 0, 0, 1, 0.25f, 20, 20};
    Draws();
    SpawnFallingLeaf();
    EXPECT_EQ(Draws(), 0u);
    PackAndMoveFallingLeaves();
    // Each live leaf packs 16 floats into each array, so 4800 floats here are 300 live slots.
    EXPECT_EQ(gLeafFloatsA, 4800);
    EXPECT_EQ(gLeafFloatsB, 4800);
}

TEST_F(Leaves, OneLeafIsOneQuadOfItsValuesBeforeTheMove) {
    gWind.heading = 90;
    gWind.strength = 10;  // drift 0.1 along -x a frame
    gFallingLeaves[5] = FallingLeaf{200, 50, 210, 30, 60, 1, 0.5f, 20, 21};
    PackAndMoveFallingLeaves();
    ASSERT_EQ(gLeafFloatsA, 16);
    // Spins are kept in degrees and packed in radians.
    const float a = 30 * 0.017453292f, b = 60 * 0.017453292f;
    // Per corner, array A holds two offsets of 0.1, spin A and z, and array B holds u (0.5 or
    // 0.75), minus or plus spin B, x and y, all from before this call's move.
    const float wantA[16] = {0.1f, -0.1f, a, 210, -0.1f, -0.1f, a, 210, -0.1f, 0.1f, a, 210, 0.1f, 0.1f, a, 210};
    const float wantB[16] = {0.5f, -b, 200, 50, 0.75f, -b, 200, 50, 0.75f, b, 200, 50, 0.5f, b, 200, 50};
    for (int i = 0; i < 16; i++) {
        EXPECT_FLOAT_EQ(gLeafArrayA[i], wantA[i]) << i;
        EXPECT_FLOAT_EQ(gLeafArrayB[i], wantB[i]) << i;
    }
    const FallingLeaf& l = gFallingLeaves[5];
    // z keeps 210 because a heading of 90 puts all the drift on x; each spin gains 3 and y falls
    // 0.04.
    EXPECT_NEAR(l.x, 199.9f, 1e-4f);
    EXPECT_NEAR(l.z, 210, 1e-4f);
    EXPECT_EQ(l.spinA, 33);
    EXPECT_EQ(l.spinB, 63);
    EXPECT_FLOAT_EQ(l.y, 49.96f);

    // No leaf alive: nothing packed.
    gFallingLeaves[5].alive = 0;
    PackAndMoveFallingLeaves();
    EXPECT_EQ(gLeafFloatsA, 0);
}

TEST_F(Leaves, ALeafReadsItsCellClampedToTheGridAndDiesWellBelowTheGround) {
    // A leaf dies 20 under its cell's ground: below 80 over column 39 row 20, below -520 over cell
    // 1, 1.
    gTerrain.cells[39][20].height = 100;
    gTerrain.cells[1][1].height = -500;
    struct Case {
        float x, y, z;
        int32_t column, row;
        uint8_t alive;
    };
    const Case cases[] = {
        {5000, 90, 200, 39, 20, 1},   // past the last column: column 39
        {5000, 79, 200, 39, 20, 0},   // below 100 - 20
        {-50, -300, -50, 1, 1, 1},    // before the first cell: cell 1
        {-50, -521, -50, 1, 1, 0},
        {1e30f, 0, 200, 39, 20, 0},   // absurdly far: still a cell of the grid
    };
    for (const Case& c : cases) {
        // The added 0.04 is one frame's fall, so each leaf is judged at the case's y; x = -50
        // clamps to cell 1, not 0.
        gFallingLeaves[0] = FallingLeaf{c.x, c.y + 0.04f, c.z, 0, 0, 1, 0, 0, 0};
        PackAndMoveFallingLeaves();
        EXPECT_EQ(gFallingLeaves[0].column, c.column) << c.x;
        EXPECT_EQ(gFallingLeaves[0].row, c.row) << c.x;
        EXPECT_EQ(gFallingLeaves[0].alive, c.alive) << c.x << " " << c.y;
    }
}

TEST_F(Leaves, WhilePausedLeavesAreDrawnButNeitherMoveNorSpawn) {
    gPaused = 1;
    gWind.strength = 10;
    gCamera.x = gCamera.z = 200;
    gFallingLeaves[0] = FallingLeaf{200, 50, 200, 10, 10, 1, 0, 20, 20};
    // The leading 0 is the chance draw of MaybeSpawnFallingLeaf; the spawn after it takes slot 1
    // because slot 0 is alive.
    ScriptRandom({0, 200, 200, 0, 0, 0});
    PackAndMoveFallingLeaves();
    MaybeSpawnFallingLeaf();
    // Paused, the live leaf is still packed as one quad.
    EXPECT_EQ(gLeafFloatsA, 16);
    EXPECT_EQ(gFallingLeaves[0].x, 200);
    EXPECT_EQ(gFallingLeaves[0].y, 50);
    EXPECT_EQ(gFallingLeaves[0].spinA, 10);
    EXPECT_EQ(gFallingLeaves[1].alive, 0);
    gPaused = 0;
    ScriptRandom({0, 200, 200, 0, 0, 0});
    MaybeSpawnFallingLeaf();
    EXPECT_EQ(gFallingLeaves[1].alive, 1);
}

TEST_F(Leaves, SpawnChanceKeepsTheRatePerSecond) {
    struct Case {
        float factor;
        int32_t n;
    };
    // Doubling the frame factor halves the divisor (1 gives 4, 2 gives 2, 4 gives 1); a factor of
    // 0 or 1e-9 gets 1000000.
    const Case cases[] = {{1, 4}, {2, 2}, {0.5f, 7}, {4, 1}, {0, 1000000}, {1e-9f, 1000000}};
    for (const Case& c : cases) {
        gFrameFactor = c.factor;
        EXPECT_EQ(LeafSpawnDivisor(), c.n) << c.factor;
    }
}
