// Ship folders through the real loaders: the generated rescue boat with the
// generator's values, the generated placement file and buoy, and small
// folders for the loaders' edges (seat and door gaps, key case, short lines,
// a missing flight file, the eleventh model-list line).
#include "asset_lists.h"
#include "contentgen.h"
#include "gl_test_window.h"
#include "level_fixture.h"
#include "model_lists.h"
#include "physics_fixture.h"
#include "ship_def.h"
#include "ship_instance.h"
#include "test_util.h"
#include "vehicle_def.h"
#include "vehicle_instance.h"
#include "vehicle_placement.h"
#include "vehicles_fixture.h"
#include "vek_flight_params.h"
#include "vek_texture_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Generated content is built once per suite into a shared temporary folder, while each test gets
// its own small window, texture cache and run folder and copies into that run folder only the
// paths it needs.
class ShipFolders : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        content_ = new vektest::TempDir();
        // Both the "models" and the "ships" steps run, because the placement test below also reads
        // the buoy model.
        ASSERT_TRUE(contentgen::RunSteps(content_->path(), {"models", "ships"}));
    }
    static void TearDownTestSuite()
    {
        delete content_;
        // Cleared so that a later run of the suite's setup starts from null.
        content_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(window_.ok());
        ASSERT_TRUE(VEK_CreateTextureCache());
        InstallVehicleDefLoaders();
        // Zeroed before and after each test so that no test sees ships listed by an earlier one.
        gListedShipCount = 0;
    }
    void TearDown() override
    {
        // The definitions are freed while the texture cache still exists, which is the reverse of
        // the order SetUp uses.
        FreeShipDefs();
        gListedShipCount = 0;
        VEK_DestroyTextureCache();
    }
    void Copy(const std::string& relative)
    {
        // std::filesystem::copy does not create missing parent folders of the target, so they are
        // made first.
        fs::create_directories(fs::path(run_.file(relative)).parent_path());
        fs::copy(content_->file(relative), run_.file(relative),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // Builds a model list with one "#SetLOD 0" line and then the given number of identical ship00
    // lines, each giving mass 2000, a CONVEXHULL shape and the attitude 0 180 180; for example,
    // List(2) has three lines.
    static std::string List(int lines)
    {
        std::string list = "#SetLOD 0\n";
        for (int i = 0; i < lines; i++) list += "#s_model models/ships/ship00 2000 CONVEXHULL 0 180 180\n";
        return list;
    }

    static vektest::TempDir* content_;
    vektest::GlTestWindow window_{32, 32};
    leveltest::RunFolder run_;
};
vektest::TempDir* ShipFolders::content_ = nullptr;

TEST_F(ShipFolders, TheGeneratedBoatLoadsWithTheGeneratorsValues)
{
    Copy("models/ships/ship00");
    ASSERT_TRUE(run_.Write("data/model.txt", List(1)));
    ASSERT_TRUE(LoadModelListFile("data/model.txt", 0));
    ASSERT_EQ(gShipDefCount, 1);
    const ShipDef& d = gShipDefs[0];
    EXPECT_EQ(d.index, 0);
    EXPECT_EQ(d.mass, 2000.0f);
    // The list's CONVEXHULL word comes out as shape type 8.
    EXPECT_EQ(d.shapeType, 8);
    EXPECT_EQ(d.attitudeTargets[1], 180.0f);
    EXPECT_EQ(d.attitudeTargets[2], 180.0f);
    // The fourth attitude target is 1 even though the list line gives only three numbers.
    EXPECT_EQ(d.attitudeTargets[3], 1.0f);
    EXPECT_EQ(d.camDistance, 16.0f);
    EXPECT_EQ(d.capacity, 6);
    EXPECT_EQ(d.doorCount, 2);
    EXPECT_EQ(d.doorReach, 2.5f);
    // The door joints are found by name in the hull, so their indices only need to be valid.
    EXPECT_GE(d.doorJoints[0], 0);
    EXPECT_GE(d.doorJoints[1], 0);
    for (int i = 0; i < 2; i++) EXPECT_GT(VEK_GetJointCount(&d.doors[i].boardingAnimation), 0) << i;
    EXPECT_EQ(d.seatCount, 4);
    EXPECT_GT(VEK_GetVertexCount(&d.hullModel), 0u);
    ASSERT_NE(d.flightParams, nullptr);
    // These values come from the generated flight file; the gaps test shows that without that file
    // every slot stays zero.
    EXPECT_EQ(d.flightParams->slot[VEK_FLIGHT_LINEAR_SPEED_FRONT], 5.0f);
    EXPECT_EQ(d.flightParams->slot[VEK_FLIGHT_ANGULAR_SPEED_FRONT], 1.0f);
    // The hull's waterline is its origin: the keel below, the deck above.
    EXPECT_LT(d.hullModel.boundMin[1], -0.3f);
    EXPECT_GT(d.hullModel.boundMax[1], 0.6f);
    // Door 0 at the stern, behind the wake's mark 1.65 back.
    float stern[3];
    // The door 0 joint's comment "2.5" is also where the door reach comes from, as the gaps test's
    // "3.5" confirms.
    ASSERT_GE(VEK_FindJointRestPositionByComment(&d.hullModel, "2.5", stern), 0);
    EXPECT_LT(stern[2], -1.65f);
}

TEST_F(ShipFolders, TheGeneratedPlacementPutsTheBoatOnTheWaterAndTheBuoyHasItsLamp)
{
    Copy("models/ships/ship00");
    ASSERT_TRUE(run_.Write("data/model.txt", List(1)));
    ASSERT_TRUE(LoadModelListFile("data/model.txt", 0));
    const std::string file = content_->file("data/freefly_vehicles.data");
    // The file has a 12-byte header and 68 bytes per entry, and there are four entries.
    ASSERT_EQ(fs::file_size(file), 12u + 68u * (1 + 2 + 1)) << "a parked helicopter, two cars, the boat";
    for (int level : {1, 6})
        for (int n = 1; n <= 6; n++)
            EXPECT_TRUE(fs::exists(content_->file("data/level" + std::to_string(level) + "/mission" +
                                                  std::to_string(n) + "/mission_vehicles.data")))
                << level << " " << n;

    // Placement needs the physics world and both instance pools to exist before it loads.
    ASSERT_TRUE(CreatePhysicsWorld());
    AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
    AllocShipInstances(SHIP_INSTANCE_CAPACITY);
    // The placement file is read from the generated content in place, not from the run folder.
    ASSERT_TRUE(LoadVehiclePlacement(file.c_str()));
    ASSERT_EQ(gShipInstanceCount, 1);
    EXPECT_EQ(gShipInstances[0].defIndex, 0);
    // Element 13 of the matrix is the y translation, so the boat sits at water level 0.
    EXPECT_EQ(gShipInstances[0].spawnMatrix[13], 0.0f);
    EXPECT_GT(gShipInstances[0].spawnMatrix[12], 1.0f) << "inside the island's square";
    EXPECT_EQ(gVehicleInstanceCount, 0) << "no helicopter type loaded: the entry is skipped";
    FreeShipInstances();
    FreeVehicleInstances();
    VEK_DestroyPhysicsWorld();

    VEK_Ms3d_model buoy;
    ASSERT_TRUE(VEK_LoadModel(&buoy, content_->file("models/buoy.ms3d").c_str(), 1));
    ASSERT_GE(VEK_GetJointCount(&buoy), 1);
    VEK_Vec4 lamp;
    // Joint 0 is read through an identity transform, so the world position equals the rest
    // position.
    ASSERT_TRUE(VEK_GetJointRestPositionWorld(&buoy, 0, phystest::Translation(0, 0, 0), &lamp));
    EXPECT_GT(lamp.y, 2.0f) << "on top of the pennant pole";
}

TEST_F(ShipFolders, SeatAndDoorGapsCountWhatIsThere)
{
    const std::string f = "models/ships/gaps";
    // The hull has joints for doors 0 and 2 but none for door 1; only door 0 carries a reach
    // comment.
    ASSERT_TRUE(vehiclestest::WriteJointBox(run_.file(f + "/ship.ms3d"), 1.0f,
                                            {{"#door0", "3.5", {0, 0, -1}}, {"#door2", "", {1, 0, 0}}}));
    // Seat animations exist only for seats 0 and 3.
    for (int seat : {0, 3})
        ASSERT_TRUE(vehiclestest::WriteJointBox(run_.file(f + "/cargo_actor_animation" + std::to_string(seat) + ".ms3d"),
                                                0.2f, {{"seat", "", {0, 0, 0}}}));
    // A boarding animation is given only for door 2.
    ASSERT_TRUE(vehiclestest::WriteJointBox(run_.file(f + "/ship_actor_animation2.ms3d"), 0.2f, {{"j", "", {0, 0, 0}}}));
    // Keys in any case; a line of one character and an unknown key are passed by.
    ASSERT_TRUE(vehiclestest::WriteText(run_.file(f + "/vehicle_data.ini"), "#CAPACITY 3\nx\n#Camdist 7.5\n#crew 9\n"));
    ShipDef* d = &gShipDefs[0];
    const float attitude[4] = {0, 180, 180, 1};
    // The load goes straight into slot 0 with mass 100 and shape type 1, bypassing the model list,
    // so the count is set by hand afterwards.
    LoadShipDef(d, f.c_str(), 100.0f, 1, attitude);
    gShipDefCount = 1;
    // Seats are packed: the files for seats 0 and 3 fill slots 0 and 1, so slot 1 has joints and
    // slot 2 is empty.
    EXPECT_EQ(d->seatCount, 2);
    EXPECT_GT(VEK_GetJointCount(&d->seats[1].seatAnimation), 0);
    EXPECT_EQ(VEK_GetJointCount(&d->seats[2].seatAnimation), 0);
    // Doors are not packed: each door keeps its joint number, so slot 1 holds -1 and slot 2 holds
    // a joint.
    EXPECT_EQ(d->doorCount, 2) << "joints 0 and 2";
    EXPECT_EQ(d->doorJoints[1], -1);
    EXPECT_GE(d->doorJoints[2], 0);
    // The reach comes from door 0's comment; "CAPACITY" in upper case and "Camdist" in mixed case
    // are both read.
    EXPECT_EQ(d->doorReach, 3.5f);
    EXPECT_EQ(d->capacity, 3);
    EXPECT_EQ(d->camDistance, 7.5f);
    // No "ship_phy.ini": every flight parameter zero.
    ASSERT_NE(d->flightParams, nullptr);
    for (float v : d->flightParams->slot) EXPECT_EQ(v, 0.0f);

    // A ship of it uses doors 0 and 1; door 2's boarding animation stays in the definition.
    ASSERT_TRUE(CreatePhysicsWorld());
    AllocShipInstances(SHIP_INSTANCE_CAPACITY);
    // The instance copies the door count of 2, and with it only doors 0 and 1.
    CreateShip(d, phystest::Translation(0, 0, 0));
    ASSERT_EQ(gShipInstanceCount, 1);
    EXPECT_EQ(gShipInstances[0].doorCount, 2);
    EXPECT_EQ(gShipInstances[0].doorJoints[1], -1);
    EXPECT_EQ(VEK_GetJointCount(&gShipInstances[0].doors[2].boardingAnimation), 0);
    FreeShipInstances();
    VEK_DestroyPhysicsWorld();
}

TEST_F(ShipFolders, AnEleventhModelListLineLoadsNothing)
{
    Copy("models/ships/ship00");
    // Eleven lines go in, but the count stops at SHIP_DEF_CAPACITY and the loader still reports
    // success; each loaded slot's index equals its position.
    ASSERT_TRUE(run_.Write("data/model.txt", List(11)));
    ASSERT_TRUE(LoadModelListFile("data/model.txt", 0));
    EXPECT_EQ(gShipDefCount, SHIP_DEF_CAPACITY);
    for (int i = 0; i < SHIP_DEF_CAPACITY; i++) EXPECT_EQ(gShipDefs[i].index, i);
}

}  // namespace
