// The map editor's keys, the fire toggle, the picking's selection and the
// placement backup.
#include "buildings.h"
#include "developer_views.h"
#include "editor_mode.h"
#include "fire_dousing.h"
#include "gl_test_window.h"
#include "map_editor.h"
#include "map_editor_keys.h"
#include "terrain_grid.h"
#include "vek_keys.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Holds keys for one editor frame, then lets them go (clearing the latches).
void Frame(std::initializer_list<int> keys, std::initializer_list<int> buttons = {})
{
    memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
    memset(VEK_MOUSE_BUTTONS, 0, sizeof VEK_MOUSE_BUTTONS);
    for (int k : keys)
        VEK_KEY_DOWN[k] = 1;
    for (int b : buttons)
        VEK_MOUSE_BUTTONS[b] = 1;
    HandleMapEditorKeys();
    memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
    memset(VEK_MOUSE_BUTTONS, 0, sizeof VEK_MOUSE_BUTTONS);
    HandleMapEditorKeys();
}

struct Editor : ::testing::Test {
    void SetUp() override
    {
        saved = gMapEditorState;
        gMapEditorState.mode = 0;
        gMapEditorState.rotationStep = 1.0f;
        gMapEditorState.heightStep = 1.0f;
    }
    void TearDown() override
    {
        gMapEditorState = saved;
        gBuildingCount = 0;
    }
    MapEditorState saved;
};

TEST_F(Editor, SpeedOfCtrlAndShift)
{
    EXPECT_FLOAT_EQ(EditorKeySpeed(false, false), 1.0f);
    EXPECT_FLOAT_EQ(EditorKeySpeed(true, false), 7.5f);
    EXPECT_FLOAT_EQ(EditorKeySpeed(false, true), 0.25f);
    EXPECT_FLOAT_EQ(EditorKeySpeed(true, true), 1.875f);  // not 0.25 x 7.5

    // The height keys use it: numpad 7 with Ctrl and Shift, then Home resets.
    gMapEditorState.forceGround = 1;
    gMapEditorState.heightOffset = 0.0f;
    Frame({0x11, 0x10, 0x67});
    EXPECT_FLOAT_EQ(gMapEditorState.heightOffset, 0.1875f);
    Frame({0x24});
    EXPECT_FLOAT_EQ(gMapEditorState.heightOffset, 0.0f);
}

TEST_F(Editor, MiddleButtonSnapsToTheNextQuarterTurn)
{
    struct Case {
        float in, out;
    } cases[] = {{0, 90}, {89.9f, 90}, {90, 180}, {180, 270}, {270, 0}, {359, 0}, {360, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_FLOAT_EQ(SnapEditorAngle(c.in), c.out);
        gMapEditorState.rotationY = c.in;
        Frame({0x59}, {1});  // Y held, middle button pressed
        EXPECT_FLOAT_EQ(gMapEditorState.rotationY, c.out);
    }
    // X wins over Y; the wheel turns and wraps.
    gMapEditorState.rotationX = 359.5f;
    gMapEditorState.rotationY = 10.0f;
    Frame({0x58, 0x59}, {3});
    EXPECT_FLOAT_EQ(gMapEditorState.rotationX, 0.5f);
    EXPECT_FLOAT_EQ(gMapEditorState.rotationY, 10.0f);
}

TEST_F(Editor, BuildingSelectionWraps)
{
    gBuildingCount = 3;
    gMapEditorState.selectedBuilding = 2;
    Frame({0x6B});
    EXPECT_EQ(gMapEditorState.selectedBuilding, 0);
    Frame({0x6D});
    EXPECT_EQ(gMapEditorState.selectedBuilding, 2);
    // Held keys act once.
    memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
    VEK_KEY_DOWN[0x6B] = 1;
    HandleMapEditorKeys();
    HandleMapEditorKeys();
    EXPECT_EQ(gMapEditorState.selectedBuilding, 0);
    Frame({});

    // With no buildings: + selects 0, - selects -1; F9 and * then change nothing.
    gBuildingCount = 0;
    Frame({0x6B});
    EXPECT_EQ(gMapEditorState.selectedBuilding, 0);
    Frame({0x6D});
    EXPECT_EQ(gMapEditorState.selectedBuilding, -1);
    Frame({0x78});
    Frame({0x6A});
    EXPECT_EQ(gMapEditorState.selectedBuilding, -1);

    // Only in mode 0.
    gBuildingCount = 3;
    gMapEditorState.mode = 1;
    Frame({0x6B});
    EXPECT_EQ(gMapEditorState.selectedBuilding, -1);
}

TEST_F(Editor, FireToggleLightsAndPutsOutOneTreeCell)
{
    ASSERT_TRUE(gTerrain.Create(100.0f, 100.0f, 10, 10));
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 12; ++r)
            gTerrain.cells[c][r] = TerrainCell{};
    gTerrain.cells[2][3].hasTree = 1;
    gTerrain.cells[4][4].hasTree = 1;
    gAnyCellBurning = 0;

    ToggleCellFire(1, 1);  // no tree: nothing
    EXPECT_EQ(gTerrain.cells[1][1].burning, 0);
    EXPECT_EQ(gAnyCellBurning, 0);
    ToggleCellFire(2, 3);
    ToggleCellFire(4, 4);
    EXPECT_EQ(gTerrain.cells[2][3].burning, 1);
    EXPECT_EQ(gAnyCellBurning, 1);
    ToggleCellFire(2, 3);  // out; another cell still burns
    EXPECT_EQ(gTerrain.cells[2][3].burning, 0);
    EXPECT_EQ(gAnyCellBurning, 1);
    ToggleCellFire(4, 4);
    EXPECT_EQ(gAnyCellBurning, 0);
    ToggleCellFire(-1, 3);  // outside: nothing
    ToggleCellFire(10, 3);
    EXPECT_FALSE(AnyCellBurning());
    gTerrain.Clear();
}

TEST_F(Editor, RightClickSelection)
{
    vektest::GlTestWindow window(64, 64, 0);
    ASSERT_TRUE(window.ok() && window.glewReady());
    int fakeBody = 0;
    gBuildingCount = 2;
    gBuildingBodies[0].body = nullptr;
    gBuildingBodies[1].body = reinterpret_cast<btRigidBody*>(&fakeBody);

    // On a building body in mode 0: it is selected.
    gMapEditorState.selectedShip = 4;
    SelectPickedObject(&fakeBody);
    EXPECT_EQ(gMapEditorState.selectedBuilding, 1);
    EXPECT_EQ(gMapEditorState.selectedShip, -1);

    // A body of another kind than the mode's: every selection clears.
    gMapEditorState.mode = 3;
    SelectPickedObject(&fakeBody);
    EXPECT_EQ(gMapEditorState.selectedBuilding, -1);
    EXPECT_EQ(gMapEditorState.selectedHeli, -1);

    // On nothing (no world, no body): the selections stay.
    gMapEditorState.mode = 0;
    gMapEditorState.selectedBuilding = 1;
    gMapEditorState.selectionEnabled = 1;
    gEditorMode = 1;
    memset(VEK_MOUSE_BUTTONS, 0, sizeof VEK_MOUSE_BUTTONS);
    VEK_MOUSE_BUTTONS[2] = 1;
    UpdateEditorPicking();
    EXPECT_EQ(gMapEditorState.selectedBuilding, 1);
    VEK_MOUSE_BUTTONS[2] = 0;
    gEditorMode = 0;
    gBuildingBodies[1].body = nullptr;
}

TEST_F(Editor, MatrixBackupRestoresThePlacement)
{
    float m[16];
    for (int i = 0; i < 16; ++i)
        gMapEditorState.placementMatrix[i] = m[i] = (float)i;
    SaveMatrixBackup();
    gMapEditorState.placementMatrix[12] += 25.0f;
    RestoreMatrixBackup();
    EXPECT_EQ(memcmp(gMapEditorState.placementMatrix, m, sizeof m), 0);
}

}  // namespace
