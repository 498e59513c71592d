// The generated pilot and hoist rope drawn in a real window under a sun: the
// flight suit's sage fills the figure and the rope shows orange beside it.
// With VEK_LOOK_DIR set the picture is written there as a PNG file for a
// person to look at.
#include <GL/glew.h>
#include <GL/glu.h>

#include "contentgen.h"
#include "gl_test_window.h"
#include "image_writers.h"
#include "level_fixture.h"
#include "test_util.h"
#include "vek_model.h"
#include "vek_model_options.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const int kSize = 256;

TEST(WalkerLook, PilotInAFlightSuitAndAnOrangeRope)
{
    vektest::GlTestWindow window(kSize, kSize);
    ASSERT_TRUE(window.ok() && window.glewReady());
    vektest::TempDir content;
    ASSERT_TRUE(contentgen::RunSteps(content.path(), {"person", "rope"}));
    leveltest::RunFolder run;
    std::filesystem::copy(content.file("models"), run.file("models"), std::filesystem::copy_options::recursive);
    ASSERT_TRUE(VEK_CreateTextureCache());
    VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME] = 1;
    VEK_InitModelSettings(1);
    VEK_Ms3d_model pilot, rope;
    ASSERT_TRUE(VEK_LoadMs3dFile(&pilot, "models/people/pilot.ms3d", 0));
    VEK_LoadModelTextures(&pilot);
    ASSERT_TRUE(VEK_LoadMs3dFile(&rope, "models/rope2/rope.ms3d", 0));
    VEK_LoadModelTextures(&rope);

    glViewport(0, 0, kSize, kSize);
    glClearColor(0.45f, 0.6f, 0.75f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40, 1, 0.2, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(1.2, 1.4, 3.2, 0.3, 0.95, 0, 0, 1, 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);  // the game's culling
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_TEXTURE_2D);
    const float sun[4] = {-0.5f, 0.8f, 0.6f, 0}, white[4] = {0.9f, 0.9f, 0.85f, 1}, grey[4] = {0.35f, 0.35f, 0.4f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, grey);
    VEK_DrawModel(&pilot);
    glPushMatrix();
    glTranslatef(0.9f, 2.2f, 0);  // the rope hangs from its top
    VEK_DrawModel(&rope);
    glPopMatrix();

    std::vector<uint8_t> rgba((size_t)kSize * kSize * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int suit = 0, orange = 0;
    for (size_t k = 0; k < rgba.size(); k += 4) {
        const int r = rgba[k], g = rgba[k + 1], b = rgba[k + 2];
        if (g > r && g > b && g - b > 8 && r > b && g < 200) ++suit;  // sage: green over red over blue
        if (r > 120 && r > g + 40 && g > b + 20) ++orange;
    }
    EXPECT_GT(suit, kSize * kSize / 40) << "the flight suit";
    EXPECT_GT(orange, 40) << "the rope";
    if (const char* lookDir = getenv("VEK_LOOK_DIR")) {
        std::vector<uint8_t> top(rgba.size());
        for (int y = 0; y < kSize; y++)
            std::memcpy(&top[(size_t)y * kSize * 4], &rgba[(size_t)(kSize - 1 - y) * kSize * 4], kSize * 4);
        for (size_t k = 3; k < top.size(); k += 4) top[k] = 255;
        contentgen::WritePng(std::string(lookDir) + "/walker.png", top.data(), kSize, kSize, false);
    }
    VEK_ReleaseModel(&pilot, 0);
    VEK_ReleaseModel(&rope, 0);
    VEK_InitModelSettings(0);
    VEK_DestroyTextureCache();
}

}  // namespace
