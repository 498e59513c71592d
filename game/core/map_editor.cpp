/*
 * Keeps the map editor's shared state and small helpers over it: a selection reset, a lookup from
 * mode to definition index, a one-slot backup of the placement matrix and a key-press edge
 * detector.
 */
#include "map_editor.h"

#include <cstring>

// The placement matrix starts as the identity.
MapEditorState gMapEditorState = {
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0, 1, 1, 0, 0, 0, 0, 1.0f, 1.0f, 0, 0, 0, -1, -1, -1, -1,
    0, 0, 0, 0, 1, 1, 1, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 5.0f, 5.0f, 5.0f,
};

uint8_t gEditorUndoRequest = 0;

void ResetMapEditorSelection()
{
    MapEditorState& e = gMapEditorState;
    e.selectionEnabled = 0;
    e.mode = 0;
    e.modelIndex = e.carDefIndex = e.shipDefIndex = e.heliDefIndex = 0;
    e.selectedBuilding = e.selectedCar = e.selectedShip = e.selectedHeli = -1;
}

// Mode 1 gives the car definition index, 2 the ship and 3 the helicopter; any other mode gives the
// model index.
int32_t* EditorDefinitionIndex(int32_t mode)
{
    MapEditorState& e = gMapEditorState;
    switch (mode) {
    case 1:
        return &e.carDefIndex;
    case 2:
        return &e.shipDefIndex;
    case 3:
        return &e.heliDefIndex;
    default:
        return &e.modelIndex;
    }
}

float gEditorPickPoint[4];
float gEditorPickNormal[4];
uint8_t gEditorCursorPick = 0;
int32_t gEditorCursorPoint[2];

static float sPlacementBackup[16];

void SaveMatrixBackup() { memcpy(sPlacementBackup, gMapEditorState.placementMatrix, sizeof sPlacementBackup); }

void RestoreMatrixBackup() { memcpy(gMapEditorState.placementMatrix, sPlacementBackup, sizeof sPlacementBackup); }

// Returns true only on the first down after an up. A held key gives true, then false, until a
// release clears the latch.
bool EditorKeyPress(uint8_t* latch, bool down)
{
    if (!down) {
        *latch = 0;
        return false;
    }
    if (*latch)
        return false;
    *latch = 1;
    return true;
}
