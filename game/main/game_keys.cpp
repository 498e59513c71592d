/*
 * Reads the keys outside the game's frame step: the camera view keys, and in GameKeys the editor's
 * free camera and map editor keys, the developer keys, Escape to the menu and the help toggle.
 * Each one-shot key goes through its Latch in sLatches so that it acts once per press, while held
 * keys change values by amounts scaled with gFrameFactor. The free camera's pose is saved in
 * sFreePosition and sFreeAngles when the editor is toggled and loaded back into gCamera.
 * ResetGameKeys clears the latches and forgets that pose, and the calls into menus, HUD texts and
 * matrix backups go through gGameKeySeams, each skipped while null.
 */
#include "game_keys.h"

#include <GL/glew.h>

#include <cmath>

#include "active_vehicle.h"
#include "asset_lists.h"
#include "building_models.h"
#include "camera_state.h"
#include "car_def.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "editor_mode.h"
#include "game_loop.h"
#include "heli_controls.h"
#include "heli_sounds.h"
#include "input_manager.h"
#include "map_editor.h"
#include "model_draw.h"
#include "object_placement.h"
#include "placed_buildings.h"
#include "player_state.h"
#include "post_processing.h"
#include "render_state.h"
#include "shader_bank.h"
#include "ship_def.h"
#include "ship_instance.h"
#include "editor_state.h"
#include "sound_list.h"
#include "vehicle_def.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_actionmap.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_sound.h"
#include "vek_texture_cache.h"
#include "weather_state.h"

// Toggled by Delete in developer mode and passed on to SetDisplacementBezier.
uint8_t gDisplacementBezier = 0;
// Raised by Page Up and lowered by Page Down in developer mode; Page Down stops at 1.
int32_t gBuildingDrawLevels = 1;
uint8_t gLightRaysEnabled = 1;
// Zero-initialised, so each seam is null until set, and every caller checks it first.
GameKeySeams gGameKeySeams = {};

namespace {

// Degrees to radians.
const float kDegrees = 0.017453292f;

// Press edges: a latch per key or action, set when it acts and cleared in a
// later call in which it is not held.
struct Latch {
    uint8_t set = 0;
    // True on the press edge of a held state.
    bool Edge(bool held)
    {
        if (!held) {
            set = 0;
            return false;
        }
        if (set)
            return false;
        set = 1;
        return true;
    }
};

// One latch per one-shot key. The editor's Page Up, Page Down and Delete have latches of their own
// apart from the developer ones, so in the editor with developer mode on, one press acts in both
// blocks.
enum {
    kLatchF2, kLatchF3, kLatchF4, kLatchF5, kLatchF1, kLatchV, kLatchY, kLatchT, kLatchPageUp, kLatchPageDown,
    kLatchDelete, kLatch5, kLatchAltS, kLatchAltD, kLatchAltB, kLatchF12, kLatchF11,
    kLatchEditPageUp, kLatchEditPageDown, kLatchPlus,
    kLatchMinus, kLatchSpace, kLatchEnter, kLatchEditDelete, kLatchCount
};
Latch sLatches[kLatchCount];

// Set once the free pose holds a saved camera; until then, turning the editor on first saves the
// current camera.
bool sFreePoseSaved = false;
float sFreePosition[3] = {0.0f, 0.0f, 0.0f};
float sFreeAngles[2] = {0.0f, 0.0f};

// Counts as not held while no input manager exists.
bool ActionHeld(int32_t action) { return gInputManager && VEK_GetActionValue(gInputManager, action) > 0.0f; }
bool Down(int32_t vk) { return VEK_IsKeyDown(vk) != 0; }
bool Pressed(int32_t latch, bool held) { return sLatches[latch].Edge(held); }

// Game text 14 names the cockpit view; the view keys that leave it take the
// name off the screen.
const int32_t kCockpitViewText = 14;

// Takes the cockpit view's name off the HUD through the seam, if it is set.
void LeaveCockpitView()
{
    if (gGameKeySeams.withdrawHudGameText)
        gGameKeySeams.withdrawHudGameText(kCockpitViewText);
}

// Swaps the low engine sound for the outside one only while cockpit sounds are on, so repeated
// view keys do not restart it.
void OutsideEngineSound()
{
    if (!gCockpitSounds)
        return;
    VEK_StopSound(&gSoundEffects[SOUND_ENGINE_LOW]);
    VEK_PlaySound2D(&gSoundEffects[SOUND_ENGINE]);
    gCockpitSounds = 0;
}

// The chase-camera heading of the controlled vehicle: ground vehicle first,
// then ship, then helicopter (the ground vehicles and ships keep theirs).
bool ControlledChaseHeading(float* heading)
{
    // With a ground vehicle or a ship controlled, the heading is left alone and false is returned;
    // only a helicopter index in range gives its camHeading.
    if (gControlledCar >= 0 || gControlledShip >= 0)
        return false;
    if (gControlledHeli >= 0 && gVehicleInstances && gControlledHeli < gVehicleInstanceCount) {
        *heading = gVehicleInstances[gControlledHeli].camHeading;
        return true;
    }
    return false;
}

void HeldClamp(float* value, float delta, float lo, float hi) { *value = ClampFloat(*value + delta, lo, hi); }

// ---- Free-camera block -------------------------------------------------------------------
void MoveControlledBodyToCamera()
{
    // The walker's body is tried first, then the active helicopter's hull, then the active car's
    // body. Only a vehicle takes the camera's heading and pitch; the walker's body gets an
    // identity rotation.
    btRigidBody* body = nullptr;
    VEK_Matrix m = VEK_SetMatrixIdentity();
    VehicleInstance* heli = nullptr;
    if (gPlayerBody && gPlayerBody->body) {
        body = gPlayerBody->body;
    } else {
        if (gActiveHeli && gActiveHeli->hullBody && gActiveHeli->hullBody->body) {
            heli = gActiveHeli;
            body = heli->hullBody->body;
        } else {
            body = CarBody(gActiveCar);
        }
        // The turn about Y is 180 minus the heading, so a heading of 180 gives none; the pitch
        // tilts about Z.
        VEK_Matrix turn = VEK_MakeRotationY((180.0f - gCamera.heading) * kDegrees);
        VEK_Matrix tilt = VEK_MakeRotationZ(gCamera.pitch * kDegrees);
        m = VEK_MultiplyMatrices(&tilt, &turn);
    }
    if (!body)
        return;
    m[12] = gCamera.x;
    m[13] = gCamera.y;
    m[14] = gCamera.z;
    VEK_SetBodyTransform(body, m);
    VEK_SetBodyLinearVelocity(body, 0, 0, 0);
    VEK_SetBodyAngularVelocity(body, 0, 0, 0);
    // Only a vehicle's body gets its rotors seated again and one world step of at most one fixed
    // 60th.
    if (body != (gPlayerBody ? gPlayerBody->body : nullptr)) {
        // The rotors stayed where the hull was: they are seated on it again.
        if (heli)
            RebuildVehicleRotors(heli);
        if (VEK_PHYSICS_WORLD)
            VEK_PHYSICS_WORLD->stepSimulation(0.1f, 1, 1.0f / 60.0f);
    }
}

void FreeCameraKeys()
{
    const float ff = gFrameFactor;
    // O and P shift gStartPoint[0] by a hundredth per frame factor and keep it between 177.3 and
    // 184.5 by adding or taking 6.2831: 177.305 minus 0.01 gives 177.295, which becomes 183.5781.
    if (Down('O')) {
        gStartPoint[0] -= 0.01 * ff;
        if (gStartPoint[0] < 177.3)
            gStartPoint[0] += 6.2831;
    }
    if (Down('P')) {
        gStartPoint[0] += 0.01 * ff;
        if (gStartPoint[0] > 184.5)
            gStartPoint[0] -= 6.2831;
    }
    // V moves the controlled body to the camera once per press.
    if (Pressed(kLatchV, Down('V')))
        MoveControlledBodyToCamera();
}

// ---- Developer block --------------------------------------------------------------------------
void DeveloperKeys()
{
    const float ff = gFrameFactor;
    // Y reloads the shaders and the elevation texture, deleting the old texture first.
    if (Pressed(kLatchY, Down('Y'))) {
        ReloadShaders();
        if (gElevationTexture)
            VEK_DeleteTexture(gElevationTexture);
        gElevationTexture = VEK_LoadTexture("models/map/elev.png");
    }
    if (Pressed(kLatchT, Down('T')))
        gModelWireframe = gModelWireframe ? 0 : 1;
    const bool shift = Down(0xA0) || Down(0xA1);
    // With Shift, the page keys change the displacement scale while held, never below 0. The page
    // latches are cleared meanwhile, so letting Shift go with a page key still down counts as a
    // fresh press.
    if (shift) {
        if (Down(0x21))
            gDisplacementScale += 0.01f * ff;
        else if (Down(0x22))
            gDisplacementScale = std::fmax(gDisplacementScale - 0.01f * ff, 0.0f);
        sLatches[kLatchPageUp].Edge(false);
        sLatches[kLatchPageDown].Edge(false);
    } else {
        if (Pressed(kLatchPageUp, Down(0x21)))
            ++gBuildingDrawLevels;
        if (Pressed(kLatchPageDown, Down(0x22)) && gBuildingDrawLevels > 1)
            --gBuildingDrawLevels;
    }
    // Delete toggles the Bezier displacement; in the editor the same press also removes the
    // selected object through its own latch.
    if (Pressed(kLatchDelete, Down(0x2E))) {
        gDisplacementBezier = gDisplacementBezier ? 0 : 1;
        SetDisplacementBezier(gDisplacementBezier != 0);
    }
    if (Pressed(kLatch5, Down('5'))) {
        gDisplacementEnabled = gDisplacementEnabled ? 0 : 1;
        EnableTessellationDisplacement(gDisplacementEnabled != 0);
    }
    const bool alt = Down(0xA4);
    // Each Alt combination has its own latch, which clears as soon as either key is let go.
    if (Pressed(kLatchAltS, alt && Down('S')))
        gSsaoEnabled = gSsaoEnabled ? 0 : 1;
    if (Pressed(kLatchAltD, alt && Down('D')))
        gSsaoShowOnly = gSsaoShowOnly ? 0 : 1;
    if (Pressed(kLatchAltB, alt && Down('B')))
        gLightRaysEnabled = gLightRaysEnabled ? 0 : 1;
    // Opening the panel shows the cursor and zeroes the mouse delta, which LookControls does not
    // read while the panel shows, so an old delta is not reused.
    if (Pressed(kLatchF12, Down(0x7B))) {
        gTestPanelShown = !gTestPanelShown;
        if (gGameKeySeams.showTestPanel)
            gGameKeySeams.showTestPanel(gTestPanelShown);
        VEK_ShowMouseCursor(gTestPanelShown);
        if (gTestPanelShown)
            gMouseDelta[0] = gMouseDelta[1] = 0;
    }
    // Turning the editor off always saves the camera as the free pose, and turning it on saves
    // only the first time. Both then load the pose, so on re-entry the camera goes back to where
    // the editor was last left. Placement is stopped either way.
    if (Pressed(kLatchF11, Down(0x7A))) {
        gEditorMode = gEditorMode ? 0 : 1;
        if (!gEditorMode || !sFreePoseSaved) {
            sFreePosition[0] = gCamera.x;
            sFreePosition[1] = gCamera.y;
            sFreePosition[2] = gCamera.z;
            sFreeAngles[0] = gCamera.heading;
            sFreeAngles[1] = gCamera.pitch;
            sFreePoseSaved = true;
        }
        gMapEditorState.placing = 0;
        gCamera.x = sFreePosition[0];
        gCamera.y = sFreePosition[1];
        gCamera.z = sFreePosition[2];
        gCamera.heading = sFreeAngles[0];
        gCamera.pitch = sFreeAngles[1];
    }
    if (Down('U'))
        HeldClamp(&gCloudiness, -0.007f * ff, 0.0f, 1.0f);
    if (Down('I'))
        HeldClamp(&gCloudiness, 0.007f * ff, 0.0f, 1.0f);
    if (Down('K'))
        HeldClamp(&gRainAmount, -0.01f * ff, 0.0f, 1.0f);
    if (Down('L'))
        HeldClamp(&gRainAmount, 0.01f * ff, 0.0f, 1.0f);
    StepDevTuneKeys(VEK_IsKeyDown);  // numpad tune values, Home the debug texts
}

// ---- Map editor block ---------------------------------------------------------------------------
int32_t DefinitionCount(int32_t mode)
{
    switch (mode) {
    case 1:
        return gCarDefCount;
    case 2:
        return gShipDefCount;
    case 3:
        return gVehicleDefCount;
    default:
        return BUILDING_MODEL_COUNT;
    }
}

// A slot is usable when its model has vertices and, when asked for, a mass above 0.
bool UsableModel(int32_t slot, bool needMass)
{
    return VEK_GetVertexCount(&gBuildingModels[slot]) > 0 && (!needMass || gBuildingModelInfos[slot].mass > 0.0f);
}

// "+": the next slot that holds a model (with right Shift one with a mass);
// index + 1 when none does.
int32_t NextModelSlot(int32_t index, bool needMass)
{
    // Example: from slot 5 the search starts at 6 and returns the first usable slot up to the last
    // one; if there is none, 6 comes back even when it is empty. From the last slot the start
    // stays at the last slot.
    const int32_t start = index + 1 > BUILDING_MODEL_COUNT - 1 ? BUILDING_MODEL_COUNT - 1 : index + 1;
    for (int32_t i = start; i < BUILDING_MODEL_COUNT; i++)
        if (UsableModel(i, needMass))
            return i;
    return start;
}

// "-": index - 1; below 0 it wraps to 299, at 0 it stays; else down to slot 1
// the same way.
int32_t PreviousModelSlot(int32_t index, bool needMass)
{
    // Example: from 0 the start is -1 and wraps to the last slot; from 1 it is 0 and stays there;
    // from 10 the search goes from 9 down to 1, and 9 comes back if no slot is usable.
    const int32_t start = index - 1;
    if (start < 0)
        return BUILDING_MODEL_COUNT - 1;
    if (start == 0)
        return 0;
    for (int32_t i = start; i >= 1; i--)
        if (UsableModel(i, needMass))
            return i;
    return start;
}

// Moves the placement matrix's translation by the distance along one of its own axis columns, 0 or
// 2 here.
void MoveEditMatrix(int32_t axisColumn, float distance)
{
    float* m = gMapEditorState.placementMatrix;
    for (int i = 0; i < 3; i++)
        m[12 + i] += distance * m[axisColumn * 4 + i];
}

void PlaceEditorObjects()
{
    // Buildings are placed as a grid of arrayRows + 1 by arrayColumns + 1, so rows 1 and columns 2
    // place six. Each building steps the matrix one column spacing along axis 0; each row steps
    // one row spacing along axis 2 and goes back along axis 0 by all its columns. The saved
    // translation is then put back and the buildings are saved. Cars, ships and vehicles place one
    // copy, only while the index is in range.
    const int32_t mode = gMapEditorState.mode;
    VEK_Matrix at;
    for (int i = 0; i < 16; i++)
        at.m[i] = gMapEditorState.placementMatrix[i];
    const int32_t def = *EditorDefinitionIndex(mode);
    if (mode == 0) {
        const float saved[3] = {at.m[12], at.m[13], at.m[14]};
        const MapEditorState& e = gMapEditorState;
        for (int32_t row = 0; row <= e.arrayRows; row++) {
            for (int32_t column = 0; column <= e.arrayColumns; column++) {
                if (gGameKeySeams.saveMatrixBackup)
                    gGameKeySeams.saveMatrixBackup();
                PickGroundPoint();
                AddBuilding(def);
                if (gGameKeySeams.restoreMatrixBackup)
                    gGameKeySeams.restoreMatrixBackup();
                MoveEditMatrix(0, e.columnSpacing);
            }
            MoveEditMatrix(2, e.rowSpacing);
            MoveEditMatrix(0, -(float)(e.arrayColumns + 1) * e.columnSpacing);
        }
        for (int i = 0; i < 3; i++)
            gMapEditorState.placementMatrix[12 + i] = saved[i];
        SaveBuildings();
    } else if (mode == 1 && def >= 0 && def < gCarDefCount) {
        CreateCar(&gCarDefs[def], at);
    } else if (mode == 2 && def >= 0 && def < gShipDefCount) {
        CreateShip(&gShipDefs[def], at);
    } else if (mode == 3 && def >= 0 && def < gVehicleDefCount) {
        SpawnVehicleInstance(&gVehicleDefs[def], at);
    }
}

void RemoveEditorObject()
{
    // Removes the current mode's selection; a car, ship or vehicle selection is cleared only when
    // its remove call reports success.
    MapEditorState& e = gMapEditorState;
    switch (e.mode) {
    case 0:
        if (e.selectedBuilding >= 0)
            RemoveBuilding();
        break;
    case 1:
        if (e.selectedCar >= 0 && RemoveCar(e.selectedCar))
            e.selectedCar = -1;
        break;
    case 2:
        if (e.selectedShip >= 0 && RemoveShip(e.selectedShip))
            e.selectedShip = -1;
        break;
    case 3:
        if (e.selectedHeli >= 0 && RemoveVehicleInstance(e.selectedHeli))
            e.selectedHeli = -1;
        break;
    default:
        break;
    }
}

void MapEditorKeys()
{
    // Camera speed per frame factor: 0.2 with right Shift, 10 with right Ctrl, otherwise 100.
    const float v = (Down(0xA1) ? 0.2f : (Down(0xA3) ? 10.0f : 100.0f)) * gFrameFactor;
    const float h = gCamera.heading * kDegrees, p = gCamera.pitch * kDegrees;
    // Keys 0x26 and 0x28 move along the view including its pitch; 0x25 and 0x27 move sideways in
    // the horizontal plane.
    if (Down(0x26) || Down(0x28)) {
        const float s = Down(0x26) ? 1.0f : -1.0f;
        gCamera.x += s * std::sin(h) * std::cos(p) * v;
        gCamera.y -= s * std::sin(p) * v;
        gCamera.z -= s * std::cos(h) * std::cos(p) * v;
    }
    if (Down(0x25) || Down(0x27)) {
        const float s = Down(0x25) ? -1.0f : 1.0f;
        gCamera.x += s * std::cos(h) * v;
        gCamera.z += s * std::sin(h) * v;
    }
    MapEditorState& e = gMapEditorState;
    // The page keys cycle the mode through 0 to 3 both ways; in developer mode the same presses
    // also change the building draw levels.
    if (Pressed(kLatchEditPageUp, Down(0x21)))
        e.mode = (e.mode + 1) % 4;
    if (Pressed(kLatchEditPageDown, Down(0x22)))
        e.mode = (e.mode + 3) % 4;
    // A mode out of range is treated as 0 here without changing e.mode.
    const int32_t mode = e.mode < 0 || e.mode > 3 ? 0 : e.mode;
    int32_t& selected = *EditorDefinitionIndex(mode);
    const bool plus = Pressed(kLatchPlus, Down(0xBB)), minus = Pressed(kLatchMinus, Down(0xBD));
    // Buildings skip unusable slots, and with right Shift also those without mass; the other modes
    // step by one and clamp to their definitions, or to 0 when there are none.
    if (mode == 0) {
        if (plus)
            selected = NextModelSlot(selected, Down(0xA1));
        if (minus)
            selected = PreviousModelSlot(selected, Down(0xA1));
    } else {
        const int32_t count = DefinitionCount(mode);
        if (plus)
            ++selected;
        if (minus)
            --selected;
        selected = count > 0 ? ClampInt(selected, 0, count - 1) : 0;
    }
    if (Pressed(kLatchSpace, Down(0x20)))
        e.placing = e.placing ? 0 : 1;
    // Enter places objects only while placement is on, which Space toggles.
    if (Pressed(kLatchEnter, Down(0x0D)) && e.placing)
        PlaceEditorObjects();
    if (Pressed(kLatchEditDelete, Down(0x2E)))
        RemoveEditorObject();
}

}  // namespace

bool CameraKeys()
{
    // Action 15 goes to view 0, or one aircraft view back in aircraft mode; action 17 goes to view
    // 1, with the look taken from the helicopter's chase heading and 35 degrees below the camera
    // pitch. Returns true only when gPlayerMode really changed.
    const int32_t before = gPlayerMode;
    if (Pressed(kLatchF2, ActionHeld(15))) {
        if (gAircraftMode)
            StepAircraftView(-1);
        else
            gPlayerMode = 0;
        LeaveCockpitView();
        OutsideEngineSound();
    }
    if (Pressed(kLatchF3, ActionHeld(17))) {
        if (gAircraftMode) {
            StepAircraftView(1);
        } else if (gPlayerMode != 1) {
            gPlayerMode = 1;
            ControlledChaseHeading(&gLookHeading);
            gLookPitch = gCamera.pitch - 35.0f;
        }
        LeaveCockpitView();
        OutsideEngineSound();
    }
    if (Pressed(kLatchF4, ActionHeld(16))) {
        // The cockpit key shows the view's name unless already in view 2 and switches to the low
        // engine sound; in aircraft mode gPlayerMode is left as it is.
        if (gPlayerMode != 2 && gGameKeySeams.pushHudGameText)
            gGameKeySeams.pushHudGameText(kCockpitViewText);
        if (!gAircraftMode)
            gPlayerMode = 2;
        if (!gCockpitSounds) {
            VEK_StopSound(&gSoundEffects[SOUND_ENGINE]);
            VEK_PlaySound2D(&gSoundEffects[SOUND_ENGINE_LOW]);
            gCockpitSounds = 1;
        }
    }
    // Action 20 cycles the HUD through three modes.
    if (Pressed(kLatchF5, ActionHeld(20)))
        gHudMode = (gHudMode + 1) % 3;
    return gPlayerMode != before;
}

void GameKeys()
{
    // The free camera keys run before the developer keys, and the map editor keys after them.
    if (gEditorMode)
        FreeCameraKeys();
    if (gDevMode)
        DeveloperKeys();
    if (gEditorMode)
        MapEditorKeys();
    // Escape keeps its edge in gEscLatch, which ResetGameKeys also clears; on the press, placement
    // stops, depth testing is turned back on and the menu seam runs with 1.
    if (Down(27)) {
        if (!gEscLatch) {
            gEscLatch = 1;
            gMapEditorState.placing = 0;
            glEnable(GL_DEPTH_TEST);
            if (gGameKeySeams.runMenu)
                gGameKeySeams.runMenu(1);
        }
    } else {
        gEscLatch = 0;
    }
    if (Pressed(kLatchF1, ActionHeld(13)))
        gShowKeyHelp = gShowKeyHelp ? 0 : 1;
}

void ResetFreeCameraLook()
{
    // The free camera looks at heading 180 with level pitch the next time its pose is loaded.
    sFreeAngles[0] = 180.0f;
    sFreeAngles[1] = 0.0f;
}

void PutFreeCameraAtCamera()
{
    sFreePosition[0] = gCamera.x;
    sFreePosition[1] = gCamera.y;
    sFreePosition[2] = gCamera.z;
}

void GetFreeCameraPose(float position[3], float angles[2])
{
    for (int i = 0; i < 3; ++i)
        position[i] = sFreePosition[i];
    angles[0] = sFreeAngles[0];
    angles[1] = sFreeAngles[1];
}

void ResetGameKeys()
{
    for (Latch& l : sLatches)
        l = Latch();
    // With the pose forgotten, the next time the editor is turned on it saves the current camera
    // first.
    sFreePoseSaved = false;
    gEscLatch = 0;
}
