#pragma once
// The in-game map editor's state, shared by the placement step, the
// developer keys and the picking.
#include <cstdint>

struct MapEditorState {
    float placementMatrix[16];
    uint8_t calcNormal;
    uint8_t autoGround;
    uint8_t forceGround;
    float rotationX, rotationY, rotationZ;
    float heightOffset;
    float heightStep;
    float rotationStep;
    int32_t modelIndex;  // building model placed next, 0..299
    uint8_t selectionEnabled;
    int32_t mode;  // 0 buildings, 1 ground vehicles, 2 ships, 3 helicopters
    int32_t selectedBuilding, selectedCar, selectedShip, selectedHeli;
};

extern MapEditorState gMapEditorState;

// Start-up's reset of the choices: selection off, mode and model 0, nothing
// selected.
void ResetMapEditorSelection();

// Where the editor's picker hit while the left button was held (x, y, z, 1),
// with the hit normal beside it.
extern float gEditorPickPoint[4];
extern float gEditorPickNormal[4];
// Pick at the stored screen point instead of the window centre.
extern uint8_t gEditorCursorPick;
extern int32_t gEditorCursorPoint[2];

// The placement matrix kept aside while a grid of buildings is placed.
void SaveMatrixBackup();
void RestoreMatrixBackup();

// An edge-triggered key with its own latch: true on the first frame it is
// down; the latch clears while it is up.
bool EditorKeyPress(uint8_t* latch, bool down);
