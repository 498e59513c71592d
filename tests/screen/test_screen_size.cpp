// A window the platform makes at another size than asked: the screen-size
// globals follow the window, so that what is laid out from them is visible.
#include "log.h"
#include "screen_size.h"
#include "settings.h"
#include "test_util.h"
#include "vek_hooks.h"
#include "vek_window.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ScreenSize, FollowsTheWindowThePlatformMade)
{
    vektest::TempDir user;
    gUserFolder = user.path();
    vektest::MakeDirs(user.file("RFL"));
    EXPECT_FALSE(FollowWindowSize());  // no window yet

    // Windowed, larger than the display: the platform gives a smaller window.
    const int desktopW = VEK_GetDesktopWidth(), desktopH = VEK_GetDesktopHeight();
    ASSERT_GT(desktopW, 0);
    gScreenWidth = desktopW + 1000;
    gScreenHeight = desktopH + 800;
    ASSERT_TRUE(VEK_CreateGLWindow("size", gScreenWidth, gScreenHeight, 32, 0));
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(VEK_WIN_HWND, &w, &h);
    ASSERT_LE(w, desktopW);
    ASSERT_LE(h, desktopH);

    EXPECT_TRUE(FollowWindowSize());
    EXPECT_EQ(gScreenWidth, w);
    EXPECT_EQ(gScreenHeight, h);
    const std::string log = vektest::ReadText(user.file("RFL/debug.txt"));
    EXPECT_NE(log.find("window size " + std::to_string(w) + " x " + std::to_string(h) + " instead of " +
                       std::to_string(desktopW + 1000) + " x " + std::to_string(desktopH + 800)),
              std::string::npos)
        << log;

    // The same size again changes nothing and logs nothing more.
    EXPECT_FALSE(FollowWindowSize());
    EXPECT_EQ(vektest::ReadText(user.file("RFL/debug.txt")), log);
    VEK_KillGLWindow();
}

TEST(ScreenSize, AWindowOfTheAskedSizeKeepsIt)
{
    gScreenWidth = 320;
    gScreenHeight = 200;
    ASSERT_TRUE(VEK_CreateGLWindow("size", 320, 200, 32, 0));
    EXPECT_FALSE(FollowWindowSize());
    EXPECT_EQ(gScreenWidth, 320);
    EXPECT_EQ(gScreenHeight, 200);
    VEK_KillGLWindow();
}

int gBoxes = 0;

// An empty "ini.gam" asks for a full screen of 1024 x 768; on a smaller
// display there is no such mode, and asking anyway stops at a box. The game
// makes a window that fits the display instead and says so.
TEST(ScreenSize, AFullScreenTheDisplayHasNoModeForBecomesAWindowThatFits)
{
    vektest::TempDir user;
    gUserFolder = user.path();
    vektest::MakeDirs(user.file("RFL"));
    VEK_SetMessageBoxHook([](const char*, const char*, unsigned) {
        ++gBoxes;
        return 1;
    });
    gBoxes = 0;
    const int desktopW = VEK_GetDesktopWidth(), desktopH = VEK_GetDesktopHeight();
    ASSERT_GT(desktopW, 0);
    gWindowMode = 1;
    gScreenWidth = desktopW + 1000;
    gScreenHeight = desktopH + 800;
    ASSERT_FALSE(VEK_HasFullscreenMode(gScreenWidth, gScreenHeight, 32));
    const uint32_t flags = GameWindowModeFlags();
    EXPECT_EQ(flags & VEK_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(vektest::ReadText(user.file("RFL/debug.txt")),
              user.file("RFL/ini.gam") + ": full screen " + std::to_string(desktopW + 1000) + " x " +
                  std::to_string(desktopH + 800) + " is not a mode of this display, a window that fits it is used\n");
    ASSERT_TRUE(VEK_CreateGLWindow("size", gScreenWidth, gScreenHeight, 32, flags));
    EXPECT_EQ(gBoxes, 0);
    EXPECT_EQ(VEK_WIN_FULLSCREEN, 0);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(VEK_WIN_HWND, &w, &h);
    EXPECT_LE(w, desktopW);
    EXPECT_LE(h, desktopH);
    VEK_KillGLWindow();

    // The display's own size is a mode: that full screen is asked for, silently.
    gScreenWidth = desktopW;
    gScreenHeight = desktopH;
    std::filesystem::remove(user.file("RFL/debug.txt"));
    EXPECT_TRUE(VEK_HasFullscreenMode(desktopW, desktopH, 32));
    EXPECT_EQ(GameWindowModeFlags(), (uint32_t)VEK_WINDOW_FULLSCREEN);
    EXPECT_EQ(vektest::ReadText(user.file("RFL/debug.txt")), "");
    // Windowed and borderless modes never ask.
    gWindowMode = 0;
    EXPECT_EQ(GameWindowModeFlags(), 0u);
    gWindowMode = 2;
    EXPECT_EQ(GameWindowModeFlags(), (uint32_t)VEK_WINDOW_BORDERLESS);
    EXPECT_EQ(gScreenWidth, desktopW);
    gWindowMode = 1;
    VEK_SetMessageBoxHook(nullptr);
}

}  // namespace
