// The mission's changes to a small level in a real physics world: created
// objects placed and removed again, targets rebased onto their placements,
// target points grounded, model replacements, fires, weather and the rope.
#include "bucket_rope.h"
#include "building_models.h"
#include "fire_dousing.h"
#include "game_clock.h"
#include "mission_block.h"
#include "mission_file.h"
#include "mission_seams.h"
#include "mission_world.h"
#include "physics_fixture.h"
#include "placed_buildings.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "vek_physic_object.h"
#include "weather_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Height of every terrain cell and the y of the level's two placements; a target point given with
// y -1 is expected to come out at this value.
const float kGround = 4.0f;

// What Take records of the placements, so the level after ClearMissionWorld can be compared field
// by field with the level before setup; bodiesInWorld catches bodies left in the physics world or
// missing from it.
struct Snapshot {
    int32_t count;
    std::vector<int32_t> models;
    std::vector<std::vector<float>> matrices;
    std::vector<bool> bodies;
    int bodiesInWorld;
};

class MissionWorld : public phystest::WorldTest {
protected:
    // Builds the models, then the terrain, the ground and the two placements, then their bodies,
    // and clears mission state last, so each test starts from a level with no mission changes.
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        // Models 0 (static box), 1 (a crate of mass 5) and 2 (a static hut).
        phystest::BuildBoxes(&gBuildingModels[0], {{-1, 0, -1, 1, 2, 1}});
        phystest::BuildBoxes(&gBuildingModels[1], {{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}});
        phystest::BuildBoxes(&gBuildingModels[2], {{-2, 0, -2, 2, 3, 2}});
        for (int m = 0; m < 3; ++m) {
            // Only model 1 gets a mass (5), so its body's inverse mass is 1/5 = 0.2; models 0 and
            // 2 stay static.
            gBuildingModelInfos[m].mass = m == 1 ? 5.0f : 0.0f;
            gBuildingModelInfos[m].collisionShape = -1;
        }
        // A 1000 by 1000 grid of 10 by 10 cells, each 100 wide: x 420 falls in column 4 and z 650
        // in row 6.
        gTerrain.Create(1000, 1000, 10, 10);
        for (int c = 0; c < gTerrain.columns; ++c)
            for (int r = 0; r < gTerrain.rows + 2; ++r)
                gTerrain.cells[c][r].height = kGround;
        // Held in ground_ so GroundDeleter removes it from the world and frees it in TearDown.
        ground_.reset(phystest::GroundBox(600, 1, 600, 500, kGround, 500, 0x800));
        // The level's own two placements.
        gBuildingCount = 2;
        // Two placements of model 0 at x 100 and 150, z 100; placement 1's x of 150 is what the
        // replacement test expects after its restore.
        for (int i = 0; i < 2; ++i) {
            gBuildings[i].modelIndex = 0;
            VEK_Matrix m = phystest::Translation(100.0f + 50 * i, kGround, 100);
            // Copies the 16 floats (64 bytes) of the matrix.
            memcpy(gBuildings[i].matrix, m.m, 64);
            gBuildingPlacementInfos[i].inUse = 1;
        }
        // Bodies exist before any snapshot, so the baseline counts include them.
        CreateBuildingBodies();
        ClearMissionWorld();
        // Zeroed so counts parsed in an earlier test leave nothing for SetupMissionWorld to act
        // on.
        gMission.createdObjectCount = gMission.replacementCount = gMission.forcedFireCount = 0;
        gMissionDataSeams = {};
        gFireSourceCount = 0;
        gAnyCellBurning = 0;
    }
    void TearDown() override
    {
        // Mission changes go first, while the building bodies they touch still exist.
        ClearMissionWorld();
        DestroyBuildingBodies();
        gBuildingCount = 0;
        ground_.reset();
        gTerrain.Clear();
        for (int m = 0; m < 3; ++m)
            VEK_FreeModel(&gBuildingModels[m]);
        gMissionDataSeams = {};
        phystest::WorldTest::TearDown();
    }
    static Snapshot Take()
    {
        Snapshot s;
        s.count = gBuildingCount;
        for (int i = 0; i < gBuildingCount; ++i) {
            s.models.push_back(gBuildings[i].modelIndex);
            s.matrices.emplace_back(gBuildings[i].matrix, gBuildings[i].matrix + 16);
            s.bodies.push_back(gBuildingBodies[i].body != nullptr);
        }
        s.bodiesInWorld = VEK_PHYSICS_WORLD->getNumCollisionObjects();
        return s;
    }
    // Feeds each line, with its length, to ParseMissionLine in order; "#set_part" and
    // "#set_target" decide where the lines after them land, so the order matters.
    static void Parse(std::initializer_list<std::string> lines)
    {
        for (const std::string& l : lines)
            ParseMissionLine(l.c_str(), (int32_t)l.size());
    }
    struct GroundDeleter {
        void operator()(VEK_PhysicObject* o) const
        {
            VEK_DestroyPhysicObject(o);
            delete o;
        }
    };
    std::unique_ptr<VEK_PhysicObject, GroundDeleter> ground_;
};

TEST_F(MissionWorld, CreatedObjectsArePlacedTargetsFollowThemAndClearingRestoresTheLevel)
{
    const Snapshot before = Take();
    gMission.parsePart = -1;
    // Object 0 uses #m_model, which is not placed, so only objects 1 and 2 add placements, taking
    // indices 2 and 3 after the level's two.
    Parse({"#object_max 3",
           "#object_create 0 #m_model 1 10 5 10 0 0 0",  // a kind that is never placed
           "#object_create 1 #b_model 1 300 8 300 90 0 0",
           "#object_create 2 #b_model 2 420 4 650 0 0 0",
           "#part_max 2", "#set_part 0", "#target_max 4",
           "#set_target 0", "#target_object_index 0", "#target_point 10 -1 20 5",
           "#set_target 1", "#target_object_index 1", "#target_point 10 -1.5 20 5",
           "#set_target 2", "#target_object_index 2",
           "#set_part 1", "#target_max 1", "#set_target 0", "#target_object_index 1"});
    SetupMissionWorld();

    ASSERT_EQ(gBuildingCount, 4) << "two of the three created objects are placed";
    EXPECT_EQ(gBuildings[2].modelIndex, 1);
    EXPECT_EQ(gBuildings[3].modelIndex, 2);
    ASSERT_NE(gBuildingBodies[2].body, nullptr);
    // 1 / 5 = 0.2.
    EXPECT_FLOAT_EQ(gBuildingBodies[2].body->getInvMass(), 0.2f) << "the crate keeps its mass";
    EXPECT_FLOAT_EQ(gBuildingBodyInfos[2].mass, 5.0f);
    EXPECT_EQ(gBuildingBodies[3].body->getInvMass(), 0.0f);
    EXPECT_FLOAT_EQ(gBuildingPlacementInfos[3].x, 420.0f);
    EXPECT_EQ(gBuildingPlacementInfos[3].column, 4);  // cells of 100
    EXPECT_EQ(gBuildingPlacementInfos[3].row, 6);
    // The crate's 90 degrees about y take its x axis onto -z.
    EXPECT_NEAR(gBuildings[2].matrix[2], -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(gBuildings[2].matrix[12], 300.0f);

    const MissionPart& p0 = gMission.parts[0];
    // Target object indices are rebased onto placements: object 1 becomes 2 and object 2 becomes
    // 3; target 3 was never set.
    EXPECT_EQ(p0.targets[0].objectIndex, -1) << "the unplaced object gives its target no placement";
    EXPECT_EQ(p0.targets[1].objectIndex, 2);
    EXPECT_EQ(p0.targets[2].objectIndex, 3);
    EXPECT_EQ(p0.targets[3].objectIndex, -1);
    EXPECT_EQ(gMission.parts[1].targets[0].objectIndex, 2);
    EXPECT_FLOAT_EQ(p0.targets[0].point.y, kGround) << "y -1 sits on the ground";
    // Only y -1 is grounded; -1.5 is kept as given.
    EXPECT_EQ(p0.targets[1].point.y, -1.5f);
    EXPECT_EQ(gMission.active, 1);

    ClearMissionWorld();
    const Snapshot after = Take();
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.models, before.models);
    EXPECT_EQ(after.matrices, before.matrices);
    EXPECT_EQ(after.bodies, before.bodies);
    EXPECT_EQ(after.bodiesInWorld, before.bodiesInWorld);
    EXPECT_EQ(gMission.createdObjectCount, 0);
    EXPECT_EQ(gMission.active, 0);
}

TEST_F(MissionWorld, AMissionReadButNotSetUpRemovesNoneOfTheLevelsPlacements)
{
    const Snapshot before = Take();
    // Parsed but never set up: clearing must not drop placements 0 and 1 on the strength of the
    // parsed created-object count.
    Parse({"#object_max 2", "#object_create 0 #b_model 1 1 1 1 0 0 0", "#object_create 1 #b_model 2 1 1 1 0 0 0"});
    ClearMissionWorld();
    EXPECT_EQ(Take().count, before.count);

    // Objects that cannot be placed: a model outside the table, one not loaded.
    Parse({"#object_max 2", "#object_create 0 #b_model 300 1 1 1 0 0 0", "#object_create 1 #b_model 7 1 1 1 0 0 0"});
    SetupMissionWorld();
    EXPECT_EQ(gBuildingCount, before.count);
    EXPECT_EQ(gMission.placedObjectCount, 0);
    ClearMissionWorld();
    EXPECT_EQ(Take().count, before.count);
}

TEST_F(MissionWorld, ReplacementsSwapTheModelOnceAndAreUndone)
{
    // Each entry gives an entry index, a placement and a model: entry 0 puts model 2 on placement
    // 1; entry 1 names placement 9, which does not exist; entry 2 names model 250, which is not
    // loaded.
    Parse({"#object_replace_max 3", "#object_replace 0 1 2", "#object_replace 1 9 2", "#object_replace 2 0 250"});
    // Kept so the rebuild can be seen as a new body pointer.
    btRigidBody* old = gBuildingBodies[1].body;
    SetupMissionWorld();
    ObjectReplacement& r = gMission.replacements[0];
    EXPECT_EQ(r.replaced, 1);
    EXPECT_EQ(r.savedModel, 0);
    EXPECT_EQ(gBuildings[1].modelIndex, 2);
    btRigidBody* rebuilt = gBuildingBodies[1].body;
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, old);
    EXPECT_EQ(gMission.replacements[1].replaced, 0) << "no placement 9";
    EXPECT_EQ(gMission.replacements[2].replaced, 0) << "model 250 is not loaded";
    EXPECT_EQ(gBuildings[0].modelIndex, 0);

    // A second replace of an entry already in force must leave the body as it is.
    ReplaceObject(&r);
    EXPECT_EQ(gBuildingBodies[1].body, rebuilt) << "the model is in place: no second rebuild";

    ClearMissionWorld();
    EXPECT_EQ(gBuildings[1].modelIndex, 0);
    EXPECT_EQ(r.replaced, 0);
    ASSERT_NE(gBuildingBodies[1].body, nullptr);
    // The rebuilt body sits at placement 1's own x of 150.
    const btVector3 at = gBuildingBodies[1].body->getWorldTransform().getOrigin();
    EXPECT_FLOAT_EQ(at.x(), 150.0f);
    btRigidBody* restored = gBuildingBodies[1].body;
    RestoreReplacedObject(&r);
    EXPECT_EQ(gBuildingBodies[1].body, restored) << "a restore of a replacement not in force does nothing";
}

TEST_F(MissionWorld, RopeFiresAndWeatherOfTheFirstPart)
{
    gTerrain.cells[2][3].hasTree = 1;
    gTerrain.cells[4][4].hasTree = 0;
    gGameTimeMs = 5000;
    Parse({"#part_max 2", "#set_part 0", "#rope_len 12", "#rescue_type 1", "#pole_fire_max 2",
           "#pole_fire_add 0 2 3", "#pole_fire_add 1 4 4", "#set_part 1", "#rope_len 6",
           "#force_pole_fire_max 1", "#force_pole_fire 0 7 7", "#rain 0.5", "#clouds -1", "#timeofday 181", "#wind_speed 2"});
    // The live cloud amount; "#clouds -1" leaves it, so gCloudiness stays 0.25.
    gMission.cloudsDrawn = 0.25f;
    uint32_t interval = 0;
    // The lambda captures nothing and reaches the local through this static pointer.
    static uint32_t* sInterval = &interval;
    gMissionDataSeams.setFireSpreadInterval = [](uint32_t ms) { *sInterval = ms; };
    gMission.fireTimeStepMs = 30000;
    SetupMissionWorld();
    EXPECT_EQ(gRopeLength, 12.0f) << "the first part's rope serves the whole mission";
    gMission.currentPart = 1;
    EXPECT_EQ(gRopeLength, 12.0f);
    // Pole fire (2, 3) has a tree and burns; (4, 4) has none.
    EXPECT_EQ(gTerrain.cells[2][3].burning, 1);
    EXPECT_EQ(gTerrain.cells[4][4].burning, 0) << "a cell without trees does not burn";
    EXPECT_EQ(gAnyCellBurning, 1);
    // Only part 1's forced fire at (7, 7) becomes a fire source; the pole fires light cells.
    EXPECT_EQ(gFireSourceCount, 1) << "the forced fire";
    EXPECT_EQ(gFireSources[0].column, 7);
    // The spread clock starts at gGameTimeMs, 5000.
    EXPECT_EQ(gFireLastSpreadMs, 5000);
    EXPECT_EQ(interval, 30000u);
    EXPECT_EQ(gRainAmount, 0.5f);
    EXPECT_EQ(gCloudiness, 0.25f);
    // "#timeofday 181" lands in gStartPoint[0].
    EXPECT_DOUBLE_EQ(gStartPoint[0], 181.0);
    // With rain 0.5 and 10 as the second argument the blend gives 5.
    EXPECT_FLOAT_EQ(BlendMissionRain(0, 10), 5.0f);
    EXPECT_FLOAT_EQ(BlendMissionClouds(0, 10), 2.5f) << "unset clouds key: the live amount";

    // Without a current part the steps that read it are left out.
    ClearMissionWorld();
    // A rope length set directly must survive a setup whose current part is 0.
    SetRopeLength(9);
    gMission.currentPart = 0;
    SetupMissionWorld();
    EXPECT_EQ(gRopeLength, 9.0f);
}

}  // namespace
