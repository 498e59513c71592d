/*
 * Keeps the level's placed buildings: it loads and saves their model index and matrix, builds a
 * physics body for each, adds and removes them from the editor, and runs per-frame smoke and
 * animation. Four arrays run in parallel by building index, together with gLitBuildings, a list of
 * those indices. Any change that shifts indices must move all four arrays and rebuild the list.
 * ReadBuildings fills only gBuildings and the count; bodies exist only after CreateBuildingBodies
 * or AddBuilding. A building with a body is saved at that body's current transform.
 */
#include "placed_buildings.h"

#include "building_models.h"
#include "fast_math.h"
#include "log.h"
#include "map_editor.h"
#include "model_lists.h"
#include "terrain_grid.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "water_particles.h"
#include "world_extent.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

// Per-building editor data: clamped position, grid cell, inUse flag and camera distance.
BuildingPlacementInfo gBuildingPlacementInfos[BUILDING_CAPACITY];
BuildingBodyInfo gBuildingBodyInfos[BUILDING_CAPACITY];
// Indices of buildings whose model has lights. The list is stale after any index shift until
// RebuildLitBuildings runs.
std::vector<int32_t> gLitBuildings;

// ---- Seams: filled by the issues that build these services ------------------
// Test-panel issue: SetUndoButtonState (false).
static void DisableEditorUndo() {}

// True only when all n bytes arrived; a short read at end of file and a read error both count as
// failure.
static bool ReadExact(FILE* f, void* out, size_t n) { return fread(out, 1, n, f) == n; }

// Reads a uint32 count, then a uint32 model index and 16 floats for each building, 68 bytes per
// record. An over-capacity count or an out-of-range model index returns false with no buildings. A
// short file keeps the records before the cut and returns true. Records with a non-finite or
// out-of-world matrix are logged and skipped; for example, a count of 5 with one such record gives
// 4 buildings.
bool ReadBuildings(const char* path)
{
    // Cleared first, so every early return, including a missing file, leaves an empty level.
    gBuildingCount = 0;
    FILE* f = fopen(path, "rb");
    if (!f) {
        // No file is an empty level; anything else that stops the read is said.
        if (errno != ENOENT)
            LogFileFault(path, OpenFaultText(errno, path) + ", no buildings");
        return true;
    }
    uint32_t count = 0;
    bool ok = ReadExact(f, &count, 4);
    if (ok && count > BUILDING_CAPACITY) {
        LogFileFault(path, "too many buildings: " + std::to_string(count));
        ok = false;
    }
    int32_t kept = 0;
    // The loop ends as soon as ok goes false. Accepted records are packed from slot 0, so skipped
    // ones leave no gaps.
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint32_t model = 0;
        float matrix[16];
        if (!ReadExact(f, &model, 4) || !ReadExact(f, matrix, sizeof matrix)) {
            // The records read whole before the cut stand where they were saved.
            LogFileFault(path, "file ends inside building " + std::to_string(i) + ", " + std::to_string(kept) + " of " +
                                   std::to_string(count) + " buildings kept");
            break;
        } else if (model >= BUILDING_MODEL_LIMIT) {
            LogFileFault(path, "model index out of range: " + std::to_string(model));
            ok = false;
        } else if (!std::all_of(matrix, matrix + 16, [](float v) { return std::isfinite(v); })) {
            // The footprints turn the position into grid cells and the body
            // takes the whole matrix: neither has a meaning for NaN or infinity.
            LogFileFault(path, "matrix value not finite, building left out: " + std::to_string(i));
        } else if (!MatrixInWorld(matrix)) {
            LogFileFault(path, "building " + std::to_string(i) + " " + WorldMatrixFault(matrix) + ", left out");
        } else {
            gBuildings[kept].modelIndex = (int32_t)model;
            memcpy(gBuildings[kept].matrix, matrix, sizeof matrix);
            ++kept;
        }
    }
    fclose(f);
    // A rejected count or model index discards even the records already kept.
    gBuildingCount = ok ? kept : 0;
    return ok;
}

// Prefers the body's transform, so a building that physics has moved is saved where it stands. The
// 64 bytes are the 16-float matrix.
static void CurrentMatrix(int32_t i, float out[16])
{
    if (btRigidBody* body = gBuildingBodies[i].body) {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, body);
        memcpy(out, m.m, 64);
    } else {
        memcpy(out, gBuildings[i].matrix, 64);
    }
}

// Writes the layout ReadBuildings reads to path.tmp. It renames that file over path only after
// every write, the flush and the close succeed, so a failed save leaves the previous file whole.
bool SaveBuildingsTo(const char* path)
{
    const std::string temp = std::string(path) + ".tmp";
    FILE* f = fopen(temp.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok) {
        const uint32_t count = (uint32_t)gBuildingCount;
        ok = fwrite(&count, 4, 1, f) == 1;
        for (int32_t i = 0; ok && i < gBuildingCount; ++i) {
            const uint32_t model = (uint32_t)gBuildings[i].modelIndex;
            float matrix[16];
            CurrentMatrix(i, matrix);
            ok = fwrite(&model, 4, 1, f) == 1 && fwrite(matrix, 64, 1, f) == 1;
        }
        // ok is tested last, so the flush and close still run after a failed write and the handle
        // is always closed.
        ok = fflush(f) == 0 && ok;
        ok = fclose(f) == 0 && ok;
    }
    if (ok)
        ok = rename(temp.c_str(), path) == 0;
    if (!ok) {
        // The temporary file is removed on any failure, including a failed rename.
        unlink(temp.c_str());
        LogText("no bdgs.ini");
    }
    return ok;
}

bool SaveBuildings() { return SaveBuildingsTo("data/bdgs.ini"); }

void ReleaseBuildingBody(int32_t i)
{
    // Destroys the body in the physics world before freeing the wrapper. Both pointers are cleared
    // even for an empty slot, so repeated calls do nothing.
    if (gBuildingBodyInfos[i].object) {
        VEK_DestroyPhysicObject(gBuildingBodyInfos[i].object);
        delete gBuildingBodyInfos[i].object;
    }
    gBuildingBodyInfos[i].object = nullptr;
    gBuildingBodies[i].body = nullptr;
}

void DestroyBuildingBodies()
{
    // Walks every slot up to capacity, not just the current count.
    for (int32_t i = 0; i < BUILDING_CAPACITY; ++i)
        ReleaseBuildingBody(i);
}

// The body of building i from its model's settings; mass as given.
void CreateBuildingBody(int32_t i, float mass)
{
    const int32_t model = gBuildings[i].modelIndex;
    const BuildingModelInfo& info = gBuildingModelInfos[model];
    BuildingBodyInfo& slot = gBuildingBodyInfos[i];
    // Shape 6 is used when the model gives none, and shapeTag is then left as the caller set it;
    // both callers set it to -1 beforehand.
    int32_t shape = 6;
    if (info.collisionShape >= 0) {
        shape = info.collisionShape;
        slot.shapeTag = shape;
    }
    VEK_Matrix matrix;
    memcpy(matrix.m, gBuildings[i].matrix, 64);
    slot.object = VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &gBuildingModels[model], mass, shape, matrix);
    // A failed creation leaves the building without a body; the other functions here check for
    // that before using it.
    btRigidBody* body = slot.object ? slot.object->body : nullptr;
    gBuildingBodies[i].body = body;
    if (!body)
        return;
    // Starts at rest, so a body with mass carries no velocity from its creation.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    // The bit is ORed in so the flags set at creation stay; DropBuildingByRay's ray mask 0x404
    // includes this bit.
    if (model >= 170 && model <= 188)
        body->setCollisionFlags(body->getCollisionFlags() | 0x400);
    if (auto* record = (VEK_BodyUserRecord*)body->getUserPointer())
        record->drawClass = 0;
}

void RebuildLitBuildings()
{
    gLitBuildings.clear();
    for (int32_t i = 0; i < gBuildingCount; ++i)
        if (gBuildingModelInfos[gBuildings[i].modelIndex].lights.count > 0)
            gLitBuildings.push_back(i);
}

void CreateBuildingBodies()
{
    LogTextInt("buildings on level:", gBuildingCount);
    gLitBuildings.clear();
    for (int32_t i = 0; i < gBuildingCount; ++i) {
        const int32_t model = gBuildings[i].modelIndex;
        LogTextInt("adding physics for building:", model);
        const BuildingModelInfo& info = gBuildingModelInfos[model];
        BuildingBodyInfo& slot = gBuildingBodyInfos[i];
        // Mass and shapeTag are reset for each slot so values from an earlier level do not carry
        // over. A model without positive mass gives a static body of mass 0.
        slot.mass = 0;
        slot.shapeTag = -1;
        float mass = 0;
        if (info.mass > 0) {
            mass = info.mass;
            slot.mass = mass;
        }
        if (info.lights.count > 0)
            gLitBuildings.push_back(i);
        CreateBuildingBody(i, mass);
    }
}

int32_t AddBuilding(int32_t model)
{
    // New buildings always append at the current count. The return value is that slot, or -1 when
    // the array is full or the model is out of range.
    const int32_t i = gBuildingCount;
    if (i >= BUILDING_CAPACITY || model < 0 || model >= BUILDING_MODEL_LIMIT) {
        LogTextInt("building not added, model", model);
        return -1;
    }
    BuildingPlacementInfo& p = gBuildingPlacementInfos[i];
    p.inUse = 1;
    gBuildings[i].modelIndex = model;
    memcpy(gBuildings[i].matrix, gMapEditorState.placementMatrix, 64);
    const float* m = gBuildings[i].matrix;
    // The position is clamped into the terrain's extent before its cell is found. For example, a
    // cell size of 2 and 65 columns cap x at 128, so x 130.5 lands in column 64.
    p.x = std::min(std::max(m[12], 0.0f), gTerrain.cellSizeX * (gTerrain.columns - 1));
    p.y = std::max(m[13], 0.0f);
    p.z = std::min(std::max(m[14], 0.0f), gTerrain.cellSizeZ * (gTerrain.rows - 1));
    p.column = gTerrain.cellSizeX > 0 ? (int32_t)(p.x / gTerrain.cellSizeX) : 0;
    p.row = gTerrain.cellSizeZ > 0 ? (int32_t)(p.z / gTerrain.cellSizeZ) : 0;
    // The grid flag is set only when a terrain grid exists and the cell lies inside it.
    if (gTerrain.cells && p.column < gTerrain.columns && p.row < gTerrain.rows)
        gTerrain.cells[p.column][p.row].hasBuilding = 1;
    // Placed buildings are static for the rest of the run.
    gBuildingModelInfos[model].mass = 0;
    gBuildingBodyInfos[i].mass = 0;
    gBuildingBodyInfos[i].shapeTag = -1;
    // The model's mass was just zeroed for every building of that model, so DropBase and the smoke
    // pass also treat them as static.
    CreateBuildingBody(i, 0);
    if (gBuildingModelInfos[model].lights.count > 0)
        gLitBuildings.push_back(i);
    gBuildingCount = i + 1;
    return i;
}

void RemoveBuilding()
{
    const int32_t s = gMapEditorState.selectedBuilding;
    if (s < 0 || s >= gBuildingCount)
        return;
    ReleaseBuildingBody(s);
    // Every later building moves down one slot in all four arrays. Each source slot's pointers are
    // nulled after the copy, so no body is held by two slots and the last slot ends empty.
    for (int32_t j = s; j < gBuildingCount - 1; ++j) {
        gBuildings[j] = gBuildings[j + 1];
        gBuildingBodies[j] = gBuildingBodies[j + 1];
        gBuildingPlacementInfos[j] = gBuildingPlacementInfos[j + 1];
        gBuildingBodyInfos[j] = gBuildingBodyInfos[j + 1];
        gBuildingBodyInfos[j + 1].object = nullptr;
        gBuildingBodies[j + 1].body = nullptr;
    }
    gBuildingPlacementInfos[gBuildingCount - 1].inUse = 0;
    DisableEditorUndo();
    gMapEditorState.selectedBuilding = -1;
    --gBuildingCount;
    // The file is rewritten at once, and the lit list is rebuilt because every later index has
    // shifted.
    SaveBuildings();
    RebuildLitBuildings();
}

// Buildings whose model has mass are raised by the model's lowest Y so their bottom sits on the
// surface; static ones sit at their origin.
static float DropBase(int32_t i)
{
    const int32_t model = gBuildings[i].modelIndex;
    return gBuildingModelInfos[model].mass > 0 ? gBuildingModels[model].boundMin[1] : 0.0f;
}

void DropBuildingByRay(int32_t i)
{
    if (i < 0 || i >= gBuildingCount || !gBuildingBodies[i].body || !VEK_PHYSICS_WORLD)
        return;
    btRigidBody* body = gBuildingBodies[i].body;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    btVector3 hit;
    // Casts from 1 above to 1000 below the body's origin, skipping the body itself; no hit leaves
    // the building where it is. For example, a hit at y 12 with a model bottom of -3 gives y 15.
    // Any result below 0 is clamped to 0.
    const btVector3 from(m.m[12], m.m[13] + 1, m.m[14]), to(m.m[12], m.m[13] - 1000, m.m[14]);
    if (!VEK_CastRay(VEK_PHYSICS_WORLD, from, to, 0x404, body, &hit, nullptr))
        return;
    m.m[13] = std::max(hit.y() - DropBase(i), 0.0f);
    VEK_SetBodyTransform(body, m);
}

void DropAllBuildingsByRay()
{
    for (int32_t i = 0; i < gBuildingCount; ++i)
        DropBuildingByRay(i);
}

void DropBuildingToTerrain(int32_t i)
{
    if (i < 0 || i >= gBuildingCount || !gBuildingBodies[i].body)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, gBuildingBodies[i].body);
    // Uses the X and Z stored at placement, not the body's current position.
    const BuildingPlacementInfo& p = gBuildingPlacementInfos[i];
    m.m[13] = std::max(GetTerrainHeight(p.x, p.z) - DropBase(i), 0.0f);
    VEK_SetBodyTransform(gBuildingBodies[i].body, m);
}

void DropAllBuildingsToTerrain()
{
    for (int32_t i = 0; i < gBuildingCount; ++i)
        DropBuildingToTerrain(i);
}

void EmitBuildingSmoke(float cameraX, float cameraZ, float frameFactor)
{
    for (int32_t i = 0; i < gBuildingCount; ++i) {
        const int32_t model = gBuildings[i].modelIndex;
        const BuildingModelInfo& d = gBuildingModelInfos[model];
        btRigidBody* body = gBuildingBodies[i].body;
        VEK_Matrix m;
        if (body)
            VEK_GetBodyTransform(&m, body);
        // Smoke needs both a body and a joint; the joint's world position follows the body's
        // transform.
        if (body && d.smokeJoint >= 0) {
            VEK_Vec4 p;
            if (VEK_GetJointPositionWorld(&gBuildingModels[model], d.smokeJoint, m, &p)) {
                // Value 666 selects a larger emission of kind 3; any other value is itself the
                // particle kind.
                if (d.smokeValue == 666) {
                    // Emits with chance (n-1)/n. A frame factor of 1 gives n = 5, so about four
                    // frames in five emit; a factor near 0 gives n = 2, so half the frames emit.
                    const int n = std::max(1, (int)(3 * frameFactor + 2));
                    if (rand() % n > 0) {
                        // Speed runs from 0.07 to 0.115, life from 750 to 995 and size from 32.5
                        // to about 64.7, all at pitch -90.
                        const float speed = 2 * ((rand() % 10) * 0.0025f + 0.035f);
                        const float heading = (float)(rand() % 360);
                        const float life = (rand() % 50) * 5.0f + 750;
                        const float size = ((rand() % 100) * 0.0065f + 0.65f) * 50;
                        SpawnWaterParticle(3, p.x, p.y, p.z, size, life, heading, -90, speed, 0.4f, 1);
                    }
                } else {
                    // Speed runs from 0.035 to 0.0575, life from 150 to 199 and size from 0.65 to
                    // about 1.29.
                    const float speed = (rand() % 10) * 0.0025f + 0.035f;
                    const float heading = (float)(rand() % 360);
                    const float life = (float)(rand() % 50 + 150);
                    const float size = (rand() % 100) * 0.0065f + 0.65f;
                    SpawnWaterParticle(d.smokeValue, p.x, p.y, p.z, size, life, heading, -90, speed, 1, 1);
                }
            }
        }
        BuildingPlacementInfo& pl = gBuildingPlacementInfos[i];
        // Buildings with mass and a body measure from the body's position, which can move; the
        // rest use the stored placement X and Z. m is read only on the first branch, where it was
        // filled.
        if (d.mass > 0 && body)
            pl.cameraDistance = Distance2D(cameraX, cameraZ, m.m[12], m.m[14]);
        else
            pl.cameraDistance = Distance2D(cameraX, cameraZ, pl.x, pl.z);
    }
}

void AnimateBuildingModels()
{
    // Bounded by both the loaded model count and the array size.
    for (int32_t i = 0; i < gBuildingModelCount && i < BUILDING_MODEL_COUNT; ++i) {
        VEK_Ms3d_model* model = &gBuildingModels[i];
        // Models without animation, or marked for manual animation, are not advanced here.
        if (!VEK_HasAnimation(model) || gBuildingModelInfos[i].manualAnimation)
            continue;
        VEK_UpdateAnimation(model, gBuildingModelInfos[i].animationSpeed);
        VEK_UpdateSkinnedVertices(model);
        for (int32_t l = 0; l < VEK_GetModelLodCount(model); ++l) {
            VEK_Ms3d_model* lod = VEK_GetModelLod(model, l);
            // Each LOD copies the base model's frame, so every level of detail shows the same
            // pose.
            VEK_SetAnimationFrame(lod, VEK_GetAnimationFrame(model));
            VEK_UpdateSkinnedVertices(lod);
        }
    }
}
