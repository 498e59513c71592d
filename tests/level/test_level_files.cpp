// The level loaders in a folder without the level's files: each missing map
// model is named in the log and the build goes on; both loaders start the
// frame timing afresh, so the first frame does not see the loading time.
#include "frame_rate.h"
#include "day_lighting.h"
#include "gl_test_window.h"
#include "level_fixture.h"
#include "level_loader.h"
#include "terrain_draw.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "trees.h"
#include "vek_physics.h"
#include "vek_texture_cache.h"
#include "water_surface.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LevelWithoutFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window_.ok());
        ASSERT_TRUE(CreatePhysicsWorld());
        VEK_CreateTextureCache();
        CreateWaterBuffers();
        CreateTerrainBuffers();
    }
    void TearDown() override
    {
        DeleteTerrainBuffers();
        DeleteWaterBuffers();
        FreeTreeGrid();
        ClearTrees();
        gTerrainDrawSet = TerrainDrawSet{};
        ReleaseLevelBodies();
        for (VEK_Ms3d_model& m : gMapParts)
            VEK_ReleaseModel(&m, 0);
        gTerrain.Clear();
        VEK_DestroyPhysicsWorld();
        VEK_DestroyTextureCache();
    }
    // A busy stretch before the load: slow frames in the ring.
    static void SlowFrames()
    {
        for (int i = 0; i < 40; ++i)
            StepFrameRate(4.0f);
        ASSERT_FLOAT_EQ(gFpsAverage, 4.0f);
    }
    static void ExpectFreshTiming()
    {
        for (float f : gFpsRing)
            EXPECT_FLOAT_EQ(f, 30.0f);
        EXPECT_FLOAT_EQ(gFpsAverage, 30.0f);
        EXPECT_FLOAT_EQ(gFrameFactor, 2.0f);
        // The next frame at 30 keeps the factor: nothing of the slow frames is left.
        StepFrameRate(30.0f);
        EXPECT_FLOAT_EQ(gFrameFactor, 2.0f);
    }
    static size_t Count(const std::string& log, const std::string& line)
    {
        size_t n = 0;
        for (size_t at = log.find("\n" + line + "\n"); at != std::string::npos; at = log.find("\n" + line + "\n", at + 1))
            ++n;
        return n;
    }

    vektest::GlTestWindow window_{64, 64};
    leveltest::RunFolder run_;
};

TEST_F(LevelWithoutFiles, EachMissingMapModelIsNamedOnceAndTheLevelStillBuilds)
{
    SlowFrames();
    LoadMap(1);
    const std::string log = "\n" + run_.Log();
    for (const char* file : {"models/map/orvik2_teren.g3d", "models/map/orvik2_bottom.ms3d",
                             "models/map/orvik2_barierki.ms3d", "models/map/orvik2_lawa.ms3d"})
        EXPECT_EQ(Count(log, std::string("level file missing: ") + file), 1u) << file << log;
    EXPECT_EQ(Count(log, "generate completed"), 1u);
    EXPECT_EQ(gTerrainDrawSet.terrain, nullptr);
    ExpectFreshTiming();
}

TEST_F(LevelWithoutFiles, SecondFlightStartsTheFrameTimingAfresh)
{
    SlowFrames();
    BuildLevel(1);
    EXPECT_EQ(run_.Log().find("level file missing"), std::string::npos);  // the map stays as it was
    ExpectFreshTiming();
}

}  // namespace
