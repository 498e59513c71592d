// The pre-flight room's state steps, headless: the rank promotion, the mouse
// look, the looked-at test with hand-built matrices, the activation order of
// the hot spots, the free-flight set-up on leaving, the clock's hands and the
// cascade view.
#include "active_vehicle.h"
#include "day_lighting.h"
#include "key_latches.h"
#include "level_loader.h"
#include "loading_screen.h"
#include "mission_block.h"
#include "player_on_foot.h"
#include "preflight_room.h"
#include "profile.h"
#include "settings.h"
#include "wind.h"
#include "world_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The table pins the promotion rule case by case: rank 0 needs 50 points and rank 1 needs 100.
// Rank 6 needs more than 999. Rank 2 with 1000 points rises only to 3, not further. A negative
// rank still rises one step (-3 to -2). Ranks 7 and 9 are left as they are.
TEST(PreflightRoom, PromotionRisesOneStepAtMostAndStopsAtSeven)
{
    struct Case {
        int32_t rank, points, expected;
    } cases[] = {
        {0, 49, 0}, {0, 50, 1}, {-3, 50, -2}, {1, 99, 1}, {1, 100, 2}, {2, 1000, 3}, {3, 1000, 4},
        {6, 999, 6}, {6, 1000, 7}, {7, 100000, 7}, {9, 100000, 9},
    };
    // The rank and the points are printed with each failure so a broken row can be found in the
    // table.
    for (const Case& c : cases)
        EXPECT_EQ(PromotedPilotRank(c.rank, c.points), c.expected) << c.rank << " " << c.points;

    // Each entry promotes once: rank 2 with 1000 points leaves with 3, then 4.
    gPilotRank = 2;
    gCareerPoints = 1000;
    // The camera and flags are passed uninitialised; the checks below only hold if
    // EnterPreflightState writes every field they read.
    PreflightCamera camera;
    PreflightFlags flags;
    // The points are not used up on promotion: the same 1000 points promote again on the second
    // entry, taking rank 3 to 4.
    EnterPreflightState(&camera, &flags);
    EXPECT_EQ(gPilotRank, 3);
    EnterPreflightState(&camera, &flags);
    EXPECT_EQ(gPilotRank, 4);
    // Entry also sets the click latch, so a button still held from the previous screen does not
    // act, and marks the first frame.
    EXPECT_EQ(flags.clickLatch, 1);
    EXPECT_EQ(flags.firstFrame, 1);
    // Entry resets the look to yaw 46.7 and pitch 26.1, the same start view the look test's
    // whole-turn row uses.
    EXPECT_FLOAT_EQ(camera.yaw, 46.7f);
    EXPECT_FLOAT_EQ(camera.pitch, 26.1f);
}

// The rows fix the mouse scale at 0.06 degrees per count on both axes. For yaw, 350 + 200 × 0.06 =
// 362 wraps to 2, and 5 − 12 = −7 wraps to 353. A move of 6000 counts is exactly 360 degrees, so
// the yaw comes back unchanged. For pitch, 69 + 10 × 0.06 = 69.6 stays in range, while huge moves
// clamp at ±70.
TEST(PreflightRoom, YawWrapsAndPitchStopsAtSeventy)
{
    struct Case {
        float yaw, pitch;
        int32_t dx, dy;
        float yawAfter, pitchAfter;
    } cases[] = {
        {350.0f, 0.0f, 200, 0, 2.0f, 0.0f},         // past 360
        {5.0f, 0.0f, -200, 0, 353.0f, 0.0f},        // below 0
        {46.7f, 26.1f, 6000, 0, 46.7f, 26.1f},      // a whole turn
        {10.0f, 60.0f, 0, 100000, 10.0f, 70.0f},    // far down
        {10.0f, -60.0f, 0, -100000, 10.0f, -70.0f}, // far up
        {10.0f, 69.0f, 0, 10, 10.0f, 69.6f},
    };
    for (const Case& c : cases) {
        PreflightCamera camera;
        // The reset supplies the position and any other fields; yaw and pitch are then overwritten
        // with the row's values.
        ResetPreflightCamera(&camera);
        camera.yaw = c.yaw;
        camera.pitch = c.pitch;
        StepPreflightLook(&camera, c.dx, c.dy);
        EXPECT_NEAR(camera.yaw, c.yawAfter, 1e-3f) << c.yaw << " + " << c.dx;
        EXPECT_NEAR(camera.pitch, c.pitchAfter, 1e-3f) << c.pitch << " + " << c.dy;
        // Whatever the move, the yaw must stay within 0 to 360, so wrapping is checked on every
        // row and not only on the wrap rows.
        EXPECT_GE(camera.yaw, 0.0f);
        EXPECT_LE(camera.yaw, 360.0f);
    }
}

// Column-major products and rotations written out by hand.
typedef std::vector<double> M4;
// Element (row, c) is the sum over k of a(row, k) · b(k, c), so Mul(a, b) is a·b. Here b acts on a
// vertex first, as with glMultMatrix.
M4 Mul(const M4& a, const M4& b)
{
    M4 r(16, 0.0);
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}
M4 Identity()
{
    M4 m(16, 0.0);
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}
// These are the entries of glRotate about x, laid out column-major: cos and sin sit in column 1,
// and −sin, cos in column 2.
M4 RotX(double degrees)
{
    const double a = degrees * M_PI / 180.0;
    M4 m = Identity();
    m[5] = std::cos(a), m[6] = std::sin(a), m[9] = -std::sin(a), m[10] = std::cos(a);
    return m;
}
// This is glRotate about y: column 0 holds (cos, 0, −sin) and column 2 holds (sin, 0, cos).
M4 RotY(double degrees)
{
    const double a = degrees * M_PI / 180.0;
    M4 m = Identity();
    m[0] = std::cos(a), m[2] = -std::sin(a), m[8] = std::sin(a), m[10] = std::cos(a);
    return m;
}
M4 Translate(double x, double y, double z)
{
    M4 m = Identity();
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}
// This matches gluPerspective. The value fovy·π/360 is half the field of view in radians, so t is
// its cotangent. m[11] = −1 copies −z into w for the perspective divide.
M4 Perspective(double fovy, double aspect, double n, double f)
{
    const double t = 1.0 / std::tan(fovy * M_PI / 360.0);
    M4 m(16, 0.0);
    m[0] = t / aspect, m[5] = t, m[10] = (f + n) / (n - f), m[11] = -1.0, m[14] = 2.0 * f * n / (n - f);
    return m;
}
// The view as glRotate(pitch, x), glRotate(yaw, y), glTranslate(-p) build it.
M4 HandView(const PreflightCamera& c)
{
    return Mul(Mul(RotX(c.pitch), RotY(c.yaw)), Translate(-c.position[0], -c.position[1], -c.position[2]));
}

// Aim turns the camera to look straight at p. A point ahead along −z gives yaw 0, and a point
// below the camera gives a positive pitch. Negative yaws are moved into 0 to 360, the range the
// look step keeps.
void Aim(PreflightCamera* c, const float p[3])
{
    const float dx = p[0] - c->position[0], dy = p[1] - c->position[1], dz = p[2] - c->position[2];
    c->yaw = std::atan2(dx, -dz) * 57.2957795f;
    if (c->yaw < 0.0f)
        c->yaw += 360.0f;
    c->pitch = std::atan2(-dy, std::sqrt(dx * dx + dz * dz)) * 57.2957795f;
}

TEST(PreflightRoom, ViewMatrixMatchesTheGlRotationsAndTranslation)
{
    PreflightCamera c;
    ResetPreflightCamera(&c);
    for (float yaw : {0.0f, 46.7f, 133.0f, 290.5f})
        for (float pitch : {-70.0f, 0.0f, 26.1f}) {
            c.yaw = yaw, c.pitch = pitch;
            // The view matrix is compared against the hand-built one element by element for a grid
            // of yaws, including 290.5, and pitches, including the −70 limit.
            const VEK_Matrix m = PreflightViewMatrix(c);
            const M4 hand = HandView(c);
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(m.m[i], hand[i], 1e-4) << yaw << " " << pitch << " element " << i;
        }
}

TEST(PreflightRoom, ASpotIsLookedAtInTheCentreBoxAndNotFromBehind)
{
    const int32_t viewport[4] = {0, 0, 320, 180};
    // This is the same projection the room's camera sets with gluPerspective, at the 320 by 180
    // test size.
    const M4 projection = Perspective(50.0, 320.0 / 180.0, 0.1, 5000.0);
    for (int32_t s = 0; s < SPOT_COUNT; ++s) {
        PreflightCamera c;
        ResetPreflightCamera(&c);
        Aim(&c, kPreflightSpots[s].anchor);
        PreflightSpotView spots[SPOT_COUNT];
        int32_t sun[2];
        // The hand-built view and projection feed the projection that fills each spot's screen
        // position and lookedAt flag. The sun output is not checked here.
        TestPreflightSpots(c, HandView(c).data(), projection.data(), viewport, spots, sun);
        EXPECT_TRUE(spots[s].lookedAt) << "spot " << s;
        // An aimed spot must land on the centre pixel (160, 90), within a pixel.
        EXPECT_NEAR(spots[s].x, 160, 1);
        EXPECT_NEAR(spots[s].y, 90, 1);
        // Another looked-at spot may be the one highlighted, but never one with an index above s.
        EXPECT_EQ(HighlightedSpot(spots) <= s, true);

        // Turned right round: the anchor projects into the centre box from
        // behind, and is not looked at.
        c.yaw = std::fmod(c.yaw + 180.0f, 360.0f);
        c.pitch = -c.pitch;
        TestPreflightSpots(c, HandView(c).data(), projection.data(), viewport, spots, sun);
        // The box is 35% to 65% of the width, which is pixels 112 to 208 at this size.
        EXPECT_GT(spots[s].x, 0.35f * 320) << "spot " << s << " projects into the box";
        EXPECT_LT(spots[s].x, 0.65f * 320);
        EXPECT_FALSE(spots[s].lookedAt) << "spot " << s << " behind the camera";
    }
    // The box is strict: a spot on its edge is outside.
    PreflightCamera c;
    ResetPreflightCamera(&c);
    Aim(&c, kPreflightSpots[0].anchor);
    // At this size 0.35·180 = 63 and 0.65·180 = 117. So y 64 is inside, while x 112 and y 117 lie
    // on the edges and are rejected.
    EXPECT_TRUE(IsSpotLookedAt(c, kPreflightSpots[0].anchor, 113, 64, 320, 180));
    EXPECT_FALSE(IsSpotLookedAt(c, kPreflightSpots[0].anchor, 112, 90, 320, 180));
    EXPECT_FALSE(IsSpotLookedAt(c, kPreflightSpots[0].anchor, 160, 117, 320, 180));
}

TEST(PreflightRoom, NothingLookedAtHighlightsNothing)
{
    PreflightSpotView spots[SPOT_COUNT] = {};
    EXPECT_EQ(HighlightedSpot(spots), -1);
    // With both the statistics and the tablet looked at, the tablet wins.
    spots[SPOT_STATISTICS].lookedAt = spots[SPOT_TABLET].lookedAt = true;
    EXPECT_EQ(HighlightedSpot(spots), SPOT_TABLET);
}

// The pages the fake seams were called with, in call order.
std::vector<std::string> sPages;
// What the fake data sheet returns, which decides whether a mission starts.
bool sSheetStarts;
bool Sheet(bool interactive)
{
    sPages.push_back(interactive ? "sheet" : "sheet picture");
    return sSheetStarts;
}

class PreflightInputTest : public ::testing::Test {
protected:
    // The four flags start at zero, so no latch is held and no page is queued.
    PreflightFlags flags = {0, 0, 0, 0};
    PreflightSpotView spots[SPOT_COUNT] = {};
    void SetUp() override
    {
        sPages.clear();
        sSheetStarts = false;
        // The seams in order are the data sheet, the weather page and the statistics page; the
        // fourth is left null.
        gPreflightPageSeams = {Sheet, [] { sPages.push_back("weather"); }, [] { sPages.push_back("stats"); }, nullptr};
        gEnterLatch = 0;
        gPreflightEscLatch = 0;
    }
    // The seams are cleared so that no later test calls lambdas that record into this file's
    // vector.
    void TearDown() override { gPreflightPageSeams = {}; }
    void Look(std::initializer_list<int> which)
    {
        for (PreflightSpotView& s : spots)
            s.lookedAt = false;
        for (int i : which)
            spots[i].lookedAt = true;
    }
    // One press followed by a release, so that the next Enter is a fresh press and is not blocked
    // by the latch; it returns the press's result.
    int32_t Enter()
    {
        PreflightInput in;
        in.enterDown = true;
        const int32_t r = StepPreflightInput(&flags, in, spots);
        StepPreflightInput(&flags, PreflightInput(), spots);  // released
        return r;
    }
};

TEST_F(PreflightInputTest, ActivationOrderOfTheSpots)
{
    struct Case {
        std::vector<int> looked;
        bool sheetStarts;
        int32_t result;
        std::vector<std::string> pages;  // the data sheet during the step, then the queued pages
    } cases[] = {
        // The free flight beats every other spot.
        {{SPOT_FREE_FLIGHT, SPOT_MONITOR, SPOT_TELEVISION, SPOT_STATISTICS, SPOT_TABLET}, true, PREFLIGHT_FREE_FLIGHT, {}},
        // Both pages in one frame: the weather page first.
        {{SPOT_TELEVISION, SPOT_STATISTICS}, false, PREFLIGHT_STAY, {"weather", "stats"}},
        // The monitor's page returns without a start: the tablet leaves.
        {{SPOT_MONITOR, SPOT_TABLET}, false, PREFLIGHT_BACK, {"sheet"}},
        {{SPOT_MONITOR, SPOT_TABLET}, true, PREFLIGHT_MISSION, {"sheet"}},
        {{SPOT_MONITOR}, false, PREFLIGHT_STAY, {"sheet"}},
        {{SPOT_STATISTICS, SPOT_MONITOR}, false, PREFLIGHT_STAY, {"sheet", "stats"}},
        {{}, false, PREFLIGHT_STAY, {}},
    };
    for (const Case& c : cases) {
        // gtest runs SetUp once per test, so each row calls it again to clear the recorded pages
        // and the latches.
        SetUp();
        sSheetStarts = c.sheetStarts;
        for (PreflightSpotView& s : spots)
            s.lookedAt = false;
        for (int i : c.looked)
            spots[i].lookedAt = true;
        EXPECT_EQ(Enter(), c.result) << c.looked.size() << " spots";
        // Queued pages run only when the room stays. Free flight, back and mission return before
        // any page opens.
        if (c.result == PREFLIGHT_STAY)
            RunQueuedPreflightPages(&flags);
        EXPECT_EQ(sPages, c.pages) << c.looked.size() << " spots";
        // Running the queue clears both queue flags, so no page opens twice.
        EXPECT_EQ(flags.weatherPageQueued, 0);
        EXPECT_EQ(flags.statsPageQueued, 0);
        flags = {0, 0, 0, 0};
    }
}

TEST_F(PreflightInputTest, AHeldButtonOrEnterDoesNothingUntilPressedAgain)
{
    Look({SPOT_TABLET});
    // The latch is set here because a button held on entry must be released and pressed again
    // before it acts.
    flags.clickLatch = 1;  // as on entry
    PreflightInput held;
    held.mouseDown = true;
    EXPECT_EQ(StepPreflightInput(&flags, held, spots), PREFLIGHT_STAY);
    EXPECT_EQ(StepPreflightInput(&flags, held, spots), PREFLIGHT_STAY);
    // The release clears the latch, so the next press acts on the looked-at tablet.
    EXPECT_EQ(StepPreflightInput(&flags, PreflightInput(), spots), PREFLIGHT_STAY);
    EXPECT_EQ(StepPreflightInput(&flags, held, spots), PREFLIGHT_BACK);

    // Enter held from the menu: its latch is set, nothing acts until it is up.
    gEnterLatch = 1;
    PreflightInput enter;
    enter.enterDown = true;
    EXPECT_EQ(StepPreflightInput(&flags, enter, spots), PREFLIGHT_STAY);
    EXPECT_EQ(StepPreflightInput(&flags, PreflightInput(), spots), PREFLIGHT_STAY);
    // The release clears the Enter latch, as the mouse release cleared the click latch.
    EXPECT_EQ(gEnterLatch, 0);
    EXPECT_EQ(StepPreflightInput(&flags, enter, spots), PREFLIGHT_BACK);
}

TEST_F(PreflightInputTest, EscLeavesOncePerPress)
{
    PreflightInput esc;
    esc.escDown = true;
    // The Esc press that opened the room is still held, so it must not also close it.
    gPreflightEscLatch = 1;  // the press that opened the room
    EXPECT_EQ(StepPreflightInput(&flags, esc, spots), PREFLIGHT_STAY);
    StepPreflightInput(&flags, PreflightInput(), spots);
    EXPECT_EQ(StepPreflightInput(&flags, esc, spots), PREFLIGHT_BACK);
    // The acting press sets the latch again, so holding Esc leaves only once.
    EXPECT_EQ(gPreflightEscLatch, 1);
}

class FreeFlightLeave : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCurrentLevel = 1;
        gShadowLevel = 0;  // no cascades to give back without a GL context
        gAddonPresent = 0;
        gAircraftMode = 0;
        gFreeFlightMode = 0;
        gTutorialStep = 4;
        gFreeFlightLook = 55.0f;
        // The total of 7 and the global count of 3 let the test see the events cut back to the
        // global ones.
        gEventCount = 7;
        gGlobalEventCount = 3;
        gStartPoint[0] = 1.25;
        gStartPoint[1] = 4.25;
        gWind.strength = 1.234f;
        // The value −1 cannot be a drawn wind, so any write to these two fields shows up.
        gMission.windKey = -1.0f;
        gMission.windDrawn = -1.0f;
    }
};

TEST_F(FreeFlightLeave, SetsUpTheFreeFlight)
{
    EXPECT_EQ(LeavePreflight(PREFLIGHT_FREE_FLIGHT), PREFLIGHT_FREE_FLIGHT);
    EXPECT_EQ(gFreeFlightMode, 1);
    EXPECT_EQ(gTutorialStep, 0);
    EXPECT_EQ(gFreeFlightLook, 0.0f);
    EXPECT_EQ(gEventCount, 3) << "only the global events stay";
    EXPECT_EQ(gChosenTimeOfDay[0], 1.25f);
    EXPECT_EQ(gChosenTimeOfDay[1], 4.25f);
    EXPECT_EQ(gAircraftMode, 0);
    // The wind: 0 to 5 in steps of 0.005, written to all three places.
    const float wind = gWind.strength;
    EXPECT_GE(wind, 0.0f);
    EXPECT_LE(wind, 5.0f);
    // A multiple of 0.005 times 200 is a whole number; for example, 2.345 × 200 = 469.
    EXPECT_NEAR(wind * 200.0f, std::round(wind * 200.0f), 1e-3f);
    EXPECT_EQ(gMission.windKey, wind);
    EXPECT_EQ(gMission.windDrawn, wind);
}

TEST_F(FreeFlightLeave, LevelSixKeepsTheWindAndTakesTheAircraft)
{
    gCurrentLevel = 6;
    gAddonPresent = 1;
    LeavePreflight(PREFLIGHT_FREE_FLIGHT);
    EXPECT_EQ(gWind.strength, 1.234f);
    EXPECT_EQ(gMission.windKey, -1.0f);
    EXPECT_EQ(gAircraftMode, 1);

    // Without the add-on, level 6 flies the helicopter.
    SetUp();
    gCurrentLevel = 6;
    LeavePreflight(PREFLIGHT_FREE_FLIGHT);
    EXPECT_EQ(gAircraftMode, 0);
}

TEST_F(FreeFlightLeave, OtherResultsLeaveTheFlightSetUpAlone)
{
    gFreeFlightMode = 1;
    EXPECT_EQ(LeavePreflight(PREFLIGHT_BACK), PREFLIGHT_BACK);
    EXPECT_EQ(gEventCount, 7);
    EXPECT_EQ(gWind.strength, 1.234f);
    EXPECT_EQ(LeavePreflight(PREFLIGHT_MISSION), PREFLIGHT_MISSION);
    // After leaving with back and then with mission, free-flight mode is 0 and the tutorial step
    // is untouched.
    EXPECT_EQ(gFreeFlightMode, 0);
    EXPECT_EQ(gTutorialStep, 4);
}

// The hour hand is h·30 plus m/2 with integer division, with no wrap at 360. For example, 15:30
// gives 450 + 15 = 465, and 23:59 gives 690 + 29 = 719. The minute and second hands are 6 degrees
// per unit.
TEST(PreflightRoom, ClockHands)
{
    struct Case {
        int32_t h, m, s;
        float hour, minute, second;
    } cases[] = {
        {15, 30, 20, 465.0f, 180.0f, 120.0f},
        {0, 0, 0, 0.0f, 0.0f, 0.0f},
        {23, 59, 59, 719.0f, 354.0f, 354.0f},  // minutes / 2 is an integer division
        {6, 1, 30, 180.0f, 6.0f, 180.0f},
    };
    for (const Case& c : cases) {
        float a[3];
        ClockHandAngles(c.h, c.m, c.s, a);
        EXPECT_EQ(a[0], c.hour) << c.h << ":" << c.m;
        EXPECT_EQ(a[1], c.minute);
        EXPECT_EQ(a[2], c.second);
    }
}

TEST(PreflightRoom, CascadeViewIsTheTurnedCameraFrame)
{
    PreflightCamera c;
    ResetPreflightCamera(&c);
    for (float yaw : {0.0f, 46.7f, 200.0f})
        for (float pitch : {-30.0f, 26.1f}) {
            c.yaw = yaw, c.pitch = pitch;
            // A = yaw rotation after the pitch rotation, both negated, at the
            // camera's position; then the half turn about y applied first.
            M4 a = Mul(RotY(-yaw), RotX(-pitch));
            a[12] = c.position[0], a[13] = c.position[1], a[14] = c.position[2], a[15] = 1.0;
            // The half turn about y is applied first, so the cascade's local x and z point
            // opposite to the camera's.
            const M4 expected = Mul(a, RotY(180.0));
            const VEK_Matrix m = PreflightCascadeViewMatrix(c);
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(m.m[i], expected[i], 1e-4) << yaw << " " << pitch << " element " << i;
        }
}

}  // namespace
