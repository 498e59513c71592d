/*
 * Puts the map editor's placement switches, steps, rotation and clone grid back to their start
 * values and clears the selected program, point and animation entry.
 */
#include "physics_start.h"

#include "editor_state.h"
#include "map_editor.h"

void ResetRecordsForPhysicsWorld()
{
    gMapEditorState.calcNormal = 0;
    gMapEditorState.autoGround = 1;
    gMapEditorState.forceGround = 1;
    gMapEditorState.rotationX = 0.0f;
    gMapEditorState.rotationY = 0.0f;
    gMapEditorState.rotationZ = 0.0f;
    // The Body page's start texts show these values.
    gMapEditorState.heightStep = 1.0f;
    gMapEditorState.rotationStep = 1.0f;
    // Zero counts give a single copy along each axis, since the grid is count + 1 wide, and the
    // copies start 5 units apart.
    gMapEditorState.arrayColumns = gMapEditorState.arrayLayers = gMapEditorState.arrayRows = 0;
    gMapEditorState.spinYaw = gMapEditorState.spinRoll = gMapEditorState.spinPitch = 0.0f;
    gMapEditorState.columnSpacing = gMapEditorState.layerSpacing = gMapEditorState.rowSpacing = 5.0f;
    // The placement's rotation switches on, its extra lifts off.
    gMapEditorState.useYaw = gMapEditorState.useRoll = gMapEditorState.usePitch = 1;
    gMapEditorState.addHeight = gMapEditorState.raiseAlongUp = 0;
    gMapEditorState.upOffset = 0.0f;
    gSelectedProgram = 0;
    gSelectedPoint = 0;
    gSelectedAnimEntry = 0;
}
