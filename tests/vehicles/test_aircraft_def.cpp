// The add-on aircraft's definition in a real physics world: what each key
// makes and when, keys that come twice, short and long lines, the doors, the
// start placement and the reloads.
#include "aircraft_def.h"
#include "aircraft_fixture.h"
#include "active_vehicle.h"
#include "loading_screen.h"
#include "log.h"
#include "map_description.h"
#include "model_lists.h"
#include "vehicles_fixture.h"
#include "vek_flight_model.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using aircrafttest::AircraftTest;

class AircraftDef : public AircraftTest {
protected:
    std::string PartLines() const
    {
        std::string s = "#max_part 4\n";
        for (int i = 0; i < 4; ++i)
            s += "#part_model " + std::to_string(i) + " " + PartModel() + " p" + std::to_string(i) + "\n";
        return s;
    }
};

TEST_F(AircraftDef, ModelMakesItsBodyWithWhatWasReadBefore)
{
    // Mass and shape after the model: the first load knows neither, a box of
    // the default mass (a mass of 0 would be a plane that never moves).
    const std::string ini = "#model " + MainModel() + "\n#mass 500\n#collision SPHERE\n";
    Load(ini);
    ASSERT_NE(gAircraft.body, nullptr);
    EXPECT_FLOAT_EQ(gAircraft.body->body->getInvMass(), 1.0f / 300.0f);
    EXPECT_EQ(gAircraft.body->shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
    EXPECT_EQ(gAircraft.flightModel->body, gAircraft.body->body);
    // The keys stay between loads: the second one builds a dynamic sphere.
    Load(ini);
    EXPECT_FLOAT_EQ(gAircraft.body->body->getInvMass(), 1.0f / 500.0f);
    EXPECT_EQ(gAircraft.body->shape->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
    EXPECT_EQ(gAircraft.body->body->getActivationState(), DISABLE_DEACTIVATION);
}

TEST_F(AircraftDef, PartJointTakesItsParent)
{
    // parent: -2 expects no hinge, -1 the main body, k the body of part k.
    struct Case {
        const char* line;
        int expected;
    } cases[] = {
        {"#part_joint 2 7 5", 3},   // past the last part: the last part
        {"#part_joint 2 2 5", -2},  // itself
        {"#part_joint 2 -1 5", -1},
        {"#part_joint 2 1 5", -2},  // part 1 has no body yet
        {"#part_joint 2 -1 0", -2},  // no mass
        {"#part_joint 4 -1 5", -3},  // no such part: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Load("#mass 100\n#model " + MainModel() + "\n" + PartLines() + "#part_pivot 2 1 0 0\n#part_joint 3 -1 5\n" +
             c.line + "\n");
        const AircraftPart& part = gAircraft.parts[2];
        if (c.expected <= -2) {
            EXPECT_EQ(part.hinge, nullptr);
            EXPECT_EQ(part.body, nullptr);
            EXPECT_EQ(part.mass, 0.0f);
            continue;
        }
        ASSERT_NE(part.hinge, nullptr);
        ASSERT_NE(part.body, nullptr);
        EXPECT_EQ(part.mass, 5.0f);
        const btRigidBody* parent = c.expected < 0 ? gAircraft.body->body : gAircraft.parts[c.expected].body->body;
        EXPECT_EQ(&part.hinge->getRigidBodyA(), parent);
        EXPECT_EQ(&part.hinge->getRigidBodyB(), part.body->body);
        EXPECT_EQ(part.body->body->getGravity(), btVector3(0, 0, 0));
        EXPECT_EQ(part.body->shape->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
        // At its joint on the body (joint p2 at x = -1 of the start matrix at (10, 2, 20)).
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, part.body->body);
        EXPECT_FLOAT_EQ(m[12], 9.0f);
        EXPECT_FLOAT_EQ(m[14], 20.0f);
    }
}

TEST_F(AircraftDef, KeysLeftOutKeepThePreviousLoad)
{
    Load("#air_resistance 0.25\n#speed_max 30\n#name first\n");
    Load("#speed_max 3\n");
    EXPECT_EQ(gAircraft.airResistance, 0.25f);
    EXPECT_EQ(gAircraft.speedMax, 3.0f);
    EXPECT_EQ(gAircraft.name, nullptr) << "the name is owned by a load and freed with it";
    EXPECT_EQ(gAircraft.body, nullptr);
    EXPECT_EQ(gAircraft.flightModel, nullptr);
    EXPECT_EQ(gAircraft.flightParams, nullptr);
}

TEST_F(AircraftDef, OnePartModelLineUsesTheSlotsBelowIt)
{
    Load("#model " + MainModel() + "\n#max_part 6\n#part_model 3 " + PartModel() + " p1\n#part_model 4 " +
         PartModel() + " nosuchjoint\n");
    EXPECT_EQ(gAircraft.partCount, 6);
    EXPECT_EQ(gAircraft.usedPartCount, 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gAircraft.parts[i].model.vertexCount, 0u) << i;
    EXPECT_EQ(gAircraft.parts[3].model.vertexCount, 8u);
    const float* p = gAircraft.parts[3].position;
    EXPECT_EQ(p[0], -1.0f);
    EXPECT_EQ(p[1], 0.5f);
    const float* q = gAircraft.parts[4].position;
    EXPECT_EQ(q[0] + q[1] + q[2], 0.0f) << "a joint the model lacks leaves the position";
    EXPECT_EQ(gAircraft.parts[4].controlFactor, 1.0f);
}

TEST_F(AircraftDef, PartLinesNeedTheirSlots)
{
    // Before "#max_part", and outside it, part lines do nothing; a count
    // of 0 or one far past any plane keeps the parts there are.
    Load("#model " + MainModel() + "\n#part_model 0 " + PartModel() + " p0\n#max_part 2\n#part_rot 2 5 5 5\n" +
         "#part_control -1 1 1\n#part_model 2 " + PartModel() + " p0\n#max_part 0\n#max_part 2000000000\n");
    EXPECT_EQ(gAircraft.partCount, 2);
    EXPECT_EQ(gAircraft.usedPartCount, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(gAircraft.parts[i].controlType, 0);
        EXPECT_EQ(gAircraft.parts[i].rotation[0], 0.0f);
    }
}

TEST_F(AircraftDef, ShortKeyLinesChangeNothing)
{
    Load(Flyable() + "#part_rot 2 10 20 30\n");
    const char* lines[] = {"#part_rot 2 1 2",    "#part_pivot 2 0 5", "#part_control 2 1",
                           "#part_joint 2 -1",   "#part_model 2 x",   "#mass",
                           "#name",              "#max_part",         "#model"};
    const int bodies = Bodies(), constraints = Constraints();
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        ParseAircraftKeys(line, (int32_t)strlen(line), &gAircraft);
        const AircraftPart& p = gAircraft.parts[2];
        EXPECT_EQ(p.rotation[0], 10.0f);
        EXPECT_EQ(p.rotation[2], 30.0f);
        EXPECT_EQ(p.pivotAxis, 2);
        EXPECT_EQ(p.pivotRange, 20.0f);
        EXPECT_EQ(p.controlType, 3);
        EXPECT_EQ(p.body, nullptr);
        EXPECT_EQ(p.model.vertexCount, 8u);
        EXPECT_EQ(gAircraft.mass, 100.0f);
        EXPECT_EQ(gAircraft.partCount, 4);
        EXPECT_EQ(Bodies(), bodies);
        EXPECT_EQ(Constraints(), constraints);
    }
}

TEST_F(AircraftDef, LongLinesAreReadWhole)
{
    const std::string name(400, 'n');
    // CR LF from the Windows-made file, and a byte 255 ending a line too.
    Load("#speed_max 12\r\n#name " + name + "\r\n#fuel_max 7\xff#air_resistance 0.5\n");
    ASSERT_NE(gAircraft.name, nullptr);
    EXPECT_EQ(std::string(gAircraft.name), name);
    EXPECT_EQ(gAircraft.speedMax, 12.0f);
    EXPECT_EQ(gAircraft.fuel, 7.0f);
    EXPECT_EQ(gAircraft.airResistance, 0.5f);
}

TEST_F(AircraftDef, RepeatedKeysReplaceWhatTheyMade)
{
    const std::string once = Flyable() + "#name plane\n";
    Load(once);
    const int bodies = Bodies(), constraints = Constraints();
    // Each doubled: the body, the part array with its jointed part, the
    // name, a part model and a part's joint.
    const std::string twice[] = {
        once + "#model " + MainModel() + "\n#part_joint 3 -1 5\n",
        once + PartLines() + "#part_pivot 3 2 0 0\n#part_joint 3 -1 5\n",
        once + "#name again\n#part_model 1 " + PartModel() + " p1\n",
        once + "#part_joint 3 -1 5\n#part_joint 3 -1 8\n",
    };
    for (const std::string& ini : twice) {
        Load(ini);
        EXPECT_EQ(Bodies(), bodies);
        EXPECT_EQ(Constraints(), constraints);
        ASSERT_NE(gAircraft.parts[3].hinge, nullptr);
        EXPECT_EQ(&gAircraft.parts[3].hinge->getRigidBodyA(), gAircraft.body->body)
            << "the hinge hangs on the body now in the world";
    }
}

TEST_F(AircraftDef, ReloadsLeaveNothingBehind)
{
    gAircraftMode = 1;
    Load(Flyable() + "#name plane\n");
    const int bodies = Bodies(), constraints = Constraints();
    for (int i = 0; i < 50; ++i)
        ReloadLevelAircraft();
    EXPECT_EQ(Bodies(), bodies);
    EXPECT_EQ(Constraints(), constraints);
    gAircraftMode = 0;
    ReloadLevelAircraft();
    EXPECT_EQ(gAircraft.body, nullptr) << "outside aircraft mode a level load only releases";
    EXPECT_EQ(gAircraft.parts, nullptr);
    EXPECT_EQ(Bodies(), bodies - 2);
    EXPECT_EQ(Constraints(), constraints - 1);
}

TEST_F(AircraftDef, DoorRadiusComesFromTheFirstDoorsComment)
{
    Load("#model " + MainModel() + "\n");
    EXPECT_EQ(gAircraft.doorJoints[0], 0);
    EXPECT_EQ(gAircraft.doorJoints[1], 1);
    EXPECT_EQ(gAircraft.doorRadius, 1.5f);
    const std::string other = dir.file("other.ms3d");
    ASSERT_TRUE(vehiclestest::WriteJointBox(other, 1.0f, {{"x", "", {0, 0, 0}}, {"#door0", "", {0, 0, 0}}}));
    Load("#model " + other + "\n");
    EXPECT_EQ(gAircraft.doorJoints[0], 1);
    EXPECT_EQ(gAircraft.doorJoints[1], -1);
    EXPECT_EQ(gAircraft.doorRadius, 1.5f) << "a door without comment keeps the radius";
}

TEST_F(AircraftDef, ReloadParksItAtTheStartWithItsControlsAtRest)
{
    gMapHeliStart[2] = 90.0f;
    Load(Flyable(), "#linear_speed 2\n");
    gAircraft.engineOn = 1;
    gAircraft.wrecked = 1;
    gAircraft.autohover = 0;
    gAircraft.throttle = gAircraft.thrust = gAircraft.bankControl = gAircraft.yawControl = 0.5f;
    gAircraft.pitchControl = gAircraft.propellerSpeed = gAircraft.sideForce = 0.5f;
    gAircraft.fuel = 0.0f;
    gAircraft.lastSmokeTime = 99;
    ReloadAircraft(&gAircraft);
    ASSERT_NE(gAircraft.body, nullptr);
    const Aircraft& a = gAircraft;
    EXPECT_EQ(a.engineOn, 0);
    EXPECT_EQ(a.flightModel->linearAxisY, 1) << "a new flight model damps the fall from the start height";
    EXPECT_EQ(a.wrecked, 0);
    EXPECT_EQ(a.autohover, 1);
    EXPECT_EQ(a.fuel, 10.0f);
    EXPECT_EQ(a.lastSmokeTime, 0u);
    for (float v : {a.throttle, a.thrust, a.bankControl, a.yawControl, a.pitchControl, a.propellerSpeed, a.sideForce})
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(a.flightParams->slot[VEK_FLIGHT_LINEAR_SPEED], 2.0f);
    // Two above the ground at the start point, the nose turned by the heading.
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, a.body->body);
    EXPECT_FLOAT_EQ(m[12], 10.0f);
    EXPECT_FLOAT_EQ(m[13], 2.0f);
    EXPECT_FLOAT_EQ(m[14], 20.0f);
    EXPECT_NEAR(m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(m[2], -1.0f, 1e-6f);
}

TEST_F(AircraftDef, AFolderOutsideTheListLoadsNothing)
{
    Load(Flyable());
    gAircraftIndex = 5;
    ReloadAircraft(&gAircraft);
    EXPECT_EQ(gAircraft.body, nullptr);
    EXPECT_EQ(gAircraft.mass, 100.0f) << "the keys of the last file stay";
}

// "data/dlc1.txt" naming a folder that is not there: the log names the file
// the aircraft could not be read from, and nothing is made.
TEST_F(AircraftDef, AListedFolderThatIsNotThereIsNamed)
{
    gUserFolder = dir.path();
    ASSERT_TRUE(vektest::MakeDirs(dir.file("RFL")));
    Load(Flyable());
    gAddonFolders.push_back(dir.path() + "/gone/");
    gAircraftIndex = 1;
    ReloadAircraft(&gAircraft);
    const std::string log = vektest::ReadText(dir.file("RFL/debug.txt"));
    gUserFolder.clear();
    EXPECT_EQ(gAircraft.body, nullptr);
    EXPECT_NE(log.find(dir.path() + "/gone/plane.ini: missing, no aircraft\n"), std::string::npos) << log;
}

// "map.ini" whose helicopter x is nan or 1e30: the front end reads the file
// four times before a flight and the line comes once; the aircraft then
// stands on the pad, the middle of its lights, not at the start before.
TEST_F(AircraftDef, AStartOffTheWorldStandsOnThePad)
{
    gUserFolder = dir.path();
    ASSERT_TRUE(vektest::MakeDirs(dir.file("RFL")));
    for (const char* light : {"0 480 1 280 1", "1 520 1 280 1", "2 480 1 320 1", "3 520 1 320 1"}) {
        std::string line = std::string("#helipad_light ") + light;
        ParseModelListLine(&line[0], (int32_t)line.size(), 0);
    }
    const std::string map = dir.file("map.ini");
    struct Case {
        const char* x;
        const char* line;
    } cases[] = {{"nan", ": helicopter start x nan is not usable, the helicopter starts on the pad"},
                 {"1e30", ": helicopter start x 1e+30 is not usable, the helicopter starts on the pad"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        std::string text = std::string("Valley\r\nheli x\r\n") + c.x + "\r\nheli z\r\n9000\r\nheli dir\r\n90\r\n";
        text += "player x\r\n500\r\nplayer z\r\n290\r\nplayer dir\r\n180\r\n";
        ASSERT_TRUE(vehiclestest::WriteText(map, text));
        for (int read = 0; read < 4; ++read)
            ReadMapIni(map.c_str());
        Load(Flyable());
        EXPECT_FLOAT_EQ(gAircraft.startMatrix[12], 500.0f);
        EXPECT_FLOAT_EQ(gAircraft.startMatrix[14], 300.0f);
        EXPECT_EQ(vehiclestest::CountLines(vektest::ReadText(dir.file("RFL/debug.txt")), map + c.line), 1);
    }
    // A usable start is taken again as the file gives it.
    ASSERT_TRUE(vehiclestest::WriteText(map, "Valley\r\nheli x\r\n700\r\nheli z\r\n800\r\n"));
    ReadMapIni(map.c_str());
    Load(Flyable());
    EXPECT_FLOAT_EQ(gAircraft.startMatrix[12], 700.0f);
    EXPECT_FLOAT_EQ(gAircraft.startMatrix[14], 800.0f);
    const std::string log = vektest::ReadText(dir.file("RFL/debug.txt"));
    gUserFolder.clear();
    gHelipadLightCount = 0;
    EXPECT_EQ(log.find("kept"), std::string::npos) << log;
}

// "plane.ini" with a value that is not finite: refused as "vehicle_phy.ini"
// refuses one, with the line naming the file, and the aircraft is made with
// the value before. A part line with one changes nothing.
TEST_F(AircraftDef, ValuesThatAreNotFiniteAreRefused)
{
    gUserFolder = dir.path();
    ASSERT_TRUE(vektest::MakeDirs(dir.file("RFL")));
    Load("#mass 100\n#mass nan\n#speed_max 40\n#speed_max 1e39\n" + Flyable().substr(strlen("#mass 100\n#speed_max 40\n")) +
         "#part_joint 2 -1 inf\n#part_pivot 1 1 nan 0\n");
    const std::string log = vektest::ReadText(dir.file("RFL/debug.txt"));
    gUserFolder.clear();
    ASSERT_NE(gAircraft.body, nullptr);
    EXPECT_FLOAT_EQ(gAircraft.body->body->getInvMass(), 1.0f / 100.0f);
    EXPECT_EQ(gAircraft.mass, 100.0f);
    EXPECT_EQ(gAircraft.speedMax, 40.0f);
    EXPECT_EQ(gAircraft.parts[2].body, nullptr);
    EXPECT_EQ(gAircraft.parts[1].pivotRange, 30.0f);
    const std::string file = dir.file("plane.ini");
    for (const std::string& line : {file + ": #mass value nan is not a finite number, 100 kept",
                                    file + ": #speed_max value inf is not a finite number, 40 kept",
                                    file + ": #part_joint value inf is not a finite number, line skipped",
                                    file + ": #part_pivot value nan is not a finite number, line skipped"})
        EXPECT_EQ(vehiclestest::CountLines(log, line), 1) << line << "\n" << log;
}

// A "#mass" no flying body can have, before the model, on a first load: the
// plane is made with the default mass of 300, not as a body that never moves,
// and the line says which mass it kept. A hinged part of mass 0 or below
// would pin the plane: its line is skipped and said.
TEST_F(AircraftDef, AMassNoBodyCanFlyWithIsRefused)
{
    gUserFolder = dir.path();
    ASSERT_TRUE(vektest::MakeDirs(dir.file("RFL")));
    const std::string file = dir.file("plane.ini");
    struct Case {
        const char* mass;
        const char* line;
    } cases[] = {
        {"nan", ": #mass value nan is not a finite number, 300 kept"},
        {"inf", ": #mass value inf is not a finite number, 300 kept"},
        {"0", ": #mass value 0 is not a positive mass, 300 kept"},
        {"-40", ": #mass value -40 is not a positive mass, 300 kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        aircrafttest::ResetAircraftRecord();
        Load(std::string("#mass ") + c.mass + "\n" + Flyable().substr(strlen("#mass 100\n")) +
             "#part_joint 2 -1 0\n#part_joint 1 -1 -3\n");
        ASSERT_NE(gAircraft.body, nullptr);
        EXPECT_EQ(gAircraft.mass, 300.0f);
        EXPECT_FLOAT_EQ(gAircraft.body->body->getInvMass(), 1.0f / 300.0f);
        EXPECT_EQ(gAircraft.parts[2].body, nullptr);
        EXPECT_EQ(gAircraft.parts[1].body, nullptr);
        const std::string log = vektest::ReadText(dir.file("RFL/debug.txt"));
        EXPECT_EQ(vehiclestest::CountLines(log, file + c.line), 1) << log;
        EXPECT_EQ(vehiclestest::CountLines(log, file + ": #part_joint value 0 is not a positive mass, line skipped"), 1);
        EXPECT_EQ(vehiclestest::CountLines(log, file + ": #part_joint value -3 is not a positive mass, line skipped"), 1);
        LogNewLoad();
        vektest::WriteBytes(dir.file("RFL/debug.txt"), "");
    }
    gUserFolder.clear();
}

TEST(AircraftChoice, TheAddOnListResetsIndexAndMode)
{
    gAircraftIndex = 3;
    gAircraftMode = 1;
    ResetAircraftChoice();
    EXPECT_EQ(gAircraftIndex, 0);
    EXPECT_EQ(gAircraftMode, 0);
}

}  // namespace
