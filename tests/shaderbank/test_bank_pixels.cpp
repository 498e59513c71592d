// Pixel checks, one per program family: the lit ground, the sea surface and
// a screen pass, drawn with the real programs on the software renderer.
// With VEK_SHADERBANK_PICTURES set to a folder, each check also writes what
// it drew there as a PPM picture.
#include "bank_fixture.h"
#include "frame_readback.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "deferred_lighting.h"
#include "game_hooks.h"
#include "vek_math.h"
#include "world_programs.h"
#include "terrain_grid.h"
#include "vek_shadow_params.h"
#include "water_surface.h"
#include "weather_state.h"
#include "world_render_state.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace banktest;

namespace {

GLuint PatternTexture(int unit, int size, const std::vector<uint8_t>& rgba)
{
    const GLuint t = NearestTexture(unit, GL_RGBA, size, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glActiveTexture(GL_TEXTURE0 + unit);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glActiveTexture(GL_TEXTURE0);
    return t;
}

// A depth texture whose comparison gives lit everywhere with LEQUAL (its
// depth is 1), shadow everywhere with NEVER.
GLuint ShadowTexture(int unit, GLenum compare = GL_LEQUAL)
{
    const float depth[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    GLuint t = 0;
    glActiveTexture(GL_TEXTURE0 + unit);
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, compare);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 4, 4, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
    glActiveTexture(GL_TEXTURE0);
    return t;
}

int Sum(const std::array<uint8_t, 4>& p) { return p[0] + p[1] + p[2]; }

// The sea's stain map sits on unit 8.
void BindStainMap(GLuint texture)
{
    glActiveTexture(GL_TEXTURE8);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace

class BankPixels : public BankTest {
protected:
    static void SetUpTestSuite()
    {
        BankTest::SetUpTestSuite();
        LoadAllShaders();
    }
    static void TearDownTestSuite()
    {
        FreeAllShaders();
        BankTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        BankTest::SetUp();
        gDarkness = 0.0f;
        gCloudiness = 0.0f;
        gRainAmount = 0.0f;
        gShadowsEnabled = 0;
        gTerrain.columns = gTerrain.rows = 1000;
        gLightPosition[0] = 5000.0f;  // the sun at 45 degrees
        gLightPosition[1] = 5000.0f;
        gLightPosition[2] = 0.0f;
        UpdateFogShaderParams();
    }
    void TearDown() override
    {
        for (GLuint t : textures_)
            glDeleteTextures(1, &t);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        BankTest::TearDown();
    }
    void Solid(int unit, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        textures_.push_back(SolidTexture(unit, r, g, b, a));
    }
    // The ground's detail maps, tints, occlusion and cloud shadows mid grey,
    // its normal maps straight up, and every layer in one colour.
    void PlainGround(uint8_t r, uint8_t g, uint8_t b)
    {
        for (int unit : {1, 2, 3, 7, 8, 14})
            Solid(unit, 128, 128, 128);
        for (int unit : {0, 5, 15})
            Solid(unit, 128, 128, 255);
        for (int unit : {9, 10, 11, 12, 13})
            Solid(unit, r, g, b);
        glActiveTexture(GL_TEXTURE0);
    }
    // An orthographic view of world x and z from -1 to 1, looking straight
    // down at height h from the given distance above it, cleared to black;
    // no depth test, culling or blending.
    void LookDown(float h, float distance)
    {
        glViewport(0, 0, sWindow->width(), sWindow->height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, 0.1, 1e6);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, 0, -distance);
        glRotatef(90, 1, 0, 0);
        glTranslatef(0, -h, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // A surf strip over the square at ground height h, its fourth value the
    // strip-end flag, drawn with the foam program; reads the middle pixel.
    std::array<uint8_t, 4> DrawSurf(float h, float flag)
    {
        UseFoamShader(0.0f);
        glBegin(GL_QUADS);
        glVertex4f(-1, h, -1, flag);
        glVertex4f(-1, h, 1, flag);
        glVertex4f(1, h, 1, flag);
        glVertex4f(1, h, -1, flag);
        glEnd();
        glUseProgram(0);
        return sWindow->ReadPixel(32, 32);
    }
    // Looks down at a horizontal square of world x and z from -1 to 1 at
    // height h, from the given distance, through an orthographic view.
    std::array<uint8_t, 4> DrawGround(float h, float distance)
    {
        LookDown(h, distance);
        glColor4f(1, 1, 1, 1);
        glNormal3f(0, 1, 0);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(-1, h, -1);
        glTexCoord2f(0, 1);
        glVertex3f(-1, h, 1);
        glTexCoord2f(1, 1);
        glVertex3f(1, h, 1);
        glTexCoord2f(1, 0);
        glVertex3f(1, h, -1);
        glEnd();
        return sWindow->ReadPixel(32, 32);
    }
    // The water programs' textures: flat normal maps, a plain reflection and
    // refraction, no stains, and on unit 13 the plane's cloud shadows or the
    // grid's foam.
    void SeaTextures(const uint8_t reflection[3], const uint8_t refraction[3], const uint8_t unit13[3])
    {
        for (int unit : {0, 3, 5, 7, 12})
            Solid(unit, 128, 128, 255);
        Solid(1, reflection[0], reflection[1], reflection[2]);
        Solid(2, refraction[0], refraction[1], refraction[2]);
        Solid(8, 0, 0, 0);
        Solid(13, unit13[0], unit13[1], unit13[2]);
        glActiveTexture(GL_TEXTURE0);
    }
    // The scene depth (unit 4) at an eye distance, in the game's kind of
    // perspective (near 0.05, far 200000).
    void SceneDepthAt(double distance)
    {
        const double n = kSeaNear, f = kSeaFar;
        const double ndc = (-(f + n) / (f - n) * -distance - 2.0 * f * n / (f - n)) / distance;
        textures_.push_back(DepthTexture(4, (float)(ndc * 0.5 + 0.5)));
        glActiveTexture(GL_TEXTURE0);
    }
    // A horizontal square at height 0 of half size `half`, looked at straight
    // down from `above` through that perspective, drawn with the near grid's
    // program or the far plane's; the eye the programs are given may stand
    // `eyeX` aside. Returns the middle pixel.
    std::array<uint8_t, 4> DrawSea(bool grid, float above, float half, float eyeX = 0.0f)
    {
        gCamera = {eyeX, above, 0, 0, 90, 0};
        const float sun[4] = {0.0f, 100.0f, -5000.0f, 1.0f};
        if (grid)
            UseWater3dShader(sun);
        else
            UseWaterShader(sun);
        glUniform2f(glGetUniformLocation(grid ? gWater3dProgram : gWaterProgram, "rozm"), 64.0f, 64.0f);
        WindowFrustum(kSeaNear, kSeaFar);
        glTranslatef(0, 0, -above);
        glRotatef(90, 1, 0, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glNormal3f(0, 1, 0);
        glBegin(GL_QUADS);
        glVertex3f(-half, 0, -half);
        glVertex3f(-half, 0, half);
        glVertex3f(half, 0, half);
        glVertex3f(half, 0, -half);
        glEnd();
        glUseProgram(0);
        return sWindow->ReadPixel(32, 32);
    }
    static constexpr double kSeaNear = 0.05, kSeaFar = 200000.0;
    static void Picture(const char* name)
    {
        const char* folder = getenv("VEK_SHADERBANK_PICTURES");
        if (!folder)
            return;
        const int w = sWindow->width(), h = sWindow->height();
        std::vector<uint8_t> rgb((size_t)w * h * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        FILE* f = fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
        if (!f)
            return;
        fprintf(f, "P6\n%d %d\n255\n", w, h);
        for (int y = h - 1; y >= 0; --y)
            fwrite(&rgb[(size_t)y * w * 3], 1, (size_t)w * 3, f);
        fclose(f);
    }
    std::vector<GLuint> textures_;
};

TEST_F(BankPixels, GroundLayersSunAndFog)
{
    // Detail maps and tints neutral (mid grey), normal maps straight up,
    // occlusion and cloud shadows clear.
    for (int unit : {1, 3, 7, 8})
        Solid(unit, 128, 128, 128);
    for (int unit : {0, 5, 15})
        Solid(unit, 128, 128, 255);
    Solid(2, 255, 255, 255);
    Solid(14, 255, 255, 255);
    Solid(9, 40, 160, 40);    // grass
    Solid(13, 40, 160, 40);
    Solid(10, 220, 200, 120); // sand
    Solid(11, 120, 120, 120); // rock
    Solid(12, 250, 250, 250); // snow
    textures_.push_back(ShadowTexture(6));
    Solid(16, 0, 0, 0);
    glActiveTexture(GL_TEXTURE0);

    // Near the water line the ground is sand, higher up grass.
    UseTerrainnewShader(0.0f);
    const auto shore = DrawGround(0.0f, 10.0f);
    Picture("terrain_shore");
    UseTerrainnewShader(0.0f);
    const auto meadow = DrawGround(100.0f, 10.0f);
    Picture("terrain_meadow");
    EXPECT_GT(shore[0], shore[1] * 0.9);  // sandy: red close to green
    EXPECT_GT(meadow[1], meadow[0] * 2);  // grassy: green well above red
    EXPECT_GT(Sum(meadow), 60);

    // The layers follow the island's heights (up to about 1100 m): grass on
    // the hills, bare rock above about 700 m, snow on the flat tops.
    UseTerrainnewShader(0.0f);
    const auto hill = DrawGround(400.0f, 10.0f);
    UseTerrainnewShader(0.0f);
    const auto bare = DrawGround(850.0f, 10.0f);
    Picture("terrain_bare_rock");
    UseTerrainnewShader(0.0f);
    const auto top = DrawGround(1050.0f, 10.0f);
    Picture("terrain_snow");
    EXPECT_GT(hill[1], hill[0] * 2);    // grass
    EXPECT_NEAR(bare[0], bare[1], 6);   // grey rock
    EXPECT_NEAR(bare[1], bare[2], 6);
    EXPECT_GT(top[2], bare[2] * 1.5);   // snow, well above the rock

    // The sun below the horizon leaves only the ambient part.
    gLightPosition[1] = -5000.0f;
    UseTerrainnewShader(0.0f);
    const auto night = DrawGround(100.0f, 10.0f);
    EXPECT_LT(Sum(night), Sum(meadow) * 0.6);
    gLightPosition[1] = 5000.0f;

    // Far away the ground disappears in the fog colour.
    UseTerrainnewShader(0.0f);
    const auto far = DrawGround(100.0f, 40000.0f);
    EXPECT_NEAR(far[0], gFogColor[0] * 255, 3);
    EXPECT_NEAR(far[1], gFogColor[1] * 255, 3);
    EXPECT_NEAR(far[2], gFogColor[2] * 255, 3);
}

// The ground's build without shadows draws what the full build draws at a
// shadow power of 0, whatever its shadow maps hold; with power the full
// build darkens the shadowed ground.
TEST_F(BankPixels, UnshadowedGroundMatchesTheFullBuildWithoutShadowPower)
{
    for (int unit : {1, 3, 7, 8, 14})
        Solid(unit, 128, 128, 128);
    for (int unit : {0, 5, 15})
        Solid(unit, 128, 128, 255);
    Solid(2, 200, 200, 200);  // some cloud shadow
    for (int unit : {9, 13})
        Solid(unit, 40, 160, 40);
    Solid(10, 220, 200, 120);
    Solid(11, 120, 120, 120);
    Solid(12, 250, 250, 250);
    // Every shadow map in full shadow: its comparison never passes.
    for (int unit : {6, 16, 17, 18, 19})
        textures_.push_back(ShadowTexture(unit, GL_NEVER));
    glActiveTexture(GL_TEXTURE0);
    const uint8_t enabled = gShadowsEnabled;
    const float power = gShadowPower;
    gShadowsEnabled = 1;
    gShadowPower = 0.9f;

    UseTerrainnewShader(0.0f);
    ASSERT_EQ(gTerrainnewProgram, BankVariantProgram(BANK_VARIANT_TerrainnewUnshadowed));
    const auto unshadowed = DrawGround(100.0f, 10.0f);
    UseTerrainnewShader(0.4f);
    ASSERT_NE(gTerrainnewProgram, BankVariantProgram(BANK_VARIANT_TerrainnewUnshadowed));
    const auto shadowed = DrawGround(100.0f, 10.0f);
    glUniform1f(gTerrainnewLocShadowPower, 0.0f);
    const auto full = DrawGround(100.0f, 10.0f);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(unshadowed[c], full[c]) << c;
    EXPECT_LT(Sum(shadowed), Sum(full) * 0.8);
    gShadowsEnabled = enabled;
    gShadowPower = power;
}

// The hull's builds without the shadow cascades or the searchlight draw what
// the full build draws with that power at 0, whatever the shadow maps hold;
// the full build with the powers on shows both.
TEST_F(BankPixels, HeliBuildsMatchTheFullBuildWithTheirPowersAtZero)
{
    Solid(0, 180, 60, 40);   // paint
    Solid(1, 128, 128, 255);  // flat normal map
    Solid(2, 90, 120, 200);   // the environment
    // Every shadow map in full shadow: its comparison never passes.
    for (int unit : {16, 17, 18, 19})
        textures_.push_back(ShadowTexture(unit, GL_NEVER));
    glActiveTexture(GL_TEXTURE0);
    const uint8_t enabled = gShadowsEnabled;
    const float power = gShadowPower;
    const SearchlightOnHook hook = gSearchlightOnHook;
    const SearchlightOnHook lampOn = [] { return true; };
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const BankVariant builds[3] = {BANK_VARIANT_HeliUnshadowed, BANK_VARIANT_HeliUnlit,
                                   BANK_VARIANT_HeliUnshadowedUnlit};
    struct Case {
        bool shadows, searchlight;
        BankVariant build;
    };
    const Case cases[] = {{false, false, BANK_VARIANT_HeliUnshadowedUnlit},
                          {false, true, BANK_VARIANT_HeliUnshadowed},
                          {true, false, BANK_VARIANT_HeliUnlit}};
    gShadowPower = 0.9f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shadows " << c.shadows << " searchlight " << c.searchlight);
        gShadowsEnabled = c.shadows ? 1 : 0;
        gSearchlightOnHook = c.searchlight ? lampOn : nullptr;
        UseHeliShader(identity, 0.0f, 1.0f, 0.0f, 0.0f);
        ASSERT_EQ(gHeliProgram, BankVariantProgram(c.build));
        glUniform4f(gHeliLocFar_d, 2.0f, 2.0f, 2.0f, 2.0f);  // the first cascade everywhere
        const auto left = DrawGround(100.0f, 10.0f);
        // The full build, the power the build leaves out put to 0.
        gShadowsEnabled = 1;
        gSearchlightOnHook = lampOn;
        UseHeliShader(identity, 0.0f, 1.0f, 0.0f, 0.0f);
        for (BankVariant b : builds)
            ASSERT_NE(gHeliProgram, BankVariantProgram(b));
        glUniform4f(gHeliLocFar_d, 2.0f, 2.0f, 2.0f, 2.0f);  // the first cascade everywhere
        if (!c.shadows)
            glUniform1f(gHeliLocShadowPower, 0.0f);
        if (!c.searchlight)
            glUniform1f(gHeliLocLightPower, 0.0f);
        const auto full = DrawGround(100.0f, 10.0f);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(left[ch], full[ch]) << ch;
        // What the build leaves out shows in the full build on its own.
        glUniform1f(gHeliLocShadowPower, c.shadows ? 0.0f : 0.9f);
        glUniform1f(gHeliLocLightPower, c.searchlight ? 0.0f : 300.0f);
        const auto leftOut = DrawGround(100.0f, 10.0f);
        glUniform1f(gHeliLocShadowPower, 0.0f);
        glUniform1f(gHeliLocLightPower, 0.0f);
        const auto neither = DrawGround(100.0f, 10.0f);
        EXPECT_NE(Sum(leftOut), Sum(neither));
        glUseProgram(0);
    }
    gShadowsEnabled = enabled;
    gShadowPower = power;
    gSearchlightOnHook = hook;
}

// The ground's two parts meet at the detail reach in eye depth: the near
// part's build keeps what is nearer, the far part's what is beyond, each
// by an eye-space clip plane.
TEST_F(BankPixels, GroundPartsSplitAtTheDetailReach)
{
    PlainGround(40, 160, 40);
    glViewport(0, 0, sWindow->width(), sWindow->height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, 0.1, 1e6);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    const double reach = kGroundDetailReach;
    const double nearSide[4] = {0.0, 0.0, 1.0, reach}, farSide[4] = {0.0, 0.0, -1.0, -reach};
    glClipPlane(GL_CLIP_PLANE1, nearSide);
    glClipPlane(GL_CLIP_PLANE2, farSide);
    // A strip from 100 m of eye depth on the left to 300 m on the right.
    auto strip = [&](GroundReach part, GLenum plane) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(plane);
        UseTerrainnewShaderPart(0.0f, part);
        glColor4f(1, 1, 1, 1);
        glNormal3f(0, 0, 1);
        glBegin(GL_QUADS);
        glVertex3f(-1, -1, -100);
        glVertex3f(1, -1, -300);
        glVertex3f(1, 1, -300);
        glVertex3f(-1, 1, -100);
        glEnd();
        glDisable(plane);
        glUseProgram(0);
        return std::make_pair(sWindow->ReadPixel(8, 32), sWindow->ReadPixel(56, 32));
    };
    const auto nearPart = strip(GROUND_NEAR, GL_CLIP_PLANE1);
    const auto farPart = strip(GROUND_FAR, GL_CLIP_PLANE2);
    EXPECT_GT(Sum(nearPart.first), 30);
    EXPECT_EQ(Sum(nearPart.second), 0);
    EXPECT_EQ(Sum(farPart.first), 0);
    EXPECT_GT(Sum(farPart.second), 30);
}

// Each part's builds for tile heights draw what the part's full build draws
// on ground within their heights; outside them the full build shows the
// beach's sand or the peaks' rock and snow, which they leave out.
TEST_F(BankPixels, HeightBuildsMatchTheFullBuildWithinTheirHeights)
{
    for (int unit : {1, 2, 7, 8, 14})
        Solid(unit, 128, 128, 128);
    Solid(3, 255, 255, 255);  // the height noise at its top: rock and snow as low as they come
    for (int unit : {0, 5, 15})
        Solid(unit, 128, 128, 255);
    for (int unit : {9, 13})
        Solid(unit, 40, 160, 40);
    Solid(10, 230, 210, 120);  // sand
    Solid(11, 120, 120, 120);
    Solid(12, 250, 250, 250);
    glActiveTexture(GL_TEXTURE0);
    struct Part {
        GroundReach reach;
        float distance;  // within the detail maps' reach or beyond
    } parts[] = {{GROUND_NEAR, 100.0f}, {GROUND_FAR, 1000.0f}};
    struct Band {
        GroundBand band;
        float low, high;  // the heights it is built for
    } bands[] = {{GROUND_INLAND, kGroundInlandLow, kGroundInlandHigh},
                 {GROUND_LOWLAND, -1e30f, kGroundInlandHigh},
                 {GROUND_HIGHLAND, kGroundInlandLow, 1e30f}};
    for (const Part& p : parts)
        for (const Band& b : bands)
            for (float h : {0.5f, kGroundInlandLow, 100.0f, kGroundInlandHigh, 1000.0f}) {
                UseTerrainnewShaderPart(0.0f, p.reach);
                const uint32_t full = gTerrainnewProgram;
                const auto any = DrawGround(h, p.distance);
                UseTerrainnewShaderPart(0.0f, p.reach, b.band);
                ASSERT_NE(gTerrainnewProgram, full);
                const auto banded = DrawGround(h, p.distance);
                if (h < b.low || h > b.high) {
                    EXPECT_GT(std::abs(Sum(any) - Sum(banded)), 30) << p.reach << " " << b.band << " " << h;
                    continue;
                }
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(any[c], banded[c], 1) << p.reach << " " << b.band << " " << h << " " << c;
            }
    UseTerrainnewShaderPart(0.0f, GROUND_FAR, GROUND_INLAND);
    EXPECT_EQ(gTerrainnewProgram, BankVariantProgram(BANK_VARIANT_TerrainnewUnshadowedFarInland));
    UseTerrainnewShaderPart(0.0f, GROUND_NEAR, GROUND_HIGHLAND);
    EXPECT_EQ(gTerrainnewProgram, BankVariantProgram(BANK_VARIANT_TerrainnewUnshadowedNearHighland));
    glUseProgram(0);
}

TEST_F(BankPixels, SeaReflectsAtGrazingAnglesAndRefractsBelow)
{
    for (int unit = 0; unit < 14; ++unit)
        Solid(unit, 128, 128, 255);  // flat normal maps and neutral du/dv
    Solid(1, 255, 0, 0);    // reflection
    Solid(2, 0, 0, 255);    // refraction
    Solid(8, 0, 0, 0);      // no stains
    Solid(13, 255, 255, 255);
    glActiveTexture(GL_TEXTURE0);
    gSpecularColor[0] = gSpecularColor[1] = gSpecularColor[2] = 1.0f;
    const float sunAside[4] = {0.0f, 100.0f, -5000.0f, 1.0f};

    gCamera = {0, 500, 0, 0, 90, 0};  // straight above
    UseWaterShader(sunAside);
    const auto below = DrawGround(0.0f, 10.0f);
    Picture("water_above");
    gCamera = {5000, 20, 0, 0, 0, 0};  // far off, low over the water
    UseWaterShader(sunAside);
    const auto grazing = DrawGround(0.0f, 10.0f);
    Picture("water_grazing");
    EXPECT_GT(below[2], below[0]);      // looking down: the refraction (blue)
    EXPECT_GT(grazing[0], grazing[2]);  // looking along: the reflection (red)

    // The sun mirrored straight into the eye adds its glitter.
    const float sunOpposite[4] = {-5000.0f, 20.0f, 0.0f, 1.0f};
    UseWaterShader(sunOpposite);
    const auto glitter = DrawGround(0.0f, 10.0f);
    EXPECT_GT(glitter[1], grazing[1] + 20);
}

// Under a stain map that marks nothing the sea plane's build without stains
// draws what the full build draws; a marked map is drawn by the full build.
TEST_F(BankPixels, UnstainedSeaMatchesTheFullBuildUnderAClearStainMap)
{
    for (int unit = 0; unit < 14; ++unit)
        Solid(unit, 128, 128, 255);
    Solid(1, 200, 60, 40);
    Solid(2, 30, 60, 200);
    Solid(9, 250, 250, 0);   // oil
    Solid(10, 0, 250, 0, 200);  // floating debris
    Solid(11, 250, 0, 250);  // mud
    Solid(13, 255, 255, 255);
    const GLuint clearMap = SolidTexture(8, 0, 0, 0, 255);  // alpha is not read
    const GLuint oilMap = SolidTexture(8, 255, 0, 0, 255);
    textures_.push_back(clearMap);
    textures_.push_back(oilMap);
    BindStainMap(clearMap);
    const bool before = gWaterStainsClear;
    // The searchlight on: the build without it has a test of its own.
    const SearchlightOnHook hookBefore = gSearchlightOnHook;
    gSearchlightOnHook = [] { return true; };

    NoteWaterStainMap(clearMap);
    EXPECT_TRUE(gWaterStainsClear);
    const uint32_t unstained = BankVariantProgram(BANK_VARIANT_WaterUnstained);
    ASSERT_NE(unstained, 0u);
    const auto fast = DrawSea(false, 50.0f, 400.0f);
    EXPECT_EQ(gWaterProgram, unstained);
    gWaterStainsClear = false;
    const auto full = DrawSea(false, 50.0f, 400.0f);
    EXPECT_NE(gWaterProgram, unstained);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(fast[c], full[c]) << c;

    NoteWaterStainMap(oilMap);
    EXPECT_FALSE(gWaterStainsClear);
    BindStainMap(oilMap);
    const auto oily = DrawSea(false, 50.0f, 400.0f);
    EXPECT_NE(gWaterProgram, unstained);
    EXPECT_GT(oily[0] + oily[1], full[0] + full[1] + 40);  // the yellow oil shows
    NoteWaterStainMap(0);
    EXPECT_FALSE(gWaterStainsClear);
    gWaterStainsClear = before;
    gSearchlightOnHook = hookBefore;
}

// With the searchlight off the sea plane's build without stains or
// searchlight draws what the full build draws; with it on, the build that
// keeps the searchlight is drawn.
TEST_F(BankPixels, UnlitSeaMatchesTheFullBuildWhileTheSearchlightIsOff)
{
    for (int unit = 0; unit < 14; ++unit)
        Solid(unit, 128, 128, 255);
    Solid(1, 200, 60, 40);
    Solid(2, 30, 60, 200);
    Solid(13, 255, 255, 255);
    const GLuint clearMap = SolidTexture(8, 0, 0, 0, 255);
    textures_.push_back(clearMap);
    BindStainMap(clearMap);
    const bool stainsBefore = gWaterStainsClear;
    const SearchlightOnHook hookBefore = gSearchlightOnHook;
    const uint32_t unlit = BankVariantProgram(BANK_VARIANT_WaterUnstainedUnlit);
    const uint32_t unstained = BankVariantProgram(BANK_VARIANT_WaterUnstained);
    ASSERT_NE(unlit, 0u);
    ASSERT_NE(unstained, 0u);

    gSearchlightOnHook = [] { return false; };
    gWaterStainsClear = true;
    const auto fast = DrawSea(false, 50.0f, 400.0f);
    EXPECT_EQ(gWaterProgram, unlit);
    gWaterStainsClear = false;
    const auto full = DrawSea(false, 50.0f, 400.0f);
    EXPECT_NE(gWaterProgram, unlit);
    EXPECT_NE(gWaterProgram, unstained);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(fast[c], full[c]) << c;

    // Switched on, from the unlit build and back.
    gWaterStainsClear = true;
    DrawSea(false, 50.0f, 400.0f);
    gSearchlightOnHook = [] { return true; };
    DrawSea(false, 50.0f, 400.0f);
    EXPECT_EQ(gWaterProgram, unstained);
    gSearchlightOnHook = [] { return false; };
    DrawSea(false, 50.0f, 400.0f);
    EXPECT_EQ(gWaterProgram, unlit);

    gSearchlightOnHook = hookBefore;
    gWaterStainsClear = stainsBefore;
    const float sun[4] = {0.0f, 100.0f, -5000.0f, 1.0f};
    UseWaterShader(sun);  // the build the restored state picks
    glUseProgram(0);
}

// A clear or a fully overcast sky is drawn by the build with that one sky,
// and it draws what the row's own build draws at that cloud amount; a sky in
// between keeps the row's build, which mixes the two.
TEST_F(BankPixels, SkyOfOneWeatherMatchesTheMixedBuild)
{
    Solid(0, 40, 90, 220);    // the clear sky
    Solid(1, 150, 150, 150);  // the overcast sky
    Solid(2, 200, 180, 160);  // haze
    Solid(3, 255, 255, 255);  // the day's band
    glActiveTexture(GL_TEXTURE0);
    const auto draw = [this](float sbc, bool rowBuild) {
        UseSkyShader(sbc, 0.8f);
        if (rowBuild) {
            const uint32_t row = BankVariantRowProgram(BANK_VARIANT_SkyClear);
            glUseProgram(row);
            glUniform1f(glGetUniformLocation(row, "sbc"), sbc);
            glUniform1f(glGetUniformLocation(row, "con"), 0.8f);
        }
        const auto pixel = DrawQuad(32, 32);  // the middle of the sky, above the horizon
        glUseProgram(0);
        return std::make_pair(gSkyProgram, pixel);
    };
    ASSERT_NE(BankVariantProgram(BANK_VARIANT_SkyClear), 0u);
    ASSERT_NE(BankVariantProgram(BANK_VARIANT_SkyOvercast), 0u);
    struct Case {
        float sbc;
        BankVariant build;  // BANK_VARIANT_COUNT: the row's own
    };
    for (const Case& c : {Case{0.0f, BANK_VARIANT_SkyClear}, Case{1.0f, BANK_VARIANT_SkyOvercast},
                          Case{0.5f, BANK_VARIANT_COUNT}, Case{0.0f, BANK_VARIANT_SkyClear}}) {
        SCOPED_TRACE(c.sbc);
        const auto fast = draw(c.sbc, false);
        const uint32_t want = c.build == BANK_VARIANT_COUNT ? BankVariantRowProgram(BANK_VARIANT_SkyClear)
                                                            : BankVariantProgram(c.build);
        EXPECT_EQ(fast.first, want);
        const auto full = draw(c.sbc, true);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(fast.second[k], full.second[k], 1) << k;
    }
    // The two skies differ, so the pictures above tell the builds apart.
    EXPECT_NE(draw(0.0f, true).second[2], draw(1.0f, true).second[2]);
    UseSkyShader(0.5f, 0.8f);  // back to the row's own build
    glUseProgram(0);
}

TEST_F(BankPixels, SurfBreaksOnlyInShallowWaterAndNotOnTheStripJoins)
{
    // The foam strips lie on the ground and carry 1 as their fourth value on
    // the pairs that join one strip to the next: that value is a flag, not
    // the vertex's w.
    Solid(0, 255, 255, 255);  // foam, fully covering
    Solid(1, 255, 255, 255);  // noise
    glActiveTexture(GL_TEXTURE0);
    SetTerrainShaderScales(1000, 25.0f);
    struct Case {
        float ground, flag;
        bool surf;
    };
    for (const Case& c : {Case{-1.0f, 0.0f, true}, Case{-20.0f, 0.0f, false}, Case{-1.0f, 1.0f, false}}) {
        SCOPED_TRACE(c.ground);
        SCOPED_TRACE(c.flag);
        LookDown(c.ground, 10.0f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const auto p = DrawSurf(c.ground, c.flag);
        glDisable(GL_BLEND);
        if (c.surf)
            EXPECT_GT(Sum(p), 150);
        else
            EXPECT_EQ(Sum(p), 0);
    }
}

TEST_F(BankPixels, DistantSurfFadesIntoTheFogLikeTheGround)
{
    // Surf drawn unblended over shallow ground from near and from as far as
    // the ground test's fogged view: far off it takes the fog colour.
    Solid(0, 255, 255, 255);
    Solid(1, 255, 255, 255);
    glActiveTexture(GL_TEXTURE0);
    SetTerrainShaderScales(1000, 25.0f);
    const auto surf = [&](float distance) {
        LookDown(-1.0f, distance);
        return DrawSurf(-1.0f, 0.0f);
    };
    const int fog[3] = {(int)lroundf(gFogColor[0] * 255), (int)lroundf(gFogColor[1] * 255),
                        (int)lroundf(gFogColor[2] * 255)};
    const auto near = surf(10.0f);
    EXPECT_GT(abs(Sum(near) - (fog[0] + fog[1] + fog[2])), 60);  // near surf is not the fog
    const auto far = surf(40000.0f);
    Picture("surf_far");
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(far[c], fog[c], 3) << c;
}

TEST_F(BankPixels, NearWaterFoamsOverShallowGroundOnly)
{
    // The grid near the eye, looked at straight down from 10 units above,
    // over ground whose depth the scene's depth texture holds. The sea's own
    // plane lies 2 units down: over it the water must stay clear.
    const uint8_t blue[3] = {0, 0, 255}, red[3] = {255, 0, 0};
    SeaTextures(blue, blue, red);  // the foam red
    struct Case {
        float below;
        bool foam;
    };
    for (const Case& c : {Case{2.0f, false}, Case{0.3f, true}}) {
        SCOPED_TRACE(c.below);
        SceneDepthAt(10.0 + c.below);
        const auto p = DrawSea(true, 10.0f, 20.0f);
        if (c.foam)
            EXPECT_GT(p[0], p[2]);
        else
            EXPECT_LT(p[0], p[2] / 4);
    }
}

TEST_F(BankPixels, NearGridAndFarPlaneShowTheSameSea)
{
    // The same sea under both water programs, looked at straight down from
    // 10 above, the ground far below. Unit 13 is the plane's cloud-shadow map
    // (dark here) and the grid's foam: over open water near the eye neither
    // may show, so the two meet unseen.
    const uint8_t reflection[3] = {200, 60, 60}, refraction[3] = {40, 80, 200}, dark[3] = {60, 60, 60};
    SeaTextures(reflection, refraction, dark);
    SetTerrainShaderScales(1000, 25.0f);
    SceneDepthAt(60.0);  // 50 m of sea under the surface
    const auto plane = DrawSea(false, 10.0f, 10.0f);
    Picture("sea_plane_near");
    const auto grid = DrawSea(true, 10.0f, 10.0f);
    Picture("sea_grid_near");
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(grid[k], plane[k], 3) << k;
    EXPECT_EQ(grid[3], 255);  // open water: the grid hides the plane below it
    // 150 m out from the eye, at the grid's edge, the plane shows through it.
    EXPECT_EQ(DrawSea(true, 10.0f, 10.0f, -150.0f)[3], 0);

    // Far from the eye the plane still carries the clouds' shadows.
    const auto shadowed = DrawSea(false, 3000.0f, 3000.0f);
    Solid(13, 255, 255, 255);
    const auto clear = DrawSea(false, 3000.0f, 3000.0f);
    EXPECT_LT(Sum(shadowed), Sum(clear) - 30);
}

// The sea bottom's build without grass draws what the full build draws
// wherever the ground lies below the sand's top, near the eye (detail maps)
// and far; above it, where grass would show, the two differ.
TEST_F(BankPixels, SandyBottomMatchesTheFullBuildBelowTheSandsTop)
{
    PlainGround(230, 210, 120);
    Solid(9, 20, 200, 20);   // grass
    Solid(13, 20, 200, 20);  // its second layer
    glActiveTexture(GL_TEXTURE0);
    const uint32_t sandy = BankVariantProgram(BANK_VARIANT_TerrainlowSandy);
    ASSERT_NE(sandy, 0u);
    for (float distance : {20.0f, 1000.0f})
        for (float h : {-60.0f, -1.0f, 0.0f, 0.45f, 3.0f}) {
            SCOPED_TRACE(testing::Message() << distance << " " << h);
            SelectBankVariant(BANK_VARIANT_TerrainlowSandy, false);
            UseTerrainlowShader();
            const auto full = DrawGround(h, distance);
            SelectBankVariant(BANK_VARIANT_TerrainlowSandy, true);
            UseTerrainlowShader();
            ASSERT_EQ(gTerrainlowProgram, sandy);
            const auto fast = DrawGround(h, distance);
            if (h > 0.5f) {
                EXPECT_GT(full[1] - full[0], fast[1] - fast[0] + 20);  // the green grass
                continue;
            }
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(fast[c], full[c]) << c;
        }
    SelectBankVariant(BANK_VARIANT_TerrainlowSandy, false);
    glUseProgram(0);
}

TEST_F(BankPixels, GroundUnderTheSeaFadesIntoTheWater)
{
    // The ground program's alpha: whole above the water line, fading over
    // the first metre or so below it, gone where the sea's plane lies (2 m
    // down), so that the shallows read as water away from the near grid too.
    PlainGround(200, 180, 120);
    textures_.push_back(ShadowTexture(6));
    Solid(16, 0, 0, 0);
    glActiveTexture(GL_TEXTURE0);
    struct Case {
        float height;
        int low, high;
    };
    for (const Case& c : {Case{0.5f, 255, 255}, Case{-0.5f, 60, 200}, Case{-1.9f, 0, 0}}) {
        SCOPED_TRACE(c.height);
        UseTerrainnewShader(0.0f);
        const auto p = DrawGround(c.height, 10.0f);
        EXPECT_GE(p[3], c.low);
        EXPECT_LE(p[3], c.high);
    }
}

TEST_F(BankPixels, LensOrbsOnlyBrightenThePicture)
{
    // An orb over a bright sky, drawn as the flare draws it: with the usual
    // blending over the frame whose copy is the back texture.
    Solid(0, 200, 220, 255, 56);  // a faint bluish orb
    Solid(1, 150, 180, 230);      // the frame behind it
    glActiveTexture(GL_TEXTURE0);
    glViewport(0, 0, sWindow->width(), sWindow->height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glClearColor(150 / 255.0f, 180 / 255.0f, 230 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    UseOrbsShader(1.6f * 0.9f, 2.3f);
    glColor4f(1, 1, 1, 1);
    ClipQuad();
    glUseProgram(0);
    glDisable(GL_BLEND);
    const auto p = sWindow->ReadPixel(32, 32);
    EXPECT_GE(p[0], 149);
    EXPECT_GE(p[1], 179);
    EXPECT_GE(p[2], 229);
    EXPECT_GT(Sum(p), 150 + 180 + 230 + 10);
}

// The eye at z = 5 looking along -z through an orthographic view of -1..1,
// the window cleared to black; the GL matrices hold only the camera.
static void BeginObjectView()
{
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -5);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
}

// A sphere of radius 0.6 around the origin of its own space, in that view.
static void DrawSphere()
{
    BeginObjectView();
    const int rings = 16, segments = 24;
    for (int i = 0; i < rings; ++i) {
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= segments; ++j)
            for (int k = 1; k >= 0; --k) {
                const double lat = M_PI * ((i + k) / (double)rings - 0.5);
                const double lon = 2 * M_PI * j / segments;
                const float x = (float)(cos(lat) * cos(lon)), y = (float)sin(lat), z = (float)(cos(lat) * sin(lon));
                glNormal3f(x, y, z);
                glTexCoord2f((float)j / segments, (float)(i + k) / rings);
                glVertex3f(0.6f * x, 0.6f * y, 0.6f * z);
            }
        glEnd();
    }
    glDisable(GL_DEPTH_TEST);
}

TEST_F(BankPixels, ObjectsAreLitFromTheSunsSideAndPlacedByTheirMatrix)
{
    Solid(0, 200, 200, 200);  // paint
    Solid(1, 128, 128, 255);  // flat normal map
    for (int unit : {2, 3, 9, 10, 11})
        Solid(unit, 0, 0, 0);  // no reflections, no lit windows, dry
    for (int unit : {5, 7})
        Solid(unit, 128, 128, 128);
    Solid(3, 255, 255, 255);  // the building's cloud shadows: clear
    glActiveTexture(GL_TEXTURE0);
    const float sun[4] = {5000.0f, 0.0f, 0.0f, 1.0f};  // to the right
    for (int i = 0; i < 4; ++i)
        gLightPosition[i] = sun[i];
    gCamera = {0, 0, 5, 0, 0, 0};

    // A vehicle or ship: its matrix is on the GL stack and in "modelview".
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    UseModelShader(identity, 0, 0, 0, 0, 0);
    DrawSphere();
    Picture("model_sphere");
    const auto modelLeft = sWindow->ReadPixel(16, 32);
    const auto modelRight = sWindow->ReadPixel(48, 32);
    EXPECT_GT(Sum(modelRight), Sum(modelLeft) * 1.5) << Sum(modelLeft);

    // A building: only "modelview" places it, here half a unit to the right.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    UseBuildingShader(moved, 0, false, 0);
    DrawSphere();
    Picture("building_sphere");
    EXPECT_EQ(Sum(sWindow->ReadPixel(8, 32)), 0);   // nothing where the sphere was
    const auto buildingLeft = sWindow->ReadPixel(30, 32);
    const auto buildingRight = sWindow->ReadPixel(60, 32);
    EXPECT_GT(Sum(buildingLeft), 0);
    EXPECT_GT(Sum(buildingRight), Sum(buildingLeft) * 1.5) << Sum(buildingLeft);
}

TEST_F(BankPixels, PointLightRebuildsTheSurfaceFromDepthAndFallsOffToItsRange)
{
    // The surface: a wall facing the eye at a distance of 10, as the normal
    // and depth targets hold it.
    const double n = 0.05, f = 200000.0, z = -10.0;
    const double ndc = (f + n) / (f - n) + 2.0 * f * n / ((f - n) * z);
    textures_.push_back(DepthTexture(1, (float)(ndc * 0.5 + 0.5)));
    Solid(0, 128, 128, 255);  // normals towards the eye
    glActiveTexture(GL_TEXTURE0);

    // One light a unit in front of the wall, reaching 5 units.
    glUseProgram(gDeferredLightPointProgram);
    glUniform2f(glGetUniformLocation(gDeferredLightPointProgram, "screen"), 64.0f, 64.0f);
    const VEK_Matrix inverse = VEK_MakePerspective(60.0f, 64.0f, 64.0f, 0.05f, 200000.0f);
    glUniformMatrix4fv(gDeferredLightPointLocProjectionBiasInverse, 1, GL_FALSE, inverse.m);
    glUniform3f(gDeferredLightPointLocLcolor, 1.0f, 0.5f, 0.25f);
    glUniform1f(gDeferredLightPointLocPower, 1.0f);
    glUniform4f(gDeferredLightPointLocPos, 0.0f, 0.0f, -9.0f, 5.0f);

    WindowFrustum(n, f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The light volume: a unit sphere that the program scales and places.
    const int rings = 16, segments = 24;
    for (int i = 0; i < rings; ++i) {
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= segments; ++j)
            for (int k = 1; k >= 0; --k) {
                const double lat = M_PI * ((i + k) / (double)rings - 0.5), lon = 2 * M_PI * j / segments;
                glVertex3f((float)(cos(lat) * cos(lon)), (float)sin(lat), (float)(cos(lat) * sin(lon)));
            }
        glEnd();
    }
    glUseProgram(0);
    Picture("point_light");
    // At the centre the wall is 1 from the light: (1 - 1/5)^2 of its colour.
    const auto centre = sWindow->ReadPixel(32, 32);
    EXPECT_NEAR(centre[0], 0.64 * 255, 4);
    EXPECT_NEAR(centre[1], 0.32 * 255, 4);
    EXPECT_NEAR(centre[2], 0.16 * 255, 4);
    // At the edge of the view the wall lies beyond the light's range.
    EXPECT_EQ(Sum(sWindow->ReadPixel(0, 32)), 0);
    EXPECT_GT(Sum(sWindow->ReadPixel(16, 32)), 0);
    EXPECT_LT(Sum(sWindow->ReadPixel(16, 32)), Sum(centre));
}

TEST_F(BankPixels, BlurSpreadsAnEdgeAndTheBrightPassKeepsOnlyLight)
{
    // Left half black, right half white, 64 texels wide.
    std::vector<uint8_t> edge(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 4; ++c)
                edge[(y * 64 + x) * 4 + c] = x >= 32 ? 255 : (c == 3 ? 255 : 0);
    textures_.push_back(PatternTexture(0, 64, edge));
    glBindTexture(GL_TEXTURE_2D, textures_.back());

    UseBlur1Shader(16.0f, 1.0f);  // steps of 1/32: a few texels each
    const auto atEdge = DrawQuad(32, 32);
    Picture("blur_edge");
    const auto leftFar = sWindow->ReadPixel(4, 32);
    const auto rightFar = sWindow->ReadPixel(60, 32);
    EXPECT_GT(atEdge[0], 60);
    EXPECT_LT(atEdge[0], 200);
    EXPECT_LT(leftFar[0], 5);
    EXPECT_GT(rightFar[0], 250);

    // The glow's bright pass: dark parts give nothing, white gives its share.
    UseToglowShader(0.8f);
    DrawQuad(0, 0);
    const auto dark = sWindow->ReadPixel(8, 32);
    const auto light = sWindow->ReadPixel(56, 32);
    EXPECT_EQ(Sum(dark), 0);
    EXPECT_NEAR(light[0], (1.0 - 0.55) * 2.2 * 0.8 * 255, 3);
}

namespace {

// A wall facing the eye (+z) over the middle of the window, in the object
// view; texture coordinates 0..1.
void DrawWall()
{
    BeginObjectView();
    glDisable(GL_DEPTH_TEST);
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-0.8f, -0.8f, 0);
    glTexCoord2f(1, 0);
    glVertex3f(0.8f, -0.8f, 0);
    glTexCoord2f(1, 1);
    glVertex3f(0.8f, 0.8f, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-0.8f, 0.8f, 0);
    glEnd();
}

// Shadow maps on the four cascade units that put everything in shadow, and
// the first cascade reaching over the whole window.
std::vector<GLuint> CascadesAllInShadow()
{
    std::vector<GLuint> maps;
    for (int unit = 16; unit < 20; ++unit)
        maps.push_back(ShadowTexture(unit, GL_NEVER));
    for (float& d : VEK_SHADOW_CASCADE_FAR_DEPTHS)
        d = 1.0f;
    VEK_SHADOW_AREA_SIZE = 500.0f;
    gShadowDistanceFade = 50.0f;
    return maps;
}

}  // namespace

// A wall in its own shade, or in a cascade's shadow while the shadow power
// runs past 1 (as it does under clouds), keeps a good part of its paint; a
// model without a normal map (black on unit 1) is lit as one with a flat map.
TEST_F(BankPixels, BuildingWallsKeepTheirPaintInShadeAndWithoutANormalMap)
{
    for (int unit : {2, 9, 10, 11})
        Solid(unit, 0, 0, 0);  // no reflections, no lit windows, dry
    for (int unit : {5, 7})
        Solid(unit, 128, 128, 128);
    Solid(3, 255, 255, 255);  // clear of cloud shadows
    gCamera = {0, 0, 5, 0, 0, 0};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    auto wall = [&](uint8_t paint, const float sun[3], bool normalMap, bool shadowed, const char* picture) {
        Solid(0, paint, paint, paint);
        Solid(1, normalMap ? 128 : 0, normalMap ? 128 : 0, normalMap ? 255 : 0);
        for (int i = 0; i < 3; ++i)
            gLightPosition[i] = sun[i];
        gShadowsEnabled = shadowed ? 1 : 0;
        gShadowPower = 1.8f;
        UseBuildingShader(identity, 1.0f, false, 0.0f);
        DrawWall();
        glUseProgram(0);
        Picture(picture);
        return sWindow->ReadPixel(32, 32)[1];
    };
    const std::vector<GLuint> cascades = CascadesAllInShadow();
    textures_.insert(textures_.end(), cascades.begin(), cascades.end());
    const float behind[3] = {0, 2000, -5000}, front[3] = {0, 2000, 5000}, frontRight[3] = {5000, 0, 5000};
    struct Case {
        const char* what;
        const float* sun;
        bool shadowed;
        const char* picture;
    } cases[] = {{"the sun behind the wall", behind, false, "building_shade"},
                 {"in a cascade's shadow", front, true, "building_shadow"}};
    for (const Case& c : cases) {
        const int g = wall(200, c.sun, true, c.shadowed, c.picture);
        EXPECT_GE(g, 80) << c.what << ": at least 40 % of the paint";
        EXPECT_LE(g, 160) << c.what << ": still darker than in the sun";
    }
    const int flat = wall(120, frontRight, true, false, "building_flat_normals");
    const int none = wall(120, frontRight, false, false, "building_no_normal_map");
    EXPECT_GT(flat, 100) << "lit by the sun";
    EXPECT_NEAR(none, flat, 4) << "a missing normal map bends no normal";
    gShadowsEnabled = 0;
}

// The cockpit's dark panels seen face on under a clear sky, whatever bright
// picture the environment unit holds (in the game it is the cloud-shadow
// map): they keep their own colour and do not wash out towards white.
TEST_F(BankPixels, CockpitPanelsKeepTheirColourUnderAClearSky)
{
    const uint8_t paint[3] = {82, 87, 92};
    Solid(0, paint[0], paint[1], paint[2]);
    Solid(1, 128, 128, 255);
    Solid(3, 255, 255, 255);
    glActiveTexture(GL_TEXTURE0);
    gCloudiness = 0.0f;
    for (float& d : VEK_SHADOW_CASCADE_FAR_DEPTHS)
        d = 0.0f;  // no cascade
    const float sun[4] = {3000.0f, 4000.0f, 3000.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        gLightPosition[i] = sun[i];
    // The sun in front of the panel, then behind it (GL light 0 in eye space).
    const float lights[2][4] = {{0.5f, 0.5f, 0.7f, 0.0f}, {0.0f, 0.5f, -1.0f, 0.0f}};
    int shown[2];
    for (int k = 0; k < 2; ++k) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, lights[k]);
        UseCockpitShader(0.0f, 10.0f, 0.0f, 0.0f);
        DrawWall();
        glUseProgram(0);
        Picture(k == 0 ? "cockpit_sunlit" : "cockpit_shade");
        shown[k] = sWindow->ReadPixel(32, 32)[1];
    }
    EXPECT_LE(shown[0], paint[1] * 3 / 2) << "sunlit panel, not near white";
    EXPECT_LE(shown[1], paint[1]) << "panel in its shade";
    EXPECT_GE(shown[1], paint[1] / 4) << "but not black";
}

// A cloud puff straight ahead with the sun to its right: lit on the sun's
// side, so it reads round, and under a clear sky its lower part stays pale.
TEST_F(BankPixels, CloudPuffIsLitFromTheSunsSideAndPaleUnderneath)
{
    Solid(0, 255, 255, 255);                  // the puff picture: white, opaque
    textures_.push_back(DepthTexture(1, 1.0f));  // nothing in front of the sky
    glActiveTexture(GL_TEXTURE0);
    gCloudiness = 0.0f;
    gDarkness = 0.0f;
    gLightPosition[0] = 80000.0f;  // far to the right
    gLightPosition[1] = 1000.0f;
    gLightPosition[2] = 0.0f;
    WindowFrustum(1.0, 100000.0);
    glTranslatef(0, -1000, -250);  // the eye 250 in front of the puff at 1000 up
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    UseCloudsShader(false);
    const float size = 100.0f, height = 1000.0f;
    const float corners[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    glBegin(GL_QUADS);
    for (const auto& c : corners) {
        glColor3f(0, 0, 0);                                   // no offset from the group centre
        glMultiTexCoord4f(GL_TEXTURE0, 0.0f, c[1], 0.0f, height);  // atlas u, corner height, centre x, height
        glVertex3f(c[0] * size, 0.0f, 0.0f);                  // size with the side, elevation, centre z
    }
    glEnd();
    glUseProgram(0);
    Picture("cloud_puff");
    const int left = sWindow->ReadPixel(24, 32)[1], right = sWindow->ReadPixel(40, 32)[1];
    const int top = sWindow->ReadPixel(32, 40)[1], bottom = sWindow->ReadPixel(32, 24)[1];
    ASSERT_GT(left, 0) << "the puff covers the middle of the window";
    EXPECT_GT(right, left * 23 / 20) << "brighter on the sun's side";
    EXPECT_GE(bottom * 10, top * 7) << "pale underneath under a clear sky";
}

// The refraction draws a helicopter clipped to the world below half a metre
// (ClipToUnderWater). A hull wall across the water line, lit as in flight,
// comes out the same pixel for pixel with the clip as without it (its program
// keeps nothing higher); a blur disc across the line (the rotor program, which
// keeps everything) loses only what lies above the line and keeps the rest
// pixel for pixel.
TEST_F(BankPixels, HelicopterRefractionClipKeepsOnlyWhatLiesUnderTheLine)
{
    Solid(0, 180, 60, 40);    // paint
    Solid(1, 128, 128, 255);  // flat normal map
    Solid(2, 90, 120, 200);   // the environment
    for (int unit : {16, 17, 18, 19})
        textures_.push_back(ShadowTexture(unit));
    glActiveTexture(GL_TEXTURE0);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    gCamera = {0, 0, 5, 0, 0, 0};
    const int w = sWindow->width(), h = sWindow->height();
    struct Case {
        const char* what;
        bool rotor;
    };
    for (const Case& c : {Case{"hull", false}, Case{"rotor disc", true}}) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> pictures[2];
        for (bool clip : {false, true}) {
            BeginObjectView();  // the camera's matrix alone on the stack, as the refraction sets it
            glDisable(GL_DEPTH_TEST);
            if (clip)
                ClipToUnderWater(true);
            if (c.rotor)
                UseRotorShader(identity);
            else
                UseHeliShader(identity, 0.0f, 0.0f, 0.0f, 1.0f);
            // A wall in front of the eye from y -0.8 to 0.8, tilted so that
            // the clip cuts its triangles across, not along an edge.
            glNormal3f(0, 0, 1);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex3f(-0.8f, -0.8f, 0.2f);
            glTexCoord2f(1, 0);
            glVertex3f(0.8f, -0.6f, -0.2f);
            glTexCoord2f(1, 1);
            glVertex3f(0.8f, 0.8f, -0.2f);
            glTexCoord2f(0, 1);
            glVertex3f(-0.8f, 0.7f, 0.2f);
            glEnd();
            glUseProgram(0);
            ClipToUnderWater(false);
            EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE3));
            Picture(clip ? (c.rotor ? "rotor_refraction_clipped" : "heli_refraction_clipped")
                         : (c.rotor ? "rotor_refraction" : "heli_refraction"));
            pictures[clip ? 1 : 0] = vektest::ReadBackBuffer(w, h);
        }
        // Top row first; the rows run 1..-1 in world y: above 0.5 in the top
        // quarter, under it from two rows lower (the line's own rows aside).
        int shown = 0, aboveBefore = 0, aboveAfter = 0, differingUnder = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* a = &pictures[0][((size_t)y * w + x) * 4];
                const uint8_t* b = &pictures[1][((size_t)y * w + x) * 4];
                const bool litBefore = a[0] + a[1] + a[2] > 0, litAfter = b[0] + b[1] + b[2] > 0;
                shown += litBefore;
                if (y < h / 4 - 1) {
                    aboveBefore += litBefore;
                    aboveAfter += litAfter;
                } else if (y > h / 4 + 1) {
                    differingUnder += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
                }
            }
        EXPECT_GT(shown, w * h / 3) << "the wall under the line shows";
        EXPECT_EQ(aboveAfter, 0) << "nothing above the line with the clip";
        EXPECT_EQ(aboveBefore > 0, c.rotor) << "without it only the rotor program keeps what lies above";
        EXPECT_EQ(differingUnder, 0) << "under the line the clip changes no pixel";
    }
}
