#include "map_editor.h"

MapEditorState gMapEditorState = {
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0, 1, 1, 0, 0, 0, 0, 1.0f, 1.0f, 0, 0, 0, -1, -1, -1, -1,
};

void ResetMapEditorSelection()
{
    MapEditorState& e = gMapEditorState;
    e.selectionEnabled = 0;
    e.mode = 0;
    e.modelIndex = 0;
    e.selectedBuilding = e.selectedCar = e.selectedShip = e.selectedHeli = -1;
}
