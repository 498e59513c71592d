// The generated buoy through the real reader, its level of detail and its
// material textures, drawn lit in perspective as the game draws models.
#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gl_test_window.h"
#include "image_writers.h"
#include "test_util.h"
#include "vek_model.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

namespace {

const int kSize = 256;

void SaveWindow(const char* path) {
    std::vector<uint8_t> rgba((size_t)kSize * kSize * 4), top(rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < kSize; y++)
        std::memcpy(&top[(size_t)y * kSize * 4], &rgba[(size_t)(kSize - 1 - y) * kSize * 4], (size_t)kSize * 4);
    for (size_t i = 3; i < top.size(); i += 4) top[i] = 255;
    contentgen::WritePng(path, top.data(), kSize, kSize, false);
}

// The view start-up leaves for models: GL_FRONT culled, light 0 from above and behind the eye.
void SceneView(float distance) {
    glViewport(0, 0, kSize, kSize);
    glClearColor(0.45f, 0.62f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 1, 0.2, 200);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float sun[4] = {-0.4f, 0.8f, 0.6f, 0};
    const float ambient[4] = {0.5f, 0.5f, 0.5f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, sun);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    glShadeModel(GL_SMOOTH);
    gluLookAt(1.5, 1.4, distance, 0, 1.0, 0, 0, 1, 0);
}

}  // namespace

TEST(ModelContent, GeneratedBuoyLoadsAndDraws) {
    const std::string path = vektest::RunDir() + "/models/buoy.ms3d";
    if (!vektest::ReadBytes(path).size()) GTEST_SKIP() << "no generated content at " << path;
    vektest::GlTestWindow window(kSize, kSize);
    ASSERT_TRUE(window.ok() && window.glewReady());
    ASSERT_TRUE(VEK_CreateTextureCache());
    VEK_InitModelSettings(1);
    VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
    {
        VEK_Ms3d_model buoy;
        EXPECT_EQ(VEK_LoadModel(&buoy, path.c_str(), 0), 1);  // a LOD file was found
        ASSERT_EQ(buoy.geometryState, 2);
        ASSERT_EQ(VEK_GetModelLodCount(&buoy), 1);
        // Every material opaque, and one alpha-mapped.
        bool masked = false;
        for (int i = 0; i < buoy.materialCount; i++) {
            EXPECT_EQ(buoy.materials[i].transparency, 1.0f) << i;
            if (buoy.materials[i].textFlags & VEK_MATERIAL_MASK) {
                masked = true;
                EXPECT_NE(buoy.materials[i].textureNames[1], nullptr);
            }
        }
        EXPECT_TRUE(masked);

        VEK_LoadModelTextures(&buoy);
        for (int i = 0; i < buoy.materialCount; i++) EXPECT_NE(buoy.materials[i].textures[0], 0u) << i;
        EXPECT_NE(VEK_GetModelLod(&buoy, 0)->materials[0].textures[0], 0u);

        SceneView(6.5f);
        VEK_DrawModel(&buoy);
        SaveWindow("buoy.png");
        // The hull, in the middle of the picture, is painted red or white, lit.
        auto hull = window.ReadPixel(kSize / 2, kSize / 2 - 30);
        EXPECT_GT(hull[0], 120);
        EXPECT_GT(hull[0], hull[2]);
        // The pennant's cut-out corner shows the sky, its body the yellow paint.
        int yellow = 0, sky = 0;
        for (int y = kSize / 2; y < kSize; y += 2)
            for (int x = kSize / 2; x < kSize; x += 2) {
                auto p = window.ReadPixel(x, y);
                if (p[0] > 150 && p[1] > 120 && p[2] < 90) yellow++;
                if (p[2] > 150 && p[0] < 140) sky++;
            }
        EXPECT_GT(yellow, 20);
        EXPECT_GT(sky, 100);

        // Far away the LOD draws; its few sides still give the same paint.
        SceneView(30.0f);
        VEK_DrawModelLod(&buoy, 1);
        auto far = window.ReadPixel(kSize / 2, kSize / 2 - 4);
        EXPECT_GT(far[0], 120);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        VEK_ReleaseModel(&buoy, 0);
    }
    EXPECT_EQ(VEK_TEXTURE_OPTIONS.cache->size(), 0u);
    VEK_DestroyTextureCache();
    VEK_InitModelSettings(0);
}
