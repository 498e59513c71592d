// The sky dome and the water surface drawn into a small target and read back.
#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "camera_state.h"
#include "day_lighting.h"
#include "frame_rate.h"
#include "island_fixture.h"
#include "screen_textures.h"
#include "shader_bank.h"
#include "sky_dome.h"
#include "terrain_grid.h"
#include "vek_model.h"
#include "vek_model_options.h"
#include "water_surface.h"
#include "weather_state.h"
#include "world_render_state.h"

namespace {

using islandtest::IslandGlTest;

class SkyWaterTest : public IslandGlTest {
protected:
    // The far water plane over a map of 100 x 100 cells of 250 m.
    static void MakeWaterPlane() {
        ASSERT_TRUE(gTerrain.Create(25000.0f, 25000.0f, 100, 100));
        LoadWaterTextures();
        CreateWaterBuffers();
        BuildWaterPlane();
    }
};

// Whether level-of-detail loading is on (a model list that failed leaves it
// on) does not change whether the sky dome counts as loaded.
TEST_F(SkyWaterTest, SkyDomeLoadsWithLevelOfDetailLoadingOnOrOff) {
    const uint8_t before = VEK_MODEL_OPTIONS.lodLoading;
    for (uint8_t lod : {0, 1}) {
        VEK_SetLodLoading(lod);
        EXPECT_TRUE(LoadSkyAssets()) << "level-of-detail loading " << (int)lod;
        EXPECT_GT(VEK_GetVertexCount(&gSkyModel), 0u);
        FreeSkyAssets();
    }
    VEK_SetLodLoading(before);
}

TEST_F(SkyWaterTest, SkyDomeFillsTheViewWithoutWritingDepth) {
    ASSERT_TRUE(LoadSkyAssets());
    ASSERT_GT(VEK_GetTriangleCount(&gSkyModel), 0u);
    for (uint32_t t : gSkyTextures) ASSERT_NE(t, 0u);
    gCloudiness = 0.0f;
    gDarkness = 0.0f;
    UpdateSkyShade();
    EXPECT_EQ(gSkyShade, 0.0f);
    BeginView(1, 0, 1, 0, 0, 0, 0, -30);  // looking 30 degrees up
    DrawSkyDome(0, 0, 0);
    SavePng("island_sky.png");
    const auto up = Pixel(kSize / 2, kSize - 4), level = Pixel(kSize / 2, 4);
    // Blue sky, no magenta left anywhere; bluer overhead than at the horizon.
    for (const auto& p : {up, level}) {
        EXPECT_GT(p[2], p[0]);
        EXPECT_FALSE(p[0] > 200 && p[1] < 50 && p[2] > 200);
    }
    EXPECT_GE(up[2] - up[0], level[2] - level[0]);
    EXPECT_EQ(Depth(kSize / 2, kSize / 2), 1.0f);
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);  // depth writes are back on

    // A triangle far beyond the dome's radius is still drawn over it.
    glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex3f(-9000, -9000, -15000);
    glVertex3f(9000, -9000, -15000);
    glVertex3f(0, 20000, -15000);
    glEnd();
    const auto red = Pixel(kSize / 2, kSize / 2);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[2], 50);

    // Night: the shade follows the darkness, and the sky darkens with it.
    gDarkness = 0.78f;
    UpdateSkyShade();
    EXPECT_FLOAT_EQ(gSkyShade, 0.78f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
    DrawSkyDome(0, 0, 0);
    const auto night = Pixel(kSize / 2, kSize - 4);
    EXPECT_LT(night[0] + night[1] + night[2], (up[0] + up[1] + up[2]) / 3);
    FreeSkyAssets();
}

TEST_F(SkyWaterTest, WaterGridCoversItsPatchAroundTheCamera) {
    LoadWaterTextures();
    ASSERT_NE(gWaterTextures.normal01, 0u);
    CreateWaterBuffers();
    gCamera = CameraState{500.0f, 300.0f, 500.0f, 0, 90, 0};
    ResetWaterGrid();
    gPaused = 0;
    gFrameFactor = 4.0f;  // one step due
    UpdateWaterSurface();
    ASSERT_EQ(gWaterSurface.meshVertexCount, 2516);
    // Straight down from 300 m: the 60-degree view spans about 346 m, the
    // mesh covers rows 2..35 (-180 .. +150 along x), columns 2..36 along z.
    BeginView(1, 0, 1, gCamera.x, gCamera.y, gCamera.z, 0, 90);
    DrawWaterGrid();
    SavePng("island_water_grid.png");
    const auto centre = Pixel(kSize / 2, kSize / 2);
    EXPECT_FALSE(centre[0] > 200 && centre[1] < 50 && centre[2] > 200) << "grid not drawn";
    EXPECT_LT(Depth(kSize / 2, kSize / 2), 1.0f);
    // Its far edge along +x (150 m) lies inside the view (173 m): the corner stays clear.
    const auto edge = Pixel(kSize - 1, kSize / 2);
    EXPECT_TRUE(edge[0] > 200 && edge[1] < 50 && edge[2] > 200);
    DeleteWaterBuffers();
}

TEST_F(SkyWaterTest, WaterGridReadsTheGroundNotItsOwnSurface) {
    // As in the frame: the grid is drawn into a target whose depth texture is
    // also the scene depth its program reads. With the sea's plane 2 m down
    // and nothing else below, the grid must come out as open water: the same
    // colour as when its program reads a copy of that depth, and its own depth
    // written afterwards.
    LoadWaterTextures();
    CreateWaterBuffers();
    gCamera = CameraState{500.0f, 30.0f, 500.0f, 0, 90, 0};
    ResetWaterGrid();
    gFrameFactor = 4.0f;
    UpdateWaterSurface();
    gFrameFactor = 1.0f;
    GLuint depth[2] = {}, colour = 0, fbo = 0;
    glGenTextures(2, depth);
    for (GLuint t : depth) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    }
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth[0], 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    glUseProgram(gWater3dProgram);
    glUniform2f(glGetUniformLocation(gWater3dProgram, "rozm"), (float)kSize, (float)kSize);
    glUseProgram(0);
    const uint32_t sceneDepth = gScreenDepthStencilTexture;
    const auto draw = [&](GLuint read) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double n = 0.05, f = 200000.0, t = n * 0.57735;
        glFrustum(-t, t, -t, t, n, f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(90, 1, 0, 0);
        glTranslatef(-gCamera.x, -gCamera.y, -gCamera.z);
        // The sea's plane: its depth only, 2 m down.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glBegin(GL_QUADS);
        glVertex3f(0, -2, 0);
        glVertex3f(0, -2, 1000);
        glVertex3f(1000, -2, 1000);
        glVertex3f(1000, -2, 0);
        glEnd();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindTexture(GL_TEXTURE_2D, depth[1]);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kSize, kSize);
        gScreenDepthStencilTexture = read;
        DrawWaterGrid();
        glDisable(GL_BLEND);
        return Pixel(kSize / 2, kSize / 2);
    };
    const auto copy = draw(depth[1]);
    const auto same = draw(depth[0]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(same[k], copy[k], 4) << k;
    // The grid's own depth (30 m down to the surface), not the plane's.
    const double n = 0.05, f = 200000.0;
    EXPECT_NEAR(Depth(kSize / 2, kSize / 2), (f + n) / (2 * (f - n)) - f * n / ((f - n) * 30.0) + 0.5, 2e-6);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    gScreenDepthStencilTexture = sceneDepth;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(2, depth);
    glDeleteTextures(1, &colour);
    DeleteWaterBuffers();
}

TEST_F(SkyWaterTest, WaterPlaneReachesFarBeyondTheMapAndItsDepthPassWritesDepth) {
    MakeWaterPlane();
    gFrameFactor = 1.0f;
    gFps = 60.0f;
    gPaused = 0;
    // Looking down at a point 100 km outside the map: still water.
    BeginView(1, 0, 1, -100000.0f, 500.0f, -100000.0f, 0, 90);
    glDepthMask(GL_FALSE);
    const float scroll0 = gWaterTextureScroll[0];
    DrawWaterPlane();
    glDepthMask(GL_TRUE);
    SavePng("island_water_plane.png");
    const auto p = Pixel(kSize / 2, kSize / 2);
    EXPECT_FALSE(p[0] > 200 && p[1] < 50 && p[2] > 200) << "plane not drawn";
    EXPECT_EQ(Depth(kSize / 2, kSize / 2), 1.0f);  // depth writes were off
    EXPECT_GT(gWaterTextureScroll[0], scroll0);
    const auto before = Pixel(kSize / 2, kSize / 2);
    DrawWaterPlaneDepth();
    const auto after = Pixel(kSize / 2, kSize / 2);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(after[k], before[k]) << "the depth pass keeps the water's colour";
    // Plane at -2 seen from 500 m: window depth of an eye distance of 502.
    const float n = 1.0f, f = 20000.0f, z = 502.0f;
    EXPECT_NEAR(Depth(kSize / 2, kSize / 2), (f + n) / (2 * (f - n)) - f * n / ((f - n) * z) + 0.5f, 1e-4f);
    // Paused: the texture scroll stands still.
    gPaused = 1;
    const float scroll1 = gWaterTextureScroll[0];
    DrawWaterPlane();
    EXPECT_EQ(gWaterTextureScroll[0], scroll1);
    gPaused = 0;
    DeleteWaterBuffers();
    gTerrain.Clear();
}

// As the frame draws the sea: its depth laid first (a little behind its own),
// the sky at the far plane only where nothing lies, then the plane's colour
// writing its depth. The picture and the depth are those of the sky first and
// the plane's colour and depth passes after it, and the sky shades only the
// pixels the sea leaves.
TEST_F(SkyWaterTest, SeaLaidBeforeTheSkyKeepsThePictureAndHidesTheSkyUnderIt) {
    MakeWaterPlane();
    ASSERT_TRUE(LoadSkyAssets());
    gCloudiness = 0.3f;
    gDarkness = 0.0f;
    UpdateSkyShade();
    gFps = 60.0f;
    gPaused = 1;  // the same waves in both pictures
    const auto skyAtFarPlane = [] {
        glDepthRange(1.0, 1.0);
        glDepthFunc(GL_LEQUAL);
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        DrawSkyDome(0, 300, 0);
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        glDeleteQueries(1, &query);
        glDepthFunc(GL_LESS);
        glDepthRange(0.0, 1.0);
        return samples;
    };
    struct Picture {
        std::vector<std::array<uint8_t, 4>> colour;
        std::vector<float> depth;
        GLuint skySamples;
    };
    const auto draw = [&](bool seaFirst) {
        // From 300 m up, looking 20 degrees down: sky above, sea below.
        BeginView(1, 0, 1, 0, 300, 0, 0, 20);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.001f);
        Picture p;
        if (seaFirst) {
            DrawWaterPlaneDepthFirst();
            p.skySamples = skyAtFarPlane();
            DrawWaterPlane();
        } else {
            p.skySamples = skyAtFarPlane();
            glDepthMask(GL_FALSE);
            DrawWaterPlane();
            glDepthMask(GL_TRUE);
            DrawWaterPlaneDepth();
        }
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                p.colour.push_back(Pixel(x, y));
                p.depth.push_back(Depth(x, y));
            }
        return p;
    };
    const Picture before = draw(false), after = draw(true);
    SavePng("island_sea_before_sky.png");
    GLuint open = 0;
    for (size_t i = 0; i < before.colour.size(); ++i) {
        ASSERT_EQ(after.colour[i], before.colour[i]) << "pixel " << i;
        ASSERT_NEAR(after.depth[i], before.depth[i], 1e-6f) << "pixel " << i;
        open += before.depth[i] == 1.0f;
    }
    ASSERT_GT(open, 0u);
    ASSERT_LT(open, (GLuint)(kSize * kSize));
    EXPECT_EQ(before.skySamples, (GLuint)(kSize * kSize));
    EXPECT_EQ(after.skySamples, open);
    gPaused = 0;
    FreeSkyAssets();
    DeleteWaterBuffers();
    gTerrain.Clear();
}

// The plane's texture scroll runs while this frame's rate is above 2, whatever
// the averaged frame factor says, and moves by that factor.
TEST_F(SkyWaterTest, WaterPlaneScrollsOnlyAboveTwoFramesASecond) {
    MakeWaterPlane();
    gPaused = 0;
    struct Case {
        float fps, frameFactor;
        bool scrolls;
    } cases[] = {{1.0f, 1.0f, false}, {2.0f, 1.0f, false}, {2.5f, 40.0f, true}, {60.0f, 60.0f, true}};
    for (const Case& c : cases) {
        gFps = c.fps;
        gFrameFactor = c.frameFactor;
        const float u = gWaterTextureScroll[0], v = gWaterTextureScroll[1];
        BeginView(1, 0, 1, 0.0f, 500.0f, 0.0f, 0, 90);
        DrawWaterPlane();
        EXPECT_NEAR(gWaterTextureScroll[0] - u, c.scrolls ? 0.00025f * c.frameFactor : 0.0f, 1e-6f) << c.fps;
        EXPECT_NEAR(gWaterTextureScroll[1] - v, c.scrolls ? -0.0003f * c.frameFactor : 0.0f, 1e-6f) << c.fps;
    }
    gFrameFactor = 1.0f;
    DeleteWaterBuffers();
    gTerrain.Clear();
}

}  // namespace

namespace {

// The whole target as RGBA rows.
std::vector<uint8_t> ReadTarget(int size) {
    std::vector<uint8_t> rgba((size_t)size * size * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// A perspective view of the given vertical angle (degrees) over a window.
void Perspective(float degrees, int width, int height, float projection[16], int32_t viewport[4]) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(degrees, (double)width / height, 1.0, 20000.0);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const int32_t v[4] = {0, 0, width, height};
    std::copy(v, v + 4, viewport);
}

}  // namespace

// Whether a view only magnifies the skies: the game's main view does, the
// reflection's reduced target (0.35 of the window) and a widened view do
// not, nor a view without perspective or without a picture.
TEST_F(SkyWaterTest, SkyViewsThatOnlyMagnifyTheSkies) {
    struct Case {
        const char* view;
        float degrees;
        int width, height, texels;
        bool magnified;
    };
    const Case cases[] = {{"the window at 60 degrees", 60.0f, 1280, 720, 256, true},
                          {"the reduced target", 60.0f, 448, 252, 256, false},
                          {"the window at 75 degrees", 75.0f, 1280, 720, 256, false},
                          {"a sky of twice the texels", 60.0f, 1280, 720, 512, false},
                          {"no sky picture", 60.0f, 1280, 720, 0, false}};
    for (const Case& c : cases) {
        float projection[16];
        int32_t viewport[4];
        Perspective(c.degrees, c.width, c.height, projection, viewport);
        EXPECT_EQ(SkyMagnifiedInView(projection, viewport, c.texels), c.magnified) << c.view;
    }
    float ortho[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    const int32_t window[4] = {0, 0, 1280, 720};
    EXPECT_FALSE(SkyMagnifiedInView(ortho, window, 256)) << "orthographic";
}

// In a view that only magnifies the skies the dome is drawn by the builds
// that read their top level by an explicit level, and they draw the same
// dome as the row's builds pixel for pixel: at the horizon, up to the zenith
// and down to the nadir, for a clear, a mixed and an overcast sky. The narrow
// view gives the small target the pixel size of the game's window.
TEST_F(SkyWaterTest, SkyTopLevelBuildsDrawTheSameDomeWhereTheViewOnlyMagnifies) {
    ASSERT_TRUE(LoadSkyAssets());
    ASSERT_GT(gSkyTexels, 0);
    const int32_t texels = gSkyTexels;
    gDarkness = 0.0f;
    UpdateSkyShade();
    struct View {
        float yaw, pitch;
    };
    const View views[] = {{0, 0}, {37, -20}, {200, -60}, {90, -89.5f}, {10, 30}, {300, 89.5f}};
    const BankVariant topBuilds[3] = {BANK_VARIANT_SkyClearTopLevel, BANK_VARIANT_SkyTopLevel,
                                      BANK_VARIANT_SkyOvercastTopLevel};
    const float weathers[3] = {0.0f, 0.5f, 1.0f};
    int distinct = 0;
    for (int w = 0; w < 3; ++w)
        for (const View& v : views) {
            SCOPED_TRACE(testing::Message() << "cloudiness " << weathers[w] << " yaw " << v.yaw << " pitch " << v.pitch);
            gCloudiness = weathers[w];
            std::vector<uint8_t> pictures[2];
            for (int top = 0; top < 2; ++top) {
                gSkyTexels = top ? texels : 0;
                BeginView(1, 0, 1, 0, 0, 0, v.yaw, v.pitch);
                glMatrixMode(GL_PROJECTION);
                glLoadIdentity();
                gluPerspective(5.6, 1.0, 1.0, 20000.0);
                glMatrixMode(GL_MODELVIEW);
                float projection[16];
                int32_t viewport[4];
                glGetFloatv(GL_PROJECTION_MATRIX, projection);
                glGetIntegerv(GL_VIEWPORT, viewport);
                ASSERT_EQ(SkyMagnifiedInView(projection, viewport, texels), true);
                DrawSkyDome(0, 0, 0);
                const uint32_t topProgram = BankVariantProgram(topBuilds[w]);
                ASSERT_NE(topProgram, 0u);
                EXPECT_EQ(gSkyProgram == topProgram, top == 1);
                pictures[top] = ReadTarget(kSize);
            }
            int differing = 0;
            for (size_t i = 0; i < pictures[0].size(); i += 4)
                differing += pictures[0][i] != pictures[1][i] || pictures[0][i + 1] != pictures[1][i + 1] ||
                             pictures[0][i + 2] != pictures[1][i + 2];
            EXPECT_EQ(differing, 0);
            for (size_t i = 4; i < pictures[0].size(); i += 4)
                if (pictures[0][i] != pictures[0][0] || pictures[0][i + 2] != pictures[0][2]) {
                    ++distinct;
                    break;
                }
        }
    EXPECT_GT(distinct, 9) << "most views show a sky that varies across them";
    gSkyTexels = texels;
    gCloudiness = 0.0f;
    FreeSkyAssets();
}
