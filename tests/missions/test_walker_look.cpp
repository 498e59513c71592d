// The generated pilot and hoist rope drawn in a real window under a sun: the
// flight suit's sage fills the figure and the rope shows orange beside it.
// With VEK_LOOK_DIR set the picture is written there as a PNG file for a
// person to look at.
#include <GL/glew.h>
#include <GL/glu.h>

#include "contentgen.h"
#include "gl_test_window.h"
#include "level_fixture.h"
#include "look_scene.h"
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

    vektest::LookCamera camera;
    camera.zNear = 0.2;
    camera.zFar = 50;
    const double eye[3] = {1.2, 1.4, 3.2}, target[3] = {0.3, 0.95, 0};
    std::memcpy(camera.eye, eye, sizeof eye);
    std::memcpy(camera.target, target, sizeof target);
    vektest::BeginLookScene(kSize, camera);
    VEK_DrawModel(&pilot);
    glPushMatrix();
    glTranslatef(0.9f, 2.2f, 0);  // the rope hangs from its top
    VEK_DrawModel(&rope);
    glPopMatrix();

    const std::vector<uint8_t> rgba = vektest::ReadLookPicture(kSize);
    int suit = 0, orange = 0;
    for (size_t k = 0; k < rgba.size(); k += 4) {
        const int r = rgba[k], g = rgba[k + 1], b = rgba[k + 2];
        if (g > r && g > b && g - b > 8 && r > b && g < 200) ++suit;  // sage: green over red over blue
        if (r > 120 && r > g + 40 && g > b + 20) ++orange;
    }
    EXPECT_GT(suit, kSize * kSize / 40) << "the flight suit";
    EXPECT_GT(orange, 40) << "the rope";
    vektest::KeepLookPicture(rgba, kSize, "walker.png");
    VEK_ReleaseModel(&pilot, 0);
    VEK_ReleaseModel(&rope, 0);
    VEK_InitModelSettings(0);
    VEK_DestroyTextureCache();
}

}  // namespace
