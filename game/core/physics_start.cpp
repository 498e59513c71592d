#include "physics_start.h"

#include "map_editor.h"

void ResetRecordsForPhysicsWorld()
{
    gMapEditorState.calcNormal = 0;
    gMapEditorState.autoGround = 1;
    gMapEditorState.forceGround = 1;
    gMapEditorState.rotationX = 0.0f;
    gMapEditorState.rotationY = 0.0f;
    gMapEditorState.rotationZ = 0.0f;
}
