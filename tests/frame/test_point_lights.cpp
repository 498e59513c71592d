// The point-light table and the deferred passes: lights rebuilt from the
// scene's depth and the normal target light the ground as the light program
// computes, add up, skip inactive records, and do nothing in a frame without
// lights; a full table drops further lights.
#include "frame_fixture.h"

#include "deferred_lighting.h"
#include "game_hooks.h"
#include "point_lights.h"
#include "render_state.h"
#include "screen_textures.h"
#include "start_textures.h"
#include "terrain_grid.h"
#include "vek_model.h"
#include "vek_model_options.h"
#include "world_programs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace frametest;

namespace {

const int kMidX = 384, kMidY = 288;  // centre of the 768 x 576 deferred targets

// Straight up in the terrain program's channel order (x, z, y).
GLuint FlatUpNormalMap()
{
    const uint8_t texel[4] = {128, 128, 255, 255};
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

void GroundNormals()
{
    glDisable(GL_CULL_FACE);
    glNormal3f(0, 1, 0);
    glBegin(GL_QUADS);
    glVertex3f(-100, 0, -100);
    glVertex3f(100, 0, -100);
    glVertex3f(100, 0, 100);
    glVertex3f(-100, 0, 100);
    glEnd();
    glEnable(GL_CULL_FACE);
}

// Every pixel of a texture through the framebuffer, RGBA.
std::vector<uint8_t> ReadAll(GLuint framebuffer, GLuint texture, int w, int h)
{
    std::vector<uint8_t> px((size_t)w * h * 4);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

PointLight* AddLight(float x, float y, float z, float range, float power, float r, float g, float b)
{
    PointLight* light = AddPointLight();
    if (!light)
        return nullptr;
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    SetLightMatrix(light, m);
    SetLightRange(light, range);
    SetLightPower(light, power);
    SetLightColor(light, r, g, b, 1);
    return light;
}

class PointLights : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (!normalMap)
            normalMap = FlatUpNormalMap();
        gTerrainNormalMap = normalMap;
        gTerrain.columns = 1000;
        gDrawTerrainNormalsSeam = GroundNormals;
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        ResetPointLights();
        for (PointLight& light : gPointLights)
            light = PointLight();
    }
    void TearDown() override
    {
        ResetPointLights();
        FrameTest::TearDown();
    }

    // Scene ground at the grey, then the three passes.
    static void Frame(float grey)
    {
        DrawSceneGround(grey);
        RenderDeferredNormals();
        RenderDeferredLights();
        CompositeDeferredLights();
    }

    static std::array<uint8_t, 4> Accum(int x = kMidX, int y = kMidY)
    {
        return TexturePixel(gDeferredFramebuffer, gLightAccumTexture, x, y);
    }
    static std::array<uint8_t, 4> Scene(int x, int y)
    {
        return TexturePixel(gSceneFramebuffers.screen, gScreenTexture5, x, y);
    }

    static inline GLuint normalMap = 0;
};

// The light program's value under the eye: colour x diffuse x fall-off^2 x
// power, with the surface rebuilt from the scene depth. The eye inside the
// light volume must light the ground once too (inner faces only).
TEST_F(PointLights, LightTheGroundUnderTheEyeAsTheProgramComputes)
{
    struct Case {
        const char* name;
        float height, range, power;
        int edgeRed;  // 5.7 units out on the ground, near the left edge
    };
    const Case cases[] = {
        // falloff 0.5 -> 0.25 x 2; the edge is out of range
        {"volume below the eye", 1.0f, 2.0f, 2.0f, 0},
        // falloff 0.25 -> 0.0625 x 8; edge: d 10.65, falloff^2 0.0126, cos 0.845 -> 0.085
        {"eye inside the volume", 9.0f, 12.0f, 8.0f, 22},
    };
    // The generated light-volume model must light exactly as the built-in sphere.
    VEK_InitModelSettings(1);  // buffers, as the program loads its models
    VEK_Ms3d_model volume;
    VEK_LoadModel(&volume, (vektest::RunDir() + "/models/smallsphere.ms3d").c_str(), 0);
    ASSERT_GT(volume.vertexCount, 0u);
    for (int model = 0; model < 2; ++model)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(model ? "generated light volume" : "built-in sphere");
        gLightVolumeModel = model ? &volume : nullptr;
        ResetPointLights();
        ASSERT_NE(AddLight(0, c.height, 0, c.range, c.power, 1, 0, 0), nullptr);
        Frame(0.2f);
        const auto mid = Accum();
        EXPECT_NEAR(mid[0], 128, 6);
        EXPECT_EQ(mid[1], 0);
        EXPECT_EQ(mid[2], 0);
        const auto edge = Accum(4, kMidY);
        EXPECT_NEAR(edge[0], c.edgeRed, 3);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    gLightVolumeModel = nullptr;
    SavePicture("point_light_accum", gDeferredFramebuffer, gLightAccumTexture, gDeferredWidth, gDeferredHeight);
}

// The composite adds the light target over the scene colour; pixels out of
// reach keep the scene's grey.
TEST_F(PointLights, CompositeBrightensTheSceneOnlyWhereLit)
{
    ASSERT_NE(AddLight(0, 1, 0, 3, 3, 1, 0.2f, 0), nullptr);
    Frame(0.2f);
    SavePicture("point_light_scene", gSceneFramebuffers.screen, gScreenTexture5, kSize, kSize);
    const auto mid = Scene(kSize / 2, kSize / 2);
    const auto corner = Scene(2, 2);
    EXPECT_GT(mid[0], 51 + 60);
    EXPECT_GT(mid[0], mid[1]);
    EXPECT_NEAR(corner[0], 51, 3);
    EXPECT_NEAR(corner[1], 51, 3);
    EXPECT_NEAR(corner[2], 51, 3);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Two lights in one place add up (blend one, one); an inactive record below
// the count is not drawn, whatever it holds.
TEST_F(PointLights, LightsAddUpAndInactiveRecordsAreSkipped)
{
    ASSERT_NE(AddLight(0, 1, 0, 2, 1, 1, 1, 1), nullptr);
    Frame(0.2f);
    const int one = Accum()[0];
    ASSERT_GT(one, 40);

    ResetPointLights();
    ASSERT_NE(AddLight(0, 1, 0, 2, 1, 1, 1, 1), nullptr);
    PointLight* off = AddLight(0, 1, 0, 50, 100, 0, 1, 0);
    ASSERT_NE(off, nullptr);
    off->active = 0;
    ASSERT_NE(AddLight(0, 1, 0, 2, 1, 1, 1, 1), nullptr);
    Frame(0.2f);
    const auto two = Accum();
    EXPECT_NEAR(two[0], 2 * one, 3);
    EXPECT_EQ(two[0], two[1]) << "the inactive green light was drawn";
}

// Without an added light the passes leave the normal and light targets and
// the picture as they were.
TEST_F(PointLights, FrameWithoutLightsTouchesNothing)
{
    for (GLuint target : {gDeferredNormalTexture, gLightAccumTexture}) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDeferredFramebuffer);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target, 0);
        glClearColor(0.4f, 0.6f, 0.8f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // A light left over from the last frame must not count once the table is reset.
    ASSERT_NE(AddLight(0, 1, 0, 3, 3, 1, 1, 1), nullptr);
    ResetPointLights();
    Frame(0.3f);
    for (GLuint target : {gDeferredNormalTexture, gLightAccumTexture}) {
        const auto p = TexturePixel(gDeferredFramebuffer, target, kMidX, kMidY);
        EXPECT_NEAR(p[0], 102, 1);
        EXPECT_NEAR(p[1], 153, 1);
        EXPECT_NEAR(p[2], 204, 1);
    }
    const auto mid = Scene(kSize / 2, kSize / 2);
    EXPECT_NEAR(mid[0], 77, 1);
    EXPECT_NEAR(mid[1], 77, 1);
}

// Normals, lights and composite are drawn only where the volumes reach the
// screen. Each case must give the pixels the unbounded passes give: the
// same lights plus one of no power whose volume holds the eye (which takes
// the whole screen). Stale normals outside the volumes must not leak in.
TEST_F(PointLights, BoundedPassesGiveTheWholeScreensPixels)
{
    struct Spot {
        float x, z, range;
    };
    struct Case {
        const char* name;
        std::vector<Spot> spots;
    };
    const Case cases[] = {
        {"off the centre", {{2.5f, -1.5f, 2.0f}}},
        {"over a corner, partly off screen", {{5.5f, 5.5f, 2.5f}}},
        {"two far apart", {{-4.0f, 3.5f, 1.5f}, {3.0f, -4.0f, 2.0f}}},
        {"two overlapping and one apart", {{-4.0f, 3.5f, 1.5f}, {-3.2f, 2.8f, 1.5f}, {3.0f, -4.0f, 2.0f}}},
        {"wholly off screen", {{60.0f, 0.0f, 2.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> accum[2], scene[2];
        for (int whole = 0; whole < 2; ++whole) {
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDeferredFramebuffer);
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                      gDeferredNormalTexture, 0);
            glClearColor(0.9f, 0.1f, 0.3f, 1);  // normals no surface has
            glClear(GL_COLOR_BUFFER_BIT);
            ResetPointLights();
            for (const Spot& s : c.spots)
                ASSERT_NE(AddLight(s.x, 1, s.z, s.range, 3, 1, 0.6f, 0.2f), nullptr);
            if (whole)
                ASSERT_NE(AddLight(0, 5, 0, 50, 0, 0, 0, 0), nullptr);
            Frame(0.2f);
            accum[whole] = ReadAll(gDeferredFramebuffer, gLightAccumTexture, gDeferredWidth, gDeferredHeight);
            scene[whole] = ReadAll(gSceneFramebuffers.screen, gScreenTexture5, kSize, kSize);
        }
        EXPECT_TRUE(accum[0] == accum[1]) << "the light target differs";
        EXPECT_TRUE(scene[0] == scene[1]) << "the picture differs";
        int lit = 0;
        for (size_t i = 0; i < scene[0].size(); i += 4)
            lit += scene[0][i] > 51 + 3;
        if (c.spots[0].x < 10.0f)
            EXPECT_GT(lit, 0);
        else
            EXPECT_EQ(lit, 0);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

// The composite's tiles: disjoint (a pixel drawn twice would add its light
// twice), covering every pixel of every box grown by the margin, cut at the
// screen's edges, and leaving out the tiles that no box reaches, such as the
// gap between two lights far apart.
TEST(LightTiles, TilesCoverTheGrownBoxesOnceAndLeaveTheGapsOut)
{
    const int w = 200, h = 120, tile = 16, margin = 3;
    struct Case {
        const char* name;
        std::vector<LightScreenBox> boxes;
        int rects;  // -1: any number
    };
    const Case cases[] = {
        {"none", {}, 0},
        {"one in the middle", {{-0.1f, -0.1f, 0.1f, 0.1f}}, 1},
        {"two far apart", {{-0.9f, -0.9f, -0.7f, -0.6f}, {0.6f, 0.5f, 0.8f, 0.9f}}, 2},
        {"overlapping", {{-0.5f, -0.5f, 0.2f, 0.1f}, {0.0f, -0.2f, 0.5f, 0.6f}}, -1},
        {"partly off screen", {{0.8f, 0.7f, 1.6f, 1.9f}}, 1},
        {"wholly off screen", {{1.2f, -0.5f, 1.6f, 0.5f}}, 0},
        {"the whole screen", {{-1.0f, -1.0f, 1.0f, 1.0f}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<LightScreenRect> rects = CoverLightBoxes(c.boxes, w, h, margin, tile);
        if (c.rects >= 0)
            EXPECT_EQ((int)rects.size(), c.rects);
        std::vector<int> count((size_t)w * h, 0);
        for (const LightScreenRect& r : rects) {
            ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= w && r.y + r.h <= h);
            EXPECT_EQ(r.x % tile, 0);
            EXPECT_EQ(r.y % tile, 0);
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    ++count[(size_t)y * w + x];
        }
        // Each box's pixels as the scissor takes them, grown by the margin.
        std::vector<uint8_t> reached((size_t)(w / tile + 1) * (h / tile + 1), 0);
        std::vector<uint8_t> inBox((size_t)w * h, 0);
        for (const LightScreenBox& b : c.boxes) {
            const int x0 = std::max(0, (int)std::floor((std::max(b.x0, -1.0f) * 0.5f + 0.5f) * w) - margin);
            const int x1 = std::min(w, (int)std::ceil((std::min(b.x1, 1.0f) * 0.5f + 0.5f) * w) + margin);
            const int y0 = std::max(0, (int)std::floor((std::max(b.y0, -1.0f) * 0.5f + 0.5f) * h) - margin);
            const int y1 = std::min(h, (int)std::ceil((std::min(b.y1, 1.0f) * 0.5f + 0.5f) * h) + margin);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    inBox[(size_t)y * w + x] = 1;
                    reached[(size_t)(y / tile) * (w / tile + 1) + x / tile] = 1;
                }
        }
        int drawn = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = (size_t)y * w + x;
                ASSERT_LE(count[i], 1) << x << "," << y;
                if (inBox[i])
                    ASSERT_EQ(count[i], 1) << x << "," << y;
                drawn += count[i];
                if (count[i])
                    ASSERT_TRUE(reached[(size_t)(y / tile) * (w / tile + 1) + x / tile]) << x << "," << y;
            }
        if (std::string(c.name) == "two far apart")
            EXPECT_LT(drawn, w * h / 4);  // the union's box would take most of the screen
    }
}

// Whether a light reaches within the clearance of the ground or the sea:
// the grid's highest point round its footprint (a cell further each way)
// counts, inactive records do not, and where the grid cannot tell the
// ground is drawn.
TEST(LightsOverGround, ReachTheGroundByTheGridsHighestPointRoundThem)
{
    VEK_TerrainData grid;
    ASSERT_TRUE(grid.Create(1000.0f, 1000.0f, 100, 100));
    for (int c = 0; c < 100; ++c)
        for (int r = 0; r < 100; ++r)
            grid.cells[c][r].height = 5.0f;
    grid.cells[52][50].height = 40.0f;  // a hill top at (520, 500)
    for (int c = 5; c <= 15; ++c)
        for (int r = 0; r < 100; ++r)
            grid.cells[c][r].height = -30.0f;  // a trench under the sea round x = 100
    const auto light = [](float x, float y, float z, float range, bool active) {
        PointLight l;
        l.active = active ? 1 : 0;
        l.range = range;
        l.matrix[12] = x;
        l.matrix[13] = y;
        l.matrix[14] = z;
        return l;
    };
    struct Case {
        const char* name;
        std::vector<PointLight> lights;
        bool reach;
    };
    const Case cases[] = {
        {"high over flat ground", {light(300, 60, 300, 2, true)}, false},
        {"within the clearance", {light(300, 54, 300, 2, true)}, true},
        {"over the hill top", {light(520, 80, 500, 2, true)}, true},
        {"a cell and a footprint from the hill top", {light(500.5f, 80, 500, 2, true)}, true},
        {"two cells and more from the hill top", {light(480, 80, 500, 2, true)}, false},
        {"the sea counts over a trench", {light(100, 50, 500, 2, true)}, true},
        {"an inactive low record", {light(300, 60, 300, 2, true), light(300, 1, 300, 2, false)}, false},
        {"one of two low", {light(300, 60, 300, 2, true), light(700, 10, 700, 2, true)}, true},
        {"off the grid", {light(-50, 500, 500, 2, true)}, true},
        {"no finite place", {light(NAN, 500, 500, 2, true)}, true},
        {"no lights", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LightsReachGround(c.lights.data(), (int32_t)c.lights.size(), grid, 50.0f), c.reach);
    }
    VEK_TerrainData none;
    const PointLight one = light(300, 500, 300, 2, true);
    EXPECT_TRUE(LightsReachGround(&one, 1, none, 50.0f));
    EXPECT_FALSE(LightsReachGround(&one, 0, none, 50.0f));
}

namespace {

// An eye 100 over the middle of a 1000 x 1000 grid, looking down, a ledge
// 30 under it with a light over its middle, the ground below.
const float kMid = 500.0f, kHighEye = 100.0f, kLedge = 70.0f;
int sGroundNormalDraws = 0;
float sLedgeHalf = 6.0f;
void HighView()
{
    glRotatef(90.0f, 1, 0, 0);
    glTranslatef(-kMid, -kHighEye, -kMid);
}
void Flat(float y, float half, float dx = 0.0f)
{
    const float x = kMid + dx;
    glNormal3f(0, 1, 0);
    glBegin(GL_QUADS);
    glVertex3f(x - half, y, kMid - half);
    glVertex3f(x + half, y, kMid - half);
    glVertex3f(x + half, y, kMid + half);
    glVertex3f(x - half, y, kMid + half);
    glEnd();
}
void HighGroundNormals()
{
    ++sGroundNormalDraws;
    glDisable(GL_CULL_FACE);
    Flat(0.0f, 400.0f);
    glEnable(GL_CULL_FACE);
}
void LedgeNormals()
{
    UseTerrainnormalShader();
    glDisable(GL_CULL_FACE);
    Flat(kLedge, sLedgeHalf);
    glEnable(GL_CULL_FACE);
    glUseProgram(0);
}

// Over the colour channels of two RGBA pictures; 99 for equal ones.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double squares = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (i % 4 != 3)
            squares += std::pow((double)a[i] - (double)b[i], 2.0);
    if (squares == 0.0)
        return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / (squares / (0.75 * (double)a.size())));
}

}  // namespace

// Lights high over the ground leave the ground out of the normal pass, and
// the light target and the picture are the ones the pass with the ground
// gives (the same frame without a grid, which cannot tell): the ledge under
// the light is lit either way, pixel for pixel while the light's reach
// stays within the ledge. Where it reaches the ledge's edge, or a part that
// only the scene's depth holds (as a rotor disc does), the normal target
// (at its own size, not the screen's) shows the ground's normals there where
// the ground is drawn and its clear value where it is not: those few pixels
// change. Floor: 40 dB over the light target and over the picture with the
// ledge's edge and a part of about 2 x 2 pixels of the 64 x 64 in reach (the
// demo flight's stills measured 62-73 dB, at most 20 levels, on the
// helicopter's tail beside its lamp).
TEST_F(PointLights, GroundLeftOutUnderHighLightsGivesTheSamePixels)
{
    gApplyCameraViewSeam = HighView;
    gDrawTerrainNormalsSeam = HighGroundNormals;
    gDrawVehiclesNormalsSeam = LedgeNormals;
    const auto frame = [&](bool withGrid, bool depthOnlyPart, std::vector<uint8_t>* accum,
                           std::vector<uint8_t>* scene) {
        if (withGrid) {
            ASSERT_TRUE(gTerrain.Create(1000.0f, 1000.0f, 100, 100));
        } else {
            gTerrain.Clear();
            gTerrain.columns = 1000;
        }
        BindSceneTargets();
        MainPerspective();
        HighView();
        glClearColor(0.2f, 0.2f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        Flat(0.0f, 400.0f);
        Flat(kLedge, sLedgeHalf);
        if (depthOnlyPart)
            Flat(kLedge + 1.0f, 0.5f, 4.0f);  // beside the ledge, over the ground, within reach
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_CULL_FACE);
        ResetPointLights();
        ASSERT_NE(AddLight(kMid, kLedge + 2.0f, kMid, 5.0f, 3.0f, 1, 0.6f, 0.2f), nullptr);
        sGroundNormalDraws = 0;
        RenderDeferredNormals();
        RenderDeferredLights();
        CompositeDeferredLights();
        *accum = ReadAll(gDeferredFramebuffer, gLightAccumTexture, gDeferredWidth, gDeferredHeight);
        *scene = ReadAll(gSceneFramebuffers.screen, gScreenTexture5, kSize, kSize);
    };
    for (bool depthOnlyPart : {false, true}) {
        SCOPED_TRACE(depthOnlyPart ? "an edge and a part in the depth only in reach" : "the reach within the ledge");
        sLedgeHalf = depthOnlyPart ? 3.0f : 6.0f;
        std::vector<uint8_t> accum[2], scene[2];
        frame(false, depthOnlyPart, &accum[0], &scene[0]);
        EXPECT_EQ(sGroundNormalDraws, 1);
        frame(true, depthOnlyPart, &accum[1], &scene[1]);
        EXPECT_EQ(sGroundNormalDraws, 0);
        int lit = 0;
        for (size_t i = 0; i < scene[0].size(); i += 4)
            lit += scene[0][i] > 51 + 3;
        EXPECT_GT(lit, 0);
        if (!depthOnlyPart) {
            EXPECT_TRUE(accum[0] == accum[1]);
            EXPECT_TRUE(scene[0] == scene[1]);
        } else {
            EXPECT_FALSE(accum[0] == accum[1]);
            EXPECT_GT(Psnr(accum[0], accum[1]), 40.0);
            EXPECT_GT(Psnr(scene[0], scene[1]), 40.0);
        }
    }
    gTerrain.Clear();
    gTerrain.columns = 1000;
    gDrawVehiclesNormalsSeam = nullptr;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A full frame's table takes no more lights: the add past it is dropped, the
// count stays at the capacity, and the frame is still marked as lit.
TEST_F(PointLights, FullTableDropsFurtherLights)
{
    for (int i = 0; i < POINT_LIGHT_CAPACITY; ++i)
        ASSERT_NE(AddPointLight(), nullptr) << i;
    EXPECT_EQ(AddPointLight(), nullptr);
    EXPECT_EQ(AddPointLight(), nullptr);
    EXPECT_EQ(gPointLightCount, POINT_LIGHT_CAPACITY);
    EXPECT_EQ(gPointLightsAdded, 1);
    EXPECT_EQ(gPointLights[POINT_LIGHT_CAPACITY - 1].active, 1);
    EXPECT_EQ(gPointLights[POINT_LIGHT_CAPACITY - 1].enabled, 1);
    ResetPointLights();
    EXPECT_EQ(gPointLightCount, 0);
    EXPECT_EQ(gPointLightsAdded, 0);
    EXPECT_EQ(AddPointLight(), &gPointLights[0]);
}

// The deferred targets keep their fixed size whatever the screen size.
TEST_F(PointLights, DeferredTargetsKeepTheirFixedSize)
{
    for (GLuint target : {gDeferredNormalTexture, gLightAccumTexture}) {
        GLint w = 0, h = 0;
        glBindTexture(GL_TEXTURE_2D, target);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        EXPECT_EQ(w, 768);
        EXPECT_EQ(h, 576);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

namespace {

// Level generation clears the light target to black, and leaves the window's
// framebuffer bound.
TEST_F(PointLights, ClearLightAccumulationBlanksTheLightTarget)
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDeferredFramebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gLightAccumTexture, 0);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ClearLightAccumulation();
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    const auto p = Accum(10, 10);
    EXPECT_EQ(p[0] + p[1] + p[2], 0);
}

}  // namespace
