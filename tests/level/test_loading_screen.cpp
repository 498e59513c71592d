// The loading screen: the bar's fill rule, one pass read back from the
// framebuffer, and the worker thread that draws through the second context
// and stops when asked.
#include "asset_lists.h"
#include "frame_timer.h"
#include "gl_test_window.h"
#include "level_fixture.h"
#include "loading_screen.h"
#include "screen_size.h"
#include "vek_thread.h"
#include "vek_utils.h"
#include "render_state.h"
#include "test_util.h"
#include "vek_texture_cache.h"
#include "vek_image.h"

#include <filesystem>

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

TEST(LoadingBar, FillFollowsTheProgress)
{
    struct Case {
        const char* name;
        double progress, total, fill;
        int passes;
        double low, high;
    } cases[] = {
        // A stalled load creeps by 0.00025 per frame-factor unit.
        {"stalled creeps", 0.0, 5.0, 0.0, 10, 0.0025 - 1e-9, 0.0025 + 1e-9},
        // 13 of 39 steps: reaches one third, the creep on top (at most 100 x 0.00025).
        {"a third", 13.0, 39.0, 0.0, 100, 0.3333, 0.3584},
        // The creep goes beyond the target but never beyond full.
        {"creeps past target", 39.0, 39.0, 0.9999, 100, 1.0, 1.0},
        {"zero total", 1.0, 0.0, 0.2, 3, 0.2, 0.201},
    };
    for (const Case& c : cases) {
        LoadingBarState state;
        double fill = c.fill;
        for (int i = 0; i < c.passes; ++i)
            fill = StepLoadingBar(&state, c.progress, c.total, fill, 1.0f);
        EXPECT_GE(fill, c.low) << c.name;
        EXPECT_LE(fill, c.high) << c.name;
    }
    // A target that moves is taken without the creep in that pass.
    LoadingBarState state;
    double fill = StepLoadingBar(&state, 1, 10, 0, 1);
    const double afterFirst = fill;
    fill = StepLoadingBar(&state, 2, 10, fill, 1);
    EXPECT_NEAR(fill, afterFirst + 0.05 * (0.2 - afterFirst), 1e-9);
}

class LoadingScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window_.ok());
        gScreenWidth = gScreenHeight = 128;
        for (int i : {0, 3, 4, 34, 38})
            gTextureIds[i] = 0;
        gTextureIds[0] = vektest::SolidTexture(0, 0, 255);    // backdrop
        gTextureIds[3] = vektest::SolidTexture(0, 0, 255);    // logo
        gTextureIds[4] = vektest::SolidTexture(255, 255, 0);  // spinner
        gTextureIds[34] = vektest::SolidTexture(0, 255, 0);   // bar frame
        gTextureIds[38] = vektest::SolidTexture(255, 0, 0);   // bar colour
        gLoadingProgress = 0;
        gLoadingProgressTotal = 5;
        gLoadingBarFill = 0;
        glViewport(0, 0, 128, 128);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 128, 0, 128, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glColor4f(1, 1, 1, 1);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void TearDown() override
    {
        for (int i : {0, 3, 4, 34, 38}) {
            glDeleteTextures(1, &gTextureIds[i]);
            gTextureIds[i] = 0;
        }
    }
    std::array<uint8_t, 4> Pass(bool stopping)
    {
        float scroll[4] = {0, 0, 0, 0};
        LoadingBarState bar;
        DrawLoadingScreenPass(128, 128, 1.0f, stopping, scroll, &bar);
        return window_.ReadPixel(45, 19);
    }
    vektest::GlTestWindow window_{128, 128};
};

TEST_F(LoadingScreenTest, BarShowsOnlyWithProgressAndNotWhileStopping)
{
    EXPECT_EQ(Pass(false), (std::array<uint8_t, 4>{0, 0, 255, 255}));  // no progress: backdrop
    gLoadingProgress = 5;
    gLoadingBarFill = 0.5;
    const float angle = gLoadingSpinnerAngle.load();
    EXPECT_EQ(Pass(false)[0], 255);  // the bar colour inside the fill
    EXPECT_EQ(window_.ReadPixel(80, 19), (std::array<uint8_t, 4>{0, 255, 0, 255}));  // frame beyond it
    EXPECT_EQ(window_.ReadPixel(64, 45), (std::array<uint8_t, 4>{255, 255, 0, 255}));  // spinner
    EXPECT_FLOAT_EQ(gLoadingSpinnerAngle.load(), angle - 5.0f);  // clockwise, 5 per unit
    EXPECT_EQ(Pass(true), (std::array<uint8_t, 4>{0, 0, 255, 255}));  // stopping: backdrop only
}

bool WaitForPasses(uint32_t from, uint32_t more)
{
    for (int i = 0; i < 20000; ++i) {
        if (gLoadingScreenPasses.load() >= from + more)
            return true;
        VEK_SleepMs(1);
    }
    return false;
}

uint8_t gProbeFlags = 0xFF;
void Probe(VEK_Thread* thread) { gProbeFlags = (uint8_t)thread->flags.load(); }

TEST_F(LoadingScreenTest, WorkerDrawsThroughTheSecondContextAndStopsWhenAsked)
{
    VEK_InitFrameTimer();
    gLoadingProgress = 2;
    for (int round = 0; round < 2; ++round) {  // the context is free again after a stop
        const uint32_t before = gLoadingScreenPasses.load();
        StartLoadingScreen();
        ASSERT_NE(gLoadingThread, nullptr);
        ASSERT_TRUE(WaitForPasses(before, 3)) << "round " << round;

        // While the screen holds the second context, another worker runs without it.
        VEK_Thread other;
        VEK_StartThread(&other, Probe, VEK_THREAD_SHARED_CONTEXT);
        VEK_RequestThreadJob(&other);
        EXPECT_TRUE(VEK_WaitForThreadJob(&other, 10000));
        VEK_StopThread(&other);
        EXPECT_EQ(gProbeFlags, 0);

        StopLoadingScreen();
        EXPECT_EQ(gLoadingThread, nullptr);
        const uint32_t after = gLoadingScreenPasses.load();
        for (int i = 0; i < 5; ++i)
            RefreshLoadingScreen();
        EXPECT_EQ(gLoadingScreenPasses.load(), after);  // nothing draws once stopped
    }
    StopLoadingScreen();  // a second stop does nothing
    EXPECT_GT(gLoadingBarFill.load(), 0.0);
}

}  // namespace

namespace {

// The generated loading images make a picture: a sky over hills, the logo,
// the rotor spinner and the bar, not one flat colour. With
// VEK_SAVE_PICTURES set the frame is written to loading_screen.bmp to look at.
TEST(LoadingScreenPicture, GeneratedImagesDrawTheBackdropSpinnerAndBar)
{
    const std::string run = vektest::RunDir();
    if (!std::filesystem::exists(run + "/gfx/logo/loadingmap.png"))
        GTEST_SKIP() << "no generated content in " << run;
    vektest::GlTestWindow window(256, 192);
    ASSERT_TRUE(window.ok());
    VEK_CreateTextureCache();
    VEK_SetImageInvertAlpha(true);  // as start-up sets it
    const char* files[5][2] = {{"0", "gfx/logo/loadingmap.png"}, {"3", "localization/en/gfx/logo/logo.png"},
                               {"4", "gfx/logo/loadingtab.png"}, {"34", "gfx/meters/waittime.png"},
                               {"38", "gfx/gradient.png"}};
    for (auto& f : files)
        gTextureIds[atoi(f[0])] = VEK_LoadTexture((run + "/" + f[1]).c_str());
    EXPECT_NE(gTextureIds[0], 0u);
    EXPECT_NE(gTextureIds[4], 0u);
    glViewport(0, 0, 256, 192);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 256, 0, 192, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gLoadingProgress = 20;
    gLoadingProgressTotal = 39;
    gLoadingBarFill = 0.5;
    float scroll[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    LoadingBarState bar;
    DrawLoadingScreenPass(256, 192, 1.0f, false, scroll, &bar);
    const auto top = window.ReadPixel(20, 185), bottom = window.ReadPixel(20, 5);
    EXPECT_NE(top, bottom);  // sky above, hills and sea below
    EXPECT_GT(top[2], top[0]);  // the sky is blue
    const auto spinnerCentre = window.ReadPixel(128, 67);
    EXPECT_GT(spinnerCentre[0], 200);  // the rotor hub is white
    if (getenv("VEK_SAVE_PICTURES"))
        SaveFramebufferBitmap("loading_screen.bmp", 256, 192);
    for (auto& f : files) {
        VEK_DeleteTexture(gTextureIds[atoi(f[0])]);
        gTextureIds[atoi(f[0])] = 0;
    }
    VEK_DestroyTextureCache();
}

}  // namespace
