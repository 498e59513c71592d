// LoadMissionAndMap in a real window: the map picture is drawn into the frame
// and the copy of the frame taken before puts the window back as it was.
#include "gl_test_window.h"
#include "mission_block.h"
#include "mission_load.h"
#include "mission_seams.h"
#include "mission_world.h"
#include "profile.h"
#include "screen_size.h"
#include "test_util.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

uint32_t sBackdrop = 0;

void DrawHalves()
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 32, 64);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(32, 0, 32, 64);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

TEST(MissionMap, TheFrameIsPutBackOverTheMapPicture)
{
    // A 64×64 window matches gScreenWidth and gScreenHeight set below, so the full-window copy and
    // redraw line up with the pixels read back.
    vektest::GlTestWindow window(64, 64);
    ASSERT_TRUE(window.ok());
    ASSERT_TRUE(window.glewReady());
    vektest::TempDir dir;
    // The working directory is swapped for the temporary one so the relative data path written
    // below resolves there, and it is restored at the end.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    vektest::MakeDirs("data/level1/mission1");
    // Only mission1 exists in the temporary tree, which is why loading mission 2 at the end is
    // expected to fail.
    ASSERT_TRUE(vektest::WriteBytes("data/level1/mission1/mission.txt", std::string("#part_max 1\r\n")));
    gCurrentLevel = 1;
    gScreenWidth = gScreenHeight = 64;

    glGenTextures(1, &sBackdrop);
    glBindTexture(GL_TEXTURE_2D, sBackdrop);
    // Storage with no initial data, to be filled from the frame. Nearest filtering without mipmaps
    // keeps the texture complete; with the default mipmapped minifying filter it would sample as
    // black.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The menu's 2D state.
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Texturing on and a white colour let a textured quad show its texels without any tint.
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);

    // Seams are reset so no hook left by another test takes part in the load.
    gMissionDataSeams = {};
    // The map picture is rendered through the frame: here it paints it green.
    gMissionDataSeams.renderMapTexture = [] {
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    struct Case {
        bool backdrop;
        std::array<uint8_t, 4> left, right;
    } cases[] = {{true, {255, 0, 0, 255}, {0, 0, 255, 255}}, {false, {0, 255, 0, 255}, {0, 255, 0, 255}}};
    for (const Case& c : cases) {
        // The unary plus turns the captureless lambda into a plain function pointer, so both
        // branches of the conditional have one type, and sBackdrop must be global because the
        // lambda cannot capture it.
        gMissionDataSeams.menuBackdropTexture = c.backdrop ? +[] { return sBackdrop; } : nullptr;
        // Each case starts from the same red and blue frame, since the previous case left green or
        // restored halves behind. The scissor is turned off again in DrawHalves so the map's full
        // clear is not clipped.
        DrawHalves();
        ASSERT_TRUE(LoadMissionAndMap(1));
        // Pixel (5, 40) lies in the left scissor strip x 0..31 and (60, 3) in the right strip x
        // 32..63.
        EXPECT_EQ(window.ReadPixel(5, 40), c.left) << "backdrop " << c.backdrop;
        EXPECT_EQ(window.ReadPixel(60, 3), c.right) << "backdrop " << c.backdrop;
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    EXPECT_FALSE(LoadMissionAndMap(2));

    ClearMissionWorld();
    gMissionDataSeams = {};
    glDeleteTextures(1, &sBackdrop);
    ASSERT_EQ(chdir(old), 0);
}

}  // namespace
