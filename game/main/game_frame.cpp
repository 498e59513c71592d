/*
 * Runs the game's part of one frame and keeps the per-frame key state it needs. UpdateGameFrame
 * reads the restart key first, then either the editor keys or the game's toggles, and stops there
 * while paused. Otherwise Simulate steps the vehicles, the walker, the actors and the rope, split
 * into whole 60ths on long frames, and LookControls turns the mouse and the look actions into
 * camera or look angles. Press edges live in sLatch, the spike filter's last deltas in sLastAbs
 * and the sub-frame remainder in sSubFrameCarry; ResetGameFrame clears all three, and calls into
 * other parts go through gGameFrameSeams, each skipped while null.
 */
#include "game_frame.h"

#include <cmath>
#include <cstdlib>

#include "active_vehicle.h"
#include "actor_record.h"
#include "actor_runner.h"
#include "camera_state.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "editor_mode.h"
#include "editor_state.h"
#include "flight_start.h"
#include "frame_rate.h"
#include "frame_view.h"
#include "game_camera.h"
#include "game_clock.h"
#include "game_texts.h"
#include "heli_controls.h"
#include "heli_update.h"
#include "input_manager.h"
#include "level_loader.h"
#include "mission_actors.h"
#include "mission_block.h"
#include "mission_run.h"
#include "music_cues.h"
#include "player_on_foot.h"
#include "player_state.h"
#include "profile.h"
#include "rope_chain.h"
#include "screen_fade.h"
#include "screen_overlays.h"
#include "screen_size.h"
#include "screen_texts.h"
#include "settings.h"
#include "shadow_cascade_config.h"
#include "ship_instance.h"
#include "sound_list.h"
#include "text_tables.h"
#include "vehicle_crash.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_actionmap.h"
#include "vek_flight_model.h"
#include "vek_keys.h"
#include "vek_utils.h"
#include "water_particles.h"

// Written only while the test panel shows, from the absolute mouse position rather than a delta.
int32_t gPanelCursorPos[2] = {0, 0};
// Copied from gMouseDelta in LookControls before WalkingOrFreeLook filters it, so the aircraft
// gets the unfiltered movement.
float gAircraftMouseInput[2] = {0.0f, 0.0f};
// Zero-initialised, so every seam starts null and Call skips it until something sets it.
GameFrameSeams gGameFrameSeams = {};

namespace {

// Action numbers as passed to VEK_GetActionValue, key codes as passed to VEK_IsKeyDown, a game
// text index and two slots of gSoundEffects.
enum {
    ACTION_LIGHT = 14,
    ACTION_ZOOM = 10,
    ACTION_ROPE = 12,
    ACTION_MESSAGE = 18,
    ACTION_RESTART = 19,
    ACTION_LOOK_UP = 27,
    ACTION_LOOK_DOWN = 28,
    ACTION_LOOK_LEFT = 29,
    ACTION_LOOK_RIGHT = 30,
    KEY_CTRL = 0x11,
    KEY_LCTRL = 0xA2,
    KEY_RCTRL = 0xA3,
    KEY_DELETE = 0x2E,
    KEY_NUMPAD0 = 0x60,
    KEY_NUMPAD2 = 0x62,
    KEY_NUMPAD4 = 0x64,
    KEY_NUMPAD5 = 0x65,
    KEY_NUMPAD6 = 0x66,
    KEY_NUMPAD8 = 0x68,
    TEXT_SEARCHLIGHT = 15,
    SOUND_ENGINE_LOOP = 3,
    SOUND_ENGINE_LOOP_LOW = 17,
};

// Degrees of turn per mouse count: at a frame factor of 1, a 100-count move turns the camera 6
// degrees.
const float kMouseTurn = 0.06f;
// Degrees the field of view moves toward its target per unit of frame factor, so a zoom from 60 to
// 45 takes 15 frames at factor 1.
const float kFieldOfViewStep = 1.0f;

// One-shot flags for Pressed, one per key or action, plus restartHeld and restartFired, which
// RestartAndRespawn sets and clears itself.
struct Latches {
    uint8_t restartHeld, restartFired, quickRestart;
    uint8_t message, light, zoom, rope, deleteKey, timers, shadowMaps;
    uint8_t shadowLevels[5];
};
Latches sLatch = {};
// The absolute filtered mouse delta of the last frame per axis, the base of FilterMouseSpike's
// limit.
float sLastAbs[2] = {0.0f, 0.0f};
float sSubFrameCarry = 0.0f;  // the part of a 60th the last frame left over

// Reads 0 while no input manager exists, so every action counts as released and its latch clears.
float Action(int32_t a) { return gInputManager ? VEK_GetActionValue(gInputManager, a) : 0.0f; }

// True once per press: the latch is set on the press and clears at 0.
bool Pressed(uint8_t* latch, bool down)
{
    if (!down) {
        *latch = 0;
        return false;
    }
    if (*latch)
        return false;
    *latch = 1;
    return true;
}

// Runs a seam only when it is set.
void Call(void (*seam)())
{
    if (seam)
        seam();
}

// Adds or takes at most one full turn: 370 gives 10 and -5 gives 355, while 730 would still give
// 370; exactly 360 and 0 stay as they are.
float WrapOnce(float a)
{
    if (a > 360.0f)
        return a - 360.0f;
    if (a < 0.0f)
        return a + 360.0f;
    return a;
}

// Restarts the music track; in free flight it also clears the tutorial's counters through the seam
// and sets the tutorial back to step 0.
void RestartMusicAndTutorial()
{
    StopMusicTrack();
    PlayMusicTrack();
    if (gFreeFlightMode) {
        Call(gGameFrameSeams.clearProgressCounters);
        gTutorialStep = 0;
    }
}

void RestartMission()
{
    // A fade still running belongs to the flight being thrown away: its
    // action (a part done, a get-in) must not reach the new start.
    gScreenFade.action = 0;
    if (gAircraftMode)
        Call(gGameFrameSeams.reloadAircraft);
    Call(gGameFrameSeams.startMission);
    RestartMusicAndTutorial();
}

// Counts the restart, sends the player back through the seam, silences both engine loops by
// volume, stops the listed one-shot sounds and restarts the music.
void Respawn()
{
    ++gRestartCount;
    Call(gGameFrameSeams.respawnPlayer);
    VEK_SetSoundVolume(&gSoundEffects[SOUND_ENGINE_LOOP], 0.0f);
    VEK_SetSoundVolume(&gSoundEffects[SOUND_ENGINE_LOOP_LOW], 0.0f);
    // helistop, helistoplow, fire, helistart, helistartlow
    for (int slot : {13, 19, 12, 2, 18})
        VEK_StopSound(&gSoundEffects[slot]);
    StopMusicTrack();
    PlayMusicTrack();
}

// Held past 3 s the mission restarts once; a shorter press respawns on release.
// The hold is timed on the frame clock: the game clock stands still while the
// game is paused, and a paused player must be able to restart too.
void RestartAndRespawn()
{
    const float value = Action(ACTION_RESTART);
    // While held and not yet fired, the hold is timed from gResetStartMs; every other frame moves
    // that start to now, so the hold counts from the press. With gResetHoldMs at 3000 and a press
    // at tick 10000, the restart fires on the first frame past tick 13000.
    if (value > 0.0f && !sLatch.restartFired) {
        sLatch.restartHeld = 1;
        // The unsigned difference stays correct when the tick counter wraps.
        if (static_cast<uint32_t>(gFrameTickMs - gResetStartMs) > gResetHoldMs) {
            sLatch.restartFired = 1;
            // The timer restarts and restartFired stays set, so no second restart can fire until
            // the key is let go.
            gResetStartMs = gFrameTickMs;
            RestartMission();
        }
    } else {
        gResetStartMs = gFrameTickMs;
    }
    // Only a full release ends the press: a fired restart just clears its flags, and an unfired
    // hold becomes a respawn, except in free flight.
    if (value != 0.0f)
        return;
    if (sLatch.restartFired) {
        sLatch.restartFired = 0;
        sLatch.restartHeld = 0;
    } else if (sLatch.restartHeld) {
        sLatch.restartHeld = 0;
        if (!gFreeFlightMode)
            Respawn();
    }
}

void MessageToggle()
{
    // Pressed runs before the free-flight check, so the latch follows the key even in free flight,
    // where the press does nothing.
    if (!Pressed(&sLatch.message, Action(ACTION_MESSAGE) > 0.0f) || gFreeFlightMode)
        return;
    gMission.messageTimer = gMission.messageTimer > 0.0f ? 0.0f : 100.0f;
}

// Acts only with a controlled helicopter whose engine runs, the player aboard and aircraft mode
// off; while any of these fails, the latches are not touched.
void HelicopterToggles()
{
    VehicleInstance* heli = ControlledHeliInstance();
    if (gAircraftMode || !heli || gPlayerOnFoot || !heli->engineOn)
        return;
    if (Pressed(&sLatch.light, Action(ACTION_LIGHT) > 0.0f)) {
        heli->searchlightOn = !heli->searchlightOn;
        if (heli->searchlightOn)
            if (const char* text = GameText(TEXT_SEARCHLIGHT))
                PushHudMessage(text);
    }
    // The zoom key works only while gHeliToggleEnabled is set; ApproachFieldOfView then eases
    // toward 45 or 60 degrees.
    if (gHeliToggleEnabled && Pressed(&sLatch.zoom, Action(ACTION_ZOOM) > 0.0f)) {
        gZoomView = !gZoomView;
        gTargetFieldOfView = gZoomView ? 45.0f : 60.0f;
    }
}

// Acts only in aircraft mode or with no helicopter controlled. It shares the restart action with
// RestartAndRespawn, which still times the same hold.
void QuickRestart()
{
    if (!gAircraftMode && ControlledHeliInstance())
        return;
    if (!Pressed(&sLatch.quickRestart, Action(ACTION_RESTART) > 0.0f))
        return;
    if (gAircraftMode)
        Call(gGameFrameSeams.reloadAircraft);
    RestartMusicAndTutorial();
}

void SaveSlots()
{
    // After a state was read, the water particles and the flight inputs of the player's model and
    // of the helicopter are cleared, so inputs from before the read do not carry into it.
    if (!gDevMode || !gGameFrameSeams.handleSaveHotkeys || !gGameFrameSeams.handleSaveHotkeys())
        return;
    ClearWaterParticles();
    if (gPlayerFlightModel)
        VEK_ClearFlightInputs(gPlayerFlightModel);
    if (VehicleInstance* heli = ControlledHeliInstance())
        if (heli->flightModel)
            VEK_ClearFlightInputs(heli->flightModel);
}

// Eases by at most one degree per frame factor and stops exactly on the target: from 60 toward 45
// at factor 2 it reads 58, 56 … 46, then 45.
void ApproachFieldOfView()
{
    float& fov = gViewProjection.fieldOfView;
    const float step = kFieldOfViewStep * gFrameFactor;
    if (fov < gTargetFieldOfView)
        fov = std::fmin(gTargetFieldOfView, fov + step);
    else if (fov > gTargetFieldOfView)
        fov = std::fmax(gTargetFieldOfView, fov - step);
}

void ReadMouse()
{
    VEK_GetMouseDelta(&gMouseDelta[0], &gMouseDelta[1]);
}

// Each axis is filtered against its own last value and against the window's width or height.
void FilterMouse()
{
    gMouseDelta[0] = FilterMouseSpike(gMouseDelta[0], &sLastAbs[0], gScreenWidth);
    gMouseDelta[1] = FilterMouseSpike(gMouseDelta[1], &sLastAbs[1], gScreenHeight);
}

// While paused, the editor's camera turns with the mouse here, because Simulate and LookControls
// do not run then. Keys 1 to 5 pick shadow quality 0 to 4, and numpad 0 toggles the shadow map
// view.
void EditorKeys()
{
    if (gPaused) {
        ReadMouse();
        FilterMouse();
        gCamera.heading = WrapOnce(gCamera.heading + kMouseTurn * gMouseDelta[0]);
        gCamera.pitch = WrapOnce(gCamera.pitch + kMouseTurn * gMouseDelta[1]);
        gLookHeading = gCamera.heading;
        gLookPitch = gCamera.pitch;
    }
    for (int i = 0; i < 5; ++i)
        if (Pressed(&sLatch.shadowLevels[i], VEK_IsKeyDown('1' + i) != 0))
            ApplyShadowQuality(i);
    if (Pressed(&sLatch.shadowMaps, VEK_IsKeyDown(KEY_NUMPAD0) != 0))
        gShowShadowMaps = !gShowShadowMaps;
}

void SelfDestruct()
{
    // Once per Delete press: the controlled helicopter is destroyed while it has a main rotor
    // hinge, otherwise the controlled car is broken apart and exploded unless it is already
    // wrecked.
    if (!Pressed(&sLatch.deleteKey, VEK_IsKeyDown(KEY_DELETE) != 0))
        return;
    if (VehicleInstance* heli = ControlledHeliInstance()) {
        if (heli->mainRotorHinge)
            DestroyHelicopter(heli);
    } else if (CarInstance* car = ControlledCarInstance()) {
        if (!car->wrecked) {
            BreakCarApart(car, 0);
            ExplodeCar(car);
        }
    }
}

void CarResetKey()
{
    // Outside a helicopter, a press of the rope action starts fade 19 once if any car is stuck,
    // however many are.
    if (!Pressed(&sLatch.rope, Action(ACTION_ROPE) > 0.0f) || ControlledHeliInstance())
        return;
    for (int32_t i = 0; gCarInstances && i < gCarInstanceCount; ++i)
        if (gCarInstances[i].stuck) {
            StartScreenFade(19);
            return;
        }
}

// Ships first, then the vehicle instances, then their doors.
void UpdateVehicles()
{
    UpdateShips();
    UpdateVehicleInstances();
    UpdateVehicleDoors();
}

// A frame longer than a 60th runs the vehicles, the walker and the world's
// steps once per whole 60th at the factor of a 60th: the same flight as at 60
// frames a second. The rest of the frame runs once at the frame's own factor.
int32_t SimulateSubFrames()
{
    const float frameFactor = gFrameFactor;
    // TakeSubFrames turns this frame's factor into whole 60ths and keeps the remainder in
    // sSubFrameCarry.
    const int32_t count = TakeSubFrames(frameFactor, &sSubFrameCarry);
    // 0 means the frame runs once at its own factor in Simulate.
    if (count == 0)
        return 0;
    // Each pass runs at factor 1; the real factor is put back afterwards so the rest of the frame,
    // such as the look controls, still scales with the frame's length.
    gFrameFactor = 1.0f;
    float stepSeconds = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        UpdateVehicles();
        UpdatePlayerOnFoot(-gLookHeading);
        StepWorldPhysics(1.0f / 60.0f);
        // Each pass's gPhysicsStepSeconds is summed, so afterwards it holds the time of all the
        // passes.
        stepSeconds += gPhysicsStepSeconds;
    }
    gPhysicsStepSeconds = stepSeconds;
    gFrameFactor = frameFactor;
    return count;
}

void Simulate()
{
    // After sub-frames, the vehicles and the walker have already run and are not run again, and
    // the mission actors get false as their last argument.
    const bool subFrames = SimulateSubFrames() > 0;
    if (!subFrames)
        UpdateVehicles();
    if (gDevMode && VEK_IsKeyDown('F'))
        VEK_SleepMs(30);  // slow motion to look at things
    SelfDestruct();
    if (!subFrames)
        UpdatePlayerOnFoot(-gLookHeading);
    UpdateProgramsFrame();
    // The actors' step is one over the average frame rate, or a 60th while there is no average
    // yet.
    UpdateMissionActors(1.0f / (gFpsAverage > 0.0f ? gFpsAverage : 60.0f), !subFrames);
    CarResetKey();
    if (gDevMode && Pressed(&sLatch.timers, VEK_IsKeyDown('T') != 0))
        RandomizeActorTimers();
    UpdateRope();
}

// The walking look and the editor's free camera; false once the editor is done.
bool WalkingOrFreeLook()
{
    // The filter runs before the look actions replace the deltas, so action values are never cut
    // by it.
    FilterMouse();
    int32_t& dx = gMouseDelta[0];
    int32_t& dy = gMouseDelta[1];
    // On foot, a held look action replaces the mouse on its axis with 80 counts per unit of action
    // value.
    if (gPlayerOnFoot) {
        if (Action(ACTION_LOOK_LEFT) > 0.0f)
            dx = static_cast<int32_t>(-80.0f * Action(ACTION_LOOK_LEFT));
        else if (Action(ACTION_LOOK_RIGHT) > 0.0f)
            dx = static_cast<int32_t>(80.0f * Action(ACTION_LOOK_RIGHT));
        if (Action(ACTION_LOOK_UP) > 0.0f)
            dy = static_cast<int32_t>(-80.0f * Action(ACTION_LOOK_UP));
        else if (Action(ACTION_LOOK_DOWN) > 0.0f)
            dy = static_cast<int32_t>(80.0f * Action(ACTION_LOOK_DOWN));
    }
    const float turn = kMouseTurn * gFrameFactor;
    // The camera does not turn at 2 frames a second or less, nor while the player has both a body
    // and a ragdoll.
    if (gFps > 2.0f && (!gPlayerBody || !gPlayerRagdoll)) {
        gCamera.heading += turn * dx;
        gCamera.pitch += turn * dy;
    }
    // Free flight's tutorial moves to step 1 after 100 degrees of look in total; dx and dy are
    // added before the absolute value, so opposite moves on the two axes cancel.
    if (gFreeFlightMode && gTutorialStep == 0) {
        gFreeFlightLook += std::fabs(turn * (dx + dy));
        if (gFreeFlightLook > 100.0f)
            gTutorialStep = 1;
    }
    gCamera.heading = WrapOnce(gCamera.heading);
    gCamera.pitch = WrapOnce(gCamera.pitch);
    gLookHeading = gCamera.heading;
    if (gEditorMode) {
        gLookPitch = gCamera.pitch;
        return false;
    }
    // The walking pitch stays within 0..90 or 270..360.
    float pitch = WrapOnce(gLookPitch + turn * dy);
    // Example: 85 plus a step of 10 gives 95, which is held at 90; 275 minus 10 gives 265, held at
    // 270; exactly 180 goes to 90.
    if (pitch > 90.0f && pitch <= 180.0f)
        pitch = 90.0f;
    else if (pitch > 180.0f && pitch < 270.0f)
        pitch = 270.0f;
    gLookPitch = pitch;
    return true;
}

void VehicleLook()
{
    const float ff = gFrameFactor;
    // Look keys act only with no Ctrl key down; each look action wins over its numpad key, and
    // numpad 5 resets the heading to -180, which WrapOnce turns into 180, and the pitch to 0.
    if (!VEK_IsKeyDown(KEY_LCTRL) && !VEK_IsKeyDown(KEY_RCTRL) && !VEK_IsKeyDown(KEY_CTRL)) {
        const float left = Action(ACTION_LOOK_LEFT), right = Action(ACTION_LOOK_RIGHT);
        const float up = Action(ACTION_LOOK_UP), down = Action(ACTION_LOOK_DOWN);
        if (left > 0.0f)
            gLookHeading -= left * ff;
        else if (VEK_IsKeyDown(KEY_NUMPAD4))
            gLookHeading -= ff;
        if (right > 0.0f)
            gLookHeading += right * ff;
        else if (VEK_IsKeyDown(KEY_NUMPAD6))
            gLookHeading += ff;
        if (up > 0.0f)
            gLookPitch -= up * ff;
        else if (VEK_IsKeyDown(KEY_NUMPAD8))
            gLookPitch -= ff;
        if (down > 0.0f)
            gLookPitch += down * ff;
        else if (VEK_IsKeyDown(KEY_NUMPAD2))
            gLookPitch += ff;
        if (VEK_IsKeyDown(KEY_NUMPAD5)) {
            gLookHeading = -180.0f;
            gLookPitch = 0.0f;
        }
    }
    // In mouse mode 1 the mouse turns the look as well, with the vertical axis reversed when
    // invert is set.
    if (gMouseControlMode == 1) {
        gLookHeading += kMouseTurn * gMouseDelta[0] * ff;
        gLookPitch += (gInvertMouseY ? -1.0f : 1.0f) * kMouseTurn * gMouseDelta[1] * ff;
    }
    gLookHeading = WrapOnce(gLookHeading);
    // Pitch is clamped to ±89 degrees, not wrapped.
    gLookPitch = std::fmax(-89.0f, std::fmin(89.0f, gLookPitch));
}

void LookControls()
{
    // gMouseDelta is not read while the panel shows, and the absolute cursor is taken instead.
    if (gTestPanelShown)
        VEK_GetMousePos(&gPanelCursorPos[0], &gPanelCursorPos[1]);
    else
        ReadMouse();
    gAircraftMouseInput[0] = static_cast<float>(gMouseDelta[0]);
    gAircraftMouseInput[1] = static_cast<float>(gMouseDelta[1]);
    // The editor and the walker use the walking look unless gCrashState is above 1; every other
    // case uses the vehicle look.
    if (gEditorMode || (gPlayerOnFoot && gCrashState <= 1))
        WalkingOrFreeLook();
    else
        VehicleLook();
}

}  // namespace

// Example: with a last value of 10 and a window of 800 the limit is 28; a delta of 50 is above
// both 20 and 28 and becomes 28, while 25 passes. From rest the limit is a hundredth of the
// window.
int32_t FilterMouseSpike(int32_t delta, float* lastAbs, int32_t windowSize)
{
    float d = static_cast<float>(delta);
    const float limit = 2.0f * *lastAbs + 0.01f * windowSize;
    if (std::fabs(d) > 2.0f * *lastAbs && std::fabs(d) > limit)
        d = std::copysign(limit, d);
    const int32_t out = static_cast<int32_t>(d);
    *lastAbs = static_cast<float>(std::abs(out));
    return out;
}

void ResetGameFrame()
{
    sLatch = {};
    sLastAbs[0] = sLastAbs[1] = 0.0f;
    sSubFrameCarry = 0.0f;
}

// The restart key is read even while paused, a paused frame stops before the simulation, the look
// follows the simulation, and the chase update of the controlled vehicle runs last, only outside
// the editor, off foot and without the intro camera.
void UpdateGameFrame()
{
    ApproachFieldOfView();
    RestartAndRespawn();
    if (gEditorMode) {
        EditorKeys();
        if (gPaused)
            return;
    } else {
        MessageToggle();
        HelicopterToggles();
        QuickRestart();
        SaveSlots();
        if (gPaused)
            return;
    }
    Simulate();
    // During the intro camera the look is not read, and the editor does not return here.
    if (!gIntroCamera) {
        LookControls();
        if (gEditorMode)
            return;
    }
    if (!gEditorMode && !gPlayerOnFoot && !gIntroCamera)
        UpdateControlledVehicle();
}
