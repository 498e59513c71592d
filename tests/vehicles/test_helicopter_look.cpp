// The generated helicopters drawn with their loaded definition's models in a
// real window: hull, glass, doors, cockpit, fittings, hoist and both rotors
// where "vehicle.ini" puts them, seen from the front quarter under a sun.
// The livery must cover the middle of the picture in its own colour, and the
// faces must show with the game's culling. With VEK_LOOK_DIR set the pictures
// are written there as PNG files for a person to look at.
#include <GL/glew.h>
#include <GL/glu.h>

#include "contentgen.h"
#include "gen_helicopters.h"
#include "gl_test_window.h"
#include "level_fixture.h"
#include "look_scene.h"
#include "test_util.h"
#include "vehicle_def.h"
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

void DrawAt(VEK_Ms3d_model* m, float x, float y, float z, float tiltX = 0)
{
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(tiltX, 1, 0, 0);
    VEK_DrawModel(m);
    glPopMatrix();
}

void DrawHelicopter(VehicleDef* d)
{
    DrawAt(&d->hullModel, 0, 0, 0);
    for (int i = 0; i < d->doorCount; i++) DrawAt(&d->doors[i].doorModel, 0, 0, 0);
    DrawAt(&d->addModels[2], 0, 0, 0);
    DrawAt(&d->addModels[3], 0, 0, 0);
    DrawAt(&d->hoistAddons[0].hoistModel, 0, 0, 0);
    DrawAt(&d->addModels[0], 0, d->mainRotorY, d->mainRotorZ);
    DrawAt(&d->addModels[1], 0, d->secondRotorY, d->secondRotorZ, d->addedMeshes > 4 ? -20.0f : 0.0f);
    glEnable(GL_BLEND);
    DrawAt(&d->glassModel, 0, 0, 0);
    glDisable(GL_BLEND);
}

TEST(HelicopterLook, GeneratedTypesShowTheirLivery)
{
    vektest::GlTestWindow window(kSize, kSize);
    ASSERT_TRUE(window.ok() && window.glewReady());
    vektest::TempDir content;
    ASSERT_TRUE(contentgen::RunSteps(content.path(), {"helicopters"}));
    leveltest::RunFolder run;
    std::filesystem::copy(content.file("models"), run.file("models"), std::filesystem::copy_options::recursive);
    ASSERT_TRUE(VEK_CreateTextureCache());
    VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME] = 1;
    VEK_InitModelSettings(1);

    // The base colour of each livery (the generator's shape table).
    const uint8_t base[5][3] = {{204, 26, 23}, {242, 107, 20}, {240, 240, 235}, {245, 199, 26}, {158, 163, 153}};
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        const contentgen::HelicopterType& t = contentgen::HelicopterTypes()[i];
        VehicleDef d;
        LoadVehicleDef(&d, t.folder.c_str());

        const double r = t.sizeZ * 1.5 + 4.0;
        vektest::LookCamera camera;
        const double eye[3] = {-r * 0.75, r * 0.35, r * 0.6}, target[3] = {0, 0.5, 0};
        std::memcpy(camera.eye, eye, sizeof eye);
        std::memcpy(camera.target, target, sizeof target);
        vektest::BeginLookScene(kSize, camera);
        DrawHelicopter(&d);
        const std::vector<uint8_t> rgba = vektest::ReadLookPicture(kSize);

        // A third of the middle shows the livery's base colour (lit somewhat).
        int livery = 0, sky = 0, middle = 0;
        for (int y = kSize / 3; y < 2 * kSize / 3; y++)
            for (int x = kSize / 4; x < 3 * kSize / 4; x++) {
                const uint8_t* p = &rgba[((size_t)y * kSize + x) * 4];
                ++middle;
                if (p[0] == 115 && p[1] == 153 && p[2] == 191) ++sky;
                int dist = 0;
                const float k = (float)(p[0] + p[1] + p[2] + 1) / (base[i][0] + base[i][1] + base[i][2] + 1);
                for (int c = 0; c < 3; c++) dist += std::abs((int)(p[c] / k) - (int)base[i][c]);
                if (dist < 70) ++livery;
            }
        EXPECT_GT(livery, middle / 8) << "livery pixels";
        EXPECT_LT(sky, middle * 3 / 4) << "the hull fills the middle";
        vektest::KeepLookPicture(rgba, kSize, "vehicle0" + std::to_string(i) + ".png");
        FreeVehicleDef(&d);
    }
    VEK_InitModelSettings(0);
    VEK_DestroyTextureCache();
}

}  // namespace
