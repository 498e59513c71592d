/*
 * Per-frame map editor input. Each toggle key passes its own latch byte in sLatch to
 * EditorKeyPress, so the latches carry over between frames. The selection, drop and camera keys
 * act only in editor mode 0. The height keys act only while forceGround is set. Rotation is
 * handled every frame. Ctrl and Shift scale the steps through EditorKeySpeed, and gFrameFactor
 * scales them further. The file also holds the fire toggle for terrain cells, which keeps
 * gAnyCellBurning in step with the cells' burning flags.
 */
#include "map_editor_keys.h"

#include "building_models.h"
#include "buildings.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "fire_dousing.h"
#include "game_clock.h"
#include "map_editor.h"
#include "placed_buildings.h"
#include "terrain_grid.h"
#include "vek_keys.h"
#include "vek_physics_body.h"

#include <btBulletDynamicsCommon.h>

namespace {

// These values match Windows virtual-key codes.
enum : int32_t {
    kShift = 0x10, kCtrl = 0x11, kHome = 0x24, kX = 0x58, kY = 0x59, kZ = 0x5A,
    kNum1 = 0x61, kNum7 = 0x67, kNumMultiply = 0x6A, kNumAdd = 0x6B, kNumSubtract = 0x6D,
    kF5 = 0x74, kF6 = 0x75, kF7 = 0x76, kF8 = 0x77, kF9 = 0x78,
};
// Button indices for VEK_IsMouseButtonDown; the wheel directions are read as buttons 3 and 4.
enum { kMouseMiddle = 1, kWheelUp = 3, kWheelDown = 4 };

// One latch for each toggle key, plus one snap latch for each rotation axis.
struct Latches {
    uint8_t f5, f6, f7, f8, f9, add, subtract, multiply;
    uint8_t snap[3];
} sLatch;

// Puts the camera on the building's position, 1 unit above its model's top. If the model index is
// invalid, the top counts as 0.
void MoveCameraToBuilding(int32_t index)
{
    if (index < 0 || index >= gBuildingCount || !gBuildingBodies[index].body)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, gBuildingBodies[index].body);
    const int32_t model = gBuildings[index].modelIndex;
    const float top = (model >= 0 && model < BUILDING_MODEL_COUNT) ? gBuildingModels[model].boundMax[1] : 0.0f;
    gCamera.x = m.m[12];
    gCamera.y = m.m[13] + top + 1.0f;
    gCamera.z = m.m[14];
}

// Only the first held axis key rotates, in the order X, Y, Z. The middle button snaps that axis to
// the next quarter turn. The wheel adds or subtracts s × rotationStep × gFrameFactor with one
// wrap, so 355 + 10 becomes 5.
void RotationKeys(float s, float f)
{
    MapEditorState& e = gMapEditorState;
    float* angles[3] = {&e.rotationX, &e.rotationY, &e.rotationZ};
    const int32_t keys[3] = {kX, kY, kZ};
    // The latches clear while the button is up, whichever axis key is held.
    if (!VEK_IsMouseButtonDown(kMouseMiddle))
        sLatch.snap[0] = sLatch.snap[1] = sLatch.snap[2] = 0;
    int axis = -1;
    for (int i = 0; i < 3 && axis < 0; ++i)
        if (VEK_IsKeyDown(keys[i]))
            axis = i;
    if (axis < 0)
        return;
    float& a = *angles[axis];
    if (EditorKeyPress(&sLatch.snap[axis], VEK_IsMouseButtonDown(kMouseMiddle)))
        a = SnapEditorAngle(a);
    const float step = s * e.rotationStep * f;
    if (VEK_IsMouseButtonDown(kWheelUp)) {
        a += step;
        if (a > 360.0f)
            a -= 360.0f;
    } else if (VEK_IsMouseButtonDown(kWheelDown)) {
        a -= step;
        if (a < 0.0f)
            a += 360.0f;
    }
}

}  // namespace

float EditorKeySpeed(bool ctrl, bool shift)
{
    if (shift)
        return ctrl ? 1.875f : 0.25f;
    return ctrl ? 7.5f : 1.0f;
}

float SnapEditorAngle(float a)
{
    if (a < 90.0f)
        return 90.0f;
    if (a < 180.0f)
        return 180.0f;
    if (a < 270.0f)
        return 270.0f;
    if (a < 360.0f)
        return 0.0f;
    return a;
}

void HandleMapEditorKeys()
{
    MapEditorState& e = gMapEditorState;
    const float f = gFrameFactor;
    const bool shift = VEK_IsKeyDown(kShift);
    const float s = EditorKeySpeed(VEK_IsKeyDown(kCtrl), shift);

    if (EditorKeyPress(&sLatch.f5, VEK_IsKeyDown(kF5)))
        e.calcNormal = !e.calcNormal;
    if (EditorKeyPress(&sLatch.f6, VEK_IsKeyDown(kF6)))
        e.autoGround = !e.autoGround;
    if (EditorKeyPress(&sLatch.f7, VEK_IsKeyDown(kF7)))
        e.forceGround = !e.forceGround;

    // The selection wraps both ways: with 5 buildings, adding at 4 gives 0 and subtracting at 0
    // gives 4.
    if (e.mode == 0) {
        if (EditorKeyPress(&sLatch.add, VEK_IsKeyDown(kNumAdd))) {
            if (++e.selectedBuilding >= gBuildingCount)
                e.selectedBuilding = 0;
        }
        if (EditorKeyPress(&sLatch.subtract, VEK_IsKeyDown(kNumSubtract))) {
            if (--e.selectedBuilding < 0)
                e.selectedBuilding = gBuildingCount - 1;
        }
        // Shift chooses the ray drop over the terrain drop, for all buildings (F8) or for the
        // selected one (F9).
        if (EditorKeyPress(&sLatch.f8, VEK_IsKeyDown(kF8))) {
            if (shift)
                DropAllBuildingsByRay();
            else
                DropAllBuildingsToTerrain();
        }
        if (EditorKeyPress(&sLatch.f9, VEK_IsKeyDown(kF9))) {
            if (shift)
                DropBuildingByRay(e.selectedBuilding);
            else
                DropBuildingToTerrain(e.selectedBuilding);
        }
        if (EditorKeyPress(&sLatch.multiply, VEK_IsKeyDown(kNumMultiply)))
            MoveCameraToBuilding(e.selectedBuilding);
    }

    if (e.forceGround) {
        // With no modifier and unit step and frame factor, the offset moves 0.1 per frame while
        // Num7 or Num1 is held.
        const float step = s * 0.1f * e.heightStep * f;
        if (VEK_IsKeyDown(kNum7))
            e.heightOffset += step;
        else if (VEK_IsKeyDown(kNum1))
            e.heightOffset -= step;
        else if (VEK_IsKeyDown(kHome))
            e.heightOffset = 0.0f;
    }
    RotationKeys(s, f);
}

bool AnyCellBurning()
{
    const VEK_TerrainData& t = gTerrain;
    if (!t.cells || t.columns < 3)
        return false;
    // The scan stops two columns and two rows short of the edge. With fewer than 3 rows, the inner
    // loop does not run.
    for (int32_t c = 0; c <= t.columns - 3; ++c)
        for (int32_t r = 0; r <= t.rows - 3; ++r)
            if (t.cells[c][r].burning)
                return true;
    return false;
}

void ToggleCellFire(int32_t column, int32_t row)
{
    const VEK_TerrainData& t = gTerrain;
    if (!t.cells || column < 0 || row < 0 || column >= t.columns || row >= t.rows)
        return;
    TerrainCell& cell = t.cells[column][row];
    if (!cell.hasTree)
        return;
    if (!cell.burning) {
        cell.burning = 1;
        gAnyCellBurning = 1;
        return;
    }
    // Putting a fire out records the game time in gFireLastSpreadMs before the cell flag clears.
    gFireLastSpreadMs = (int32_t)gGameTimeMs;
    cell.burning = 0;
    if (!AnyCellBurning())
        gAnyCellBurning = 0;
}
