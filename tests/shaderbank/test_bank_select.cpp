// Selection functions: each binds its program and sets its per-draw uniforms
// from its arguments and the scene state; the values are read back from the
// program.
#include "game_hooks.h"
#include "bank_fixture.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "deferred_lighting.h"
#include "frame_view.h"
#include "screen_textures.h"
#include "screen_size.h"
#include "world_programs.h"
#include "start_textures.h"
#include "terrain_grid.h"
#include "vek_shadow_cascades.h"
#include "vek_shadow_params.h"
#include "weather_state.h"
#include "wind.h"
#include "world_render_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace banktest;

// Fixture for the selection tests. Every program is built once per suite, and each test starts
// from the same scene globals, so a test may rely on the values set in SetUp instead of setting
// them itself.
class BankSelect : public BankTest {
protected:
    // The shaders are loaded after the base suite setup and freed before the base teardown, so
    // they live strictly inside the base fixture's lifetime.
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
    // Resets the globals the selection functions read. A value one test changes, such as gDarkness
    // = 0.95 in SharedLightingTerms, would otherwise reach the next test. Shadows start switched
    // off with gShadowPower at 0.6, the value the shadow cases expect whenever a program gets
    // shadow power.
    void SetUp() override
    {
        BankTest::SetUp();
        gDarkness = 0.0f;
        gCloudiness = 0.0f;
        gRainAmount = 0.0f;
        gShadowsEnabled = 0;
        gShadowPower = 0.6f;
        gPaused = 0;
        gFrameFactor = 1.0f;
        gTerrain.columns = 1000;
        gTerrain.rows = 1000;
    }
    // Returns the name of the program in use according to the GL state, or 0 when no program is
    // bound.
    static GLint Bound()
    {
        GLint p = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &p);
        return p;
    }
};

// ShadowPower turns out to be gShadowPower (0.6), not the strength argument, once the switch is on
// and the strength passes a program's threshold. At strength 0.005 the terrain and field programs
// still get 0 while the building and grass already get 0.6. Shadows off or strength 0 give 0
// everywhere.
TEST_F(BankSelect, ShadowPowerFollowsTheSwitchAndTheStrength)
{
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    struct Case {
        uint8_t enabled;
        float strength;
        float terrain, other;  // expected ShadowPower of terrainnew and of the building
    } cases[] = {
        {0, 1.0f, 0.0f, 0.0f},
        {1, 0.0f, 0.0f, 0.0f},
        {1, 0.005f, 0.0f, 0.6f},  // the terrain programs need at least 0.01
        {1, 0.01f, 0.6f, 0.6f},
    };
    for (const Case& c : cases) {
        gShadowsEnabled = c.enabled;
        // The selection may swap gTerrainnewProgram for another build, so the bound program is
        // compared with the global as it stands after the call.
        UseTerrainnewShader(c.strength);
        EXPECT_EQ(Bound(), (GLint)gTerrainnewProgram);
        // Without shadow power the ground is the build that has no shadow term.
        const uint32_t unshadowed = BankVariantProgram(BANK_VARIANT_TerrainnewUnshadowed);
        ASSERT_NE(unshadowed, 0u);
        // The global must be the unshadowed build in exactly the cases whose expected terrain
        // power is 0, for example at strength 0.005 but not at 0.01.
        EXPECT_EQ(gTerrainnewProgram == unshadowed, c.terrain == 0.0f) << c.strength;
        // Only read when the shadowed build is the one selected.
        if (c.terrain != 0.0f)
            EXPECT_FLOAT_EQ(UniformFloat(gTerrainnewProgram, "ShadowPower"), c.terrain) << c.strength;
        // The field program shares the terrain threshold, so its expected value is c.terrain as
        // well.
        UseFieldsShader(c.strength);
        EXPECT_FLOAT_EQ(UniformFloat(gFieldsProgram, "ShadowPower"), c.terrain) << c.strength;
        // The two trailing arguments are the window flag and the env value checked at the end of
        // SharedLightingTerms; false and 0 keep them out of this case.
        UseBuildingShader(m, c.strength, false, 0.0f);
        EXPECT_FLOAT_EQ(UniformFloat(gBuildingProgram, "ShadowPower"), c.other) << c.strength;
        UseGrassShader(c.strength);
        EXPECT_FLOAT_EQ(UniformFloat(gGrassProgram, "ShadowPower"), c.other) << c.strength;
    }
}

// With gDarkness 0.2 and gCloudiness 0.5, each program gets its own sunpower. The expected values
// are written as sums: 0.6 + 1.8 - 0.3 = 2.1 for the helicopter, 1.6 for the model, 2.25 for low
// terrain and 2.05 for the simple building.
TEST_F(BankSelect, SharedLightingTerms)
{
    gDarkness = 0.2f;
    gCloudiness = 0.5f;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    UseHeliShader(m, 0, 0, 0, 0);
    EXPECT_NEAR(UniformFloat(gHeliProgram, "sunpower"), 0.6f + 1.8f - 0.3f, 1e-5);
    EXPECT_NEAR(UniformFloat(gHeliProgram, "modyf"), 0.8f, 1e-6);
    UseModelShader(m, 0, 0, 0, 0, 0);
    EXPECT_NEAR(UniformFloat(gModelProgram, "sunpower"), 0.5f + 1.4f - 0.3f, 1e-5);
    UseTerrainlowShader();
    EXPECT_NEAR(UniformFloat(gTerrainlowProgram, "sunpower"), 0.7f + 1.1f - 0.15f + 0.6f, 1e-5);
    UseSbuildingShader(-1.0f);
    EXPECT_NEAR(UniformFloat(gSbuildingProgram, "sunpower"), 0.8f + 1.4f - 0.15f, 1e-5);
    // Works out to 0.6 x 0.8 x 0.4 = 0.192.
    EXPECT_NEAR(UniformFloat(gSbuildingProgram, "specularpower"), (1.1f - 0.5f) * 0.8f * 0.4f, 1e-6);
    // roty is the argument passed through unchanged, as is yy for the man program below.
    EXPECT_FLOAT_EQ(UniformFloat(gSbuildingProgram, "roty"), -1.0f);
    UseManShader(0, 3.0f, 0, 0);
    EXPECT_NEAR(UniformFloat(gManProgram, "sunpower"), 1.7f - 0.3f, 1e-5);
    EXPECT_FLOAT_EQ(UniformFloat(gManProgram, "yy"), 3.0f);
    UseGrassShader(0);
    // Works out to 1.8 x 0.4 = 0.72, and the flares' value to 0.7 x 0.4 = 0.28.
    EXPECT_NEAR(UniformFloat(gGrassProgram, "sunpower"), 1.0f * ((1.1f + 1.0f) - 0.3f) * 0.4f, 1e-5);
    UseFlaresShader();
    EXPECT_NEAR(UniformFloat(gFlaresProgram, "sunpower"), 0.7f * 0.4f, 1e-6);
    UseWaterShader(gLightPosition);
    EXPECT_NEAR(UniformFloat(gWaterProgram, "specularpower"), 0.6f, 1e-6);
    // The light position is uploaded as given, its fourth component included.
    EXPECT_FLOAT_EQ(UniformFloat(gWaterProgram, "lightpos", 3), gLightPosition[3]);
    UseCockpitShader(0, 0, 0, 1.0f);
    // 1 + 0.5 x 2.6 = 2.3, while refr takes the last argument, 1.
    EXPECT_NEAR(UniformFloat(gCockpitProgram, "glassenv"), 1.0f + 0.5f * 2.6f, 1e-5);
    EXPECT_FLOAT_EQ(UniformFloat(gCockpitProgram, "refr"), 1.0f);
    // black is 0 when the argument is true and 1 when it is false; top_cloud_light is 1 - 6 x 0.2
    // x 0.5 = 0.4.
    UseCloudsShader(true);
    EXPECT_FLOAT_EQ(UniformFloat(gCloudsProgram, "black"), 0.0f);
    EXPECT_NEAR(UniformFloat(gCloudsProgram, "top_cloud_light"), 1.0f - 6.0f * 0.2f * 0.5f, 1e-6);
    UseCloudsShader(false);
    EXPECT_FLOAT_EQ(UniformFloat(gCloudsProgram, "black"), 1.0f);

    // The brightness for the building's windows does not go below zero.
    gDarkness = 0.95f;
    // modyf2 is expected at exactly 0 here. alphazero turns the true flag into 1, and envfix takes
    // the last argument, 0.25, unchanged.
    UseBuildingShader(m, 0, true, 0.25f);
    EXPECT_FLOAT_EQ(UniformFloat(gBuildingProgram, "modyf2"), 0.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gBuildingProgram, "alphazero"), 1.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gBuildingProgram, "envfix"), 0.25f);
}

// With no hook, the water and car programs get no searchlight power and an attenuation of 1. With
// a hook set, its answer decides whether the car gets a positive LightPower.
TEST_F(BankSelect, NoSearchlightWithoutAControlledHelicopter)
{
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    gSearchlightOnHook = nullptr;
    UseWaterShader(gLightPosition);
    EXPECT_FLOAT_EQ(UniformFloat(gWaterProgram, "LightPower"), 0.0f);
    UseCarShader(m, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(UniformFloat(gCarProgram, "LightPower"), 0.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gCarProgram, "LightAtten"), 1.0f);

    // The vehicles' answer comes through the hook.
    gSearchlightOnHook = [] { return false; };
    UseCarShader(m, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(UniformFloat(gCarProgram, "LightPower"), 0.0f);
    gSearchlightOnHook = [] { return true; };
    UseCarShader(m, 0, 0, 0, 0);
    EXPECT_GT(UniformFloat(gCarProgram, "LightPower"), 0.0f);
    // SetUp does not reset the hook, so it is cleared here to keep it from reaching later tests.
    gSearchlightOnHook = nullptr;
}

// UpdateFogShaderParams turns cloudiness and rain into gFogScale and gFogColor: clear weather
// gives scale 0.25, and full cloud and rain give 0.1 with lower colour values. The lava program's
// fogscale and third fog colour then equal those globals, which is why the update runs before the
// selection in each case.
TEST_F(BankSelect, FogFromCloudAndRain)
{
    struct Case {
        float cloud, rain;
        float scale, r, g, b;
    } cases[] = {
        {0.0f, 0.0f, 0.25f, 0.3f, 0.327f, 0.363f},
        {1.0f, 1.0f, 0.1f, 0.17f, 0.17867f, 0.190230f},
    };
    for (const Case& c : cases) {
        gCloudiness = c.cloud;
        gRainAmount = c.rain;
        UpdateFogShaderParams();
        EXPECT_NEAR(gFogScale, c.scale, 1e-6);
        EXPECT_NEAR(gFogColor[0], c.r, 1e-5);
        EXPECT_NEAR(gFogColor[1], c.g, 1e-5);
        EXPECT_NEAR(gFogColor[2], c.b, 1e-5);
        UseLavaShader();
        EXPECT_NEAR(UniformFloat(gLavaProgram, "fogcolors", 2), c.b, 1e-5);
        EXPECT_NEAR(UniformFloat(gLavaProgram, "fogscale"), c.scale, 1e-6);
    }
}

// The four heights fit posy = 0.1 - 0.002 x height with a floor of 0.01. 20 m gives 0.06, and 45 m
// already reaches 0.01, as does 500 m. ymodyf is the argument passed through.
TEST_F(BankSelect, RainStreaksFollowTheEyeHeight)
{
    for (auto [height, posy] : {std::pair{0.0f, 0.1f}, {45.0f, 0.01f}, {500.0f, 0.01f}, {20.0f, 0.06f}}) {
        gCamera.y = height;
        UseRainShader(0.3f);
        EXPECT_NEAR(UniformFloat(gRainProgram, "posy"), posy, 1e-6) << height;
        EXPECT_FLOAT_EQ(UniformFloat(gRainProgram, "ymodyf"), 0.3f);
    }
}

TEST_F(BankSelect, WindScrollMovesWithTheTerrainSelectionUnlessPaused)
{
    gWind.heading = 180.0f;
    gWind.strength = 2.0f;
    gFrameFactor = 1.5f;
    gWindScroll[0] = gWindScroll[1] = 0.0f;
    UseTerrainnewShader(0);
    EXPECT_FLOAT_EQ(gWindScroll[0], 0.0f);
    EXPECT_NEAR(gWindScroll[1], -0.00001f * 2.0f * 1.5f, 1e-9);
    // The upload happened before the move.
    EXPECT_FLOAT_EQ(UniformFloat(gTerrainnewProgram, "windxy", 1), 0.0f);
    gPaused = 1;
    const float y = gWindScroll[1];
    UseTerrainnewShader(0);
    // Exact equality: a paused call must leave the value untouched.
    EXPECT_EQ(gWindScroll[1], y);
    UseTreesShader();
    EXPECT_FLOAT_EQ(UniformFloat(gTreesProgram, "windxy", 1), y);
}

TEST_F(BankSelect, TimersAndTheirOrderAroundTheUpload)
{
    gLavaTimer = 0.0f;
    UseLavaShader();
    UseLavaShader();
    EXPECT_NEAR(UniformFloat(gLavaProgram, "time"), 0.03f, 1e-6);  // the value before the second step
    EXPECT_NEAR(gLavaTimer, 0.06f, 1e-6);

    gSlightTimer = 0.0f;
    UseSlightShader(0.002f);
    EXPECT_NEAR(UniformFloat(gSlightProgram, "timer"), 0.008f, 1e-7);  // after this call's step
    // The slight program's argument goes to blur_offset[1] unchanged.
    EXPECT_FLOAT_EQ(UniformFloat(gSlightProgram, "blur_offset", 1), 0.002f);

    gWaterdropsTimer = 0.5f;
    UseWaterdropsShader();
    EXPECT_FLOAT_EQ(UniformFloat(gWaterdropsProgram, "timer"), 0.5f);  // before its step
    EXPECT_NEAR(gWaterdropsTimer, 0.506f, 1e-6);

    gGlassTimer = 0.0f;
    AdvanceGlassShaderTimer();
    UseGlassShader();
    EXPECT_NEAR(UniformFloat(gGlassProgram, "timer"), -0.01f, 1e-7);
}

// The four blur1 offsets are (k + 1) x 0.005859375 for k from 0 to 3, that is (k + 1) x 3 / 512.
// ssblur2 given the same argument reaches the same last offset, and alpha is blur1's second
// argument.
TEST_F(BankSelect, BlurStepsAndScreenPasses)
{
    UseBlur1Shader(3.0f, 0.5f);
    const float want[4] = {0.005859375f, 0.01171875f, 0.017578125f, 0.0234375f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(UniformFloat(gBlur1Program, "offset", i), want[i]);
    EXPECT_FLOAT_EQ(UniformFloat(gBlur1Program, "alpha"), 0.5f);
    UseSsblur2Shader(3.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gSsblur2Program, "offset", 3), want[3]);
    UseBlur0Shader(512.0f, 0.25f);
    // Blur0 called with 512 gives blur_offset[0] of exactly 1.
    EXPECT_FLOAT_EQ(UniformFloat(gBlur0Program, "blur_offset", 0), 1.0f);

    // In the screen passes, rt_wh takes the target height 200, dep[1] is 2000 for the argument
    // 1.1, and raddistchange and the orb cut take their arguments.
    UseFinalShader(320.0f, 200.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gFinalProgram, "rt_wh", 1), 200.0f);
    UseDepthShader(1.1f);
    EXPECT_FLOAT_EQ(UniformFloat(gDepthProgram, "dep", 1), 2000.0f);
    UseSsaoShader(30.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gSsaoProgram, "raddistchange"), 30.0f);
    UseOrbsShader(0.7f, 2.3f);
    EXPECT_FLOAT_EQ(UniformFloat(gOrbsProgram, "cut"), 2.3f);
}

// The cases fit sunf = position x (100 / size) / 100 with integer division. For 100 x 50 that
// gives -5 x 1 / 100 = -0.05 and 10 x 2 / 100 = 0.2. With width 300 the factor truncates to 0, so
// x is 0 while y is 1 x 2 / 100 = 0.02. A zero size gives 0.
TEST_F(BankSelect, RadialSunIsQuantisedToHundredths)
{
    struct Case {
        int w, h, x, y;
        float fx, fy;
    } cases[] = {
        {100, 50, -5, 10, -0.05f, 0.2f},
        {300, 50, 1, 1, 0.0f, 0.02f},  // 100 / 300 truncates to 0
        {0, 0, 10, 10, 0.0f, 0.0f},    // no reduced target yet: no division by zero
    };
    for (const Case& c : cases) {
        gReducedTargetWidth = c.w;
        gReducedTargetHeight = c.h;
        UseRadialShader(0.2f, 1.0f, 0.5f, c.x, c.y);
        EXPECT_NEAR(UniformFloat(gRadialProgram, "sunf", 0), c.fx, 1e-6) << c.w;
        EXPECT_NEAR(UniformFloat(gRadialProgram, "sunf", 1), c.fy, 1e-6) << c.w;
    }
    // SetUp does not reset the reduced target size, so the test leaves it at 160 x 90 for the
    // tests after it.
    gReducedTargetWidth = 160;
    gReducedTargetHeight = 90;
}

// Each call uploads gMotionPrevMatrix and afterwards holds the current view in it. The first call
// uploads the zeroed matrix; the second uploads 1, 2, and so on from the first call's view, while
// the global already holds the new 42.
TEST_F(BankSelect, MotionBlurComparesWithThePreviousCall)
{
    memset(gMotionPrevMatrix.m, 0, sizeof gMotionPrevMatrix.m);
    for (int i = 0; i < 16; ++i) {
        gMotionBlurViewMatrix.m[i] = (float)(i + 1);
        gMotionBlurInverseView.m[i] = (float)(100 + i);
    }
    float got[16];
    UseMotionShader();
    glGetUniformfv(gMotionProgram, gMotionLocPrevMatrix, got);
    for (float v : got)
        EXPECT_EQ(v, 0.0f);
    glGetUniformfv(gMotionProgram, gMotionLocInvMatrix, got);
    EXPECT_EQ(got[5], 105.0f);  // no transposition of its own
    gMotionBlurViewMatrix.m[0] = 42.0f;
    UseMotionShader();
    glGetUniformfv(gMotionProgram, gMotionLocPrevMatrix, got);
    EXPECT_EQ(got[0], 1.0f);
    EXPECT_EQ(got[1], 2.0f);
    EXPECT_EQ(gMotionPrevMatrix.m[0], 42.0f);
}

// The translation at indices 12 to 14 of the input is read back at 3, 7 and 11, and index 12
// becomes 0.
TEST_F(BankSelect, ModelviewArrivesTransposed)
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    UseRotorShader(m);
    float got[16];
    glGetUniformfv(gRotorProgram, gRotorLocModelview, got);
    EXPECT_EQ(got[3], 7.0f);  // the translation in the last row
    EXPECT_EQ(got[7], 8.0f);
    EXPECT_EQ(got[11], 9.0f);
    EXPECT_EQ(got[12], 0.0f);
}

TEST_F(BankSelect, MenuPatternScalesWithItsArgument)
{
    gScreenWidth = 1000;
    gScreenHeight = 500;
    UseMenuShader(1.0f, 0.5f, 1.2f, 0.0f, 0.8f, 0.1f);
    float pair[2];
    // Each element of the array uniform is read through its own location, toffset[e], since one
    // glGetUniformfv call returns that element.
    for (int e = 0; e < 24; ++e) {
        glGetUniformfv(gMenuProgram, glGetUniformLocation(gMenuProgram, ("toffset[" + std::to_string(e) + "]").c_str()),
                       pair);
        EXPECT_EQ(pair[0], 0.0f);
        EXPECT_EQ(pair[1], 0.0f);
    }
    const float ranX = UniformFloat(gMenuProgram, "ran", 0);
    EXPECT_GE(ranX, 0.0f);
    EXPECT_LE(ranX, 0.99f);
    EXPECT_FLOAT_EQ(ranX * 100.0f, std::round(ranX * 100.0f));
    UseMenuShader(1.0f, 0.5f, 1.2f, 10.0f, 0.8f, 0.1f);
    EXPECT_FLOAT_EQ(gDofSampleOffsets[0], -2.0f * 10.0f / 1000.0f);
    EXPECT_FLOAT_EQ(gDofSampleOffsets[1], -2.0f * 10.0f / 500.0f);
    // SetUp does not reset the screen size, so the test leaves it at 1024 x 768.
    gScreenWidth = 1024;
    gScreenHeight = 768;
}

// At heading 90 and strength 2, the tree model gets windrot (1, 0), wind 0.7 and windstrength 0.1,
// alpha from its second argument, and cam[2] from gCamera's third field, 3. grass2 and btrees get
// their own values.
TEST_F(BankSelect, TreeWindAndVegetationValues)
{
    gWind.heading = 90.0f;
    gWind.strength = 2.0f;
    gCamera = {1, 2, 3, 0, 0, 0};
    UseTreemodelShader(10.0f, 200.0f, 0, 0, 0);
    EXPECT_NEAR(UniformFloat(gTreemodelProgram, "wind"), 0.7f, 1e-6);
    EXPECT_NEAR(UniformFloat(gTreemodelProgram, "windstrength"), 0.1f, 1e-6);
    EXPECT_NEAR(UniformFloat(gTreemodelProgram, "windrot", 0), 1.0f, 1e-6);
    EXPECT_NEAR(UniformFloat(gTreemodelProgram, "windrot", 1), 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(UniformFloat(gTreemodelProgram, "alpha"), 200.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gTreemodelProgram, "cam", 2), 3.0f);
    UseTreebarkmodelShader(10.0f, 150.0f, 0, 0, 0);
    EXPECT_FLOAT_EQ(UniformFloat(gTreebarkmodelProgram, "alpha"), 150.0f);
    UseGrass2Shader(5.0f, 0);
    EXPECT_NEAR(UniformFloat(gGrass2Program, "wind"), 1.0f, 1e-6);
    EXPECT_NEAR(UniformFloat(gGrass2Program, "windstrength"), 0.008f, 1e-7);
    UseBtreesShader(1.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gBtreesProgram, "treelodalpha"), 100.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gBtreesProgram, "sh"), 1.0f);
}

TEST_F(BankSelect, TerrainScalesAtLevelBuild)
{
    gTerrain.columns = 1000;
    SetTerrainShaderScales(1000, 25.0f);
    EXPECT_EQ(Bound(), 0);
    EXPECT_NEAR(UniformFloat(gGrassProgram, "tersize"), 0.04f / 1000.0f, 1e-10);
    EXPECT_NEAR(UniformFloat(gFoamProgram, "pole_scale"), 0.04f, 1e-7);
    EXPECT_NEAR(UniformFloat(gFoamProgram, "tersize"), 0.001f, 1e-9);
    EXPECT_NEAR(UniformFloat(gWaterProgram, "texscale"), 0.04f / 1000.0f, 1e-10);
    // Every build of the sea plane, whichever is selected.
    ASSERT_NE(BankVariantProgram(BANK_VARIANT_WaterUnstained), 0u);
    EXPECT_NEAR(UniformFloat(BankVariantProgram(BANK_VARIANT_WaterUnstained), "texscale"), 0.04f / 1000.0f, 1e-10);
    // The scales set while the unstained build is selected reach both that build and the program
    // gWaterProgram holds after deselecting.
    SelectBankVariant(BANK_VARIANT_WaterUnstained, true);
    SetTerrainShaderScales(1000, 50.0f);
    SelectBankVariant(BANK_VARIANT_WaterUnstained, false);
    EXPECT_NEAR(UniformFloat(gWaterProgram, "texscale"), 0.02f / 1000.0f, 1e-10);
    EXPECT_NEAR(UniformFloat(BankVariantProgram(BANK_VARIANT_WaterUnstained), "texscale"), 0.02f / 1000.0f, 1e-10);
    // Back to 25, so the terrain normal program is checked at 0.04 / 1000.
    SetTerrainShaderScales(1000, 25.0f);
    EXPECT_NEAR(UniformFloat(gTerrainnormalProgram, "texscale"), 0.04f / 1000.0f, 1e-10);
    // The per-draw value of the terrain programs is (1 / columns) x 0.04.
    gTerrain.columns = 500;
    UseTerrainnewShader(0);
    EXPECT_NEAR(UniformFloat(gTerrainnewProgram, "texscale"), 0.04f / 500.0f, 1e-10);
    // SolidTexture's result is the map the normal selection has to bind on GL_TEXTURE_2D. It is
    // deleted and the global zeroed afterwards, so later tests do not see a deleted texture name.
    gTerrainNormalMap = SolidTexture(0, 1, 2, 3, 4);
    UseTerrainnormalShader();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((GLuint)bound, gTerrainNormalMap);
    EXPECT_NEAR(UniformFloat(gTerrainnormalProgram, "texscale"), 0.04f / 500.0f, 1e-10);
    glDeleteTextures(1, &gTerrainNormalMap);
    gTerrainNormalMap = 0;
}

// The car program takes the tint from the globals, and mirror and b4r from its second and fourth
// arguments. The tint is switched off again before the remaining programs.
TEST_F(BankSelect, TintAndFrontEndMembers)
{
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    gModelTintEnabled = 1;
    gModelTintColor[0] = 0.25f;
    UseCarShader(m, 1.0f, 0, 0.5f, 0);
    EXPECT_FLOAT_EQ(UniformFloat(gCarProgram, "add_rgb"), 1.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gCarProgram, "rgb", 0), 0.25f);
    EXPECT_FLOAT_EQ(UniformFloat(gCarProgram, "mirror"), 1.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gCarProgram, "b4r"), 0.5f);
    gModelTintEnabled = 0;
    const float light[3] = {1, 2, 3};
    UseHangarShader(1.0f, light, 0.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gHangarProgram, "lightpos", 2), 3.0f);
    // With gShadowsEnabled left at 0 by SetUp, the hangar still receives gShadowPower, 0.6.
    EXPECT_FLOAT_EQ(UniformFloat(gHangarProgram, "ShadowPower"), 0.6f);
    // lightpos starts with the second argument, 4, and its fourth component is 0.
    UseHelimenuShader(0.5f, 4, 5, 6);
    EXPECT_FLOAT_EQ(UniformFloat(gHelimenuProgram, "lightpos", 3), 0.0f);
    EXPECT_FLOAT_EQ(UniformFloat(gHelimenuProgram, "lightpos", 0), 4.0f);
    UseGeoShader();
    EXPECT_NEAR(UniformFloat(gGeoProgram, "lpos", 0), 500.0f - 352.671087f, 1e-3);
    UseSkyShader(0.4f, 0.1f);
    EXPECT_FLOAT_EQ(UniformFloat(gSkyProgram, "sbc"), 0.4f);

    // Bind-only members, then back to fixed function on unit 0.
    UseBokehShader();
    EXPECT_EQ(Bound(), (GLint)gBokehProgram);
    UseNormalShader();
    EXPECT_EQ(Bound(), (GLint)gNormalProgram);
    // Moving to unit 3 first shows that UnbindShader itself brings the active unit back to 0.
    glActiveTexture(GL_TEXTURE3);
    UnbindShader();
    EXPECT_EQ(Bound(), 0);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
}

// The cascades a part of the ground can pick, by its eye depths against the
// cascades' far distances: each case as expected, and each checked against
// the program's own test (the first cascade whose far depth lies beyond the
// pixel's window depth) over the part's depths widened by its slack: every
// cascade picked there lies within the span, its ends are picked.
TEST(GroundCascades, SpanHoldsTheCascadesThePartsDepthsPick)
{
    // gluPerspective's depth terms for the planes 1 and 20000 m.
    const float n = 1.0f, f = 20000.0f;
    // Column-major, so the depth terms sit at indices 10 and 14 and the -1 at index 11.
    float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
    // Turns each far distance into a window depth. A cascade with far 0 gets depth 0, which no
    // pixel depth lies below, so pick never returns it.
    auto depths = [&](const float (&fars)[4], float out[4]) {
        for (int i = 0; i < 4; ++i)
            out[i] = fars[i] > 0.0f ? VEK_CascadeFarDepth(projection, fars[i]) : 0.0f;  // 0: a cascade not drawn
    };
    // The pick is strict: a pixel exactly at a far depth fails that cascade's test and goes to the
    // next one.
    auto pick = [](float z, const float farDepths[4]) {
        for (int i = 0; i < 4; ++i)
            if (z < farDepths[i])
                return i;
        return 4;  // past them all: no cascade
    };
    struct Case {
        float nearest, farthest, nearSlack, farSlack;
        float fars[4];
        int first, last;
    };
    // For example, for 0..201 with slack 1.001 the far end widens to 201.2, short of 250, so
    // cascade 3 (far 700) is never picked and the span is 0..2. With 170 in its place, 201.2
    // passes it and the span grows to 3.
    const Case cases[] = {
        // The near part: its far end short of a cascade's far distance leaves out those after it.
        {0, 201, 1.25f, 1.001f, {30, 90, 250, 700}, 0, 2},
        {0, 201, 1.25f, 1.001f, {30, 90, 170, 700}, 0, 3},
        {0, 20, 1.0f, 1.0f, {30, 90, 250, 700}, 0, 0},
        // Exactly at a far distance the next cascade takes the pixel.
        {0, 30, 1.0f, 1.0f, {30, 90, 250, 700}, 0, 1},
        // The far part: the slack for the depth offset keeps a cascade whose
        // far distance lies within a quarter of the part's nearest depth.
        {201, 701, 1.25f, 1.001f, {30, 90, 170, 700}, 2, 3},
        {201, 701, 1.001f, 1.001f, {30, 90, 170, 700}, 3, 3},
        {201, 701, 1.25f, 1.001f, {30, 90, 150, 700}, 3, 3},
        // Past the last far distance no cascade is picked.
        {701, 1e30f, 1.001f, 1.001f, {30, 90, 170, 700}, 4, -1},
        {701, 1e30f, 1.25f, 1.001f, {30, 90, 170, 700}, 3, 3},
        // Three cascades drawn: the fourth's far depth of 0 is never picked.
        {0, 1e30f, 1.001f, 1.001f, {30, 90, 700, 0}, 0, 2},
        {201, 1e30f, 1.001f, 1.001f, {30, 90, 700, 0}, 2, 2},
    };
    // For the far part, 201 / 1.25 = 160.8 lies below 170, which keeps cascade 2. With 201 / 1.001
    // = 200.8, or with a far of 150, only 3 is left. 701 / 1.001 = 700.3 lies past 700, giving the
    // empty span first 4, last -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nearest << ".." << c.farthest << " slack " << c.nearSlack << "/"
                                        << c.farSlack << " fars " << c.fars[0] << " " << c.fars[1] << " "
                                        << c.fars[2] << " " << c.fars[3]);
        float farDepths[4];
        depths(c.fars, farDepths);
        const CascadeSpan span = GroundCascadeSpan(c.nearest, c.farthest, projection, farDepths, c.nearSlack, c.farSlack);
        EXPECT_EQ(span.first, c.first);
        EXPECT_EQ(span.last, c.last);
        // The program's pick over the widened depths, the ends included.
        const double from = std::max(c.nearest / c.nearSlack, 0.5f * n);
        const double to = std::min(c.farthest * c.farSlack, 0.9f * f);
        // The start values equal the empty span, so a range where no depth picks a cascade
        // compares equal to first 4, last -1.
        int lowest = 4, highest = -1;
        // 4001 depths spaced geometrically, each step multiplying the depth by the same factor, so
        // the short near cascades are sampled as finely as the long far ones.
        for (int k = 0; k <= 4000; ++k) {
            const double d = from * std::pow(to / from, k / 4000.0);
            const int i = pick(VEK_CascadeFarDepth(projection, (float)d), farDepths);
            if (i == 4)
                continue;
            lowest = std::min(lowest, i);
            highest = std::max(highest, i);
        }
        EXPECT_EQ(lowest, span.first);
        EXPECT_EQ(highest, span.last);
    }
    // Anything but such a perspective, or slack below 1: every cascade.
    float farDepths[4];
    depths({30, 90, 250, 700}, farDepths);
    // Its index 11 is 0 instead of -1. This matrix, and a near slack of 0.5 or NaN, all give the
    // full span 0..3.
    const float ortho[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1e-4f, 0, 0, 0, -1, 1};
    for (const CascadeSpan& s : {GroundCascadeSpan(701, 1e30f, ortho, farDepths, 1.0f, 1.0f),
                                 GroundCascadeSpan(701, 1e30f, projection, farDepths, 0.5f, 1.0f),
                                 GroundCascadeSpan(701, 1e30f, projection, farDepths, NAN, 1.0f)}) {
        EXPECT_EQ(s.first, 0);
        EXPECT_EQ(s.last, 3);
    }
}

// The far part of the shadowed ground, from just past the detail maps' reach
// to just past the shadows' reach, cut into pieces that each pick at most
// two cascades, for the cascades of the frame at heights over the ground
// from 0 to 400 m (their split as the frame makes it) and for two cascades.
TEST(GroundCascades, FarPartPiecesPickAtMostTwoCascades)
{
    const float n = 1.0f, f = 20000.0f;
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
    const float reach = kGroundDetailReach + 1.0f;
    std::vector<std::vector<float>> sets;
    for (float height : {0.0f, 50.0f, 130.0f, 285.0f, 400.0f}) {
        // The frame's cascade parameters for each height: at 400 m, h = 500, the area is 1200 m
        // and the fourth argument is 0.875 - 0.75 = 0.125.
        const float h = 1.25f * height, area = 2.0f * 350.0f + h;
        float nears[4], fars[4];
        VEK_ComputeCascadeSplits(4, 0.1f, area, 0.875f - 0.0015f * h, nears, fars);
        sets.push_back({fars[0], fars[1], fars[2], fars[3]});
    }
    sets.push_back({100.0f, 700.0f, 0.0f, 0.0f});  // two cascades drawn
    for (const std::vector<float>& fars : sets) {
        // A set drawn with two cascades has 0 as its last far distance. end lies 1 m past the last
        // drawn cascade, for example 701 for the two-cascade set.
        const int count = fars[3] > 0.0f ? 4 : 2;
        const float end = fars[(size_t)count - 1] + 1.0f;
        SCOPED_TRACE(testing::Message() << fars[0] << " " << fars[1] << " " << fars[2] << " " << fars[3]);
        float farDepths[4] = {};
        for (int i = 0; i < count; ++i)
            farDepths[i] = VEK_CascadeFarDepth(projection, fars[(size_t)i]);
        float splits[3] = {};
        // GroundShadowSplits writes up to count - 1 cut distances and returns how many. The pieces
        // between reach, the cuts and end must rise strictly.
        const int cuts = GroundShadowSplits(reach, end, fars.data(), count, splits);
        ASSERT_GE(cuts, 0);
        ASSERT_LE(cuts, count - 1);
        std::vector<float> edges = {reach};
        edges.insert(edges.end(), splits, splits + cuts);
        edges.push_back(end);
        for (size_t k = 0; k + 1 < edges.size(); ++k) {
            EXPECT_LT(edges[k], edges[k + 1]);
            // The same slacks as in the span cases. Each piece, once widened, may pick at most two
            // neighbouring cascades.
            const CascadeSpan span = GroundCascadeSpan(edges[k], edges[k + 1], projection, farDepths, 1.25f, 1.001f);
            EXPECT_LE(span.last - span.first, 1) << edges[k] << ".." << edges[k + 1];
        }
    }
}
