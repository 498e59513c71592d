// The Heli page and the flight-parameter file it writes, on the records
// alone, with a helicopter definition of distinct values in every slot.
#include <memory>

#include "active_vehicle.h"
#include "panel_fixture.h"
#include "test_util.h"
#include "vehicle_def.h"
#include "vehicle_instance.h"
#include "vek_flight_params.h"

namespace paneltest {
namespace {

// Index of the definition that the fixture fills and that the active helicopter uses.
const int32_t kDef = 2;

class HeliPageTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        VehicleDef& def = gVehicleDefs[kDef];
        // Allocated here and deleted in TearDown, so the record lives for the whole test.
        def.flightParams = new VEK_FlightParams();
        for (int32_t s = 0; s < VEK_FLIGHT_SLOT_COUNT; ++s)
            def.flightParams->slot[s] = 10.0f + (float)s + 0.25f;
        // Three decimals here show that the page rounds to two: 0.126 appears as "0.13".
        def.flightParams->slot[4] = 0.126f;
        def.mainRotorY = 2.5f;
        def.mainRotorZ = -0.75f;
        def.secondRotorY = 1.0f;
        def.secondRotorZ = -6.0f;
        heli_.reset(new VehicleInstance());
        heli_->defIndex = kDef;
        // The page buttons act only with a controlled helicopter, so one using definition kDef is
        // made active.
        gActiveHeli = heli_.get();
    }
    void TearDown() override
    {
        gActiveHeli = nullptr;
        heli_.reset();
        VehicleDef& def = gVehicleDefs[kDef];
        delete def.flightParams;
        def.flightParams = nullptr;
        PanelTest::TearDown();
    }
    static void Fill()
    {
        ShowHeliPhysicsFields(&gVehicleDefs[kDef]);
        ShowHeliVirtualPositions(&gVehicleDefs[kDef]);
    }
    std::unique_ptr<VehicleInstance> heli_;
};

TEST_F(HeliPageTest, BoardingFillsTheFieldsInThePagesOrder)
{
    Fill();
    const HeliPage& h = gHeliPage;
    EXPECT_EQ("10.25", h.flightFields[0]->text);
    EXPECT_EQ("0.13", h.flightFields[4]->text);  // slot 4
    EXPECT_EQ("25.25", h.flightFields[6]->text);  // "Angular Speed:", slot 15
    EXPECT_EQ("16.25", h.flightFields[9]->text);  // "Angular Speed Up:", slot 6
    EXPECT_EQ("24.25", h.flightFields[14]->text);  // "Stabilise Speed Right:", slot 14
    // The test expects two decimals for 2.5 and -0.75 but none for the whole values 1 and -6.
    EXPECT_EQ(std::vector<std::string>({"2.50", "-0.75", "1", "-6"}),
              std::vector<std::string>({h.positionFields[0]->text, h.positionFields[1]->text,
                                        h.positionFields[2]->text, h.positionFields[3]->text}));
}

TEST_F(HeliPageTest, UpdateStoresTheShownValuesAndKeepsTheLinearHolds)
{
    Fill();
    PanelUserReplaceText(gHeliPage.flightFields[7], "-3");  // "Angular FDrag:", slot 16
    PanelUserClick(gHeliPage.flightUpdate);
    const VEK_FlightParams& p = *gVehicleDefs[kDef].flightParams;
    // Update stores the shown text, so slot 4 becomes 0.13 rather than the original 0.126.
    EXPECT_FLOAT_EQ(0.13f, p.slot[4]);
    EXPECT_EQ(-3.0f, p.slot[16]);
    EXPECT_EQ(10.25f, p.slot[0]);
    // Slots 9 to 11 have no field on the page and keep their original 10.25 + s.
    for (int32_t s = 9; s <= 11; ++s)
        EXPECT_EQ(10.25f + (float)s, p.slot[s]) << s;
    EXPECT_TRUE(gCalls.panel.empty()) << "no body is touched";
}

TEST_F(HeliPageTest, PositionUpdateRehangsTheRotorsInOrder)
{
    Fill();
    PanelUserReplaceText(gHeliPage.positionFields[0], "3.2");
    PanelUserClick(gHeliPage.positionUpdate);
    EXPECT_EQ(3.2f, gVehicleDefs[kDef].mainRotorY);
    EXPECT_EQ(-6.0f, gVehicleDefs[kDef].secondRotorZ);
    // The panel must record the rotors detached, the bodies created and activation, in that order.
    // The untouched secondRotorZ keeps its -6.
    EXPECT_EQ(std::vector<std::string>({"detachRotors", "createBodies", "activate 1"}), gCalls.panel);
}

// Before any boarding the boxes hold "0.0", no helicopter's values: the
// buttons and the file save leave everything alone. Without a controlled
// helicopter the buttons do nothing either.
TEST_F(HeliPageTest, NothingIsAppliedBeforeAFillOrWithoutAHelicopter)
{
    struct Case {
        bool filled;
        bool active;
    };
    // The first case has a helicopter but an unfilled page; the second has a filled page but no
    // helicopter. Neither may change the definition or call the panel.
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        if (c.filled)
            Fill();
        gActiveHeli = c.active ? heli_.get() : nullptr;
        PanelUserReplaceText(gHeliPage.flightFields[0], "99");
        PanelUserReplaceText(gHeliPage.positionFields[0], "99");
        PanelUserClick(gHeliPage.flightUpdate);
        PanelUserClick(gHeliPage.positionUpdate);
        EXPECT_EQ(10.25f, gVehicleDefs[kDef].flightParams->slot[0]) << c.filled;
        EXPECT_EQ(2.5f, gVehicleDefs[kDef].mainRotorY) << c.filled;
        EXPECT_TRUE(gCalls.panel.empty()) << c.filled;
    }
    // Once rebuilt, the page holds its start texts, so writing the flight file is expected to fail
    // and leave no bytes.
    Recreate();
    vektest::TempDir dir;
    EXPECT_FALSE(WriteHeliPhysicsIni(dir.file("vehicle_phy.ini").c_str()));
    EXPECT_TRUE(vektest::ReadBytes(dir.file("vehicle_phy.ini")).empty());
}

TEST_F(HeliPageTest, TheFlightFileReadsBackAllEighteenValues)
{
    Fill();
    vektest::TempDir dir;
    const std::string path = dir.file("vehicle_phy.ini");
    ASSERT_TRUE(WriteHeliPhysicsIni(path.c_str()));
    VEK_FlightParams back;
    ASSERT_TRUE(VEK_LoadFlightParamsFile(&back, path.c_str()));
    for (int32_t s = 0; s < VEK_FLIGHT_SLOT_COUNT; ++s)
        EXPECT_FLOAT_EQ(s == 4 ? 0.13f : 10.25f + (float)s, back.slot[s]) << s;

    // The same file without the three linear holds, the 15 lines the page
    // shows: a fresh record reads them back as 0, which is why they are written.
    const std::string text = vektest::ReadText(path);
    std::string fifteen;
    int32_t lines = 0;
    // Splits the text into lines and keeps each newline. Lines starting with "#linear_stabilise"
    // are dropped (rfind at 0 tests a prefix), and the rest are counted.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.rfind("#linear_stabilise", 0) == 0)
            continue;
        fifteen += line;
        ++lines;
    }
    ASSERT_EQ(15, lines);
    const std::string partFile = dir.file("fifteen.ini");
    ASSERT_TRUE(vektest::WriteBytes(partFile, fifteen));
    VEK_FlightParams fresh;
    ASSERT_TRUE(VEK_LoadFlightParamsFile(&fresh, partFile.c_str()));
    for (int32_t s = 0; s < VEK_FLIGHT_SLOT_COUNT; ++s)
        EXPECT_FLOAT_EQ(s >= 9 && s <= 11 ? 0.0f : back.slot[s], fresh.slot[s]) << s;
}

TEST_F(HeliPageTest, TheFlightFileWritesTheFieldsTextAsNumbers)
{
    Fill();
    PanelUserReplaceText(gHeliPage.flightFields[0], "12.5");  // typed, never applied
    PanelUserReplaceText(gHeliPage.flightFields[12], "abc");
    vektest::TempDir dir;
    const std::string path = dir.file("vehicle_phy.ini");
    ASSERT_TRUE(WriteHeliPhysicsIni(path.c_str()));
    const std::string text = vektest::ReadText(path);
    // The typed 12.5 is written with six decimals and a CRLF ending, although Update was never
    // clicked.
    EXPECT_EQ(0u, text.find("#linear_speed        12.500000\r\n")) << text;
    // The "abc" in field 12 is expected to come out as 0.000000 on this line.
    EXPECT_NE(std::string::npos, text.find("\r\n#angular_stabilise_speed_up    0.000000\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("\r\n#linear_stabilise_speed_up")) << text;
    // Writing the file leaves the definition's stored values alone.
    EXPECT_EQ(10.25f, gVehicleDefs[kDef].flightParams->slot[0]);
    // A folder that does not exist is no file.
    EXPECT_FALSE(WriteHeliPhysicsIni(dir.file("missing/vehicle_phy.ini").c_str()));
}

}  // namespace
}  // namespace paneltest
