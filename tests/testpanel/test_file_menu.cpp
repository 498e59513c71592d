// The main form's file menu, closing and tabs, and the Body page, on the
// records alone with a dialog that answers as the test says.
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "actor_record.h"
#include "buildings.h"
#include "editor_state.h"
#include "map_editor.h"
#include "mission_block.h"
#include "panel_fixture.h"
#include "placed_buildings.h"
#include "profile.h"
#include "test_util.h"
#include "vehicle_def.h"
#include "vek_flight_params.h"
#include "world_events.h"

namespace paneltest {
namespace {

// One dialog request as FakeDialog saw it: whether it was a save dialog, and the path the panel
// proposed before any answer replaced it.
struct DialogCall {
    bool save;
    std::string proposed;
};

// FakeDialog and FakeBox fill these, and each SetUp clears them, so a test sees only its own
// dialogs and boxes.
std::vector<DialogCall> sDialogs;
std::string sAnswer;  // the path chosen; empty cancels
std::vector<std::string> sBoxes;

// Installed through gPanelDialogs in place of the file dialog. It records the request, then either
// cancels or writes sAnswer into *path and confirms.
bool FakeDialog(PanelControl* owner, bool save, std::string* path)
{
    EXPECT_EQ(gTestPanel.form, owner);
    sDialogs.push_back({save, *path});
    // A dialog may leave the process anywhere.
    EXPECT_EQ(0, chdir("/"));
    if (sAnswer.empty())
        return false;
    *path = sAnswer;
    return true;
}

void FakeBox(PanelControl* owner, const char* caption, const char* text)
{
    EXPECT_EQ(gTestPanel.form, owner);
    sBoxes.push_back(std::string(caption) + "|" + text);
}

std::string CurrentDirectory()
{
    char buffer[PATH_MAX];
    // If getcwd fails, the result is an empty string, which no real folder compares equal to.
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

class FileMenuTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        saved_ = gPanelDialogs;
        gPanelDialogs = {FakeDialog, FakeBox};
        sDialogs.clear();
        sBoxes.clear();
        sAnswer.clear();
        // There are four events and the first two are global. Each event's flags hold its index,
        // so loads and saves can be told apart. With two global events, event 3 is the mission's
        // event 1, which is why its save below proposes event1.txt under level2/mission4.
        gEventCount = 4;
        gGlobalEventCount = 2;
        for (int32_t i = 0; i < 4; ++i) {
            gEvents[i] = WorldEvent();
            gEvents[i].flags = i;
        }
        gSelectedEvent = -1;
        gSelectedProgram = -1;
        gCurrentLevel = 2;
        gMission.missionNumber = 4;
        gSelectedHelicopter = 3;
        // Taken before any test changes directory, so that TearDown can return there.
        startDirectory_ = CurrentDirectory();
    }
    void TearDown() override
    {
        gPanelDialogs = saved_;
        gEventCount = gGlobalEventCount = 0;
        gSelectedEvent = -1;
        gSelectedProgram = 0;
        // Several tests chdir into temporary folders. Without this, the next test would start in a
        // folder that may already be deleted.
        ASSERT_EQ(0, chdir(startDirectory_.c_str()));
        PanelTest::TearDown();
    }
    static void Menu(int32_t id) { PanelUserMenu(gTestPanel.menuBar, id); }
    PanelDialogs saved_;
    std::string startDirectory_;
};

TEST_F(FileMenuTest, NoDialogOpensWithoutASelection)
{
    const TestPanelWindow& t = gTestPanel;
    // -1 means no selection and 4 equals gEventCount, one past the last event; 100 is far out of
    // range. None of them may open a dialog.
    for (int32_t event : {-1, 4, 100}) {
        gSelectedEvent = event;
        Menu(t.loadEventData);
        Menu(t.saveEventData);
    }
    for (int32_t program : {-1, 100}) {
        gSelectedProgram = program;
        Menu(t.loadProgramData);
        Menu(t.saveProgramData);
    }
    // The Heli page was never filled.
    Menu(t.saveHelicopterData);
    EXPECT_TRUE(sDialogs.empty());
    // With an unfilled Heli page, saving helicopter data opens no dialog and puts a status text
    // naming the page.
    EXPECT_NE(std::string::npos, t.statusBar->text.find("Heli page"));
}

TEST_F(FileMenuTest, DialogsProposeWhereTheLoadersRead)
{
    const TestPanelWindow& t = gTestPanel;
    VehicleDef& def = gVehicleDefs[0];
    // Filling the Heli page from definition 0 lets the helicopter save reach its dialog, unlike in
    // the test above.
    ShowHeliPhysicsFields(&def);
    struct Case {
        int32_t entry;
        int32_t event, program;
        bool save;
        const char* path;
    };
    // Each proposed path is built from gCurrentLevel 2, mission number 4 and helicopter 3, all set
    // in SetUp. Event 1 is one of the two global events, so it proposes the global folder.
    const Case cases[] = {
        {t.loadEventData, 1, 0, false, "data/global event/event1.txt"},
        {t.saveEventData, 3, 0, true, "data/level2/mission4/event/event1.txt"},
        {t.loadProgramData, 0, gFirstProgramSlot + 2, false, "data/program/program2.txt"},
        {t.saveProgramData, 0, 3, true, "data/level2/mission4/program/program3.txt"},
        {t.saveHelicopterData, -1, -1, true, "models/vehicles/vehicle03/vehicle_phy.ini"},
        {t.loadVehicles, -1, -1, false, "data/level2/mission4/mission_vehicles.data"},
        {t.saveVehicles, -1, -1, true, "data/level2/mission4/mission_vehicles.data"},
    };
    for (const Case& c : cases) {
        sDialogs.clear();
        gSelectedEvent = c.event;
        gSelectedProgram = c.program;
        Menu(c.entry);
        ASSERT_EQ(1u, sDialogs.size()) << c.path;
        EXPECT_EQ(c.save, sDialogs[0].save) << c.path;
        EXPECT_EQ(PanelExecutableFolder() + "/" + c.path, sDialogs[0].proposed);
        // Cancelled: nothing runs, and the process is back in the program's
        // folder.
        EXPECT_EQ(PanelExecutableFolder(), CurrentDirectory()) << c.path;
    }
    EXPECT_TRUE(gCalls.panel.empty());
}

TEST_F(FileMenuTest, AConfirmedDialogRunsTheActionOnTheChosenFile)
{
    vektest::TempDir dir;
    const TestPanelWindow& t = gTestPanel;
    gSelectedEvent = 3;
    gEvents[3].flags = 77;
    sAnswer = dir.file("chosen.txt");
    Menu(t.saveEventData);
    EXPECT_EQ(PanelExecutableFolder(), CurrentDirectory());
    EXPECT_EQ("save event: " + sAnswer, t.statusBar->text);

    // Loaded into another event, which the list and the fields then show.
    gSelectedEvent = 1;
    Menu(t.loadEventData);
    // The load copies the saved flags 77 into event 1. Row 1 of the event list then shows them in
    // its second column.
    EXPECT_EQ(77, gEvents[1].flags);
    EXPECT_EQ("77", gEventPage.list->rows.at(1).at(1));
    EXPECT_EQ("load event: " + sAnswer, t.statusBar->text);

    sAnswer = dir.file("missing/vehicles.data");
    Menu(t.saveVehicles);
    // The vehicles action is expected to be called with the chosen path even though its folder
    // does not exist.
    EXPECT_EQ(std::vector<std::string>({"saveVehicles " + sAnswer}), gCalls.panel);
    EXPECT_EQ(PanelExecutableFolder(), CurrentDirectory());

    // A file that cannot be written is named on the status bar.
    sAnswer = dir.file("missing/event.txt");
    gSelectedEvent = 0;
    Menu(t.saveEventData);
    // The missing folder makes the event file impossible to create, so the status bar names the
    // failure and the path.
    EXPECT_EQ("could not save event: " + sAnswer, t.statusBar->text);
}

TEST_F(FileMenuTest, AProgramLoadNeedsAFileThatOpens)
{
    vektest::TempDir dir;
    const TestPanelWindow& t = gTestPanel;
    // Actor 1 gets two points and model 1, so a failed load can be seen to leave it alone.
    gProgramActorCount = 2;
    ProgramActor& a = gProgramActors[1];
    InitActorRecord(&a);
    a.pointCount = 2;
    a.modelIndex = 1;
    a.points[1].radius = 4.0f;
    gSelectedProgram = 1;

    sAnswer = dir.file("none.txt");
    Menu(t.loadProgramData);
    EXPECT_EQ(2, a.pointCount);
    EXPECT_EQ(1, a.modelIndex);
    EXPECT_EQ("could not load program: " + sAnswer, t.statusBar->text);

    sAnswer = dir.file("program.txt");
    Menu(t.saveProgramData);
    // The fields are cleared before loading, so the values read back can only come from the saved
    // file.
    a.pointCount = 0;
    a.points[1].radius = 0.0f;
    Menu(t.loadProgramData);
    EXPECT_EQ(2, a.pointCount);
    EXPECT_EQ(4.0f, a.points[1].radius);
    EXPECT_EQ("load program: " + sAnswer, t.statusBar->text);
    // Frees the actor's model and resets the record, so later tests start from an empty slot.
    VEK_ReleaseModel(&a.person.model, 0);
    InitActorRecord(&a);
    gProgramActorCount = 0;
}

TEST_F(FileMenuTest, ExitAndTheCloseBoxHideThePanelAndTheCursor)
{
    // Exit and the close box must act alike. Each hides the form, clears gTestPanelShown, hides
    // the cursor and leaves the four events in place.
    for (bool viaExit : {true, false}) {
        ShowTestPanel(true);
        gTestPanelShown = true;
        gCalls.panel.clear();
        if (viaExit)
            Menu(gTestPanel.exitEntry);
        else
            PanelUserClose(gTestPanel.form);
        EXPECT_FALSE(gTestPanel.form->visible) << viaExit;
        EXPECT_FALSE(gTestPanelShown) << viaExit;
        EXPECT_EQ(std::vector<std::string>({"hideCursor"}), gCalls.panel);
        EXPECT_EQ(4, gEventCount);
    }
    Menu(gTestPanel.aboutEntry);
    ASSERT_EQ(1u, sBoxes.size());
    // A find result of 0 checks that the box text starts with this caption, the title and a blank
    // line.
    EXPECT_EQ(0u, sBoxes[0].find("About|GUI Heli Panel\n\n"));
}

TEST_F(FileMenuTest, OnePageIsShownPerTab)
{
    // The order is shuffled, so each selection must also hide the page shown before it.
    for (int32_t tab : {3, 0, 4, 2, 1}) {
        PanelUserSelectTab(gTestPanel.tabs, tab);
        for (int32_t page = 0; page < TEST_PANEL_PAGES; ++page)
            EXPECT_EQ(page == tab, gTestPanel.pages[page]->visible) << tab << " " << page;
    }
}

class BodyPageTest : public FileMenuTest {};

TEST_F(BodyPageTest, FieldsSetTheEditorsSettingsAsTyped)
{
    struct Case {
        PanelControl* field;
        const char* typed;
        float expected;
        // Captureless lambdas convert to this plain function pointer, giving one reader per
        // setting.
        float (*read)();
    };
    const BodyPage& b = gBodyPage;
    // The clone counts are integers, so "2.7" is truncated to 2 and "x" gives 0. The float fields
    // take the typed value as it stands.
    const Case cases[] = {
        {b.speedPos, "2.5", 2.5f, [] { return gMapEditorState.heightStep; }},
        {b.speedRot, "-1", -1.0f, [] { return gMapEditorState.rotationStep; }},
        {b.cloneMax[0], "2.7", 2.0f, [] { return (float)gMapEditorState.arrayColumns; }},
        {b.cloneMax[1], "-1", -1.0f, [] { return (float)gMapEditorState.arrayLayers; }},
        {b.cloneMax[2], "x", 0.0f, [] { return (float)gMapEditorState.arrayRows; }},
        {b.cloneRot[0], "45", 45.0f, [] { return gMapEditorState.spinYaw; }},
        {b.cloneRot[1], "12.5", 12.5f, [] { return gMapEditorState.spinRoll; }},
        {b.cloneRot[2], "7", 7.0f, [] { return gMapEditorState.spinPitch; }},
        {b.cloneStep[0], "3", 3.0f, [] { return gMapEditorState.columnSpacing; }},
        {b.cloneStep[1], "0.5", 0.5f, [] { return gMapEditorState.layerSpacing; }},
        {b.cloneStep[2], "-4", -4.0f, [] { return gMapEditorState.rowSpacing; }},
    };
    for (const Case& c : cases) {
        PanelUserReplaceText(c.field, c.typed);
        EXPECT_EQ(c.expected, c.read()) << c.typed;
    }
    // Normal is clicked once. Raytest is clicked twice to show that the second click clears
    // forceGround again.
    PanelUserClick(b.normal);
    PanelUserClick(b.raytest);
    EXPECT_EQ(1, gMapEditorState.calcNormal);
    EXPECT_EQ(1, gMapEditorState.forceGround);
    PanelUserClick(b.raytest);
    EXPECT_EQ(0, gMapEditorState.forceGround);

    gEditorUndoRequest = 0;
    // The undo button starts disabled, so it is enabled first for the click to reach the request.
    SetUndoButtonState(true);
    PanelUserClick(b.undo);
    EXPECT_EQ(1, gEditorUndoRequest);
    gEditorUndoRequest = 0;
}

TEST_F(BodyPageTest, SaveWritesTheSameFileTwiceAndReportsAFailure)
{
    vektest::TempDir dir;
    // The buildings go to the relative path data/bdgs.ini, so the test works inside the temporary
    // folder; TearDown returns to the start folder.
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    gPanelWorld.saveBuildings = SaveBuildings;
    gBuildingCount = 2;
    for (int32_t i = 0; i < 2; ++i) {
        gBuildings[i].modelIndex = 5 + i;
        for (int32_t k = 0; k < 16; ++k)
            gBuildings[i].matrix[k] = (float)(k % 5 == 0) + (float)(i * 10);
    }
    // "data" a plain file: nothing can be created inside it.
    ASSERT_TRUE(vektest::WriteBytes(dir.file("data"), std::string("x")));
    PanelUserClick(gBodyPage.save);
    EXPECT_EQ("could not save data/bdgs.ini", gTestPanel.statusBar->text);

    ASSERT_EQ(0, unlink(dir.file("data").c_str()));
    ASSERT_TRUE(vektest::MakeDirs(dir.file("data")));
    PanelUserClick(gBodyPage.save);
    EXPECT_EQ("saved data/bdgs.ini", gTestPanel.statusBar->text);
    const std::vector<uint8_t> first = vektest::ReadBytes(dir.file("data/bdgs.ini"));
    PanelUserClick(gBodyPage.save);
    // The expected size is 4 bytes plus 68 for each of the two buildings.
    EXPECT_EQ(4u + 2u * 68u, first.size());
    // A second save must give byte-identical output, so saving again neither appends to the file
    // nor changes it.
    EXPECT_EQ(first, vektest::ReadBytes(dir.file("data/bdgs.ini")));
    gBuildingCount = 0;
}

}  // namespace
}  // namespace paneltest
