/*
 * Gives each panel test the same starting world. ResetPanelSettings restores every global the
 * panel reads and installs Observe, which records what the watched forms receive. It also replaces
 * the world callbacks with lambdas that log into gCalls; the terrain and tree-grid ones also
 * forward to the real tree-grid builders. SetUp must reset before the kit starts and the panel is
 * created, because creation reads those settings. It clears the message log afterwards, so only
 * messages caused by the test remain. TearDown frees the tree grid and terrain again so the next
 * test starts from 20 x 20 cells and a range of 2000.
 */
#include "panel_fixture.h"

#include "editor_state.h"
#include "language.h"
#include "shadow_cascade_config.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "trees.h"

namespace paneltest {

WorldCalls gCalls;
bool gWantScreen = false;
std::vector<PanelSeamMessage> gPanelSeamMessages;

namespace {

// Messages to the Config page and the language radio handlers are left out. Commands split first
// into an id and a code. A notify reads its id and code from the PanelNotify that second points
// to, when second is nonzero. Any other message is logged with id and code 0.
int32_t Observe(PanelControl* form, uint32_t message, uintptr_t first, intptr_t second)
{
    if (form->proc == OnConfigPageCommand || form->proc == OnLanguageRadio)
        return 0;
    PanelSeamMessage m = {form, message, 0, 0};
    if (message == PANEL_MSG_COMMAND) {
        m.id = PanelCommandId(first);
        m.code = PanelCommandCode(first);
    } else if (message == PANEL_MSG_NOTIFY && second) {
        const PanelNotify* n = (const PanelNotify*)second;
        m.id = n->id;
        m.code = n->code;
    }
    gPanelSeamMessages.push_back(m);
    return 0;
}

// These have static storage, so the pointers placed in gPanelNameTables stay valid for every test.
const char* const kModels[3] = {"pilot", "!EMPTY", "farmer"};
const char* const kAnimations[5] = {"idle", "help", "walk", "run", "wave"};

}  // namespace

void ResetPanelSettings()
{
    gShadowCascadeConfig = {0.4f, 4, 1024, 350.0f, 0.1f, 0.875f, 0.000475f, 300.0f};
    gLanguage = 1;
    gTerrainColumns = 1000;
    gTerrainRows = 1000;
    gTreesPerCell = 3;
    gDebugSector = nullptr;
    gDebugSectorView = 0;
    gDebugTerrainData = 0;
    gTestPanelShown = false;
    gPanelSeamMessages.clear();
    gPanelMessageObserver = Observe;
    gPanelNameTables = {{kModels, 3}, {kAnimations, 5}};
    // A fresh WorldCalls, so each test sees only its own calls.
    gCalls = WorldCalls();
    // Logs the request with progress as 1 or 0, then builds the tree grid as generation would.
    // This is why a regeneration puts the sector back to its defaults.
    gConfigPageWorld.generateTerrainData = [](int32_t columns, int32_t rows, bool progress) {
        gCalls.generated.push_back({columns, rows, progress ? 1 : 0});
        // What the real generation does with the sector.
        BuildTreeGridForTerrain();
    };
    // Logs the grid's columns and rows as the panel left them just before the rebuild. The Config
    // tests check these values to see each intermediate size the panel applied.
    gConfigPageWorld.rebuildTreeGrid = [] {
        gCalls.rebuiltColumns.push_back(gTreeGrid.columns);
        gCalls.rebuiltRows.push_back(gTreeGrid.rows);
        RebuildTreeGridForTerrain();
    };
    gConfigPageWorld.resizeShadowCascades = [](int32_t size) { gCalls.resized.push_back(size); };
    gPanelWorld.addProgramPoint = [] { gCalls.panel.push_back("addProgramPoint"); };
    gPanelWorld.deleteProgramPoint = [] { gCalls.panel.push_back("deleteProgramPoint"); };
    gPanelWorld.placeCameraAtMissionTarget = [] { gCalls.panel.push_back("placeCamera"); };
    // The callbacks that return a value report success (true, or 0), so the panel proceeds as if
    // the game accepted the call.
    gPanelWorld.saveBuildings = [] {
        gCalls.panel.push_back("saveBuildings");
        return true;
    };
    gPanelWorld.loadVehiclePlacement = [](const char* path) {
        gCalls.panel.push_back(std::string("loadVehicles ") + path);
        return true;
    };
    gPanelWorld.saveVehiclePlacement = [](const char* path) {
        gCalls.panel.push_back(std::string("saveVehicles ") + path);
        return true;
    };
    gPanelWorld.detachVehicleRotors = [](VehicleInstance*) {
        gCalls.panel.push_back("detachRotors");
        return true;
    };
    gPanelWorld.createVehicleBodies = [](VehicleInstance*) {
        gCalls.panel.push_back("createBodies");
        return true;
    };
    gPanelWorld.setVehicleBodiesActivation = [](VehicleInstance*, uint8_t flag) {
        gCalls.panel.push_back("activate " + std::to_string(flag));
    };
    gPanelWorld.showMouseCursor = [](bool show) {
        gCalls.panel.push_back(show ? "showCursor" : "hideCursor");
        return 0;
    };
}

void PanelTest::SetUp()
{
    ResetPanelSettings();
    StartPanelKit(gWantScreen);
    CreateTestPanel();
    // Drops the messages sent while the panel was being built.
    gPanelSeamMessages.clear();
}

void PanelTest::TearDown()
{
    DestroyTestPanel();
    FreeTreeGrid();
    // FreeTreeGrid runs first, then the grid returns to 20 x 20 with a range of 2000 and null
    // pointers.
    gTreeGrid = {20, 20, 2000.0f, nullptr, nullptr};
    gTerrain.Clear();
    gDebugSector = nullptr;
}

void PanelTest::Recreate()
{
    // Unlike SetUp, this keeps the settings as the test left them.
    DestroyTestPanel();
    CreateTestPanel();
}

void TypeOver(PanelControl* field, const std::string& text)
{
    // The first character replaces the whole text and the rest is typed, so the panel sees every
    // prefix: "25" arrives as "2", then "25". text must not be empty, since substr(1) throws
    // std::out_of_range on an empty string.
    PanelUserReplaceText(field, text.substr(0, 1));
    PanelUserType(field, text.substr(1));
}

void ExpectTabChangeAt(size_t first)
{
    // Both messages must come from the tab control on the main form: tab-changing first, then
    // tab-changed.
    ASSERT_GE(gPanelSeamMessages.size(), first + 2);
    for (size_t i = first; i < first + 2; ++i) {
        const PanelSeamMessage& m = gPanelSeamMessages[i];
        EXPECT_EQ(gTestPanel.form, m.form);
        EXPECT_EQ(PANEL_MSG_NOTIFY, m.message);
        EXPECT_EQ(gTestPanel.tabs->id, m.id);
        EXPECT_EQ(i == first ? PANEL_TAB_CHANGING : PANEL_TAB_CHANGED, m.code);
    }
}

std::string Shown(const PanelControl* combo)
{
    // A selection of -1, or one past the items, shows nothing.
    if (combo->selected < 0 || combo->selected >= (int32_t)combo->items.size())
        return "";
    return combo->items[(size_t)combo->selected];
}

}  // namespace paneltest
