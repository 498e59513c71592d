// Ground-vehicle folders through the real loaders: the game keys of
// "vehicle_data.ini" with their edges, folders with gaps in the door and seat
// files, a folder without a chassis, and the two generated cars.
#include "car_def.h"
#include "car_instance.h"
#include "contentgen.h"
#include "gen_cars.h"
#include "level_fixture.h"
#include "test_util.h"
#include "vehicles_fixture.h"
#include "vek_physics.h"
#include "vek_vehicle_def.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vehiclestest::CountLines;
using vehiclestest::JointSpec;
using vehiclestest::WriteJointBox;

// Door fields as the data file leaves them.
struct DoorLinks {
    int usesPath, pathJoint, childDoor;
};

void ReadDataText(CarDef* def, const std::string& text)
{
    FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    ASSERT_NE(file, nullptr);
    ReadCarDataStream(def, file);
    fclose(file);
}

// A record as an earlier load left it: a camera distance, a capacity and
// door links the next read must reset.
void Preset(CarDef* def)
{
    def->camDistance = 7.0f;
    def->capacity = 5;
    for (VehicleDoor& door : def->doors) {
        door.usesPath = 1;
        door.pathJoint = 9;
        door.childDoor = 5;
    }
}

TEST(CarData, KeysApplyAndBadLinesChangeNothing)
{
    struct Case {
        const char* text;
        float camDistance;
        int capacity;
        int door;  // the door the line sets, -1 none
        DoorLinks links;
    };
    const Case cases[] = {
        {"#camdist 6.5\n", 6.5f, 5, -1, {}},
        {"#camdist\n", 7.0f, 5, -1, {}},  // a key without its value is skipped
        {"#CAPACITY 3\n", 7.0f, 3, -1, {}},
        {"#path_djoint 1 4\n", 7.0f, 5, 1, {1, 4, -1}},
        {"#path_djoint 8 1\n", 7.0f, 5, -1, {}},
        {"#path_djoint 2\n", 7.0f, 5, -1, {}},
        {"#door_child 0 8\n", 7.0f, 5, -1, {}},
        {"#door_child 0 -1\n", 7.0f, 5, -1, {}},
        {"#door_child -1 2\n", 7.0f, 5, -1, {}},
        {"#door_child 3 1\r\n", 7.0f, 5, 3, {0, 0, 1}},
        {"#door_child 7 0\n", 7.0f, 5, 7, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        CarDef def;
        Preset(&def);
        ReadDataText(&def, c.text);
        EXPECT_EQ(def.camDistance, c.camDistance) << c.text;
        EXPECT_EQ(def.capacity, c.capacity) << c.text;
        for (int d = 0; d < VEHICLE_DOOR_CAPACITY; d++) {
            const DoorLinks want = d == c.door ? c.links : DoorLinks{0, 0, -1};
            EXPECT_EQ(def.doors[d].usesPath, want.usesPath) << c.text << " door " << d;
            EXPECT_EQ(def.doors[d].pathJoint, want.pathJoint) << c.text << " door " << d;
            EXPECT_EQ(def.doors[d].childDoor, want.childDoor) << c.text << " door " << d;
        }
    }
}

class CarFolders : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (CarDef& d : gCarDefs) FreeCarDef(&d);
        gCarDefCount = 0;
    }
    // A folder with a chassis of the given joints, a wheel, the door files
    // and seat files by number (seat n a box of half size 0.1 x (n + 1)), and
    // a boarding animation for door 0 when it has a file.
    std::string Folder(const std::string& name, const std::vector<JointSpec>& joints, const std::vector<int>& doors,
                       const std::vector<int>& seats, bool withModels = true)
    {
        const std::string folder = "models/cars/" + name;
        std::string ini = "#name \"" + name + "\"\n";
        if (withModels)
            ini += "#model " + folder + "/chassis.ms3d\n#collision #C_BOX\n#max_wheel_model 1\n#m0 " + folder +
                   "/wheel.ms3d\n";
        EXPECT_TRUE(run_.Write(folder + "/vehicle.ini", ini));
        EXPECT_TRUE(WriteJointBox(run_.file(folder + "/chassis.ms3d"), 1.0f, joints));
        EXPECT_TRUE(WriteJointBox(run_.file(folder + "/wheel.ms3d"), 0.3f));
        EXPECT_TRUE(WriteJointBox(run_.file(folder + "/vehicle_glass.ms3d"), 0.9f));
        for (int d : doors) {
            const std::string n = std::to_string(d);
            EXPECT_TRUE(WriteJointBox(run_.file(folder + "/vehicle_door" + n + ".ms3d"), 0.4f, {{"door", "", {0, 0, 0}}}));
            if (d == 0)
                EXPECT_TRUE(WriteJointBox(run_.file(folder + "/vehicle_actor_animation0.ms3d"), 0.2f,
                                          {{"pelvis", "", {0, 0, 0}}}));
        }
        for (int s : seats)
            EXPECT_TRUE(WriteJointBox(run_.file(folder + "/cargo_actor_animation" + std::to_string(s) + ".ms3d"),
                                      0.1f * (s + 1), {{"pelvis", "", {0, 0, 0}}}));
        return folder;
    }
    leveltest::RunFolder run_;
};

TEST_F(CarFolders, DoorFilesKeepTheirPlacesAndSeatsArePacked)
{
    const std::string folder =
        Folder("gaps", {{"#door0", "1.7", {-1, 0, 0}}, {"#door2", "", {1, 0, 0}}}, {0, 2}, {1, 3});
    CarDef& def = gCarDefs[0];
    LoadListedCarDef(0, folder.c_str());
    EXPECT_EQ(gCarDefCount, 1);
    ASSERT_NE(def.vehicle, nullptr);
    EXPECT_EQ(def.doorCount, 2);
    EXPECT_GT(VEK_GetVertexCount(&def.doors[0].doorModel), 0u);
    EXPECT_EQ(VEK_GetVertexCount(&def.doors[1].doorModel), 0u) << "door 1 stays empty";
    EXPECT_GT(VEK_GetVertexCount(&def.doors[2].doorModel), 0u) << "door 2 loaded, though not counted";
    EXPECT_GT(VEK_GetJointCount(&def.doors[0].boardingAnimation), 0);
    const int32_t joints[VEHICLE_DOOR_CAPACITY] = {0, -1, 1, -1, -1, -1, -1, -1};
    for (int d = 0; d < VEHICLE_DOOR_CAPACITY; d++) EXPECT_EQ(def.doorJoints[d], joints[d]) << d;
    EXPECT_FLOAT_EQ(def.doorReach, 1.7f);
    ASSERT_EQ(def.seatCount, 2);
    // Seat files 1 and 3 fill seats 0 and 1 (their boxes tell them apart).
    EXPECT_NEAR(def.seats[0].seatAnimation.boundMax[0], 0.2f, 1e-5f);
    EXPECT_NEAR(def.seats[1].seatAnimation.boundMax[0], 0.4f, 1e-5f);
    EXPECT_EQ(def.seats[0].actor, -1);
    EXPECT_GT(VEK_GetVertexCount(&def.glassModel), 0u);

    // The release empties the doors past the count too; the seat count stays.
    FreeCarDefs();
    EXPECT_EQ(gCarDefCount, 0);
    EXPECT_EQ(def.vehicle, nullptr);
    EXPECT_EQ(def.doorCount, 0);
    EXPECT_EQ(def.seatCount, 2);
    for (const VehicleDoor& door : def.doors) {
        EXPECT_EQ(VEK_GetVertexCount(&door.doorModel), 0u);
        EXPECT_EQ(door.childDoor, -1);
    }
    EXPECT_EQ(VEK_GetVertexCount(&def.seats[0].seatAnimation), 0u);
}

TEST_F(CarFolders, TheReachComesFromTheFirstDoorJointAlone)
{
    // No door 0 file, yet its joint's comment is the reach; without the
    // data file the earlier camera distance and capacity stay.
    const std::string folder = Folder("reach", {{"#door0", "2.5", {-1, 0, 0}}, {"#door1", "9", {1, 0, 0}}}, {1}, {});
    CarDef& def = gCarDefs[0];
    def.camDistance = 4.0f;
    def.capacity = 2;
    LoadCarDef(&def, folder.c_str());
    EXPECT_FLOAT_EQ(def.doorReach, 2.5f);
    EXPECT_EQ(def.doorCount, 1);
    EXPECT_EQ(def.camDistance, 4.0f);
    EXPECT_EQ(def.capacity, 2);
    // A joint without a comment keeps the reach of the previous load.
    const std::string bare = Folder("bare", {{"#door0", "", {-1, 0, 0}}}, {0}, {});
    LoadCarDef(&def, bare.c_str());
    EXPECT_FLOAT_EQ(def.doorReach, 2.5f);
    EXPECT_EQ(def.doorJoints[1], -1);
}

TEST_F(CarFolders, WithoutChassisOrWheelsThereIsNoVehicleAndNoCar)
{
    const std::string folder = Folder("empty", {{"#door0", "1", {0, 0, 0}}}, {0, 1}, {0}, false);
    CarDef& def = gCarDefs[0];
    LoadListedCarDef(0, folder.c_str());
    EXPECT_EQ(def.vehicle, nullptr);
    EXPECT_EQ(def.doorCount, 0);
    EXPECT_EQ(VEK_GetVertexCount(&def.pathModel), 0u);
    EXPECT_GT(VEK_GetVertexCount(&def.glassModel), 0u) << "the glass loads regardless";

    AllocCarInstances(2);
    CreateCar(&def, VEK_SetMatrixIdentity());
    EXPECT_EQ(gCarInstanceCount, 0);
    EXPECT_EQ(CountLines(run_.Log(), "ground vehicle without a chassis not created"), 1);
    FreeCarInstances();
}

TEST_F(CarFolders, TheGeneratedCarsLoadAsWritten)
{
    ASSERT_TRUE(contentgen::RunSteps(run_.path(), {"cars"}));
    LoadListedCarDef(0, "models/cars/car00");
    LoadListedCarDef(1, contentgen::kFireTruckFolder);
    ASSERT_EQ(gCarDefCount, 2);
    struct Want {
        const char* name;
        float camDistance, reach;
    };
    const Want want[2] = {{"Estate car", 6.0f, 1.6f}, {"firetruck", 10.0f, 2.0f}};
    for (int i = 0; i < 2; i++) {
        const CarDef& def = gCarDefs[i];
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(def.index, i);
        ASSERT_NE(def.vehicle, nullptr);
        EXPECT_STREQ(def.vehicle->name, want[i].name);
        EXPECT_EQ(def.vehicle->wheelCount, 4);
        EXPECT_EQ(def.vehicle->crashModel, 1);
        EXPECT_GT(def.vehicle->maxSpeed, 0.0f);
        EXPECT_GT(def.vehicle->maxSpeedReverse, 0.0f);
        EXPECT_EQ(def.camDistance, want[i].camDistance);
        EXPECT_EQ(def.capacity, 3);
        EXPECT_FLOAT_EQ(def.doorReach, want[i].reach);
        EXPECT_EQ(def.doorCount, 4);
        EXPECT_EQ(def.seatCount, 3);
        EXPECT_EQ(VEK_GetJointCount(&def.pathModel), 12);
        EXPECT_GT(VEK_GetVertexCount(&def.glassModel), 0u);
        EXPECT_EQ(def.doors[0].childDoor, 2);
        EXPECT_EQ(def.doors[1].childDoor, 3);
        for (int d = 0; d < 4; d++) {
            EXPECT_GE(def.doorJoints[d], 0) << d;
            EXPECT_EQ(def.doors[d].usesPath, 1) << d;
            EXPECT_LT(def.doors[d].pathJoint, 12) << d;
            EXPECT_GE(VEK_FindGroup(&def.doors[d].doorModel, "door"), 0) << d;
            EXPECT_GT(VEK_GetTotalFrames(&def.doors[d].doorModel), 1) << d;
            EXPECT_EQ(VEK_GetJointCount(&def.doors[d].boardingAnimation) > 0, d == 0) << d;
        }
        for (const char* lamp : {"#light_front_l", "#light_back_r", "#light_reverse"})
            EXPECT_GE(VEK_FindJoint(def.vehicle->chassisModel, lamp), 0) << lamp;
    }

    // Reloading the model lists frees the definitions: the cars made from
    // them go first, never left pointing into freed ones.
    ASSERT_TRUE(CreatePhysicsWorld());
    AllocCarInstances(CAR_INSTANCE_CAPACITY);
    CreateCar(&gCarDefs[1], VEK_SetMatrixIdentity());
    ASSERT_EQ(gCarInstanceCount, 1);
    FreeCarDefs();
    EXPECT_EQ(gCarInstanceCount, 0);
    EXPECT_EQ(gCarInstances[0].vehicle, nullptr);
    FreeCarInstances();
    VEK_DestroyPhysicsWorld();
}

}  // namespace
