/*
 * Puts the loaded mission back at its start. StartMission drops the landing actor, the controlled
 * vehicles and any door use, resets the camera, the terrain fires, the vehicles and the movable
 * placed objects, then calls SetupMissionParts. That call rebuilds the buoys, clears the decals
 * and object fires, resets the mission counters and every target and its people, and lights part
 * 0's fires. StartMission then places the camera and the walking player, restarts the clock and
 * the program actors, and resets events and actor timers. Each optional hook in gMissionRunSeams
 * runs only when it is set.
 */
#include "mission_run.h"

#include "active_vehicle.h"
#include "actor_record.h"
#include "actor_runner.h"
#include "buoys.h"
#include "camera_state.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "fire_dousing.h"
#include "frame_view.h"
#include "game_clock.h"
#include "heli_controls.h"
#include "heli_update.h"
#include "map_description.h"
#include "mission_block.h"
#include "mission_seams.h"
#include "mission_world.h"
#include "object_fires.h"
#include "placed_buildings.h"
#include "player_on_foot.h"
#include "bucket_rope.h"
#include "buildings.h"
#include "ship_instance.h"
#include "heli_sounds.h"
#include "sound_list.h"
#include "terrain_grid.h"
#include "text_tables.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "water_decals.h"
#include "water_particles.h"
#include "world_events.h"
#include "vek_flight_model.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_ragdoll.h"
#include "vek_sound.h"
#include "vek_utils.h"

// Zero-initialised, so every hook is null and skipped until the game fills it in.
MissionRunSeams gMissionRunSeams = {};

namespace {

// -1 in each door-use index means nothing is being used through a door. StartMission calls this
// before the resets and again after them.
void NoDoorInUse()
{
    gDoorUseDoor = gDoorUseHeli = gDoorUseCar = gDoorUseShip = -1;
}

// The landing sequence added one program actor at the end: it goes.
void RemoveLandingActor()
{
    // The landing state is cleared even when there is no actor left to remove.
    gMission.landingState = 0;
    if (gProgramActorCount <= 0)
        return;
    ProgramActor& a = gProgramActors[gProgramActorCount - 1];
    ReleaseProgramActor(&a);
    // The actor is hidden and the count lowered, so loops bounded by gProgramActorCount no longer
    // reach it.
    a.person.visible = 0;
    --gProgramActorCount;
}

void PutOutTerrain()
{
    // With no cell grid neither loop runs, but the global burning flag below is still cleared.
    for (int32_t c = 0; gTerrain.cells && c < gTerrain.columns; ++c)
        for (int32_t r = 0; r < gTerrain.rows; ++r)
            gTerrain.cells[c][r].burning = 0;
    gAnyCellBurning = 0;
}

// Every movable placed object back at its slot's matrix, at rest.
void ResetPlacedObjects()
{
    for (int32_t i = 0; i < gBuildingCount && i < BUILDING_CAPACITY; ++i) {
        btRigidBody* body = gBuildingBodies[i].body;
        // Slots with no body, or with a mass of 0 or less (static bodies), are left where they
        // are.
        if (!body || gBuildingBodyInfos[i].mass <= 0.0f)
            continue;
        VEK_Matrix m;
        // The slot's stored 16-float matrix is the pose the object goes back to.
        for (int k = 0; k < 16; ++k)
            m.m[k] = gBuildings[i].matrix[k];
        VEK_SetBodyTransform(body, m);
        // Both velocities are zeroed so the object does not carry its old motion into the new run.
        VEK_SetBodyLinearVelocity(body, 0.0f, 0.0f, 0.0f);
        VEK_SetBodyAngularVelocity(body, 0.0f, 0.0f, 0.0f);
    }
}

enum { SOUND_RADIO_BACKGROUND = 29 };

void SilenceFlightSounds()
{
    // The two engine loops are muted, while the one-shot sounds listed below are stopped.
    VEK_SetSoundVolume(&gSoundEffects[SOUND_ENGINE], 0.0f);
    VEK_SetSoundVolume(&gSoundEffects[SOUND_ENGINE_LOW], 0.0f);
    const int32_t stopped[] = {SOUND_ENGINE_START, SOUND_ENGINE_STOP, SOUND_ENGINE_START_LOW, SOUND_ENGINE_STOP_LOW,
                               SOUND_FIRE, SOUND_RADIO_BACKGROUND};
    for (int32_t slot : stopped)
        VEK_StopSound(&gSoundEffects[slot]);
}

void ResetWalkingPlayer()
{
    // The old ragdoll goes before the body is placed at the start matrix.
    DestroyPlayerRagdoll();
    PlacePlayerBody(gPlayerStartMatrix);
    gPlayerOnFoot = 1;
}

// A program actor back at the start of its program.
void RestartProgramActor(ProgramActor* a)
{
    a->vanishAtGoal = 0;
    a->gotoActive = 0;
    a->finished = 0;
    a->linkedHeli = a->linkedCar = a->linkedShip = -1;
    a->linkedDoor = -1;
    a->reverseDirection = 0;
    a->currentPoint = 0;
    const ProgramPoint& p0 = a->points[0];
    a->person.x = p0.position[0];
    a->person.z = p0.position[2];
    // An out-of-range link on point 0 falls back to 0, so the actor's goal becomes its own start.
    // For example, next 3 targets point 3, and next -1 targets point 0.
    a->targetPoint = p0.next >= 0 && p0.next < PROGRAM_POINT_CAPACITY ? p0.next : 0;
    const ProgramPoint& goal = a->points[a->targetPoint];
    for (int k = 0; k < 3; ++k)
        a->targetPosition[k] = goal.position[k];
    a->timerStart = 0;
    a->timerDuration = 0;
    if (a->ragdoll) {
        VEK_DestroyRagdoll(a->ragdoll);
        delete a->ragdoll;
        a->ragdoll = nullptr;
    }
    const int32_t clip = p0.run ? a->person.runAnimation : a->person.walkAnimation;
    a->person.animation = -1;  // a clip already playing starts again
    SetPersonAnimation(&a->person, clip);
    // The action switch is restored from the program's own action value.
    a->actionActive = a->action;
}

// The placed people of one target of part p, from that part's own option records.
void PlaceTargetPeople(const MissionTarget& t)
{
    // A target with no option records places nobody.
    for (int32_t i = 0; t.options && i < t.actorCount; ++i) {
        const TargetActorOptions& o = t.options[i];
        // An entry naming a person outside the people array is skipped.
        if (o.person < 0 || o.person >= MISSION_PEOPLE_CAPACITY)
            continue;
        MissionPerson& p = gMissionPeople[o.person];
        p.active = p.visible = 1;
        p.released = p.marked = 0;
        p.stopMove = o.stopMove;
        p.zombie = o.zombie;
        p.flareHelp = o.flareHelp;
        p.x = o.position.x;
        // A stored height of -1 means "on the ground": the terrain height at x, z is used instead.
        p.y = o.position.y == -1.0f ? GetTerrainHeight(o.position.x, o.position.z) : o.position.y;
        p.z = o.position.z;
        // Each person's call timer starts at a random 2500 to 7500 ms, so the people do not call
        // at the same moment.
        p.callTimerMs = VEK_RandomInt(2500, 7500);
        p.callTimerDone = 0;
        p.spawnMs = gGameTimeMs;
        p.struck = 0;
        SetPersonAnimation(&p, o.animation);
    }
}

}  // namespace

void SetupMissionParts()
{
    // Every buoy body is destroyed and freed, then the list is emptied, so the CreateBuoyBody
    // calls below start from nothing.
    for (VEK_PhysicObject* b : gBuoyBodies) {
        if (!b)
            continue;
        VEK_DestroyPhysicObject(b);
        delete b;
    }
    gBuoyBodies.clear();
    ClearWaterDecals();
    RemoveAllObjectFires();

    gMission.failed = 0;
    gMission.failReason = MISSION_FAIL_OTHER;
    gMission.currentPart = 0;
    // These are the same message-timer and pending values that a part restart uses.
    gMission.messageTimer = 100.0f;
    gMission.partStartPending = 1;
    gMission.partBackCount = 0;
    gMission.holding = 0;
    // Nothing reached or flown through in the flight thrown away counts.
    gMission.reachedTarget = -1;
    gMission.passedTargets = 0;
    gMission.passedPart = 0;

    if (gMission.parts) {
        // One physics step runs only when there is at least one replacement.
        if (gMission.replacementCount > 0) {
            for (int32_t k = 0; k < gMission.replacementCount && k < MISSION_OBJECT_CAPACITY; ++k)
                ReplaceObject(&gMission.replacements[k]);
            MissionPhysicsStep();
        }
        for (int32_t k = 0; k < gMission.buoyCount && k < MISSION_OBJECT_CAPACITY; ++k) {
            // The buoy's position goes into the translation column (elements 12 to 14) of an
            // identity matrix.
            VEK_Matrix m = VEK_SetMatrixIdentity();
            m.m[12] = gMission.buoys[k].x;
            m.m[13] = gMission.buoys[k].y;
            m.m[14] = gMission.buoys[k].z;
            CreateBuoyBody(m, -2.5f);
        }
        // The mission is switched on only when parts are loaded.
        gMission.active = 1;
        for (int32_t p = 0; p < gMission.partCount; ++p) {
            MissionPart& part = gMission.parts[p];
            part.carriedCount = 0;
            // The range loop covers the whole target array, not just targetCount.
            for (MissionTarget& t : part.targets) {
                t.done = 0;
                // A target with no explosion size keeps its earlier armed value.
                if (t.explosion.w > 0.0f)
                    t.explosionArmed = 1;
                // Every entry goes back to state 0, which the part advance counts as still
                // waiting.
                for (TargetActorEntry& e : t.entries)
                    e.state = 0;
                PlaceTargetPeople(t);
            }
        }
    }

    UseMissionWeather();

    // Fires, the spread interval and the rope group come from part 0; with no current part all of
    // them are skipped.
    if (const MissionPart* part = CurrentMissionPart()) {
        LightPoleFires(part);
        LightForcedFires();
        // The fire spread interval is sent only when the mission gives a nonzero step and the hook
        // is set.
        if (gMission.fireTimeStepMs != 0 && gMissionDataSeams.setFireSpreadInterval)
            gMissionDataSeams.setFireSpreadInterval(gMission.fireTimeStepMs);
        FindRopeGroup(part->ropeKind);
    }
}

void StartMission()
{
    if (gMissionRunSeams.invalidateRespawn)
        gMissionRunSeams.invalidateRespawn();
    if (gMission.landingState > 0)
        RemoveLandingActor();
    // The helicopter's textures are reloaded while it is still the controlled one, before
    // ClearControlledVehicles clears it.
    if (gVehicleInstances && gControlledHeli >= 0 && gControlledHeli < gVehicleInstanceCount)
        ReloadVehicleTextures(&gVehicleInstances[gControlledHeli], 1);
    ClearControlledVehicles();
    NoDoorInUse();

    // The fire spread clock restarts from now, so no spread is due at once.
    gFireLastSpreadMs = (int32_t)gGameTimeMs;
    gZoomView = 0;
    // The current and target field of view are set equal, so no zoom transition runs.
    gViewProjection.fieldOfView = gTargetFieldOfView = 60.0f;
    gCamera.heading = gMapPlayerStart[2];
    gCamera.pitch = 10.0f;

    PutOutTerrain();
    AddVehiclesPhysics();
    ResetCarsForMission();
    ResetShipsForMission();
    ResetPlacedObjects();
    // Part setup runs after the vehicles and placed objects are reset, so the replacements and
    // buoys are placed into a world that has already been reset.
    SetupMissionParts();
    SilenceFlightSounds();

    // A manual start gives x, z and heading. Otherwise the map's player start is used.
    if (gMission.manualStart) {
        gCamera.x = gMission.manualStartPos[0];
        gCamera.z = gMission.manualStartPos[1];
        gCamera.heading = gMission.manualStartPos[2];
    } else {
        gCamera.x = gMapPlayerStart[0];
        gCamera.z = gMapPlayerStart[1];
        gCamera.heading = gMapPlayerStart[2];
    }
    gCamera.pitch = 10.0f;
    gLookPitch = 10.0f;

    ClearHudMessages();
    gPlayerMode = 0;
    gCrashState = 0;
    // Door use is cleared again after the resets above.
    NoDoorInUse();
    gDoorUseAction = 0;
    ResetWalkingPlayer();

    ClearWaterParticles();
    if (gPlayerFlightModel)
        VEK_ClearFlightInputs(gPlayerFlightModel);
    gPaused = 0;
    if (gMissionRunSeams.restartGameClock)
        gMissionRunSeams.restartGameClock();
    if (gMissionRunSeams.resetFreeCameraLook)
        gMissionRunSeams.resetFreeCameraLook();

    // The programs are reloaded first, then each actor, up to the array capacity, is put back at
    // point 0.
    LoadMissionPrograms();
    for (int32_t i = 0; i < gProgramActorCount && i < PROGRAM_ACTOR_CAPACITY; ++i)
        RestartProgramActor(&gProgramActors[i]);
    ResetEvents();
    // The editor camera is reset only in developer mode, and only when the hook is set.
    if (gDevMode && gMissionRunSeams.resetEditorCamera)
        gMissionRunSeams.resetEditorCamera();
    RandomizeActorTimers();
    gCarResetHintTimer = 0.0f;
}
