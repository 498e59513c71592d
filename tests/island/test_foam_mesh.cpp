// The shore-foam strips over the terrain grid: which grid points, in which
// order, and where the w flag marks strip starts and the last rows.
#include <gtest/gtest.h>

#include <vector>

#include "terrain_draw.h"
#include "terrain_grid.h"

namespace {

// Heights that name their grid point: 100 x column + row.
void Fill(VEK_TerrainData& g) {
    for (int c = 0; c < g.columns; ++c)
        for (int r = 0; r < g.rows; ++r) {
            g.cells[c][r].x = c * 10.0f;
            g.cells[c][r].z = r * 10.0f;
            g.cells[c][r].height = 100.0f * c + r;
        }
}

TEST(FoamMesh, StripsPairGridPointsFiveCellsApart) {
    VEK_TerrainData g;
    ASSERT_TRUE(g.Create(130.0f, 180.0f, 13, 18));
    Fill(g);
    std::vector<float> v(13 * 18 * 8);
    int32_t n = 0;
    BuildFoamVertices(g, v.data(), &n);
    // Strips at xi = 7, 12; pairs at zi = 2, 7, 12.
    ASSERT_EQ(n, 12);
    struct Expect {
        int k;
        float x, y, z, w;
    } rows[] = {
        {0, 20, 202, 20, 1},     // (a=2, zi=2), first pair of the strip
        {1, 70, 707, 70, 1},     // second vertex: point (7, 7)
        {2, 20, 207, 70, 0},     // zi = 7: an inner row
        {4, 20, 212, 120, 1},    // zi = 12 > rows - 7 = 11: a last row
        {5, 70, 717, 170, 1},
        {6, 70, 702, 20, 1},     // next strip joins straight on, a = 7
        {7, 120, 1207, 70, 1},
    };
    for (const Expect& e : rows) {
        EXPECT_FLOAT_EQ(v[e.k * 4 + 0], e.x) << e.k;
        EXPECT_FLOAT_EQ(v[e.k * 4 + 1], e.y) << e.k;
        EXPECT_FLOAT_EQ(v[e.k * 4 + 2], e.z) << e.k;
        EXPECT_FLOAT_EQ(v[e.k * 4 + 3], e.w) << e.k;
    }
}

TEST(FoamMesh, SmallOrEmptyGridsGiveNoVertices) {
    struct Case {
        int columns, rows;
    } cases[] = {{7, 100}, {100, 7}, {5, 5}};
    for (const Case& c : cases) {
        VEK_TerrainData g;
        ASSERT_TRUE(g.Create(100.0f, 100.0f, c.columns, c.rows));
        Fill(g);
        std::vector<float> v(c.columns * c.rows * 8 + 8);
        int32_t n = -1;
        BuildFoamVertices(g, v.data(), &n);
        EXPECT_EQ(n, 0) << c.columns << "x" << c.rows;
    }
    VEK_TerrainData empty;
    int32_t n = -1;
    BuildFoamVertices(empty, nullptr, &n);
    EXPECT_EQ(n, 0);
}

TEST(FoamMesh, FullMapIs199StripsOf398) {
    VEK_TerrainData g;
    ASSERT_TRUE(g.Create(25000.0f, 25000.0f, 1000, 1000));
    std::vector<float> v(199 * 398 * 4);
    int32_t n = 0;
    BuildFoamVertices(g, v.data(), &n);
    EXPECT_EQ(n, 199 * 398);
}

}  // namespace
