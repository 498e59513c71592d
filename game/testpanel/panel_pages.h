#pragma once
// The window procedures of the test panel's forms and pages, and what they
// reach outside the panel.
#include <cstdint>
#include <string>
#include <vector>

#include "panel_kit.h"

// Language form: a radio button's click sets gLanguage; "Ok" and the close
// box store it in "lang.gam" and hide the form.
int32_t OnLanguageRadio(PanelControl* form, uint32_t message, uintptr_t first, intptr_t second);
// Config page: the debug views, the debug sector, the terrain data and the
// shadow cascades, written straight into the world's settings.
int32_t OnConfigPageCommand(PanelControl* page, uint32_t message, uintptr_t first, intptr_t second);

// The main form: the "&File" and "&Help" menus, the close box and the tab
// switching.
int32_t OnTestPanelMenu(PanelControl* form, uint32_t message, uintptr_t first, intptr_t second);
// The Program page's controls and lists.
int32_t OnTestPanelCommand(PanelControl* page, uint32_t message, uintptr_t first, intptr_t second);
int32_t OnEventPageCommand(PanelControl* page, uint32_t message, uintptr_t first, intptr_t second);
int32_t OnHeliPageCommand(PanelControl* page, uint32_t message, uintptr_t first, intptr_t second);
int32_t OnBodyPageCommand(PanelControl* page, uint32_t message, uintptr_t first, intptr_t second);

// Program page. The fillers rebuild a list from the records; the Show...
// refreshers set the fields from the selection (text fields echo back
// through their change handling, so a shown value is stored as shown).
void FillProgramList();
void ShowProgramStatus();
void FillPointList();
void ShowPointStatus();
void ResetPointStatus();
void FillAnimDataList();
void ShowAnimDataStatus();
void ResetAnimDataStatus();
void ShowProgramFields();
void ShowPointFields();
void ShowAnimEntryFields();
void RefreshPointRow();
void ShowPointRadius();
void AddProgram();
void DeleteProgram();
void AddPointAnimation();
void DeletePointAnimation();

// Event page.
void ShowEventStatus();
void FillEventList();
void ShowSelectedEvent();

// Heli page: the fields from and to a helicopter definition.
struct VehicleDef;
struct VehicleInstance;
void ShowHeliPhysicsFields(const VehicleDef* def);
void ShowHeliVirtualPositions(const VehicleDef* def);
void ApplyHeliPhysicsFields(VehicleDef* def);
void ApplyHeliVirtualPositions(VehicleDef* def);
// The 15 flight fields as the page's text plus slots 9 to 11 of the
// definition the page was filled from, all 18 keys; false when it cannot be
// written (nothing written then) or the page was never filled.
bool WriteHeliPhysicsIni(const char* path);
// Whether a helicopter filled the Heli page since the panel was made.
bool IsHeliPageFilled();
void ForgetHeliPageFill();

// Config page: the debug sector's view distance and cell counts shown.
void ShowDebugSectorFields();

// The actor model names (27, by "#actor_index") and actor animation names
// (30, by number) that the Program page's combo boxes list; empty until the
// actors' tables land, when they are filled before CreateTestPanel.
struct PanelNameTable {
    const char* const* names;
    int32_t count;
};
struct PanelNameTables {
    PanelNameTable actorModels;
    PanelNameTable actorAnimations;
};
extern PanelNameTables gPanelNameTables;

// What the pages and the file menu call outside the panel: the real calls
// by default, tests put recorders in.
struct PanelWorld {
    void (*addProgramPoint)();
    void (*deleteProgramPoint)();
    void (*placeCameraAtMissionTarget)();
    bool (*saveBuildings)();
    bool (*loadVehiclePlacement)(const char* path);
    bool (*saveVehiclePlacement)(const char* path);
    // The controlled helicopter's rotors re-hung at its definition's points.
    bool (*detachVehicleRotors)(VehicleInstance* heli);
    bool (*createVehicleBodies)(VehicleInstance* heli);
    void (*setVehicleBodiesActivation)(VehicleInstance* heli, uint8_t flag);
    int32_t (*showMouseCursor)(bool show);
};
extern PanelWorld gPanelWorld;

// The program's folder, without a trailing '/', read once; every file
// command sets the current directory back to it.
const std::string& PanelExecutableFolder();

// What the Config page calls in the world; the real calls by default, tests
// put recorders in.
struct ConfigPageWorld {
    void (*generateTerrainData)(int32_t columns, int32_t rows, bool showProgress);
    void (*rebuildTreeGrid)();  // the debug sector's grid at its current cell counts
    void (*resizeShadowCascades)(int32_t mapSize);
};
extern ConfigPageWorld gConfigPageWorld;

// The largest "TData" cell count the Config page passes on: 2000 x 2000 is
// four times the level's cells, which keeps the terrain grid's allocation
// within reach.
enum { TERRAIN_DATA_MAX_CELLS = 2000 };

// A panel number: a whole value as an integer, any other with two decimals.
std::string FormatPanelNumber(double value);
