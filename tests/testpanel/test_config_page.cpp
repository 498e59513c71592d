// The Config page: the debug views, the debug sector, the terrain data and
// the shadow cascades.
#include "panel_fixture.h"
#include "shadow_cascade_config.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "trees.h"
#include "vek_grid.h"

namespace paneltest {
namespace {

class ConfigPageTest : public PanelTest {
protected:
    // 40 x 40 cells of 25 units: a 1000 x 1000 world, then the sector built
    // over it as the level's terrain data does.
    void GenerateLevel()
    {
        // Each cell is 1000 / 40 = 25 units. gCalls is reset after the sector is built, so tests
        // see only the calls they cause.
        gTerrain.Clear();
        ASSERT_TRUE(gTerrain.Create(1000.0f, 1000.0f, 40, 40));
        BuildTreeGridForTerrain();
        gCalls = WorldCalls();
    }
};

TEST_F(ConfigPageTest, SplitKeepsOneToFourCascadesAndShowsWhatItKept)
{
    struct Case {
        const char* typed;
        int32_t count;
        const char* shown;
    };
    // The count is clamped to 1..4, and the field is rewritten only when the value was clamped.
    // "2.7" counts as 2 but keeps its text, while "7" becomes "4" and the overflowing entry also
    // ends at 4.
    const Case cases[] = {{"7", 4, "4"}, {"0", 1, "1"}, {"", 1, "1"}, {"3", 3, "3"},
                          {"-5", 1, "1"}, {"2.7", 2, "2.7"}, {"99999999999", 4, "4"}};
    for (const Case& c : cases) {
        // Each case starts from "3", so every typed value is a change.
        SetPanelText(gConfigPage.split, "3");
        PanelUserReplaceText(gConfigPage.split, c.typed);
        EXPECT_EQ(c.count, gShadowCascadeConfig.cascadeCount) << c.typed;
        EXPECT_EQ(c.shown, gConfigPage.split->text) << c.typed;
    }
}

TEST_F(ConfigPageTest, TypingIntoASectorFieldRebuildsTheGridAtEveryValidStep)
{
    GenerateLevel();
    TypeOver(gConfigPage.maxX, "25");
    // TypeOver sends "2", then "25", and both are valid, so the panel rebuilds at 2 and then at 25
    // columns while rows stay 20. The cell size then becomes 1000 / 25 = 40 along X and 1000 / 20
    // = 50 along Z.
    EXPECT_EQ(std::vector<int32_t>({2, 25}), gCalls.rebuiltColumns);
    EXPECT_EQ(std::vector<int32_t>({20, 20}), gCalls.rebuiltRows);
    ASSERT_NE(nullptr, gTreeGrid.grid);
    EXPECT_FLOAT_EQ(40.0f, VEK_GetGridCellSizeX(gTreeGrid.grid));
    EXPECT_FLOAT_EQ(50.0f, VEK_GetGridCellSizeZ(gTreeGrid.grid));

    TypeOver(gConfigPage.maxZ, "8");
    EXPECT_EQ(8, gTreeGrid.rows);
    TypeOver(gConfigPage.viewDist, "350");
    EXPECT_EQ(350.0f, gTreeGrid.range);
}

TEST_F(ConfigPageTest, TheSectorFieldsShowTheSectorWithoutChangingIt)
{
    // Without a sector, nothing is filled in.
    ShowDebugSectorFields();  // no sector yet: the start texts stay
    EXPECT_EQ("2000", gConfigPage.viewDist->text);
    GenerateLevel();
    gTreeGrid.range = 1250.5f;
    ShowDebugSectorFields();
    // The range shows with two decimals and the counts as integers. The checks below prove that
    // showing writes nothing back.
    EXPECT_EQ("1250.50", gConfigPage.viewDist->text);
    EXPECT_EQ("20", gConfigPage.maxX->text);
    EXPECT_EQ("20", gConfigPage.maxZ->text);
    EXPECT_EQ(1250.5f, gTreeGrid.range);
    EXPECT_EQ(20, gTreeGrid.columns);
    EXPECT_EQ(20, gTreeGrid.rows);
}

TEST_F(ConfigPageTest, SectorSizesTheGridCannotHoldNeverReachTheRebuild)
{
    GenerateLevel();
    // Cleared while retyping, negative, or cells narrower than one unit.
    for (const char* text : {"", "0", "-3", "1001", "99999999999"}) {
        PanelUserReplaceText(gConfigPage.maxX, text);
        PanelUserReplaceText(gConfigPage.maxZ, text);
    }
    EXPECT_TRUE(gCalls.rebuiltColumns.empty());
    EXPECT_EQ(20, gTreeGrid.columns);
    EXPECT_EQ(20, gTreeGrid.rows);
    // The largest that still gives whole-unit cells.
    PanelUserReplaceText(gConfigPage.maxX, "1000");
    // 1000 / 1000 = 1 unit per cell, the smallest accepted.
    EXPECT_EQ(std::vector<int32_t>({1000}), gCalls.rebuiltColumns);
    EXPECT_FLOAT_EQ(1.0f, VEK_GetGridCellSizeX(gTreeGrid.grid));
}

TEST_F(ConfigPageTest, BeforeTheTerrainDataTheSectorFieldsDoNothing)
{
    TypeOver(gConfigPage.maxX, "25");
    TypeOver(gConfigPage.maxZ, "5");
    TypeOver(gConfigPage.viewDist, "10");
    // Without terrain data there is no sector, so no rebuild happens and gDebugSector stays null.
    EXPECT_TRUE(gCalls.rebuiltColumns.empty());
    EXPECT_EQ(20, gTreeGrid.columns);
    EXPECT_EQ(2000.0f, gTreeGrid.range);
    EXPECT_EQ(nullptr, gDebugSector);
}

TEST_F(ConfigPageTest, UpdateRegeneratesTheTerrainDataWithinBounds)
{
    GenerateLevel();
    TypeOver(gConfigPage.maxX, "25");
    TypeOver(gConfigPage.viewDist, "10");
    struct Case {
        const char *x, *z, *tree;
        int32_t columns, rows, trees;
    };
    // Columns and rows are clamped to 1..2000 and trees per cell to at least 0. "12.9" truncates
    // to 12, and the non-numeric "abc" counts as 1. The fields keep their typed text either way.
    const Case cases[] = {
        {"0", "1000", "3", 1, 1000, 3},
        {"100000", "-4", "-2", 2000, 1, 0},
        {"2000", "1999", "7", 2000, 1999, 7},
        {"12.9", "abc", "2", 12, 1, 2},
    };
    for (const Case& c : cases) {
        gCalls = WorldCalls();
        SetPanelText(gConfigPage.dataMaxX, c.x);
        SetPanelText(gConfigPage.dataMaxZ, c.z);
        SetPanelText(gConfigPage.dataTree, c.tree);
        EXPECT_TRUE(gCalls.generated.empty());  // only the button regenerates
        PanelUserClick(gConfigPage.update);
        ASSERT_EQ(1u, gCalls.generated.size()) << c.x;
        // The regeneration is always asked for without a progress display (0).
        EXPECT_EQ(std::vector<int32_t>({c.columns, c.rows, 0}), gCalls.generated[0]);
        EXPECT_EQ(c.columns, gTerrainColumns);
        EXPECT_EQ(c.rows, gTerrainRows);
        EXPECT_EQ(c.trees, gTreesPerCell);
        EXPECT_EQ(c.x, gConfigPage.dataMaxX->text);
        // The regeneration sets the sector back, whatever its fields show.
        EXPECT_EQ(20, gTreeGrid.columns);
        EXPECT_EQ(20, gTreeGrid.rows);
        EXPECT_EQ(2000.0f, gTreeGrid.range);
        EXPECT_EQ("25", gConfigPage.maxX->text);
    }
}

TEST_F(ConfigPageTest, DebugViewsFollowTheirBoxes)
{
    // Each box toggles only its own flag, and a second click clears it.
    PanelUserClick(gConfigPage.debugSector);
    EXPECT_EQ(1, gDebugSectorView);
    EXPECT_EQ(0, gDebugTerrainData);
    PanelUserClick(gConfigPage.debugTerrainData);
    EXPECT_EQ(1, gDebugTerrainData);
    PanelUserClick(gConfigPage.debugSector);
    PanelUserClick(gConfigPage.debugTerrainData);
    EXPECT_EQ(0, gDebugSectorView);
    EXPECT_EQ(0, gDebugTerrainData);
}

TEST_F(ConfigPageTest, CascadeSizeBiasAndFMaxZ)
{
    const int32_t sizes[4] = {512, 1024, 2048, 4096};
    // The indices are visited out of order, so a wrong mapping from index to size would show. Each
    // user selection resizes exactly once, 4 in all.
    for (int32_t i : {1, 3, 0, 2}) {
        PanelUserSelect(gConfigPage.cascadeSize, i);
        EXPECT_EQ(sizes[i], gShadowCascadeConfig.mapSize);
        EXPECT_EQ(sizes[i], gCalls.resized.back());
    }
    EXPECT_EQ(4u, gCalls.resized.size());
    // A selection from the program is no choice.
    SetPanelSelection(gConfigPage.cascadeSize, 1);
    EXPECT_EQ(4u, gCalls.resized.size());

    TypeOver(gConfigPage.bias, "0.002");
    TypeOver(gConfigPage.fMaxZ, "450");
    EXPECT_FLOAT_EQ(0.002f, gShadowCascadeConfig.bias);
    EXPECT_EQ(450.0f, gShadowCascadeConfig.casterMargin);
    PanelUserReplaceText(gConfigPage.bias, "x");
    // Text that does not parse stores a bias of 0.
    EXPECT_EQ(0.0f, gShadowCascadeConfig.bias);
}

TEST_F(ConfigPageTest, SlidersApplyEveryScrollCodeButTop)
{
    PanelControl* far = gConfigPage.farSlider;
    PanelControl* step = gConfigPage.stepSlider;
    // Slider positions are thousandths: 875 gives 0.875, shown rounded to "0.88".
    PanelUserSlide(step, 875, PANEL_SCROLL_THUMB_TRACK);
    EXPECT_FLOAT_EQ(0.875f, gShadowCascadeConfig.splitWeight);
    EXPECT_EQ("0.88", gConfigPage.stepValue->text);
    // 2600 is above the far slider's limit and stores 2500.
    PanelUserSlide(far, 2600, PANEL_SCROLL_BOTTOM);
    EXPECT_EQ(2500.0f, gShadowCascadeConfig.farDistance);
    EXPECT_EQ("2500", gConfigPage.farValue->text);
    // A jump to the top is applied by the end of the scroll that follows.
    PanelUserSlide(far, 0, PANEL_SCROLL_TOP);
    EXPECT_EQ(2500.0f, gShadowCascadeConfig.farDistance);
    PanelUserSlide(far, 0, PANEL_SCROLL_END);
    EXPECT_EQ(0.0f, gShadowCascadeConfig.farDistance);
    EXPECT_EQ("0", gConfigPage.farValue->text);
    // Every code listed, applied at once, excludes the top jump tested above, which waits for the
    // next end scroll.
    for (int32_t code : {0, 1, 2, 3, 4, 5, 7, 8}) {
        PanelUserSlide(far, 100 + code, code);
        EXPECT_EQ(100.0f + code, gShadowCascadeConfig.farDistance) << code;
    }
    PanelUserSlide(step, 1000, PANEL_SCROLL_LINE_DOWN);
    // A whole value shows without decimals.
    EXPECT_EQ("1", gConfigPage.stepValue->text);
}

}  // namespace
}  // namespace paneltest
