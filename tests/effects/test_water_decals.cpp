// The foam rings behind ships drawn from the decal list, read from the draw
// recording: lying on the water (never below -1.9), fading past size 3,
// culled by their sphere, the list left as it was.
#include <gtest/gtest.h>

#include "camera_state.h"
#include "draw_ops.h"
#include "water_decals.h"
#include "water_surface.h"

namespace {

// Points draw calls at a recording for the scope of a test and clears the pointer when that scope
// ends.
struct Recording {
    DrawRecording rec;
    Recording() { gDrawRecording = &rec; }
    ~Recording() { gDrawRecording = nullptr; }
};

// Sets every grid point to height h with zero offsets, so the water reads h wherever it is
// sampled.
void FlatWater(float h)
{
    for (auto& row : gWaterGrid)
        for (WaterGridPoint& p : row)
            p.h = h;
    gWaterSurface.offX = gWaterSurface.offZ = 0.0f;
}

// A sphere test that rejects everything, so every ring is culled.
bool NothingVisible(const float*, float)
{
    return false;
}

class WaterDecalDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCamera = {};
        gWaterDecals.clear();
    }
    void TearDown() override
    {
        gWaterDecals.clear();
        FlatWater(0.0f);
    }
};

TEST_F(WaterDecalDrawing, RingsLieOnTheWaterButNeverBelowTheFloor)
{
    // Water at -3 puts the ring on the -1.9 floor, while water at 0.5 puts it on the water.
    const struct {
        float water, y;
    } cases[] = {{-3.0f, -1.9f}, {0.5f, 0.5f}};
    for (const auto& c : cases) {
        FlatWater(c.water);
        gWaterDecals = {{4.0f, 6.0f, 2.0f, 0.1f, 90.0f, 1.0f}};
        Recording r;
        DrawWaterDecals();
        const std::vector<DrawOp> q = r.rec.Of(DRAW_OP_QUAD);
        ASSERT_EQ(q.size(), 1u);
        // m[12] to m[14] are the translation of a column-major matrix: the decal's x of 4, the
        // ring height and the z of 6.
        EXPECT_NEAR(q[0].matrix.m[12], 4.0f, 1e-4f);
        EXPECT_NEAR(q[0].matrix.m[13], c.y, 1e-4f) << c.water;
        EXPECT_NEAR(q[0].matrix.m[14], 6.0f, 1e-4f);
        EXPECT_NEAR(q[0].matrix.m[8], 1.0f, 1e-4f) << "a quarter turn about y takes z to x";
        EXPECT_FLOAT_EQ(q[0].values[0], 1.0f) << "half the size";
    }
}

TEST_F(WaterDecalDrawing, RingsFadeFromSize3AndVanishAt4)
{
    FlatWater(0.0f);
    gWaterDecals = {{0, 0, 2.0f, 0, 0, 0}, {0, 0, 3.5f, 0, 0, 0}, {0, 0, 4.0f, 0, 0, 0}};
    const std::vector<WaterDecal> before = gWaterDecals;
    Recording r;
    DrawWaterDecals();
    const std::vector<DrawOp> q = r.rec.Of(DRAW_OP_QUAD);
    ASSERT_EQ(q.size(), 3u);
    // Alpha is 0.5 up to size 3 and then 0.5 x (4 - size), so 3.5 gives 0.25 and 4 gives 0; a ring
    // at alpha 0 is still drawn.
    const float alpha[3] = {0.5f, 0.25f, 0.0f};
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(q[i].colour[3], alpha[i]) << i;
    // Drawing leaves the decal list and its sizes unchanged.
    ASSERT_EQ(gWaterDecals.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(gWaterDecals[i].size, before[i].size);
}

TEST_F(WaterDecalDrawing, AnEmptyOrCulledListStillBindsTheFoam)
{
    for (bool empty : {true, false}) {
        gWaterDecals.clear();
        if (!empty)
            gWaterDecals = {{0, 0, 2.0f, 0, 0, 0}};
        Recording r;
        r.rec.sphereVisible = NothingVisible;
        DrawWaterDecals();
        // Exactly one texture op, with value 0, is recorded whether the list is empty or every
        // ring is culled.
        EXPECT_TRUE(r.rec.Of(DRAW_OP_QUAD).empty());
        const std::vector<DrawOp> t = r.rec.Of(DRAW_OP_TEXTURE);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].value, 0);
    }
}

}  // namespace
