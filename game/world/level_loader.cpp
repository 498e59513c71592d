/*
 * Builds a level. LoadMap does the full load: building placements, the terrain parts and their
 * collision bodies, terrain data, building bodies, the grass cache, the camera, player and rope,
 * vehicles, walkers, the vehicle file and the oil-slick texture. It steps the shared progress
 * counter and refreshes the loading screen between stages. BuildLevel does a shorter rebuild that
 * redoes only buildings, player, vehicles and mission data. Services reached through hook pointers
 * do nothing while their hook is null.
 */
#include "level_loader.h"

#include "camera_state.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "fast_math.h"
#include "frame_rate.h"
#include "game_hooks.h"
#include "loading_screen.h"
#include "asset_lists.h"
#include "building_models.h"
#include "cache_file.h"
#include "log.h"
#include "profile.h"
#include "map_description.h"
#include "placed_buildings.h"
#include "terrain_data.h"
#include "terrain_draw.h"
#include "terrain_grid.h"
#include "terrain_shadow_map.h"
#include "terrain_tiles.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_query.h"
#include "vek_texture_cache.h"
#include "vek_utils.h"
#include "water_particles.h"
#include "water_surface.h"
#include "birds.h"
#include "wind.h"

#include <zlib.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

// LoadMap fills slots 0 (terrain), 1 (lava), 3 (sea bottom) and 4 (barriers).
VEK_Ms3d_model gMapParts[MAP_PART_COUNT];
// Collision bodies made by CreateLevelBodies. Each is owned here and freed through
// ReleaseLevelBodies.
VEK_PhysicObject* gFieldsBody = nullptr;
VEK_PhysicObject* gTerrainBody = nullptr;
VEK_PhysicObject* gTerrainDetailBody = nullptr;
VEK_PhysicObject* gLavaBody = nullptr;
VEK_PhysicObject* gBarrierBody = nullptr;
uint8_t gLevelHeliLoaded = 0;
// Set once InitRopeRecord has run, so later loads skip it.
uint8_t gRopeRecordReady = 0;
uint32_t gOilSlickTexture = 0;
uint8_t gFreeFlightMode = 1;  // until missions exist every flight is free

// ---- Seams: filled by the issues that build these services ------------------
// The camera over the start point, the look angles along the start heading.
static void PlaceCamera(float x, float y, float z, float heading)
{
    gCamera.x = x;
    gCamera.y = y;
    gCamera.z = z;
    gCamera.heading = heading;
    gCamera.pitch = 10;
    gLookHeading = heading;
    gLookPitch = 10;
}
// The add-on aircraft: released, and made again in aircraft mode.
static void ReloadLevelAircraft() { CallFrameSeam(gReloadLevelAircraftHook); }
// The rope and the walking player through the mission code's hooks; the HUD
// messages and per-level flags join later.
static void InitRopeRecord() { CallFrameSeam(gInitRopeRecordHook); }
// Skipped while the hook is null; the start point is passed on unchanged.
static void CreateRopeAndPlayer(float x, float z, float heading)
{
    if (gCreateRopeAndPlayerHook)
        gCreateRopeAndPlayerHook(x, z, heading);
}
static void ResetPerLevelState() {}
static void LoadProgramsAndWalkers() { CallFrameSeam(gLoadProgramsAndWalkersHook); }
// Both loaders note the mission the level was built for: the mission start
// loads that mission's programs, not the last full load's.
static void RecordProgramSet() { CallFrameSeam(gRecordProgramSetHook); }
// False while the hook is unset, which picks the empty stain texture.
static bool MissionHasOilSlick() { return gMissionHasOilSlickHook && gMissionHasOilSlickHook(); }
// The release of the cars and the ships at the level build.
static void ReleaseCarsAndShips()
{
    CallFrameSeam(gReleaseCarsHook);
    CallFrameSeam(gReleaseShipsHook);
}
static void LoadVehiclePlacement(const char* path)
{
    if (gLoadVehiclePlacementHook)
        gLoadVehiclePlacementHook(path);
}

// Helicopters are reset, then released, with a loading-screen refresh between; cars and ships
// follow.
static void ResetVehicles()
{
    CallFrameSeam(gResetHelicoptersHook);
    RefreshLoadingScreen();
    CallFrameSeam(gReleaseHelicoptersHook);
    ReleaseCarsAndShips();
}

static void LoadLevelHelicopter(int32_t number, const float* start)
{
    if (gLoadLevelHelicopterHook)
        gLoadLevelHelicopterHook(number, start);
}

// A null, empty or one-character text leaves the status as it was.
void SetLoadingStatus(const char* text)
{
    if (text && strlen(text) > 1)
        SetLoadingStatusText(text);
}

static void DevStatus(const char* text)
{
    if (gDevMode)
        SetLoadingStatus(text);
}

// LoadMap adds 34 steps in all and BuildLevel adds 7.
static void Progress(double steps) { gLoadingProgress = gLoadingProgress.load() + steps; }

// The first frame after loading must not see the loading time.
static void FrameRateReset() { ResetFrameRateHistory(); }

static void ReadPlacements()
{
    ReadBuildings("data/bdgs.ini");
    std::set<int32_t> models;
    // Distinct model indices go to the log in ascending order, at most 1000 of them.
    for (int32_t i = 0; i < gBuildingCount && models.size() < 1000; ++i)
        models.insert(gBuildings[i].modelIndex);
    for (int32_t m : models)
        LogTextInt(" ", m);
}

static void PhysicsSettle()
{
    // With at most one substep of 1/60 s, Bullet simulates a single fixed step however long the
    // 0.1 s passed. Nothing happens without a world.
    if (VEK_PHYSICS_WORLD)
        VEK_PHYSICS_WORLD->stepSimulation(0.1f, 1, 1.0f / 60.0f);
}

static void DestroyLevelBody(VEK_PhysicObject*& body)
{
    // The object's physics is destroyed before the object itself, and the pointer is nulled, so a
    // second call does nothing.
    if (body) {
        VEK_DestroyPhysicObject(body);
        delete body;
    }
    body = nullptr;
}

// Runs before CreateLevelBodies, so a reload does not keep the last level's bodies.
void ReleaseLevelBodies()
{
    DestroyLevelBody(gFieldsBody);
    DestroyLevelBody(gTerrainBody);
    DestroyLevelBody(gTerrainDetailBody);
    DestroyLevelBody(gLavaBody);
    DestroyLevelBody(gBarrierBody);
}

static void FinishLevelBody(VEK_PhysicObject* object, int32_t flags, float friction, int32_t tag)
{
    if (!object || !object->body)
        return;
    btRigidBody* body = object->body;
    // The given flags are added to the body's own, and restitution 0 makes contacts with it bounce
    // nothing back. The tag goes to the body's user record when there is one.
    body->setCollisionFlags(body->getCollisionFlags() | flags);
    body->setFriction(friction);
    body->setRestitution(0);
    if (auto* record = (VEK_BodyUserRecord*)body->getUserPointer())
        record->drawClass = tag;
}

static VEK_Matrix Identity()
{
    VEK_Matrix m;
    // Indices 0, 5, 10 and 15 are the diagonal of the 4 by 4 matrix.
    for (int i = 0; i < 16; ++i)
        m.m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    return m;
}

static void CreateLevelBodies()
{
    btDynamicsWorld* world = VEK_PHYSICS_WORLD;
    const VEK_Matrix id = Identity();
    // The fields body comes from building model 23 and is made only when that model has vertices.
    if (VEK_GetVertexCount(&gBuildingModels[23]) > 0) {
        gFieldsBody = VEK_CreatePhysicObject(world, &gBuildingModels[23], 0, 6, id);
        FinishLevelBody(gFieldsBody, 0x800, 8.0f, 0);
    }
    VEK_Ms3d_model* terrain = &gMapParts[0];
    const int32_t groups = VEK_GetGroupCount(terrain);
    // Terrain group 0 gets a body of its own with tag 2, and all further groups share one more
    // body. A terrain of three groups gives one body from group 0 and one from groups 1 and 2.
    if (groups > 0) {
        gTerrainBody = VEK_CreatePhysicObjectFromModelGroup(world, terrain, 0, 0, 6, id);
        FinishLevelBody(gTerrainBody, 0x1800, 8.0f, 2);  // the renderer knows the terrain by its tag
    }
    if (groups > 1) {
        std::vector<int32_t> rest;
        for (int32_t g = 1; g < groups; ++g)
            rest.push_back(g);
        gTerrainDetailBody = VEK_CreatePhysicObjectFromModelGroups(world, terrain, rest.data(), (int32_t)rest.size(), 0, 6, id);
        FinishLevelBody(gTerrainDetailBody, 0x800, 8.0f, 0);
    }
    if (VEK_GetVertexCount(&gMapParts[1]) > 0) {
        gLavaBody = VEK_CreatePhysicObject(world, &gMapParts[1], 0, 6, id);
        FinishLevelBody(gLavaBody, 0x4800, 8.0f, 0);
    }
    if (VEK_GetVertexCount(&gMapParts[4]) > 0) {
        gBarrierBody = VEK_CreatePhysicObject(world, &gMapParts[4], 0, 6, id);
        // The barriers are the only level body made with no friction.
        FinishLevelBody(gBarrierBody, 0x800, 0.0f, 0);
    }
}

static void LoadMapPart(int32_t slot, const char* path, bool binary)
{
    // The level still loads without it, but not silently.
    if (!VEK_FileExists(path))
        LogText((std::string("level file missing: ") + path).c_str());
    // The slot is released first, so a reload replaces the last level's model. A missing file is
    // still handed to the loader after it is logged.
    VEK_ReleaseModel(&gMapParts[slot], 0);
    if (binary)
        VEK_LoadModelBinary(&gMapParts[slot], path, 0);
    else
        VEK_LoadModel(&gMapParts[slot], path, 0);
    VEK_LoadModelTextures(&gMapParts[slot]);
}

static VEK_Ms3d_model* LoadedOrNull(VEK_Ms3d_model* model)
{
    return VEK_GetVertexCount(model) > 0 ? model : nullptr;
}

// The terrain passes draw what the level loaded; a part that failed to load
// is left out rather than drawn empty.
static void HandOverTerrainModels()
{
    gTerrainDrawSet.terrain = LoadedOrNull(&gMapParts[0]);
    gTerrainDrawSet.lava = LoadedOrNull(&gMapParts[1]);
    gTerrainDrawSet.bottom = LoadedOrNull(&gMapParts[3]);
    gTerrainDrawSet.barriers = LoadedOrNull(&gMapParts[4]);
    gTerrainDrawSet.fields = LoadedOrNull(&gBuildingModels[23]);
    ForgetTerrainTiles();
    NoteSeaBottom();
    InvalidateTerrainShadowMap();
}

// The cached flags in walk order when the file is exactly this grid's walk:
// a second byte (0 or 1) after every vegetation byte that is not 0, nothing
// left over.
static bool ReadGrassCache(CacheFileReader& in, std::vector<uint8_t>* out)
{
    // Reserves one byte per cell, the least a valid file can hold.
    out->reserve((size_t)gTerrain.columns * (size_t)gTerrain.rows);
    for (int32_t i = 0; i < gTerrain.columns * gTerrain.rows; ++i) {
        uint8_t v = 0, f = 0;
        // Fails on a short file or a flag other than 0 or 1. For cells whose vegetation bytes are
        // 0, 3 and 0, the file must read 0, 3, flag, 0.
        if (!in.Read(&v, 1) || (v && (!in.Read(&f, 1) || f > 1)))
            return false;
        out->push_back(v);
        if (v)
            out->push_back(f);
    }
    // Bytes left after the last cell also count as a mismatch.
    return in.AtCleanEnd();
}

static bool WriteGrassCache(const char* path)
{
    CacheFileWriter file(path);
    if (!file.IsOpen())
        return false;
    int32_t second = 0;
    const float sx = gTerrain.cellSizeX, sz = gTerrain.cellSizeZ;
    for (int32_t c = 0; c < gTerrain.columns; ++c)
        for (int32_t r = 0; r < gTerrain.rows; ++r) {
            TerrainCell& cell = gTerrain.cells[c][r];
            file.Write(&cell.vegetation, 1);
            if (!cell.vegetation)
                continue;
            btVector3 hit;
            // A sphere of 1.5 cell widths sweeps down through the cell centre from 100000 to
            // -100000. A hit makes the cell not grass-free, and with no physics world every cell
            // counts as free.
            const btVector3 from(cell.x + 0.5f * sx, 100000, cell.z + 0.5f * sz);
            const btVector3 to(from.x(), -100000, from.z());
            const bool blocked =
                VEK_PHYSICS_WORLD && VEK_SweepSphere(VEK_PHYSICS_WORLD, from, to, 1.5f * sx, 0x1000, nullptr, &hit);
            cell.grassFree = blocked ? 0 : 1;
            file.Write(&cell.grassFree, 1);
            // The loading screen refreshes every 501 cells with vegetation.
            if (++second % 501 == 0)
                RefreshLoadingScreen();
        }
    // The level goes on with what was made; the next load makes it again.
    if (!file.Commit())
        LogText((std::string(path) + " could not be written").c_str());
    // Either way, the cells keep the flags computed above.
    return true;
}

bool ReadOrWriteGrassCache(const char* path)
{
    // False with no terrain grid, or when an existing file cannot be opened.
    if (!gTerrain.cells)
        return false;
    if (VEK_FileExists(path)) {
        CacheFileReader in(path);
        if (!in.IsOpen())
            return false;
        std::vector<uint8_t> cached;
        // Cells change only after the whole file has checked out, so a bad file leaves them
        // untouched until the rebuild writes them.
        if (ReadGrassCache(in, &cached)) {
            size_t k = 0;
            int32_t second = 0;
            for (int32_t c = 0; c < gTerrain.columns; ++c)
                for (int32_t r = 0; r < gTerrain.rows; ++r) {
                    TerrainCell& cell = gTerrain.cells[c][r];
                    cell.vegetation = cached[k++];
                    if (!cell.vegetation)
                        continue;
                    cell.grassFree = cached[k++];
                    if (++second % 501 == 0)
                        RefreshLoadingScreen();
                }
            return true;
        }
        LogText((std::string(path) + " is damaged or does not match the terrain grid, rebuilt").c_str());
    }
    return WriteGrassCache(path);
}

static void StartPoint(float* x, float* z, float* heading)
{
    float manual[3];
    // A start given through the manual hook wins over the map's start point.
    if (gManualStartHook && gManualStartHook(manual)) {
        *x = manual[0], *z = manual[1], *heading = manual[2];
        return;
    }
    // A pilot's start "map.ini" could not give stands beside the pad.
    SettleStartPoints();
    *x = gMapPlayerStart[0], *z = gMapPlayerStart[1], *heading = gMapPlayerStart[2];
}

static void PlaceCameraAndPlayer(bool rope)
{
    float x, z, heading;
    StartPoint(&x, &z, &heading);
    // The camera goes 50 above the ground at the start point.
    PlaceCamera(x, GetGroundHeight(x, z) + 50, z, heading);
    if (rope)
        CreateRopeAndPlayer(x, z, heading);
}

// A mission's own events come with its vehicle file, at every level build.
static void LoadVehicleFile(int32_t level)
{
    // Free flight uses the shared file; otherwise the level and mission pick it. Level 2, mission
    // 5 gives data/level2/mission5/mission_vehicles.data, with mission 0 when no hook reports one.
    std::string path = "data/freefly_vehicles.data";
    if (!gFreeFlightMode) {
        CallFrameSeam(gLoadLevelEventsHook);
        char buffer[96];
        const int32_t mission = gMissionNumberHook ? gMissionNumberHook() : 0;
        snprintf(buffer, sizeof buffer, "data/level%d/mission%d/mission_vehicles.data", level, mission);
        path = buffer;
    }
    // The level helicopter is loaded before the placement file.
    SpawnLevelHelicopter();
    LoadVehiclePlacement(path.c_str());
}

void SpawnLevelHelicopter()
{
    // The definition goes to the record after the list's helicopters (the
    // list keeps that record free); the vehicle issue loads and spawns it.
    SettleStartPoints();
    const float start[3] = {gMapHeliStart[0], gMapHeliStart[1], gMapHeliStart[2]};
    LoadLevelHelicopter(gSelectedHelicopter, start);
}

void SelectOilSlickTexture()
{
    // The previous build's texture is deleted, so repeated builds do not pile textures up.
    if (gOilSlickTexture)
        VEK_DeleteTexture(gOilSlickTexture);
    // Free flight always takes the empty stain texture.
    const bool oil = !gFreeFlightMode && MissionHasOilSlick();
    gOilSlickTexture = VEK_LoadTexture(oil ? "gfx/water/oil_slick.png" : "gfx/water/oil_slick_empty.png");
    gWaterTextures.oilSlick = gOilSlickTexture;
    NoteWaterStainMap(gOilSlickTexture);
}

void LoadMap(int32_t level)
{
    FrameRateReset();
    LogText("adding buildings");
    DevStatus("reading buildings");
    RefreshLoadingScreen();
    ReadPlacements();

    DevStatus("loading terrain");
    RefreshLoadingScreen();
    LogText("building terrain");
    Progress(1);
    // The terrain loads as the binary model and the other parts as plain models.
    LoadMapPart(0, "models/map/orvik2_teren.g3d", true);
    LoadMapPart(3, "models/map/orvik2_bottom.ms3d", false);
    LoadMapPart(4, "models/map/orvik2_barierki.ms3d", false);
    LoadMapPart(1, "models/map/orvik2_lawa.ms3d", false);
    // The draw set takes the parts once all four have been loaded.
    HandOverTerrainModels();
    Progress(1);

    DevStatus("building collisions");
    RefreshLoadingScreen();
    LogText("building collision");
    // The old level bodies go before new ones are made from the fresh parts.
    ReleaseLevelBodies();
    LogText("Generating collision");
    Progress(1);
    CreateLevelBodies();
    LogText("Collision generated");
    Progress(1);

    GenerateTerrainData(gTerrainColumns, gTerrainRows, true);
    // The level's wind strength is the integer VEK_RandomInt(0, 60) returns, times 0.0001.
    gWind.strength = VEK_RandomInt(0, 60) * 0.0001f;

    LogText("deleting previous physics buildings");
    DestroyBuildingBodies();
    DevStatus("buildings physics");
    RefreshLoadingScreen();
    Progress(5);
    CreateBuildingBodies();
    Progress(5);
    PhysicsSettle();

    // Runs after the terrain data and all bodies exist, since a rebuilt cache sweeps against them.
    ReadOrWriteGrassCache("data/grass.data");
    Progress(15);
    ClearWaterParticles();

    RefreshLoadingScreen();
    LogText("thinking");
    // The first placement only sets the camera; the player and rope come with the second, after
    // the aircraft reload.
    PlaceCameraAndPlayer(false);
    DevStatus("update terrain");
    RefreshLoadingScreen();
    LogText("update");
    RefreshLoadingScreen();
    RefreshLoadingScreen();  // the per-level hook does nothing
    PlaceBirds();
    RefreshLoadingScreen();
    LogText("building physics");

    ReloadLevelAircraft();
    // Only the first load sets up the rope record.
    if (!gRopeRecordReady) {
        InitRopeRecord();
        gRopeRecordReady = 1;
    }
    Progress(1);
    PlaceCameraAndPlayer(true);
    LogText("rope created");
    RefreshLoadingScreen();
    LogText("player created");

    DevStatus("adding vehicles physics");
    RefreshLoadingScreen();
    // Vehicles are released, then the world gets one more settling step before walkers and the
    // vehicle file come in.
    ResetVehicles();
    PhysicsSettle();
    ResetPerLevelState();
    RefreshLoadingScreen();

    DevStatus("adding walkers");
    LoadProgramsAndWalkers();
    Progress(3);
    RecordProgramSet();
    LoadVehicleFile(level);
    Progress(1);
    SelectOilSlickTexture();
    LogText("generate completed");
}

// Makes no terrain parts, level bodies, grass flags, birds or walkers, and does not clear water
// particles. Those stay as an earlier LoadMap left them.
void BuildLevel(int32_t level)
{
    FrameRateReset();
    LogText("adding buildings");
    DevStatus("reading buildings");
    RefreshLoadingScreen();
    ReadPlacements();
    LogText("deleting previous physics buildings");
    Progress(1);
    DestroyBuildingBodies();
    DevStatus("buildings physics");
    RefreshLoadingScreen();
    Progress(1);
    CreateBuildingBodies();
    Progress(1);
    PhysicsSettle();
    RefreshLoadingScreen();
    LogText("thinking");
    PlaceCameraAndPlayer(false);
    RefreshLoadingScreen();
    LogText("building physics");
    ReloadLevelAircraft();
    Progress(1);
    PlaceCameraAndPlayer(true);
    LogText("rope created");
    RefreshLoadingScreen();
    LogText("player created");
    DevStatus("adding vehicles physics");
    ResetVehicles();
    Progress(1);
    PhysicsSettle();
    ResetPerLevelState();
    RefreshLoadingScreen();
    DevStatus("adding walkers");
    // The program set is recorded without loading programs and walkers again.
    RecordProgramSet();
    Progress(1);
    LoadVehicleFile(level);
    Progress(1);
    SelectOilSlickTexture();
    LogText("generate completed");
}
