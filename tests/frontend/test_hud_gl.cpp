// The cockpit HUD and the map view in a real window under Xvfb, with the
// generated instrument and map pictures: every instrument of the panel
// texture draws, the horizon stays inside its disc, the round map leaves the
// screen around it alone and the level map shows its icons.
//
// VEK_HUD_PICTURES=folder keeps the screen and the panel texture as PPM files
// there, to look at.
#include "asset_lists.h"
#include "contentgen.h"
#include "front_end_gl.h"
#include "gl_test_window.h"
#include "hud.h"
#include "hud_values.h"
#include "map_description.h"
#include "map_view.h"
#include "mission_block.h"
#include "model_fixture.h"
#include "model_lists.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "shader_bank.h"
#include "start_textures.h"
#include "terrain_grid.h"
#include "test_util.h"
#include "active_vehicle.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "quad_draw.h"
#include "heli_camera.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_image.h"
#include "vek_model_options.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace vektest;

namespace {

const int kW = 320, kH = 240;

struct Pixels {
    int w, h;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[((size_t)y * w + x) * 4]; }
};

Pixels ReadScreen()
{
    Pixels p{kW, kH, std::vector<uint8_t>((size_t)kW * kH * 4)};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    return p;
}

Pixels ReadTexture(uint32_t texture)
{
    Pixels p{kW, kH, std::vector<uint8_t>((size_t)kW * kH * 4)};
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    return p;
}

void Keep(const Pixels& p, const char* name)
{
    const char* dir = getenv("VEK_HUD_PICTURES");
    if (!dir)
        return;
    std::string out = "P6\n" + std::to_string(p.w) + " " + std::to_string(p.h) + "\n255\n";
    for (int y = p.h - 1; y >= 0; --y)
        for (int x = 0; x < p.w; ++x)
            out.append((const char*)p.at(x, y), 3);
    WriteBytes(std::string(dir) + "/" + name, out);
}

int StencilNonZero()
{
    std::vector<uint8_t> s((size_t)kW * kH);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, s.data());
    int n = 0;
    for (uint8_t v : s)
        n += v != 0;
    return n;
}

bool IsMagenta(const uint8_t* p) { return p[0] > 240 && p[1] < 15 && p[2] > 240; }

// The unit disc, written and loaded as start-up loads "models/disk.ms3d".
void LoadDisc(const std::string& path, VEK_Ms3d_model* m)
{
    std::vector<float> corners;
    const int n = 24;
    for (int i = 0; i < n; ++i) {
        const float a0 = 6.2831853f * i / n, a1 = 6.2831853f * (i + 1) / n;
        const float tri[9] = {0, 0, 0, std::cos(a0), std::sin(a0), 0, std::cos(a1), std::sin(a1), 0};
        corners.insert(corners.end(), tri, tri + 9);
    }
    VEK_InitModelSettings(1);  // buffers, as the game draws its models
    VEK_Ms3d_model built;
    modeltest::BuildTriangles(&built, corners);
    ASSERT_TRUE(VEK_SaveMs3dFile(&built, path.c_str()));
    VEK_FreeModel(&built);
    VEK_LoadModel(m, path.c_str(), 0);
    ASSERT_EQ(m->useVbo, 1);
    ASSERT_EQ(m->geometryState, 2);  // uploaded, ready to draw
}

class HudGl : public ::testing::Test {
protected:
    static std::unique_ptr<TempDir> sContent;
    static FrontEndGl sGl;
    static VEK_PhysicObject* sHull;
    static VehicleInstance* sHeli;

    static void SetUpTestSuite()
    {
        sContent.reset(new TempDir());
        ASSERT_TRUE(contentgen::RunSteps(sContent->path(), {"hud"}));
        if (!sGl.Open(kW, kH))
            return;
        gFboSupported = 1;
        // Textures load as the start-up loads them.
        VEK_CreateTextureCache();
        VEK_SetImageInvertAlpha(true);
        VEK_EnableTextureOption(VEK_TEXOPT_MIPMAPS);
        VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
        for (int i = 0; i < START_TEXTURE_SLOTS && i < TEXTURE_ID_COUNT; ++i) {
            const std::string file = sContent->file(kStartTexturePaths[i]);
            struct stat st;
            if (kStartTexturePaths[i][0] && stat(file.c_str(), &st) == 0)
                gTextureIds[i] = VEK_LoadTexture(file.c_str());
        }
        gTextureIds[125] = SolidTexture(255, 255, 255, 0);  // the map's stripes, see-through here
        gMapMarkerTextures[0] = VEK_LoadTexture(sContent->file("gfx/maps/map_arrow.png").c_str());
        gMapMarkerTextures[1] = VEK_LoadTexture(sContent->file("gfx/maps/map_target.png").c_str());
        gElevationTexture = VEK_LoadTexture(sContent->file("models/map/elev.png").c_str());
        LoadDisc(sContent->file("disk.ms3d"), &gDiskModel);
        ASSERT_TRUE(CreatePhysicsWorld());
        gTerrain.columns = gTerrain.rows = 100;  // 25 km, flat at 0 (no cells)
        gTerrain.cellSizeX = gTerrain.cellSizeZ = 250.0f;
        VEK_Matrix at = VEK_SetMatrixIdentity();
        at.m[12] = 12000.0f;
        at.m[13] = 120.0f;
        at.m[14] = 9000.0f;
        sHull = new VEK_PhysicObject(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 2)), 1.0f, at);
        VEK_SetBodyLinearVelocity(sHull->body, 3.0f, 1.5f, 20.0f);
        sHeli = new VehicleInstance();
        sHeli->hullBody = sHull;
        sHeli->engineOn = 1;
        sHeli->rotorSpeed = 20.0f;
        sHeli->enginePower = 1.0f;
    }
    static void TearDownTestSuite()
    {
        gActiveHeli = nullptr;
        if (sHeli)
            sHeli->hullBody = nullptr;
        delete sHeli;
        delete sHull;
        sHeli = nullptr;
        sHull = nullptr;
        gTerrain.columns = gTerrain.rows = 0;
        if (sGl.ready()) {
            VEK_DestroyPhysicsWorld();
            VEK_FreeModel(&gDiskModel);
        }
        sGl.Close();
        sContent.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(sGl.ready());
        while (glGetError() != GL_NO_ERROR) {
        }
        gFrameFactor = 1.0f;
        gActiveHeli = sHeli;
        gCamera.heading = 0.0f;
        gWorkstation[0] = 12000.0f, gWorkstation[2] = 9000.0f;
        gMission.active = 0;
        gHudMode = 0;
        glViewport(0, 0, kW, kH);
        Begin2D((float)kW, (float)kH);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override
    {
        End2D();
        gActiveHeli = nullptr;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // The world's compass: north is +z, east -x. Points the hull's nose (its
    // +z axis) to the compass heading, in level flight at 20 m/s.
    static btVector3 FlyCompass(float degrees)
    {
        const float a = degrees * 0.017453293f;
        const btVector3 nose(-std::sin(a), 0.0f, std::cos(a));
        const btTransform t(btQuaternion(btVector3(0, 1, 0), std::atan2(nose.x(), nose.z())), kHullAt);
        sHull->body->setWorldTransform(t);
        sHull->body->getMotionState()->setWorldTransform(t);
        VEK_SetBodyLinearVelocity(sHull->body, 20.0f * nose.x(), 0.0f, 20.0f * nose.z());
        return nose;
    }
    static float EulerHeading()
    {
        btVector3 e;
        VEK_GetBodyEuler(&e, sHull->body);
        return e.x();
    }
    static void LevelHullAgain()
    {
        const btTransform t(btQuaternion::getIdentity(), kHullAt);
        sHull->body->setWorldTransform(t);
        sHull->body->getMotionState()->setWorldTransform(t);
        VEK_SetBodyLinearVelocity(sHull->body, 3.0f, 1.5f, 20.0f);
    }
    static const btVector3 kHullAt;
    static void ClearMagenta()
    {
        glClearColor(1, 0, 1, 1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // The renderer's scene framebuffer as the frame leaves it after post-processing.
    static void BindScene()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, gSceneFramebuffers.screen);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gScreenTexture5, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, gScreenDepthStencilTexture, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, gScreenDepthStencilTexture, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    }
};

const btVector3 HudGl::kHullAt(12000.0f, 120.0f, 9000.0f);
std::unique_ptr<TempDir> HudGl::sContent;
FrontEndGl HudGl::sGl;
VEK_PhysicObject* HudGl::sHull;
VehicleInstance* HudGl::sHeli;

TEST_F(HudGl, PanelTextureHasEveryInstrumentWithoutOverlayInMode2)
{
    BindScene();
    ClearMagenta();
    gHudMode = 2;
    gHudPrevHeading = 0.0f;
    DrawHud(true, 7, 30, 5);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    // The scene target has its own colour texture back, untouched by the overlay.
    GLint colour = 0, bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ((GLuint)bound, gSceneFramebuffers.screen);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &colour);
    EXPECT_EQ((GLuint)colour, gScreenTexture5);
    const Pixels screen = ReadScreen();
    int overlay = 0;
    for (int y = 0; y < kH / 3; ++y)
        for (int x = kW / 2; x < kW; ++x)
            overlay += !IsMagenta(screen.at(x, y));
    EXPECT_EQ(overlay, 0);

    // Every instrument cell's centre shows a mark of its instrument (needle,
    // symbol, pointer), brighter than the panel behind it.
    const Pixels panel = ReadTexture(gInstrumentTexture);
    Keep(panel, "hud_panel.ppm");
    const float w = kW, h = kH, d = 0.005f * w, a = 0.065f * h, b = 0.115f * h;
    const float corners[14][2] = {{0, 0.75f * h},     {0.25f * w, 0.75f * h}, {0, 0.5f * h},      {0.25f * w, 0.5f * h},
                                  {0, 0.25f * h},     {0.25f * w, 0.25f * h}, {0, 0},
                                  {0.5f * w + d, 2 * b + a}, {0.75f * w + d, 2 * b + a}, {0.5f * w + d, b + a},
                                  {0.75f * w + d, b + a},    {0.5f * w + d, a},          {0.75f * w + d, a},
                                  {0.5f * w + d, a - b}};
    for (int i = 0; i < 14; ++i) {
        const int cx = (int)(corners[i][0] + 0.125f * w), cy = (int)(corners[i][1] + 0.125f * h);
        int bright = 0;
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x) {
                const uint8_t* p = panel.at(x, y);
                bright = std::max(bright, (int)std::max(p[0], std::max(p[1], p[2])));
            }
        EXPECT_GT(bright, 120) << "instrument " << i << " at " << cx << "," << cy;
    }
    // The panel is not the scene: none of the test's magenta reached it.
    int magenta = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            magenta += IsMagenta(panel.at(x, y));
    EXPECT_EQ(magenta, 0);
}

// With the window bound (the frame pass drew straight into it) the panel is
// drawn all the same, through the scene's framebuffer, and the window stays
// bound for the rest of the HUD.
TEST_F(HudGl, PanelIsTheSameWithTheWindowBound)
{
    std::vector<uint8_t> panels[2];
    for (int window : {0, 1}) {
        SCOPED_TRACE(window ? "window bound" : "scene bound");
        BindScene();
        ClearMagenta();
        glBindTexture(GL_TEXTURE_2D, gInstrumentTexture);
        const std::vector<uint8_t> black((size_t)kW * kH * 4, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, black.data());
        if (window)
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gHudMode = 2;
        gHudPrevHeading = 0.0f;
        DrawHud(true, 7, 30, 5);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ((GLuint)bound, window ? 0u : gSceneFramebuffers.screen);
        glBindFramebuffer(GL_FRAMEBUFFER, gSceneFramebuffers.screen);
        GLint colour = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &colour);
        EXPECT_EQ((GLuint)colour, gScreenTexture5);
        panels[window] = ReadTexture(gInstrumentTexture).rgba;
    }
    EXPECT_GT(std::count_if(panels[1].begin(), panels[1].end(), [](uint8_t v) { return v > 120; }), 100);
    EXPECT_TRUE(panels[0] == panels[1]);
}

TEST_F(HudGl, HorizonStaysInItsDiscAndTheStencilIsClearAfter)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (int mode : {0, 1}) {
        ClearMagenta();
        gHudMode = mode;
        DrawHud(false, 7, 30, 5);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EXPECT_EQ(StencilNonZero(), 0);
        const Pixels screen = ReadScreen();
        Keep(screen, mode ? "hud_layout1.ppm" : "hud_layout0.ppm");
        const float h = kH;
        float cx = kW - 0.64f * h, cy = 0.14f * h;
        if (mode == 1)
            cx += 0.28f * kW, cy += 0.73f * h - 0.23f * h;
        // Inside: sky above the middle, ground below (level flight).
        const uint8_t* sky = screen.at((int)cx + 3, (int)(cy + 0.04f * h));
        const uint8_t* ground = screen.at((int)cx + 3, (int)(cy - 0.04f * h));
        EXPECT_GT(sky[2], sky[0] + 40) << mode;
        EXPECT_GT(ground[0], ground[2] + 40) << mode;
        // Outside the bezel, within the band's square: only the background.
        // Directions clear of the neighbouring gauges in each layout.
        const float degrees[2][4] = {{90, 135, 180, 225}, {180, 225, 270, 315}};
        for (float deg : degrees[mode]) {
            const float angle = deg * 0.0174533f, r = 0.17f * h;
            const int x = (int)(cx + r * std::cos(angle)), y = (int)(cy + r * std::sin(angle));
            if (x < 0 || y < 0 || x >= kW || y >= kH)
                continue;
            EXPECT_TRUE(IsMagenta(screen.at(x, y))) << "mode " << mode << " at " << x << "," << y;
        }
    }
    // Layout 1 moves the gauges up: the bottom right is free.
    const Pixels raised = ReadScreen();
    EXPECT_TRUE(IsMagenta(raised.at(kW - (int)(0.14f * kH), (int)(0.14f * kH))));
    EXPECT_FALSE(IsMagenta(raised.at(kW - (int)(0.14f * kH), (int)(0.87f * kH))));
}

TEST_F(HudGl, RoundMapLeavesTheScreenAroundItAlone)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ClearMagenta();
    gVehicleInstances = sHeli;
    gVehicleInstanceCount = 1;
    gControlledHeli = 0;
    DrawMapView(true);
    gControlledHeli = -1;
    gVehicleInstances = nullptr;
    gVehicleInstanceCount = 0;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    const Pixels screen = ReadScreen();
    Keep(screen, "hud_map.ppm");
    int outside = 0, inside = 0, insideCount = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float r = std::hypot(x + 0.5f - 125.0f, y + 0.5f - 125.0f);
            if (r > 107.0f)
                outside += !IsMagenta(screen.at(x, y));
            else if (r < 90.0f) {
                ++insideCount;
                inside += !IsMagenta(screen.at(x, y));
            }
        }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(inside, insideCount);
    // The arrow of the controlled helicopter sits in the middle.
    const uint8_t* arrow = screen.at(125, 127);
    EXPECT_GT(arrow[2], arrow[0] + 60);
}

TEST_F(HudGl, LevelMapShowsAnIconInItsCell)
{
    const MapDescList saved = gMapDescLists[1];
    for (MapDescList& l : gMapDescLists)
        l.count = 0;
    gMapDescLists[1].count = 2;  // a fire station: bit 1, the strip's last quarter
    gMapDescLists[1].values[0] = 0.4f;
    gMapDescLists[1].values[1] = 0.3f;
    const int slot = 25;  // "gfx/maps/mapicons.png"
    ASSERT_STREQ(kStartTexturePaths[slot], "gfx/maps/mapicons.png");
    const uint32_t icons = gTextureIds[slot];
    gTextureIds[slot] = SolidTexture(20, 230, 40);
    RenderMapTexture();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    GLint bound = 1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    const Pixels map = ReadTexture(gMapTexture);
    Keep(map, "hud_level_map.ppm");
    const float c = MapIconCellSize(kW);
    const int column = (int)(kW * 0.4f / c), row = (int)(kH * 0.3f / c);
    const uint8_t* p = map.at((int)(c * column), (int)(c * row));
    EXPECT_LT(p[0], 40);
    EXPECT_GT(p[1], 200);
    EXPECT_LT(p[2], 60);
    // Elsewhere the island's picture, opaque.
    const uint8_t* away = map.at(kW - 20, kH - 20);
    EXPECT_FALSE(away[1] > 200 && away[0] < 40);
    EXPECT_EQ(away[3], 255);

    glDeleteTextures(1, &gTextureIds[slot]);
    gTextureIds[slot] = icons;
    gMapDescLists[1] = saved;
}

// ---- Guidance: the tape, the ring, the round map and the world agree ------------------------

// Over black: the tape's labels, white digits and amber letters.
bool IsAmber(const uint8_t* p) { return p[0] > 120 && p[1] > p[0] * 0.4f && p[1] < p[0] * 0.9f && p[2] < p[0] * 0.5f; }
bool IsWhite(const uint8_t* p)
{
    const int lo = std::min(p[0], std::min(p[1], p[2])), hi = std::max(p[0], std::max(p[1], p[2]));
    return lo > 100 && hi - lo < 50;
}
void ClearBlack()
{
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// The compass tape, drawn as the clock step draws it (the hull's Euler
// heading), four times as large round the window's middle. Flying north it
// shows N in the middle, east E; turned right from north by 30 or 60 degrees
// it shows the one-digit labels 3 and 6, turned left the two-digit 33 and 30.
TEST_F(HudGl, CompassTapeReadsTheHeadingFlownAndRisesTurningRight)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    struct Middle {
        int amber, whiteColumns;
    };
    auto middleOfTape = [&](float compass) {
        FlyCompass(compass);
        ClearBlack();
        glPushMatrix();
        glTranslatef(0.5f * kW, 0.5f * kH, 0);
        glScalef(4, 4, 1);
        glTranslatef(-0.5f * kW, -0.95f * kH, 0);
        DrawMissionClock(EulerHeading(), 12, 0, 0);
        glPopMatrix();
        const Pixels screen = ReadScreen();
        Keep(screen, ("hud_tape_" + std::to_string((int)compass) + ".ppm").c_str());
        // One label's width round the middle, in the labels' rows below the
        // frame's pointer.
        Middle m = {0, 0};
        const int cx = kW / 2, cy = kH / 2;
        for (int x = cx - 12; x <= cx + 12; ++x) {
            bool white = false;
            for (int y = cy + 1; y <= cy + 10; ++y) {
                m.amber += IsAmber(screen.at(x, y));
                white = white || IsWhite(screen.at(x, y));
            }
            m.whiteColumns += white;
        }
        return m;
    };
    for (float cardinal : {0.0f, 90.0f, 180.0f, 270.0f}) {
        const Middle m = middleOfTape(cardinal);
        EXPECT_GT(m.amber, 10) << "a letter in the middle at " << cardinal;
    }
    const Middle right30 = middleOfTape(30), left30 = middleOfTape(330);
    const Middle right60 = middleOfTape(60), left60 = middleOfTape(300);
    for (const Middle& m : {right30, left30, right60, left60})
        EXPECT_GT(m.whiteColumns, 2);
    EXPECT_LT(right30.whiteColumns * 4, left30.whiteColumns * 3) << "turned right from north the tape shows 3, not 33";
    EXPECT_LT(right60.whiteColumns * 4, left60.whiteColumns * 3) << "60 shows 6, 300 shows 30";
    LevelHullAgain();
}

// The horizon's compass ring: its north mark points north, so turned to the
// east it points to the pilot's left. The readout above it gives the
// compass heading. The gauge is drawn three times as large round the
// window's middle.
TEST_F(HudGl, AttitudeRingMarksNorthAndItsReadoutGivesTheCompassHeading)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const uint8_t option = gHeliToggleEnabled;
    gHeliToggleEnabled = 0;  // no precision lamp beside the ring
    const struct {
        float compass, markAngle;
        const char* readout;
    } cases[] = {{0, 90, "000"}, {90, 180, "090"}, {180, 270, "180"}, {270, 0, "270"}, {45, 135, "045"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compass);
        FlyCompass(c.compass);
        EXPECT_EQ(HeadingText(EulerHeading()), c.readout);
        ClearBlack();
        glPushMatrix();
        glTranslatef(0.5f * kW, 0.5f * kH, 0);
        glScalef(3, 3, 1);
        glTranslatef(-(kW - 0.64f * kH), -0.14f * kH, 0);
        DrawHud(false, 7, 30, 5);
        glPopMatrix();
        const Pixels screen = ReadScreen();
        Keep(screen, ("hud_ring_" + std::to_string((int)c.compass) + ".ppm").c_str());
        const float cx = 0.5f * kW, cy = 0.5f * kH;
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float r = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                const uint8_t* p = screen.at(x, y);
                if (r > 82 && r < 100 && p[0] > 120 && p[1] < p[0] / 2 && p[2] < p[0] / 2) {
                    sx += x + 0.5f - cx;
                    sy += y + 0.5f - cy;
                    ++n;
                }
            }
        ASSERT_GT(n, 5);
        float angle = std::atan2((float)sy, (float)sx) * 57.29578f;
        float off = std::fabs(std::fmod(angle - c.markAngle + 540.0f, 360.0f) - 180.0f);
        EXPECT_LT(off, 20.0f) << "the north mark stands at " << angle << " degrees";
    }
    gHeliToggleEnabled = option;
    LevelHullAgain();
}

// The round map turns with the chase camera: the helicopter's arrow points
// up, a goal ahead of it lies above the middle, a goal to its right to the
// right, and a far goal's edge marker stands on the ring in its direction.
TEST_F(HudGl, RoundMapShowsTheFlightUpAndGoalsWhereTheyLie)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gVehicleInstances = sHeli;
    gVehicleInstanceCount = 1;
    gControlledHeli = 0;
    struct Spot {
        int n;
        float dx, dy;
    };
    auto spot = [](const Pixels& s, bool (*is)(const uint8_t*)) {
        Spot out = {0, 0, 0};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (is(s.at(x, y))) {
                    out.dx += x + 0.5f - 125.0f;
                    out.dy += y + 0.5f - 125.0f;
                    ++out.n;
                }
        if (out.n)
            out.dx /= out.n, out.dy /= out.n;
        return out;
    };
    auto green = [](const uint8_t* p) { return p[1] > 200 && p[0] < 90 && p[2] < 120; };
    auto blue = [](const uint8_t* p) { return p[2] > 200 && p[0] < 90 && p[1] < 90; };
    auto red = [](const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; };
    for (float compass : {0.0f, 90.0f, 225.0f}) {
        SCOPED_TRACE(compass);
        const btVector3 nose = FlyCompass(compass), right(-nose.z(), 0.0f, nose.x());
        sHeli->camHeading = std::fmod(compass + 90.0f, 360.0f);  // the camera swings round behind
        for (int i = 0; i < 400; ++i)
            UpdateHeliCamera(sHeli);
        auto drawWithGoal = [&](const btVector3& at) {
            gWorkstation[0] = at.x();
            gWorkstation[2] = at.z();
            ClearMagenta();
            DrawMapView(true);
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
            return ReadScreen();
        };
        Pixels s = drawWithGoal(kHullAt + 1500.0f * nose);
        Keep(s, ("hud_map_ahead_" + std::to_string((int)compass) + ".ppm").c_str());
        const Spot ahead = spot(s, green);
        ASSERT_GT(ahead.n, 10);
        EXPECT_GT(ahead.dy, 15.0f);
        EXPECT_LT(std::fabs(ahead.dx), 5.0f);
        // The arrow: its tip up, so it narrows upwards (the span of its
        // blue across a row above the middle against one below).
        auto span = [&](int y) {
            int lo = 1000, hi = -1;
            for (int x = 105; x < 145; ++x)
                if (blue(s.at(x, y)))
                    lo = std::min(lo, x), hi = std::max(hi, x);
            return hi < 0 ? 0 : hi - lo + 1;
        };
        for (int d : {4, 6}) {
            EXPECT_GT(span(124 + d), 0) << d;
            EXPECT_LT(span(124 + d) * 3, span(124 - d) * 2) << d;
        }

        s = drawWithGoal(kHullAt + 1500.0f * right);
        const Spot beside = spot(s, green);
        ASSERT_GT(beside.n, 10);
        EXPECT_GT(beside.dx, 15.0f);
        EXPECT_LT(std::fabs(beside.dy), 5.0f);

        s = drawWithGoal(kHullAt + 9000.0f * right);  // off the map: a marker on the ring
        const Spot edge = spot(s, red);
        ASSERT_GT(edge.n, 10);
        EXPECT_NEAR(edge.dx, 112.6f, 8.0f);
        EXPECT_LT(std::fabs(edge.dy), 8.0f);
    }
    gControlledHeli = -1;
    gVehicleInstances = nullptr;
    gVehicleInstanceCount = 0;
    LevelHullAgain();
}

// ---- The round map's goals as wide as they count ------------------------------------------

// A part's target ring on the round map reaches as far as the target counts
// for a helicopter hovering anywhere inside it: a sphere of the target's
// radius plus the mover's 5 m, cut three quarters of that reach above its
// middle, at the map's scale (two screen heights for the 25 km terrain).
// A target too small for a ring is a dot, and a search point is a filled
// patch, not a second ring round the goal.
TEST_F(HudGl, RoundMapDrawsEachTargetAsWideAsItCounts)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gVehicleInstances = sHeli;
    gVehicleInstanceCount = 1;
    gControlledHeli = 0;
    LevelHullAgain();
    const float pixelsPerMetre = 2.0f * kH / 25000.0f;
    // 2.5 km from the hull, inside the round map clear of the arrow.
    const float gx = kHullAt.x(), gz = kHullAt.z() + 2500.0f;
    MissionPart part{};
    part.type = 1;
    part.targetCount = 1;
    part.targets[0].objectIndex = -1;
    gMission.active = 1;
    gMission.parts = &part;
    gMission.partCount = 1;
    gMission.currentPart = 0;
    auto draw = [&](float radius, bool search) {
        part.targets[0].point = VEK_Vec4(gx, 0.0f, gz, radius);
        part.targetCount = radius > 0.0f ? 1 : 0;
        part.searchPointSet = search ? 1 : 0;
        part.searchPoint[0] = gx, part.searchPoint[1] = gz;
        gMapPulse = 0.0f;
        ClearMagenta();
        DrawMapView(true);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        return ReadScreen();
    };
    const Pixels bare = draw(0.0f, false);
    // The goal's changed yellow pixels: their middle and their farthest reach from it.
    struct Mark {
        int n;
        float cx, cy, outer;
    };
    auto yellow = [&](const Pixels& s) {
        Mark m = {0, 0, 0, 0};
        std::vector<std::pair<int, int>> at;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint8_t *p = s.at(x, y), *q = bare.at(x, y);
                if (p[0] > 200 && p[1] > 200 && p[2] < 80 && (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]))
                    at.push_back({x, y});
            }
        m.n = (int)at.size();
        for (const auto& a : at)
            m.cx += a.first + 0.5f, m.cy += a.second + 0.5f;
        if (m.n)
            m.cx /= m.n, m.cy /= m.n;
        for (const auto& a : at)
            m.outer = std::max(m.outer, std::hypot(a.first + 0.5f - m.cx, a.second + 0.5f - m.cy) + 0.5f);
        return m;
    };
    const struct {
        float radius;
        const char* what;
    } rings[] = {{2000.0f, "a wide target"}, {600.0f, "a middling one"}};
    for (const auto& c : rings) {
        SCOPED_TRACE(c.what);
        const Pixels s = draw(c.radius, false);
        Keep(s, ("hud_map_ring_" + std::to_string((int)c.radius) + ".ppm").c_str());
        const Mark m = yellow(s);
        ASSERT_GT(m.n, 20);
        const float reach = c.radius + 5.0f, counts = std::sqrt(reach * reach - 0.5625f * reach * reach);
        EXPECT_NEAR(m.outer, counts * pixelsPerMetre, 1.5f) << "the ring's outer edge, in pixels";
        EXPECT_NEAR(std::hypot(m.cx - 125.0f, m.cy - 125.0f), 2500.0f * pixelsPerMetre, 1.5f) << "2.5 km off";
    }
    // The farm's 60 m: a metre of map is a fiftieth of a pixel here, so the
    // ring shrinks to a dot of a pixel and a half, with its search patch
    // round it filled, not ringed.
    const Pixels farm = draw(60.0f, true);
    Keep(farm, "hud_map_farm.ppm");
    const Mark dot = yellow(farm);
    ASSERT_GT(dot.n, 0);
    EXPECT_LE(dot.outer, 2.5f) << "a point, not a ring round it";
    const Pixels searchOnly = draw(0.0f, true);
    const float searchRadius = 0.92f * 30.0f * 2.0f * kH / kW;
    int tinted = 0, inner = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float d = std::hypot(x + 0.5f - dot.cx, y + 0.5f - dot.cy);
            if (d < 3.0f || d > 0.5f * searchRadius)
                continue;
            ++inner;
            const uint8_t *p = searchOnly.at(x, y), *q = bare.at(x, y);
            tinted += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
        }
    ASSERT_GT(inner, 50);
    EXPECT_EQ(tinted, inner) << "the search area is filled in to its middle";
    gMission.active = 0;
    gMission.parts = nullptr;
    gMission.partCount = 0;
    gControlledHeli = -1;
    gVehicleInstances = nullptr;
    gVehicleInstanceCount = 0;
}

}  // namespace
