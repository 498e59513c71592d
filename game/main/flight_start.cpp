#include "flight_start.h"

#include "actor_runner.h"
#include "camera_shake.h"
#include "fire_effects.h"
#include "game_hooks.h"
#include "game_keys.h"
#include "game_texts.h"
#include "map_editor.h"
#include "menu.h"
#include "object_fires.h"
#include "player_on_foot.h"
#include "rope_chain.h"
#include "startup.h"
#include "test_panel.h"
#include "text_tables.h"

#include <cmath>

#include "active_vehicle.h"
#include "aircraft_def.h"
#include "aircraft_flight.h"
#include "camera_state.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "editor_mode.h"
#include "effect_textures.h"
#include "fast_math.h"
#include "flares.h"
#include "frame_rate.h"
#include "frame_renderer.h"
#include "game_camera.h"
#include "game_hooks.h"
#include "game_keys.h"
#include "game_loop.h"
#include "heli_camera.h"
#include "heli_controls.h"
#include "heli_sounds.h"
#include "heli_update.h"
#include "level_loader.h"
#include "loading_screen.h"
#include "log.h"
#include "map_description.h"
#include "player_state.h"
#include "profiler.h"
#include "settings.h"
#include "shadow_cascade_config.h"
#include "sound_list.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "buoys.h"
#include "ship_instance.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "vek_shadow_cascades.h"
#include "vek_sound.h"


namespace {

void StartWorldSoundLoops()
{
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    for (int slot : {0, 1}) {
        VEK_SetSoundLoop(&gSoundEffects[slot], true);
        VEK_PlaySoundAt(&gSoundEffects[slot], zero, zero);
    }
}

// The outside engine loop plays silently until the rotor turns: the
// helicopter update sets its pitch, volume and place every frame.
void StartEngineLoop(const VehicleInstance* heli)
{
    const float at[3] = {heli->position.x, heli->position.y, heli->position.z}, zero[3] = {0.0f, 0.0f, 0.0f};
    VEK_SetSoundLoop(&gSoundEffects[SOUND_ENGINE], true);
    VEK_PlaySoundAt(&gSoundEffects[SOUND_ENGINE], at, zero);
    VEK_SetSoundVolume(&gSoundEffects[SOUND_ENGINE], 0.0f);
    gCockpitSounds = 0;
}

VehicleInstance* ControlledHeli()
{
    if (!gVehicleInstances || gControlledHeli < 0 || gControlledHeli >= gVehicleInstanceCount)
        return nullptr;
    return &gVehicleInstances[gControlledHeli];
}

}  // namespace

void UpdateGroundMarkerFade()
{
    VehicleInstance* heli = gPlayerOnFoot ? nullptr : ControlledHeli();
    if (!heli || !heli->mainRotorHinge || gCargoHookJoint || !heli->hullBody || !heli->hullBody->body ||
        !VEK_PHYSICS_WORLD)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, heli->hullBody->body);
    const float depth = std::fabs(heli->hullModel.boundMin[1]);
    const btVector3 up(m[4], m[5], m[6]);
    const btVector3 start = btVector3(m[12], m[13], m[14]) - up * depth;
    // The down ray skips game objects, the hull among them: the reference
    // height is the hull's bottom.
    btVector3 hit(0.0f, -1.0e30f, 0.0f), normal;
    VEK_CastRay(VEK_PHYSICS_WORLD, start, start - btVector3(0, 1000, 0), VEK_CF_GAME_QUERY_SKIP, nullptr, &hit,
                &normal);
    gGroundMarkerFade = hit.y() > -1.0e29f ? std::fmin(1.0f, (start.y() - hit.y()) * 0.15f) : 1.0f;
}

void FlightWarnings()
{
    VehicleInstance* heli = gActiveHeli;
    if (!heli || !heli->mainRotorHinge || !heli->engineOn || gFlightWarningTimer > 0.0f || !heli->hullBody ||
        !heli->hullBody->body)
        return;
    btRigidBody* body = heli->hullBody->body;
    btVector3 e;
    VEK_GetBodyEuler(&e, body);
    if (e.z() > 35.0f || e.z() < -35.0f) {
        gFlightWarningTimer = 300.0f;
        VEK_PlaySound2D(&gSoundEffects[20]);
    }
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    const btVector3 v = VEK_GetBodyLinearVelocity(body);
    const float side = v.x() * m[0] + v.y() * m[1] + v.z() * m[2];
    const float forward = v.x() * m[8] + v.y() * m[9] + v.z() * m[10];
    if (side + forward > 30.0f && m[13] - GetGroundHeight(m[12], m[14]) < 30.0f) {
        gFlightWarningTimer = 300.0f;
        VEK_PlaySound2D(&gSoundEffects[21]);
    }
}

void StepFlightFrame()
{
    int32_t dx = 0, dy = 0;
    VEK_GetMouseDelta(&dx, &dy);
    gMouseDelta[0] = dx;
    gMouseDelta[1] = dy;
    if (gPaused)
        return;
    UpdateShips();
    UpdateVehicleInstances();
    UpdateVehicleDoors();
    UpdateCars();
    KeepBuoysAfloat();
    if (gAircraftMode)
        UpdateAircraft(&gAircraft);
    if (VEK_PHYSICS_WORLD) {
        const float half = 0.5f / (gFpsAverage > 0.0f ? gFpsAverage : 60.0f);
        VEK_PHYSICS_WORLD->stepSimulation(half, 0, 1.0f / 60.0f);
        VEK_PHYSICS_WORLD->stepSimulation(half, 0, 1.0f / 60.0f);
    }
    UpdateGroundMarkerFade();
    UpdatePlayerOnFoot(-gLookHeading);
    UpdateProgramsFrame();
    UpdateRope();
    UpdateObjectFires();
    UpdateParticleEffects();
    UpdateCameraShake();
    if (!gEditorMode)
        UpdateControlledVehicle();
}

void StartFlight()
{
    // As the menu loads a level: the map's textures and building models,
    // the start points, then the level.
    LoadMapBuildings();
    ReadMapDescription();
    LoadMap(1);
    ApplyFlareGroupPresets(gLightDistFlareTexture);
    // As the mission start does: every helicopter parked intact at its spawn.
    AddVehiclesPhysics();
    ResetHeliControls();
    ResetHeliUpdate();
    gPlayerMode = 0;
    gPlayerOnFoot = 0;
    if (gVehicleInstanceCount > 0) {
        VehicleInstance* heli = &gVehicleInstances[0];
        gControlledHeli = 0;
        gActiveHeli = heli;
        heli->pilot = 0;
        if (heli->defValues)
            gOrbitDistance = heli->defValues->cameraDistance;
        if (heli->hullBody && heli->hullBody->body) {
            VEK_Matrix m;
            VEK_GetBodyTransform(&m, heli->hullBody->body);
            heli->position = VEK_Vec4(m[12], m[13], m[14], 1.0f);
            btVector3 e;
            VEK_GetBodyEuler(&e, heli->hullBody->body);
            heli->camHeading = std::fmod(e.x() + 540.0f, 360.0f);
            heli->camPitch = 180.0f;
            heli->camDistance = gOrbitDistance;
        }
        StartEngineLoop(heli);
        UpdateHeliCamera(heli);
    } else {
        LogText("no helicopter to fly");
    }
    VEK_ShowMouseCursor(false);
    VEK_SetMouseClamp(true);

    gApplyCameraViewSeam = UpdateCamera;
    gIntroCameraOnSeam = [] { return gIntroCamera != 0; };
    gGameLoopSeams.introCameraRunning = [] { return gIntroCamera != 0; };
    gGameLoopSeams.cameraKeys = CameraKeys;
    gGameLoopSeams.gameKeys = GameKeys;
    gGameLoopSeams.flightWarnings = FlightWarnings;
    gGameLoopSeams.updateGameFrame = StepFlightFrame;
    gProgramRunnerSeams.now = [] { return gFrameTickMs; };
    gGameKeySeams.createShip = [](int32_t def, const VEK_Matrix* at) {
        if (def >= 0 && def < gShipDefCount && at)
            CreateShip(&gShipDefs[def], *at);
    };
    gGameKeySeams.removeShip = RemoveShip;
    gGameKeySeams.pushHudGameText = [](int32_t line) {
        if (const char* text = GameText(line))
            PushHudMessage(text);
    };
    gGameKeySeams.showTestPanel = [](bool show) {
        ShowTestPanel(show);
        if (show)
            CallFrameSeam(gRefillTestPanelListsHook);
    };
    gGameKeySeams.runMenu = [](int32_t inGame) {
        if (RunMenu(inGame != 0))
            gQuit = 1;
    };
    gGameKeySeams.saveMatrixBackup = SaveMatrixBackup;
    gGameKeySeams.restoreMatrixBackup = RestoreMatrixBackup;
    VEK_SetShadowCasterCallback(DrawSceneCallback);
    ApplyShadowQuality(gShadowLevel);
    gForceSectorRebuild = 2;
    StartWorldSoundLoops();
    InitProfilerClock();
    LogText("flight started");
}
