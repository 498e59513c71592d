// Placement files over real helicopter, ground-vehicle and ship pools in a
// physics world; the ground vehicles are the generated estate car and fire
// truck, and a third type without its wheeled vehicle.
#include "car_def.h"
#include "car_instance.h"
#include "contentgen.h"
#include "level_fixture.h"
#include "log.h"
#include "physics_fixture.h"
#include "ship_instance.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vehicle_placement.h"
#include "vehicles_fixture.h"
#include "vek_flight_params.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using vehiclestest::CountLines;

// Each test starts with a physics world, all three pools allocated at capacity, two helicopter and
// two ship definitions built on box models, and the player's helicopter spawned at index 0. Bytes
// and WriteBytes reach files through run_.file under the same names the save and load calls are
// given.
class Placement : public phystest::WorldTest {
protected:
    static void SetUpTestSuite()
    {
        content_ = new vektest::TempDir();
        // The cars content is generated once for the whole suite, and the car definitions loaded
        // from it stay in gCarDefs across tests until TearDownTestSuite frees them.
        ASSERT_TRUE(contentgen::RunSteps(content_->path(), {"cars"}));
        const std::string old = std::filesystem::current_path().string();
        // The car definitions are loaded from relative model paths, so the working directory
        // points at the generated content while they load and is put back afterwards.
        std::filesystem::current_path(content_->path());
        LoadListedCarDef(0, "models/cars/car00");
        LoadListedCarDef(1, "models/cars/car01");
        std::filesystem::current_path(old);
    }
    static void TearDownTestSuite()
    {
        FreeCarDefs();
        delete content_;
    }
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        // Slot 1 must hold a wheeled vehicle and slot 2 must not. Raising the count to 3 makes
        // slot 2 a listed definition without one, which EntriesWithoutAUsableDefinitionAreSkipped
        // relies on. TearDown lowers it back to 2.
        ASSERT_NE(gCarDefs[1].vehicle, nullptr);
        ASSERT_EQ(gCarDefs[2].vehicle, nullptr);
        gCarDefCount = 3;  // the third without its wheeled vehicle
        AllocCarInstances(CAR_INSTANCE_CAPACITY);
        AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
        AllocShipInstances(SHIP_INSTANCE_CAPACITY);
        for (int i = 0; i < 2; i++) {
            VehicleDef& h = gVehicleDefs[i];
            // Resets the VehicleValues part of the definition to its defaults, so values from an
            // earlier test do not carry over.
            static_cast<VehicleValues&>(h) = VehicleValues{};
            vehiclestest::BuildJointBox(&h.hullModel, 1.0f, {});
            vehiclestest::BuildJointBox(&h.addModels[0], 0.5f, {});
            h.index = i;
            h.mass = 1000.0f;
            delete h.flightParams;
            h.flightParams = new VEK_FlightParams();
            ShipDef& s = gShipDefs[i];
            vehiclestest::BuildJointBox(&s.hullModel, 1.0f, {});
            s.index = i;
            s.mass = 500.0f;
            s.shapeType = 8;
            delete s.flightParams;
            s.flightParams = new VEK_FlightParams();
        }
        gVehicleDefCount = 2;
        gShipDefCount = 2;
        // Loads are expected to keep this helicopter in place. The helicopter count in a file
        // counts it, but the file holds no entry for it.
        SpawnVehicleInstance(&gVehicleDefs[0], phystest::Translation(0, 100, 0));  // the player's
    }
    void TearDown() override
    {
        // Instances are freed before the definitions they were made from. The car count goes back
        // to 2, so only the two loaded definitions remain listed.
        FreeShipInstances();
        FreeCarInstances();
        gCarDefCount = 2;
        FreeVehicleInstances();
        for (int i = 0; i < 2; i++) {
            FreeShipDef(&gShipDefs[i]);
            FreeVehicleDef(&gVehicleDefs[i]);
        }
        gShipDefCount = gVehicleDefCount = 0;
        phystest::WorldTest::TearDown();
    }
    std::vector<uint8_t> Bytes(const std::string& name) const
    {
        std::ifstream in(run_.file(name), std::ios::binary);
        // Reads the whole file. A file that does not open gives an empty vector.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    bool WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(run_.file(name), std::ios::binary);
        out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
        // This is true only if the file opened and every byte was written.
        return (bool)out;
    }
    static float BodyX(VEK_PhysicObject* o)
    {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, o->body);
        // Index 12 holds the x translation, the same slot that Translation fills with its first
        // argument.
        return m[12];
    }

    static vektest::TempDir* content_;
    leveltest::RunFolder run_;
};
vektest::TempDir* Placement::content_ = nullptr;

void PutI32(std::vector<uint8_t>& out, int32_t v)
{
    // Writes little-endian, low byte first, so 25 becomes 19 00 00 00. The cast to uint32_t keeps
    // a negative value from sign-extending, so -1 becomes ff ff ff ff.
    for (int i = 0; i < 4; i++) out.push_back((uint8_t)((uint32_t)v >> (8 * i)));
}

// An entry: the kind and a translation matrix at x.
void PutEntry(std::vector<uint8_t>& out, int32_t kind, float x)
{
    // An entry is a 4-byte kind followed by 16 floats of 4 bytes each, 68 bytes in all. The floats
    // go in as their bit patterns.
    PutI32(out, kind);
    const VEK_Matrix m = phystest::Translation(x, 2, 3);
    for (int i = 0; i < 16; i++) {
        uint32_t v;
        std::memcpy(&v, &m[i], 4);
        PutI32(out, (int32_t)v);
    }
}

TEST_F(Placement, RoundTripOfAllThreePools)
{
    // A rotation about the y axis placed at x 40. After the reload, BodyX checks the 40.
    SpawnVehicleInstance(&gVehicleDefs[1], phystest::MakeMatrix(0, 1, 0, 30, 40, 5, 6));
    SpawnVehicleInstance(&gVehicleDefs[0], phystest::Translation(-40, 5, 6));
    CreateCar(&gCarDefs[1], phystest::Translation(7, 8, 9));
    ASSERT_EQ(gCarInstanceCount, 1);
    CreateShip(&gShipDefs[1], phystest::MakeMatrix(0, 1, 0, 90, 100, 0, 200));
    CreateShip(&gShipDefs[0], phystest::Translation(110, 0, 200));
    CreateShip(&gShipDefs[1], phystest::Translation(120, 0, 200));
    // The ship moved after it was made: the file holds where it stands now.
    VEK_SetBodyTransform(gShipInstances[2].body->body, phystest::Translation(125, 0, 210));

    ASSERT_TRUE(SaveVehiclePlacement("vehicles.data"));
    const std::vector<uint8_t> file = Bytes("vehicles.data");
    // The file has three 4-byte counts, then 68 bytes for each entry. That is 2 helicopter entries
    // (the player's has none), 1 car and 3 ships: 12 + 68 * 6 = 420 bytes.
    ASSERT_EQ(file.size(), 12u + 68u * (3 - 1 + 1 + 3));
    // The first entry's kind is 1 because the def-1 helicopter was spawned first.
    EXPECT_EQ(file[0], 3);  // the player's helicopter counted, little-endian
    EXPECT_EQ(file[4], 1);  // the first entry's kind

    // Everything away but the player's helicopter, then back from the file.
    RemoveVehicleInstance(2);
    // Index 2 is removed before index 1, so each removal takes the last record and no record is
    // moved.
    RemoveVehicleInstance(1);
    ReleaseShips();
    ReleaseAllCars();
    ASSERT_TRUE(LoadVehiclePlacement("vehicles.data"));
    // The loaded helicopters are appended behind the player's in file order.
    ASSERT_EQ(gVehicleInstanceCount, 3);
    EXPECT_EQ(gVehicleInstances[1].defIndex, 1);
    EXPECT_EQ(gVehicleInstances[2].defIndex, 0);
    EXPECT_NEAR(BodyX(gVehicleInstances[1].hullBody), 40.0f, 1e-4f);
    EXPECT_NEAR(BodyX(gVehicleInstances[2].hullBody), -40.0f, 1e-4f);
    ASSERT_EQ(gCarInstanceCount, 1);
    EXPECT_EQ(gCarInstances[0].defIndex, 1);
    // Cars are checked through their spawn matrix, not a body.
    EXPECT_NEAR(gCarInstances[0].spawnMatrix[12], 7.0f, 1e-4f);
    ASSERT_EQ(gShipInstanceCount, 3);
    const int32_t kinds[3] = {1, 0, 1};
    // The third ship comes back at 125, where it was moved, not at 120, where it was made.
    const float xs[3] = {100, 110, 125};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(gShipInstances[i].defIndex, kinds[i]);
        EXPECT_EQ(gShipInstances[i].index, i);
        EXPECT_NEAR(BodyX(gShipInstances[i].body), xs[i], 1e-4f);
    }
    // Element 8 has magnitude 1 only if the quarter turn about y came through the save and the
    // load. The absolute value leaves its sign out of the check.
    EXPECT_NEAR(std::fabs(gShipInstances[0].spawnMatrix[8]), 1.0f, 1e-5f) << "turned 90 degrees, as saved";

    // Saving again writes the same bytes.
    ASSERT_TRUE(SaveVehiclePlacement("again.data"));
    // Loading the file and saving again gives the same order, kinds and matrices, byte for byte.
    EXPECT_EQ(Bytes("again.data"), file);
}

TEST_F(Placement, TheEmptyFileRemovesTheOtherHelicoptersAndKeepsCarsAndShips)
{
    ASSERT_TRUE(SaveVehiclePlacement("empty.data"));
    // The helicopter count is 1 (the player's only), and the car and ship counts are 0.
    EXPECT_EQ(Bytes("empty.data"), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    SpawnVehicleInstance(&gVehicleDefs[1], phystest::Translation(40, 5, 6));
    CreateCar(&gCarDefs[0], phystest::Translation(1, 2, 3));
    CreateShip(&gShipDefs[0], phystest::Translation(9, 0, 9));
    VEK_PhysicObject* playersHull = gVehicleInstances[0].hullBody;
    ASSERT_TRUE(LoadVehiclePlacement("empty.data"));
    EXPECT_EQ(gVehicleInstanceCount, 1);
    EXPECT_EQ(gVehicleInstances[0].hullBody, playersHull);
    // The slot the second helicopter used has no hull body left, which shows it was released
    // rather than moved.
    EXPECT_EQ(gVehicleInstances[1].hullBody, nullptr) << "released";
    EXPECT_EQ(gCarInstanceCount, 1);
    // A zero car count and a zero ship count leave those pools as they were.
    EXPECT_EQ(gShipInstanceCount, 1);
}

TEST_F(Placement, AHelicopterOnlyFileLeavesCarsAndShips)
{
    std::vector<uint8_t> file;
    // A count of 2 means the player's helicopter plus one entry. The file ends after that entry,
    // so the car and ship counts are never present.
    PutI32(file, 2);
    PutEntry(file, 1, 55.0f);
    ASSERT_TRUE(WriteBytes("heli.data", file));
    CreateCar(&gCarDefs[0], phystest::Translation(1, 2, 3));
    CreateShip(&gShipDefs[0], phystest::Translation(9, 0, 9));
    ASSERT_TRUE(LoadVehiclePlacement("heli.data"));
    ASSERT_EQ(gVehicleInstanceCount, 2);
    EXPECT_NEAR(BodyX(gVehicleInstances[1].hullBody), 55.0f, 1e-4f);
    EXPECT_EQ(gCarInstanceCount, 1);
    EXPECT_EQ(gShipInstanceCount, 1);
    // A load that fails to open its file returns false and leaves the pools untouched.
    EXPECT_FALSE(LoadVehiclePlacement("missing.data"));
    EXPECT_EQ(gVehicleInstanceCount, 2) << "a file that does not open changes nothing";
}

TEST_F(Placement, TwentyFiveShipsMakeTwenty)
{
    std::vector<uint8_t> file;
    PutI32(file, 0);
    PutI32(file, 0);
    // There are 25 ship entries, alternating kinds 0 and 1, at x = 10 * i.
    PutI32(file, 25);
    for (int i = 0; i < 25; i++) PutEntry(file, i % 2, 10.0f * i);
    ASSERT_TRUE(WriteBytes("ships.data", file));
    ASSERT_TRUE(LoadVehiclePlacement("ships.data"));
    EXPECT_EQ(gShipInstanceCount, SHIP_INSTANCE_CAPACITY);
    // Only the first 20 entries fit the pool, and the last of them is at 10 * 19 = 190.
    EXPECT_NEAR(BodyX(gShipInstances[19].body), 190.0f, 1e-4f);
    EXPECT_EQ(gVehicleInstanceCount, 1);
}

TEST_F(Placement, EntriesWithoutAUsableDefinitionAreSkipped)
{
    std::vector<uint8_t> file;
    // A helicopter count of 4 means three entries, since the player's is counted. The car and ship
    // counts that follow are plain entry counts.
    PutI32(file, 4);
    PutEntry(file, -1, 1.0f);  // negative: skipped without a word
    PutEntry(file, 2, 2.0f);   // no such helicopter definition
    PutEntry(file, 1, 3.0f);
    PutI32(file, 4);
    PutEntry(file, -5, 1.0f);
    PutEntry(file, 2, 2.0f);  // a car definition without its wheeled vehicle
    PutEntry(file, 3, 3.0f);  // no such car definition
    PutEntry(file, 1, 4.0f);
    PutI32(file, 3);
    PutEntry(file, 7, 1.0f);
    PutEntry(file, -1, 2.0f);
    PutEntry(file, 1, 3.0f);
    ASSERT_TRUE(WriteBytes("kinds.data", file));
    ASSERT_TRUE(LoadVehiclePlacement("kinds.data"));
    // In every pool, only the kind-1 entries were made.
    ASSERT_EQ(gVehicleInstanceCount, 2);
    EXPECT_EQ(gVehicleInstances[1].defIndex, 1);
    ASSERT_EQ(gCarInstanceCount, 1);
    EXPECT_EQ(gCarInstances[0].defIndex, 1);
    ASSERT_EQ(gShipInstanceCount, 1);
    EXPECT_EQ(gShipInstances[0].defIndex, 1);
    const std::string log = run_.Log();
    EXPECT_EQ(CountLines(log, "kinds.data: no helicopter definition 2, entry skipped"), 1);
    EXPECT_EQ(CountLines(log, "kinds.data: no ground vehicle definition 2, entry skipped"), 1);
    EXPECT_EQ(CountLines(log, "kinds.data: no ground vehicle definition 3, entry skipped"), 1);
    EXPECT_EQ(CountLines(log, "kinds.data: no ship definition 7, entry skipped"), 1);
    // Negative kinds are skipped without any log line.
    EXPECT_EQ(log.find("definition -"), std::string::npos) << "negative kinds go without a line";
}

TEST_F(Placement, AFileEndingInsideAnEntryKeepsWhatWasMade)
{
    std::vector<uint8_t> file;
    // The helicopter count of 1 holds the player's only, the car count is 0, and the ship count of
    // 3 is followed by just two entries.
    PutI32(file, 1);
    PutI32(file, 0);
    PutI32(file, 3);
    PutEntry(file, 0, 10.0f);
    PutEntry(file, 1, 20.0f);
    // Cutting 30 bytes leaves 38 of the second ship's 68.
    file.resize(file.size() - 30);  // the second ship is cut
    ASSERT_TRUE(WriteBytes("cut.data", file));
    CreateShip(&gShipDefs[0], phystest::Translation(9, 0, 9));
    ASSERT_TRUE(LoadVehiclePlacement("cut.data"));
    // The ship made before the load is gone, and the one ship present is the complete entry at x
    // 10.
    ASSERT_EQ(gShipInstanceCount, 1);
    EXPECT_NEAR(BodyX(gShipInstances[0].body), 10.0f, 1e-4f);
    EXPECT_EQ(CountLines(run_.Log(), "cut.data: file ends inside an entry, the rest is skipped"), 1);

    // A file cut inside a count reads that count as 0: nothing changes there.
    ASSERT_TRUE(WriteBytes("short.data", {1, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(LoadVehiclePlacement("short.data"));
    EXPECT_EQ(gShipInstanceCount, 1);
}

}  // namespace

namespace {

// An entry at x whose matrix value k is replaced by v.
void PutDamagedEntry(std::vector<uint8_t>& out, int32_t kind, float x, int k, float v)
{
    PutEntry(out, kind, x);
    // The matrix takes up the entry's last 64 bytes, so float k starts at size - 64 + 4 * k.
    std::memcpy(&out[out.size() - 64 + 4 * k], &v, 4);
}

TEST_F(Placement, MatricesOutsideTheWorldOrNotFiniteAreSkippedWithALine)
{
    // Each pool gets a damaged entry and a good one. The ship section has two damaged entries, one
    // with a non-finite value and one with an out-of-range rotation value. In the log, entry
    // numbers count from 0 within each pool's section.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<uint8_t> file;
    PutI32(file, 3);
    PutDamagedEntry(file, 1, 0.0f, 12, 1e30f);  // x far beyond the world
    PutEntry(file, 0, 50.0f);
    PutI32(file, 2);
    PutDamagedEntry(file, 1, 7.0f, 5, nan);  // a NaN in the rotation
    PutEntry(file, 0, 60.0f);
    PutI32(file, 3);
    PutDamagedEntry(file, 0, 8.0f, 14, -inf);
    PutDamagedEntry(file, 1, 9.0f, 0, 1e30f);  // finite, but no rotation has it
    PutEntry(file, 1, 70.0f);
    ASSERT_TRUE(WriteBytes("damaged.data", file));
    ASSERT_TRUE(LoadVehiclePlacement("damaged.data"));

    // Only the undamaged entry of each pool was made.
    ASSERT_EQ(gVehicleInstanceCount, 2);
    EXPECT_NEAR(BodyX(gVehicleInstances[1].hullBody), 50.0f, 1e-4f);
    ASSERT_EQ(gCarInstanceCount, 1);
    EXPECT_NEAR(gCarInstances[0].spawnMatrix[12], 60.0f, 1e-4f);
    ASSERT_EQ(gShipInstanceCount, 1);
    EXPECT_NEAR(BodyX(gShipInstances[0].body), 70.0f, 1e-4f);
    const std::string log = run_.Log();
    EXPECT_EQ(CountLines(log, "damaged.data: helicopter entry 0 lies outside the world at (1e+30, 2, 3), entry skipped"), 1)
        << log;
    EXPECT_EQ(CountLines(log, "damaged.data: ground vehicle entry 0 has a matrix value that is not finite, entry skipped"),
              1);
    EXPECT_EQ(CountLines(log, "damaged.data: ship entry 0 has a matrix value that is not finite, entry skipped"), 1);
    EXPECT_EQ(CountLines(log, "damaged.data: ship entry 1 has rotation values out of range, entry skipped"), 1);

    // Saved again, the file holds only what was made.
    ASSERT_TRUE(SaveVehiclePlacement("again.data"));
    // The file now holds one helicopter entry, one car entry and one ship entry, since the
    // player's helicopter has no entry.
    EXPECT_EQ(Bytes("again.data").size(), 12u + 68u * 3);
}

// A helicopter count of 2^31 - 1 would take the car and the ship entries
// behind it for helicopters; the file is refused before anything changes.
TEST_F(Placement, ACountTheFileCannotHoldRefusesTheFile)
{
    // In each case one count is more than the file holds and the others fit.
    struct Case {
        const char* name;
        int32_t counts[3];
        const char* line;
    } cases[] = {
        {"helicopters", {0x7fffffff, 1, 1}, "huge.data: helicopter count 2147483647 is more than the file holds, file not loaded"},
        {"ground vehicles", {1, 21, 1}, "huge.data: ground vehicle count 21 is more than the file holds, file not loaded"},
        {"ships", {1, 1, 500}, "huge.data: ship count 500 is more than the file holds, file not loaded"},
    };
    // These instances exist before the loads, and every refused file must leave them as they are.
    SpawnVehicleInstance(&gVehicleDefs[1], phystest::Translation(40, 5, 6));
    CreateCar(&gCarDefs[0], phystest::Translation(1, 2, 3));
    CreateShip(&gShipDefs[0], phystest::Translation(9, 0, 9));
    for (const Case& c : cases) {
        std::vector<uint8_t> file;
        PutI32(file, c.counts[0]);
        PutI32(file, c.counts[1]);
        PutEntry(file, 1, 11.0f);
        PutI32(file, c.counts[2]);
        PutEntry(file, 1, 12.0f);
        ASSERT_TRUE(WriteBytes("huge.data", file));
        // The load still returns true, and only the log line tells of the refusal.
        ASSERT_TRUE(LoadVehiclePlacement("huge.data"));
        EXPECT_EQ(gVehicleInstanceCount, 2) << c.name;
        EXPECT_EQ(gCarInstanceCount, 1) << c.name;
        ASSERT_EQ(gShipInstanceCount, 1) << c.name;
        // The ship at x 9 is still there, so the ship pool was not replaced.
        EXPECT_NEAR(BodyX(gShipInstances[0].body), 9.0f, 1e-4f) << c.name;
        EXPECT_EQ(CountLines(run_.Log(), c.line), 1) << c.name << "\n" << run_.Log();
    }
}

}  // namespace
