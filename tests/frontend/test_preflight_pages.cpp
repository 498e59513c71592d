// The pre-flight room's pages, headless: the sheet's arrows, items and start
// rule over recorded mission and helicopter loads, its data lines and skin,
// the television's weather icon, the statistics board's rating and lines,
// and the time-and-weather page's clock, presets and buttons.
#include "active_vehicle.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "key_latches.h"
#include "level_loader.h"
#include "language.h"
#include "loading_screen.h"
#include "map_description.h"
#include "mission_block.h"
#include "preflight_pages.h"
#include "preflight_room.h"
#include "profile.h"
#include "screen_size.h"
#include "settings.h"
#include "vehicle_def.h"
#include "weather_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int32_t kW = 1000, kH = 1000;

std::vector<int32_t> sMissionLoads, sHeliLoads;

void SetText(char* field, size_t size, const char* text)
{
    memset(field, 0, size);
    strncpy(field, text, size - 1);
}

class SheetPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        gScreenWidth = kW;
        gScreenHeight = kH;
        sMissionLoads.clear();
        sHeliLoads.clear();
        gSheetServices.loadMissionAndMap = [](int32_t n) {
            sMissionLoads.push_back(n);
            gMission.missionNumber = n;
            return true;
        };
        gSheetServices.loadMenuHelicopter = [](int32_t n, uint8_t) { sHeliLoads.push_back(n); };
        gDevMode = 0;
        gCurrentLevel = 1;
        gProgressLevel = 1;
        gProgressMissions = 3;
        gMission.missionNumber = 2;
        gMission.nextMissionAvailable = 1;
        gMission.heliSupport = 0;
        gSelectedHelicopter = 0;
        gPreflightEscLatch = 0;
    }
    void TearDown() override { gSheetServices = kProgramSheetServices; }

    // One pass with the cursor at (x, y) (y down) and the button as given.
    int32_t Pass(SheetState* s, int32_t x, int32_t y, bool down, bool esc = false)
    {
        const double widths[SHEET_ITEM_COUNT] = {100, 100, 100, 100};  // 60 pixels at 0.6
        s->hoveredItem = SheetItemAt(kW, kH, x, y, widths);
        HoverSheetArrows(s, kW, kH, x, y);
        SheetInput in;
        in.mouseX = x;
        in.mouseY = y;
        in.mouseDown = down;
        in.escDown = esc;
        return StepHeliSheet(s, in);
    }
    // A click: the button down in one pass and up in the next.
    int32_t Click(SheetState* s, int32_t x, int32_t y)
    {
        const int32_t r = Pass(s, x, y, true);
        if (r != SHEET_STAY)
            return r;
        return Pass(s, x, y, false);
    }
    // A fresh page with the first pass (the helicopter's load) done.
    SheetState Opened()
    {
        SheetState s;
        Pass(&s, 0, 0, false);
        return s;
    }
};

// Cursor spots: the items right-aligned at 0.31 W, the arrows' squares.
const int32_t kItemX = 300;
const int32_t kMissionTabY = 185, kHeliTabY = 225, kBackY = 795, kStartY = 835;
const int32_t kLeftArrowX = 400, kRightArrowX = 920, kArrowY = 430;

TEST_F(SheetPage, ArrowsShowOnlyWhereTheyLeadAndHiddenOnesDoNothing)
{
    struct Case {
        uint8_t dev;
        int32_t level, progressLevel, progressMissions, mission;
        uint8_t nextFile;
        bool prev, next;
    } cases[] = {
        {0, 1, 1, 3, 1, 1, false, true},   // mission 1: no way back
        {0, 1, 1, 3, 2, 1, true, true},
        {0, 1, 1, 3, 3, 1, true, false},   // the highest mission reached
        {1, 1, 1, 3, 3, 1, true, true},    // developer mode passes it
        {0, 1, 2, 1, 5, 1, true, true},    // a higher level reached: the whole level is open
        {1, 1, 2, 9, 5, 0, true, false},   // no next file, whoever asks
        {0, 2, 1, 9, 1, 1, false, false},  // a level above the highest reached
    };
    for (const Case& c : cases) {
        gDevMode = c.dev;
        gCurrentLevel = c.level;
        gProgressLevel = c.progressLevel;
        gProgressMissions = c.progressMissions;
        gMission.missionNumber = c.mission;
        gMission.nextMissionAvailable = c.nextFile;
        EXPECT_EQ(PrevMissionArrowShown(), c.prev) << c.mission;
        EXPECT_EQ(NextMissionArrowShown(), c.next) << c.mission << " dev " << (int)c.dev;

        // A click on each arrow's square loads a neighbour only when it shows.
        for (bool left : {true, false}) {
            gMission.missionNumber = c.mission;
            SheetState s = Opened();
            sMissionLoads.clear();
            Click(&s, left ? kLeftArrowX : kRightArrowX, kArrowY);
            std::vector<int32_t> expected;
            if (left ? c.prev : c.next)
                expected.push_back(c.mission + (left ? -1 : 1));
            EXPECT_EQ(sMissionLoads, expected) << c.mission << (left ? " left" : " right");
        }
    }

    // Helicopters 0 and 4 are the ends: the arrow beyond is hidden and inert.
    for (int32_t heli : {0, 4}) {
        sHeliLoads.clear();
        gSelectedHelicopter = heli;
        SheetState s = Opened();
        EXPECT_EQ(Click(&s, kItemX, kHeliTabY), SHEET_STAY);
        ASSERT_EQ(s.activeItem, SHEET_ITEM_HELICOPTER);
        EXPECT_EQ(PrevHeliArrowShown(), heli > 0);
        EXPECT_EQ(NextHeliArrowShown(), heli < 4);
        Click(&s, heli == 0 ? kLeftArrowX : kRightArrowX, kArrowY);
        EXPECT_EQ(gSelectedHelicopter, heli) << "a hidden arrow moved the selection";
        EXPECT_TRUE(s.heliLoaded);
        EXPECT_EQ(sHeliLoads, std::vector<int32_t>{heli});
    }
}

TEST_F(SheetPage, HelicopterArrowsStepAndReloadInTheNextPass)
{
    gSelectedHelicopter = 2;
    SheetState s = Opened();
    Click(&s, kItemX, kHeliTabY);
    s.modelAngle = 200.0f;
    Pass(&s, kRightArrowX, kArrowY, true);
    EXPECT_EQ(gSelectedHelicopter, 3);
    EXPECT_FALSE(s.heliLoaded);
    EXPECT_FLOAT_EQ(s.modelAngle, 40.0f);
    Pass(&s, kRightArrowX, kArrowY, false);
    EXPECT_EQ(gDataSheetHeli, 3);
    Click(&s, kRightArrowX, kArrowY);
    Click(&s, kRightArrowX, kArrowY);  // at 4 now: hidden
    Click(&s, kLeftArrowX, kArrowY);
    EXPECT_EQ(gSelectedHelicopter, 3);
    EXPECT_EQ(sHeliLoads, (std::vector<int32_t>{2, 3, 4, 3}));
}

TEST_F(SheetPage, StartNeedsTheHelicopterTabAndASupportedHelicopter)
{
    gMission.heliSupport = 1u << 2;  // helicopter 1 only
    gSelectedHelicopter = 1;
    SheetState s = Opened();
    // Start before the helicopter tab was ever shown opens it instead.
    EXPECT_EQ(Click(&s, kItemX, kStartY), SHEET_STAY);
    EXPECT_EQ(s.activeItem, SHEET_ITEM_HELICOPTER);
    s.heliTabShown = true;  // the tab was drawn
    EXPECT_EQ(Pass(&s, kItemX, kStartY, true), SHEET_FLY);

    // An unsupported one: start keeps to the helicopter tab.
    gSelectedHelicopter = 0;
    SheetState t = Opened();
    t.heliTabShown = true;
    EXPECT_EQ(Click(&t, kItemX, kStartY), SHEET_STAY);
    EXPECT_EQ(t.activeItem, SHEET_ITEM_HELICOPTER);
    // The grey "Start" says why; a helicopter the mission takes, or a tab
    // not yet seen (Start still lit), says nothing.
    EXPECT_EQ(SheetStartHintText(true), MENU_TEXT_START_HINT);
    EXPECT_EQ(SheetStartHintText(false), -1);
    gSelectedHelicopter = 1;
    EXPECT_EQ(SheetStartHintText(true), -1);

    EXPECT_TRUE(HeliSupported(0b110, 0));
    EXPECT_TRUE(HeliSupported(0b110, 1));
    EXPECT_FALSE(HeliSupported(0b110, 2));
    EXPECT_FALSE(HeliSupported(1, 0));  // bit 0 names no helicopter
    EXPECT_FALSE(HeliSupported(~0u, -1));
    EXPECT_FALSE(HeliSupported(~0u, 31));
}

TEST_F(SheetPage, BackEscAndAButtonHeldOnEntry)
{
    SheetState s = Opened();
    EXPECT_EQ(Click(&s, kItemX, kBackY), SHEET_BACK);

    // The button that opened the page is still down: no click until it is let go.
    SheetState held;
    EXPECT_EQ(Pass(&held, kItemX, kBackY, true), SHEET_STAY);
    EXPECT_EQ(Pass(&held, kItemX, kBackY, true), SHEET_STAY);
    EXPECT_EQ(held.activeItem, SHEET_ITEM_MISSION);
    EXPECT_EQ(Pass(&held, kItemX, kBackY, false), SHEET_STAY);
    EXPECT_EQ(Click(&held, kItemX, kBackY), SHEET_BACK);

    // Esc acts once per press, shared with the room's latch.
    SheetState e = Opened();
    EXPECT_EQ(Pass(&e, 0, 0, false, true), SHEET_ESC);
    EXPECT_EQ(gPreflightEscLatch, 1);
    EXPECT_EQ(Pass(&e, 0, 0, false, true), SHEET_STAY);
    Pass(&e, 0, 0, false, false);
    EXPECT_EQ(gPreflightEscLatch, 0);

    // The items' hover bands: right-aligned to 0.31 W, 0.6 x the width.
    const double widths[SHEET_ITEM_COUNT] = {100, 100, 100, 100};
    EXPECT_EQ(SheetItemAt(kW, kH, 251, kMissionTabY, widths), SHEET_ITEM_MISSION);
    EXPECT_EQ(SheetItemAt(kW, kH, 249, kMissionTabY, widths), -1);
    EXPECT_EQ(SheetItemAt(kW, kH, 311, kMissionTabY, widths), -1);
    EXPECT_EQ(SheetItemAt(kW, kH, kItemX, 205, widths), -1);
}

TEST(SheetData, LinesKeepTheValuesAndLineSixIsAFormatOfOneNumber)
{
    const char* labels[6] = {"Height", "Length", "Weight", "Speed", "Range", "Ceiling"};
    for (int i = 0; i < 6; ++i)
        SetText(gMenuTexts[i].sheetText, MENU_SHEET_TEXT_SIZE, labels[i]);
    SetText(gMenuTexts[6].sheetText, MENU_SHEET_TEXT_SIZE, "Seats: %d\r\n");
    VehicleValues v;
    v.ceiling = 800.6f;
    v.range = 559.5f;
    v.speed = 120.0f;
    v.weight = 1000.0f;
    v.length = 12.24f;
    v.height = 9.4f;
    v.capacity = 4;
    const std::vector<std::string> lines = HeliDataLines(v);
    const std::vector<std::string> expected = {"Ceiling: 801 ft", "Range: 560 km",   "Speed: 120 kn", "Weight: 1000 kg",
                                               "Length: 12.2 ft", "Height: 9.4 ft", "Seats: 4"};
    EXPECT_EQ(lines, expected);

    struct Case {
        const char* format;
        const char* shown;
    } cases[] = {
        {"Seats: %d", "Seats: 4"},
        {"%s%n%d", "%s%n4"},            // only the first %d takes a value
        {"%d of %d seats", "4 of %d seats"},
        {"100%% %x", "100%% %x"},
        {"no number", "no number"},
        {"ends in %", "ends in %"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CapacityLine(c.format, 4), c.shown) << c.format;
}

TEST(SheetData, AlternativeSkinInOddLevelsOnlyForOddHelicopters)
{
    for (int32_t level = 0; level <= 7; ++level)
        for (int32_t heli = 0; heli <= 4; ++heli) {
            const bool odd = level == 1 || level == 3 || level == 5;
            EXPECT_EQ(AlternativeSkinFor(level, heli), odd ? (heli & 1) != 0 : true) << level << " " << heli;
        }
}

TEST(SheetData, WeatherIconFollowsTheMissionByDayAndIsTheMoonAtNight)
{
    struct Case {
        int32_t clouds, rain, mode;
        double time;
        int32_t icon;
    } cases[] = {
        {1, 1, 0, 179.0, 2}, {1, 1, 0, 182.0, 2}, {1, 1, 0, 178.8, 7}, {2, 1, 0, 182.1, 7},
        {0, 0, 0, 180.0, 0}, {2, 2, 0, 180.0, 4}, {1, 1, 1, 180.0, 4}, {1, 0, 1, 180.0, 1},
        {0, 2, 1, 180.0, 4}, {2, 2, 1, 180.0, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeatherIconFor(c.clouds, c.rain, c.mode, c.time), c.icon) << c.clouds << c.rain << c.mode << c.time;

    // From the mission: clouds 0.6 and rain 0.5 give 1 and 1; unset keys take the live amounts.
    gMission.cloudsKey = 0.6f;
    gMission.rainKey = 0.5f;
    gWeatherMode = 1;
    gStartPoint[0] = 180.0;
    UpdateWeatherIcon();
    EXPECT_EQ(gFreeFlightWeather, 4);
    gWeatherMode = 0;
    gMission.cloudsKey = -1.0f;
    gMission.rainKey = -1.0f;
    gCloudiness = 1.0f;
    gRainAmount = 0.0f;
    UpdateWeatherIcon();
    EXPECT_EQ(gFreeFlightWeather, 2);
}

TEST(StatsPage, RatingLinesAndAPilotWithNothingYet)
{
    struct Case {
        int32_t missions, crashes, stars;
    } cases[] = {
        {10, 4, 3}, {5, 7, 1}, {3, 12, 0}, {0, 0, 0}, {2, 0, 1}, {30, 100, 0},
        {5, -5, 3}, {5, -9, 3}, {4, -10, 3},  // a damaged count: no division by zero
        {INT_MIN, -5, 0}, {INT_MAX, 0, 3}, {INT_MIN, INT_MIN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PilotRating(c.missions, c.crashes), c.stars) << c.missions << " " << c.crashes;

    const char* labels[5] = {"Flight time:", "Distance flown:", "Missions completed:", "Crashes:", "Career points:"};
    for (int i = 0; i < 5; ++i)
        SetText(gMenuTexts[i].statsText, MENU_STATS_TEXT_SIZE, labels[i]);
    gMissionsCompleted = 7;
    gFlightTimeSeconds = 7385;
    gDistanceFlown = 850.0f;
    gCrashCount = 2;
    gCareerPoints = 120;
    EXPECT_EQ(PilotStatsLines(), (std::vector<std::string>{"Missions completed: 7/30", "Flight time: 2h 3m",
                                                           "Distance flown: 8.5 km", "Crashes: 2",
                                                           "Career points: 120"}));
    gMissionsCompleted = gFlightTimeSeconds = gCrashCount = gCareerPoints = 0;
    gDistanceFlown = 0.0f;
    EXPECT_EQ(PilotStatsLines(), (std::vector<std::string>{"Missions completed: 0/30", "Flight time: 0h 0m",
                                                           "Distance flown: 0.0 km", "Crashes: 0",
                                                           "Career points: 0"}));
    EXPECT_EQ(PilotRating(0, 0), 0);
}

TEST(StatsPage, ClosesByItsButtonOrEscOnly)
{
    gScreenWidth = kW;
    gScreenHeight = kH;
    gPreflightEscLatch = 0;
    auto input = [](int32_t x, int32_t y, bool left, bool esc) {
        PageInput in;
        in.mouseX = x;
        in.mouseY = y;
        in.leftDown = left;
        in.escDown = esc;
        return in;
    };
    StatsPageState s;
    // The button held on entry, over the close button: nothing until released.
    EXPECT_FALSE(StepStatsPage(&s, input(930, 910, true, false)));
    EXPECT_FALSE(StepStatsPage(&s, input(930, 910, false, false)));
    EXPECT_FALSE(StepStatsPage(&s, input(500, 500, true, false)));  // a click elsewhere
    EXPECT_FALSE(StepStatsPage(&s, input(500, 500, false, false)));
    EXPECT_TRUE(StepStatsPage(&s, input(930, 910, true, false)));
    StatsPageState e;
    EXPECT_TRUE(StepStatsPage(&e, input(0, 0, false, true)));
    EXPECT_FALSE(StepStatsPage(&e, input(0, 0, false, true)));  // the same press
    EXPECT_TRUE(OverStatsClose(kW, kH, 911, 881));
    EXPECT_FALSE(OverStatsClose(kW, kH, 910, 900));
    EXPECT_FALSE(OverStatsClose(kW, kH, 930, 940));
}

TEST(WeatherPage, ClockReadsTheTimeOfDay)
{
    struct Case {
        double x;
        int32_t hh, mm;
    } cases[] = {
        {179.6, 18, 43}, {182.6, 7, 15}, {184.5, 0, 0}, {183.5831, 3, 30}, {177.3, 3, 30}, {179.0, 21, 0},
    };
    for (const Case& c : cases) {
        int32_t hh = -1, mm = -1;
        ClockTime(ClockHours(c.x), &hh, &mm);
        EXPECT_EQ(hh, c.hh) << c.x;
        EXPECT_EQ(mm, c.mm) << c.x;
    }
    // Exactly 24 hours stays 24:00; only more is taken back a day.
    int32_t hh = 0, mm = 0;
    ClockTime(24.0, &hh, &mm);
    EXPECT_EQ(hh, 24);
    EXPECT_EQ(mm, 0);
    EXPECT_NEAR(ClockHours(184.5 - 6.2831 * 25.0 / 24.0), 1.0, 1e-9);
}

class WeatherPageSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        gScreenWidth = kW;
        gScreenHeight = kH;
        gPreflightEscLatch = 0;
        gWeatherPreset = 0;
        gCurrentLevel = 1;
        gWeatherIconPhase = 0.0f;
    }
    static PageInput At(int32_t x, int32_t y, bool left, bool right, bool esc = false)
    {
        PageInput in;
        in.mouseX = x;
        in.mouseY = y;
        in.leftDown = left;
        in.rightDown = right;
        in.escDown = esc;
        return in;
    }
};

const int32_t kClockX = 700, kClockY = 500, kIconX = 300, kIconY = 500, kBackX = 490, kBackButtonY = 930;

TEST_F(WeatherPageSteps, HoldingAButtonOverTheClockTurnsTheDayAndWraps)
{
    WeatherPageState s;
    gStartPoint[0] = 179.6;
    gStartPoint[1] = 179.6;
    for (int i = 0; i < 60; ++i)
        EXPECT_FALSE(StepWeatherPage(&s, At(kClockX, kClockY, true, false), 1.0f));
    EXPECT_NEAR(gStartPoint[0], 180.2, 1e-9);
    EXPECT_FLOAT_EQ(gChosenTimeOfDay[0], (float)gStartPoint[0]);
    EXPECT_NEAR(ClockHours(179.6) - ClockHours(gStartPoint[0]), 2.29, 0.01);

    // Past 03:30 the day starts again, both ways.
    struct Case {
        double from;
        bool left;
        double to;
    } cases[] = {
        {183.58, true, 183.59 - 6.2831}, {183.57, true, 183.58}, {177.305, false, 177.295 + 6.2831},
        {177.32, false, 177.31},
    };
    for (const Case& c : cases) {
        WeatherPageState t;
        gStartPoint[0] = gStartPoint[1] = c.from;
        StepWeatherPage(&t, At(kClockX, kClockY, c.left, !c.left), 1.0f);
        EXPECT_NEAR(gStartPoint[0], c.to, 1e-9) << c.from;
        EXPECT_NEAR(gStartPoint[1], c.to, 1e-9) << c.from;
        EXPECT_FLOAT_EQ(gChosenTimeOfDay[1], (float)c.to);
    }
    // Off the clock nothing turns.
    WeatherPageState u;
    gStartPoint[0] = 180.0;
    StepWeatherPage(&u, At(kIconX, 100, true, false), 1.0f);
    EXPECT_EQ(gStartPoint[0], 180.0);
}

TEST_F(WeatherPageSteps, PresetsCycleThroughTheLevelsIcons)
{
    for (int32_t level : {1, 4}) {
        gCurrentLevel = level;
        const std::vector<int32_t> icons = level == 4 ? std::vector<int32_t>{0, 1, 2, 5, 6}
                                                      : std::vector<int32_t>{0, 1, 2, 3, 4};
        for (int32_t p = 0; p < 5; ++p)
            EXPECT_EQ(PresetIcon(level, p), icons[p]);
        WeatherPageState s;
        gWeatherPreset = 4;
        StepWeatherPage(&s, At(kIconX, kIconY, false, true), 1.0f);  // right: next, past the last
        EXPECT_EQ(gWeatherPreset, 0);
        EXPECT_EQ(gFreeFlightWeather, icons[0]);
        StepWeatherPage(&s, At(kIconX, kIconY, false, false), 1.0f);
        StepWeatherPage(&s, At(kIconX, kIconY, true, false), 1.0f);  // left: previous, before the first
        EXPECT_EQ(gWeatherPreset, 4);
        EXPECT_EQ(gFreeFlightWeather, icons[4]);
        StepWeatherPage(&s, At(kIconX, kIconY, false, false), 1.0f);
        StepWeatherPage(&s, At(kIconX, kIconY, true, true), 1.0f);  // both: the right press decides
        EXPECT_EQ(gWeatherPreset, 0);
    }
}

TEST_F(WeatherPageSteps, BackWithEitherButtonOrEscAndThePulseOnlyOverTheIcon)
{
    WeatherPageState a;
    EXPECT_TRUE(StepWeatherPage(&a, At(kBackX, kBackButtonY, true, false), 1.0f));
    WeatherPageState b;
    EXPECT_TRUE(StepWeatherPage(&b, At(kBackX, kBackButtonY, false, true), 1.0f));  // held on entry counts
    WeatherPageState c;
    EXPECT_FALSE(StepWeatherPage(&c, At(100, 100, true, false), 1.0f));
    EXPECT_FALSE(StepWeatherPage(&c, At(kBackX, kBackButtonY, true, false), 1.0f)) << "still the same press";
    EXPECT_TRUE(StepWeatherPage(&c, At(kBackX, kBackButtonY, false, false, true), 1.0f));  // Esc

    gWeatherIconPhase = 0.0f;
    WeatherPageState d;
    StepWeatherPage(&d, At(100, 100, false, false), 2.0f);
    EXPECT_EQ(gWeatherIconPhase, 0.0f);
    StepWeatherPage(&d, At(kIconX, kIconY, false, false), 2.0f);
    EXPECT_FLOAT_EQ(gWeatherIconPhase, 0.1f);
    gWeatherIconPhase = 6.25f;
    StepWeatherPage(&d, At(kIconX, kIconY, false, false), 1.0f);
    EXPECT_NEAR(gWeatherIconPhase, 6.30f - 6.2831f, 1e-4f);
}

std::set<int32_t> sHeld;
uint8_t Held(int32_t code) { return sHeld.count(code) ? 1 : 0; }

TEST(SheetKeys, TuningKeysWorkOutsideDeveloperModeAndKMakesAHundred)
{
    gDevMode = 0;
    gDevTuneValues[0] = gDevTuneValues[1] = gDevTuneValues[2] = 0;
    gDevTuneExtra = 0;
    const struct {
        std::set<int32_t> held;
        int32_t values[3], extra;
    } steps[] = {
        {{103}, {1, 0, 0}, 0},          // numpad 7
        {{103}, {1, 0, 0}, 0},          // still the same press
        {{}, {1, 0, 0}, 0},
        {{75, 103}, {101, 0, 0}, 0},    // K held
        {{75, 101, 99}, {101, -100, 0}, 100},  // numpad 5 and 3
        {{}, {101, -100, 0}, 100},
        {{105, 98}, {101, -100, 1}, 99},       // numpad 9 and 2
    };
    for (const auto& s : steps) {
        sHeld = s.held;
        StepSheetTuneKeys(Held);
        EXPECT_EQ(gDevTuneValues[0], s.values[0]);
        EXPECT_EQ(gDevTuneValues[1], s.values[1]);
        EXPECT_EQ(gDevTuneValues[2], s.values[2]);
        EXPECT_EQ(gDevTuneExtra, s.extra);
    }
    sHeld.clear();
    StepSheetTuneKeys(Held);
}

// Level 6 stays the level of every mission the sheet steps to, so a free
// flight from the room takes the add-on aircraft there.
TEST_F(SheetPage, LevelSixMissionsKeepTheLevelForTheAircraft)
{
    gCurrentLevel = 6;
    gProgressLevel = 6;
    gMission.missionNumber = 1;
    SheetState s = Opened();
    Click(&s, kRightArrowX, kArrowY);
    EXPECT_EQ(sMissionLoads, std::vector<int32_t>{2});
    EXPECT_EQ(gCurrentLevel, 6);
    gAddonPresent = 1;
    gAircraftMode = 0;
    gShadowLevel = 0;  // no cascades to give back without a GL context
    LeavePreflight(PREFLIGHT_FREE_FLIGHT);
    EXPECT_EQ(gAircraftMode, 1);
    gAddonPresent = 0;
    gAircraftMode = 0;
    gFreeFlightMode = 0;
}

}  // namespace
