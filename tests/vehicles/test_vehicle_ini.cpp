// "vehicle.ini", "vehicle_phy.ini" and the hoist data files through the real
// readers, from files in a scratch run folder.
#include "level_fixture.h"
#include "log.h"
#include "vehicle_def.h"
#include "vehicles_fixture.h"
#include "vek_flight_params.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using vehiclestest::CountLines;
using vehiclestest::WriteText;

class VehicleIni : public ::testing::Test {
protected:
    // Reads the text as folder "heli"'s "vehicle.ini" into def.
    void Read(VehicleDef* d, const std::string& text)
    {
        WriteText(run_.file("heli/vehicle.ini"), text);
        ReadVehicleIni(d, "heli");
    }
    leveltest::RunFolder run_;
    VehicleDef def_;
};

TEST_F(VehicleIni, KeyLines)
{
    struct Case {
        const char* text;
        std::function<void(const VehicleDef&)> check;
    };
    const std::string longName(60, 'n');
    const std::string longNameLine = "#name " + longName;
    const Case cases[] = {
        {"#NAME \"Sea Hawk\"", [](const VehicleDef& d) { EXPECT_STREQ(d.name, "Sea Hawk"); }},
        {"#name", [](const VehicleDef& d) { EXPECT_STREQ(d.name, "before"); }},
        {"#mass,1200", [](const VehicleDef& d) { EXPECT_EQ(d.mass, 1200.0f); }},
        {"#Mass\t1200", [](const VehicleDef& d) { EXPECT_EQ(d.mass, 1000.0f); }},  // a tab joins key and value
        {"#rot2v 5", [](const VehicleDef& d) { EXPECT_EQ(d.secondRotorVertical, 1); }},
        {"#rot2v abc", [](const VehicleDef& d) { EXPECT_EQ(d.secondRotorVertical, 0); }},
        {"#rot2dir -1", [](const VehicleDef& d) { EXPECT_EQ(d.secondRotorReversed, 1); }},
        {"#addedmesh 5", [](const VehicleDef& d) { EXPECT_EQ(d.addedMeshes, 5); }},
        {"#capacity 6 7", [](const VehicleDef& d) { EXPECT_EQ(d.capacity, 6); }},
        {"#lifting 2500.5", [](const VehicleDef& d) { EXPECT_EQ(d.liftTime, 2500.5f); }},
        {"#unknown 5\n#x\n#torque 3", [](const VehicleDef& d) { EXPECT_EQ(d.torque, 3.0f); }},
        {"#path_djoint 0 2", [](const VehicleDef& d) {
             EXPECT_EQ(d.doors[0].usesPath, 1);
             EXPECT_EQ(d.doors[0].pathJoint, 2);
         }},
        {"#path_djoint 8 2", [](const VehicleDef& d) {
             for (const VehicleDoor& door : d.doors) EXPECT_EQ(door.usesPath, 0);
         }},
        {"#door_child 1 0", [](const VehicleDef& d) { EXPECT_EQ(d.doors[1].childDoor, 0); }},
        {"#door_child 3 8\n#door_child 3 -1\n#door_child -1 2", [](const VehicleDef& d) {
             for (const VehicleDoor& door : d.doors) EXPECT_EQ(door.childDoor, -1);
         }},
        {longNameLine.c_str(), [&](const VehicleDef& d) { EXPECT_EQ(std::string(d.name), longName.substr(0, 51)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VehicleDef d;
        strcpy(d.name, "before");
        d.doors[3].childDoor = 5;  // a file read resets every link it does not set
        d.doors[5].usesPath = 1;
        Read(&d, c.text);
        c.check(d);
        if (!strstr(c.text, "#door_child")) EXPECT_EQ(d.doors[3].childDoor, -1);
        if (!strstr(c.text, "#path_djoint")) EXPECT_EQ(d.doors[5].usesPath, 0);
    }
    // Door indices outside 0..7 are reported, not written.
    EXPECT_EQ(CountLines(run_.Log(), "heli/vehicle.ini: no such door: #door_child 3 8"), 1);
    EXPECT_EQ(CountLines(run_.Log(), "heli/vehicle.ini: no such door: #path_djoint 8 2"), 1);
}

TEST_F(VehicleIni, EveryKeyLandsInItsField)
{
    Read(&def_,
         "#name \"Coast Guard\"\r\n#category 1\r\n#maxspeed 250\r\n#torque 90000\r\n#mass 5400\r\n"
         "#vir1y 2.1\r\n#vir1z 0.4\r\n#vir2y 1.6\r\n#vir2z -7.5\r\n#rot2v 1\r\n#rot2dir 1\r\n#addedmesh 4\r\n"
         "#camdist 14\r\n#sizexfront 2\r\n#sizexback 3\r\n#sizez 8\r\n#type 2\r\n#headright 0.4\r\n"
         "#headfront 1.8\r\n#headup 1.2\r\n#lifting 3000\r\n#height 16.5\r\n#length 57\r\n#weight 5400\r\n"
         "#speed 150\r\n#range 700\r\n#ceiling 15000\r\n#capacity 8\r\n#path_djoint 1 4\r\n#door_child 0 1\r\n");
    EXPECT_STREQ(def_.name, "Coast Guard");  // CR LF lines leave no CR in the values
    EXPECT_EQ(def_.category, 1);
    const float floats[] = {def_.maxSpeed,  def_.torque,     def_.mass,      def_.mainRotorY, def_.mainRotorZ,
                            def_.secondRotorY, def_.secondRotorZ, def_.cameraDistance, def_.sizeXFront,
                            def_.sizeXBack, def_.sizeZ,      def_.headRight, def_.headFront, def_.headUp,
                            def_.liftTime,  def_.height,     def_.length,    def_.weight,    def_.speed,
                            def_.range,     def_.ceiling};
    const float expected[] = {250, 90000, 5400, 2.1f, 0.4f, 1.6f, -7.5f, 14, 2, 3, 8, 0.4f,
                              1.8f, 1.2f, 3000, 16.5f, 57, 5400, 150, 700, 15000};
    for (size_t i = 0; i < sizeof floats / sizeof floats[0]; ++i) EXPECT_EQ(floats[i], expected[i]) << i;
    EXPECT_EQ(def_.secondRotorVertical, 1);
    EXPECT_EQ(def_.secondRotorReversed, 1);
    EXPECT_EQ(def_.addedMeshes, 4);
    EXPECT_EQ(def_.type, 2);
    EXPECT_EQ(def_.capacity, 8);
    EXPECT_EQ(def_.doors[1].usesPath, 1);
    EXPECT_EQ(def_.doors[1].pathJoint, 4);
    EXPECT_EQ(def_.doors[0].childDoor, 1);
    EXPECT_EQ(CountLines(run_.Log(), "loaded vehicle data"), 1);
}

TEST_F(VehicleIni, SecondTypeKeepsTheKeysItLacks)
{
    Read(&def_, "#name A\n#torque 70000\n#mass 3000\n#door_child 2 1\n");
    Read(&def_, "#name B\n#mass 1200\n");
    EXPECT_STREQ(def_.name, "B");
    EXPECT_EQ(def_.mass, 1200.0f);
    EXPECT_EQ(def_.torque, 70000.0f);  // B has no "#torque": A's stays
    EXPECT_EQ(def_.doors[2].childDoor, -1);  // links are per file
}

TEST_F(VehicleIni, CategoryLoadsTheEngineSoundsOnEveryLine)
{
    struct Pair {
        int32_t category;
        const char* loop;
        const char* low;
    } pairs[] = {{0, "sfx/helilight.wav", "sfx/helilightlow.wav"},
                 {1, "sfx/helimedium.wav", "sfx/helimediumlow.wav"},
                 {2, "sfx/heliheavy.wav", "sfx/heliheavylow.wav"},
                 {-1, "sfx/heliheavy.wav", "sfx/heliheavylow.wav"}};
    for (const Pair& p : pairs) {
        EXPECT_STREQ(EngineSoundFiles(p.category)[0], p.loop) << p.category;
        EXPECT_STREQ(EngineSoundFiles(p.category)[1], p.low) << p.category;
    }
    Read(&def_, "#category 0\n#category 2\n");
    EXPECT_EQ(def_.category, 2);  // the last line's pair stays
    EXPECT_EQ(CountLines(run_.Log(), "loaded vehicle sounds"), 2);
}

TEST_F(VehicleIni, LongLinesAreCutAt254Characters)
{
    const std::string longName = "#name " + std::string(294, 'x');  // 300 characters
    // The value of the second line lies past the cut: the key is left without one.
    const std::string lateValue = "#capacity" + std::string(250, ' ') + "9";
    Read(&def_, longName + "\n" + lateValue + "\n#torque 7\n");
    EXPECT_EQ(std::string(def_.name), std::string(51, 'x'));
    EXPECT_EQ(def_.capacity, 0);
    EXPECT_EQ(def_.torque, 7.0f);  // reading goes on after a cut line
    EXPECT_EQ(CountLines(run_.Log(), "heli/vehicle.ini: line cut at 254 characters: " + longName.substr(0, 254)), 1);
}

TEST_F(VehicleIni, FlightParametersAreReplacedOnEveryRead)
{
    // No "vehicle.ini": the values stay, the parameters are still replaced,
    // and the log names the missing file instead of claiming data was loaded.
    def_.torque = 5.0f;
    WriteText(run_.file("heli/vehicle_phy.ini"), "#linear_speed 3\n#angular_fforce 9\n");
    ReadVehicleIni(&def_, "heli");
    ASSERT_NE(def_.flightParams, nullptr);
    EXPECT_EQ(def_.flightParams->slot[VEK_FLIGHT_LINEAR_SPEED], 3.0f);
    EXPECT_EQ(def_.flightParams->slot[VEK_FLIGHT_ANGULAR_FFORCE], 9.0f);
    EXPECT_EQ(def_.torque, 5.0f);
    EXPECT_EQ(CountLines(run_.Log(), "loaded vehicle data"), 0);
    EXPECT_EQ(CountLines(run_.Log(), "heli/vehicle.ini: missing, the helicopter keeps its values"), 1);

    // A directory in its place is said as one.
    std::filesystem::create_directories(run_.file("heli/vehicle.ini"));
    ReadVehicleIni(&def_, "heli");
    EXPECT_EQ(def_.torque, 5.0f);
    EXPECT_EQ(CountLines(run_.Log(), "heli/vehicle.ini: is a directory, the helicopter keeps its values"), 1);
    std::filesystem::remove(run_.file("heli/vehicle.ini"));

    // A folder without "vehicle_phy.ini" flies on zeros, not on the last type's numbers.
    std::filesystem::remove(run_.file("heli/vehicle_phy.ini"));
    Read(&def_, "#torque 6\n");
    ASSERT_NE(def_.flightParams, nullptr);
    for (int i = 0; i < VEK_FLIGHT_SLOT_COUNT; ++i) EXPECT_EQ(def_.flightParams->slot[i], 0.0f) << i;
    EXPECT_EQ(def_.torque, 6.0f);
}

// The game reads a helicopter's files several times in one load (the menu
// helicopter, the list's definitions, the level's helicopter): each fault of
// "vehicle.ini" and "vehicle_phy.ini" is said once per file and load, and a
// value that is not finite is refused in both as "vehicle_phy.ini" refuses it.
TEST_F(VehicleIni, EachFaultIsSaidOncePerFileAndLoad)
{
    WriteText(run_.file("heli/vehicle_phy.ini"), "#linear_speed 2\n#linear_speed nan\n");
    WriteText(run_.file("heli/vehicle.ini"), "#mass 900\n#mass nan\n#door_child 3 8\n");
    const char* lines[] = {"heli/vehicle.ini: #mass value nan is not a finite number, 900 kept",
                           "heli/vehicle.ini: no such door: #door_child 3 8",
                           "heli/vehicle_phy.ini: #linear_speed value nan is not a finite number, 2 kept"};
    for (int load = 1; load <= 2; ++load) {
        for (int read = 0; read < 4; ++read)
            ReadVehicleIni(&def_, "heli");
        EXPECT_EQ(def_.mass, 900.0f);
        EXPECT_EQ(def_.flightParams->slot[VEK_FLIGHT_LINEAR_SPEED], 2.0f);
        for (const char* line : lines)
            EXPECT_EQ(CountLines(run_.Log(), line), load) << line << "\n" << run_.Log();
        LogNewLoad();
    }
}

// A "#mass" that is not a finite number above 0 would make a hull that never
// leaves its pad (0, nan) or flies apart (below 0): refused with one line,
// the mass before kept, on a first read the definition's default of 1000.
TEST_F(VehicleIni, AMassNoBodyCanFlyWithIsRefused)
{
    struct Case {
        const char* text;
        float mass;
        const char* line;  // after "heli/vehicle.ini: #mass value "
    } cases[] = {
        {"#mass nan\n", 1000, "nan is not a finite number, 1000 kept"},
        {"#mass inf\n", 1000, "inf is not a finite number, 1000 kept"},
        {"#mass 1e39\n", 1000, "inf is not a finite number, 1000 kept"},
        {"#mass 0\n", 1000, "0 is not a positive mass, 1000 kept"},
        {"#mass -250\n", 1000, "-250 is not a positive mass, 1000 kept"},
        {"#mass 900\n#mass 0\n", 900, "0 is not a positive mass, 900 kept"},
        {"#torque 5\n", 1000, nullptr},  // no mass line: the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VehicleDef d;
        const size_t before = run_.Log().size();
        Read(&d, c.text);
        EXPECT_EQ(d.mass, c.mass);
        const std::string log = run_.Log().substr(before);
        if (c.line)
            EXPECT_EQ(CountLines(log, std::string("heli/vehicle.ini: #mass value ") + c.line), 1) << log;
        else
            EXPECT_EQ(log.find("#mass"), std::string::npos) << log;
        LogNewLoad();
    }
}

TEST_F(VehicleIni, HoistData)
{
    WriteText(run_.file("heli/hoist.txt"),
              "#ROPE_SPEED_UP 0.5\r\n#rope_speed_down,0.75\r\n#rope_speed_danger 2\r\n#rope_speed_up\r\n");
    EXPECT_TRUE(ReadHoistData(&def_, "heli/hoist.txt", 1));
    EXPECT_EQ(def_.hoistAddons[1].ropeSpeedUp, 0.5f);  // the key without a value changed nothing
    EXPECT_EQ(def_.hoistAddons[1].ropeSpeedDown, 0.75f);
    EXPECT_EQ(def_.hoistAddons[1].ropeSpeedDanger, 2.0f);
    EXPECT_EQ(def_.hoistAddons[0].ropeSpeedUp, 0.0f);
    EXPECT_FALSE(ReadHoistData(&def_, "heli/missing.txt", 0));
    EXPECT_FALSE(ReadHoistData(&def_, "heli/hoist.txt", 2));
    EXPECT_FALSE(ReadHoistData(&def_, "heli/hoist.txt", -1));
}

}  // namespace
