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
