// Pixel tests: a fire preset, a spark burst and a flare group drawn through
// the game's programs on the software renderer, read back. Each picture is
// also saved as a PNG beside the test binary for a person to look at.
#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "camera_state.h"
#include "contentgen.h"
#include "day_lighting.h"
#include "effect_textures.h"
#include "fire_effects.h"
#include "flares.h"
#include "start_textures.h"
#include "water_particles.h"
#include "wind.h"
#include "game_clock.h"
#include "gl_test_window.h"
#include "look_scene.h"
#include "log.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "shader_bank.h"
#include "test_util.h"
#include "vek_image.h"
#include "vek_model.h"
#include "vek_texture_cache.h"

namespace {

const int kSize = 96;

class EffectsDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sContent.reset(new vektest::TempDir());
        ASSERT_TRUE(contentgen::RunSteps(sContent->path(), {"effects"}));
        sUser.reset(new vektest::TempDir());
        gUserFolder = sUser->path();
        vektest::MakeDirs(sUser->path() + "/RFL");
        sWindow.reset(new vektest::GlTestWindow(kSize, kSize));
        ASSERT_TRUE(sWindow->ok() && sWindow->glewReady());
        char cwd[4096];
        sOldDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
        ASSERT_EQ(chdir(vektest::SourceDir().c_str()), 0);  // the bank reads "shader/"
        // The programs' window size is the window's, as in the game.
        sOldScreen[0] = gScreenWidth;
        sOldScreen[1] = gScreenHeight;
        gScreenWidth = gScreenHeight = kSize;
        LoadAllShaders();
        VEK_CreateTextureCache();
        VEK_SetImageInvertAlpha(true);
        gParticleTexture = VEK_LoadTexture(sContent->file("gfx/particles.png").c_str());
        gVolumetricTexture = VEK_LoadTexture(sContent->file("gfx/volumetric1.png").c_str());
        gLightFlareTexture = VEK_LoadTexture(sContent->file("gfx/lightflare.png").c_str());
        ASSERT_NE(gParticleTexture, 0u);
        ASSERT_NE(gVolumetricTexture, 0u);
        ASSERT_NE(gLightFlareTexture, 0u);
        // The scene depth the soft programs compare against: nothing in front.
        const uint8_t far[4] = {255, 255, 255, 255};
        glGenTextures(1, &sFarDepth);
        glBindTexture(GL_TEXTURE_2D, sFarDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, far);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        VEK_SetParticleSecondTexture(sFarDepth);
        gScreenDepthStencilTexture = sFarDepth;
    }
    static void TearDownTestSuite()
    {
        glDeleteTextures(1, &sFarDepth);
        gScreenDepthStencilTexture = 0;
        FreeAllShaders();
        gScreenWidth = sOldScreen[0];
        gScreenHeight = sOldScreen[1];
        VEK_DestroyTextureCache();
        if (chdir(sOldDir.c_str()) != 0) ADD_FAILURE();
        sWindow.reset();
        sUser.reset();
        sContent.reset();
    }
    void SetUp() override
    {
        gFrameFactor = 1.0f;
        gGameTimeMs = 0;
        srand(12);
        // Eye at (0, 0, 6) looking along -z.
        gCamera = {0, 0, 6, 0, 0, 0};
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(50.0, 1.0, 0.5, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, 0, -6);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glDisable(GL_ALPHA_TEST);
    }
    void TearDown() override { FreeParticleEffects(); }

    // The whole colour buffer, bottom row first, saved as name.png.
    static std::vector<uint8_t> ReadBack(const std::string& name)
    {
        std::vector<uint8_t> px((size_t)kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        vektest::KeepLookPicture(px, kSize, name + ".png");  // with VEK_LOOK_DIR only
        return px;
    }
    static std::array<int, 3> Sum(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1)
    {
        std::array<int, 3> s = {0, 0, 0};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) s[c] += px[((size_t)y * kSize + x) * 4 + c];
        return s;
    }
    static int Lit(const std::vector<uint8_t>& px)
    {
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4) n += (px[i] + px[i + 1] + px[i + 2]) > 60 ? 1 : 0;
        return n;
    }

    static inline std::unique_ptr<vektest::TempDir> sContent, sUser;
    static inline std::unique_ptr<vektest::GlTestWindow> sWindow;
    static inline std::string sOldDir;
    static inline GLuint sFarDepth = 0;
    static inline int sOldScreen[2] = {0, 0};
};

TEST_F(EffectsDraw, FirePresetBurnsOrangeAboveItsBase)
{
    InitParticleEffects();
    ASSERT_NE(gSoftflareProgram, 0u);
    for (int frame = 0; frame < 40; ++frame) {
        for (int k = 0; k < 3; ++k) SpawnFlameSprite(0, -1.5f, 0, 0, k % 8, 1.0f, 0.3f);
        UpdateParticleEffects();
    }
    DrawParticleEffects();
    const std::vector<uint8_t> px = ReadBack("effects_fire");
    // The fire stands in the middle of the picture: warm, red over green over blue.
    const std::array<int, 3> mid = Sum(px, kSize / 2 - 10, kSize / 2 - 20, kSize / 2 + 10, kSize / 2 + 5);
    EXPECT_GT(mid[0], 20 * 25 * 80);
    EXPECT_GT(mid[0], mid[1]);
    EXPECT_GT(mid[1], mid[2]);
    // The sides stay dark.
    const std::array<int, 3> side = Sum(px, 0, 0, 10, kSize);
    EXPECT_LT(side[0] + side[1] + side[2], 10 * kSize * 10);
}

TEST_F(EffectsDraw, SparkBurstStreaksOutFromItsPoint)
{
    InitParticleEffects();
    ASSERT_NE(gVolumlineProgram, 0u);
    SpawnSparks(0, 0, 0, 1, 150);
    for (int frame = 0; frame < 8; ++frame) UpdateParticleEffects();
    DrawParticleEffects();
    const std::vector<uint8_t> px = ReadBack("effects_sparks");
    EXPECT_GT(Lit(px), 60) << "the sparks' strips cover some pixels";
    const std::array<int, 3> all = Sum(px, 0, 0, kSize, kSize);
    EXPECT_GE(all[0], all[2]) << "hot sparks are white to yellow, never blue";
    FreeParticleEffects();
    glClear(GL_COLOR_BUFFER_BIT);
    InitParticleEffects();
    DrawParticleEffects();
    EXPECT_EQ(Lit(ReadBack("effects_sparks_none")), 0) << "an empty burst draws nothing";
}

// Plays the light drawer: one sprite per lit flare joint of the mast, in its
// group's colour and size, at the joint's position in view space.
void AddMastFlares(const VEK_Ms3d_model& mast, const FlareJointList& list, float scale)
{
    ResetFlareSpriteCounts();
    for (int i = 0; i < list.count; ++i) {
        const FlareGroup& g = gFlareGroups.groups[list.pairs[i][1]];
        if (!g.on) continue;
        float at[3];
        VEK_GetJointRestPosition(&mast, list.pairs[i][0], at);
        glPushMatrix();
        glTranslatef(at[0] * scale, (at[1] - 6.0f) * scale, at[2] * scale);
        // Centred at the translated origin, unturned, the atlas's round glow;
        // the light's window place (0, 0) at depth 1 is in front of the far scene.
        AddFlareSprite(0.5f, 0.0f, 0.0f, 0.0f, 0.35f, 0.0f, 1.0f, 1.0f, g.colour[0], g.colour[1], g.colour[2],
                       g.colour[3], 0.0f, 0.125f, 0, 0, 1.0f);
        // The batch holds what one draw shows; the drawer draws per light here.
        DrawFlareSprites();
        ResetFlareSpriteCounts();
        glPopMatrix();
    }
}

TEST_F(EffectsDraw, FlareGroupDrawsInItsColourAndGoesDarkWhenItBlinksOff)
{
    VEK_Ms3d_model mast;
    ASSERT_TRUE(VEK_LoadMs3dFile(&mast, sContent->file("models/effects/flaremast.ms3d").c_str(), 1));
    gFlareGroups = {};
    FlareJointList list;
    CollectFlareGroups(&list, &mast);
    ResetFlareGroups();
    ApplyFlareGroupPresets(0);
    CreateFlareSpriteBuffers();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);

    gGameTimeMs = 100;  // group 0 is lit from the start until its on period runs out
    const float scale = 0.3f;
    AddMastFlares(mast, list, scale);
    std::vector<uint8_t> lit = ReadBack("effects_flares_on");
    // The top lamp (group 0) is red, the left lamp (group 1) green.
    auto at = [&](float x, float y) {
        float v[3];
        GLdouble mv[16], pr[16], wx, wy, wz;
        GLint vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        glGetIntegerv(GL_VIEWPORT, vp);
        v[0] = x * scale;
        v[1] = (y - 6.0f) * scale;
        v[2] = 0;
        gluProject(v[0], v[1], v[2], mv, pr, vp, &wx, &wy, &wz);
        return std::array<int, 2>{(int)wx, (int)wy};
    };
    const std::array<int, 2> top = at(0, 12.45f), left = at(-0.8f, 6.25f);
    auto around = [&](const std::vector<uint8_t>& px, std::array<int, 2> p) {
        return Sum(px, std::max(0, p[0] - 6), std::max(0, p[1] - 6), std::min(kSize, p[0] + 7), std::min(kSize, p[1] + 7));
    };
    const std::array<int, 3> topLit = around(lit, top), leftLit = around(lit, left);
    EXPECT_GT(topLit[0], 2 * topLit[1]) << "group 0 is red";
    EXPECT_GT(topLit[0], 169 * 20);
    EXPECT_GT(leftLit[1], leftLit[0]) << "group 1 is green";

    gGameTimeMs = 100 + 300;  // past 250 ms lit: group 0 goes dark, group 1 has no blinking
    UpdateFlareGroupBlink();
    ASSERT_EQ(gFlareGroups.groups[0].on, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    AddMastFlares(mast, list, scale);
    std::vector<uint8_t> dark = ReadBack("effects_flares_blinked");
    const std::array<int, 3> topDark = around(dark, top), leftDark = around(dark, left);
    EXPECT_LT(topDark[0], topLit[0] / 4);
    EXPECT_EQ(leftDark[1], leftLit[1]);

    // An empty batch draws nothing and leaves the depth state alone.
    ResetFlareSpriteCounts();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    DrawFlareSprites();
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDepthMask(GL_TRUE);
    DeleteFlareSpriteBuffers();
}


// A light's streak (the atlas past its first eighth) through the flare
// program matches the same quad drawn whole by the fixed pipeline with the
// same texture and colour, at sizes that sample every mip level from the
// finest to the coarsest and turned: the program draws only part of the quad,
// and the part it leaves out must be clear at the level the sampler takes.
TEST_F(EffectsDraw, StreakDrawsLikeTheWholeQuadAtEveryMipLevel)
{
    struct Case {
        float half, aspect, turn;
    };
    const Case cases[] = {{2.7f, 1.0f, 0.0f},  {1.6f, 1.0f, 0.0f},  {0.8f, 1.0f, 0.0f},  {0.4f, 1.0f, 0.0f},
                          {0.2f, 1.0f, 0.0f},  {0.1f, 1.0f, 0.0f},  {40.0f, 0.05f, 0.0f}, {20.0f, 0.05f, 0.0f},
                          {8.0f, 0.05f, 0.0f}, {2.4f, 0.5f, 30.0f}, {1.1f, 0.3f, 75.0f}};
    CreateFlareSpriteBuffers();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    const float colour[4] = {1.0f, 0.8f, 0.6f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "half " << c.half << " aspect " << c.aspect << " turn " << c.turn);
        glClear(GL_COLOR_BUFFER_BIT);
        ResetFlareSpriteCounts();
        AddFlareSprite(1.0f, 0.1f, -0.2f, 0.0f, c.half, c.turn, 1.0f, c.aspect, colour[0], colour[1], colour[2],
                       colour[3], 0.125f, 1.0f, 0, 0, 1.0f);
        DrawFlareSprites();
        ResetFlareSpriteCounts();
        const std::vector<uint8_t> drawn = ReadBack("effects_streak");

        // The whole quad: corners (+-half, +-half x aspect) turned, u = 1/8 on
        // the right, 1 on the left, v = 1 on top.
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(0);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, gLightFlareTexture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glColor4fv(colour);
        const float a = c.turn * 0.017453292f, s = std::sin(a), k = std::cos(a);
        static const float kSigns[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
        glBegin(GL_QUADS);
        for (const auto& sign : kSigns) {
            const float x = sign[0] * c.half, y = sign[1] * c.half * c.aspect;
            glTexCoord2f(sign[0] > 0 ? 0.125f : 1.0f, sign[1] > 0 ? 1.0f : 0.0f);
            glVertex3f(0.1f + k * x - s * y, -0.2f + s * x + k * y, 0.0f);
        }
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        const std::vector<uint8_t> whole = ReadBack("effects_streak_whole");

        EXPECT_GT(Lit(whole), 0) << "the streak shows";
        int worst = 0;
        for (size_t i = 0; i < whole.size(); i += 4)
            for (int ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(whole[i + ch] - drawn[i + ch]));
        EXPECT_LE(worst, 1);
    }
    glColor4f(1, 1, 1, 1);
    DeleteFlareSpriteBuffers();
}

// Lights add to the picture whatever blending and alpha test the draws
// before them left: each inherited state draws the same round glow as
// additive blending does, and is back in place afterwards.
TEST_F(EffectsDraw, FlareGlowsAddLightWhateverStateTheyInherit)
{
    struct Case {
        const char* name;
        bool blend;
        GLenum src, dst;
        bool alphaTest;
    };
    const Case cases[] = {{"blending off", false, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false},
                          {"a blend that keeps the target", true, GL_ZERO, GL_ONE, false},
                          {"an alpha test at 0.95", true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true},
                          {"the usual blend", true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false}};
    CreateFlareSpriteBuffers();
    glAlphaFunc(GL_GREATER, 0.95f);
    auto draw = [] {
        glClearColor(0.2f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ResetFlareSpriteCounts();
        AddFlareSprite(0.5f, 0.0f, 0.0f, 0.0f, 1.2f, 0.0f, 1.0f, 1.0f, 1.0f, 0.3f, 0.2f, 0.8f, 0.0f, 0.125f, 0, 0,
                       1.0f);
        DrawFlareSprites();
    };
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    draw();
    const std::vector<uint8_t> additive = ReadBack("effects_glow_additive");
    EXPECT_GT(Lit(additive), 20) << "the glow shows";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        glBlendFunc(c.src, c.dst);
        c.alphaTest ? glEnable(GL_ALPHA_TEST) : glDisable(GL_ALPHA_TEST);
        draw();
        const std::vector<uint8_t> drawn = ReadBack("effects_glow_inherited");
        int worst = 0;
        for (size_t i = 0; i < drawn.size(); i += 4)
            for (int ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(additive[i + ch] - drawn[i + ch]));
        EXPECT_LE(worst, 1);
        GLint src = 0, dst = 0;
        glGetIntegerv(GL_BLEND_SRC, &src);
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), c.alphaTest ? GL_TRUE : GL_FALSE);
        EXPECT_EQ((GLenum)src, c.src);
        EXPECT_EQ((GLenum)dst, c.dst);
    }
    glDisable(GL_ALPHA_TEST);
    glClearColor(0, 0, 0, 1);
    ResetFlareSpriteCounts();
    DeleteFlareSpriteBuffers();
}
}  // namespace

namespace {

// The water-particle batch through the flares program: a sprite at its
// world position, as wide as its size, turned to the camera.
TEST_F(EffectsDraw, WaterParticlesDrawAsCameraFacingSpritesAtTheirPositions)
{
    const GLuint atlas = VEK_LoadTexture(sContent->file("gfx/flares/flares.png").c_str());
    ASSERT_NE(atlas, 0u);
    gTextureIds[TEXTURE_ID_FLARES] = atlas;
    CreateWaterParticleBuffers();
    ClearWaterParticles();
    gWind.strength = 0;
    // Eye 6 units in front of (20, 10, 0), looking along -z.
    gCamera = {20, 10, 6, 0, 0, 0};
    glLoadIdentity();
    glTranslatef(-20, -10, -6);
    SpawnWaterParticle(1, 20.0f, 10.0f, 0.0f, 1.0f, 200.0f, 0, 0, 0, 0, 0);
    for (int frame = 0; frame < 100; ++frame) {  // past the fade-in
        CollectWaterParticles();
        UpdateWaterParticles();
    }
    CollectWaterParticles();
    FillWaterParticleBuffers();
    ASSERT_EQ(gWaterParticleBuffers.vertexCount, 4);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawWaterParticles();
    glDisable(GL_BLEND);
    const std::vector<uint8_t> px = ReadBack("effects_water_particle");
    // A half-width of 1 at 6 units fills about a fifth of the 50-degree view
    // around the centre; the corners of the picture stay dark.
    const std::array<int, 3> centre = Sum(px, kSize / 2 - 4, kSize / 2 - 4, kSize / 2 + 4, kSize / 2 + 4);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 64 * 3 * 20);
    const std::array<int, 3> corner = Sum(px, 0, 0, 16, 16);
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
    EXPECT_GT(Lit(px), 30);
    EXPECT_LT(Lit(px), kSize * kSize / 2);
    DeleteWaterParticleBuffers();
    ClearWaterParticles();
    gTextureIds[TEXTURE_ID_FLARES] = 0;
    VEK_DeleteTexture(atlas);
}

}  // namespace
