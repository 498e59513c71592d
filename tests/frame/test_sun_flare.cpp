// The sun on screen: ahead or behind, the clamped ramps of the ray strength
// and the glare, the visibility step with its read-back and ray passes, the
// sun sprite and the lens flare.
#include "frame_fixture.h"

#include "camera_state.h"
#include "day_lighting.h"
#include "post_processing.h"
#include "render_state.h"
#include "screen_textures.h"
#include "settings.h"
#include "sun_flare.h"
#include "weather_state.h"

#include <GL/glu.h>

#include <cmath>
#include <vector>

using namespace frametest;

namespace {

// Checks the sun's place on screen and the two strengths it drives. Table-driven cases step the
// ray strength and the glare through their clamped ramps at a frame factor of 1. A fixture then
// resets the shared globals and fills the reduced textures, so UpdateSunVisibility runs against a
// known sky and its read-back, ray output and sentinels can be checked. Billboard and intro-camera
// seams are swapped for recorders or lambdas to observe DrawSunSprite and DrawLensFlare, and are
// cleared before each test ends.
TEST(SunAhead, ComparesTheCameraWithThePointInFront)
{
    struct Case {
        const char* name;
        float heading, pitch;
        float sun[3];
        bool ahead;
    };
    const Case cases[] = {
        {"in front along -z", 0, 0, {0, 0, -1000}, true},
        {"straight behind", 0, 0, {0, 0, 1000}, false},
        {"heading 90 looks along +x", 90, 0, {1000, 0, 0}, true},
        {"heading 90, sun along -x", 90, 0, {-1000, 0, 0}, false},
        {"pitch 90 looks down", 0, 90, {0, -1000, 0}, true},
        {"pitch 90, sun overhead", 0, 90, {0, 1000, 0}, false},
    };
    // The camera sits at the origin in every case, so only its heading, its pitch and the sun's
    // direction decide the answer.
    for (const Case& c : cases)
        EXPECT_EQ(IsSunAhead(0, 0, 0, c.heading, c.pitch, c.sun), c.ahead) << c.name;
}

// The ray strength's window is strict on both sides and generous: more than
// two target widths off screen still counts.
TEST(SunRamps, RaysFollowWindowAheadAndNight)
{
    const int rw = 447, rh = 251;
    struct Case {
        const char* name;
        int sx, sy;
        bool ahead;
        float darkness;
        float after;
    };
    // The limits are symmetric about the target centre 223.5: 1430 and -983 both lie 1206.5 from
    // it, while 1431 and -984 lie 1207.5. Vertically, 804 lies 678.5 from 125.5.
    const Case cases[] = {
        {"centre", 200, 100, true, 0.0f, 0.53f},
        {"far right inside", 1430, 100, true, 0.0f, 0.53f},
        {"past the right", 1431, 100, true, 0.0f, 0.47f},
        {"far left inside", -983, 100, true, 0.0f, 0.53f},
        {"past the left", -984, 100, true, 0.0f, 0.47f},
        {"past the top", 200, 804, true, 0.0f, 0.47f},
        {"behind", 200, 100, false, 0.0f, 0.47f},
        {"night", 200, 100, true, 0.4f, 0.47f},
        {"dusk", 200, 100, true, 0.39f, 0.53f},
    };
    for (const Case& c : cases) {
        // Each step moves the global by 0.03 at frame factor 1, so every case starts from the same
        // 0.5.
        gLightRaysStrength = 0.5f;
        StepLightRaysStrength(c.sx, c.sy, c.ahead, rw, rh, c.darkness, 1.0f);
        EXPECT_NEAR(gLightRaysStrength, c.after, 1e-6f) << c.name;
    }
    // 0 to 1 in 34 frames, clamped; down to 0 and no further.
    gLightRaysStrength = 0.0f;
    // 33 steps of 0.03 reach 0.99, still below 1; the 34th would give 1.02 and is clamped to
    // exactly 1.
    for (int i = 0; i < 33; ++i)
        StepLightRaysStrength(0, 0, true, rw, rh, 0, 1.0f);
    EXPECT_LT(gLightRaysStrength, 1.0f);
    StepLightRaysStrength(0, 0, true, rw, rh, 0, 1.0f);
    EXPECT_EQ(gLightRaysStrength, 1.0f);
    // 40 falling steps remove 1.2, more than the whole range, so the value must stop at 0.
    for (int i = 0; i < 40; ++i)
        StepLightRaysStrength(0, 0, false, rw, rh, 0, 1.0f);
    EXPECT_EQ(gLightRaysStrength, 0.0f);
    // Restores the value that later tests and the fixture assume.
    gLightRaysStrength = 0.5f;
}

TEST(SunRamps, GlareFollowsTheBrightnessUnderTheSun)
{
    struct Case {
        int brightness;
        float after;
    };
    // Brightness above 70 adds 0.016 and anything else, including -1, takes 0.015 away, so 71 and
    // 70 bracket the threshold.
    for (const Case& c : {Case{71, 0.116f}, Case{70, 0.085f}, Case{-1, 0.085f}, Case{255, 0.116f}}) {
        gSunGlare = 0.1f;
        StepSunGlare(c.brightness, 1.0f);
        EXPECT_NEAR(gSunGlare, c.after, 1e-6f) << c.brightness;
    }
    // Up to the cap of 0.3 in 19 frames, down again in 20.
    gSunGlare = 0.0f;
    // 18 rises reach 0.288; the 19th would give 0.304 and is clamped to 0.3.
    for (int i = 0; i < 18; ++i)
        StepSunGlare(200, 1.0f);
    EXPECT_LT(gSunGlare, 0.3f);
    StepSunGlare(200, 1.0f);
    EXPECT_EQ(gSunGlare, 0.3f);
    // 19 falls of 0.015 leave about 0.015, and the 20th brings it to zero within float error.
    for (int i = 0; i < 19; ++i)
        StepSunGlare(0, 1.0f);
    EXPECT_GT(gSunGlare, 0.0f);
    StepSunGlare(0, 1.0f);
    EXPECT_NEAR(gSunGlare, 0.0f, 1e-6f);
    // Clamped at 0, never below.
    StepSunGlare(0, 1.0f);
    EXPECT_EQ(gSunGlare, 0.0f);
}

// Sets every colour channel to v and alpha to a, then unbinds the texture.
void Fill(GLuint texture, int w, int h, uint8_t v, uint8_t a = 255)
{
    std::vector<uint8_t> px((size_t)w * h * 4, v);
    for (size_t i = 3; i < px.size(); i += 4)
        px[i] = a;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Only replaces texels, so the texture must already have storage of at least w by h.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

int MaxRed(GLuint texture, int w, int h)
{
    // Leaves the reduced framebuffer bound with this texture attached, so any later drawing into
    // it must reattach its own target.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.reduced);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> px((size_t)w * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Returns 0 when every pixel's red byte is 0, which the tests use to mean no rays were drawn.
    int best = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        best = px[i] > best ? px[i] : best;
    return best;
}

class SunVisibility : public FrameTest {
protected:
    // Each test starts at graphics level 2, with no darkness or clouds and a frame factor of 1.
    void SetUp() override
    {
        FrameTest::SetUp();
        gGraphicsLevel = 2;
        gDarkness = 0;
        gCloudiness = 0;
        gFrameFactor = 1;
        gCamera = {};
        gLightRaysStrength = 0.5f;
        gSunGlare = 0.0f;
        gSunPixelBrightness = 0;
        gSunCenterDistance = 0;
        // -5 lies off the target and serves as a sentinel, so a test can tell whether
        // UpdateSunVisibility stored a position.
        gSunScreenX = gSunScreenY = -5;
        // Texture 2 is the ray source and is made fully white, so the pixel read under the sun is
        // 255.
        Fill(gReducedTexture2, gReducedTargetWidth, gReducedTargetHeight, 255);
        // Texture 1 starts black, so any red found there afterwards came from the radial passes.
        Fill(gReducedTexture1, gReducedTargetWidth, gReducedTargetHeight, 0);
    }
    void TearDown() override
    {
        gLightRaysStrength = 0.5f;
        gSunGlare = 0;
        FrameTest::TearDown();
    }
    // The frame's state at its rays step: the reduced framebuffer with the
    // ray source, the camera looking along -z from the origin.
    static void Step(float sunZ)
    {
        gLightPosition[0] = 0;
        gLightPosition[1] = 0;
        gLightPosition[2] = sunZ;
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.reduced);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gReducedTexture2, 0);
        glViewport(0, 0, gReducedTargetWidth, gReducedTargetHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // With a 60 degree field and aspect 1, a point straight ahead on -z projects to the exact
        // centre of the target.
        gluPerspective(60, 1, 0.05, 200000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Runs with the state set above: the reduced framebuffer bound with texture 2 and the
        // matching viewport.
        UpdateSunVisibility();
    }
};

// The sun ahead in the middle of a bright sky: its position is stored, the
// pixel is read, both strengths grow, and the radial passes leave rays.
TEST_F(SunVisibility, SunAheadGrowsGlareAndRays)
{
    Step(-1000);
    EXPECT_EQ(gSunScreenX, gReducedTargetWidth / 2);
    EXPECT_EQ(gSunScreenY, gReducedTargetHeight / 2);
    EXPECT_EQ(gSunPixelBrightness, 255.0f);
    // Starts from 0 and reads 255, above 70, so one step adds 0.016.
    EXPECT_NEAR(gSunGlare, 0.016f, 1e-6f);
    EXPECT_NEAR(gLightRaysStrength, 0.53f, 1e-6f);
    EXPECT_NEAR(gSunCenterDistance, std::sqrt(2.0f) * (32.0f - 11.0f / 0.35f), 1e-3f);
    // The radial passes smear the white source into texture 1, so its red must rise well above
    // black.
    EXPECT_GT(MaxRed(gReducedTexture1, gReducedTargetWidth, gReducedTargetHeight), 20);
    SavePicture("light_rays", gSceneFramebuffers.reduced, gReducedTexture1, gReducedTargetWidth,
                gReducedTargetHeight);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Behind the camera both strengths fall though the point projects into the
// window, and nothing is read.
TEST_F(SunVisibility, SunBehindFadesWithoutReading)
{
    gSunGlare = 0.1f;
    // Starting at 0.1, one falling glare step gives 0.085.
    Step(1000);
    EXPECT_GE(gSunScreenX, 0);
    EXPECT_LT(gSunScreenX, gReducedTargetWidth);
    // Stays at the 0 set in SetUp, which shows no pixel was read.
    EXPECT_EQ(gSunPixelBrightness, 0.0f);
    EXPECT_NEAR(gSunGlare, 0.085f, 1e-6f);
    EXPECT_NEAR(gLightRaysStrength, 0.47f, 1e-6f);
}

// Level 1 fades the strengths but draws no rays; level 0 changes nothing.
TEST_F(SunVisibility, GraphicsLevelsGateTheSteps)
{
    gGraphicsLevel = 1;
    Step(-1000);
    EXPECT_NEAR(gLightRaysStrength, 0.53f, 1e-6f);
    // The ray strength still ramps up, yet texture 1 stays black.
    EXPECT_EQ(MaxRed(gReducedTexture1, gReducedTargetWidth, gReducedTargetHeight), 0);

    gGraphicsLevel = 0;
    gLightRaysStrength = 0.5f;
    gSunGlare = 0.2f;
    gSunScreenX = gSunScreenY = -5;
    // Everything is reset first, so an unchanged value proves level 0 skipped each step.
    Step(-1000);
    EXPECT_EQ(gLightRaysStrength, 0.5f);
    EXPECT_EQ(gSunGlare, 0.2f);
    // The sentinel survives, so the screen position is not even stored.
    EXPECT_EQ(gSunScreenX, -5);
}

// The count shows how many times the seam ran; alpha is the current GL colour's alpha at that
// moment.
struct BillboardCall {
    int count = 0;
    float x, y, z, size, roll, alpha;
};
BillboardCall sBillboard;

void RecordBillboard(float x, float y, float z, float size, float roll)
{
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // Keeps the running count and overwrites the other fields with the latest call.
    sBillboard = {sBillboard.count + 1, x, y, z, size, roll, colour[3]};
}

TEST_F(SunVisibility, SunSpriteFollowsGlareAndRays)
{
    // Routes DrawSunSprite's billboard through the recorder instead of drawing it.
    gDrawBillboardSeam = RecordBillboard;
    sBillboard = {};
    gLightPosition[0] = 1;
    gLightPosition[1] = 2;
    gLightPosition[2] = 3;
    gCamera.heading = 30;
    gCamera.pitch = 10;
    DrawSunSprite();
    EXPECT_EQ(sBillboard.count, 0);  // no glare
    gSunGlare = 0.2f;
    DrawSunSprite();
    // Cleared before ASSERT_EQ, which returns early on failure, so the seam never stays pointed at
    // the recorder.
    gDrawBillboardSeam = nullptr;
    ASSERT_EQ(sBillboard.count, 1);
    EXPECT_EQ(sBillboard.y, 2.0f);
    // The 0.5 is the ray strength set by SetUp.
    EXPECT_FLOAT_EQ(sBillboard.size, (1400 * 0.5f + 2000) * 25);
    // 40 is the sum of the heading 30 and the pitch 10.
    EXPECT_EQ(sBillboard.roll, 40.0f);
    // With a glare of 0.2 the sprite is drawn at alpha 0.6.
    EXPECT_FLOAT_EQ(sBillboard.alpha, 0.6f);
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // The current colour's alpha is back at 1 after the call, so DrawSunSprite does not leave its
    // alpha behind.
    EXPECT_EQ(colour[3], 1.0f);
}

// The flare lights the frame around the sun; without glare at level 0, or
// during the opening camera, the frame stays black.
TEST_F(SunVisibility, LensFlareDrawsOverTheFrame)
{
    // Static so the texture is created once and reused if the test runs again in the same process.
    static GLuint white = 0;
    if (!white) {
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        // The default minification filter uses mipmaps, and without this a texture with one level
        // would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        Fill(white, 4, 4, 255);
    }
    // Every flare texture is plain white, so a lit pixel reflects the flare's coverage alone.
    gSunSpriteTexture = gLensTexture = gLensStreakTexture = gOrbsTexture = white;
    static bool intro = false;
    // The lambda captures nothing and reads intro as a static, which each case sets before
    // drawing.
    gIntroCameraOnSeam = [] { return intro; };
    struct Case {
        const char* name;
        float glare;
        int level;
        bool intro;
        bool lit;
    };
    const Case cases[] = {
        {"glare", 0.3f, 2, false, true},
        {"no glare, level 0", 0.0f, 0, false, false},
        {"opening camera", 0.3f, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gScreenTexture5, 0);
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kSize, 0, kSize, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The sun is placed near one corner, and the pixel at 32,32 is read to judge the flare.
        gSunScreenX = gSunScreenY = 11;
        gSunCenterDistance = 10;
        gSunGlare = c.glare;
        gGraphicsLevel = c.level;
        intro = c.intro;
        DrawLensFlare();
        std::array<uint8_t, 4> p{};
        // Reads from the screen framebuffer, which is still bound after DrawLensFlare.
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        if (c.lit) {
            EXPECT_GT(p[0], 100);
            SavePicture("lens_flare", gSceneFramebuffers.screen, gScreenTexture5, kSize, kSize);
        } else {
            EXPECT_EQ(p[0], 0);
        }
        // After every case the blend function must still be the one set above, so DrawLensFlare
        // restores it.
        GLint dst = 0;
        glGetIntegerv(GL_BLEND_DST, &dst);
        EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDisable(GL_BLEND);
    gIntroCameraOnSeam = nullptr;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
