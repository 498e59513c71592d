#pragma once
// The map editor's placement step, once per frame in the main pass while the
// editor places: the editor keys, the placement matrix (where the next object
// goes, or where the selected building is being moved to), the selected
// building's body moved live, and the preview of what would be placed with
// white boxes and the selected object boxed red.
#include <cstdint>

#include "vek_math.h"

struct VEK_Ms3d_model;
class btRigidBody;

// What the placement keeps between frames: the free offset used without a
// selection, and the selected building's captured transform with its own
// offset.
struct PlacementHold {
    float freeOffset[3];
    VEK_Matrix heldMatrix;
    float heldOffset[3];
    btRigidBody* capturedBody;
    uint8_t moved;
};
extern PlacementHold gPlacementHold;

// The free offset back to 0 (the editor's picking does this while a button
// grabs).
void ClearPlacementDrag();

// Drops the placement matrix onto the ground below it: with the ground-ray
// switch its height, with the align switch its frame along the ground's
// normal. Then the Body page's positive clone turns about y, z and x.
void PickGroundPoint();
// The placement matrix of this frame (the keys, the matrix, the selected
// building's body), without drawing.
void ComputeObjectPlacement();
// The whole step: ComputeObjectPlacement, then the preview by mode.
void UpdateObjectPlacement();
// The 12 edges of the model's bounding box as lines under the matrix, in the
// current colour.
void DrawModelBox(VEK_Ms3d_model* model, VEK_Matrix matrix);
// Held transform, captured body and offsets back to their start (tests).
void ResetObjectPlacement();
