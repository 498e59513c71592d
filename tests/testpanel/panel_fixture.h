#pragma once
// A freshly created and assembled panel for every test, with recording world
// calls, small name tables and the start settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel_pages.h"
#include "test_panel.h"

namespace paneltest {

// The messages that reached the main form and the Program, Event, Heli and
// Body pages (not the Config page or the language form), in order.
struct PanelSeamMessage {
    PanelControl* form;
    uint32_t message;
    int32_t id;    // command id, notify id
    int32_t code;  // command or notify code
};
extern std::vector<PanelSeamMessage> gPanelSeamMessages;

struct WorldCalls {
    std::vector<std::vector<int32_t>> generated;  // columns, rows, showProgress
    std::vector<int32_t> rebuiltColumns, rebuiltRows;
    std::vector<int32_t> resized;
    // The panel's calls into the game, by name (with a path where one goes).
    std::vector<std::string> panel;
};
extern WorldCalls gCalls;

// The binary's choice of kit: the records alone (default) or the screen.
extern bool gWantScreen;

// The start values of every setting the panel reads or writes.
void ResetPanelSettings();

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Destroys and creates the panel again with the settings as they are.
    void Recreate();
};

// The developer selects a field's whole text and types over it.
void TypeOver(PanelControl* field, const std::string& text);
// The main form's seam heard a tab change (-552, then -551) starting at
// message first.
void ExpectTabChangeAt(size_t first);
// The item a combo box shows, "" for none.
std::string Shown(const PanelControl* combo);

}  // namespace paneltest
