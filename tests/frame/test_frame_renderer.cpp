// The whole frame over a small island: the profiler's laps over a table of
// configurations, the calls into the parts still to come, and the picture
// that reaches the window (sky above, sea and ground below), read back.
#include <GL/glew.h>
#include <GL/glu.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "atmosphere.h"
#include "atmosphere_common.h"
#include "camera_state.h"
#include "contentgen.h"
#include "day_lighting.h"
#include "demo_flight.h"
#include "frame_renderer.h"
#include "frame_seams.h"
#include "heli_draw.h"
#include "nearest_vehicle.h"
#include "active_vehicle.h"
#include "asset_lists.h"
#include "buoys.h"
#include "effect_textures.h"
#include "flare_groups.h"
#include "searchlight_cone.h"
#include "screen_fade.h"
#include "screen_overlays.h"
#include "vehicle_level.h"
#include "vehicle_physics.h"
#include "vek_physics.h"
#include "vek_glutil.h"
#include "level_loader.h"
#include "vek_physics_body.h"
#include "vek_physic_object.h"
#include "fast_math.h"
#include "world_programs.h"
#include "game_hooks.h"
#include "building_draw.h"
#include "building_models.h"
#include "buildings.h"
#include "placed_buildings.h"
#include "gl_test_window.h"
#include "image_writers.h"
#include "island_draw_start.h"
#include "log.h"
#include "post_processing.h"
#include "profiler.h"
#include "quad_draw.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "shader_bank.h"
#include "startup.h"
#include "shadow_cascade_config.h"
#include "sky_dome.h"
#include "terrain_draw.h"
#include "terrain_grid.h"
#include "test_util.h"
#include "trees.h"
#include "vegetation.h"
#include "vek_image.h"
#include "vek_model.h"
#include "vek_model_options.h"
#include "vek_shadow_cascades.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"
#include "water_surface.h"
#include "weather_state.h"
#include "world_effects.h"
#include "world_render_state.h"
#include "flat_island.h"

namespace {

const int kSize = 64;

// The calls the frame makes into parts still to come, by name, in order.
std::vector<std::string> gCalls;
bool gCockpit = false;

#define RECORD(name) [](auto...) { gCalls.push_back(name); }

void InstallRecordingSeams()
{
    FrameRendererSeams& s = gFrameRendererSeams;
    s.drawShips = RECORD("ships");
    s.drawActors = RECORD("actors");
    s.drawVehicles = RECORD("vehicles");
    s.drawNearestVehicle = RECORD("nearest");
    s.drawCars = RECORD("cars");
    s.drawVehiclesRaysPass = RECORD("vehicles geometry");
    s.drawCarsRaysPass = RECORD("cars geometry");
    s.drawShipsRaysPass = RECORD("ships geometry");
    s.drawActorsGeometry = RECORD("actors geometry");
    s.drawWaterDecals = RECORD("decals");
    s.drawBuoys = RECORD("buoys");
    s.updateBurningGround = RECORD("burning ground");
    s.findNearestVehicle = RECORD("find nearest");
    s.projectFireLights = RECORD("fire lights");
    s.projectPlacedObjectLights = RECORD("object lights");
    s.drawSearchlightCone = RECORD("searchlight");
    s.drawMissionMarkers = RECORD("markers");
    s.drawRescueHud = RECORD("rescue hud");
    s.screenTextsAndGameSteps = RECORD("screen texts");
    s.drawScreenFade = RECORD("fade");
    s.cockpitView = [] { return gCockpit; };
}

class FrameRendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sRunDir.reset(new vektest::TempDir());
        const std::string root = sRunDir->path();
        ASSERT_TRUE(contentgen::RunSteps(root, {"surfaces", "atmosphere", "helicopters", "models", "effects"}));
        std::error_code ec;
        std::filesystem::copy(std::string(VEK_SOURCE_DIR) + "/shader", root + "/shader", ec);
        ASSERT_FALSE(ec) << ec.message();
        vektest::MakeDirs(root + "/user/RFL");
        gUserFolder = root + "/user";
        char cwd[4096];
        sOldDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
        ASSERT_EQ(chdir(root.c_str()), 0);
        sWindow.reset(new vektest::GlTestWindow(kSize, kSize));
        ASSERT_TRUE(sWindow->ok() && sWindow->glewReady());
        VEK_SetImageInvertAlpha(true);
        VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME] = 1;
        ASSERT_TRUE(VEK_CreateTextureCache());
        // Start-up as the program does it, at 64 x 64.
        gScreenWidth = kSize;
        gScreenHeight = kSize;
        InitGLState(kSize, kSize);
        glCullFace(GL_FRONT);  // as the program's start-up leaves it
        glEnable(GL_CULL_FACE);
        LoadAllShaders();
        gFboSupported = 1;
        StartWorldRendering();
        ASSERT_TRUE(gTerrain.Create(25000.0f, 25000.0f, 100, 100));
        BuildWaterPlane();
        ASSERT_TRUE(MakeFlatIsland("gfx/island.ms3d", 250.0f, -600.0f, &sIsland));
        gTerrainDrawSet = TerrainDrawSet{&sIsland, nullptr, nullptr, nullptr, nullptr, 0};
        InitProfilerClock();
    }

    static void TearDownTestSuite()
    {
        if (sWindow && sWindow->ok() && sWindow->glewReady()) {
            gTerrainDrawSet = TerrainDrawSet{};
            VEK_FreeModel(&sIsland);
            gTerrain.Clear();
            StopWorldRendering();
            FreeAllShaders();
            VEK_DestroyTextureCache();
        }
        sWindow.reset();
        EXPECT_EQ(chdir(sOldDir.c_str()), 0);
        sRunDir.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(sWindow && sWindow->ok() && sWindow->glewReady());
        gApplyCameraViewSeam = ApplyCameraStateView;
        gCamera = CameraState{0, 120, 0, 0, 12, 0};
        gDarkness = 0.0f;
        gCloudiness = 0.2f;
        gRainAmount = 0.0f;
        gPaused = 0;
        gFrameFactor = 1.0f;
        gLightPosition[0] = 20000, gLightPosition[1] = 30000, gLightPosition[2] = -40000, gLightPosition[3] = 1;
        gGraphicsLevel = 2;
        gShadowsEnabled = 1;
        gFboSupported = 1;
        gCockpit = false;
        UpdateSkyShade();
        gCalls.clear();
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    void TearDown() override
    {
        gFrameRendererSeams = FrameRendererSeams{};
        gApplyCameraViewSeam = nullptr;
        gFboSupported = 1;
        glUseProgram(0);
        glActiveTexture(GL_TEXTURE0);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }

    static std::vector<std::string> Frame()
    {
        BeginProfilerFrame();
        RenderFrame();
        std::vector<std::string> laps;
        for (int32_t i = 0; i < gProfilerSectionCount; ++i)
            laps.push_back(gProfilerEntries[i].name);
        return laps;
    }

    static std::array<uint8_t, 4> WindowPixel(int x, int y)
    {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        std::array<uint8_t, 4> p{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    }

    // The frame's view of the camera on the GL stack, as the passes see it.
    static void FrameView()
    {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, 1.0, 0.05, 200000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        ApplyCameraStateView();
        VEK_ExtractFrustum(&gFrustum);
    }
    // Window position of a world point through the current matrices.
    static std::array<int, 2> ProjectToWindow(float x, float y, float z)
    {
        GLdouble mv[16], pr[16], wx, wy, wz;
        const GLint vp[4] = {0, 0, kSize, kSize};
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        gluProject(x, y, z, mv, pr, vp, &wx, &wy, &wz);
        return {(int)wx, (int)wy};
    }

    static void SaveWindowPng(const std::string& name)
    {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        std::vector<uint8_t> px(kSize * kSize * 4), flipped(px.size());
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        for (int y = 0; y < kSize; ++y)
            std::copy(px.begin() + (kSize - 1 - y) * kSize * 4, px.begin() + (kSize - y) * kSize * 4,
                      flipped.begin() + y * kSize * 4);
        for (size_t i = 3; i < flipped.size(); i += 4)
            flipped[i] = 255;
        contentgen::WritePng(sOldDir + "/" + name, flipped.data(), kSize, kSize, false);
    }

    static inline std::unique_ptr<vektest::TempDir> sRunDir;
    static inline std::unique_ptr<vektest::GlTestWindow> sWindow;
    static inline std::string sOldDir;
    static inline VEK_Ms3d_model sIsland;
};

const std::vector<std::string> kOutsideLaps = {
    "shadows: ",          "rays: ",      "ssao: ",       "reflections: ",     "water reflection: ",
    "water refraction: ", "terrain render: ", "keys: ", "birds: ",           "update water particle: ",
    "sun flare: ",        "grass: ",     "clouds: ",     "motion blur: ",     "heli: ",
    "flares: ",           "max rotors: ", "outside: ",   "searchlight: ",     "inside: ",
    "flares whatever: ",  "main render: ", "postprocess: ", "ending stuff: "};

std::vector<std::string> CockpitLaps()
{
    std::vector<std::string> laps;
    for (const std::string& l : kOutsideLaps)
        if (l != "grass: " && l != "clouds: " && l != "motion blur: " && l != "heli: " && l != "flares: " &&
            l != "max rotors: ")
            laps.push_back(l);
    return laps;
}

TEST_F(FrameRendererTest, EverySectionEndsWithItsLapInOrderWhateverTheSettings)
{
    struct Case {
        const char* name;
        int32_t graphicsLevel;
        uint8_t shadows, framebuffers;
        bool cockpit;
        float rain;
        float strength;  // the shadow strength the frame hands to the shaded draws
    };
    const Case cases[] = {
        {"level 0", 0, 1, 1, false, 0.0f, 0.4f},
        {"level 1", 1, 1, 1, false, 0.0f, 0.4f},
        {"level 2 in the rain", 2, 1, 1, false, 0.5f, 0.4f},
        {"shadows off", 2, 0, 1, false, 0.0f, 0.0f},
        {"no framebuffers", 2, 1, 0, false, 0.0f, 0.0f},
        {"cockpit", 2, 1, 1, true, 0.0f, 0.4f},
    };
    InstallRecordingSeams();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gGraphicsLevel = c.graphicsLevel;
        gShadowsEnabled = c.shadows;
        gFboSupported = c.framebuffers;
        gCockpit = c.cockpit;
        gRainAmount = c.rain;
        EXPECT_EQ(Frame(), c.cockpit ? CockpitLaps() : kOutsideLaps);
        EXPECT_EQ(gShadowCascadeConfig.strength, c.strength);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        GLint fbo = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fbo);
        EXPECT_EQ(fbo, 0) << "the frame ends drawing into the window";
    }
}

TEST_F(FrameRendererTest, CallsIntoLaterPartsKeepTheirPlaceInsideAndOutside)
{
    InstallRecordingSeams();
    const std::vector<std::string> mirrored = {"ships", "actors", "vehicles", "nearest"};
    std::vector<std::string> common = {"vehicles geometry", "cars geometry", "ships geometry", "actors geometry"};
    common.insert(common.end(), mirrored.begin(), mirrored.end());  // water reflection
    common.insert(common.end(), mirrored.begin(), mirrored.end());  // water refraction
    for (const char* s : {"ships", "decals", "actors", "buoys", "burning ground"})
        common.push_back(s);

    std::vector<std::string> outside = common;
    for (const char* s : {"find nearest", "cars", "vehicles", "nearest", "fire lights", "object lights",
                          "searchlight", "rescue hud", "markers", "screen texts", "fade"})
        outside.push_back(s);
    // In the cockpit the vehicles come after the lights, the depth is cleared
    // before the nearest one, and the mission markers are drawn twice.
    std::vector<std::string> cockpit = common;
    for (const char* s : {"searchlight", "object lights", "markers", "cars", "vehicles", "nearest", "rescue hud",
                          "markers", "screen texts", "fade"})
        cockpit.push_back(s);

    gCockpit = false;
    Frame();
    EXPECT_EQ(gCalls, outside);
    gCalls.clear();
    gCockpit = true;
    Frame();
    EXPECT_EQ(gCalls, cockpit);
}

// A mark painted into the scene colour after post-processing (where the
// screen texts go) must reach the window: the picture is the scene colour.
void PaintRedCorner()
{
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 0, 0, 1);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(0, 8);
    glVertex2f(8, 8);
    glVertex2f(8, 0);
    glEnd();
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
}

TEST_F(FrameRendererTest, SkyAboveAndSeaBelowReachTheWindowFromTheSceneColour)
{
    gFrameRendererSeams.screenTextsAndGameSteps = PaintRedCorner;
    struct Case {
        const char* name;
        int32_t graphicsLevel;
        uint8_t framebuffers;
    };
    for (const Case& c : {Case{"level 2", 2, 1}, Case{"level 0", 0, 1}, Case{"no framebuffers", 2, 0}}) {
        SCOPED_TRACE(c.name);
        gGraphicsLevel = c.graphicsLevel;
        gFboSupported = c.framebuffers;
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Frame();
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        SaveWindowPng(std::string("frame_") + (c.framebuffers ? "" : "direct_") +
                      std::to_string(c.graphicsLevel) + ".png");
        const auto sky = WindowPixel(kSize / 2, kSize - 3);
        const auto sea = WindowPixel(kSize - 4, 12);
        const auto land = WindowPixel(kSize / 2, kSize / 2 - 6);
        EXPECT_GT(sky[2], sky[0]) << "the sky is blue";
        EXPECT_GT(sky[0] + sky[1] + sky[2], 200) << "and bright";
        EXPECT_GT(sea[2], sea[0]) << "the sea is blue";
        EXPECT_GT(sea[0] + sea[1] + sea[2], 60) << "the sea is not grey";
        EXPECT_NE(land, sea) << "the island stands in the sea";
        const auto corner = WindowPixel(3, 3);
        if (c.framebuffers) {
            EXPECT_GT(corner[0], 200);
            EXPECT_LT(corner[1] + corner[2], 60) << "the window shows the scene colour target";
            // The scene colour target holds the same picture.
            GLuint fbo = 0;
            glGenFramebuffersEXT(1, &fbo);
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gScreenTexture5,
                                      0);
            std::array<uint8_t, 4> scene{};
            glReadPixels(kSize / 2, kSize - 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, scene.data());
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            glDeleteFramebuffersEXT(1, &fbo);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(scene[k], sky[k], 2);
        }
    }
}

// The frame is not cleared into the window first: the window must still end
// with the whole frame, whatever it held before (colour and depth alike),
// at every level.
TEST_F(FrameRendererTest, WindowHoldsTheWholeFrameWhateverItHeldBefore)
{
    for (int32_t level : {2, 0}) {
        SCOPED_TRACE(level);
        gGraphicsLevel = level;
        Frame();  // the previous frame's depth and view, which the next frame reads
        Frame();
        std::vector<uint8_t> pictures[2];
        for (int junk = 0; junk < 2; ++junk) {
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            // First as a clear before the frame would leave it, then junk.
            glClearColor(1, junk ? 0 : 1, 1, 1);
            glClearDepth(junk ? 0.0 : 1.0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glClearColor(1, 1, 1, 1);
            glClearDepth(1.0);
            Frame();
            ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            pictures[junk].resize(kSize * kSize * 4);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pictures[junk].data());
        }
        int magenta = 0;
        for (size_t i = 0; i < pictures[1].size(); i += 4)
            magenta += pictures[1][i] == 255 && pictures[1][i + 1] == 0 && pictures[1][i + 2] == 255;
        EXPECT_EQ(magenta, 0);
        int differ = 0;
        for (size_t i = 0; i < pictures[0].size(); i += 4)
            differ += std::abs(pictures[0][i] - pictures[1][i]) > 8 || std::abs(pictures[0][i + 2] - pictures[1][i + 2]) > 8;
        EXPECT_LT(differ, kSize * kSize / 50) << "the picture depends on what the window held";
    }
}

// A roof 30 m over the island, placed as a building with a body, casts its
// cascade shadow on the ground: with the flight's casters and shadow quality
// the ground where the roof's shadow falls is darker than the ground beside
// it. The camera looks straight down from 100 m; the light comes from high
// over +z, so the shadow falls 20 m towards -z (the top of the picture).
TEST_F(FrameRendererTest, BuildingCastsItsCascadeShadowOnTheGround)
{
    const float groundY = 8.0f, roofY = groundY + 30.0f, roofX = 0.0f, roofZ = -600.0f;
    VEK_Ms3d_model& roof = gBuildingModels[5];
    ASSERT_TRUE(MakeFlatIsland("gfx/roof.ms3d", 10.0f, 0.0f, &roof, roofY));
    btSphereShape shape(1.0f);
    btDefaultMotionState motion(btTransform(btQuaternion::getIdentity(), btVector3(roofX, 0, roofZ)));
    btRigidBody body(0.0f, &motion, &shape);
    gBuildingCount = 1;
    gBuildings[0].modelIndex = 5;
    gBuildingBodies[0].body = &body;
    gBuildingPlacementInfos[0].cameraDistance = 60.0f;

    const ShadowCascadeConfig saved = gShadowCascadeConfig;
    gShadowsEnabled = 0;
    VEK_SetShadowCasterCallback(DrawSceneCallback);
    ApplyShadowQuality(1);
    gShadowPower = 1.0f;
    // The level's terrain normals, flat: the ground faces the sun.
    const uint8_t up[4] = {128, 128, 255, 255};
    const uint32_t levelNormals = gTerrainTextures.normal;
    GLuint flatNormals = 0;
    glGenTextures(1, &flatNormals);
    glBindTexture(GL_TEXTURE_2D, flatNormals);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, up);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gTerrainTextures.normal = flatNormals;
    gCamera = CameraState{roofX, 108.0f, roofZ, 0, 90, 0};
    // Light heading 0 and pitch 30 degrees from the camera.
    gLightPosition[0] = roofX, gLightPosition[1] = 108.0f + 5773.5f, gLightPosition[2] = roofZ + 10000.0f;
    // Twice, so that the previous frame's depth the rays pass reads is this view's.
    Frame();
    Frame();
    ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    SaveWindowPng("frame_building_shadow.png");

    // Where world points land in the window, with the frame's own view.
    FrameView();
    // The mean brightness of 5 x 5 window pixels around a ground point (the
    // ground's texture is grainy at this scale).
    auto brightness = [](float x, float z) {
        const std::array<int, 2> w = ProjectToWindow(x, 8.0f, z);
        int sum = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const auto p = WindowPixel(w[0] + dx, w[1] + dy);
                sum += p[0] + p[1] + p[2];
            }
        return sum / 75.0f;
    };
    // The light vector is (heading, pitch, 20): the shadow lies 30 x 20 / 30 m towards -z.
    const float shadow = brightness(roofX, roofZ - 20.0f);
    const float aside = brightness(roofX + 25.0f, roofZ - 20.0f);
    const float opposite = brightness(roofX, roofZ + 20.0f);
    // Well inside the cascades' reach the shadow takes the whole sun term
    // (at shadow power 1): about 0.44 of the lit ground's light is left.
    EXPECT_LT(shadow, 0.55f * aside) << "the shadow darkens the ground";
    EXPECT_LT(shadow, 0.55f * opposite) << "on the side away from the light only";
    EXPECT_GT(aside, 20.0f) << "the ground beside it is lit";

    gTerrainTextures.normal = levelNormals;
    glDeleteTextures(1, &flatNormals);
    gBuildingCount = 0;
    gBuildingBodies[0].body = nullptr;
    gBuildingDrawSources.clear();
    VEK_FreeModel(&roof);
    VEK_SetShadowCasterCallback(nullptr);
    gShadowCascadeConfig = saved;
    VEK_ResizeShadowCascades(saved.mapSize);
}

// ---- Helicopters -------------------------------------------------------------------------------

// The light helicopter loaded as the level helicopter onto the flat island
// in a physics world of its own; the view looks straight down on it.
class HeliFrameTest : public FrameRendererTest {
protected:
    void SetUp() override
    {
        FrameRendererTest::SetUp();
        ASSERT_TRUE(CreatePhysicsWorld());
        AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
        gVehicleInstanceCount = 0;
        gVehicleDefCount = 0;
        gLevelHeliLoaded = 0;
        VEK_InitModelSettings(1);  // buffers, as the program loads its models
        const float start[3] = {0.0f, -600.0f, 30.0f};
        LoadLevelHelicopter(0, start);
        ASSERT_EQ(gVehicleInstanceCount, 1);
        heli_ = &gVehicleInstances[0];
        ASSERT_NE(heli_->hullBody, nullptr);
        // The flat island's top is 8 m over the terrain grid's flat heights.
        Lift(8.0f);
        gNearestVehicle = {NEAREST_NONE, 0};
        gCamera = CameraState{0, GroundY() + 14.0f, -600, 0, 90, 0};
    }
    void TearDown() override
    {
        gActiveHeli = nullptr;
        gSearchlightOnHook = nullptr;
        gDrawVehiclesNormalsSeam = nullptr;
        gDrawVehicleGlassMasksSeam = nullptr;
        gNearestVehicle = {NEAREST_NONE, 0};
        ReleaseLevelHelicopters();
        FreeVehicleInstances();
        FreeVehicleDefs();
        gLevelHeliLoaded = 0;
        VEK_DestroyPhysicsWorld();
        FrameRendererTest::TearDown();
    }
    static float GroundY() { return 8.0f; }
    // Moves the hull and its rotor bodies up by dy.
    void Lift(float dy)
    {
        for (VEK_PhysicObject* o : {heli_->hullBody, heli_->mainRotorBody, heli_->tailRotorBody}) {
            if (!o || !o->body)
                continue;
            VEK_Matrix m;
            VEK_GetBodyTransform(&m, o->body);
            m[13] += dy;
            VEK_SetBodyTransform(o->body, m);
        }
    }

    // Window position of a world point in the frame's view.
    static std::array<int, 2> Project(float x, float y, float z)
    {
        FrameView();
        return ProjectToWindow(x, y, z);
    }
    std::array<float, 3> HullCentre() const
    {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, heli_->hullBody->body);
        const float* c = heli_->hullModel.boundCentre;
        return {m[0] * c[0] + m[4] * c[1] + m[8] * c[2] + m[12], m[1] * c[0] + m[5] * c[1] + m[9] * c[2] + m[13],
                m[2] * c[0] + m[6] * c[1] + m[10] * c[2] + m[14]};
    }
    static std::vector<uint8_t> Window()
    {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        std::vector<uint8_t> px(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    // How many pixels of a square around (x, y) differ by more than 24 in a channel.
    static int Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x, int y, int r)
    {
        int n = 0;
        for (int j = std::max(0, y - r); j <= std::min(kSize - 1, y + r); ++j)
            for (int i = std::max(0, x - r); i <= std::min(kSize - 1, x + r); ++i)
                for (int k = 0; k < 3; ++k)
                    if (std::abs(a[(j * kSize + i) * 4 + k] - b[(j * kSize + i) * 4 + k]) > 24) {
                        ++n;
                        break;
                    }
        return n;
    }
    // The window with the active helicopter's searchlight off, then on.
    std::array<std::vector<uint8_t>, 2> SearchlightFrames(const char* name)
    {
        std::array<std::vector<uint8_t>, 2> px;
        for (int on = 0; on < 2; ++on) {
            heli_->searchlightOn = (uint8_t)on;
            Frame();
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
            SaveWindowPng(std::string(name) + (on ? "_on.png" : "_off.png"));
            px[on] = Window();
        }
        return px;
    }
    VehicleInstance* heli_ = nullptr;
};

// The helicopter drawn through the frame's seams changes the picture where
// its bounding sphere projects and leaves the far corners alone; every pass
// ends without a GL error, at rest and with the rotor at full speed.
TEST_F(HeliFrameTest, HelicopterShowsWhereItsSphereProjects)
{
    gGraphicsLevel = 2;
    // Start-up installed the helicopter seams: first a frame without them.
    gFrameRendererSeams = FrameRendererSeams{};
    gDrawVehiclesNormalsSeam = nullptr;
    gDrawVehicleGlassMasksSeam = nullptr;
    Frame();
    const std::vector<uint8_t> without = Window();
    InstallHelicopterDrawSeams();
    for (float speed : {0.0f, 20.0f}) {
        SCOPED_TRACE(speed);
        heli_->rotorSpeed = speed;
        Frame();
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        SaveWindowPng(speed > 0 ? "frame_heli_fast.png" : "frame_heli.png");
        EXPECT_EQ(gNearestVehicle.kind, NEAREST_HELI) << "the only vehicle is the nearest";
        const std::vector<uint8_t> with = Window();
        const std::array<float, 3> c = HullCentre();
        const std::array<int, 2> at = Project(c[0], c[1], c[2]);
        ASSERT_GE(at[0], 8);
        ASSERT_LT(at[0], kSize - 8);
        EXPECT_GT(Changed(without, with, at[0], at[1], 3), 30) << "the hull covers the centre ";
        EXPECT_LE(Changed(without, with, 2, 2, 1), 1) << "a far corner stays";
    }
}

// GL state on return from the full draw as the frame expects it, and no GL
// error after any pass; the nearest helicopter is left out of the vehicle
// list only, the geometry passes draw it.
TEST_F(HeliFrameTest, PassesLeaveTheStateAndSkipTheNearestOnlyInTheList)
{
    const std::array<float, 3> c = HullCentre();
    const std::array<int, 2> at = Project(c[0], c[1], c[2]);
    auto cleared = [] {
        FrameView();
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(1, 1, 1, 1);
    };
    cleared();
    const std::vector<uint8_t> grey = Window();

    cleared();
    glDisable(GL_CULL_FACE);
    glEnable(GL_ALPHA_TEST);
    glActiveTexture(GL_TEXTURE3);
    DrawVehicles(0, 0.4f, 0, 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint unit = 0, program = -1, depthMask = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(unit, GL_TEXTURE0);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_GT(Changed(grey, Window(), at[0], at[1], 3), 15) << "drawn in the list";

    gNearestVehicle = {NEAREST_HELI, 0};
    struct Pass {
        const char* name;
        void (*draw)();
        bool drawn;
    };
    const Pass passes[] = {
        {"list", [] { DrawVehicles(0, 0.4f, 0, 0); }, false},
        {"nearest", [] { DrawNearestVehicle(0, 0.4f, 0, 0); }, true},
        {"rays", DrawVehiclesRaysPass, true},
        {"shadow casters", DrawVehiclesGeometry, true},
        {"normals", DrawVehiclesNormals, true},
        {"glass", DrawVehicleGlassMasks, true},
    };
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.name);
        cleared();
        p.draw();
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        // The glass covers only the windscreen: the whole window is looked at.
        EXPECT_EQ(Changed(grey, Window(), kSize / 2, kSize / 2, kSize / 2) > 0, p.drawn);
    }

    // The menu doors and the placement preview draw without error too.
    cleared();
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, heli_->hullBody->body);
    DrawPlacementHelicopter(&gVehicleDefs[0], m, 0, 0, 0, 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_GT(Changed(grey, Window(), at[0], at[1], 3), 15) << "the preview shows the hull";
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    DrawMenuHelicopter(m);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// At night the active helicopter's searchlight, pointed straight down from
// 30 m, brightens the terrain under it through GL light 1.
TEST_F(HeliFrameTest, SearchlightBrightensTheTerrainBelowIt)
{
    VEK_Matrix m = VEK_MakeRotationZ(1.5707963f);  // the local z axis turned to -y
    m[12] = 0;
    m[13] = GroundY() + 30.0f;
    m[14] = -600;
    VEK_SetBodyTransform(heli_->hullBody->body, m);
    heli_->searchlightJoint = -1;
    heli_->searchlightMatrix = m;
    ASSERT_LT(m[9], -0.99f);
    gActiveHeli = heli_;
    gSearchlightOnHook = [] { return IsSearchlightOn(gActiveHeli); };
    gFrameRendererSeams.enableSearchlightLight = EnableSearchlightLight;
    gDarkness = 0.9f;
    gCamera = CameraState{0, GroundY() + 60.0f, -600, 0, 90, 0};
    gGraphicsLevel = 1;
    float lit[2];
    for (int on = 0; on < 2; ++on) {
        heli_->searchlightOn = (uint8_t)on;
        Frame();
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        SaveWindowPng(on ? "frame_searchlight_on.png" : "frame_searchlight_off.png");
        const std::array<int, 2> at = Project(0, GroundY(), -600);
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const auto p = WindowPixel(at[0] + dx, at[1] + dy);
                sum += p[0] + p[1] + p[2];
            }
        lit[on] = sum / 27.0f;
    }
    EXPECT_GT(lit[1], lit[0] + 20.0f) << "off " << lit[0] << ", on " << lit[1];
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1)) << "the frame switches the light off after each draw";
}

// The searchlight at night in the whole frame (one suite with the other
// helicopter frames, which share the island): its beam textures loaded as
// start-up loads them, GL light 1 and the cone's section installed, the hull
// itself left out of the picture.
struct SearchlightScene {
    VehicleInstance* heli;
    std::vector<int32_t> slots;
    explicit SearchlightScene(VehicleInstance* h) : heli(h)
    {
        for (int32_t i = 0; i < START_TEXTURE_SLOTS; ++i)
            if (kStartTexturePaths[i] && std::string(kStartTexturePaths[i]).find("gfx/searchlight") == 0) {
                gTextureIds[i] = VEK_LoadTexture(kStartTexturePaths[i]);
                slots.push_back(i);
            }
        heli->searchlightJoint = -1;
        heli->searchlightYaw = 0.0f;
        gActiveHeli = heli;
        gSearchlightOnHook = [] { return IsSearchlightOn(gActiveHeli); };
        gFrameRendererSeams.enableSearchlightLight = EnableSearchlightLight;
        gFrameRendererSeams.drawSearchlightCone = DrawSearchlightCone;
        gDarkness = 0.78f;
        gGraphicsLevel = 1;
    }
    ~SearchlightScene()
    {
        for (int32_t i : slots) {
            glDeleteTextures(1, &gTextureIds[i]);
            gTextureIds[i] = 0;
        }
    }
    bool Loaded() const
    {
        for (int32_t i : slots)
            if (!gTextureIds[i])
                return false;
        return slots.size() == 3;
    }
    // The hull at (0, height, z) level along +z; the lamp at its origin,
    // pitched down by `pitch` degrees. One frame with the lamp on places the
    // light: the terrain takes its direction from the last cone drawn.
    void PlaceLamp(float height, float z, float pitch, std::vector<std::string> (*frame)())
    {
        VEK_Matrix m = VEK_SetMatrixIdentity();
        m[13] = height;
        m[14] = z;
        VEK_SetBodyTransform(heli->hullBody->body, m);
        heli->searchlightPitch = pitch;
        heli->searchlightOn = 1;
        frame();
    }
};

// Mean of the three channels over a (2r + 1) square around p.
float Brightness(const std::vector<uint8_t>& px, std::array<int, 2> p, int r)
{
    int sum = 0, n = 0;
    for (int y = std::max(0, p[1] - r); y <= std::min(kSize - 1, p[1] + r); ++y)
        for (int x = std::max(0, p[0] - r); x <= std::min(kSize - 1, p[0] + r); ++x, ++n)
            for (int k = 0; k < 3; ++k) sum += px[(y * kSize + x) * 4 + k];
    return n ? sum / (3.0f * n) : 0.0f;
}

// The beam seen from the side against the dark ground: the composite adds
// light along it, never darkens (it once showed as a dark blue wedge), and
// leaves the picture away from it alone.
TEST_F(HeliFrameTest, SearchlightBeamAddsLightAlongTheCone)
{
    SearchlightScene scene(heli_);
    ASSERT_TRUE(scene.Loaded());
    const float y = GroundY() + 40.0f;
    scene.PlaceLamp(y, -600.0f, 0.0f, Frame);
    gCamera = CameraState{14, y + 7.0f, -595, 270, 25, 0};
    const auto px = SearchlightFrames("frame_searchlight_beam");
    float gain = 0.0f;
    int red = 0, blue = 0;
    for (float along : {2.0f, 4.0f, 6.0f, 8.0f}) {
        SCOPED_TRACE(along);
        const std::array<int, 2> at = Project(0.0f, y, -600.0f + along);
        ASSERT_GE(at[0], 2);
        ASSERT_LT(at[0], kSize - 2);
        const float off = Brightness(px[0], at, 1), on = Brightness(px[1], at, 1);
        EXPECT_GE(on, off - 1.0f) << "the beam never darkens what is behind it";
        gain += (on - off) / 4.0f;
        const int i = (at[1] * kSize + at[0]) * 4;
        red += px[1][i] - px[0][i];
        blue += px[1][i + 2] - px[0][i + 2];
    }
    EXPECT_GT(gain, 12.0f) << "the beam shows as light";
    EXPECT_GE(red * 3, blue * 2) << "a lamp's warm white, not a blue wedge: red " << red << ", blue " << blue;
    EXPECT_LE(Changed(px[0], px[1], kSize - 3, kSize - 3, 2), 0) << "the far side away from the beam stays";
}

// Pitched 15 degrees down from 26 m the beam lands about a hundred metres
// ahead, at a glancing angle: the ground in the pool is clearly brighter
// than the ground beside it, and lit in the lamp's near-white, not in the
// grass's own green.
TEST_F(HeliFrameTest, SearchlightPoolAHundredMetresAheadIsLitNearWhite)
{
    SearchlightScene scene(heli_);
    ASSERT_TRUE(scene.Loaded());
    const float y = GroundY() + 26.0f;
    scene.PlaceLamp(y, -700.0f, 15.0f, Frame);
    const float reach = 26.0f / std::tan(15.0f * 0.0174532924f);
    gCamera = CameraState{0, GroundY() + 70.0f, -700.0f + reach, 0, 90, 0};
    const auto px = SearchlightFrames("frame_searchlight_pool");
    const std::array<int, 2> pool = Project(0.0f, GroundY(), -700.0f + reach);
    const std::array<int, 2> beside = Project(30.0f, GroundY(), -700.0f + reach);
    const float lit = Brightness(px[1], pool, 2), unlit = Brightness(px[1], beside, 2);
    EXPECT_GT(lit, unlit + 12.0f) << "pool " << lit << ", beside " << unlit;
    EXPECT_GT(lit, Brightness(px[0], pool, 2) + 12.0f) << "the lamp lights the pool";
    int channel[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const int i = (pool[1] * kSize + pool[0]) * 4 + k;
        channel[k] = px[1][i] - px[0][i];
    }
    EXPECT_GT(channel[0], channel[1] / 2) << "the light added is near white, not green: " << channel[0] << " "
                                          << channel[1] << " " << channel[2];
}

// Buoys on the sea at night, 10 to 20 m off, left, right and ahead, with the
// helicopter drawn before the lights as in flight: every lamp in view glows
// red where it projects (against the same frame with the glows put out).
TEST_F(HeliFrameTest, EveryBuoyInViewGlowsAtNight)
{
    ASSERT_TRUE(VEK_LoadMs3dFile(&gBuoyModel, "models/buoy.ms3d", 1));
    gLightFlareTexture = VEK_LoadTexture("gfx/lightflare.png");
    ASSERT_NE(gLightFlareTexture, 0u);
    InstallHelicopterDrawSeams();
    gFrameRendererSeams.drawBuoys = DrawBuoys;
    gDarkness = 0.78f;
    gLightPosition[1] = -30000.0f;  // the sun under the horizon
    // The lamps themselves, without the lens's blur over the picture.
    const uint8_t focus = gDepthOfField, motion = gMotionBlur;
    gDepthOfField = gMotionBlur = 0;
    gCamera = CameraState{0, 12, 300, 0, 30, 0};
    const float places[][2] = {{-3, 290}, {3, 288}, {0, 286}, {-6, 284}, {6, 283}, {-4, 281}, {4, 280}};
    std::vector<VEK_Vec4> lamps;
    for (const auto& p : places) {
        VEK_Matrix m = VEK_SetMatrixIdentity();
        m[12] = p[0];
        m[14] = p[1];
        ASSERT_NE(CreateBuoyBody(m, 0.0f), nullptr);
        VEK_Vec4 lamp;
        ASSERT_TRUE(VEK_GetJointRestPositionWorld(&gBuoyModel, 0, m, &lamp));
        lamps.push_back(lamp);
    }
    FlareGroup& group = gFlareGroups.groups[0];
    const FlareGroup saved = group;
    group.size = 0.3f;
    const float red[4] = {2.0f, 0.2f, 0.2f, 1.0f};
    std::copy(red, red + 4, group.colour);
    std::array<std::vector<uint8_t>, 2> px;
    for (int glow = 0; glow < 2; ++glow) {
        // Brightness alpha x darkness + 0.3: nothing at all at -0.3 / darkness.
        group.colour[3] = glow ? 1.0f : -0.3f / gDarkness;
        Frame();
        ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        SaveWindowPng(glow ? "frame_buoys_glow.png" : "frame_buoys_dark.png");
        px[glow] = Window();
    }
    for (size_t b = 0; b < lamps.size(); ++b) {
        SCOPED_TRACE(b);
        const std::array<int, 2> at = Project(lamps[b].x, lamps[b].y, lamps[b].z);
        ASSERT_GE(at[0], 2);
        ASSERT_LT(at[0], kSize - 2);
        ASSERT_GE(at[1], 2);
        ASSERT_LT(at[1], kSize - 2);
        int best = 0;
        for (int y = at[1] - 2; y <= at[1] + 2; ++y)
            for (int x = at[0] - 2; x <= at[0] + 2; ++x) {
                const int i = (y * kSize + x) * 4;
                best = std::max(best, (px[1][i] - px[1][i + 1]) - (px[0][i] - px[0][i + 1]));
            }
        EXPECT_GT(best, 20) << "the lamp glows red";
    }
    group = saved;
    gDepthOfField = focus;
    gMotionBlur = motion;
    for (VEK_PhysicObject* b : gBuoyBodies) delete b;
    gBuoyBodies.clear();
    VEK_ReleaseModel(&gBuoyModel, 0);
    glDeleteTextures(1, &gLightFlareTexture);
    gLightFlareTexture = 0;
}

// The first frame after a long stall (a level load) can carry a frame factor
// so large that the shore foam's phase can no longer be wrapped 10 at a time:
// the frame still ends, with the phase back in its range.
TEST_F(FrameRendererTest, AHugeFrameFactorAfterAStallStillEndsTheFrame)
{
    gGraphicsLevel = 2;
    gFrameFactor = 1e12f;
    gFoamTime = 0.0f;
    Frame();
    EXPECT_GE(gFoamTime, 0.0f);
    EXPECT_LT(gFoamTime, 10.0f);
    gFrameFactor = 1.0f;
}

// A fade level of 0 draws nothing and leaves blending and the depth test as
// they were; a fade draws grey over the window and ends with blending off
// and the depth test on.
TEST_F(FrameRendererTest, ScreenFadeAtZeroLeavesTheState)
{
    const ScreenFade saved = gScreenFade;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, kSize, kSize);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Begin2D(kSize, kSize);
    for (bool blend : {false, true}) {
        blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        gScreenFade.level = 0.0f;
        DrawScreenFade();
        EXPECT_EQ(glIsEnabled(GL_BLEND), (GLboolean)blend);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    }
    EXPECT_EQ(WindowPixel(32, 32)[0], 255);
    gScreenFade.level = 1.0f;
    gScreenFade.texture = 0;
    DrawScreenFade();
    End2D();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_LT(WindowPixel(32, 32)[0], 5) << "faded to grey";
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    gScreenFade = saved;
}

}  // namespace
