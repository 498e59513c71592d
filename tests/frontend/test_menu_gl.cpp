// The menu frame and the backdrop in a real window under Xvfb, with the real
// programs and plain pictures: a frame draws without GL error, the resting
// panel and a hovered row read back, and the backdrop leaves the state it
// promises whether or not the helicopter is ready.
#include "camera_state.h"
#include "day_lighting.h"
#include "front_end_gl.h"
#include "gl_test_window.h"
#include "log.h"
#include "menu.h"
#include "menu_backdrop.h"
#include "menu_backdrop_frames.h"
#include "render_state.h"
#include "screen_fade.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "shader_bank.h"
#include "start_textures.h"
#include "test_util.h"
#include "key_latches.h"
#include "vek_keys.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>
#include <string>

using namespace vektest;

namespace {

const int kW = 320, kH = 180;

// The window as a binary PPM, to look at.
void WritePicture(const char* path)
{
    std::vector<uint8_t> rgb(kW * kH * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::string out = "P6\n" + std::to_string(kW) + " " + std::to_string(kH) + "\n255\n";
    for (int y = kH - 1; y >= 0; --y)
        out.append((const char*)&rgb[y * kW * 3], kW * 3);
    WriteBytes(path, out);
}

float sSeamMatrix[16];
int sSeamCalls;
void RecordHelicopter(const float m[16])
{
    ++sSeamCalls;
    for (int i = 0; i < 16; ++i)
        sSeamMatrix[i] = m[i];
}

class MenuGl : public ::testing::Test {
protected:
    static std::unique_ptr<TempDir> sUserDir;
    static FrontEndGl sGl;

    static void SetUpTestSuite()
    {
        sUserDir.reset(new TempDir());
        gUserFolder = sUserDir->path();
        MakeDirs(sUserDir->path() + "/RFL");
        if (!sGl.Open(kW, kH))
            return;
        gTextureIds[2] = SolidTexture(255, 255, 255, 255);   // cursor
        gTextureIds[6] = SolidTexture(255, 255, 255, 255);   // bar
        gTextureIds[7] = SolidTexture(255, 255, 255, 255);   // arrows
        gTextureIds[125] = SolidTexture(255, 255, 255, 0);   // stripes, invisible here
        gTextureIds[90] = SolidTexture(20, 40, 120, 255);    // background
    }
    static void TearDownTestSuite()
    {
        sGl.Close();
        sUserDir.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(sGl.ready());
        while (glGetError() != GL_NO_ERROR) {
        }
        gFrameFactor = 1.0f;
        gDrawMenuHelicopterSeam = RecordHelicopter;
        sSeamCalls = 0;
    }
    void TearDown() override { gDrawMenuHelicopterSeam = nullptr; }

    // A settled frame of the given page with the cursor at (x, y).
    void DrawAt(MenuState* state, int32_t x, int32_t y)
    {
        SetMenuPerspective(kW, kH, 1000.0f);
        glCullFace(GL_FRONT);
        OpenMenuState(state, false, kW, kH);
        MenuInput in;
        in.mouseX = x;
        in.mouseY = y;
        StepMenuFrame(state, in, 1.0f);
        gMenuSwing[0] = gMenuSwing[1] = gMenuSwing[2] = 0.0f;  // at rest
        // The trail blends each frame over the last: a few frames settle it.
        for (int i = 0; i < 30; ++i)
            DrawMenuFrame(*state, 1.0f);
        glFinish();
        if (const char* keep = getenv("VEK_MENU_PICTURE"))
            WritePicture(keep);
    }
    // The middle of a row's outline at window x, in window coordinates (y down).
    static int32_t RowMiddleY(const MenuState& s, int32_t row, int32_t x)
    {
        const MenuRowOutline& o = s.outlines[row];
        const float t = (x - o.x[0]) / (o.x[1] - o.x[0]);
        return (int32_t)((o.y[0] + t * (o.y[1] - o.y[0]) + o.y[3] + t * (o.y[2] - o.y[3])) / 2);
    }
};

std::unique_ptr<TempDir> MenuGl::sUserDir;
FrontEndGl MenuGl::sGl;

TEST_F(MenuGl, RestingPanelAndHoveredRowReadBack)
{
    MenuState state;
    OpenMenuState(&state, false, kW, kH);
    const int32_t x = 100;  // in the label zone of a 320-wide window
    DrawAt(&state, x, RowMiddleY(state, 4, x));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    ASSERT_EQ(state.row, 4);

    // Hovered row 4: green. Row 3, at rest: the bar's light grey-white.
    // Row 5 has no bar: the dark blue backdrop shows through the panel.
    const int32_t px = 150;  // mid-row, where the outlines and the drawn rows agree best
    const auto green = sGl.window->ReadPixel(px, kH - 1 - RowMiddleY(state, 4, px));
    EXPECT_GT(green[1], 180) << (int)green[0] << "," << (int)green[1] << "," << (int)green[2];
    EXPECT_LT(green[0], 100);
    EXPECT_LT(green[2], 100);
    const auto bar = sGl.window->ReadPixel(px, kH - 1 - RowMiddleY(state, 3, px));
    const auto empty = sGl.window->ReadPixel(px, kH - 1 - RowMiddleY(state, 5, px));
    EXPECT_LT(empty[0], 60) << (int)empty[0] << "," << (int)empty[1] << "," << (int)empty[2];
    EXPECT_GT(empty[2], empty[0] + 50);
    // The bar at 0.75 opacity over the blue: grey-white, well above the backdrop.
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(bar[c], empty[c] + 40) << c << ": " << (int)bar[0] << "," << (int)bar[1] << "," << (int)bar[2];
    EXPECT_GT(bar[0], 120);
}

TEST_F(MenuGl, BackdropLeavesItsStateAndSkipsAnUnreadyHelicopter)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glMatrixMode(GL_PROJECTION);
    GLint projectionDepth = 0, modelviewDepth = 0;
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kW, 0, kH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);
    glEnable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE2);

    gMenuDriftX = 1.0f;
    gMenuDriftY = -2.0f;
    gMenuDriftTargetX = 1.0f;
    gMenuDriftTargetY = -2.0f;
    RenderMenuBackdrop();  // gMenuHeliDef holds no model: every part skipped

    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    GLint value = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 4.0f);
    GLint depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, modelviewDepth);
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[0], 2.0f / kW, 1e-6f);
    EXPECT_NEAR(projection[5], 2.0f / kH, 1e-6f);
    EXPECT_NEAR(projection[10], -1.0f, 1e-6f);

    // The helicopter's parts are left to DrawMenuHelicopter at the placement.
    ASSERT_EQ(sSeamCalls, 1);
    EXPECT_NEAR(sSeamMatrix[12], 0.4f + 0.5f * 1.0f, 1e-4f);
    EXPECT_NEAR(sSeamMatrix[13], 0.5f + 0.5f * -2.0f, 1e-4f);
    EXPECT_NEAR(sSeamMatrix[14], -22.0f, 1e-4f);

    // The background picture came through the composite.
    const auto middle = sGl.window->ReadPixel(kW / 2, kH / 2);
    EXPECT_GT(middle[2], middle[0] + 30) << (int)middle[0] << "," << (int)middle[1] << "," << (int)middle[2];

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// The trail lays the last frame over the new one at 0.95 when frames are
// slow: a still picture must come through it in its own colours. Kept in 8
// bits a channel, each blend rounds and a channel stops up to ten levels
// short of its colour, a different level for each colour, in bands.
TEST_F(MenuGl, TheTrailOfAStillPictureSettlesOnItsColours)
{
    struct Case {
        const char* name;
        uint8_t from, to;  // the trail's picture, then the background's colour
    };
    const Case cases[] = {{"rising", 0, 120}, {"falling", 250, 120}, {"dark", 200, 7}};
    const GLuint before = gTextureIds[90];
    gMenuDriftX = gMenuDriftY = gMenuDriftTargetX = gMenuDriftTargetY = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GLuint start = SolidTexture(c.from, c.from, c.from, 255);
        const GLuint goal = SolidTexture(c.to, 255 - c.to, c.to / 2, 255);
        auto frames = [&](GLuint background, float frameFactor, int n) {
            gTextureIds[90] = background;
            DrawMenuBackdropFrames(n, frameFactor);
        };
        frames(start, 0.1f, 20);  // weight 0.5: the trail holds the first picture
        frames(goal, 3.0f, 200);  // weight 0.95 for 200 frames
        const auto p = sGl.window->ReadPixel(kW / 2, kH / 2);
        const int want[3] = {c.to, 255 - c.to, c.to / 2};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], want[k], 2) << "channel " << k;
        glDeleteTextures(1, &start);
        glDeleteTextures(1, &goal);
    }
    gTextureIds[90] = before;
    gFrameFactor = 1.0f;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(MenuBackdropSteps, DriftTurnScaleAndTrail)
{
    gMenuDriftX = 0.0f;
    gMenuDriftTargetX = 2.0f;
    gMenuDriftY = 1.0f;
    gMenuDriftTargetY = -1.0f;
    const float angle = gMenuHeliAngle;
    StepMenuDrift(1.0f, [] { return 1; });  // 1 % 1001 != 0: targets stay
    EXPECT_FLOAT_EQ(gMenuDriftX, 0.002f);
    EXPECT_FLOAT_EQ(gMenuDriftY, 1.0f - 0.002f);
    EXPECT_FLOAT_EQ(gMenuHeliAngle, angle + 0.05f);
    EXPECT_FLOAT_EQ(gMenuDriftTargetX, 2.0f);
    // A draw of 0 picks new targets from the next two draws; at a frame factor
    // of 0.01 one draw in 11 does.
    static int sequence[3];
    static int at;
    sequence[0] = 11;
    sequence[1] = 9999;
    sequence[2] = 0;
    at = 0;
    StepMenuDrift(0.01f, [] { return sequence[at++]; });
    EXPECT_NEAR(gMenuDriftTargetX, 4.999f, 1e-5f);
    EXPECT_NEAR(gMenuDriftTargetY, -5.0f, 1e-5f);

    // Scales of helicopters 0 to 7; a damaged statistics file's number takes the nearest end.
    EXPECT_FLOAT_EQ(MenuHeliScale(0), 1.02f);
    EXPECT_FLOAT_EQ(MenuHeliScale(7), 0.5f);
    EXPECT_FLOAT_EQ(MenuHeliScale(9), 0.5f);
    EXPECT_FLOAT_EQ(MenuHeliScale(-3), 1.02f);
    EXPECT_FLOAT_EQ(MenuHeliScale(1 << 30), 0.5f);

    EXPECT_FLOAT_EQ(MenuTrailAlpha(1.0f), 0.7f);
    EXPECT_FLOAT_EQ(MenuTrailAlpha(0.1f), 0.5f);
    EXPECT_FLOAT_EQ(MenuTrailAlpha(3.0f), 0.95f);
}

TEST_F(MenuGl, BackToTheFlightFadesInFromTheMenusLastPicture)
{
    // Esc in the menu opened from a flight: the flight resumes behind a fade
    // back from the menu's last frame, whose action marks the first frame back.
    gScreenWidth = kW;
    gScreenHeight = kH;
    gScreenFade = ScreenFade{0, 1, 0.0f, 0.05f, 0, 0};
    // Esc held in the key table after each frame's input pump, which reads
    // keys only while the window has the X server's focus (other test windows
    // may hold it); should it be missed, the loop ends after a few frames.
    static int sFrames;
    sFrames = 0;
    gEscLatch = 0;
    gMenuQuitRequestSeam = [] {
        VEK_KEY_DOWN[27] = 1;
        return ++sFrames > 50;
    };
    EXPECT_FALSE(RunMenu(true)) << "the flight resumes";
    gMenuQuitRequestSeam = nullptr;
    VEK_KEY_DOWN[27] = 0;
    EXPECT_EQ(gScreenFade.state, 2);
    EXPECT_EQ(gScreenFade.phaseDone, 0);
    EXPECT_FLOAT_EQ(gScreenFade.level, 1.0f);
    EXPECT_EQ(gScreenFade.action, 7);
    EXPECT_EQ(gScreenFade.texture, gScreenTexture9) << "the copy the menu takes of each frame";
    gScreenFade = ScreenFade{0, 0, 0.0f, 0.05f, 0, 0};
}

TEST_F(MenuGl, BackToTheFlightTheCameraLooksWhereItLookedBefore)
{
    // The menu shows its page from heading and pitch 0; the walking look
    // takes the camera's angles as its own, so a flight that resumed with
    // them would face north, whichever way the pilot looked.
    gScreenWidth = kW;
    gScreenHeight = kH;
    static const float kAngles[][2] = {{213.5f, 12.0f}, {0.0f, 0.0f}, {359.0f, 300.0f}, {90.0f, -45.0f}};
    for (const auto& a : kAngles) {
        gCamera.heading = a[0];
        gCamera.pitch = a[1];
        static float sSeenHeading, sSeenPitch;
        static int sFrames;
        sFrames = 0;
        sSeenHeading = sSeenPitch = -1.0f;
        gEscLatch = 1;  // the press that opened it is still down in the first frame
        gMenuQuitRequestSeam = [] {
            if (++sFrames == 1) {
                sSeenHeading = gCamera.heading;
                sSeenPitch = gCamera.pitch;
            }
            VEK_KEY_DOWN[27] = sFrames > 3 ? 1 : 0;
            return sFrames > 50;
        };
        EXPECT_FALSE(RunMenu(true)) << "the flight resumes";
        gMenuQuitRequestSeam = nullptr;
        VEK_KEY_DOWN[27] = 0;
        EXPECT_EQ(sSeenHeading, 0.0f) << "the menu's own view";
        EXPECT_EQ(sSeenPitch, 0.0f);
        EXPECT_EQ(gCamera.heading, a[0]) << "heading " << a[0];
        EXPECT_EQ(gCamera.pitch, a[1]) << "pitch " << a[1];
    }
    gScreenFade = ScreenFade{0, 0, 0.0f, 0.05f, 0, 0};
}

}  // namespace
