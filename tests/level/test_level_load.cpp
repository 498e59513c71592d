// The demo level loaded from the generated content through the real
// readers: LoadMap cold (no caches) and warm, then BuildLevel; their log
// lines and progress in order, the tree and grass caches read back equal.
#include <GL/glew.h>

#include "asset_lists.h"
#include "camera_state.h"
#include "active_vehicle.h"
#include "flight_start.h"
#include "vehicle_instance.h"
#include "vehicle_level.h"
#include "vehicle_def.h"
#include "vehicle_physics.h"
#include "effect_textures.h"
#include "flares.h"
#include "frame_renderer.h"
#include "game_hooks.h"
#include "game_loop.h"
#include "settings.h"
#include "shadow_cascade_config.h"
#include "vek_shadow_cascades.h"
#include "world_render_state.h"
#include "fast_math.h"
#include "fog_banks.h"
#include "frame_timer.h"
#include "language.h"
#include "screen_size.h"
#include "building_draw.h"
#include "building_models.h"
#include "gl_test_window.h"
#include "level_fixture.h"
#include "level_loader.h"
#include "loading_screen.h"
#include "map_description.h"
#include "model_lists.h"
#include "placed_buildings.h"
#include "terrain_data.h"
#include "terrain_draw.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "trees.h"
#include "vegetation.h"
#include "vek_grid.h"
#include "water_surface.h"
#include "test_util.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "player_state.h"
#include "vek_physics.h"
#include "vek_texture_cache.h"
#include "active_vehicle.h"
#include "input_manager.h"
#include "player_on_foot.h"
#include "rope_chain.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_ragdoll.h"
#include "vek_ragdoll_def.h"
#include "actor_record.h"
#include "actor_runner.h"
#include "flare_groups.h"
#include "frame_seams.h"
#include "contact_scan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

VEK_Matrix Placed(float x, float y, float z)
{
    VEK_Matrix m = VEK_SetMatrixIdentity();
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

bool LinesInOrder(const std::string& log, const std::vector<std::string>& lines, size_t from, std::string* missing)
{
    size_t at = from > 0 ? from - 1 : 0;  // the line feed before the first line
    for (const std::string& l : lines) {
        const size_t found = log.find("\n" + l + "\n", at);
        if (found == std::string::npos) {
            *missing = l;
            return false;
        }
        at = found + 1;
    }
    return true;
}

// Watches the log from a second thread and notes when each line first
// appears, for the share of each loading step (the log carries no times).
class LogClock {
public:
    LogClock(std::string path, size_t from) : path_(std::move(path)), from_(from), start_(std::chrono::steady_clock::now())
    {
        thread_ = std::thread([this] {
            size_t seen = from_;
            while (!stop_) {
                const std::string log = vektest::ReadText(path_);
                while (seen < log.size()) {
                    const size_t end = log.find('\n', seen);
                    if (end == std::string::npos)
                        break;
                    stamps_.push_back({log.substr(seen, end - seen),
                                       std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count()});
                    seen = end + 1;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~LogClock()
    {
        stop_ = true;
        thread_.join();
    }
    void Print(const char* title)
    {
        stop_ = true;
        thread_.join();
        thread_ = std::thread([] {});
        printf("%s\n", title);
        double last = 0;
        for (const auto& s : stamps_)
            if (s.second - last >= 0.05 || &s == &stamps_.back()) {
                printf("  %7.2f s  +%6.2f  before \"%s\"\n", s.second, s.second - last, s.first.c_str());
                last = s.second;
            }
    }

    // Seconds at which a line first showed (last: its last showing); a line
    // ending in ':' matches every line it begins. -1 when it never showed.
    double At(const std::string& line, bool last = false) const
    {
        double at = -1;
        for (const auto& s : stamps_) {
            const bool match = line.back() == ':' ? s.first.compare(0, line.size(), line) == 0 : s.first == line;
            if (match) {
                at = s.second;
                if (!last)
                    break;
            }
        }
        return at;
    }
    // The tree walk (from "trees" to "grass"), the grass density (to "free
    // tmp") and the grass cache (after the last building body, to
    // "thinking") with their shares of the whole load.
    void PrintVegetationShare(double total) const
    {
        const double trees = At("grass") - At("trees"), density = At("free tmp") - At("grass");
        const double cache = At("thinking") - At("adding physics for building:", true);
        printf("  tree step %.2f s (%.0f%%), grass density %.2f s (%.0f%%), grass cache %.2f s (%.0f%%)\n", trees,
               100 * trees / total, density, 100 * density / total, cache, 100 * cache / total);
    }

private:
    std::string path_;
    size_t from_;
    std::chrono::steady_clock::time_point start_;
    std::vector<std::pair<std::string, double>> stamps_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct CellFlags {
    std::vector<uint8_t> vegetation, grassFree;
};
CellFlags Snapshot()
{
    CellFlags f;
    for (int c = 0; c < gTerrain.columns; ++c)
        for (int r = 0; r < gTerrain.rows; ++r) {
            f.vegetation.push_back(gTerrain.cells[c][r].vegetation);
            f.grassFree.push_back(gTerrain.cells[c][r].grassFree);
        }
    return f;
}

std::vector<float> BufferFloats(uint32_t buffer)
{
    GLint bytes = 0;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    std::vector<float> data((size_t)bytes / sizeof(float));
    if (!data.empty())
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)(data.size() * sizeof(float)), data.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return data;
}

// What the level hands to the world's other parts: every placed tree filed
// in the tree grid, the billboards around the camera, the water plane at
// sea level over the terrain's cells, the shore foam, the terrain models for
// the terrain passes, the oil-slick texture for the water and the placed
// buildings for the building passes.
void CheckLevelHandOver()
{
    ASSERT_NE(gTreeGrid.grid, nullptr);
    EXPECT_EQ(gTreeGrid.grid->capacity, (int32_t)gTrees.size() + 1);
    EXPECT_EQ(VEK_GetGridItemCount(gTreeGrid.grid), (int32_t)gTrees.size());
    size_t treeCells = 0;
    for (const TreeInstance& t : gTrees) {
        ASSERT_TRUE(t.column >= 3 && t.row >= 3 && t.column <= 997 && t.row <= 997);
        treeCells += gTerrain.cells[t.column][t.row].hasTree;
        EXPECT_GE(t.scale, 4.0f);
        EXPECT_LE(t.scale, 8.84f);
    }
    EXPECT_EQ(treeCells, gTrees.size());

    // Billboards: the vertex count the buffers were filled with.
    const std::vector<float> billboards = BufferFloats(gTreeBillboardBuffers.positions);
    EXPECT_EQ(billboards.size(), (size_t)gTreeBillboardCount * 4);

    const std::vector<float> plane = BufferFloats(gWaterSurface.planePositionBuffer);
    ASSERT_EQ(plane.size(), (size_t)WATER_PLANE_VERTICES * 3);
    EXPECT_FLOAT_EQ(plane[0], -1000.0f * gTerrain.cellSizeX);
    EXPECT_FLOAT_EQ(plane[1], -2.0f);
    EXPECT_GT(gFoamVertexCount, 0);  // the island has a shore
    EXPECT_EQ(BufferFloats(gTerrainBuffers[TERRAIN_FOAM_BUFFER]).size(), (size_t)gFoamVertexCount * 4);
    // The wave grid restarted (the load sets the camera on the start point
    // only after the terrain, so the grid's centre is where the camera was).
    EXPECT_EQ(gWaterSurface.offX, 0.0f);
    EXPECT_EQ(gWaterSurface.offZ, 0.0f);

    EXPECT_EQ(gTerrainDrawSet.terrain, &gMapParts[0]);
    EXPECT_EQ(gTerrainDrawSet.lava, VEK_GetVertexCount(&gMapParts[1]) > 0 ? &gMapParts[1] : nullptr);
    EXPECT_EQ(gTerrainDrawSet.bottom, &gMapParts[3]);
    EXPECT_EQ(gTerrainDrawSet.barriers, &gMapParts[4]);
    EXPECT_EQ(gTerrainDrawSet.fields, &gBuildingModels[23]);
    EXPECT_NE(gOilSlickTexture, 0u);
    EXPECT_EQ(gWaterTextures.oilSlick, gOilSlickTexture);

    RefreshBuildingDrawSources();
    ASSERT_EQ(gBuildingDrawSources.size(), (size_t)gBuildingCount);
    for (int32_t i = 0; i < gBuildingCount; ++i) {
        EXPECT_EQ(gBuildingDrawSources[i].model, gBuildings[i].modelIndex);
        EXPECT_EQ(gBuildingDrawSources[i].body, gBuildingBodies[i].body);
    }
}

float gWalkActions[INPUT_ACTION_COUNT];
btVector3 gWalkerCreatedAt(0, 0, 0);
float gWalkerGround = 0.0f;  // the ground under the start when the walker was made
void ReadWalkAction(VEK_ActionCell* cell) { cell->value = gWalkActions[cell->binding]; }

// The walking player stands 1.005 above the ground at the player start and
// walks forward on W; the rope model hangs as a chain under a helicopter.
void CheckWalkerAndRope()
{
    ASSERT_NE(gPlayerBody, nullptr);
    ASSERT_NE(gPlayerFlightModel, nullptr);
    const float x = gMapPlayerStart[0], z = gMapPlayerStart[1];
    const btVector3 start = gWalkerCreatedAt;
    EXPECT_FLOAT_EQ(start.x(), x);
    EXPECT_FLOAT_EQ(start.y(), gWalkerGround + 1.005f);
    EXPECT_FLOAT_EQ(start.z(), z);
    EXPECT_FLOAT_EQ(gLookHeading, gMapPlayerStart[2]);
    EXPECT_GT(VEK_GetJointCount(&gPlayerModel), 7) << "the pilot cloned from global model 4";

    VEK_ActionMap map(INPUT_ACTION_COUNT, 1);
    for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
        VEK_SetActionBinding(&map, a, 0, a);
        VEK_SetActionReader(&map, a, 0, ReadWalkAction);
        gWalkActions[a] = 0.0f;
    }
    gInputManager = &map;
    gPlayerOnFoot = 1;
    auto frame = [] {  // the walker's share of the game frame and the loop after it
        UpdatePlayerOnFoot(-gLookHeading);
        VEK_PHYSICS_WORLD->stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f);
        KeepWalkerClearOfWater();
    };
    for (int i = 0; i < 60; i++) frame();  // settle
    const btVector3 settled = gPlayerBody->body->getWorldTransform().getOrigin();
    gWalkActions[23] = 1.0f;
    for (int i = 0; i < 60; i++) frame();
    gInputManager = nullptr;
    gPlayerOnFoot = 0;
    // Forward is the body's -z, turned by the heading.
    const btVector3 walked = gPlayerBody->body->getWorldTransform().getOrigin() - settled;
    const float h = -gLookHeading * 0.017453292f;
    const btVector3 forward(-std::sin(h), 0, -std::cos(h));
    EXPECT_GT(walked.dot(forward), 1.0f) << walked.x() << " " << walked.z();

    // A helicopter hull over the start: the chain hangs under it.
    ASSERT_NE(gRopeRagdollDef, nullptr);
    EXPECT_GT(gRopeRagdollDef->count, 0);
    VehicleInstance heli;
    VEK_PhysicObject* hull = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 2)), 0.0f,
                                                             Placed(x, start.y() + 30, z));
    heli.hullBody = hull;
    gActiveHeli = &heli;
    CreateRopeChain(2, Placed(x, start.y() + 25, z));
    ASSERT_NE(gRopeChain, nullptr);
    EXPECT_EQ(VEK_GetRagdollBoneCount(gRopeChain), gRopeRagdollDef->count);
    EXPECT_NE(heli.ropeConstraint, nullptr);
    DetachHoistRope(&heli);
    EXPECT_EQ(gRopeChain, nullptr);
    gActiveHeli = nullptr;
    VEK_DestroyPhysicObject(hull);
    delete hull;
}

uint32_t gActorClockMs = 0;

// The level's program actors: the five global programs in slots 20 to 24,
// then one walker per placed church and shop; each with its model, on the
// ground, and every one but the fisherman (one point) walking or driving
// away from where it was placed.
void CheckProgramActors()
{
    ASSERT_GE(gGlobalProgramCount, 27);
    EXPECT_EQ(gProgramActorCount, gGlobalProgramCount);
    const ProgramActor& tractor = gProgramActors[23];
    EXPECT_EQ(tractor.modelIndex, 24);
    EXPECT_EQ(tractor.isVehicle, 1);
    EXPECT_EQ(tractor.flareCount, 5);  // head lamps, beacon, brake lamps
    EXPECT_GE(gFlareGroups.count, 4);
    float start[100][2];
    for (int32_t i = 20; i < gProgramActorCount; ++i) {
        const ProgramActor& a = gProgramActors[i];
        EXPECT_EQ(a.active, 1) << i;
        EXPECT_GT(VEK_GetVertexCount(&a.person.model), 0u) << "slot " << i << " has its model";
        start[i][0] = a.person.x, start[i][1] = a.person.z;
    }
    for (int32_t i = 25; i < gProgramActorCount; ++i) {
        EXPECT_GE(gProgramActors[i].modelIndex, 4) << "walker " << i;
        EXPECT_LE(gProgramActors[i].modelIndex, 9) << "walker " << i;
    }
    gProgramRunnerSeams.now = [] { return gActorClockMs; };
    for (int frame = 0; frame < 300; ++frame) {
        gActorClockMs += 16;
        UpdateProgramsFrame();
    }
    for (int32_t i = 20; i < gProgramActorCount; ++i) {
        const ProgramActor& a = gProgramActors[i];
        const float moved = std::hypot(a.person.x - start[i][0], a.person.z - start[i][1]);
        if (i == 22)
            EXPECT_LT(moved, 0.5f) << "the fisherman stays at his place";
        else
            EXPECT_GT(moved, 1.0f) << "slot " << i << " moves along its path";
        if (a.raycast)
            EXPECT_NEAR(a.person.y, GetGroundHeight(a.person.x, a.person.z), 0.6f) << "slot " << i << " on the ground";
    }
    gProgramRunnerSeams = {};
}

TEST(LevelLoad, DemoLevelLoadsColdWarmAndRebuilds)
{
    const std::string run = vektest::RunDir();
    if (!fs::exists(run + "/data/bdgs.ini") || !fs::exists(run + "/models/map/orvik2_teren.g3d"))
        GTEST_SKIP() << "no generated content in " << run;
    vektest::GlTestWindow window(64, 64);
    ASSERT_TRUE(window.ok());
    leveltest::RunFolder folder;
    // The content by link; the level's own files and caches in the scratch folder.
    for (const char* d : {"models", "gfx", "localization"})
        fs::create_directory_symlink(run + "/" + d, folder.file(d));
    fs::create_directories(folder.file("data"));
    for (const char* f : {"bdgs.ini", "model.txt", "model_global.txt", "mapdesc.txt"})
        if (fs::exists(run + "/data/" + f))
            fs::copy_file(run + "/data/" + f, folder.file(std::string("data/") + f));
    fs::copy(run + "/data/program", folder.file("data/program"), fs::copy_options::recursive);
    ASSERT_TRUE(CreatePhysicsWorld());
    VEK_CreateTextureCache();
    InstallActorSeams();  // the actor models and clips of the lists, the programs and walkers of the level
    ASSERT_TRUE(LoadGlobalModelList());
    ASSERT_TRUE(LoadModelList("data/model.txt", 0));
    ReadMapDescription();
    EXPECT_GT(VEK_GetVertexCount(&gBuildingModels[23]), 0u);  // the fields layer from the global list
    EXPECT_GT(VEK_GetVertexCount(&gBuildingModels[170]), 0u);
    EXPECT_EQ(gHelipadLightCount, 4);
    // The global list's slots 6 to 9 are the generated tree models.
    for (int32_t slot = 6; slot <= 9; ++slot) {
        ASSERT_NE(GetTreeModel(slot), nullptr) << slot;
        EXPECT_GE(VEK_GetGroupCount(GetTreeModel(slot)), 2) << slot;  // bark and leaves
    }
    // The buffers start-up makes, so the level fills the real ones.
    CreateWaterBuffers();
    CreateTerrainBuffers();
    CreateTreeBillboardBuffers();

    const std::vector<std::string> loadLines = {
        "adding buildings", "building terrain", "building collision", "Generating collision", "Collision generated",
        "data generated", "adding gendata", "buildings", "trees", "grass", "free tmp", "clouds", "rain",
        "update terrain sector", "update vbo", "drd tex cleared", "deleting previous physics buildings",
        "thinking", "update", "building physics", "rope created", "player created", "generate completed"};

    // The level's helicopter, the rope and the walking player, as the game
    // installs them.
    AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
    gLoadLevelHelicopterHook = ::LoadLevelHelicopter;
    gResetHelicoptersHook = AddVehiclesPhysics;
    gReleaseHelicoptersHook = ReleaseLevelHelicopters;
    gInitRopeRecordHook = InitRopeRecord;
    gCreateRopeAndPlayerHook = [](float x, float z, float heading) {
        CreateRopeAndPlayer(x, z, heading);
        if (!gPlayerBody)
            return;
        // The ground without the walker's own capsule, which the ground ray meets.
        btRigidBody* body = gPlayerBody->body;
        body->setCollisionFlags(body->getCollisionFlags() | VEK_CF_GAME_OBJECT);
        gWalkerGround = GetGroundHeight(x, z);
        body->setCollisionFlags(body->getCollisionFlags() & ~VEK_CF_GAME_OBJECT);
        gWalkerCreatedAt = body->getWorldTransform().getOrigin();  // before the loader lets the world settle
    };

    gLoadingProgress = 0;
    size_t logStart = folder.Log().size();
    auto t0 = std::chrono::steady_clock::now();
    auto coldClock = std::make_unique<LogClock>(folder.file("RFL/debug.txt"), logStart);
    gWaterSurface.offX = gWaterSurface.offZ = 3.0f;  // as a flight before left the waves
    LoadMap(1);
    const double cold = Seconds(t0);
    coldClock->Print("cold load, time at each log line (the gap is the step before it):");
    coldClock->PrintVegetationShare(cold);
    std::string missing;
    EXPECT_TRUE(LinesInOrder(folder.Log(), loadLines, logStart, &missing)) << "missing " << missing;
    EXPECT_EQ(folder.Log().find("level file missing", logStart), std::string::npos);
    EXPECT_DOUBLE_EQ(gLoadingProgress.load(), 34.0);
    EXPECT_NE(gTerrainBody, nullptr);
    EXPECT_NE(gFieldsBody, nullptr);
    EXPECT_NE(gBarrierBody, nullptr);
    EXPECT_EQ(gTerrain.columns, 1000);
    EXPECT_GT(gBuildingCount, 40);
    for (int32_t i = 0; i < gBuildingCount; ++i)
        EXPECT_NE(gBuildingBodies[i].body, nullptr) << "building " << i;
    EXPECT_FLOAT_EQ(gCamera.x, gMapPlayerStart[0]);  // the camera over the start point
    EXPECT_FLOAT_EQ(gCamera.pitch, 10.0f);
    CheckWalkerAndRope();
    CheckProgramActors();
    EXPECT_GE(gLitBuildings.size(), 6u);  // lighthouse, radio mast and the helipad's four lights
    EXPECT_GT(gBuildingModelInfos[12].groupSettings.size(), 0u);
    EXPECT_TRUE(fs::exists(folder.file("data/trees.data")));
    EXPECT_TRUE(fs::exists(folder.file("data/grass.data")));
    EXPECT_GT(gTrees.size(), 1000u);
    // The forest of a northern island: every tree a conifer or a birch, most
    // of them conifers, by the model each tree's variant draws.
    size_t conifers = 0, birches = 0;
    for (const TreeInstance& t : gTrees) {
        const VEK_Ms3d_model* model = GetTreeModel(6 + t.variant);
        const std::string path = model && model->filePath ? model->filePath : "";
        conifers += path.find("spruce") != std::string::npos || path.find("pine") != std::string::npos;
        birches += path.find("birch") != std::string::npos;
    }
    EXPECT_EQ(conifers + birches, gTrees.size());
    EXPECT_GT(conifers, gTrees.size() / 2);
    EXPECT_GT(birches, gTrees.size() / 8);
    // The mist: every one of the 200 groups of 12 found its hill on the
    // island (none left at its last try), each puff within its group's reach
    // and of the size its distance from the centre gives.
    EXPECT_EQ(folder.Log().find("fog: groups without ground", logStart), std::string::npos);
    int offHill = 0, outOfReach = 0, badSize = 0;
    for (const FogPuff& f : gFogPuffs) {
        const float h = GetTerrainHeight(f.centreX * 25.0f, f.centreZ * 25.0f);
        offHill += !(h > 100.0f && h < 1200.0f);
        const float dx = f.posX / 25.0f - f.centreX, dz = f.posZ / 25.0f - f.centreZ;
        outOfReach += !(std::fabs(dx) <= 75.0f && std::fabs(dz) <= 75.0f);
        const float d = std::sqrt(dx * dx + dz * dz);
        badSize += std::fabs(f.size - (2400.0f - 0.5f * d) * 0.1875f) > 0.5f;
    }
    EXPECT_EQ(offHill, 0);
    EXPECT_EQ(outOfReach, 0);
    EXPECT_EQ(badSize, 0);
    const std::vector<TreeInstance> coldTrees = gTrees;
    CheckLevelHandOver();
    const CellFlags coldCells = Snapshot();

    // Warm: the caches give the same trees and grass flags, read as they are.
    gLoadingProgress = 0;
    const size_t warmStart = folder.Log().size();
    t0 = std::chrono::steady_clock::now();
    auto warmClock = std::make_unique<LogClock>(folder.file("RFL/debug.txt"), folder.Log().size());
    gWaterSurface.offX = gWaterSurface.offZ = 3.0f;  // as a flight before left the waves
    LoadMap(1);
    const double warm = Seconds(t0);
    warmClock->Print("warm load:");
    warmClock->PrintVegetationShare(warm);
    EXPECT_EQ(folder.Log().find("does not match the terrain grid", warmStart), std::string::npos);
    ASSERT_EQ(gTrees.size(), coldTrees.size());
    for (size_t i = 0; i < coldTrees.size(); i += 97) {
        EXPECT_FLOAT_EQ(gTrees[i].x, coldTrees[i].x);
        EXPECT_FLOAT_EQ(gTrees[i].y, coldTrees[i].y);
        EXPECT_FLOAT_EQ(gTrees[i].z, coldTrees[i].z);
        EXPECT_EQ(gTrees[i].column, coldTrees[i].column);
        EXPECT_EQ(gTrees[i].row, coldTrees[i].row);
    }
    CheckLevelHandOver();
    const CellFlags warmCells = Snapshot();
    EXPECT_TRUE(warmCells.vegetation == coldCells.vegetation);
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < coldCells.grassFree.size(); ++i)
        if (warmCells.grassFree[i] != coldCells.grassFree[i] && differing++ == 0)
            first = i;
    EXPECT_EQ(differing, 0u) << "first at cell " << first << " vegetation " << (int)coldCells.vegetation[first]
                             << " cold " << (int)coldCells.grassFree[first] << " warm " << (int)warmCells.grassFree[first];

    // A second flight on the same map.
    gLoadingProgress = 0;
    logStart = folder.Log().size();
    t0 = std::chrono::steady_clock::now();
    BuildLevel(1);
    const double rebuild = Seconds(t0);
    EXPECT_TRUE(LinesInOrder(folder.Log(),
                             {"adding buildings", "deleting previous physics buildings", "thinking",
                              "building physics", "rope created", "player created", "generate completed"},
                             logStart, &missing))
        << "missing " << missing;
    EXPECT_EQ(folder.Log().find("building terrain", logStart), std::string::npos);
    EXPECT_DOUBLE_EQ(gLoadingProgress.load(), 7.0);
    printf("level load: cold %.2f s, warm %.2f s, rebuild %.2f s, %zu trees, %d buildings\n", cold, warm, rebuild,
           gTrees.size(), gBuildingCount);
    RecordProperty("cold_seconds", std::to_string(cold));
    RecordProperty("warm_seconds", std::to_string(warm));

    // The flight start: the level's models have raised the flare-group count,
    // and only then do the groups take their presets; the shadow casters and
    // quality are set up; the mission start puts the player on foot at the
    // map's start point, helicopter 0 parked with its engine off.
    ASSERT_GE(gFlareGroups.count, 3);  // the helipad lights, the radio mast, the lighthouse
    EXPECT_EQ(gFlareGroups.groups[0].on, 0);
    gLightDistFlareTexture = 4321;
    gShadowLevel = 2;
    gWorldShadowCastersHook = DrawSceneCallback;  // as start-up installs it
    StartFlight();
    ASSERT_GE(gVehicleInstanceCount, 1);
    EXPECT_EQ(gControlledHeli, -1);
    EXPECT_EQ(gActiveHeli, nullptr);
    EXPECT_EQ(gVehicleInstances[0].engineOn, 0);
    EXPECT_EQ(gPlayerOnFoot, 1);
    ASSERT_NE(gPlayerBody, nullptr);
    VEK_Matrix walker;
    VEK_GetBodyTransform(&walker, gPlayerBody->body);
    EXPECT_NEAR(walker[12], gMapPlayerStart[0], 0.01f);
    EXPECT_NEAR(walker[14], gMapPlayerStart[1], 0.01f);
    EXPECT_EQ(gLookHeading, gMapPlayerStart[2]);
    for (int32_t g = 0; g < gFlareGroups.count; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(gFlareGroups.groups[g].on, 1);
        EXPECT_GT(gFlareGroups.groups[g].size, 0.0f);
        EXPECT_GT(gFlareGroups.groups[g].colour[3], 0.0f);
        EXPECT_EQ(gFlareGroups.groups[g].texture, 4321u);
    }
    EXPECT_EQ(gFlareGroups.groups[0].onPeriod, 250u);
    EXPECT_EQ(VEK_SHADOW_CASTER_CALLBACK, &DrawSceneCallback);
    EXPECT_EQ(gShadowsEnabled, 1);
    EXPECT_EQ(gShadowCascadeConfig.cascadeCount, 4);
    EXPECT_EQ(VEK_SHADOW_TEXTURE_SIZE, 2048);
    ApplyShadowQuality(0);
    VEK_SetShadowCasterCallback(nullptr);
    gWorldShadowCastersHook = nullptr;
    gApplyCameraViewSeam = nullptr;
    gGameLoopSeams = {};
    ClearControlledVehicles();
    gLightDistFlareTexture = 0;

    DeleteTreeBillboardBuffers();
    DeleteTerrainBuffers();
    DeleteWaterBuffers();
    FreeTreeGrid();
    ClearTrees();
    gTerrainDrawSet = TerrainDrawSet{};
    gBuildingDrawSources.clear();
    for (int32_t slot = 6; slot <= 9; ++slot)
        SetTreeModel(slot, nullptr);
    ReleaseRopeModel();
    ReleasePlayerBody();
    gInitRopeRecordHook = nullptr;
    gCreateRopeAndPlayerHook = nullptr;
    ReleaseLevelHelicopters();
    FreeVehicleDefs();
    FreeVehicleInstances();
    ReleaseProgramActors();
    for (VEK_Ms3d_model& m : gActorModels)
        VEK_ReleaseModel(&m, 0);
    for (VEK_Ms3d_model& m : gActorAnimations)
        VEK_ReleaseModel(&m, 0);
    gLoadProgramsAndWalkersHook = gClearBuoyBodiesHook = nullptr;
    gModelListLoaders.loadActorModel = gModelListLoaders.loadActorAnimation = nullptr;
    gModelListLoaders.loadActorProgram = nullptr;
    gModelListLoaders.loadActorModelTextures = nullptr;
    gRagdollStruckPersonSeam = nullptr;
    gActorModelHook = nullptr;
    gLoadLevelHelicopterHook = nullptr;
    gResetHelicoptersHook = gReleaseHelicoptersHook = nullptr;
    DestroyBuildingBodies();
    ReleaseLevelBodies();
    ReleaseListedModels(1);
    for (VEK_Ms3d_model& m : gMapParts)
        VEK_ReleaseModel(&m, 0);
    gTerrain.Clear();
    VEK_DestroyPhysicsWorld();
    VEK_DestroyTextureCache();
}

}  // namespace

namespace {

// The vegetation image lands inside the grid whatever its size: its last row
// is the grid's row 0, red above 150 marks vegetation, and pixels of an image
// larger than 1024 that fall past the last column or row are dropped.
TEST(VegetationMask, ImageMapsInsideTheGrid)
{
    struct Case {
        int32_t width, height, columns, rows;
    } cases[] = {{1024, 1024, 10, 10}, {2048, 1536, 10, 10}, {16, 16, 1000, 1000}, {3000, 5, 7, 3}};
    for (const Case& c : cases) {
        ASSERT_TRUE(gTerrain.Create(100, 100, c.columns, c.rows));
        for (int32_t i = 0; i < c.columns; ++i)
            for (int32_t j = 0; j < c.rows; ++j)
                gTerrain.cells[i][j].vegetation = 7;
        // Red in the image's bottom-left pixel only, dark elsewhere.
        std::vector<uint8_t> rgb((size_t)c.width * c.height * 3, 20);
        rgb[((size_t)(c.height - 1) * c.width) * 3] = 200;
        ApplyVegetationImage(rgb.data(), c.width, c.height, 3);
        const int32_t perColumn = (int32_t)std::ceil(1024.0 / c.columns);
        EXPECT_EQ(gTerrain.cells[0][0].vegetation, perColumn > 1 ? 0 : 1)  // later dark pixels of the cell win
            << c.width << "x" << c.height;
        EXPECT_EQ(gTerrain.cells[c.columns - 1][0].vegetation, c.width * 1.0 >= 1024.0 * (c.columns - 1) / c.columns ? 0 : 7)
            << c.width << "x" << c.height;
        gTerrain.Clear();
    }
}

}  // namespace

namespace {

// The start-up lists on the generated content: every texture slot of the
// table gets a texture (0 and 18 share one), the global models and the
// global model list load, and the log marks both halves.
TEST(StartupAssets, LoadGraphicsAndModelsFillsTheTablesFromTheContent)
{
    const std::string run = vektest::RunDir();
    if (!fs::exists(run + "/gfx/logo/loadingmap.png"))
        GTEST_SKIP() << "no generated content in " << run;
    vektest::GlTestWindow window(64, 64);
    ASSERT_TRUE(window.ok());
    leveltest::RunFolder folder;
    for (const char* d : {"models", "gfx", "localization", "data"})
        fs::create_directory_symlink(run + "/" + d, folder.file(d));
    VEK_CreateTextureCache();
    VEK_InitFrameTimer();
    gScreenWidth = gScreenHeight = 64;
    LoadLanguageList();
    gLanguage = 0;  // the logo is the language's own
    // As start-up runs them: the loading screen draws on its worker while the
    // game thread loads.
    const uint32_t passes = gLoadingScreenPasses.load();
    PlayIntroAndShowLoading();
    ASSERT_NE(gLoadingThread, nullptr);
    LoadGraphicsAndModels();
    StopLoadingScreen();
    EXPECT_GT(gLoadingScreenPasses.load(), passes);
    for (int i = 0; i < START_TEXTURE_SLOTS; ++i)
        EXPECT_NE(gTextureIds[i], 0u) << "slot " << i << " " << kStartTexturePaths[i];
    EXPECT_EQ(gTextureIds[0], gTextureIds[18]);
    EXPECT_NE(gHudIconTextures[13], 0u);
    EXPECT_GT(VEK_GetVertexCount(&gSkySphereModel), 0u);
    EXPECT_GT(VEK_GetVertexCount(&gMenuModels[3]), 0u);
    EXPECT_EQ(VEK_GetVertexCount(&gMenuModels[7]), 0u);  // not loaded here
    EXPECT_GT(VEK_GetVertexCount(&gMarkerModel), 0u);
    EXPECT_EQ(gBuildingModelGlobal[23], 1);
    EXPECT_EQ(gExtraModelGlobal[1], 1);
    EXPECT_EQ(gRagdollDef != nullptr, fs::exists(run + "/data/ragdoll.ini"));
    const std::string log = folder.Log();
    EXPECT_LT(log.find("loading gfx - done"), log.find("loading models - done"));
    for (int i = 0; i < TEXTURE_ID_COUNT; ++i)
        if (gTextureIds[i]) {
            VEK_DeleteTexture(gTextureIds[i]);
            gTextureIds[i] = 0;
        }
    ReleaseListedModels(1);
    for (VEK_Ms3d_model* m : {&gSkySphereModel, &gDiskModel, &gSphereModel, &gSmallSphereModel, &gBuoyModel, &gMarkerModel})
        VEK_ReleaseModel(m, 0);
    for (VEK_Ms3d_model& m : gMenuModels)
        VEK_ReleaseModel(&m, 0);
    VEK_DestroyTextureCache();
}

}  // namespace
