// The main form's procedure: the "&File" menu's loads and saves through the
// file dialogs, "&About", closing and the tab switching.
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "actor_record.h"
#include "actor_walkers.h"
#include "editor_state.h"
#include "mission_block.h"
#include "panel_pages.h"
#include "profile.h"
#include "test_panel.h"
#include "vek_utils.h"
#include "world_events.h"

namespace {

const char kAboutText[] = "GUI Heli Panel\n\nRotorfall developer's editor";

// Three ints are always passed and the format uses as many as it names; results longer than 255
// characters are cut.
std::string Printed(const char* format, int32_t a, int32_t b = 0, int32_t c = 0)
{
    char text[256];
    snprintf(text, sizeof text, format, a, b, c);
    return text;
}

bool EventSelected()
{
    return gSelectedEvent >= 0 && gSelectedEvent < gEventCount && gSelectedEvent < EVENT_CAPACITY;
}

bool ProgramSlotSelected()
{
    return gSelectedProgram >= 0 && gSelectedProgram < 100;
}

// Where the event loaders read the selected event from: the global events
// first, then the level's.
std::string EventDefaultPath()
{
    // Example: with 5 global events, selection 7 maps to the level's event2.txt.
    if (gSelectedEvent < gGlobalEventCount)
        return Printed("data/global event/event%d.txt", gSelectedEvent);
    return Printed("data/level%d/mission%d/event/event%d.txt", gCurrentLevel, gMission.missionNumber,
                   gSelectedEvent - gGlobalEventCount);
}

// Mission programs fill the slots below the first global one.
std::string ProgramDefaultPath()
{
    // Example: with gFirstProgramSlot 10, selection 12 maps to data/program/program2.txt, and
    // selection 3 to the mission's program3.txt.
    if (gSelectedProgram < gFirstProgramSlot)
        return Printed("data/level%d/mission%d/program/program%d.txt", gCurrentLevel, gMission.missionNumber,
                       gSelectedProgram);
    return Printed("data/program/program%d.txt", gSelectedProgram - gFirstProgramSlot);
}

std::string VehiclesDefaultPath()
{
    return Printed("data/level%d/mission%d/mission_vehicles.data", gCurrentLevel, gMission.missionNumber);
}

void Report(const std::string& text)
{
    SetPanelText(gTestPanel.statusBar, text);
}

// The common steps: the proposed path under the program's folder, the
// dialog, the action on the chosen path, the result on the status bar, and
// the current directory back at the program's folder.
void RunFileCommand(bool save, const std::string& relative, const char* what,
                    const std::function<bool(const char*)>& action)
{
    // The dialog receives the proposed full path and writes the chosen one back into the same
    // string. Without a dialog hook nothing is loaded or saved.
    std::string path = PanelExecutableFolder() + "/" + relative;
    const bool chosen = gPanelDialogs.fileDialog && gPanelDialogs.fileDialog(gTestPanel.form, save, &path);
    if (chosen) {
        const bool done = action(path.c_str());
        // The status reads, for example, "save event: <path>" or "could not load event: <path>".
        Report(std::string(done ? "" : "could not ") + (save ? "save " : "load ") + what + ": " + path);
    }
    // This runs even when the dialog was cancelled or missing, so the working directory always
    // goes back to the program folder.
    if (chdir(PanelExecutableFolder().c_str()) != 0)
        Report("could not return to " + PanelExecutableFolder());
}

// The file is tried first: a load that cannot read leaves the record as it
// was.
bool LoadProgram(const char* path)
{
    if (!VEK_FileExists(path))
        return false;
    ProgramActor& a = gProgramActors[gSelectedProgram];
    // The record is reset before loading, and the previous model is released before the new one is
    // created. A model index outside the slots falls back to model 0.
    InitActorRecord(&a);
    LoadActorProgram(&a, path);
    VEK_ReleaseModel(&a.person.model, 0);
    const int32_t model = a.modelIndex >= 0 && a.modelIndex < ACTOR_MODEL_SLOTS ? a.modelIndex : 0;
    CreateActorModel(&a.person, &gActorModels[model]);
    SetPersonAnimation(&a.person, a.person.walkAnimation);
    PlaceWalkerFlares(&a, 0, a.height);
    return true;
}

void ClosePanel()
{
    SetPanelVisible(gTestPanel.form, false);
    gTestPanelShown = false;
    if (gPanelWorld.showMouseCursor)
        gPanelWorld.showMouseCursor(false);
}

void OnMenu(int32_t id)
{
    const TestPanelWindow& t = gTestPanel;
    // Event and program commands need a valid selection; without one the entry does nothing and no
    // status is shown.
    if (id == t.loadEventData && EventSelected()) {
        RunFileCommand(false, EventDefaultPath(), "event", [](const char* path) {
            const bool loaded = LoadEvent(&gEvents[gSelectedEvent], path);
            // The list and boxes are refreshed even when the load failed.
            FillEventList();
            ShowSelectedEvent();
            return loaded;
        });
    } else if (id == t.saveEventData && EventSelected()) {
        RunFileCommand(true, EventDefaultPath(), "event",
                       [](const char* path) { return SaveEvent(&gEvents[gSelectedEvent], path); });
    } else if (id == t.loadProgramData && ProgramSlotSelected()) {
        RunFileCommand(false, ProgramDefaultPath(), "program", LoadProgram);
    } else if (id == t.saveProgramData && ProgramSlotSelected()) {
        RunFileCommand(true, ProgramDefaultPath(), "program",
                       [](const char* path) { return SaveActorProgram(&gProgramActors[gSelectedProgram], path); });
    } else if (id == t.saveHelicopterData) {
        // Without a filled Heli page the save is refused here, before any dialog opens.
        if (!IsHeliPageFilled()) {
            Report("no helicopter on the Heli page: board one on foot first");
            return;
        }
        // %02d pads the number, so helicopter 3 uses vehicle03.
        RunFileCommand(true, Printed("models/vehicles/vehicle%02d/vehicle_phy.ini", gSelectedHelicopter),
                       "flight parameters", WriteHeliPhysicsIni);
    } else if (id == t.loadVehicles) {
        RunFileCommand(false, VehiclesDefaultPath(), "vehicles", [](const char* path) {
            // A missing placement hook counts as a failed load and is reported as such.
            return gPanelWorld.loadVehiclePlacement && gPanelWorld.loadVehiclePlacement(path);
        });
    } else if (id == t.saveVehicles) {
        RunFileCommand(true, VehiclesDefaultPath(), "vehicles", [](const char* path) {
            return gPanelWorld.saveVehiclePlacement && gPanelWorld.saveVehiclePlacement(path);
        });
    } else if (id == t.exitEntry) {
        ClosePanel();
    } else if (id == t.aboutEntry && gPanelDialogs.messageBox) {
        gPanelDialogs.messageBox(t.form, "About", kAboutText);
    }
}

// Before the change the shown page goes; after it the new tab's page fills
// the tab control's display area.
void OnTabs(int32_t code)
{
    PanelControl* tabs = gTestPanel.tabs;
    // During the changing notice this is still the old tab, which is hidden. PanelUserTabChanged
    // updates selected before sending the changed notice, so that notice sizes and shows the new
    // tab's page.
    const int32_t tab = tabs->selected;
    if (tab < 0 || tab >= TEST_PANEL_PAGES)
        return;
    PanelControl* page = gTestPanel.pages[tab];
    if (code == PANEL_TAB_CHANGING) {
        SetPanelVisible(page, false);
    } else if (code == PANEL_TAB_CHANGED) {
        // The page takes the tab control's whole rectangle, not an inner client area.
        page->x = tabs->x;
        page->y = tabs->y;
        page->width = tabs->width;
        page->height = tabs->height;
        SetPanelVisible(page, true);
    }
}

}  // namespace

int32_t OnTestPanelMenu(PanelControl*, uint32_t message, uintptr_t first, intptr_t second)
{
    if (message == PANEL_MSG_CLOSE) {
        ClosePanel();
    } else if (message == PANEL_MSG_COMMAND) {
        OnMenu(PanelCommandId(first));
    } else if (message == PANEL_MSG_NOTIFY) {
        const PanelNotify* n = (const PanelNotify*)second;
        // Only notices from the tab control are handled; the list notices of other pages go to
        // their own procedures.
        if (n && gTestPanel.tabs && n->id == gTestPanel.tabs->id)
            OnTabs(n->code);
    }
    return 0;
}
