// Bucket water putting out burning cells on the injected game clock, and the
// fire particles that burning cells give off through the tree update.
#include <vector>

#include "fire_dousing.h"
#include "terrain_fires.h"
#include "trees.h"
#include "veg_fixture.h"
#include "water_particles.h"

using namespace vegtest;

namespace {

class Dousing : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        ClearWaterParticles();
        MakeTerrain(10, 10, 20);
    }
    void TearDown() override {
        ClearWaterParticles();
        TerrainTest::TearDown();
    }
    // A live particle of the kind at (x, y, z), listed as the collection does.
    void Drop(float x, float y, float z, int kind = 7) {
        const int i = next_++;
        WaterParticle& p = gWaterParticles[i];
        p = WaterParticle{};
        p.kind = kind;
        p.alive = 1;
        p.x = x;
        p.y = y;
        p.z = z;
        gLiveWaterParticles.index[gLiveWaterParticles.count++] = i;
    }
    void Burn(std::vector<std::pair<int, int>> cells) {
        for (auto& c : cells) gTerrain.cells[c.first][c.second].burning = 1;
        gAnyCellBurning = 1;
    }
    int Burning(int c, int r) { return gTerrain.cells[c][r].burning; }
    int next_ = 0;
};

}  // namespace

TEST_F(Dousing, DropsNearTheGroundPutOutTheCellsAround) {
    Burn({{4, 4}, {5, 5}, {6, 6}});
    Drop(130, 24.9f, 130);  // over cell (5, 5), 4.9 above the ground
    EXPECT_EQ(DouseBurningCellsAt(1000), 0);  // the last fires went out
    EXPECT_EQ(Burning(4, 4), 0);
    EXPECT_EQ(Burning(5, 5), 0);
    EXPECT_EQ(Burning(6, 6), 0);
    EXPECT_EQ(gAnyCellBurning, 0);
    EXPECT_EQ(gFireLastSpreadMs, 1000);
    EXPECT_EQ(gDousingStarted, 1);
}

TEST_F(Dousing, DropsFiveOrMoreAboveDoNothing) {
    Burn({{5, 5}});
    Drop(130, 25.0f, 130);
    Drop(130, 24.0f, 130, 3);  // not bucket water
    gWaterParticles[next_ - 1].alive = 1;
    Drop(135, 21.0f, 135);
    gWaterParticles[next_ - 1].alive = 0;  // listed but dead
    gFireLastSpreadMs = 77;
    EXPECT_EQ(DouseBurningCellsAt(1000), 1);
    EXPECT_EQ(Burning(5, 5), 1);
    EXPECT_EQ(gFireLastSpreadMs, 77);
}

TEST_F(Dousing, TerrainBelowTheSeaCountsAsZero) {
    MakeTerrain(10, 10, -30);
    Burn({{5, 5}});
    Drop(130, 5.0f, 130);  // 35 above the sea bed but 5 above the water
    DouseBurningCellsAt(1000);
    EXPECT_EQ(Burning(5, 5), 1);
    Drop(130, 4.9f, 130);
    DouseBurningCellsAt(1001);
    EXPECT_EQ(Burning(5, 5), 0);
}

TEST_F(Dousing, EdgesAreClampedIntoTheGrid) {
    struct Case {
        float x, z;
        std::vector<std::pair<int, int>> doused, kept;
    };
    const Case cases[] = {
        {10, 130, {{0, 4}, {1, 6}}, {{2, 5}}},           // column 0: columns 0 and 1
        {-10, 130, {{0, 5}, {1, 5}}, {{2, 5}}},          // -25 < x < 25 is column 0 too
        {240, 130, {{9, 5}, {8, 4}}, {{7, 5}}},          // last column: the last two
        {130, 240, {{5, 9}, {4, 8}}, {{5, 7}}},          // last row
        {260, 130, {}, {{9, 5}, {8, 5}}},                // beyond the grid: no cell
        {130, -30, {}, {{5, 0}}},                        // before it
    };
    for (const Case& k : cases) {
        for (int c = 0; c < 10; c++)
            for (int r = 0; r < 10; r++) gTerrain.cells[c][r].burning = 1;
        gAnyCellBurning = 1;
        gLiveWaterParticles.count = 0;
        next_ = 0;
        Drop(k.x, 21, k.z);
        DouseBurningCellsAt(5000);
        for (auto& d : k.doused) EXPECT_EQ(Burning(d.first, d.second), 0) << k.x << "," << k.z;
        for (auto& d : k.kept) EXPECT_EQ(Burning(d.first, d.second), 1) << k.x << "," << k.z;
    }
}

TEST_F(Dousing, FlagStaysOnWhileFiresBurnAndIgnoresTheLastTwoColumnsAndRows) {
    Burn({{2, 2}, {7, 7}});
    Drop(50, 21, 50);
    EXPECT_EQ(DouseBurningCellsAt(1000), 1);
    EXPECT_EQ(gAnyCellBurning, 1);  // (7, 7) still burns

    gLiveWaterParticles.count = 0;
    Burn({{9, 3}, {4, 8}});  // only in the last two columns / rows
    Drop(180, 21, 180);
    EXPECT_EQ(DouseBurningCellsAt(2000), 0);
    EXPECT_EQ(gAnyCellBurning, 0);
    EXPECT_EQ(Burning(9, 3), 1);
    // Nothing burns any more as far as the flag goes: the next step is free.
    EXPECT_EQ(DouseBurningCellsAt(3000), 0);
}

TEST_F(Dousing, TheFirstScanWaitsForTheTimerThenRunsEveryFrame) {
    Burn({{5, 5}});
    EXPECT_EQ(DouseBurningCellsAt(0), 1);  // 0 ms since the start mark
    EXPECT_EQ(gDousingStarted, 0);
    Drop(130, 21, 130);
    EXPECT_EQ(DouseBurningCellsAt(100), 1);  // exactly 100: still waiting
    EXPECT_EQ(Burning(5, 5), 1);
    gTerrain.cells[2][2].burning = 1;
    EXPECT_EQ(DouseBurningCellsAt(101), 1);
    EXPECT_EQ(gDousingStarted, 1);
    EXPECT_EQ(gLastDouseScanMs, 101u);
    EXPECT_EQ(Burning(5, 5), 0);
    // Started: the scan runs on the next frame although the timer has not passed.
    gLiveWaterParticles.count = 0;
    Drop(55, 21, 55);
    EXPECT_EQ(DouseBurningCellsAt(110), 0);
    EXPECT_EQ(gLastDouseScanMs, 101u);
    EXPECT_EQ(gDousingStarted, 1);  // never cleared
}

namespace {

class FireParticles : public Dousing {
protected:
    void SetUp() override {
        Dousing::SetUp();
        MakeTerrain(40, 40, 20);
        frustum_ = OpenFrustum();
    }
    int Update(uint32_t now) {
        const int before = CountAliveWaterParticles();
        UpdateTreesAt(now, 1.0f, 500, 500, &frustum_, nullptr);
        return CountAliveWaterParticles() - before;
    }
    VEK_Frustum frustum_;
};

}  // namespace

TEST_F(FireParticles, BurningCellsSmokeNearOnTimerAAndFarOnTimerB) {
    AppendTree(500, 10, 500, 20, 20);  // cell distance 249.9: near kind
    AppendTree(600, 10, 600, 24, 24);  // cell distance 250: far kind
    AppendTree(700, 10, 700, 28, 28);  // burning but not visible
    BuildTreeGridForTerrain();
    TerrainCell& nearCell = gTerrain.cells[20][20];
    TerrainCell& farCell = gTerrain.cells[24][24];
    nearCell.burning = farCell.burning = gTerrain.cells[28][28].burning = 1;
    nearCell.distance = 249.9f;
    farCell.distance = 250.0f;
    gTerrain.cells[28][28].visible = 0;

    // At 100 ms only timer A (10 x frame factor) has run out.
    EXPECT_EQ(Update(100), 1);
    const WaterParticle& p = gWaterParticles[0];
    EXPECT_EQ(p.kind, 0);
    EXPECT_GE(p.x, 500 - 12.5f);
    EXPECT_LT(p.x, 500 + 12.5f);
    EXPECT_GE(p.z, 500 - 12.5f);
    EXPECT_LT(p.z, 500 + 2.5f);
    EXPECT_GE(p.size, 2.0f);
    EXPECT_GE(p.pitch, -99.0f);
    EXPECT_LE(p.pitch, -80.0f);
    // At 300 ms both.
    EXPECT_EQ(Update(300), 2);
    // 5 ms later neither.
    EXPECT_EQ(Update(305), 0);

    // A fire source in a burning, visible cell smokes the same way.
    nearCell.burning = farCell.burning = 0;
    AddTerrainFire(10, 10, 1);
    gTerrain.cells[10][10].distance = 30;
    EXPECT_EQ(Update(400), 1);
    // Doused: it stops.
    gTerrain.cells[10][10].burning = 0;
    EXPECT_EQ(Update(800), 0);
}
