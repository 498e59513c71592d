/*
 * Applies the Config page's controls to the shared terrain, tree-grid and shadow-cascade settings.
 * OnConfigPageCommand sends command messages to OnCommand and slider scroll messages to OnScroll.
 * Text fields act only on a PANEL_CODE_CHANGED command, while checkboxes and the update button act
 * on any command. Terrain regeneration, the tree-grid rebuild and the cascade resize go through
 * the function pointers in gConfigPageWorld rather than direct calls. ShowDebugSectorFields writes
 * gDebugSector's values back into the fields, and each write re-enters the change handlers.
 */
#include <cstdio>
#include <cstdlib>

#include "line_tokens.h"
#include "panel_pages.h"
#include "shadow_cascade_config.h"
#include "terrain_data.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "test_panel.h"
#include "trees.h"
#include "vek_shadow_cascades.h"

// The page calls terrain generation, tree-grid rebuild and cascade resizing only through these
// pointers, so replacing one redirects every call below.
ConfigPageWorld gConfigPageWorld = {GenerateTerrainData, RebuildTreeGridForTerrain, VEK_ResizeShadowCascades};

namespace {

// atof yields 0 for text it cannot parse, so an empty or garbled field reads as 0.
float Value(const PanelControl* field)
{
    return (float)atof(field->text.c_str());
}

// Truncated toward zero; text beyond the integer range stops at its ends.
int32_t Whole(const PanelControl* field)
{
    return WholeNumber(field->text.c_str());
}

// Expects lo <= hi; for example Clamp(7, 1, 4) gives 4 and Clamp(0, 1, 4) gives 1.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// A sector size below one cell or with cells under one unit wide would give
// the grid cells it cannot hold (an empty field while the developer
// retypes reads 0): the setting waits for valid text.
void SetSectorCells(const PanelControl* field, bool alongX)
{
    // Without a debug sector the typed value is dropped and nothing changes.
    if (!gDebugSector)
        return;
    const int32_t cells = Whole(field);
    const float extent = alongX ? (float)gTerrain.columns * gTerrain.cellSizeX
                                : (float)gTerrain.rows * gTerrain.cellSizeZ;
    // Example: 100 columns with cellSizeX 2 give an extent of 200, so 400 cells (0.5 wide) are
    // rejected while 200 cells (1.0 wide) are accepted.
    if (cells < 1 || extent / (float)cells < 1.0f)
        return;
    (alongX ? gDebugSector->columns : gDebugSector->rows) = cells;
    // Only the tree grid is rebuilt through the hook; any other sector just keeps the new count.
    if (gDebugSector == &gTreeGrid)
        gConfigPageWorld.rebuildTreeGrid();
}

void SetCascadeCount()
{
    PanelControl* split = gConfigPage.split;
    const int32_t count = Whole(split);
    // The stored count is always within 1-4. If split is a text box, correcting its text sends
    // another change that re-enters here with an in-range value, so the correction stops after one
    // pass.
    gShadowCascadeConfig.cascadeCount = Clamp(count, 1, 4);
    if (count < 1)
        SetPanelText(split, "1");
    else if (count > 4)
        SetPanelText(split, "4");
}

void RegenerateTerrainData()
{
    const ConfigPage& c = gConfigPage;
    // Both dimensions are forced into 1..TERRAIN_DATA_MAX_CELLS and a negative trees-per-cell
    // value becomes 0 before the terrain is regenerated.
    gTerrainColumns = Clamp(Whole(c.dataMaxX), 1, TERRAIN_DATA_MAX_CELLS);
    gTerrainRows = Clamp(Whole(c.dataMaxZ), 1, TERRAIN_DATA_MAX_CELLS);
    gTreesPerCell = Whole(c.dataTree) < 0 ? 0 : Whole(c.dataTree);
    gConfigPageWorld.generateTerrainData(gTerrainColumns, gTerrainRows, false);
}

void OnCommand(int32_t id, int32_t code)
{
    ConfigPage& c = gConfigPage;
    if (id == c.debugSector->id)
        gDebugSectorView = c.debugSector->checked ? 1 : 0;
    if (id == c.debugTerrainData->id)
        gDebugTerrainData = c.debugTerrainData->checked ? 1 : 0;
    if (code == PANEL_CODE_CHANGED) {
        if (id == c.split->id)
            SetCascadeCount();
        if (id == c.viewDist->id && gDebugSector)
            gDebugSector->range = Value(c.viewDist);
        if (id == c.maxX->id)
            SetSectorCells(c.maxX, true);
        if (id == c.maxZ->id)
            SetSectorCells(c.maxZ, false);
    }
    // The update button regenerates on any command code, outside the change-only blocks.
    if (id == c.update->id)
        RegenerateTerrainData();
    if (code == PANEL_CODE_CHANGED) {
        if (id == c.bias->id)
            gShadowCascadeConfig.bias = Value(c.bias);
        if (id == c.fMaxZ->id)
            gShadowCascadeConfig.casterMargin = Value(c.fMaxZ);
    } else if (code == PANEL_CODE_SELECTED && id == c.cascadeSize->id) {
        const int32_t index = c.cascadeSize->selected;
        // Index 0 to 3 gives 512, 1024, 2048 or 4096. With no selection (-1) the old size is kept,
        // but the resize hook still runs with it.
        if (index >= 0 && index <= 3)
            gShadowCascadeConfig.mapSize = 512 << index;
        gConfigPageWorld.resizeShadowCascades(gShadowCascadeConfig.mapSize);
    }
}

void OnScroll(int32_t code, const PanelControl* slider)
{
    // Scroll codes outside the line-up to end span, and the top code, leave both settings
    // unchanged.
    if (code < PANEL_SCROLL_LINE_UP || code > PANEL_SCROLL_END || code == PANEL_SCROLL_TOP)
        return;
    ConfigPage& c = gConfigPage;
    if (slider == c.farSlider) {
        gShadowCascadeConfig.farDistance = (float)c.farSlider->position;
        SetPanelText(c.farValue, std::to_string(c.farSlider->position));
    } else if (slider == c.stepSlider) {
        // The slider position is in thousandths: position 500 sets a split weight of 0.5.
        gShadowCascadeConfig.splitWeight = (float)c.stepSlider->position * 0.001f;
        SetPanelText(c.stepValue, FormatPanelNumber(gShadowCascadeConfig.splitWeight));
    }
}

}  // namespace

void ShowDebugSectorFields()
{
    // Before the page is built, or with no sector chosen, the fields are left as they are.
    if (!gDebugSector || !gConfigPage.page)
        return;
    // Each field's change handling stores its value again, so the sector's
    // numbers are read before the first one is shown.
    const TreeGridBlock sector = *gDebugSector;
    SetPanelText(gConfigPage.viewDist, FormatPanelNumber(sector.range));
    SetPanelText(gConfigPage.maxX, FormatPanelNumber(sector.columns));
    SetPanelText(gConfigPage.maxZ, FormatPanelNumber(sector.rows));
}

int32_t OnConfigPageCommand(PanelControl*, uint32_t message, uintptr_t first, intptr_t second)
{
    // For scroll messages the low 16 bits of first carry the scroll code and second carries the
    // slider, matching what the panel kit sends.
    if (message == PANEL_MSG_COMMAND)
        OnCommand(PanelCommandId(first), PanelCommandCode(first));
    else if (message == PANEL_MSG_HSCROLL || message == PANEL_MSG_VSCROLL)
        OnScroll((int32_t)(first & 0xFFFF), (const PanelControl*)second);
    return 0;
}
