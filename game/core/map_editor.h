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
    float heightStep;    // position speed: scales the move steps
    float rotationStep;  // scales the rotation steps
    int32_t modelIndex;  // building model placed next, 0..299
    uint8_t selectionEnabled;
    int32_t mode;  // 0 buildings, 1 ground vehicles, 2 ships, 3 helicopters
    int32_t selectedBuilding, selectedCar, selectedShip, selectedHeli;
    // The definitions placed next in modes 1..3 (modelIndex is mode 0's).
    int32_t carDefIndex, shipDefIndex, heliDefIndex;
    uint8_t placing;  // the placement preview and its overlay run (Space)
    // Which of rotationY, rotationZ, rotationX the placement applies.
    uint8_t useYaw, useRoll, usePitch;
    uint8_t addHeight;     // heightOffset is added to the placement height
    uint8_t raiseAlongUp;  // upOffset is added along the placement's up axis
    float upOffset;
    // The Body page's clone settings: turns applied at the ground pick when
    // positive (about y, z and x), the copies of a map model laid in a grid
    // of (columns + 1) x (rows + 1) and their spacing along the placement's x
    // and z axes. The middle count and step are only kept.
    float spinYaw, spinRoll, spinPitch;
    int32_t arrayColumns, arrayLayers, arrayRows;
    float columnSpacing, layerSpacing, rowSpacing;
};

extern MapEditorState gMapEditorState;

// Start-up's reset of the choices: selection off, mode and the four
// definitions 0, nothing selected.
void ResetMapEditorSelection();
// The definition index of a mode: modelIndex, carDefIndex, shipDefIndex or
// heliDefIndex (modelIndex for a mode outside 0..3).
int32_t* EditorDefinitionIndex(int32_t mode);

// Set by the test panel's "Undo": the placement puts the selected object
// back where it was captured, and clears it.
extern uint8_t gEditorUndoRequest;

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
