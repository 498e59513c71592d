// The hold bar and the mission clocks of a running mission with the game
// clock in the test's hands: when the bar shows and how far it is filled,
// the release bar of a container, the clock rows, and the time left that a
// player sees while a time limit runs.
#include "mission_clocks.h"
#include "mission_run_fixture.h"

#include "draw_ops.h"
#include "game_texts.h"
#include "key_latches.h"
#include "screen_size.h"

namespace {

// Each test runs one part whose clocks start now, on a 1000 by 1000 screen, with a rope length of
// 9.
class MissionClocks : public missiontest::MissionRunTest {
protected:
    void SetUp() override
    {
        MissionRunTest::SetUp();
        Parts(1);
        gMission.missionStartMs = gMission.partStartMs = gGameTimeMs;
        gScreenWidth = 1000;
        gScreenHeight = 1000;
        SetRopeLength(9.0f);
    }
    void TearDown() override
    {
        // The recording pointer, the bucket flag and the rope joint are cleared, because they
        // point into test locals or change later tests.
        gDrawRecording = nullptr;
        gBucketReleasing = 0;
        gRopeJoint = nullptr;
        MissionRunTest::TearDown();
    }
    // A hold of ms that began ago ms before now.
    void Hold(uint32_t ms, uint32_t ago)
    {
        Part(0).pointTimeMs = ms;
        gMission.holding = 1;
        // The hold started ago ms before the current game time, with ms as the part's point time.
        gMission.holdStartMs = gGameTimeMs - ago;
    }
};

TEST_F(MissionClocks, TheHoldBarFillsWithTheTimeGone)
{
    FlyHeli(0, 5, 0, true);
    float f = -1.0f;
    // 1500 of 3000 ms gone leaves (3000 - 1500) / 3000 = 0.5, so the fraction counts the time
    // still to hold.
    Hold(3000, 1500);
    ASSERT_TRUE(PointTimeFraction(&f));
    EXPECT_FLOAT_EQ(f, 0.5f);
    // 4000 ms gone passes the 3000 limit, and the fraction stops at 0 rather than going negative.
    Hold(3000, 4000);
    ASSERT_TRUE(PointTimeFraction(&f));
    EXPECT_FLOAT_EQ(f, 0.0f) << "an overrun hold shows a full bar";
    gMission.holding = 0;
    EXPECT_FALSE(PointTimeFraction(&f)) << "no hold flag, no bar";

    DrawRecording rec;
    gDrawRecording = &rec;
    Hold(3000, 1500);
    DrawPointTimeProgress();
    const std::vector<DrawOp> quads = rec.Of(DRAW_OP_QUAD2D);
    ASSERT_EQ(quads.size(), 2u);
    // The bar unit is 0.2 of the 1000 screen, or 200, so the filled part at 0.5 spans 1.89 * 200 *
    // 0.5 = 189.
    const float a = 0.2f * 1000;
    EXPECT_FLOAT_EQ(quads[1].values[5] - quads[1].values[4], 1.89f * a * 0.5f);
    EXPECT_FLOAT_EQ(quads[1].values[2], 0.5f) << "the colour ramp follows the time gone";
    EXPECT_FLOAT_EQ(quads[0].matrix.m[13], 610.0f);
}

TEST_F(MissionClocks, TheHoldBarHidesWhoCannotHold)
{
    struct Case {
        const char* name;
        bool heli;
        int32_t hookedSlot;
        float paidOut;
        uint8_t actorGoal;
        bool walker;
        bool shown;
    };
    // With a person chosen, the rope must be paid out far enough: 6 hides the bar and 7.5 shows
    // it. The walker shows it only for its own goal (actor goal 0).
    const Case cases[] = {
        {"helicopter", true, -1, 0.0f, 1, false, true},
        {"a person chosen, rope still going down", true, 0, 6.0f, 1, false, false},
        {"a person chosen, rope down", true, 0, 7.5f, 1, false, true},
        {"nobody at the controls", false, -1, 0.0f, 1, false, false},
        {"the walker's own goal", false, -1, 0.0f, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearControlledVehicles();
        if (c.heli)
            FlyHeli(0, 5, 0, true);
        Heli().hookedSlot = c.hookedSlot;
        Heli().ropeLength = c.paidOut;
        Part(0).actorGoal = c.actorGoal;
        gPlayerBody = c.walker ? Sphere(20, 0, 0) : nullptr;
        Hold(3000, 1000);
        float f = 0.0f;
        EXPECT_EQ(PointTimeFraction(&f), c.shown);
        // The walker body is destroyed at the end of each case so the next case starts with none.
        if (gPlayerBody) {
            VEK_DestroyPhysicObject(gPlayerBody);
            delete gPlayerBody;
            gPlayerBody = nullptr;
        }
    }
}

TEST_F(MissionClocks, AContainersReleaseBarNeedsAReleaseTime)
{
    FlyHeli(0, 5, 0, true);
    Part(0).type = 6;
    int joint = 0;
    gRopeJoint = reinterpret_cast<btTypedConstraint*>(&joint);  // only tested for null here
    gBucketReleasing = 1;
    // The release began 500 ms ago with a lift time of 2000, so (2000 - 500) / 2000 = 0.75 is
    // left.
    gBucketStartMs = gGameTimeMs - 500;
    def_.liftTime = 2000.0f;
    float f = 0.0f;
    ASSERT_TRUE(PointTimeFraction(&f));
    EXPECT_FLOAT_EQ(f, 0.75f);
    def_.liftTime = 0.0f;
    EXPECT_FALSE(PointTimeFraction(&f)) << "no release time: no bar and no division by 0";
}

TEST_F(MissionClocks, NothingShowsWithoutAPartOrAfterAFailure)
{
    FlyHeli(0, 5, 0, true);
    Hold(3000, 1000);
    // A failed mission hides the bar, and so does part 3 of a one-part mission.
    gMission.failed = 1;
    float f = 0.0f;
    EXPECT_FALSE(PointTimeFraction(&f));
    gMission.failed = 0;
    gMission.currentPart = 3;
    EXPECT_FALSE(PointTimeFraction(&f));
}

TEST_F(MissionClocks, TheClockRowsCountUpOrDownAndMoveUp)
{
    // 95000 ms is 1 minute 35 seconds, written as 00:01.35.
    EXPECT_EQ(MissionClockText('M', 95000), "M 00:01.35");
    gGameTimeMs += 95000;
    EXPECT_EQ(MissionClockRows(), (std::vector<std::string>{"G 00:01.35"})) << "no mission limit counts up";
    // The mission limit of 60000 ms is already passed after 95000 ms, so its clock shows zero. The
    // hold of 10000 ms with 4000 gone shows 6 seconds on the second row.
    gMission.missionTimeMs = 60000;
    Part(0).pointTimeMs = 10000;
    gMission.holding = 1;
    gMission.holdStartMs = gGameTimeMs - 4000;
    EXPECT_EQ(MissionClockRows(), (std::vector<std::string>{"M 00:00.00", "P 00:00.06"}))
        << "without a part limit the hold clock takes the second row";
    // The part limit of 200000 minus the 95000 gone leaves 105000 ms, or 1:45, which replaces the
    // hold clock on the second row.
    Part(0).timeLimitMs = 200000;
    EXPECT_EQ(MissionClockRows()[1], "T 00:01.45");

    DrawRecording rec;
    gDrawRecording = &rec;
    // With debug info on, three text rows are drawn; the last is at y 900 and the first starts at
    // x 700 with alpha 0.5.
    gShowDebugInfo = 1;
    DrawMissionClocks();
    gShowDebugInfo = 0;
    const std::vector<DrawOp> texts = rec.Of(DRAW_OP_TEXT);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2].values[1], 900.0f);
    EXPECT_EQ(texts[0].values[0], 700.0f);
    EXPECT_FLOAT_EQ(texts[0].colour[3], 0.5f);
}

// A part that fails when its time runs out shows the player how long is left:
// the smaller of the part's and the mission's limits, from their own starts.
TEST_F(MissionClocks, ATimeLimitShowsTheTimeLeftOfTheNearerLimit)
{
    struct Case {
        const char* name;
        uint32_t partLimit, missionLimit;  // 0: none
        uint32_t partAgo, missionAgo;      // since each clock started
        uint8_t pending, failed;
        bool shown;
        uint32_t left;
    };
    // Part: 300000 - 45500 = 254500. Mission: 600000 - 90000 = 510000, or 100000 - 90000 = 10000
    // when the mission's limit is nearer.
    const Case cases[] = {
        {"no limit", 0, 0, 1000, 1000, 0, 0, false, 0},
        {"the part's limit", 300000, 0, 45500, 90000, 0, 0, true, 254500},
        {"the mission's limit", 0, 600000, 45500, 90000, 0, 0, true, 510000},
        {"both: the part's is nearer", 300000, 600000, 45500, 90000, 0, 0, true, 254500},
        {"both: the mission's is nearer", 300000, 100000, 45500, 90000, 0, 0, true, 10000},
        {"run out: 0, not a wrapped count", 300000, 0, 301000, 301000, 0, 0, true, 0},
        {"the part not started yet: all of it", 300000, 0, 999999, 0, 1, 0, true, 300000},
        {"failed: the clock has stopped mattering", 300000, 0, 1000, 1000, 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Part(0).timeLimitMs = c.partLimit;
        gMission.missionTimeMs = c.missionLimit;
        gMission.partStartMs = gGameTimeMs - c.partAgo;
        gMission.missionStartMs = gGameTimeMs - c.missionAgo;
        gMission.partStartPending = c.pending;
        gMission.failed = c.failed;
        // The 12345 seed shows that a shown clock always writes its value.
        uint32_t left = 12345;
        EXPECT_EQ(MissionTimeLeft(&left), c.shown);
        if (c.shown)
            EXPECT_EQ(left, c.left);
    }
    gMission.failed = 0;
    gMission.partStartPending = 0;
    // Even with no failure and no pending start, an inactive mission has no time left to show.
    gMission.active = 0;
    uint32_t left = 0;
    EXPECT_FALSE(MissionTimeLeft(&left)) << "no running mission, no clock";
}

TEST_F(MissionClocks, TheTimeLeftReadsInMinutesAndWholeSecondsRoundedUp)
{
    gGameTexts.assign(30, std::string());
    // Slot 28 holds the format line. 254500 ms rounds up to 255 s, or 4:15, and 59001 rounds up to
    // 1:00. 3600000 shows 60:00, counting minutes past the hour.
    gGameTexts[28] = "Verbleibende Zeit %s\n";
    const std::pair<uint32_t, const char*> cases[] = {
        {254500, "Verbleibende Zeit 4:15"}, {60000, "Verbleibende Zeit 1:00"},
        {59001, "Verbleibende Zeit 1:00"},  {999, "Verbleibende Zeit 0:01"},
        {0, "Verbleibende Zeit 0:00"},      {3600000, "Verbleibende Zeit 60:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MissionTimeLeftText(c.first), c.second) << c.first;
    // With no text lines loaded, the English default format is used.
    gGameTexts.clear();
    EXPECT_EQ(MissionTimeLeftText(5000), "Time left 0:05") << "content without the line still shows the time";
}

TEST_F(MissionClocks, TheTimeLeftIsDrawnUnderTheTopClockAndTurnsRedAtTheEnd)
{
    DrawRecording rec;
    gDrawRecording = &rec;
    DrawMissionTimeLeft();
    EXPECT_TRUE(rec.Of(DRAW_OP_TEXT).empty()) << "no limit, nothing drawn";
    // The limit of 300000 with 100000 gone leaves 3:20, and 290000 gone leaves 0:10, the second
    // call in red.
    Part(0).timeLimitMs = 300000;
    gMission.partStartMs = gGameTimeMs - 100000;
    DrawMissionTimeLeft();
    gMission.partStartMs = gGameTimeMs - 290000;
    DrawMissionTimeLeft();
    const std::vector<DrawOp> texts = rec.Of(DRAW_OP_TEXT);
    // The shadow is drawn 2 units higher (848 against 850) in black before the text, and the
    // text's green drops below 0.5 in the last seconds.
    ASSERT_EQ(texts.size(), 4u) << "each with its shadow first";
    EXPECT_EQ(rec.texts[texts[1].value], "Time left 3:20");
    EXPECT_EQ(rec.texts[texts[3].value], "Time left 0:10");
    EXPECT_EQ(texts[1].values[1], 850.0f) << "below the clock plate at 0.91 of the height";
    EXPECT_EQ(texts[0].values[1], 848.0f);
    EXPECT_FLOAT_EQ(texts[0].colour[0], 0.0f);
    EXPECT_FLOAT_EQ(texts[1].colour[1], 1.0f);
    EXPECT_LT(texts[3].colour[1], 0.5f) << "the last seconds in red";
}

}  // namespace
