// The quit sequence ends the process through the replaceable exit with code
// 0, after releasing what start-up would have made (here: nothing but a
// window), and the start-up seams stay optional.
#include "gl_test_window.h"
#include "log.h"
#include "startup.h"
#include "test_util.h"
#include "vek_hooks.h"
#include "vek_window.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> sExitCodes;

TEST(Quit, EndsThroughTheReplaceableExitWithCodeZero)
{
    vektest::TempDir user;
    ASSERT_TRUE(vektest::MakeDirs(user.file("RFL")));
    gUserFolder = user.path();
    sExitCodes.clear();
    VEK_SetExitHook([](int code) { sExitCodes.push_back(code); });
    {
        vektest::GlTestWindow window(32, 32, 0);
        ASSERT_TRUE(window.ok() && window.glewReady());
        glClearColor(1, 0, 0, 1);
        QuitGame();
        // The window is gone with the rest.
        EXPECT_EQ(VEK_WIN_HWND, nullptr);
    }
    VEK_SetExitHook(nullptr);
    EXPECT_EQ(sExitCodes, std::vector<int>{0});
    const std::string log = vektest::ReadText(user.file("RFL/debug.txt"));
    EXPECT_NE(log.find("Shutdown"), std::string::npos) << log;
}

}  // namespace
