#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <memory>

#include "camera_state.h"
#include "day_lighting.h"
#include "demo_flight.h"
#include "game_clock.h"
#include "game_loop.h"
#include "gl_test_window.h"
#include "sky_dome.h"
#include "terrain_grid.h"
#include "weather_state.h"

namespace {

class GameLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGameLoop();
        gFrameFactor = 1.0f;
        gCloudiness = 0.0f;
        gStartPoint[0] = 179.6;
    }
};

TEST_F(GameLoop, FrameFactorFollowsTheMeanOfTheLastTwentyRates)
{
    struct Case {
        float fps;
        float factor;
    } cases[] = {
        {30.0f, 2.0f},     // steady 30 frames a second
        {60.0f, 1.0f},     // steady 60 once the ring has filled
        {12000.0f, 0.01f}, // held at the lower bound
        {0.5f, 60.0f},     // held at the upper bound
    };
    for (const Case& c : cases) {
        ResetGameLoop();
        for (int i = 0; i < FPS_RING_SIZE; ++i)
            StepFrameRate(c.fps);
        EXPECT_FLOAT_EQ(gFrameFactor, c.factor) << c.fps;
    }
    // The ring starts at 30: one fast frame barely moves the factor off 2.
    ResetGameLoop();
    StepFrameRate(60.0f);
    EXPECT_NEAR(gFrameFactor, 60.0f / (0.05f * (19 * 30.0f + 60.0f)), 1e-5f);
    // An infinite rate (a frame too short for the clock) holds the lower bound.
    ResetGameLoop();
    StepFrameRate(INFINITY);
    EXPECT_FLOAT_EQ(gFrameFactor, 0.01f);
}

TEST_F(GameLoop, TimingHistoryTakesASampleEveryTwentyFactorUnits)
{
    for (int i = 0; i < FPS_RING_SIZE; ++i)
        StepFrameRate(60.0f);  // factor 1 from here on
    gFpsHistoryClock = 19.5f;
    const float before = gFpsHistory[FPS_HISTORY_SIZE - 1];
    StepFrameRate(60.0f);  // 20.5 > 20: a sample
    EXPECT_FLOAT_EQ(gFpsHistory[FPS_HISTORY_SIZE - 1], 60.0f);
    EXPECT_FLOAT_EQ(gFpsHistory[FPS_HISTORY_SIZE - 2], before);
    EXPECT_FLOAT_EQ(gFpsHistoryClock, 0.0f);
    StepFrameRate(60.0f);  // 1: no sample
    EXPECT_FLOAT_EQ(gFpsHistory[FPS_HISTORY_SIZE - 2], before);
    EXPECT_FLOAT_EQ(gFpsHistoryClock, 1.0f);
}

TEST_F(GameLoop, EndKeyTogglesThePauseOnItsPressEdgeAndTheClockSkipsThePause)
{
    StepGameClock(1000, false);
    EXPECT_EQ(gGameTimeMs, 1000u);
    // Held for many frames: one toggle.
    for (uint32_t t = 1100; t < 2000; t += 100)
        StepGameClock(t, true);
    EXPECT_EQ(gPaused, 1);
    EXPECT_EQ(gGameTimeMs, 1100u);  // the toggle frame's time was taken first
    StepGameClock(3000, false);
    EXPECT_EQ(gGameTimeMs, 1100u);  // stands still while paused
    StepGameClock(4000, true);      // press again: unpause
    EXPECT_EQ(gPaused, 0);
    EXPECT_EQ(gPausedTotalMs, 4000u - 1100u);
    StepGameClock(4500, false);
    EXPECT_EQ(gGameTimeMs, 4500u - 2900u);  // goes on from where it stopped
}

TEST_F(GameLoop, DayLightingAtTheDefaultTimeOfDay)
{
    gCloudiness = 0.25f;
    StepDayLighting();
    EXPECT_NEAR(gDaylightLevel, 0.7565f, 1e-4f);
    EXPECT_NEAR(gDarkness, 0.0435f, 1e-4f);
    EXPECT_FLOAT_EQ(gSkyShade, gDarkness);
    EXPECT_FLOAT_EQ(gShadowPower, 0.5f + 0.8f * 0.25f);
    const double p = std::pow(1.0168, 5.0), k = 1.0 - 0.1 * 0.25;
    EXPECT_NEAR(gSpecularColor[0], (1.0 + 0.175 * p) * k, 1e-3);
    EXPECT_NEAR(gSpecularColor[1], (1.0 + 0.1 * p) * k, 1e-3);
    EXPECT_NEAR(gSpecularColor[2], (0.9 + 0.0084 * p) * k, 1e-3);
    const double a = 179.6 + M_PI;
    EXPECT_NEAR(gLightPosition[0], 80000.0 * std::cos(a), 0.05);
    EXPECT_NEAR(gLightPosition[1], 80000.0 * std::sin(a) + 28000.0, 0.05);
    EXPECT_NEAR(gLightPosition[2], 27174.0 * std::sin(a), 0.05);
    EXPECT_DOUBLE_EQ(gStartPoint[1], 182.6);
    EXPECT_NEAR(gSecondLightPosition[0], 72000.0 * std::cos(a + 3.0), 0.05);
    EXPECT_NEAR(gSecondLightPosition[2], 24960.0 * std::sin(a + 3.0), 0.05);
    EXPECT_EQ(gLightPosition[3], 1.0f);
}

TEST_F(GameLoop, DayLightingFarFromNoonIsNightWithClampedColours)
{
    gStartPoint[0] = 184.0;  // x = 2.98, P about 235
    StepDayLighting();
    EXPECT_EQ(gDaylightLevel, 0.0f);
    EXPECT_FLOAT_EQ(gDarkness, 0.78f);
    EXPECT_FLOAT_EQ(gSkyShade, 0.78f) << "the night sky takes the night's shade";
    EXPECT_FLOAT_EQ(gSpecularColor[0], 1.5f);
    EXPECT_FLOAT_EQ(gSpecularColor[1], 1.25f);
    EXPECT_FLOAT_EQ(gShadowPower, 1.0f);
}

class GameLoopGl : public GameLoop {
protected:
    static void SetUpTestSuite() { sWindow.reset(new vektest::GlTestWindow(32, 32)); }
    static void TearDownTestSuite() { sWindow.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(sWindow->ok() && sWindow->glewReady());
        GameLoop::SetUp();
        gTerrain.cellSizeX = gTerrain.cellSizeZ = 100.0f;
        gCamera = CameraState{150.0f, 50.0f, 150.0f, 0.0f, 0.0f, 0.0f};
    }
    static std::unique_ptr<vektest::GlTestWindow> sWindow;
};
std::unique_ptr<vektest::GlTestWindow> GameLoopGl::sWindow;

TEST_F(GameLoopGl, SectorTrackingRebuildsCellsThenTreesOnlyOnRealChanges)
{
    TrackTerrainSector(true);  // settle on the start sector
    TrackTerrainSector(false);
    ASSERT_EQ(gSectorRebuildStep, 0);
    // Turning slowly inside one sector never rebuilds.
    for (int i = 0; i < 9; ++i) {
        gCamera.heading += 1.0f;
        TrackTerrainSector(false);
        EXPECT_EQ(gSectorRebuildStep, 0) << i;
    }
    // Crossing into the next sector: cells now, trees in the next frame.
    gCamera.x = 250.0f;
    TrackTerrainSector(false);
    EXPECT_EQ(gSectorRebuildStep, 1);
    EXPECT_EQ(gCameraSectorX, 2);
    TrackTerrainSector(false);
    EXPECT_EQ(gSectorRebuildStep, 0);
    TrackTerrainSector(false);
    EXPECT_EQ(gSectorRebuildStep, 0);
    // A turn of more than 10 degrees since the last rebuild triggers one.
    gCamera.heading += 10.5f;
    TrackTerrainSector(false);
    EXPECT_EQ(gSectorRebuildStep, 1);
    // A new trigger in the tree frame postpones the trees again.
    gCamera.z = 350.0f;
    TrackTerrainSector(false);
    EXPECT_EQ(gSectorRebuildStep, 1);
}

TEST_F(GameLoopGl, SlowClocksPayAtMostOneStepAFrame)
{
    // At 60 frames a second the tree clock (0.666 at start) reaches 0.2
    // steps on time; at one frame a second it still pays only 0.2 a frame.
    gFrameFactor = 60.0f;
    StepSlowClocks();
    RunPeriodicWorldUpdates();
    EXPECT_NEAR(gSlowClockTrees, 0.666f + 1.0f - 0.2f, 1e-4f);
    EXPECT_NEAR(gSlowClockCulling, 0.1222f + 1.0f - 0.2f, 1e-4f);
    gFrameFactor = 1.0f;
    gSlowClockTrees = 0.0f;
    int steps = 0;
    for (int frame = 0; frame < 60; ++frame) {
        StepSlowClocks();
        const float before = gSlowClockTrees;
        RunPeriodicWorldUpdates();
        if (gSlowClockTrees < before)
            ++steps;
    }
    EXPECT_GE(steps, 4);  // one second: five steps of 0.2, the last on the edge
    EXPECT_LE(steps, 5);
}

// The camera's world matrix undoes the view the camera set: its translation
// is the eye, its +z axis is where the view looks, and it maps the view's
// eye-space axes back to the world with x and z turned half round.
TEST_F(GameLoopGl, CameraMatrixIsTheWorldTransformOfTheViewSet)
{
    const CameraState cases[] = {
        {0, 0, 0, 0, 0, 0}, {120, 45, -300, 30, 12, 0}, {-50, 900, 25, 250, 89, 0}, {7, 8, 9, 181, -20, 15}};
    for (const CameraState& c : cases) {
        SCOPED_TRACE(c.heading);
        gCamera = c;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        ApplyCameraStateView();
        VEK_Matrix view;
        glGetFloatv(GL_MODELVIEW_MATRIX, view.m);
        const VEK_Matrix world = VEK_InvertRigidMatrix(&view);
        const float flip[4] = {-1, 1, -1, 1};  // the half turn about y
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 3; ++row)
                EXPECT_NEAR(gCameraMatrix.m[4 * col + row], world.m[4 * col + row] * flip[col],
                            1e-3f * (col == 3 ? 100.0f : 1.0f))
                    << col << " " << row;
        EXPECT_NEAR(gCameraMatrix.m[12], c.x, 1e-2f);
        EXPECT_NEAR(gCameraMatrix.m[13], c.y, 1e-2f);
        EXPECT_NEAR(gCameraMatrix.m[14], c.z, 1e-2f);
        // The view looks down its -z: that is the matrix's +z.
        EXPECT_NEAR(gCameraMatrix.m[8], -view.m[2], 1e-4f);
        EXPECT_NEAR(gCameraMatrix.m[9], -view.m[6], 1e-4f);
        EXPECT_NEAR(gCameraMatrix.m[10], -view.m[10], 1e-4f);
        EXPECT_EQ(gCameraMatrix.m[15], 1.0f);
    }
    glLoadIdentity();
}

TEST(DemoFlight, TheLoopIsClosedAndFollowsItsPointsClearOfTheSea)
{
    const double length = DemoFlightLength();
    ASSERT_GT(length, 30000.0);  // a tour of the island, not a hop
    const DemoFlightPose start = DemoFlightPoseAt(0.0), again = DemoFlightPoseAt(length);
    EXPECT_NEAR(start.x, kDemoFlightPath[0].x, 0.5f);
    EXPECT_NEAR(start.z, kDemoFlightPath[0].z, 0.5f);
    EXPECT_NEAR(again.x, start.x, 0.5f);
    EXPECT_NEAR(again.z, start.z, 0.5f);
    // Without a ground the camera flies at its clearance over the sea level.
    EXPECT_NEAR(start.y, kDemoFlightPath[0].clearance, 0.01f);
    // Every control point is passed, and the heading points along the path.
    for (int i = 0; i < kDemoFlightPathCount; ++i) {
        double nearest = 1e9;
        for (double d = 0.0; d < length; d += 20.0) {
            const DemoFlightPose p = DemoFlightPoseAt(d);
            nearest = std::min(nearest, (double)std::hypot(p.x - kDemoFlightPath[i].x, p.z - kDemoFlightPath[i].z));
        }
        EXPECT_LT(nearest, 25.0) << i;
    }
    for (double d = 0.0; d < length; d += 997.0) {
        const DemoFlightPose a = DemoFlightPoseAt(d), b = DemoFlightPoseAt(d + 50.0);
        const float h = a.heading * 0.0174532924f;
        const float along = std::sin(h) * (b.x - a.x) - std::cos(h) * (b.z - a.z);
        EXPECT_GT(along, 0.0f) << d;  // heading 0 looks along -z
        EXPECT_GE(a.heading, 0.0f);
        EXPECT_LT(a.heading, 360.0f);
    }
}

}  // namespace
