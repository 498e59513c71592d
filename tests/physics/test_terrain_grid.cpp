// The terrain grid: creation, the height query on its triangles, sampling
// from the ground meshes, and the visibility window around the camera.
#include "physics_fixture.h"

#include <cmath>
#include <limits>
#include <memory>

#include "fast_math.h"
#include "model_fixture.h"
#include "settings.h"
#include "terrain_grid.h"

using namespace phystest;

TEST(TerrainGrid, CreateChecksItsSizesAndStartsEveryCellVisible) {
    VEK_TerrainData t;
    EXPECT_FALSE(t.Create(0, 100, 10, 10));
    EXPECT_FALSE(t.Create(100, -1, 10, 10));
    EXPECT_FALSE(t.Create(std::numeric_limits<float>::quiet_NaN(), 100, 10, 10));
    EXPECT_FALSE(t.Create(100, 100, 0, 10));
    EXPECT_FALSE(t.Create(100, 100, 10, -5));
    EXPECT_EQ(t.cells, nullptr);
    EXPECT_EQ(t.columns, 0);

    ASSERT_TRUE(t.Create(100, 50, 4, 5));
    EXPECT_EQ(t.columns, 4);
    EXPECT_EQ(t.rows, 5);
    EXPECT_FLOAT_EQ(t.cellSizeX, 25);
    EXPECT_FLOAT_EQ(t.cellSizeZ, 10);
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 5; r++) {
            const TerrainCell& cell = t.cells[c][r];
            EXPECT_EQ(cell.visible, 1);
            EXPECT_EQ(cell.distance, 10000.0f);
            EXPECT_EQ(cell.height, 0.0f);
            EXPECT_EQ(cell.grassAmount, 0u);
            EXPECT_EQ(cell.burning, 0);
            EXPECT_EQ(cell.hasBuilding, 0);
            EXPECT_FLOAT_EQ(cell.x, 25.0f * c);
            EXPECT_FLOAT_EQ(cell.z, 10.0f * r);
        }
    t.Clear();
    EXPECT_EQ(t.cells, nullptr);
    EXPECT_EQ(t.rows, 0);
    EXPECT_EQ(t.cellSizeX, 0.0f);
    t.Clear();  // twice is fine
}

// An empty grid, or one without a whole square, has no height to give: 0,
// without reading outside the cells.
TEST(TerrainGrid, HeightOfAGridWithoutASquareIsZero) {
    VEK_TerrainData empty;
    EXPECT_EQ(empty.GetHeight(10, 10), 0.0);
    EXPECT_EQ(empty.GetHeight(-5, 1e30f), 0.0);
    VEK_TerrainData line;
    ASSERT_TRUE(line.Create(100, 100, 1, 10));
    line.cells[0][0].height = 5;
    EXPECT_EQ(line.GetHeight(0, 0), 0.0);
}

TEST(TerrainGrid, HeightFollowsTheTwoTrianglesOfEachSquareAndExtendsOutside) {
    VEK_TerrainData t;
    ASSERT_TRUE(t.Create(30, 30, 3, 3));  // cells of 10 x 10
    // Corner heights of the square (0, 0): h00 1, h10 3, h01 5, h11 11; the rest 0.
    t.cells[0][0].height = 1;
    t.cells[1][0].height = 3;
    t.cells[0][1].height = 5;
    t.cells[1][1].height = 11;
    struct Case {
        float x, z;
        double h;
    };
    const Case cases[] = {
        {0, 0, 1},                    // on grid points: the cell's own height
        {10, 0, 3},
        {0, 10, 5},
        {10, 10, 11},
        {5, 5, 1 + 0.5 * 4 + 0.5 * 6},   // on the diagonal: triangle 00-01-11
        {2, 6, 1 + 0.6 * 4 + 0.2 * 6},   // fx < fz: 00-01-11
        {6, 2, 1 + 0.6 * 2 + 0.2 * 8},   // fx > fz: 00-10-11
        {-5, 2, 1 + 0.2 * 4 - 0.5 * 6},  // negative x: the edge plane goes on (fx = -0.5 <= fz)
        {-10, -10, 1 + -1 * 4 + -1 * 6},  // both negative, on the diagonal
    };
    for (const Case& c : cases) EXPECT_NEAR(t.GetHeight(c.x, c.z), c.h, 1e-5) << c.x << " " << c.z;
    // Past the last column the last square's plane continues: square (1, 0)
    // has h00 3, h10 0, h01 11, h11 0.
    EXPECT_NEAR(t.GetHeight(30, 0), 3 + 2 * (0 - 3) + 0, 1e-5);
    // Values no index can hold stay inside the grid.
    EXPECT_TRUE(std::isfinite(t.GetHeight(1e30f, -1e30f)));
    EXPECT_TRUE(std::isnan(t.GetHeight(std::numeric_limits<float>::quiet_NaN(), 0)));
}

namespace {

float Relief(float x, float z) { return 5.0f + 3.0f * std::sin(x * 0.05f) + 2.0f * std::cos(z * 0.07f); }

// A height-field mesh of squares of size s from (-s, -s) to (n s, n s),
// vertices on Relief.
void BuildRelief(VEK_Ms3d_model* m, int n, float s) {
    std::vector<float> corners;
    auto put = [&](int i, int j) {
        corners.push_back(i * s);
        corners.push_back(Relief(i * s, j * s));
        corners.push_back(j * s);
    };
    for (int i = -1; i < n; i++)
        for (int j = -1; j < n; j++) {
            put(i, j), put(i, j + 1), put(i + 1, j + 1);
            put(i, j), put(i + 1, j + 1), put(i + 1, j);
        }
    modeltest::BuildTriangles(m, corners);
}

}  // namespace

class TerrainSampling : public WorldTest {};

TEST_F(TerrainSampling, HeightsComeFromGroundRaysAndReadBackFromTheGrid) {
    VEK_Ms3d_model relief;
    BuildRelief(&relief, 21, 10.0f);  // -10 .. 210
    std::unique_ptr<VEK_PhysicObject> terrain(
        VEK_CreatePhysicObjectFromModelGroup(VEK_PHYSICS_WORLD, &relief, 0, 0.0f, 6, Translation(0, 0, 0)));
    terrain->body->setCollisionFlags(terrain->body->getCollisionFlags() | 0x1800);
    // A building over part of the ground, which ground rays must not see.
    std::unique_ptr<VEK_PhysicObject> building(GroundBox(15, 20, 15, 100, 40, 100, 0x400));

    VEK_TerrainData grid;
    ASSERT_TRUE(grid.Create(250, 250, 25, 25));  // cells of 10: beyond 200 there is no ground
    grid.cells[24][24].height = -7;              // a miss keeps what the cell had
    SampleTerrainHeights(&grid, 0x800);
    for (int c = 0; c < 25; c++)
        for (int r = 0; r < 25; r++) {
            const TerrainCell& cell = grid.cells[c][r];
            if (c == 21 || r == 21) continue;  // on the mesh's edge
            if (c <= 20 && r <= 20)
                ASSERT_NEAR(cell.height, Relief(c * 10.0f, r * 10.0f), 0.02f) << c << " " << r;
            else
                ASSERT_EQ(cell.height, c == 24 && r == 24 ? -7.0f : 0.0f) << c << " " << r;
        }
    // Between grid points the grid's triangles are the mesh's own triangles.
    const float points[][2] = {{3, 7}, {7, 3}, {55.5f, 123.25f}, {199, 1}, {101, 99}};
    for (const auto& p : points) {
        const float x = p[0], z = p[1];
        const int i = (int)(x / 10), j = (int)(z / 10);
        const float fx = x / 10 - i, fz = z / 10 - j;
        const float h00 = Relief(i * 10.f, j * 10.f), h01 = Relief(i * 10.f, j * 10.f + 10), h10 = Relief(i * 10.f + 10, j * 10.f),
                    h11 = Relief(i * 10.f + 10, j * 10.f + 10);
        const float expected = fx <= fz ? h00 + fz * (h01 - h00) + fx * (h11 - h01) : h00 + fx * (h10 - h00) + fz * (h11 - h10);
        EXPECT_NEAR(grid.GetHeight(x, z), expected, 0.03f) << x << " " << z;
        // The mesh itself agrees, seen by a ground ray.
        btRigidBody* below = nullptr;
        EXPECT_NEAR(GetObjectBelow(x, z, &below), expected, 0.03f);
        EXPECT_EQ(below, terrain->body);
    }
    // A flag nobody carries finds nothing: heights stay.
    VEK_TerrainData other;
    ASSERT_TRUE(other.Create(50, 50, 5, 5));
    SampleTerrainHeights(&other, 0x2000);
    EXPECT_EQ(other.cells[2][2].height, 0.0f);
    VEK_TerrainData empty;
    SampleTerrainHeights(&empty, 0x800);  // no cells: nothing happens
    VEK_FreeModel(&relief);
}

// The level's grid (25000 x 25000 in 1000 x 1000 cells) seen from its middle.
class TerrainVisibility : public ::testing::Test {
protected:
    void SetUp() override {
        savedRange = gDrawRange;
        gDrawRange = 100;
        ASSERT_TRUE(gTerrain.Create(25000, 25000, gTerrainColumns, gTerrainRows));
    }
    void TearDown() override {
        gTerrain.Clear();
        gDrawRange = savedRange;
    }
    int32_t savedRange = 0;
};

TEST_F(TerrainVisibility, DiscAheadOfTheCameraInsideTheScannedWindow) {
    ASSERT_EQ(gTerrainColumns, 1000);
    ASSERT_EQ(gTerrainRows, 1000);
    // Heading 0 looks towards -z: the disc's centre lies 100 cells (2500) ahead
    // at (12500, 10000), radius 25 x 110.
    gTerrain.cells[700][500].visible = 7;  // outside the window: untouched
    UpdateTerrainVisibility(12500, 12500, 0);
    const TerrainCell& ahead = gTerrain.cells[500][400];
    EXPECT_EQ(ahead.visible, 1);
    EXPECT_NEAR(ahead.distance, 2500.0f, 2.0f);
    EXPECT_EQ(ahead.distance, Distance2D(12500, 12500, 12500, 10000));
    const TerrainCell& behind = gTerrain.cells[500][590];
    EXPECT_EQ(behind.visible, 0);
    EXPECT_EQ(behind.distance, 10000.0f);
    EXPECT_EQ(gTerrain.cells[500][500].visible, 1);  // the camera's own cell: 2500 from the centre
    EXPECT_EQ(gTerrain.cells[700][500].visible, 7);
    EXPECT_EQ(gTerrain.cells[599][400].visible, 1);  // last scanned column
    EXPECT_EQ(gTerrain.cells[600][400].distance, 10000.0f);  // not scanned: as created
    EXPECT_EQ(gTerrain.cells[600][400].visible, 1);

    // Turned to 90 degrees the disc lies towards +x; the cell ahead before is now out.
    UpdateTerrainVisibility(12500, 12500, 90);
    EXPECT_EQ(gTerrain.cells[599][500].visible, 1);
    EXPECT_EQ(gTerrain.cells[401][500].visible, 0);
    EXPECT_EQ(gTerrain.cells[500][400].visible, 0);
}

TEST_F(TerrainVisibility, FirstAndLastColumnsAndRowsAreNeverMarked) {
    for (int i : {0, 999})
        for (int j = 0; j < 1000; j++) {
            gTerrain.cells[i][j].visible = 7;
            gTerrain.cells[j][i].visible = 7;
        }
    UpdateTerrainVisibility(0, 0, 180);           // looking towards +z from the corner
    UpdateTerrainVisibility(25000, 25000, 0);     // and from the far corner
    UpdateTerrainVisibility(25000, 25000, 315);
    for (int i : {0, 999})
        for (int j = 0; j < 1000; j++) {
            ASSERT_EQ(gTerrain.cells[i][j].visible, 7) << i << " " << j;
            ASSERT_EQ(gTerrain.cells[j][i].visible, 7) << j << " " << i;
        }
    EXPECT_EQ(gTerrain.cells[1][1].visible, 1);
    EXPECT_EQ(gTerrain.cells[998][998].visible, 1);
    // A camera far outside the map scans nothing and never indexes outside.
    UpdateTerrainVisibility(-1e20f, 1e20f, 0);
    UpdateTerrainVisibility(std::numeric_limits<float>::quiet_NaN(), 0, 0);
}
