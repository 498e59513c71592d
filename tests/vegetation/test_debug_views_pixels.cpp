// The test panel's two Config views drawn on the software renderer and read
// back: the debug sector's cells, crossed out where they hold nothing, and
// the terrain grid's points.
#include <GL/glew.h>

#include <memory>

#include "gl_test_window.h"
#include "terrain_draw.h"
#include "terrain_fires.h"
#include "trees.h"
#include "veg_fixture.h"

using namespace vegtest;

namespace {

const int kSize = 100;  // one pixel a world unit over the 100 x 100 terrain

class DebugViewPixels : public TerrainTest {
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        window.reset(new vektest::GlTestWindow(kSize, kSize));
        ASSERT_TRUE(window->ok() && window->glewReady());
        MakeTerrain(4, 4, 0.0f);
        // One tree in cell (1, 1) of a 4 x 4 sector of 25-unit cells.
        AppendTree(37.0f, 0.0f, 37.0f, 1, 1);
        BuildTreeGridForTerrain();
        gTreeGrid.columns = 4;
        gTreeGrid.rows = 4;
        RebuildTreeGridForTerrain();
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Looking straight down: world x to the right, world z down the picture.
        glOrtho(0, 100, -100, 0, -50, 50);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        gDebugSectorView = 0;
        gDebugTerrainData = 0;
        gDebugSector = nullptr;
        window.reset();
        TerrainTest::TearDown();
    }
    void Draw()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawDebugSectorViews(50.0f, 50.0f);
        glFinish();
    }
    // Any lit pixel within one pixel of world point (x, z).
    bool LitNear(float x, float z)
    {
        const int px = (int)x, py = kSize - 1 - (int)z;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (window->ReadPixel(px + dx, py + dy)[0] > 128)
                    return true;
        return false;
    }
    int LitCount()
    {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                n += window->ReadPixel(x, y)[0] > 128 ? 1 : 0;
        return n;
    }
    std::unique_ptr<vektest::GlTestWindow> window;
};

TEST_F(DebugViewPixels, SectorCellsAreOutlinedAndEmptyOnesCrossedOut)
{
    ASSERT_EQ(&gTreeGrid, gDebugSector);
    gDebugSectorView = 1;
    Draw();
    EXPECT_TRUE(LitNear(25.0f, 62.0f));   // the border between columns 0 and 1
    EXPECT_TRUE(LitNear(62.0f, 50.0f));   // between rows 1 and 2
    EXPECT_TRUE(LitNear(12.5f, 12.5f));   // the crossing of an empty cell's diagonals
    EXPECT_TRUE(LitNear(87.5f, 62.5f));
    EXPECT_FALSE(LitNear(40.0f, 35.0f));  // the cell with the tree keeps its middle clear
    EXPECT_FALSE(LitNear(37.5f, 37.5f));
}

TEST_F(DebugViewPixels, EachViewDrawsOnlyWhileItsSwitchIsOn)
{
    Draw();
    EXPECT_EQ(0, LitCount());
    gDebugTerrainData = 1;
    Draw();
    const int points = LitCount();
    EXPECT_GT(points, 0);
    EXPECT_FALSE(LitNear(12.5f, 12.5f) && LitNear(62.0f, 50.0f) && LitNear(25.0f, 62.0f));
    gDebugTerrainData = 0;
    gDebugSectorView = 1;
    gDebugSector = nullptr;  // before the terrain data: nothing to outline
    Draw();
    EXPECT_EQ(0, LitCount());
}

}  // namespace
