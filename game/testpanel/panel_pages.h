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

// Seams: the main form (file menu, closing, tab switching), the Program,
// Event, Heli and Body pages. Until their editors land they only record
// what reaches them.
int32_t OnTestPanelMenu(PanelControl* form, uint32_t message, uintptr_t first, intptr_t second);
int32_t OnTestPanelCommand(PanelControl* page, uint32_t message, uintptr_t first, intptr_t second);
int32_t OnEventPageCommand(PanelControl* page, uint32_t message, uintptr_t first, intptr_t second);
int32_t OnHeliPageCommand(PanelControl* page, uint32_t message, uintptr_t first, intptr_t second);
int32_t OnBodyPageCommand(PanelControl* page, uint32_t message, uintptr_t first, intptr_t second);

struct PanelSeamMessage {
    PanelControl* form;
    uint32_t message;
    int32_t id;    // command id, notify id; the scroll code for scrolls
    int32_t code;  // command or notify code
};
extern std::vector<PanelSeamMessage> gPanelSeamMessages;

// Seams of the Program page, called after F12 showed the panel; they refill
// its three lists once the page's editor lands.
void FillProgramList();
void FillPointList();
void FillAnimDataList();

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
