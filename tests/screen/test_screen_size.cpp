// A window the platform makes at another size than asked: the screen-size
// globals follow the window, so that what is laid out from them is visible.
#include "log.h"
#include "screen_size.h"
#include "test_util.h"
#include "vek_window.h"

#include <gtest/gtest.h>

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

}  // namespace
