#pragma once
// A small terrain grid, a frustum that accepts everything and a clean tree,
// fire and grid state for every test.
#include <gtest/gtest.h>

#include "terrain_grid.h"
#include "vek_glutil.h"

namespace vegtest {

// Planes with no normal and a positive distance: every sphere is inside.
VEK_Frustum OpenFrustum();
// A frustum that rejects everything (every plane faces away).
VEK_Frustum ClosedFrustum();

class TerrainTest : public ::testing::Test {
protected:
    // columns x rows cells of 25 units at the given height, every cell
    // visible at distance 10.
    void MakeTerrain(int columns, int rows, float height);
    void SetUp() override;
    void TearDown() override;
};

}  // namespace vegtest
