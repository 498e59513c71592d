// The Body page: the map editor's placement and clone settings, its undo
// request and the saving of the placed buildings.
#include <cstdlib>

#include "editor_state.h"
#include "line_tokens.h"
#include "map_editor.h"
#include "panel_pages.h"
#include "test_panel.h"

namespace {

// Each control test is independent, so one id can match at most one of them. Undo only raises
// gEditorUndoRequest, and nothing in this file clears it.
void OnCommand(int32_t id, int32_t code)
{
    BodyPage& b = gBodyPage;
    MapEditorState& e = gMapEditorState;
    if (id == b.undo->id)
        gEditorUndoRequest = 1;
    if (id == b.save->id) {
        // The hook may be null; the short-circuit then reports the save as failed instead of
        // calling through null.
        const bool saved = gPanelWorld.saveBuildings && gPanelWorld.saveBuildings();
        SetPanelText(gTestPanel.statusBar, saved ? "saved data/bdgs.ini" : "could not save data/bdgs.ini");
    }
    if (id == b.normal->id)
        e.calcNormal = b.normal->checked ? 1 : 0;
    if (id == b.raytest->id)
        e.forceGround = b.raytest->checked ? 1 : 0;
    // Buttons and checkboxes above react to any command code, but the numeric fields below update
    // only when their text changed.
    if (code != PANEL_CODE_CHANGED)
        return;
    // floats[k] and floatFields[k] pair by index: 0-1 are the speed fields, 2-4 the spin angles
    // from cloneRot, 5-7 the spacings from cloneStep. Reordering one array without the other
    // writes into the wrong setting.
    float* const floats[8] = {&e.heightStep, &e.rotationStep, &e.spinYaw,       &e.spinRoll,
                              &e.spinPitch,  &e.columnSpacing, &e.layerSpacing, &e.rowSpacing};
    PanelControl* const floatFields[8] = {b.speedPos,     b.speedRot,     b.cloneRot[0],  b.cloneRot[1],
                                          b.cloneRot[2],  b.cloneStep[0], b.cloneStep[1], b.cloneStep[2]};
    int32_t* const counts[3] = {&e.arrayColumns, &e.arrayLayers, &e.arrayRows};
    // The two float loops together cover indexes 0-7 once each; typing "2.5" into cloneStep[1]
    // (index 6) sets layerSpacing to 2.5.
    for (int32_t k = 0; k < 2; ++k)
        if (id == floatFields[k]->id)
            *floats[k] = (float)atof(floatFields[k]->text.c_str());
    for (int32_t k = 0; k < 3; ++k)
        if (id == b.cloneMax[k]->id)
            *counts[k] = WholeNumber(b.cloneMax[k]->text.c_str());
    for (int32_t k = 2; k < 8; ++k)
        if (id == floatFields[k]->id)
            *floats[k] = (float)atof(floatFields[k]->text.c_str());
}

}  // namespace

// Only command messages are handled; the id and notification code are unpacked from first, and the
// result is always 0.
int32_t OnBodyPageCommand(PanelControl*, uint32_t message, uintptr_t first, intptr_t)
{
    if (message == PANEL_MSG_COMMAND)
        OnCommand(PanelCommandId(first), PanelCommandCode(first));
    return 0;
}
