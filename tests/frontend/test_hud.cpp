// The cockpit HUD's and the map view's plain steps: flight values, needle
// angles, readouts, which lamps and gauges draw with what, the level map's
// icon placement and the edge markers' highlight cycle.
#include "hud_values.h"
#include "map_description.h"
#include "map_view.h"
#include "mission_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

namespace {

// ---- Flight values ----------------------------------------------------------------------------

TEST(HudFlightValues, VelocityInTheBodyAxesAndAltitudeOverTheSea)
{
    // A body turned a quarter turn about y: its x axis is world -z, its z axis world +x.
    const float m[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 100, 30, 200, 1};
    const float velocity[3] = {5, -2, 7};
    const float euler[3] = {90, 4, -6};
    FlightValues v = ComputeFlightValues(m, velocity, euler, 12.0f);
    EXPECT_FLOAT_EQ(v.side, 7.0f);     // velocity . (0, 0, 1)
    EXPECT_FLOAT_EQ(v.up, -2.0f);      // velocity . (0, 1, 0)
    EXPECT_FLOAT_EQ(v.forward, -5.0f); // velocity . (-1, 0, 0)
    EXPECT_FLOAT_EQ(v.heading, 90.0f);
    EXPECT_FLOAT_EQ(v.pitch, 4.0f);
    EXPECT_FLOAT_EQ(v.bank, -6.0f);
    EXPECT_FLOAT_EQ(v.altitude, 18.0f);

    // Over the sea the terrain lies below 0: the altitude counts from 0.
    v = ComputeFlightValues(m, velocity, euler, -40.0f);
    EXPECT_FLOAT_EQ(v.ground, 0.0f);
    EXPECT_FLOAT_EQ(v.altitude, 30.0f);
}

TEST(HudFlightValues, PowerValues)
{
    EXPECT_FLOAT_EQ(HeliPowerValue(0, 0, 0), -50.0f);     // standing: the arc starts at -100 after x 2
    EXPECT_FLOAT_EQ(HeliPowerValue(50, 1, 20), 50.0f);    // full collective at full rotor speed
    EXPECT_FLOAT_EQ(HeliPowerValue(-50, 1, 20), -50.0f);
    EXPECT_FLOAT_EQ(AircraftPowerValue(0), -50.0f);
    EXPECT_FLOAT_EQ(AircraftPowerValue(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(AircraftPowerValue(1), 50.0f);
    EXPECT_FLOAT_EQ(AircraftPowerValue(3), 50.0f);
}

// ---- Needles ------------------------------------------------------------------------------------

TEST(HudAngles, NeedlesArcsAndHands)
{
    EXPECT_FLOAT_EQ(SpeedNeedleAngle(0, 0), 90.0f);
    EXPECT_NEAR(SpeedNeedleAngle(10.0f / 3250.0f, 0), 90.0f - 17.9998f, 1e-3f);
    EXPECT_NEAR(SpeedNeedleAngle(-10.0f / 3250.0f, 2), 90.0f - 17.9998f + 2.0f, 1e-3f);  // either direction
    EXPECT_NEAR(VehicleSpeedNeedleAngle(10.0f / 3250.0f, 0), 90.0f - 53.9994f, 1e-3f);
    EXPECT_FLOAT_EQ(AltimeterNeedleAngle(0), 90.0f);
    EXPECT_FLOAT_EQ(AltimeterNeedleAngle(10), 90.0f - 360.0f);  // a turn per 10 units
    EXPECT_FLOAT_EQ(AltimeterNeedleAngle(-5), 270.0f);

    struct {
        float vs, angle;
    } climb[] = {{0, -180}, {8, -210}, {-8, -150}, {24, -270}, {100, -270}, {-100, -90}};
    for (const auto& c : climb)
        EXPECT_FLOAT_EQ(ClimbNeedleAngle(c.vs), c.angle) << c.vs;

    EXPECT_FLOAT_EQ(PowerArcSweep(-100), 0.0f);  // no arc
    EXPECT_FLOAT_EQ(PowerArcSweep(0), -90.0f);
    EXPECT_FLOAT_EQ(PowerArcSweep(100), -180.0f);

    EXPECT_FLOAT_EQ(TurnBankAngle(45), 30.0f);
    EXPECT_FLOAT_EQ(TurnBankAngle(-45), -30.0f);
    EXPECT_FLOAT_EQ(TurnBankAngle(12), 12.0f);
    EXPECT_FLOAT_EQ(TurnBallOffset(1, 1000), 7.0f);
    EXPECT_FLOAT_EQ(TurnBallOffset(100, 1000), 30.0f);    // 0.03 W
    EXPECT_FLOAT_EQ(TurnBallOffset(-100, 1000), -30.0f);

    const ClockHands hands = ClockHandAngles(3, 30, 15);
    EXPECT_EQ(hands.hour, -15);
    EXPECT_EQ(hands.minute, -90);
    EXPECT_EQ(hands.second, 0);
    EXPECT_EQ(ClockHandAngles(0, 59, 0).hour, 90 - 29);  // minutes / 2 truncated
}

TEST(HudAngles, JitterGrowsWithSpeedAndIsNoneAtRest)
{
    for (int r = 0; r < 1000; ++r)
        EXPECT_EQ(NeedleJitter(0.0f, r * 7919), 0);
    std::set<int> seen;
    for (int r = 0; r < 1000; ++r) {
        const int j = NeedleJitter(250.0f, rand());
        EXPECT_GE(j, 0);
        EXPECT_LE(j, 2);
        seen.insert(j);
    }
    EXPECT_EQ(seen.size(), 3u);
    // A wild reading stays a bounded whole number of degrees.
    EXPECT_GE(NeedleJitter(1e30f, 12345), 0);
    EXPECT_EQ(NeedleJitter(NAN, 12345), 0);
}

// ---- Texts ----------------------------------------------------------------------------------------

TEST(HudTexts, Readouts)
{
    struct {
        std::string got, want;
    } cases[] = {
        {HudSpeedText(0.9f / HUD_SPEED_FACTOR), " 001"},
        {HudSpeedText(1.0f / HUD_SPEED_FACTOR), "{001"},
        {HudSpeedText(-1.0f / HUD_SPEED_FACTOR), "}001"},
        {HudSpeedText(-0.5f / HUD_SPEED_FACTOR), " 000"},
        {HudSpeedText(0.04f), "{130"},
        {AltitudeText(-12.0f), "ALT:000"},
        {AltitudeText(123.4f), "ALT:123"},
        {HeadingText(-90.0f), "090"},  // nose along -x, east
        {HeadingText(0.0f), "000"},     // nose along +z, north
        {HeadingText(90.0f), "270"},    // turned left from north: west
        {HeadingText(0.4f), "000"},     // 359.6 rounds to north, not to 360
        {HeadingText(-719.0f), "359"},
        {HeadingText(NAN), "000"},
        {ClockText(7, 30, 5), "07:30.05"},
        {ClockText(-2147483647 - 1, 0, 0), "-2147483648:00.00"},  // no fixed buffer to overrun
        {DistanceText(12.0f), " 012 m"},
        {DistanceText(1000.0f), " 1000 m"},
        {DistanceText(1500.0f), " 1.500 km"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

// ---- What draws ------------------------------------------------------------------------------------

TEST(HudCases, SubjectLampsLayoutsAndAircraftAxes)
{
    EXPECT_EQ(ChooseHudSubject(true, true, 0, true, 0), HUD_SUBJECT_FLYING);
    EXPECT_EQ(ChooseHudSubject(false, true, 0, true, 0), HUD_SUBJECT_CAR);
    EXPECT_EQ(ChooseHudSubject(false, true, -1, false, 0), HUD_SUBJECT_NONE);  // a car nobody drives
    EXPECT_EQ(ChooseHudSubject(false, true, -1, true, 0), HUD_SUBJECT_SHIP);
    EXPECT_EQ(ChooseHudSubject(false, false, 0, true, -1), HUD_SUBJECT_NONE);
    EXPECT_EQ(ChooseHudSubject(false, false, 0, false, 0), HUD_SUBJECT_NONE);

    const float w = 1000, h = 500;
    HudLamp lamps[3];
    ASSERT_EQ(ComputeHudLamps(true, false, true, false, w, h, lamps), 2);  // option off: no precision lamp at all
    EXPECT_EQ(lamps[0].kind, HUD_LAMP_AUTOHOVER);
    EXPECT_TRUE(lamps[0].lit);
    EXPECT_EQ(lamps[1].kind, HUD_LAMP_ENGINE);
    EXPECT_FALSE(lamps[1].lit);
    EXPECT_FLOAT_EQ(lamps[1].x, w - 0.265f * h);
    EXPECT_FLOAT_EQ(lamps[1].y, 0.07f * h);
    ASSERT_EQ(ComputeHudLamps(false, true, true, true, w, h, lamps), 3);
    EXPECT_EQ(lamps[1].kind, HUD_LAMP_PRECISION);
    EXPECT_TRUE(lamps[1].lit);
    EXPECT_FLOAT_EQ(lamps[1].x, w - 0.515f * h);
    EXPECT_FLOAT_EQ(lamps[1].y, 0.21f * h);

    FlightValues v = {};
    v.heading = 30, v.pitch = 5, v.bank = -10, v.forward = 40, v.side = -4, v.altitude = 55;
    OverlayInputs o = ComputeOverlayInputs(v, false, 20, 0, w, h);
    EXPECT_TRUE(o.drawn);
    EXPECT_FLOAT_EQ(o.lift, 0);
    EXPECT_FLOAT_EQ(o.speed[0], 40 * 0.000325f);
    EXPECT_FLOAT_EQ(o.speed[1], -4 * 0.000325f);
    EXPECT_FLOAT_EQ(o.speed[2], 44 * 0.000325f);
    EXPECT_FLOAT_EQ(o.power, 50.0f);
    EXPECT_FLOAT_EQ(o.attitude[0], -10);
    EXPECT_FLOAT_EQ(o.attitude[1], 5);
    EXPECT_FLOAT_EQ(o.horizonShift[0], 0);

    o = ComputeOverlayInputs(v, false, 20, 1, w, h);  // raised to the top right
    EXPECT_FLOAT_EQ(o.lift, 0.73f * h);
    EXPECT_FLOAT_EQ(o.horizonShift[0], 0.28f * w);
    EXPECT_FLOAT_EQ(o.horizonShift[1], -0.23f * h);
    EXPECT_FALSE(ComputeOverlayInputs(v, false, 20, 2, w, h).drawn);

    // The aircraft: side first on the speed readouts, the horizon from minus pitch and bank.
    o = ComputeOverlayInputs(v, true, 20, 0, w, h);
    EXPECT_FLOAT_EQ(o.speed[0], -4 * 0.000325f);
    EXPECT_FLOAT_EQ(o.speed[1], 40 * 0.000325f);
    EXPECT_FLOAT_EQ(o.attitude[0], -5);
    EXPECT_FLOAT_EQ(o.attitude[1], -10);
    const InstrumentInputs in = ComputeInstrumentInputs(v, true, 10, 20, 2, 7, 30, 5);
    EXPECT_FLOAT_EQ(in.attitude[0], -5);
    EXPECT_FLOAT_EQ(in.attitude[1], -10);
    EXPECT_FLOAT_EQ(in.power, 25);
    EXPECT_FLOAT_EQ(in.heading, -30);
    EXPECT_FLOAT_EQ(in.turn[0], 10);
    EXPECT_FLOAT_EQ(in.turn[1], (20 - 30) * 2.0f);
    EXPECT_FLOAT_EQ(in.speed[2], 44 * 0.00065f);
    // A heading that wraps from 179 to -179 between two renders: a full turn of rate for that frame.
    v.heading = -179;
    EXPECT_FLOAT_EQ(ComputeInstrumentInputs(v, false, 0, 179, 1, 0, 0, 0).turn[1], 358.0f);
}

// ---- The level map's icons ---------------------------------------------------------------------

class MapIcons : public ::testing::Test {
protected:
    void SetUp() override { ClearMapIconGrid(); }
    static int Occupied()
    {
        int n = 0;
        for (auto& column : gMapIconGrid)
            for (int cell : column)
                n += cell != -1;
        return n;
    }
};

TEST_F(MapIcons, NearestFreeCellOnceABitNeverTheCorner)
{
    EXPECT_TRUE(PlaceMapIcon(5, 4, MAP_ICON_LIST1));
    EXPECT_EQ(gMapIconGrid[5][4], MAP_ICON_LIST1);
    // The same bit for the same cell is placed once only.
    EXPECT_FALSE(PlaceMapIcon(5, 4, MAP_ICON_LIST1));
    EXPECT_EQ(Occupied(), 1);
    // Another bit on the same cell moves to the nearest free neighbour, the
    // first one found in row-major order at distance 1.
    EXPECT_TRUE(PlaceMapIcon(5, 4, MAP_ICON_LIST2));
    EXPECT_EQ(gMapIconGrid[5][3], MAP_ICON_LIST2);
    EXPECT_TRUE(PlaceMapIcon(5, 4, MAP_ICON_LIST3));
    EXPECT_EQ(gMapIconGrid[4][4], MAP_ICON_LIST3);
    // The corner never takes an icon: a point there has no cell nearer than it.
    EXPECT_FALSE(PlaceMapIcon(0, 0, MAP_ICON_LIST4));
    EXPECT_EQ(gMapIconGrid[0][0], -1);
    // Next to the corner only the point's own cell is nearer.
    EXPECT_TRUE(PlaceMapIcon(1, 0, MAP_ICON_LIST4));
    EXPECT_EQ(gMapIconGrid[1][0], MAP_ICON_LIST4);
    EXPECT_FALSE(PlaceMapIcon(1, 0, MAP_ICON_TARGET));
}

TEST_F(MapIcons, PointsOutsideTheGridAreTakenIn)
{
    struct {
        int column, row;
        int wantColumn, wantRow;
    } cases[] = {{40, 3, 28, 3}, {-7, 9, 0, 9}, {10, 17, 10, 16}, {12, 400, 12, 16}, {99, -5, 28, 0}};
    for (const auto& c : cases) {
        ClearMapIconGrid();
        EXPECT_TRUE(PlaceMapIcon(c.column, c.row, MAP_ICON_TYPE4)) << c.column << "," << c.row;
        EXPECT_EQ(gMapIconGrid[c.wantColumn][c.wantRow], MAP_ICON_TYPE4) << c.column << "," << c.row;
        EXPECT_EQ(gMapIconCellFlags[c.wantColumn][c.wantRow], (uint32_t)MAP_ICON_TYPE4);
    }
    // A square window: the picture's top rows lie past row 16.
    int column, row;
    MapDescIconCell(0.5f, 1.0f, 1000, 1000, &column, &row);
    EXPECT_EQ(column, 11);
    EXPECT_EQ(row, MAP_ICON_ROWS);  // row 22: just past the grid, which takes it in
    MapDescIconCell(NAN, 1e30f, 1000, 1000, &column, &row);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, MAP_ICON_ROWS);
    // World points keep off the picture's edges.
    WorldIconCell(0, 0, 1280, 1024, &column, &row);  // mirrored x: the right edge, top edge
    EXPECT_EQ(column, 20);
    EXPECT_EQ(row, 16);
    WorldIconCell(25000, 25000, 1280, 1024, &column, &row);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 2);
}

TEST_F(MapIcons, MapDescriptionListsGiveWholePairs)
{
    EXPECT_EQ(MapDescPairCount(-1), 0);
    EXPECT_EQ(MapDescPairCount(0), 0);
    EXPECT_EQ(MapDescPairCount(5), 2);
    EXPECT_EQ(MapDescPairCount(400), 200);
    EXPECT_EQ(MapDescPairCount(100000), 200);

    const MapDescList saved[4] = {gMapDescLists[0], gMapDescLists[1], gMapDescLists[2], gMapDescLists[3]};
    const Mission savedMission = gMission;
    gMission = {};
    for (MapDescList& l : gMapDescLists)
        l.count = -1;
    // List 1 (hospitals, bit 8) with an odd count: its lone x is dropped.
    gMapDescLists[0].count = 3;
    gMapDescLists[0].values[0] = 0.5f, gMapDescLists[0].values[1] = 0.25f, gMapDescLists[0].values[2] = 0.9f;
    // List 2 (bit 1) on the same point: placed first, it keeps the cell.
    gMapDescLists[1].count = 2;
    gMapDescLists[1].values[0] = 0.5f, gMapDescLists[1].values[1] = 0.25f;
    PlaceMissionAndMapIcons(1280, 1024);
    EXPECT_EQ(Occupied(), 2);
    EXPECT_EQ(gMapIconGrid[11][4], MAP_ICON_LIST2);
    EXPECT_EQ(gMapIconGrid[11][3], MAP_ICON_LIST1);
    for (int i = 0; i < 4; ++i)
        gMapDescLists[i] = saved[i];
    gMission = savedMission;
}

TEST_F(MapIcons, MissionPartsPlaceTheirGoals)
{
    const Mission savedMission = gMission;
    const MapDescList saved[4] = {gMapDescLists[0], gMapDescLists[1], gMapDescLists[2], gMapDescLists[3]};
    for (MapDescList& l : gMapDescLists)
        l.count = 0;
    gMission = {};
    MissionPart parts[4] = {};
    parts[0].searchPointSet = 1, parts[0].searchPoint[0] = 12500, parts[0].searchPoint[1] = 12500;
    parts[1].type = 3, parts[1].targetCount = 1, parts[1].targets[0].objectIndex = 0;
    parts[2].type = 4, parts[2].targetCount = 1, parts[2].targets[0].point = VEK_Vec4(5000, 0, 5000, 1);
    parts[3].type = 11, parts[3].targetCount = 1, parts[3].targets[0].point = VEK_Vec4(20000, 0, 20000, 1);
    gMission.parts = parts;
    gMission.partCount = 4;
    gMission.createdObjectCount = 1;
    gMission.createdObjects[0].position[0] = 20000, gMission.createdObjects[0].position[2] = 5000;
    PlaceMissionAndMapIcons(1280, 1024);
    int column, row;
    WorldIconCell(12500, 12500, 1280, 1024, &column, &row);
    EXPECT_EQ(gMapIconGrid[column][row], MAP_ICON_SEARCH);
    WorldIconCell(20000, 5000, 1280, 1024, &column, &row);
    EXPECT_EQ(gMapIconGrid[column][row], MAP_ICON_OBJECT);
    WorldIconCell(5000, 5000, 1280, 1024, &column, &row);
    EXPECT_EQ(gMapIconGrid[column][row], MAP_ICON_TYPE4);
    EXPECT_EQ(Occupied(), 3);  // vehicle-type parts place nothing
    gMission = savedMission;
    for (int i = 0; i < 4; ++i)
        gMapDescLists[i] = saved[i];
}

// ---- Edge markers and their highlight -------------------------------------------------------------

TEST(MapEdge, RingAndLabels)
{
    EdgeMarker m;
    EXPECT_FALSE(ComputeEdgeMarker(100, 100, 100, 150, 1.25f, 1, &m));  // 50 away: inside the view
    EXPECT_FALSE(ComputeEdgeMarker(100, 100, 100, 152.5f, 1.25f, 1, &m));
    EXPECT_TRUE(ComputeEdgeMarker(100, 100, 100, 160, 1.25f, 1, &m));
    // The goal straight above in map y: the marker sits on the ring toward it.
    EXPECT_NEAR(m.x, 100, 0.5f);
    EXPECT_NEAR(m.y, 100 + 42.5f * 1.325f, 0.5f);
    EXPECT_NEAR(std::fmod(m.angle, 360.0f), 0.0f, 0.5f);
    // The search point's test is twice as eager.
    EXPECT_TRUE(ComputeEdgeMarker(100, 100, 100, 130, 1.25f, 2, &m));
    // The goal to the right: x stretched by the aspect.
    ASSERT_TRUE(ComputeEdgeMarker(100, 100, 200, 100, 1.0f, 1, &m));
    EXPECT_NEAR(m.angle, 90.0f, 0.5f);
    EXPECT_NEAR(m.x, 100 + 42.5f * 1.325f, 0.5f);
    // Screen pixels: both scale by 2 (x by 2 / A) on a ring of 112.6 around the centre.
    EXPECT_NEAR(2.0f * 42.5f * 1.325f, 112.6f, 0.05f);

    int x, y;
    EdgeLabelPosition(0, 0, &x, &y);
    EXPECT_NEAR(x, 125, 1);
    EXPECT_NEAR(y, 235, 1);
    EdgeLabelPosition(90, 0, &x, &y);
    EXPECT_NEAR(x, 235, 1);
    EXPECT_NEAR(y, 125, 1);
    EdgeLabelPosition(90, 90, &x, &y);  // the camera's turn takes it back up
    EXPECT_NEAR(x, 125, 1);
    EXPECT_NEAR(y, 235, 1);
}

TEST(MapEdge, HighlightCycles)
{
    // Three open targets of three: 1, 2, 1, 2 ... the first is never highlighted.
    int index = 1;
    float time = 0;
    std::vector<int> seen;
    for (int frame = 0; frame < 600; ++frame) {
        StepHighlightCycle(&time, &index, 1.0f);
        index = WrapHighlight(index, 3, 3);
        if (seen.empty() || seen.back() != index)
            seen.push_back(index);
    }
    ASSERT_GE(seen.size(), 5u);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i % 2 ? 2 : 1) << i;
    // Advances once per 100 frames at frame factor 1.
    time = 0;
    index = 1;
    int advanced = 0;
    for (int frame = 0; frame < 1000; ++frame)
        advanced += StepHighlightCycle(&time, &index, 1.0f);
    EXPECT_GE(advanced, 9);
    EXPECT_LE(advanced, 10);
    // A single target: back to 0, so it is highlighted.
    EXPECT_EQ(WrapHighlight(1, 1, 1), 0);
    EXPECT_EQ(WrapHighlight(0, 1, 1), 0);
    // Two targets with one left open: back to 1, which no open target has.
    EXPECT_EQ(WrapHighlight(1, 1, 2), 1);
}

}  // namespace
