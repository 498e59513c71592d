// Fog, clouds, rain, birds and leaves drawn with the bank's programs and the
// generated textures on the software renderer, read back. With
// VEK_ATMOSPHERE_PICTURES set to a folder each check also saves what it drew
// there as a PNG.
#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "atmosphere.h"
#include "atmosphere_fixture.h"
#include "birds.h"
#include "camera_state.h"
#include "clouds.h"
#include "contentgen.h"
#include "day_lighting.h"
#include "falling_leaves.h"
#include "fog_banks.h"
#include "gl_test_window.h"
#include "image_writers.h"
#include "log.h"
#include "map_description.h"
#include "rain.h"
#include "screen_textures.h"
#include "settings.h"
#include "world_programs.h"
#include "start_textures.h"
#include "terrain_grid.h"
#include "test_util.h"
#include "vek_image.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"
#include "weather_state.h"
#include "wind.h"

using namespace atmotest;

namespace {

const int kSize = 64;

class AtmospherePixels : public AtmosphereTest {
protected:
    static void SetUpTestSuite()
    {
        sUserDir.reset(new vektest::TempDir());
        gUserFolder = sUserDir->path();
        vektest::MakeDirs(sUserDir->file("RFL"));
        sContent.reset(new vektest::TempDir());
        ASSERT_TRUE(contentgen::RunSteps(sContent->path(), {"atmosphere"}));
        char cwd[4096];
        sOldDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
        sWindow.reset(new vektest::GlTestWindow(kSize, kSize));
        if (!sWindow->ok() || !sWindow->glewReady())
            return;
        // The bank reads "shader/" from the repository, the textures come
        // from the generated content, both as the game finds them.
        ASSERT_EQ(chdir(vektest::SourceDir().c_str()), 0);
        gScreenWidth = gScreenHeight = kSize;  // the soft edges look the scene depth up by screen position
        LoadAllShaders();
        ASSERT_EQ(chdir(sContent->path().c_str()), 0);
        ASSERT_TRUE(VEK_CreateTextureCache());
        VEK_SetImageInvertAlpha(true);
        VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
        VEK_SetTextureFilters(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
        VEK_SetTextureWrap(GL_REPEAT);
        LoadAtmosphereTextures();
        ASSERT_EQ(chdir(sOldDir.c_str()), 0);
        CreateAtmosphereBuffers();
        // The scene behind is far away everywhere.
        std::vector<float> far((size_t)kSize * kSize, 1.0f);
        glGenTextures(1, &gScreenDepthStencilTexture);
        glBindTexture(GL_TEXTURE_2D, gScreenDepthStencilTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     far.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    static void TearDownTestSuite()
    {
        if (sWindow && sWindow->ok() && sWindow->glewReady()) {
            glDeleteTextures(1, &gScreenDepthStencilTexture);
            gScreenDepthStencilTexture = 0;
            DeleteAtmosphereBuffers();
            FreeAllShaders();
            VEK_DestroyTextureCache();
        }
        VEK_SetImageInvertAlpha(false);
        sWindow.reset();
        sContent.reset();
        sUserDir.reset();
        gUserFolder.clear();
    }
    void SetUp() override
    {
        AtmosphereTest::SetUp();
        ASSERT_TRUE(sWindow && sWindow->ok() && sWindow->glewReady());
        gDarkness = 0.0f;
        gLightPosition[0] = 0.0f;
        gLightPosition[1] = 20000.0f;
        gLightPosition[2] = 0.0f;
        UpdateFogShaderParams();
    }
    // The eye at the origin looking along -z (heading 0), a 60 degree view.
    static void View(float nearPlane, float farPlane, float clear)
    {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, 1.0, nearPlane, farPlane);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(clear, clear, clear, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glCullFace(GL_FRONT);  // as the game sets it at start-up
        glEnable(GL_CULL_FACE);
        glColor4f(1, 1, 1, 1);
    }
    // Pixels whose grey level moved more than 'by' from the clear value.
    static int Changed(float clear, int by)
    {
        std::vector<uint8_t> rgba((size_t)kSize * kSize * 4);
        glFinish();
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        const int c = (int)(clear * 255 + 0.5f);
        int n = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            n += std::abs((rgba[i] + rgba[i + 1] + rgba[i + 2]) / 3 - c) > by;
        return n;
    }
    static int Grey(int x, int y)
    {
        const std::array<uint8_t, 4> p = sWindow->ReadPixel(x, y);
        return (p[0] + p[1] + p[2]) / 3;
    }
    static void Picture(const char* name)
    {
        const char* folder = getenv("VEK_ATMOSPHERE_PICTURES");
        if (!folder)
            return;
        std::vector<uint8_t> rgba((size_t)kSize * kSize * 4), rows(rgba.size());
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (int y = 0; y < kSize; y++)
            std::copy(&rgba[(size_t)(kSize - 1 - y) * kSize * 4], &rgba[(size_t)(kSize - y) * kSize * 4],
                      &rows[(size_t)y * kSize * 4]);
        contentgen::WritePng(std::string(folder) + "/" + name + ".png", rows.data(), kSize, kSize, false);
    }
    static void CheckGl() { EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR); }

    static inline std::unique_ptr<vektest::GlTestWindow> sWindow;
    static inline std::unique_ptr<vektest::TempDir> sUserDir;
    static inline std::unique_ptr<vektest::TempDir> sContent;
    static inline std::string sOldDir;
};

TEST_F(AtmospherePixels, GeneratedTexturesLoad) {
    for (int i : {TEXTURE_ID_LEAFS, TEXTURE_ID_CLOUDS, TEXTURE_ID_RAIN, TEXTURE_ID_FOG, TEXTURE_ID_BIRD,
                  TEXTURE_ID_SNOW, TEXTURE_ID_CLOUD_SHADOWS})
        EXPECT_NE(gTextureIds[i], 0u) << i;
}

TEST_F(AtmospherePixels, CloudsDrawLitAndDarkInTheRaysPass) {
    // Three puffs of one group 3000 ahead, in the sky at 1500, the eye level with them.
    for (CloudPuff& p : gClouds)
        p = CloudPuff{1e6f, 0, 1e6f, 0, 0, 0, 10, 0, 0.25f, 0, 0, 0};
    for (int i = 0; i < 3; i++)
        gClouds[i] = CloudPuff{0, 1500, -3000, (float)(i - 1) * 400, 0, 0, 900, i * 0.25f, i * 0.25f + 0.25f, 0, 0, 0};
    gCamera.y = 1500;
    CullAndSortClouds();
    ASSERT_EQ(gVisibleClouds.count, 3);
    BuildCloudBuffers();
    BuildCloudBuffers();  // the streams carry the angles of the build before
    ASSERT_EQ(gCloudBuffers.vertexCount, 12);

    View(1, 100000, 0.3f);
    glTranslatef(0, -1500, 0);
    DrawClouds(0);
    CheckGl();
    Picture("clouds");
    EXPECT_GT(Grey(32, 32), 150);
    EXPECT_GT(Changed(0.3f, 40), 300);

    View(1, 100000, 0.3f);
    glTranslatef(0, -1500, 0);
    DrawClouds(1);  // the light-ray mask: clouds hide the sky
    CheckGl();
    EXPECT_LT(Grey(32, 32), 30);

    // Nothing visible: nothing drawn.
    gVisibleClouds.count = 0;
    BuildCloudBuffers();
    View(1, 100000, 0.3f);
    DrawClouds(0);
    EXPECT_EQ(Changed(0.3f, 2), 0);
}

TEST_F(AtmospherePixels, CloudsStayOffTheGroundAndOutOfTheEye) {
    // One puff 3000 ahead. Down at 50 over the island it would stand as a
    // grey curtain on the coast: it is not drawn. Around the eye (200 ahead,
    // 900 across) it thins away where the eye looks.
    struct Case {
        float height, ahead;
    };
    for (const Case& c : {Case{50, -3000}, Case{1500, -200}}) {
        SCOPED_TRACE(c.height);
        for (CloudPuff& p : gClouds)
            p = CloudPuff{1e6f, 0, 1e6f, 0, 0, 0, 10, 0, 0.25f, 0, 0, 0};
        gClouds[0] = CloudPuff{0, c.height, c.ahead, 0, 0, 0, 900, 0, 0.25f, 0, 0, 0};
        gCamera.y = c.height;
        CullAndSortClouds();
        BuildCloudBuffers();
        BuildCloudBuffers();
        View(1, 100000, 0.3f);
        glTranslatef(0, -c.height, 0);
        DrawClouds(0);
        EXPECT_LE(std::abs(Grey(32, 32) - 77), 2);
    }
}

TEST_F(AtmospherePixels, FogSettlesInTheValleysAndFadesIntoTheGround) {
    for (FogPuff& f : gFogPuffs)
        f = FogPuff{0, 0, 0, 1e6f, 0, 1e6f, 10, 0, 0.25f, 0, 0, 0, 0, 0.001f};
    // The scene behind the mist at an eye distance: its window depth in the
    // depth texture the fog reads (near 1, far 100000 as in View).
    const auto sceneAt = [](double distance) {
        const double n = 1.0, f = 100000.0;
        const float d = distance <= 0 ? 1.0f : (float)((f + n) / (2 * (f - n)) - f * n / ((f - n) * distance) + 0.5);
        std::vector<float> depth((size_t)kSize * kSize, d);
        glBindTexture(GL_TEXTURE_2D, gScreenDepthStencilTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    // One puff 1500 ahead on ground at the given height; the eye 60 above that ground.
    const auto mist = [&](float ground, double scene) {
        gFogPuffs[0] = FogPuff{0, ground, 0, 0, 0, -1500, 440, 0, 0.25f, 0, 0, 0, 0, 0.002f};
        gCamera.y = ground + 60;
        CullFogPuffs();
        UpdateFogPuffs();
        UpdateFogPuffs();
        sceneAt(scene);
        View(1, 100000, 0.2f);
        glTranslatef(0, -gCamera.y, 0);
        DrawFog();
        CheckGl();
        return Grey(32, 32) - 51;  // above the clear grey
    };
    // Lowland with nothing close behind: a thin, light mist, not a wall.
    const int open = mist(100, 0);
    Picture("fog");
    EXPECT_GT(open, 15);
    EXPECT_LT(open, 120);
    EXPECT_GT(Changed(0.2f, 10), 100);
    // None over the sea or the shore, none on the high tops.
    for (float ground : {-5.0f, 900.0f}) {
        SCOPED_TRACE(ground);
        EXPECT_LE(mist(ground, 0), 1);
    }
    // Ground 20 behind the mist: it has nearly faded into it; 400 behind: whole.
    EXPECT_LT(mist(100, 1520), open / 4);
    EXPECT_GE(mist(100, 1900), open - 2);
    sceneAt(0);
    // Seen from 1500 straight above, the same bank is a thin veil.
    gFogPuffs[0] = FogPuff{0, 100, 0, 0, 0, 0, 440, 0, 0.25f, 0, 0, 0, 0, 0.002f};
    gCamera.y = 1600;
    gCamera.pitch = 90;
    CullFogPuffs();
    UpdateFogPuffs();
    UpdateFogPuffs();
    View(1, 100000, 0.2f);
    glRotatef(90, 1, 0, 0);
    glTranslatef(0, -1600, 0);
    DrawFog();
    const int above = Grey(32, 32) - 51;
    EXPECT_GT(above, 0);
    EXPECT_LT(above, open * 0.6);
}

// The puffs the buffers leave out are the ones the programs would draw as
// nothing: their quads, put in the streams by hand, leave the view as it was,
// while the same puff a little inside the bounds shows.
TEST_F(AtmospherePixels, PuffsLeftOutOfTheBuffersWouldDrawNothing) {
    // A mist puff 1500 ahead, its ground height patched into the streams.
    for (FogPuff& f : gFogPuffs)
        f = FogPuff{0, 0, 0, 1e6f, 0, 1e6f, 10, 0, 0.25f, 0, 0, 0, 0, 0.001f};
    for (float ground : {kFogLowestShowingGround, kFogHighestShowingGround, 100.0f}) {
        SCOPED_TRACE(ground);
        gFogPuffs[0] = FogPuff{0, 100, 0, 0, 0, -1500, 440, 0, 0.25f, 0, 0, 0, 0, 0.002f};
        gCamera.y = ground + 60;
        CullFogPuffs();
        UpdateFogPuffs();
        UpdateFogPuffs();
        ASSERT_EQ(gFogBuffers.vertexCount, 4);
        for (int v = 0; v < 4; v++)
            gFogBuffers.b[v * 4 + 3] = ground;
        UploadStream(gFogBuffers.buffers[1], gFogBuffers.b.data(), gFogBuffers.b.size());
        View(1, 100000, 0.2f);
        glTranslatef(0, -gCamera.y, 0);
        DrawFog();
        if (ground == 100.0f)
            EXPECT_GT(Changed(0.2f, 10), 100);
        else
            EXPECT_EQ(Changed(0.2f, 1), 0);
        EXPECT_EQ(FogPuffShows(FogPuff{0, ground, 0, 0, 0, 0, 440, 0, 0.25f, 0, 0, 0, 0, 0}), ground == 100.0f);
    }
    // A cloud puff 3000 ahead whose middle sits at the lowest height shown or a little over it.
    for (CloudPuff& p : gClouds)
        p = CloudPuff{1e6f, 0, 1e6f, 0, 0, 0, 10, 0, 0.25f, 0, 0, 0};
    for (float base : {kCloudLowestShowingBase, 700.0f}) {
        SCOPED_TRACE(base);
        gClouds[0] = CloudPuff{0, 1000, -3000, 0, 0, 0, 900, 0, 0.25f, 0, 0, 0};
        gCamera.y = base;
        CullAndSortClouds();
        BuildCloudBuffers();
        BuildCloudBuffers();
        ASSERT_EQ(gCloudBuffers.vertexCount, 4);
        for (int v = 0; v < 4; v++)
            gCloudBuffers.b[v * 4 + 3] = base;
        UploadStream(gCloudBuffers.buffers[1], gCloudBuffers.b.data(), gCloudBuffers.b.size());
        View(1, 100000, 0.3f);
        glTranslatef(0, -base, 0);
        DrawClouds(0);
        if (base == kCloudLowestShowingBase)
            EXPECT_EQ(Changed(0.3f, 1), 0);
        else
            EXPECT_GT(Changed(0.3f, 10), 100);
    }
    CheckGl();
}

TEST_F(AtmospherePixels, RainSheetsAndSnowDraw) {
    gRainAmount = 1.0f;
    for (RainDrop& d : gRainDrops)
        d = RainDrop{1e6f, 1e6f, 0, 0};
    gRainDrops[0] = RainDrop{0, -300, 0, 0};
    gRainDrops[1] = RainDrop{60, -500, 0, 0};
    gCamera.y = 10;
    CullRainDrops();
    BuildRainBuffers();
    ASSERT_EQ(gRainBuffers.vertexCount, 8);
    struct Case {
        int32_t mode;
        const char* picture;
    };
    for (const Case& c : {Case{0, "rain"}, Case{1, "snow"}}) {
        gWeatherMode = c.mode;
        View(1, 100000, 0.1f);
        glTranslatef(0, -10, 0);
        DrawRain();
        CheckGl();
        Picture(c.picture);
        EXPECT_GT(Changed(0.1f, 25), 40) << c.picture;
    }
}

TEST_F(AtmospherePixels, BirdsFlapAsOneBatch) {
    MakeTerrain(40, 40, 25, 0);
    PlaceBirds();
    // Two birds under an eye that looks straight down from 10 above them.
    gBirds[0] = Bird{-3, 0, 0, 0, 0, 90, 90, 0, 0.45f, 1, 200, 2, 0};
    gBirds[1000] = Bird{3, 0, 0, 3, 0, 0, 0, 0, 1.2f, 3, 20, 2, 1};
    for (int i = 1; i < BIRD_COUNT; i++)
        if (i != 1000)
            gBirds[i].y = 1e6f;
    gPaused = 1;  // the update is the game loop's choice; the batch is what matters
    ScriptRandom(std::vector<int32_t>(BIRD_COUNT, 1));
    UpdateBirds();
    ASSERT_EQ(gBirdBuffers.vertexCount, 16000);
    View(1, 100000, 0.35f);
    glRotatef(90, 1, 0, 0);
    glTranslatef(0, -10, 0);
    DrawBirds();
    CheckGl();
    Picture("birds");
    // The gull on the left is paler than the grey sky, the dark bird on the right darker.
    std::vector<uint8_t> rgba((size_t)kSize * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const int sky = (int)(0.35f * 255 + 0.5f);
    int pale = 0, dark = 0;
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++) {
            const uint8_t* p = &rgba[((size_t)y * kSize + x) * 4];
            const int g = (p[0] + p[1] + p[2]) / 3;
            if (x < kSize / 2)
                pale += g > sky + 15;
            else
                dark += g < sky - 40;
        }
    EXPECT_GT(pale, 15);
    EXPECT_GT(dark, 15);
}

TEST_F(AtmospherePixels, LeavesDrawOnlyWhileAlive) {
    MakeTerrain(40, 40, 10, -100);  // no forest: nothing spawns
    for (FallingLeaf& l : gFallingLeaves)
        l = FallingLeaf{};
    View(0.01f, 1000, 0.5f);
    DrawFallingLeaves();
    EXPECT_EQ(gLeafVertexCount, 0);
    EXPECT_EQ(Changed(0.5f, 2), 0);

    for (int i = 0; i < 4; i++)
        gFallingLeaves[i] = FallingLeaf{(i - 1.5f) * 0.22f, 0, -0.6f, 20.0f * i, 15, 1, i * 0.25f, 20, 20};
    View(0.01f, 1000, 0.5f);
    DrawFallingLeaves();
    CheckGl();
    Picture("leaves");
    EXPECT_EQ(gLeafVertexCount, 16);
    EXPECT_GT(Changed(0.5f, 30), 200);
}

}  // namespace
