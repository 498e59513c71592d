/*
 * Wires the frame renderer's seams and many global hook pointers to the game's mission, vehicle,
 * actor, aircraft, camera, editor and screen-text code. InstallFrameSeams is the entry point: it
 * assigns its own hooks directly, then calls the narrower installers for helicopter drawing,
 * flight, actors, vehicle and actor drawing, mission run, mission actors, aircraft and pre-flight
 * pages. Most hooks are capture-free lambdas that read globals such as gMission, gActiveHeli,
 * gAircraft and the car and ship instance arrays only when called, so they see the state of that
 * moment, not of installation. Many of them check pointers and index ranges first and answer false
 * or null, or do nothing, when the check fails.
 */
#include "frame_seams.h"

#include "frame_renderer.h"

#include "active_vehicle.h"
#include "actor_draw.h"
#include "aircraft_camera.h"
#include "aircraft_def.h"
#include "aircraft_flight.h"
#include "actor_record.h"
#include "actor_runner.h"
#include "actor_walkers.h"
#include "bucket_rope.h"
#include "building_models.h"
#include "buildings.h"
#include "buoys.h"
#include "developer_views.h"
#include "editor_state.h"
#include "camera_state.h"
#include "car_def.h"
#include "car_draw.h"
#include "car_instance.h"
#include "frame_renderer.h"
#include "player_state.h"
#include "editor_mode.h"
#include "frame_renderer.h"
#include "game_hooks.h"
#include "heli_draw.h"
#include "hud.h"
#include "map_editor.h"
#include "map_view.h"
#include "mission_seams.h"
#include "nearest_vehicle.h"
#include "screen_overlays.h"
#include "searchlight_cone.h"
#include "mission_block.h"
#include "panel_pages.h"
#include "object_fires.h"
#include "object_placement.h"
#include "post_processing.h"
#include "preflight_pages.h"
#include "program_point_keys.h"
#include "screen_texts.h"
#include "player_on_foot.h"
#include "post_processing.h"
#include "rope_chain.h"
#include "sun_flare.h"
#include "terrain_draw.h"
#include "terrain_shadow_map.h"
#include "test_panel.h"
#include "game_texts.h"
#include "vehicle_crash.h"
#include "vehicle_level.h"
#include "vehicle_placement.h"
#include "ship_draw.h"
#include "ship_instance.h"
#include "light_points.h"
#include "vehicle_physics.h"
#include "vehicle_instance.h"
#include "water_decals.h"
#include "contact_scan.h"
#include "camera_shake.h"
#include "game_camera.h"
#include "heli_update.h"
#include "player_state.h"
#include "rope_chain.h"
#include "screen_fade.h"
#include "text_tables.h"
#include "vehicle_crash.h"
#include "player_on_foot.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "water_particles.h"
#include "world_events.h"
#include "event_runtime.h"
#include "ground_rescue.h"
#include "mission_run.h"
#include "mission_load.h"
#include "screen_textures.h"
#include "mission_actors.h"
#include "rope_rescue.h"
#include "hoist_guides.h"
#include "mission_text_box.h"
#include "mission_markers.h"
#include "mission_clocks.h"
#include "mission_debug_spheres.h"

// Must run after start-up has read the global events, because it fills the event list straight
// away. The later installers it calls each write their own group of hooks.
void InstallFrameSeams()
{
    gDrawTerrainNormalsSeam = DrawTerrainNormals;
    gDrawTerrainDepthSeam = DrawTerrainDepth;
    gDrawBillboardSeam = DrawBillboard;
    // Any nonzero editor mode counts as the free camera being on.
    gFreeCameraOnSeam = [] { return gEditorMode != 0; };
    gSearchlightOnHook = [] { return IsSearchlightOn(gActiveHeli); };
    // Does nothing outside a running mission or when there is no current mission part. Otherwise
    // it calls FindRopeGroup with that part's rope kind.
    gPickRopeJointHook = [] {
        if (!gMission.active)
            return;
        if (const MissionPart* part = CurrentMissionPart())
            FindRopeGroup(part->ropeKind);
    };
    gResetHelicoptersHook = AddVehiclesPhysics;
    gReleaseHelicoptersHook = ReleaseLevelHelicopters;
    gReleaseCarsHook = ReleaseAllCars;
    gLoadLevelHelicopterHook = LoadLevelHelicopter;
    gReleaseShipsHook = ReleaseShips;
    gLoadVehiclePlacementHook = LoadVehiclePlacement;
    gMissionNumberHook = [] { return gMission.missionNumber; };
    // The manual start position is copied into start on every call, even when manualStart is zero.
    // The return value alone says whether the caller should use it.
    gManualStartHook = [](float start[3]) {
        for (int k = 0; k < 3; ++k)
            start[k] = gMission.manualStartPos[k];
        return gMission.manualStart != 0;
    };
    // The per-cascade shadow casters of frame_renderer.h serve as the world's caster list too.
    gWorldShadowCastersHook = DrawSceneCallback;
    gFrameRendererSeams.drawBuoys = DrawBuoys;
    gHeliFocusHook = ActiveHelicopterFocus;
    gLoadLevelEventsHook = LoadLevelEvents;
    gLoadGameTextsHook = LoadGameTexts;
    gLoadTutorialTextsHook = LoadTutorialTexts;
    gInitRopeRecordHook = InitRopeRecord;
    gCreateRopeAndPlayerHook = CreateRopeAndPlayer;
    gFrameRendererSeams.playerOnFoot = [] { return gPlayerOnFoot != 0; };
    // Answers true as soon as any mission part has type 30. With no parts array the loop never
    // runs, so the answer is false.
    gMissionHasOilSlickHook = [] {
        for (int32_t p = 0; gMission.parts && p < gMission.partCount; ++p)
            if (gMission.parts[p].type == 30)
                return true;
        return false;
    };
    gPumpTestPanelHook = PumpPanelKit;
    gShowTestPanelHook = ShowTestPanel;
    // Refills the program, point and anim-data lists, in that order, each time the test panel
    // asks.
    gRefillTestPanelListsHook = [] {
        FillProgramList();
        FillPointList();
        FillAnimDataList();
    };
    gCameraBoxCheckedHook = IsCameraBoxChecked;
    gSetUndoButtonHook = SetUndoButtonState;
    gRefreshPointRowHook = RefreshPointRow;
    gShowPointRadiusHook = ShowPointRadius;
    gShowPointStatusHook = ShowPointStatus;
    gShowProgramStatusHook = ShowProgramStatus;
    gDeveloperViewSeams.panelProgramMarkers = [] { return gShowProgramMarkers; };
    // Returns -1 whenever the event marker is hidden, whatever gSelectedEvent holds, so the
    // developer view then draws no selected event.
    gDeveloperViewSeams.panelSelectedEvent = [] { return gShowEventMarker ? gSelectedEvent : -1; };
    gShowHeliPageHook = [](const VehicleDef* def) {
        ShowHeliPhysicsFields(def);
        ShowHeliVirtualPositions(def);
    };
    gMissionDataSeams.fillEventList = FillEventList;
    // The global events were read at start-up, before this seam was there.
    FillEventList();

    // The program's shell: HUD messages need a flying helicopter.
    gHeliSpinUpHook = [](float* level) {
        // With no active helicopter, level is left untouched and false is returned. Otherwise the
        // current rotor speed is written into it.
        if (!gActiveHeli)
            return false;
        *level = gActiveHeli->rotorSpeed;
        return true;
    };
    // ... and the frame's screen texts and game steps, developer views and editor picking.
    gFrameRendererSeams.screenTextsAndGameSteps = RunScreenTextsAndGameSteps;
    gScreenTextSeams.gameText = GameText;
    gScreenTextSeams.playerRagdollExists = [] { return gPlayerRagdoll != nullptr; };
    // The cockpit HUD, the map view and the level map of the pre-flight room.
    gScreenTextSeams.drawMissionClock = DrawMissionClock;
    // The byte cockpit flag becomes a bool, so any nonzero value means cockpit. The same holds for
    // the map-view mode below.
    gScreenTextSeams.drawHud = [](uint8_t cockpit, int32_t h, int32_t m, int32_t s) { DrawHud(cockpit != 0, h, m, s); };
    gScreenTextSeams.drawMapView = [](int32_t mode) { DrawMapView(mode != 0); };
    gMissionDataSeams.renderMapTexture = RenderMapTexture;
    gScreenTextSeams.activeCarBody = [] { return CarBody(gActiveCar); };
    gDeveloperViewSeams.groundVehicleDefCount = [] { return gCarDefCount; };
    gDeveloperViewSeams.carCount = [] { return gCarInstanceCount; };
    gDeveloperViewSeams.carCapacity = [] { return gCarInstanceCapacity; };
    // Any negative index, any index at or past the live car count, or a missing instance array
    // yields null instead of a read outside the array.
    gDeveloperViewSeams.carBody = [](int32_t i) -> const void* {
        return gCarInstances && i >= 0 && i < gCarInstanceCount ? CarBody(&gCarInstances[i]) : nullptr;
    };
    gDeveloperViewSeams.shipDefCount = [] { return gShipDefCount; };
    gDeveloperViewSeams.shipCount = [] { return gShipInstanceCount; };
    gDeveloperViewSeams.shipCapacity = [] { return gShipInstanceCapacity; };
    gDeveloperViewSeams.shipBody = [](int32_t i) -> const void* {
        // A valid index still yields null when the ship has no body wrapper. Otherwise the inner
        // rigid body is returned.
        const ShipInstance* ship = gShipInstances && i >= 0 && i < gShipInstanceCount ? &gShipInstances[i] : nullptr;
        return ship && ship->body ? ship->body->body : nullptr;
    };
    // False when there is no active car, so gActiveCar is never dereferenced while null.
    gScreenTextSeams.activeCarWrecked = [] { return gActiveCar && gActiveCar->wrecked; };
    gFrameRendererSeams.developerViews = RunDeveloperViews;
    gFrameRendererSeams.developerOverlay = DrawDeveloperOverlay;
    gFrameRendererSeams.updateEditorPicking = UpdateEditorPicking;
    gDeveloperViewSeams.mapEditorOn = [] { return gMapEditorState.placing != 0; };
    gDeveloperViewSeams.updateObjectPlacement = UpdateObjectPlacement;
    gDeveloperViewSeams.clearPlacementDrag = ClearPlacementDrag;
    // Fills the helicopter's entries in the same gFrameRendererSeams struct, including the
    // cockpit-view query, the screen fade and the reset ring.
    InstallHelicopterDrawSeams();
    // The fires and the wreck, and what the crash asks of the missions.
    gFrameRendererSeams.updateBurningGround = UpdateBurningGround;
    gFrameRendererSeams.projectFireLights = ProjectFireLights;
    // Finds the game object behind the bullet body through its user-pointer record. Only a record
    // of the physic-object kind becomes the watched object. A null target, a missing record or any
    // other kind scans with null. The five contact bytes are passed as five separate pointers into
    // the array.
    gCrashHooks.scanVehicleContacts = [](VehicleInstance* heli, btRigidBody* target, uint8_t contacts[5]) {
        VEK_PhysicObject* watched = nullptr;
        if (target)
            if (auto* record = static_cast<VEK_BodyUserRecord*>(target->getUserPointer()))
                if (record->kind == VEK_BODY_KIND_PHYSIC_OBJECT)
                    watched = static_cast<VEK_PhysicObject*>(record->owner);
        return ScanVehicleContacts(heli, watched, &contacts[0], &contacts[1], &contacts[2], &contacts[3],
                                   &contacts[4]);
    };
    gCrashHooks.killPlayerToRagdoll = KillPlayerToRagdoll;
    // The domain installers below only assign pointers, so each hook they write is usable once
    // InstallFrameSeams returns.
    InstallFlightSeams();
    gCrashHooks.levelHasTimedEvents = [] { return gLevelHasTimedEvents != 0; };
    InstallActorSeams();
    InstallVehicleAndActorDrawSeams();
    InstallMissionRunSeams();
    InstallMissionActorSeams();
    InstallAircraftSeams();
    InstallPreflightPageSeams();
    gScreenTextSeams.pickAmbientSpawn = PickAmbientSpawn;
    gScreenTextSeams.restartMissionVoice = RestartMissionVoice;
    // The opening camera is ended with gScreenTexture2 as its argument.
    gScreenTextSeams.endOpeningCamera = [] { EndOpeningCamera(gScreenTexture2); };
}

void InstallMissionActorSeams()
{
    // The carriers hold the person from the lift onto the stretcher until aboard.
    gProgramRunnerSeams.stretcherCarried = [] { return gMission.landingState >= 4; };
}

// Ships, cars, people and actors in every pass, their lamps and light
// points, the foam behind ships and the developer's markers.
void InstallVehicleAndActorDrawSeams()
{
    // Short alias, so every assignment below writes into the global seam struct itself.
    FrameRendererSeams& s = gFrameRendererSeams;
    s.drawShips = [](uint8_t mirror, float shadow, uint8_t refr) { DrawShips(mirror, shadow, refr); };
    s.drawActors = [](uint8_t mirror, uint8_t refr) { DrawActors(mirror, refr); };
    s.drawCars = [](uint8_t mirror, float shadow, uint8_t b4r, uint8_t refr) { DrawCars(mirror, shadow, b4r, refr); };
    s.drawCarsRaysPass = DrawCarsRaysPass;
    s.drawShipsRaysPass = DrawShipsRaysPass;
    s.drawActorsGeometry = DrawActorsGeometry;
    s.drawWaterDecals = DrawWaterDecals;
    s.projectCarsToScreen = ProjectCarsToScreen;
    s.projectPlacedObjectLights = ProjectPlacedObjectLights;
    s.projectProgramLights = ProjectProgramLights;
    // Projects the active helicopter's flare-joint lights only when it has a main rotor hinge and
    // a hull body. Without them the hook does nothing for that frame.
    s.projectActiveHeliLights = [] {
        VehicleInstance* heli = gActiveHeli;
        if (heli && heli->mainRotorHinge && heli->hullBody)
            ProjectObjectLights(&heli->flareJoints, &heli->hullModel, heli->hullBody->body);
    };
    gDrawShipNormalsSeam = DrawShipHullNormals;
    gDrawActorsNormalPassSeam = DrawActorsNormalPass;
    gDrawCarsNormalsSeam = DrawCarsNormals;
    gDrawShipsNormalsSeam = DrawShipsNormals;
    gDrawPlayerModelHook = DrawPlayerModel;
    gDrawPlayerModelGeometryHook = DrawPlayerModelGeometry;
    gDrawPlayerModelShadedHook = DrawPlayerModelShaded;
    // An index outside 0 up to the live car count, or a missing array, draws nothing. The four
    // floats pass through unchanged.
    gDrawCarHook = [](int32_t i, float a, float b, float c, float d) {
        if (gCarInstances && i >= 0 && i < gCarInstanceCount)
            DrawCar(&gCarInstances[i], a, b, c, d);
    };
    // The fifth float is accepted to match the hook's signature, but DrawShip receives only the
    // first three.
    gDrawShipHook = [](int32_t i, float a, float b, float c, float) {
        if (gShipInstances && i >= 0 && i < gShipInstanceCount)
            DrawShip(&gShipInstances[i], a, b, c);
    };
    gCarPositionsHook = CarBodyPositions;
    gProgramRunnerSeams.updateMissionPersonModel = UpdateMissionPersonModel;
    gDeveloperViewSeams.drawProgramMarkers = DrawProgramMarkers;
    // The index must be below both the loaded event count and EVENT_CAPACITY. An index past either
    // bound draws nothing.
    gDeveloperViewSeams.drawKeyMarker = [](int32_t event) {
        if (event >= 0 && event < gEventCount && event < EVENT_CAPACITY)
            DrawKeyMarker(&gEvents[event]);
    };
}

namespace {

// The hooked target's building body and its model's "#strength": what a
// slam of the hanging object is measured against.
bool CrashTarget(btRigidBody** body, float* strength)
{
    const int32_t i = CurrentTargetObject();
    if (!IsBuildingIndex(i) || !gBuildingBodies[i].body)
        return false;
    const int32_t model = gBuildings[i].modelIndex;
    *body = gBuildingBodies[i].body;
    *strength = model >= 0 && model < BUILDING_MODEL_COUNT ? gBuildingModelInfos[model].strength : 0.0f;
    return true;
}

}  // namespace

// The running mission: its logic, overlay and events from the frame, the
// rescue from the program driver, and the failures the vehicles report.
void InstallMissionRunSeams()
{
    gMissionDataSeams.runMissionLogic = RunMissionLogic;
    // A mission that was already running when these seams were installed, but had no logic
    // function, gets RunMissionLogic. A logic function already set is kept.
    if (gMission.active && !gMission.logic)
        gMission.logic = RunMissionLogic;
    gScreenTextSeams.updateMissionOverlay = UpdateMissionOverlay;
    gScreenTextSeams.updateEvents = UpdateEvents;
    gFrameRendererSeams.missionActive = [] { return gMission.active != 0; };
    gProgramRunnerSeams.updateRescue = UpdateRescue;
    gRopeRescueSeam = UpdateRopeRescue;
    gMissionActorSeams.advanceMissionPart = AdvanceMissionPart;
    gCrashHooks.triggerMissionFail = TriggerMissionFail;
    gCrashHooks.missionFailed = [] { return gMission.failed != 0; };
    gCrashHooks.helicopterWrecked = FailMissionHelicopterWrecked;
    gCrashHooks.crashTarget = CrashTarget;
    gPlayerSeams.triggerMissionFail = TriggerMissionFail;
    gFrameRendererSeams.drawRescueHud = DrawHoistAndRescueGuides;
    gFrameRendererSeams.drawMissionMarkers = DrawMissionMarkers;
    gFrameRendererSeams.drawHoistRope = DrawMissionDebugSpheres;
    gScreenTextSeams.drawPointTimeProgress = DrawPointTimeProgress;
    gScreenTextSeams.drawMissionTimeLeft = DrawMissionTimeLeft;
    gDeveloperViewSeams.drawMissionClocks = DrawMissionClocks;
    gScreenTextSeams.drawDirectionIndicators = DrawDirectionIndicators;
    // This screen-text entry ignores its flags argument; DrawMissionText gets only the text and
    // the timer.
    gScreenTextSeams.drawMissionText = [](const char* text, float timer, int32_t) { DrawMissionText(text, timer); };
    // Looks up gScreenTextSeams.drawMissionText on every call, so a later replacement of that
    // entry is used. While it is null, nothing is drawn.
    gMissionRunSeams.drawMissionText = [](const char* text, float timer, int32_t flags) {
        if (gScreenTextSeams.drawMissionText)
            gScreenTextSeams.drawMissionText(text, timer, flags);
    };
}

void InstallAircraftSeams()
{
    gReloadLevelAircraftHook = ReloadLevelAircraft;
    gResetAircraftIndexHook = [] { gAircraftIndex = 0; };
    gResetAircraftChoiceHook = ResetAircraftChoice;
    gFrameRendererSeams.aircraftMode = [] { return gAircraftMode != 0; };
    // The single aircraft is drawn with four zero floats.
    gFrameRendererSeams.drawAircraft = [] { DrawAircraft(&gAircraft, 0.0f, 0.0f, 0.0f, 0.0f); };
    // One static function shared by the HUD, screen-text and developer-view seams below. It
    // returns null while the aircraft has no body wrapper.
    static btRigidBody* (*const body)() = [] { return gAircraft.body ? gAircraft.body->body : nullptr; };
    gHudSeams.aircraftBody = body;
    gHudSeams.aircraftThrottle = [] { return gAircraft.throttle; };
    gHudSeams.aircraftEngineOn = [] { return gAircraft.engineOn != 0; };
    gHudSeams.aircraftBraking = [] { return gAircraft.braking != 0; };
    gScreenTextSeams.aircraftBody = body;
    gScreenTextSeams.aircraftCrashed = [] { return gAircraft.wrecked != 0; };
    // Writes the transform's elements 12, 13 and 14 (the body's position) into out. With no body
    // it returns false and leaves out untouched.
    gDeveloperViewSeams.aircraftPosition = [](float out[3]) {
        btRigidBody* b = body();
        if (!b)
            return false;
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, b);
        out[0] = m[12];
        out[1] = m[13];
        out[2] = m[14];
        return true;
    };
    gProgramRunnerSeams.controlledAircraft = [](float sphere[4]) {
        // Only answers in aircraft mode while the player is not on foot. The sphere is the body's
        // position plus the model's bound radius as its fourth value.
        btRigidBody* b = gAircraftMode && !gPlayerOnFoot ? body() : nullptr;
        if (!b)
            return false;
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, b);
        sphere[0] = m[12];
        sphere[1] = m[13];
        sphere[2] = m[14];
        sphere[3] = gAircraft.model.boundRadius;
        return true;
    };
    gMissionActorSeams.aircraftExitTransform = [](VEK_Matrix* out) { return AircraftExitTransform(&gAircraft, out); };
}

// The program actors: loaded with the level, buoys cleared with the trees,
// struck people falling, and seated passengers drawn with their models.
void InstallActorSeams()
{
    gLoadProgramsAndWalkersHook = [] {
        LoadPrograms();
        LoadWalkers();
    };
    // The program set is tagged with the current mission number, so the runner knows which
    // mission's programs are loaded.
    gRecordProgramSetHook = [] { gProgramSetNumber = gMission.missionNumber; };
    gClearBuoyBodiesHook = ClearBuoyBodies;
    gProgramRunnerSeams.editorPointHook = UpdateProgramEditorKeys;
    gFillPointListHook = FillPointList;
    gFillProgramListHook = FillProgramList;
    gRagdollStruckPersonSeam = RagdollStruckActor;
    // Any actor index outside both the loaded count and PROGRAM_ACTOR_CAPACITY gives null rather
    // than a model pointer.
    gActorModelHook = [](int32_t actor) -> VEK_Ms3d_model* {
        return actor >= 0 && actor < gProgramActorCount && actor < PROGRAM_ACTOR_CAPACITY
                   ? &gProgramActors[actor].person.model
                   : nullptr;
    };
    InstallActorListLoaders();
}

// What the flying helicopter and the game camera ask of the other domains.
void InstallFlightSeams()
{
    HeliUpdateSeams& h = gHeliUpdateSeams;
    h.isPartCodeActive = IsPartCodeActive;
    // Pushes a HUD message only when GameText returns text for that line. A null result pushes
    // nothing.
    h.pushHudGameText = [](int32_t line) {
        if (const char* text = GameText(line))
            PushHudMessage(text);
    };
    h.contactTests = TestVehicleContacts;
    h.dents = DentVehicleWreck;
    h.burnGroundUnderWreck = IgniteGroundUnderWreck;
    h.objectBelowAndLava = TestVehicleLava;
    h.tearOffDoor = TearOffVehicleDoor;
    h.createRopeChain = CreateRopeChain;
    CameraSeams& c = gCameraSeams;
    c.shakeOffset = [](float offset[3]) {
        // No offset is reported while the shake is zero or negative, and offset is then left as
        // the caller passed it.
        if (gCameraShake <= 0.0f)
            return false;
        for (int i = 0; i < 3; i++)
            offset[i] = gCameraShakeOffset[i];
        return true;
    };
    c.playerRagdoll = [] { return gPlayerRagdoll != nullptr; };
    c.playerViewMatrix = [](VEK_Matrix* m, float euler[3]) {
        VEK_Vec4 angles = {0, 0, 0, 0};
        // Needs both the player body and the ragdoll; otherwise it returns false and leaves m
        // untouched. m is reset to identity and the angles start at zero before
        // GetPlayerViewMatrix fills them.
        if (!gPlayerBody || !gPlayerRagdoll)
            return false;
        *m = VEK_SetMatrixIdentity();
        GetPlayerViewMatrix(m, &angles);
        euler[0] = angles.x;
        euler[1] = angles.y;
        euler[2] = angles.z;
        return true;
    };
    c.walkBob = [](float* roll, float* drop) {
        *roll = gWalkBobRoll;
        *drop = gWalkBobDrop;
    };
    c.cameraBoxChecked = IsCameraBoxChecked;
}

void InstallHelicopterDrawSeams()
{
    FrameRendererSeams& s = gFrameRendererSeams;
    s.drawVehicles = [](uint8_t mirror, float shadow, uint8_t b4r, uint8_t refr) {
        DrawVehicles(mirror, shadow, b4r, refr);
    };
    s.drawNearestVehicle = [](uint8_t mirror, float shadow, uint8_t b4r, uint8_t refr) {
        DrawNearestVehicle(mirror, shadow, b4r, refr);
    };
    s.drawVehiclesRaysPass = DrawVehiclesRaysPass;
    s.drawVehiclesGeometry = DrawVehiclesGeometry;
    s.findNearestVehicle = FindNearestVehicle;
    s.enableSearchlightLight = EnableSearchlightLight;
    s.drawSearchlightCone = DrawSearchlightCone;
    s.updateWaterDecals = UpdateWaterDecals;
    s.drawResetRing = DrawResetRing;
    s.drawScreenFade = DrawScreenFade;
    gDrawVehiclesNormalsSeam = DrawVehiclesNormals;
    gDrawVehicleGlassMasksSeam = DrawVehicleGlassMasks;
    // The cockpit view holds for player mode 2 or higher, and only while the player is not on
    // foot.
    gFrameRendererSeams.cockpitView = [] { return gPlayerMode >= 2 && !gPlayerOnFoot; };
}
