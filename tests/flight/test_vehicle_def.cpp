#include "vek_vehicle_def.h"

#include "vek_file_faults.h"
#include "vek_model.h"

#include "test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Read(VEK_WheeledVehicle* def, const std::string& text)
{
    ASSERT_TRUE(VEK_LoadWheeledVehicleMemory(def, reinterpret_cast<const unsigned char*>(text.data()),
                                             static_cast<int32_t>(text.size())));
}

struct Def {
    VEK_WheeledVehicle d;
    ~Def() { VEK_DestroyVehicleDef(&d); }
};

}  // namespace

TEST(VehicleDef, StartsCleared)
{
    VEK_WheeledVehicle d;
    EXPECT_EQ(d.wheelCount, 0);
    EXPECT_EQ(d.wheelModelCount, 0);
    EXPECT_EQ(d.chassisModel, nullptr);
    EXPECT_EQ(d.name, nullptr);
    EXPECT_EQ(d.mass, 1200.0f);  // a chassis of mass 0 would never move
    EXPECT_EQ(d.crashModel, 0);
    EXPECT_EQ(d.maxSteerAngle, 0.0f);
    VEK_DestroyVehicleDef(&d);  // nothing owned: fine
}

TEST(VehicleDef, FixedKeys)
{
    Def v;
    Read(&v.d,
         "#NAME \"Fire pickup\"\n#model models\\cars\\body.ms3d\n#material #m_metal\n#collision #C_CONVEXHULL\n"
         "#crash_model 1\n#crash_physic 0\n#fwd 5\n#rwd abc\n#mass 1200.5\n#max_brake 60\n#max_force 3000\n"
         "#max_force_reverse 1500\n#max_speed 110\n#max_speed_reverse 25\n#max_steer_angle 30\n#steer_speed 0.04");
    const VEK_WheeledVehicle& d = v.d;
    EXPECT_STREQ(d.name, "Fire pickup");
    EXPECT_STREQ(d.modelPath, "models/cars/body.ms3d");  // Windows separators turned
    ASSERT_NE(d.chassisModel, nullptr);                  // made empty, loaded later
    EXPECT_EQ(d.chassisModel->vertexCount, 0u);
    EXPECT_EQ(d.material, 1);
    EXPECT_EQ(d.shape, 8);
    EXPECT_EQ(VEK_HasCrashModel(&d), 1);
    EXPECT_EQ(VEK_HasCrashPhysic(&d), 0);
    EXPECT_EQ(d.frontDrive, 1);  // any non-zero number
    EXPECT_EQ(d.rearDrive, 0);   // not a number
    EXPECT_FLOAT_EQ(d.mass, 1200.5f);
    EXPECT_EQ(d.maxBrake, 60.0f);
    EXPECT_EQ(d.maxForce, 3000.0f);
    EXPECT_EQ(d.maxForceReverse, 1500.0f);
    EXPECT_EQ(d.maxSpeed, 110.0f);
    EXPECT_EQ(d.maxSpeedReverse, 25.0f);
    EXPECT_EQ(d.maxSteerAngle, 30.0f);
    EXPECT_FLOAT_EQ(d.steerSpeed, 0.04f);  // the last line has no LF

    // Unknown tags fall back to wood and box; a second name and model replace
    // the first without leaking it.
    Read(&v.d, "#material #M_STEEL\n#collision #C_CONVEX\n#name Other\n#model b.ms3d\n");
    EXPECT_EQ(d.material, 0);
    EXPECT_EQ(d.shape, 0);
    EXPECT_STREQ(d.name, "Other");
    EXPECT_STREQ(d.modelPath, "b.ms3d");
}

TEST(VehicleDef, LinesThatChangeNothing)
{
    const char* lines[] = {
        "#mass",            // no value
        "",                 // empty
        "#",                // one character
        "; #mass 5",        // first token is no key
        "#mass5 7",         // keys match whole
        "#max_wheel 0",     // counts must be positive
        "#max_wheel -3",
        "#max_wheel_model 0",
        "#max_wheel 65",    // more wheels than any vehicle has: refused
        "#max_wheel_model 100000000",
        "#t0_mass 9",       // no wheels yet
        "#m0 wheel.ms3d",   // no wheel models yet
    };
    for (const char* line : lines) {
        Def v;
        v.d.mass = 3;
        VEK_ParseVehicleLine(&v.d, line, static_cast<int32_t>(std::string(line).size()));
        EXPECT_EQ(v.d.mass, 3.0f) << line;
        EXPECT_EQ(v.d.wheelCount, 0) << line;
        EXPECT_EQ(v.d.wheels, nullptr) << line;
        EXPECT_EQ(v.d.wheelModelCount, 0) << line;
        EXPECT_EQ(v.d.wheelModels, nullptr) << line;
    }
}

TEST(VehicleDef, WheelKeys)
{
    Def v;
    Read(&v.d,
         "#t2_mass 5\n"  // before any count: ignored
         "#MAX_WHEEL 4\n"
         "#T0_TYPE #rwd_inv\n#t1_type FWD\n#t2_type #fwd\n#t3_type #RWD\n"
         "#t1_mass 25\n#t01_mass 99\n#t10_mass 77\n#t4_mass 66\n#t-1_mass 55\n"
         "#t0_model_index 1\n#t0_steer_type 2\n#t0_material #M_RUBBER\n#t0_collision #c_cylinder\n"
         "#t0_position_x 0.85\n#t0_position_y 0.35\n#t0_position_z -1.4\n#t0_friction 1000\n"
         "#t0_roll_influence 0.1\n#t0_suspension_length 0.4\n#t0_suspension_damping 2.3\n"
         "#t0_suspension_stiffness 20\n#t0_suspension_compression 4.4\n#t0_unknown 3\n");
    ASSERT_EQ(v.d.wheelCount, 4);
    const VEK_WheelDef* w = v.d.wheels;
    EXPECT_EQ(w[0].type, VEK_WHEEL_RWD_INV);
    EXPECT_EQ(w[1].type, VEK_WHEEL_NONE);  // without the '#'
    EXPECT_EQ(w[2].type, VEK_WHEEL_FWD);
    EXPECT_EQ(w[3].type, VEK_WHEEL_RWD);
    EXPECT_EQ(w[1].mass, 25.0f);  // neither "#t01_" nor "#t10_" is wheel 1
    EXPECT_EQ(w[2].mass, 25.0f);  // the line before the count was ignored: the default
    EXPECT_EQ(w[3].mass, 25.0f);
    EXPECT_EQ(w[0].modelIndex, 1);
    EXPECT_EQ(w[0].steerType, 2);
    EXPECT_EQ(w[0].material, 2);
    EXPECT_EQ(w[0].shape, 5);
    EXPECT_FLOAT_EQ(w[0].position[0], 0.85f);
    EXPECT_FLOAT_EQ(w[0].position[1], 0.35f);
    EXPECT_FLOAT_EQ(w[0].position[2], -1.4f);
    EXPECT_EQ(w[0].friction, 1000.0f);
    EXPECT_FLOAT_EQ(w[0].rollInfluence, 0.1f);
    EXPECT_FLOAT_EQ(w[0].suspensionLength, 0.4f);
    EXPECT_FLOAT_EQ(w[0].suspensionDamping, 2.3f);
    EXPECT_EQ(w[0].suspensionStiffness, 20.0f);
    EXPECT_FLOAT_EQ(w[0].suspensionCompression, 4.4f);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(w[i].attached, 0);
        EXPECT_EQ(w[i].looseWheel, nullptr);
    }

    // Index 2 is beyond a count of 2; a new count makes new records.
    Read(&v.d, "#max_wheel 2\n#t2_mass 5\n#t1_mass 8\n");
    ASSERT_EQ(v.d.wheelCount, 2);
    EXPECT_EQ(v.d.wheels[0].type, VEK_WHEEL_NONE);
    EXPECT_EQ(v.d.wheels[1].mass, 8.0f);
}

namespace {
std::vector<std::string> sFaults;
void NoteFault(const char* file, const char* fault) { sFaults.push_back(std::string(file) + ": " + fault); }
}  // namespace

// A chassis or wheel mass that is not a finite number above 0 would make a
// car that never moves or a torn-off wheel hanging in the air (0, nan) or
// flying apart (below 0): refused with one line naming the file, the mass
// before kept, on a first read the default.
TEST(VehicleDef, AMassNoBodyCanMoveWithIsRefused)
{
    vektest::TempDir dir;
    const std::string file = dir.file("vehicle.ini");
    struct Case {
        const char* text;
        float chassis, wheel;
        const char* line;  // after "<file>: "
    } cases[] = {
        {"#mass nan\n", 1200, 25, "#mass value nan is not a finite number, 1200 kept"},
        {"#mass inf\n", 1200, 25, "#mass value inf is not a finite number, 1200 kept"},
        {"#mass 0\n", 1200, 25, "#mass value 0 is not a positive mass, 1200 kept"},
        {"#mass -800\n", 1200, 25, "#mass value -800 is not a positive mass, 1200 kept"},
        {"#mass 2200\n#mass 0\n", 2200, 25, "#mass value 0 is not a positive mass, 2200 kept"},
        {"#t1_mass 0\n", 1200, 25, "#t1_mass value 0 is not a positive mass, 25 kept"},
        {"#t1_mass 40\n#t1_mass 1e39\n", 1200, 40, "#t1_mass value inf is not a finite number, 40 kept"},
        {"#mass 900\n#t1_mass 12\n", 900, 12, nullptr},
    };
    VEK_SetFileFaultHooks(NoteFault, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sFaults.clear();
        ASSERT_TRUE(vektest::WriteBytes(file, std::string("#max_wheel 2\n") + c.text));
        Def v;
        ASSERT_TRUE(VEK_LoadWheeledVehicleFile(&v.d, file.c_str()));
        EXPECT_EQ(v.d.mass, c.chassis);
        ASSERT_EQ(v.d.wheelCount, 2);
        EXPECT_EQ(v.d.wheels[1].mass, c.wheel);
        EXPECT_EQ(v.d.wheels[0].mass, 25.0f);
        if (c.line)
            EXPECT_EQ(sFaults, std::vector<std::string>{file + ": " + c.line});
        else
            EXPECT_TRUE(sFaults.empty());
    }
    VEK_SetFileFaultHooks(nullptr, nullptr);
}

TEST(VehicleDef, WheelModels)
{
    Def v;
    Read(&v.d,
         "#m0 early.ms3d\n#max_wheel_model 2\n#m0 models\\w0.ms3d\n#M1 w1.ms3d\n#m2 w2.ms3d\n#m00 x.ms3d\n");
    ASSERT_EQ(v.d.wheelModelCount, 2);
    EXPECT_STREQ(v.d.wheelModelPaths[0], "models/w0.ms3d");
    EXPECT_STREQ(v.d.wheelModelPaths[1], "w1.ms3d");
    ASSERT_NE(v.d.wheelModels[0], nullptr);
    ASSERT_NE(v.d.wheelModels[1], nullptr);
    // "#max_wheel_model" and "#max_wheel" are different keys.
    EXPECT_EQ(v.d.wheelCount, 0);

    // A new count replaces models and paths (the old ones are freed).
    Read(&v.d, "#max_wheel_model 3\n#m2 c.ms3d\n");
    ASSERT_EQ(v.d.wheelModelCount, 3);
    EXPECT_EQ(v.d.wheelModelPaths[0], nullptr);
    EXPECT_STREQ(v.d.wheelModelPaths[2], "c.ms3d");
}

TEST(VehicleDef, ReadersAndLineEnds)
{
    vektest::TempDir dir;
    Def v;
    EXPECT_FALSE(VEK_LoadWheeledVehicleFile(&v.d, dir.file("none.ini").c_str()));
    EXPECT_FALSE(VEK_LoadWheeledVehicleMemory(&v.d, nullptr, 4));
    const unsigned char one[] = {'#'};
    EXPECT_TRUE(VEK_LoadWheeledVehicleMemory(&v.d, one, 0));

    // CR LF from a file, a byte 255 ending a line, a last line without an end,
    // and a line far longer than any fixed buffer.
    const std::string longName(4000, 'n');
    const std::string text =
        "#mass 800\r\n#max_brake 40\xff#max_speed 90\r\n#name " + longName + "\r\n#steer_speed 0.5";
    ASSERT_TRUE(vektest::WriteBytes(dir.file("vehicle.ini"), text));
    ASSERT_TRUE(VEK_LoadWheeledVehicleFile(&v.d, dir.file("vehicle.ini").c_str()));
    EXPECT_EQ(v.d.mass, 800.0f);
    EXPECT_EQ(v.d.maxBrake, 40.0f);
    EXPECT_EQ(v.d.maxSpeed, 90.0f);
    EXPECT_EQ(v.d.steerSpeed, 0.5f);
    EXPECT_EQ(std::string(v.d.name), longName);

    // From memory a CR stays on the value token: numbers still read, and the
    // name keeps it.
    Def m;
    Read(&m.d, "#mass 700\r\n#name car\r\n");
    EXPECT_EQ(m.d.mass, 700.0f);
    EXPECT_STREQ(m.d.name, "car\r");
}

TEST(VehicleDef, LoadsItsModelsAndDestroysClean)
{
    vektest::TempDir dir;
    // Two small models written through the engine's writer.
    VEK_Ms3d_model box, wheel;
    const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (VEK_Ms3d_model* m : {&box, &wheel}) {
        VEK_AllocateModel(m, 3, 1, 1, 1, 0);
        for (int i = 0; i < 3; i++) {
            for (int k = 0; k < 3; k++) m->vertices[i].position[k] = tri[i * 3 + k] * (m == &box ? 2.0f : 0.5f);
            m->triangles[0].vertexIndices[i] = i;
        }
        const uint32_t list[1] = {0};
        VEK_SetGroupTriangles(m, 0, "g", list, 1, 0);
        VEK_FinishModel(m);
    }
    ASSERT_TRUE(VEK_SaveMs3dFile(&box, dir.file("body.ms3d").c_str()));
    ASSERT_TRUE(VEK_SaveMs3dFile(&wheel, dir.file("wheel.ms3d").c_str()));

    VEK_WheeledVehicle* d = new VEK_WheeledVehicle();
    Read(d, "#model " + dir.file("body.ms3d") + "\n#max_wheel_model 2\n#m1 " + dir.file("wheel.ms3d") +
                "\n#max_wheel 1\n");
    VEK_LoadVehicleModels(d);
    VEK_LoadVehicleTextures(d);
    EXPECT_EQ(d->chassisModel->vertexCount, 3u);
    EXPECT_FLOAT_EQ(d->chassisModel->originRadius, 2.0f);
    EXPECT_EQ(d->wheelModels[0]->vertexCount, 0u);  // no path: left empty
    EXPECT_FLOAT_EQ(d->wheelModels[1]->originRadius, 0.5f);
    VEK_ReleaseVehicleModels(d);
    EXPECT_EQ(d->chassisModel->vertexCount, 0u);
    EXPECT_NE(d->wheelModels, nullptr);  // records kept
    VEK_DestroyVehicleDef(d);
    EXPECT_EQ(d->chassisModel, nullptr);
    EXPECT_EQ(d->wheelModels, nullptr);
    EXPECT_EQ(d->wheels, nullptr);
    EXPECT_EQ(d->wheelModelPaths, nullptr);
    EXPECT_EQ(d->name, nullptr);
    delete d;
}
