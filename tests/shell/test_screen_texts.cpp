// The frame's screen texts and game steps: the clock, the proximity hints,
// the message history, the flight statistics and a paused frame.
#include "active_vehicle.h"
#include "day_lighting.h"
#include "gl_test_window.h"
#include "input_manager.h"
#include "level_loader.h"
#include "mission_block.h"
#include "player_state.h"
#include "profile.h"
#include "screen_texts.h"
#include "text_tables.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The angle that shows the given hours.
double AngleForHours(double hours) { return 184.5 - hours * 6.2831 / 24.0; }

TEST(ScreenClock, HoursWrapAboveTwentyFourButNotAtIt)
{
    struct Case {
        double angle;
        int32_t h, m;
    } cases[] = {
        {AngleForHours(24.30001), 0, 18},  // 24.3 hours (a hair above, against rounding)
        {184.5 - 6.2831, 24, 0},  // exactly 24 hours
        {AngleForHours(12.5), 12, 30},
        {179.6, 18, 43},  // the start angle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const DayClock clock = ClockFromDayAngle(c.angle);
        EXPECT_EQ(clock.h, c.h);
        EXPECT_EQ(clock.m, c.m);
    }
}

TEST(ScreenHints, TextByPartTypeSearchPointAndRescue)
{
    struct Case {
        int32_t type;
        uint8_t search, people, rescued;
        int32_t text;
    } cases[] = {
        {1, 0, 1, 1, -1},   // people to fetch, already rescued
        {1, 0, 1, 0, 0},    // people still waiting: the type's own text
        {1, 1, 1, 0, 13},   // ... near a search point
        {5, 1, 0, 0, 4},    // types 5, 6 and 10 keep their text near a search point
        {6, 0, 0, 0, 5},
        {10, 1, 0, 0, 9},
        {12, 1, 0, 0, -1},  // type 12 never hints
        {3, 1, 0, 0, 13},
        {3, 0, 0, 0, 2},
        {0, 0, 0, 0, -1},   // no type
        {0, 1, 0, 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " search " << (int)c.search);
        EXPECT_EQ(ProximityHintText({c.type, c.search, c.people, c.rescued}), c.text);
    }
}

TEST(ScreenHistory, AlphaAndHeightOfTheLines)
{
    const int32_t h = 1000;
    // Settled (no slide): lines 0 to 3 visible, 4 at 0, later ones negative.
    EXPECT_EQ(HudHistoryLineCount(0.0f), 8);
    EXPECT_FLOAT_EQ(HudHistoryLineAt(0, 3.0f, 0.0f, h).alpha, 1.0f);
    EXPECT_FLOAT_EQ(HudHistoryLineAt(1, 3.0f, 0.0f, h).alpha, 0.375f);
    EXPECT_FLOAT_EQ(HudHistoryLineAt(3, 3.0f, 0.0f, h).alpha, 0.125f);
    EXPECT_FLOAT_EQ(HudHistoryLineAt(4, 3.0f, 0.0f, h).alpha, 0.0f);
    EXPECT_LT(HudHistoryLineAt(5, 3.0f, 0.0f, h).alpha, 0.0f);
    EXPECT_EQ(HudHistoryLineAt(0, 3.0f, 0.0f, h).y, 900);
    EXPECT_NEAR(HudHistoryLineAt(2, 3.0f, 0.0f, h).y, 860, 1);  // truncated pixels
    // Sliding in: the newest line fades in at the top, the others move up
    // and one more line (4) shows.
    EXPECT_EQ(HudHistoryLineCount(50.0f), 9);
    EXPECT_FLOAT_EQ(HudHistoryLineAt(0, 0.5f, 50.0f, h).alpha, 0.25f);
    EXPECT_EQ(HudHistoryLineAt(0, 0.5f, 50.0f, h).y, 900);
    EXPECT_EQ(HudHistoryLineAt(1, 1.0f, 50.0f, h).y, 890);
    EXPECT_FLOAT_EQ(HudHistoryLineAt(1, 1.0f, 50.0f, h).alpha, 0.5f);
    EXPECT_GT(HudHistoryLineAt(4, 1.0f, 50.0f, h).alpha, 0.0f);
}

TEST(ScreenStatistics, SecondsCountChangesOfTheShownSecondAndDistanceIsMetres)
{
    gFlightTimeSeconds = 0;
    gDistanceFlown = 0.0f;
    gLastClockSecond = 5;
    gLastFlightPosition[0] = 100.0f;
    gLastFlightPosition[1] = 200.0f;
    StepFlightStatistics(5, 130.0f, 240.0f);  // same second: no count; 50 m
    EXPECT_EQ(gFlightTimeSeconds, 0);
    EXPECT_FLOAT_EQ(gDistanceFlown, 5.0f);
    StepFlightStatistics(9, 130.0f, 240.0f);  // a jump of several seconds counts once
    EXPECT_EQ(gFlightTimeSeconds, 1);
    StepFlightStatistics(10, 130.0f, 240.0f);
    EXPECT_EQ(gFlightTimeSeconds, 2);
    // 1000 m shown x 0.01 is one kilometre.
    StepFlightStatistics(10, 130.0f, 1240.0f);
    EXPECT_FLOAT_EQ(gDistanceFlown * 0.01f, 0.05f + 1.0f);
    EXPECT_FLOAT_EQ(gLastFlightPosition[1], 1240.0f);
}

int sEventsRun = 0;

TEST(ScreenSteps, PausedFrameRunsEventsButNotTheClockOrTheDay)
{
    vektest::GlTestWindow window(64, 64, 0);
    ASSERT_TRUE(window.ok() && window.glewReady());
    ScreenTextSeams saved = gScreenTextSeams;
    gScreenTextSeams.updateEvents = [] { ++sEventsRun; };
    gPlayerOnFoot = 0;
    gActiveHeli = nullptr;
    gHudMessages[1].timer = 0.0f;
    gShowKeyHelp = 0;
    const double angle = gStartPoint[0];

    sEventsRun = 0;
    gPaused = 1;
    gActiveShip = nullptr;
    RunScreenTextsAndGameSteps();
    EXPECT_EQ(sEventsRun, 1);
    EXPECT_EQ(gStartPoint[0], angle);

    // Nothing controlled: still no day advance; then walking advances it.
    gPaused = 0;
    RunScreenTextsAndGameSteps();
    EXPECT_EQ(gStartPoint[0], angle);
    gPlayerOnFoot = 1;
    gFrameFactor = 2.0f;
    RunScreenTextsAndGameSteps();
    EXPECT_NEAR(gStartPoint[0], angle - 2.4e-6, 1e-12);
    EXPECT_EQ(sEventsRun, 3);

    gPlayerOnFoot = 0;
    gFrameFactor = 1.0f;
    gStartPoint[0] = angle;
    gScreenTextSeams = saved;
}

std::vector<std::string> sBoxes;  // the texts of the message box this frame

// Free flight starts on foot: while the pilot walks, the box names the keys
// that take him to the helicopter and in; aboard it goes, and in a mission
// the mission's own texts speak instead. A lost helicopter offers the held
// restart.
TEST(ScreenSteps, FreeFlightTellsTheWalkingPilotTheKeysToTheHelicopter)
{
    vektest::GlTestWindow window(64, 64, 0);
    ASSERT_TRUE(window.ok() && window.glewReady());
    ScreenTextSeams saved = gScreenTextSeams;
    const uint8_t freeFlight = gFreeFlightMode;
    gScreenTextSeams = {};
    gScreenTextSeams.gameText = [](int32_t i) -> const char* {
        static std::vector<std::string> lines;
        lines.assign(30, "");
        lines[23] = "Hold %s to retry, %s to leave";
        lines[25] = "Walk with %s, in with %s";
        return (size_t)i < lines.size() ? lines[(size_t)i].c_str() : nullptr;
    };
    gScreenTextSeams.drawMissionText = [](const char* text, float, int32_t) { sBoxes.push_back(text); };
    gInputManager = new VEK_ActionMap(INPUT_ACTION_COUNT, 1);
    gControllerMode = 0;
    ResetActionBindings();
    gMission.active = 0;
    snprintf(gKeyNames[87], KEY_NAME_SIZE, "W");
    snprintf(gKeyNames[69], KEY_NAME_SIZE, "E");
    snprintf(gKeyNames[8], KEY_NAME_SIZE, "Backspace");
    std::unique_ptr<VEK_PhysicObject> walker(
        new VEK_PhysicObject(nullptr, new btSphereShape(0.5f), 0.0f, VEK_SetMatrixIdentity()));
    VehicleInstance heli;
    gPaused = 0;
    gActiveCar = nullptr;
    gActiveShip = nullptr;
    gHudMessages[1].timer = 0.0f;
    gShowKeyHelp = 0;
    const double angle = gStartPoint[0];
    struct Case {
        uint8_t freeFlight, onFoot, intact;
        const char* box;  // null: none
    } cases[] = {
        {1, 1, 1, "Walk with W, in with E"},
        {1, 0, 1, nullptr},
        {0, 1, 1, nullptr},
        {1, 0, 0, "Hold Backspace to retry, ESCAPE to leave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.freeFlight) + std::to_string(c.onFoot) + std::to_string(c.intact));
        gFreeFlightMode = c.freeFlight;
        gPlayerOnFoot = c.onFoot;
        gPlayerBody = c.onFoot ? walker.get() : nullptr;
        heli.mainRotorHinge = c.intact ? reinterpret_cast<btHingeConstraint*>(&heli) : nullptr;  // only tested for null
        gActiveHeli = &heli;
        sBoxes.clear();
        RunScreenTextsAndGameSteps();
        if (c.box) {
            ASSERT_EQ(sBoxes.size(), 1u);
            EXPECT_EQ(sBoxes[0], c.box);
        } else {
            EXPECT_TRUE(sBoxes.empty());
        }
    }
    heli.mainRotorHinge = nullptr;
    gActiveHeli = nullptr;
    gPlayerOnFoot = 0;
    gPlayerBody = nullptr;
    gFreeFlightMode = freeFlight;
    gStartPoint[0] = angle;
    gScreenTextSeams = saved;
    delete gInputManager;
    gInputManager = nullptr;
}

}  // namespace
