// The generated skerry in a real window, standing in a blue sea as the level
// places it, drawn with the game's face culling: grey rock must show above
// the water from the side and from above, with its weed band at the
// waterline. With VEK_LOOK_DIR set the pictures are written there as PNG
// files for a person to look at.
#include <GL/glew.h>
#include <GL/glu.h>

#include "gl_test_window.h"
#include "look_scene.h"
#include "test_util.h"
#include "vek_model.h"
#include "vek_model_options.h"
#include "vek_texture_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kSize = 320;

struct Counts {
    int rock = 0, sea = 0;
};

// Rock: grey, its channels close together and not dark; sea: the plane's blue.
Counts Count(const std::vector<uint8_t>& rgba)
{
    Counts c;
    for (size_t k = 0; k < rgba.size(); k += 4) {
        const int r = rgba[k], g = rgba[k + 1], b = rgba[k + 2];
        if (b > 140 && r < 60 && g < 110)
            ++c.sea;
        else if (r > 60 && std::abs(r - g) < 30 && std::abs(g - b) < 35)
            ++c.rock;
    }
    return c;
}

TEST(SkerryLook, GreyRockStandsOutOfTheSeaFromTheSideAndFromAbove)
{
    const std::string run = vektest::RunDir();
    if (!vektest::ReadBytes(run + "/models/buildings/skerry.ms3d").size())
        GTEST_SKIP() << "no generated content in " << run;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(run.c_str()), 0);
    vektest::GlTestWindow window(kSize, kSize);
    ASSERT_TRUE(window.ok() && window.glewReady());
    ASSERT_TRUE(VEK_CreateTextureCache());
    VEK_InitModelSettings(1);
    VEK_Ms3d_model skerry;
    ASSERT_TRUE(VEK_LoadMs3dFile(&skerry, "models/buildings/skerry.ms3d", 0));
    VEK_LoadModelTextures(&skerry);
    EXPECT_GT(skerry.boundMax[1], 2.0f) << "above the waterline";
    EXPECT_LT(skerry.boundMin[1], -5.0f) << "its foot under the sea";

    struct View {
        const char* name;
        double eye[3];
        int minRock;
    };
    const View views[] = {{"skerry_side.png", {-30, 6, 22}, kSize * kSize / 40},
                          {"skerry_above.png", {-8, 40, 12}, kSize * kSize / 12}};
    for (const View& v : views) {
        vektest::LookCamera camera;
        camera.fovy = 45;
        camera.zNear = 1;
        camera.zFar = 300;
        memcpy(camera.eye, v.eye, sizeof v.eye);
        vektest::BeginLookScene(kSize, camera);
        VEK_DrawModel(&skerry);
        // The sea at height 0, drawn after the rock as the world draws water.
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glColor3f(0.1f, 0.3f, 0.65f);
        glBegin(GL_QUADS);
        glVertex3f(-200, 0, -200);
        glVertex3f(200, 0, -200);
        glVertex3f(200, 0, 200);
        glVertex3f(-200, 0, 200);
        glEnd();
        glColor3f(1, 1, 1);
        const std::vector<uint8_t> rgba = vektest::ReadLookPicture(kSize);
        const Counts c = Count(rgba);
        EXPECT_GT(c.rock, v.minRock) << v.name << ": the rock shows";
        EXPECT_GT(c.sea, kSize * kSize / 10) << v.name << ": the sea round it";
        vektest::KeepLookPicture(rgba, kSize, v.name);
    }
    VEK_ReleaseModel(&skerry, 0);
    VEK_DestroyTextureCache();
    chdir(old);
}

}  // namespace
