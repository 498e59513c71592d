/*
 * Sets a mission into its level and takes it back out. SetupMissionWorld applies the weather keys,
 * lights the current part's pole fires and places the created objects as new entries at the end of
 * gBuildings. It then remaps targets from created-object numbers to those placements, steps
 * physics, lights forced fires and applies model replacements. ClearMissionWorld undoes this: it
 * pops exactly gMission.placedObjectCount entries off the end of gBuildings and restores only the
 * replacements marked replaced, so both must stay in step with what the set-up did.
 */
#include "mission_world.h"

#include "bucket_rope.h"
#include "building_models.h"
#include "fire_dousing.h"
#include "game_clock.h"
#include "mission_block.h"
#include "mission_seams.h"
#include "placed_buildings.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "vek_physics.h"
#include "weather_state.h"
#include "wind.h"

#include <cstring>

namespace {

// A key above -1 is set and wins; -1 or lower means unset. Key -1 with drawn 0.4 gives 0.4, and
// key 0.7 gives 0.7.
float KeyOr(float key, float drawn) { return key > -1.0f ? key : drawn; }

// The mass of model m for a body: above 0 it is kept in the slot, else static.
float SlotMass(int32_t i, int32_t m)
{
    // Only a positive mass is stored in the slot; PlaceCreatedObject clears the slot before
    // calling this.
    const float mass = gBuildingModelInfos[m].mass;
    if (mass > 0.0f) {
        gBuildingBodyInfos[i].mass = mass;
        return mass;
    }
    return 0.0f;
}

void RebuildBody(int32_t i, int32_t m)
{
    // The old body goes first so that CreateBuildingBody builds one in the same slot for the new
    // model's shape and mass.
    ReleaseBuildingBody(i);
    CreateBuildingBody(i, SlotMass(i, m));
}

}  // namespace

void MissionPhysicsStep()
{
    // Without a physics world the step is skipped, so set-up and clear-up still run when there is
    // none.
    if (VEK_PHYSICS_WORLD)
        VEK_PHYSICS_WORLD->stepSimulation(0.1f, 1, 1.0f / 60.0f);
}

void LightPoleFires(const MissionPart* part)
{
    bool any = false;
    // poleFires holds column, row pairs; a null list lights nothing.
    for (int32_t k = 0; part->poleFires && k < part->poleFireCount; ++k) {
        const int32_t c = part->poleFires[2 * k], r = part->poleFires[2 * k + 1];
        // Cells outside the grid, or a missing grid, are skipped instead of stopping the loop.
        if (!gTerrain.cells || c < 0 || r < 0 || c >= gTerrain.columns || r >= gTerrain.rows)
            continue;
        TerrainCell& cell = gTerrain.cells[c][r];
        // Only a tree that is not yet burning is lit, so calling this again lights nothing new.
        if (cell.hasTree && !cell.burning) {
            cell.burning = 1;
            any = true;
        }
    }
    // The global flag is raised only when at least one cell was newly lit.
    if (any)
        gAnyCellBurning = 1;
}

void LightForcedFires()
{
    if (gMission.forcedFireCount == 0)
        return;
    MissionPhysicsStep();
    // Never reads past MISSION_OBJECT_CAPACITY entries, whatever the count says.
    for (int32_t k = 0; k < gMission.forcedFireCount && k < MISSION_OBJECT_CAPACITY; ++k)
        AddTerrainFire(gMission.forcedFires[k][0], gMission.forcedFires[k][1], 1);
    // The spread clock restarts at the present game time, cut to whole milliseconds in an int32_t.
    gFireLastSpreadMs = (int32_t)gGameTimeMs;
}

void UseMissionWeather()
{
    gRainAmount = KeyOr(gMission.rainKey, gMission.rainDrawn);
    gCloudiness = KeyOr(gMission.cloudsKey, gMission.cloudsDrawn);
    gStartPoint[0] = KeyOr(gMission.timeOfDayKey, gMission.timeOfDayDrawn);
    gWind.strength = KeyOr(gMission.windKey, gMission.windDrawn);
}

namespace {

// Appends the placement of created object o; its index, or -1 when it is not placed.
int32_t PlaceCreatedObject(const CreatedObject& o)
{
    // Only kind 1 objects with a usable model are placed, and none once gBuildings is full; the
    // caller records -1 for each of these.
    if (o.kind != 1 || !IsUsableBuildingModel(o.model) || gBuildingCount >= BUILDING_CAPACITY)
        return -1;
    // Degrees to radians, so 90 degrees becomes about 1.5708.
    const float d = 0.017453292f;
    VEK_Matrix m = VEK_SetMatrixIdentity();
    // The translation goes in first; the three rotations are then multiplied onto it: Y from
    // rotation[0], Z from rotation[1], X from rotation[2].
    m.m[12] = o.position[0];
    m.m[13] = o.position[1];
    m.m[14] = o.position[2];
    VEK_Matrix r = VEK_MakeRotationY(o.rotation[0] * d);
    m = VEK_MultiplyMatrices(&r, &m);
    r = VEK_MakeRotationZ(o.rotation[1] * d);
    m = VEK_MultiplyMatrices(&r, &m);
    r = VEK_MakeRotationX(o.rotation[2] * d);
    m = VEK_MultiplyMatrices(&r, &m);

    const int32_t i = gBuildingCount;
    gBuildings[i].modelIndex = o.model;
    memcpy(gBuildings[i].matrix, m.m, sizeof m.m);
    BuildingPlacementInfo& p = gBuildingPlacementInfos[i];
    p.inUse = 1;
    BuildingBodyInfo& slot = gBuildingBodyInfos[i];
    // The slot is cleared before SlotMass so that a static model leaves mass 0, not whatever an
    // earlier placement in this slot held.
    slot.mass = 0.0f;
    slot.shapeTag = -1;
    const float mass = SlotMass(i, o.model);
    // Only static placements get a ground position and grid cell. With x 25 and cellSizeX 10 the
    // column is 2; a zero cell size gives cell 0.
    if (mass <= 0.0f) {
        p.x = o.position[0];
        p.z = o.position[2];
        p.column = gTerrain.cellSizeX > 0 ? (int32_t)(p.x / gTerrain.cellSizeX) : 0;
        p.row = gTerrain.cellSizeZ > 0 ? (int32_t)(p.z / gTerrain.cellSizeZ) : 0;
    }
    CreateBuildingBody(i, mass);
    // The count grows only after the body exists, and the new entry is always the last of
    // gBuildings, which RemoveMissionObjects relies on.
    gBuildingCount = i + 1;
    return i;
}

}  // namespace

bool IsUsableBuildingModel(int32_t m)
{
    return m >= 0 && m < BUILDING_MODEL_LIMIT && gBuildingModels[m].vertexCount > 0;
}

void SetupMissionWorld()
{
    gMission.ropePerson = nullptr;
    UseMissionWeather();

    const MissionPart* current = CurrentMissionPart();
    if (current) {
        LightPoleFires(current);
        SetRopeLength(current->partRopeLength);
    }

    // This counts only successful placements, which is exactly how many entries
    // RemoveMissionObjects later pops.
    gMission.placedObjectCount = 0;
    for (int32_t k = 0; k < gMission.createdObjectCount; ++k) {
        gMission.placedObjects[k] = PlaceCreatedObject(gMission.createdObjects[k]);
        if (gMission.placedObjects[k] >= 0)
            ++gMission.placedObjectCount;
    }
    // Targets name created objects by their number: they now name the
    // placement made for it, or none when the object was not placed.
    for (int32_t p = 0; p < gMission.partCount && gMission.parts; ++p) {
        MissionPart& part = gMission.parts[p];
        for (int32_t t = 0; t < part.targetCount; ++t) {
            MissionTarget& target = part.targets[t];
            const int32_t k = target.objectIndex;
            if (k >= 0)
                target.objectIndex = k < gMission.createdObjectCount ? gMission.placedObjects[k] : -1;
            // A point height of exactly -1 asks for the terrain height at its x, z.
            if (target.point.y == -1.0f)
                target.point.y = GetTerrainHeight(target.point.x, target.point.z);
        }
    }

    // Bodies settle once before any fires are lit; LightForcedFires steps again when it has fires.
    MissionPhysicsStep();
    LightForcedFires();
    for (int32_t k = 0; k < gMission.replacementCount; ++k)
        ReplaceObject(&gMission.replacements[k]);
    // A zero interval leaves the spread interval as it was, and nothing is set while the seam is
    // unset.
    if (gMission.fireTimeStepMs != 0 && gMissionDataSeams.setFireSpreadInterval)
        gMissionDataSeams.setFireSpreadInterval(gMission.fireTimeStepMs);
    if (current)
        FindRopeGroup(current->ropeKind);
    // The mission is marked active only after every step above has run.
    gMission.active = 1;
}

void RemoveMissionObjects()
{
    // Only the placements the set-up made go: a mission that was read but
    // not set up, or whose objects were not placed, leaves the level's own.
    for (int32_t k = 0; k < gMission.placedObjectCount && gBuildingCount > 0; ++k) {
        const int32_t i = gBuildingCount - 1;
        gBuildingPlacementInfos[i].inUse = 0;
        ReleaseBuildingBody(i);
        gBuildingCount = i;
    }
    gMission.placedObjectCount = 0;
    gMission.createdObjectCount = 0;
}

void ClearMissionWorld()
{
    FreeMissionParts();
    // Removal and its physics step happen only when the mission created objects.
    if (gMission.createdObjectCount != 0) {
        RemoveMissionObjects();
        MissionPhysicsStep();
    }
    if (gMission.replacementCount != 0) {
        // Only replacements in force are restored; the count is zeroed either way.
        for (int32_t k = 0; k < gMission.replacementCount; ++k)
            if (gMission.replacements[k].replaced)
                RestoreReplacedObject(&gMission.replacements[k]);
        gMission.replacementCount = 0;
        MissionPhysicsStep();
    }
    gMission.active = 0;
    gMission.endPointReached = 0;
    // Every mission person is deactivated, hidden and left with move mode 0.
    for (MissionPerson& p : gMissionPeople) {
        p.active = p.visible = p.zombie = 0;
        p.moveMode = 0;
    }
}

void ReplaceObject(ObjectReplacement* r)
{
    const int32_t i = r->objectIndex;
    // A skip because the model is already in place leaves replaced unset, so RestoreReplacedObject
    // does nothing for it later.
    if (!IsBuildingIndex(i) || !IsUsableBuildingModel(r->model) || gBuildings[i].modelIndex == r->model)
        return;
    r->replaced = 1;
    // The current model is saved so that RestoreReplacedObject can put it back.
    r->savedModel = gBuildings[i].modelIndex;
    gBuildings[i].modelIndex = r->model;
    RebuildBody(i, r->model);
}

void RestoreReplacedObject(ObjectReplacement* r)
{
    const int32_t i = r->objectIndex;
    // If the saved model is no longer usable, the replacement stays marked as replaced.
    if (!r->replaced || !IsBuildingIndex(i) || !IsUsableBuildingModel(r->savedModel))
        return;
    r->replaced = 0;
    gBuildings[i].modelIndex = r->savedModel;
    RebuildBody(i, r->savedModel);
}

float BlendMissionClouds(float a, float b)
{
    // The weight is the mission's key when it is set, else the live cloudiness.
    return LerpClamped(a, b, gMission.cloudsKey <= -1.0f ? gCloudiness : gMission.cloudsKey);
}

float BlendMissionRain(float a, float b)
{
    return LerpClamped(a, b, gMission.rainKey <= -1.0f ? gRainAmount : gMission.rainKey);
}
