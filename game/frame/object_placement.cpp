/*
 * Works out, once per frame, where the map editor puts its next object or where it moves the
 * selected building, and draws a preview of it. ComputeObjectPlacement reads the editor keys and
 * then writes gMapEditorState.placementMatrix. With no selection it builds the matrix from the
 * pick point and ground normal. With a selection it builds it from the captured building transform
 * plus numpad offsets and the switched turns. UpdateObjectPlacement runs that and then, by mode,
 * draws the map-model grid, car, ship or helicopter at the matrix with a white box, and a red box
 * at the selected instance's body. gPlacementHold carries the offsets and the captured body from
 * frame to frame.
 */
#include "object_placement.h"

#include "asset_lists.h"
#include "building_models.h"
#include "buildings.h"
#include "car_def.h"
#include "car_draw.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "draw_ops.h"
#include "editor_state.h"
#include "heli_draw.h"
#include "map_editor.h"
#include "map_editor_keys.h"
#include "placed_buildings.h"
#include "shadow_cascade_config.h"
#include "ship_def.h"
#include "ship_instance.h"
#include "vehicle_def.h"
#include "vehicle_instance.h"
#include "vek_keys.h"
#include "vek_model.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "vek_vehicle.h"
#include "vek_vehicle_def.h"
#include "world_programs.h"

#include <GL/glew.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>

// Zero offsets, an identity held matrix, no captured body and moved 0; ResetObjectPlacement writes
// the same value.
PlacementHold gPlacementHold = {{0, 0, 0}, VEK_SetMatrixIdentity(), {0, 0, 0}, nullptr, 0};

namespace {

// Degrees to radians (pi / 180), because the editor's rotation and spin fields are in degrees.
const float kDegrees = 0.017453292f;
// Pi / 2; AlignedMatrix uses it to turn the model's up axis onto the basis's x axis.
const float kQuarterTurn = 1.5707964f;

// Key codes for VEK_IsKeyDown, used by MoveOffset and PlaceSelection.
enum : int32_t {
    kEnd = 0x23, kNum2 = 0x62, kNum3 = 0x63, kNum4 = 0x64, kNum5 = 0x65, kNum6 = 0x66, kNum8 = 0x68,
    kNum9 = 0x69, kRightCtrl = 0xA3,
};
enum { kMouseRight = 2 };

// The editor keeps the placement as a raw float array; these two copy it to and from a VEK_Matrix.
// Elements 12..14 are the translation and 4..6 the up axis.
VEK_Matrix EditMatrix()
{
    VEK_Matrix m;
    memcpy(m.m, gMapEditorState.placementMatrix, sizeof m.m);
    return m;
}

void SetEditMatrix(const VEK_Matrix& m) { memcpy(gMapEditorState.placementMatrix, m.m, sizeof m.m); }

// A slot that is non-null but has no vertices counts as no model.
bool ModelLoaded(const VEK_Ms3d_model* m) { return m && VEK_GetVertexCount(m) > 0; }

// The map model placed next, null when its slot holds nothing.
VEK_Ms3d_model* PlacedMapModel()
{
    // An out-of-range index and an empty slot both give null, so callers only need a null check.
    const int32_t i = gMapEditorState.modelIndex;
    if (i < 0 || i >= BUILDING_MODEL_COUNT || !ModelLoaded(&gBuildingModels[i]))
        return nullptr;
    return &gBuildingModels[i];
}

// What sitOnBase lifts: minus the map model's lowest y.
float BaseLift()
{
    // Example: with autoGround on and a boundMin y of -2, the lift is 2, which puts the model's
    // lowest point on the pick point.
    const VEK_Ms3d_model* m = PlacedMapModel();
    return gMapEditorState.autoGround && m ? -m->boundMin[1] : 0.0f;
}

// The switched turns applied to R in order y, z, x, each as turn x R.
VEK_Matrix SwitchedTurns(VEK_Matrix r)
{
    // Each enabled turn is multiplied on the left, so with all three on the result is X·Z·Y·R. A
    // switch that is off skips its turn even when its angle is non-zero.
    const MapEditorState& e = gMapEditorState;
    if (e.useYaw) {
        const VEK_Matrix t = VEK_MakeRotationY(e.rotationY * kDegrees);
        r = VEK_MultiplyMatrices(&t, &r);
    }
    if (e.useRoll) {
        const VEK_Matrix t = VEK_MakeRotationZ(e.rotationZ * kDegrees);
        r = VEK_MultiplyMatrices(&t, &r);
    }
    if (e.usePitch) {
        const VEK_Matrix t = VEK_MakeRotationX(e.rotationX * kDegrees);
        r = VEK_MultiplyMatrices(&t, &r);
    }
    return r;
}

// The frame along the ground normal n at position p. False (nothing made)
// for a normal too short to give a direction.
bool AlignedMatrix(const float p[3], const float n[3], VEK_Matrix* out)
{
    const MapEditorState& e = gMapEditorState;
    // d is half the normal, so a unit normal gives lengthSquared 0.25. The test rejects normals
    // shorter than 0.2, and a NaN also fails it.
    const VEK_Vec4 d(0.5f * n[0], 0.5f * n[1], 0.5f * n[2], 0.0f);
    const float lengthSquared = d.x * d.x + d.y * d.y + d.z * d.z;
    if (!(lengthSquared > 0.01f))
        return false;
    // The model's up axis goes to the basis's x axis, the normal; the
    // translation's x therefore lifts along the normal.
    VEK_Matrix r = SwitchedTurns(VEK_MakeRotationX(-kQuarterTurn));
    // With a unit normal and no lift or offsets, the -0.25 along the normal here cancels the
    // +0.25·n that mid adds below, which leaves the origin at p.
    r.m[12] = -0.5f * std::sqrt(lengthSquared) + BaseLift() + (e.addHeight ? e.heightOffset : 0.0f);
    const VEK_Matrix basis = VEK_MakeBasisFromDirection(&d);
    VEK_Matrix m = VEK_MultiplyMatrices(&r, &basis);
    const float mid[3] = {p[0] + 0.5f * d.x, p[1] + 0.5f * d.y, p[2] + 0.5f * d.z};
    for (int i = 0; i < 3; ++i) {
        m.m[12 + i] += mid[i];
        // Unlike UprightMatrix's plain y, the up offset here follows the tilted frame's up column.
        if (e.raiseAlongUp)
            m.m[12 + i] += e.upOffset * m.m[4 + i];
    }
    *out = m;
    return true;
}

// The placement at p without the ground's frame: the switched turns, the base
// lift, the height offset and the up offset in plain y.
VEK_Matrix UprightMatrix(const float p[3])
{
    const MapEditorState& e = gMapEditorState;
    // Only the rotation comes from SwitchedTurns; the translation is then overwritten.
    VEK_Matrix m = SwitchedTurns(VEK_SetMatrixIdentity());
    m.m[12] = p[0];
    m.m[13] = p[1] + BaseLift() + (e.addHeight ? e.heightOffset : 0.0f) + (e.raiseAlongUp ? e.upOffset : 0.0f);
    m.m[14] = p[2];
    return m;
}

// The numpad moves an offset: 4/6 x, 3/9 y, 8/2 z; End sets it to 0.
void MoveOffset(float offset[3])
{
    // The step scales with heightStep and gFrameFactor, and the offset persists between frames, so
    // holding a key keeps moving it. Holding both keys of a pair cancels. End is tested last, so
    // it wins over any move made in the same frame.
    const float step = 0.1f * gMapEditorState.heightStep * gFrameFactor;
    const int32_t keys[3][2] = {{kNum4, kNum6}, {kNum3, kNum9}, {kNum2, kNum8}};
    for (int axis = 0; axis < 3; ++axis) {
        if (VEK_IsKeyDown(keys[axis][0]))
            offset[axis] -= step;
        if (VEK_IsKeyDown(keys[axis][1]))
            offset[axis] += step;
    }
    if (VEK_IsKeyDown(kEnd))
        offset[0] = offset[1] = offset[2] = 0.0f;
}

// Null unless selectedBuilding is a valid building index.
btRigidBody* SelectedBuildingBody()
{
    const int32_t i = gMapEditorState.selectedBuilding;
    return IsBuildingIndex(i) ? gBuildingBodies[i].body : nullptr;
}

void PlaceWithoutSelection()
{
    MapEditorState& e = gMapEditorState;
    VEK_Matrix m;
    // Falls back to the upright placement when alignment is off or the normal is too short.
    if (!e.calcNormal || !AlignedMatrix(gEditorPickPoint, gEditorPickNormal, &m))
        m = UprightMatrix(gEditorPickPoint);
    // The free offset builds up across frames on top of the pick placement until
    // ClearPlacementDrag zeros it.
    MoveOffset(gPlacementHold.freeOffset);
    for (int i = 0; i < 3; ++i)
        m.m[12 + i] += gPlacementHold.freeOffset[i];
    SetEditMatrix(m);
}

void PlaceSelection(btRigidBody* body)
{
    MapEditorState& e = gMapEditorState;
    PlacementHold& h = gPlacementHold;
    // Capture happens only when the right button is down over a body not yet captured. It takes
    // the body's current transform as the base and zeros offsets and turns, so the building starts
    // exactly where it is. Holding the button on the same body does not capture again.
    if (VEK_IsMouseButtonDown(kMouseRight) && body && body != h.capturedBody) {
        VEK_GetBodyTransform(&h.heldMatrix, body);
        h.capturedBody = body;
        h.heldOffset[0] = h.heldOffset[1] = h.heldOffset[2] = 0.0f;
        e.rotationY = e.rotationZ = e.rotationX = 0.0f;
        h.moved = 1;
    }
    MoveOffset(h.heldOffset);
    // The undo request is consumed every frame, used or not, so it acts once.
    const bool undo = gEditorUndoRequest != 0;
    gEditorUndoRequest = 0;
    // Right Ctrl with numpad 5, or an undo, zeros the offsets and turns. The building returns to
    // its captured transform, because heldMatrix itself is untouched.
    if ((VEK_IsKeyDown(kRightCtrl) && VEK_IsKeyDown(kNum5)) || undo) {
        h.heldOffset[0] = h.heldOffset[1] = h.heldOffset[2] = 0.0f;
        e.rotationY = e.rotationZ = e.rotationX = 0.0f;
    }
    const VEK_Matrix turns = SwitchedTurns(VEK_SetMatrixIdentity());
    // The turns are applied on the right of the held matrix, and the translation is then rebuilt
    // from the held position plus the offset, so the turns rotate the building in place.
    VEK_Matrix m = VEK_MultiplyMatrices(&h.heldMatrix, &turns);
    for (int i = 0; i < 3; ++i)
        m.m[12 + i] = h.heldMatrix.m[12 + i] + h.heldOffset[i];
    SetEditMatrix(m);
}

// The copies of the map model, each dropped onto the ground, in a grid of
// (columns + 1) x (rows + 1) along the placement's x and z axes.
void DrawMapModelGrid(VEK_Ms3d_model* model)
{
    const MapEditorState& e = gMapEditorState;
    // The grid moves the shared placement matrix from cell to cell; the start matrix is saved here
    // and restored at the end.
    const VEK_Matrix start = EditMatrix();
    // Moves along column 0 (the placement's x axis) or column 2 (its z axis) of the current
    // matrix.
    auto move = [](int column, float distance) {
        float* m = gMapEditorState.placementMatrix;
        for (int i = 0; i < 3; ++i)
            m[12 + i] += distance * m[4 * column + i];
    };
    DrawOpNoProgram();
    for (int32_t row = 0; row <= e.arrayRows; ++row) {
        for (int32_t column = 0; column <= e.arrayColumns; ++column) {
            // PickGroundPoint may rewrite the matrix (height, normal frame, spins). Saving and
            // restoring it around each cell keeps the stepping on the undropped grid.
            const VEK_Matrix before = EditMatrix();
            PickGroundPoint();
            DrawOpPush();
            DrawOpMultiply(EditMatrix());
            DrawOpModel(DRAW_OP_MODEL, model);
            DrawOpPop();
            SetEditMatrix(before);
            move(0, e.columnSpacing);
        }
        move(2, e.rowSpacing);
        // Returns to the row's start. Example: arrayColumns 2 and spacing 5 draw at x 0, 5 and 10,
        // leave the cursor at 15, and this steps back 15.
        move(0, -(float)(e.arrayColumns + 1) * e.columnSpacing);
    }
    SetEditMatrix(start);
}

// The edit position raised along the placement's up axis.
void RaiseEditMatrix(float distance)
{
    float* m = gMapEditorState.placementMatrix;
    for (int i = 0; i < 3; ++i)
        m[12 + i] += distance * m[4 + i];
}

// Draws nothing unless both the model and the body exist; the box is at the body's current
// transform.
void BoxAtBody(VEK_Ms3d_model* model, btRigidBody* body)
{
    if (!model || !body)
        return;
    VEK_Matrix t;
    VEK_GetBodyTransform(&t, body);
    DrawOpColour(1.0f, 0.15f, 0.15f, 1.0f);
    DrawModelBox(model, t);
}

void WhiteBox(VEK_Ms3d_model* model)
{
    if (!model)
        return;
    DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
    DrawModelBox(model, EditMatrix());
}

// Turns off depth test and texturing so the boxes draw over the scene untextured;
// UpdateObjectPlacement turns both back on at its end.
void MaterialReset()
{
    DrawOpResetMaterial();
    DrawOpEnable(GL_DEPTH_TEST, false);
    DrawOpEnable(GL_TEXTURE_2D, false);
}

void PreviewMapModel()
{
    const MapEditorState& e = gMapEditorState;
    VEK_Ms3d_model* model = PlacedMapModel();
    const bool selected = IsBuildingIndex(e.selectedBuilding);
    // The grid and the white box show only with no building selected; with a selection, only the
    // red box at that building's body.
    if (!selected && model)
        DrawMapModelGrid(model);
    MaterialReset();
    if (!selected && model) {
        const VEK_Matrix before = EditMatrix();
        PickGroundPoint();
        // The white box marks the dropped first cell of the grid.
        WhiteBox(model);
        SetEditMatrix(before);
    } else if (selected) {
        // The building's model index is range-checked before it indexes gBuildingModels.
        const int32_t m = gBuildings[e.selectedBuilding].modelIndex;
        if (m >= 0 && m < BUILDING_MODEL_COUNT)
            BoxAtBody(&gBuildingModels[m], gBuildingBodies[e.selectedBuilding].body);
    }
}

void PreviewCar()
{
    const MapEditorState& e = gMapEditorState;
    const int32_t d = e.carDefIndex;
    CarDef* def = d >= 0 && d < gCarDefCount ? &gCarDefs[d] : nullptr;
    VEK_Ms3d_model* chassis = def && def->vehicle ? def->vehicle->chassisModel : nullptr;
    if (chassis) {
        // This raises the shared placement matrix itself by the chassis's depth below its origin
        // plus 0.5. The white box and anything else reading the matrix later this frame see the
        // raised position; ComputeObjectPlacement rebuilds the matrix next frame.
        RaiseEditMatrix(std::fabs(chassis->boundMin[1]) + 0.5f);
        if (!gDrawRecording)
            UseHeliShader(gMapEditorState.placementMatrix, 0.0f, gShadowCascadeConfig.strength, 0.0f, 0.0f);
        DrawCarDefAt(def, EditMatrix());
        DrawOpNoProgram();
    }
    MaterialReset();
    const int32_t s = e.selectedCar;
    // A red box is drawn only when the instance array exists, the index is in range and the
    // instance has a vehicle.
    if (gCarInstances && s >= 0 && s < gCarInstanceCount && gCarInstances[s].vehicle)
        BoxAtBody(gCarInstances[s].vehicle->chassisModel, CarBody(&gCarInstances[s]));
    WhiteBox(chassis);
}

void PreviewShip()
{
    const MapEditorState& e = gMapEditorState;
    const int32_t d = e.shipDefIndex;
    ShipDef* def = d >= 0 && d < gShipDefCount ? &gShipDefs[d] : nullptr;
    VEK_Ms3d_model* hull = def && ModelLoaded(&def->hullModel) ? &def->hullModel : nullptr;
    if (hull) {
        RaiseEditMatrix(std::fabs(hull->boundMin[1]) + 1.0f);
        // Unit 2 gets the environment texture and unit 1 the hull's first material texture; the
        // DrawOpActiveUnit(0) at the end restores unit 0.
        DrawOpTexture(2, StartTextureByPath("gfx/env.dds"));
        DrawOpTexture(1, FirstMaterialTexture(hull, 1));
        DrawOpModelProgram(EditMatrix(), 0.0f, 1.0f, gShadowCascadeConfig.strength, 0.0f, 0.0f);
        DrawOpPush();
        DrawOpMultiply(EditMatrix());
        DrawOpModel(DRAW_OP_MODEL, hull);
        DrawOpPop();
        DrawOpNoProgram();
    }
    MaterialReset();
    const int32_t s = e.selectedShip;
    // Needs the ship's physics holder, whose body gives the box transform.
    if (gShipInstances && s >= 0 && s < gShipInstanceCount && gShipInstances[s].body)
        BoxAtBody(&gShipInstances[s].hullModel, gShipInstances[s].body->body);
    WhiteBox(hull);
    DrawOpActiveUnit(0);
}

void PreviewHelicopter()
{
    const MapEditorState& e = gMapEditorState;
    const int32_t d = e.heliDefIndex;
    VehicleDef* def = d >= 0 && d < gVehicleDefCount ? &gVehicleDefs[d] : nullptr;
    VEK_Ms3d_model* hull = def && ModelLoaded(&def->hullModel) ? &def->hullModel : nullptr;
    if (hull) {
        RaiseEditMatrix(std::fabs(hull->boundMin[1]) + 0.5f);
        // While gDrawRecording is set, the helicopter itself is not drawn, but the raise and the
        // white box still happen.
        if (!gDrawRecording)
            DrawPlacementHelicopter(def, EditMatrix(), 0.0f, gShadowCascadeConfig.strength, 0.0f, 0.0f);
    }
    MaterialReset();
    const int32_t s = e.selectedHeli;
    if (gVehicleInstances && s >= 0 && s < gVehicleInstanceCount && gVehicleInstances[s].hullBody)
        BoxAtBody(&gVehicleInstances[s].hullModel, gVehicleInstances[s].hullBody->body);
    WhiteBox(hull);
}

}  // namespace

void ClearPlacementDrag()
{
    gPlacementHold.freeOffset[0] = gPlacementHold.freeOffset[1] = gPlacementHold.freeOffset[2] = 0.0f;
}

void PickGroundPoint()
{
    const MapEditorState& e = gMapEditorState;
    // The ray runs from 3000 above the position down to the position itself, so it finds the first
    // surface met from above within that span.
    if ((e.forceGround || e.calcNormal) && VEK_PHYSICS_WORLD) {
        const float* p = gMapEditorState.placementMatrix + 12;
        btVector3 hit(0, 0, 0), normal(0, 0, 0);
        if (VEK_CastRay(VEK_PHYSICS_WORLD, btVector3(p[0], p[1] + 3000.0f, p[2]), btVector3(p[0], p[1], p[2]), 0x404,
                        nullptr, &hit, &normal)) {
            if (e.forceGround)
                gMapEditorState.placementMatrix[13] = hit.y();
            const float at[3] = {p[0], p[1], p[2]};
            const float n[3] = {normal.x(), normal.y(), normal.z()};
            VEK_Matrix m;
            // p points into the placement matrix, so at already carries the snapped height.
            if (e.calcNormal && AlignedMatrix(at, n, &m))
                SetEditMatrix(m);
        }
    }
    // Only positive spins apply, in the order y, z, x, whether or not the ray hit.
    const float spins[3] = {e.spinYaw, e.spinRoll, e.spinPitch};
    VEK_Matrix (*makers[3])(float) = {VEK_MakeRotationY, VEK_MakeRotationZ, VEK_MakeRotationX};
    for (int k = 0; k < 3; ++k) {
        if (!(spins[k] > 0.0f))
            continue;
        const VEK_Matrix t = makers[k](spins[k] * kDegrees);
        const VEK_Matrix m = EditMatrix();
        SetEditMatrix(VEK_MultiplyMatrices(&t, &m));
    }
}

void ComputeObjectPlacement()
{
    HandleMapEditorKeys();
    // A negative selectedBuilding means no selection. A non-negative but invalid index still goes
    // to PlaceSelection, with a null body.
    btRigidBody* body = SelectedBuildingBody();
    if (gMapEditorState.selectedBuilding < 0) {
        PlaceWithoutSelection();
        // moved is cleared whenever nothing is selected.
        gPlacementHold.moved = 0;
        return;
    }
    PlaceSelection(body);
    // Only the body that was captured follows: a building selected by other
    // means stays where it is until the right button takes it.
    if (gPlacementHold.moved && body && body == gPlacementHold.capturedBody)
        VEK_SetBodyTransform(body, EditMatrix());
}

void UpdateObjectPlacement()
{
    DrawOpEnable(GL_DEPTH_TEST, true);
    DrawOpEnable(GL_BLEND, true);
    ComputeObjectPlacement();
    // Mode 0 is the map model, 1 a car, 2 a ship, 3 a helicopter; any other mode draws no preview.
    switch (gMapEditorState.mode) {
    case 0:
        PreviewMapModel();
        break;
    case 1:
        PreviewCar();
        break;
    case 2:
        PreviewShip();
        break;
    case 3:
        PreviewHelicopter();
        break;
    default:
        break;
    }
    // Restores the depth test and texturing that MaterialReset turned off; blending stays on.
    DrawOpEnable(GL_DEPTH_TEST, true);
    DrawOpEnable(GL_TEXTURE_2D, true);
}

void DrawModelBox(VEK_Ms3d_model* model, VEK_Matrix matrix)
{
    if (!model)
        return;
    const float* lo = model->boundMin;
    const float* hi = model->boundMax;
    float c[8][3];
    // Bits 0, 1 and 2 of i choose max or min for x, y and z. Example: i = 5 (binary 101) is (hi x,
    // lo y, hi z).
    for (int i = 0; i < 8; ++i) {
        c[i][0] = (i & 1) ? hi[0] : lo[0];
        c[i][1] = (i & 2) ? hi[1] : lo[1];
        c[i][2] = (i & 4) ? hi[2] : lo[2];
    }
    // The lines are in model space under the matrix. Each edge is emitted once, from its corner
    // with the bit clear, which gives 8 × 3 / 2 = 12 lines.
    DrawOpPush();
    DrawOpMultiply(matrix);
    // Corners that differ in one bit share an edge.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
                DrawOpLine(c[i], c[i | bit]);
    DrawOpPop();
}

void ResetObjectPlacement()
{
    gPlacementHold = {{0, 0, 0}, VEK_SetMatrixIdentity(), {0, 0, 0}, nullptr, 0};
}
