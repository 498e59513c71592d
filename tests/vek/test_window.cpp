// Window creation, window events, drops, the pump and the cursor, on a real
// window under the X server.
#include "event_push.h"
#include "vek_gamma.h"
#include "vek_hooks.h"
#include "vek_keys.h"
#include "vek_window.h"
#include "window_suite.h"

#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace vektest;

namespace {

struct BoxCall {
    std::string text, caption;
    unsigned flags;
};
std::vector<BoxCall> gBoxes;
int RecordBox(const char* text, const char* caption, unsigned flags)
{
    gBoxes.push_back({text ? text : "", caption ? caption : "", flags});
    return VEK_IDOK;
}

// Records message boxes for the life of a test instead of showing them.
struct BoxRecorder {
    BoxRecorder()
    {
        gBoxes.clear();
        VEK_SetMessageBoxHook(RecordBox);
    }
    ~BoxRecorder() { VEK_SetMessageBoxHook(nullptr); }
};

}  // namespace

class WindowEvents : public WindowSuite<80, 60, 16 | 128> {};

TEST_F(WindowEvents, CloseRequestIsOnlyAnEventForOneFrame)
{
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Pump();
    EXPECT_EQ(VEK_GetWindowEvent(), 16);
    EXPECT_NE(VEK_WIN_HWND, nullptr);  // the window stays
    Pump();
    EXPECT_EQ(VEK_GetWindowEvent(), 0);

    PushSimple(SDL_QUIT);  // the application quit request is a close request too
    Pump();
    EXPECT_EQ(VEK_GetWindowEvent(), 16);
    EXPECT_NE(VEK_WIN_HWND, nullptr);
}

TEST_F(WindowEvents, SizeEventsAndTheLastEventOfTheFrame)
{
    const int w = VEK_WIN_WIDTH, h = VEK_WIN_HEIGHT;
    PushWindowEvent(SDL_WINDOWEVENT_RESIZED, 200, 150);
    Pump();
    EXPECT_EQ(VEK_GetWindowEvent(), 8);
    EXPECT_EQ(VEK_WIN_WIDTH, 200);
    EXPECT_EQ(VEK_WIN_HEIGHT, 150);

    PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
    Pump();
    EXPECT_EQ(VEK_GetWindowEvent(), 4);

    // The value is overwritten: the last event of the frame is the one seen.
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    PushButton(SDL_BUTTON_RIGHT, true);
    Pump();
    EXPECT_EQ(VEK_GetWindowEvent(), 516);
    PushButton(SDL_BUTTON_RIGHT, false);
    Pump();

    // In fullscreen a size event changes nothing.
    VEK_WIN_FULLSCREEN = 1;
    PushWindowEvent(SDL_WINDOWEVENT_RESIZED, 300, 300);
    Pump();
    EXPECT_EQ(VEK_GetWindowEvent(), 0);
    EXPECT_EQ(VEK_WIN_WIDTH, 200);
    VEK_WIN_FULLSCREEN = 0;

    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Pump();
    EXPECT_EQ(VEK_GetWindowEvent(), 2);
    EXPECT_EQ(VEK_WIN_ACTIVE, 0);
    EXPECT_EQ(VEK_WIN_WIDTH, 200);  // a minimised window keeps a usable size

    PushWindowEvent(SDL_WINDOWEVENT_RESIZED, w, h);
    Pump();
}

TEST_F(WindowEvents, DropKeepsTheFirstFileOfTheLastDrop)
{
    PushSimple(SDL_DROPBEGIN);
    PushDropFile("/data/first.ms3d");
    PushDropFile("/data/second.ms3d");
    PushSimple(SDL_DROPCOMPLETE);
    Pump();
    EXPECT_EQ(VEK_GetWindowEvent(), 563);
    EXPECT_EQ(VEK_DROPPED_FILE, "/data/first.ms3d");

    // A long path is kept whole; a drop is taken even while inactive.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    std::string longPath = "/" + std::string(400, 'x') + ".dds";
    PushSimple(SDL_DROPBEGIN);
    PushDropFile(longPath);
    PushSimple(SDL_DROPCOMPLETE);
    Pump();
    EXPECT_EQ(VEK_GetWindowEvent(), 563);
    EXPECT_EQ(VEK_DROPPED_FILE, longPath);
    Pump();
    EXPECT_EQ(VEK_GetWindowEvent(), 0);
}

TEST_F(WindowEvents, SingleMessagePumpHandlesOneEventPerFrame)
{
    PushKey(SDL_SCANCODE_Q, true);
    PushKey(SDL_SCANCODE_E, true);
    VEK_SetSingleMessagePump(true);
    Pump();
    const uint8_t afterFirst = VEK_IsKeyDown('Q') + VEK_IsKeyDown('E');
    Pump();
    VEK_SetSingleMessagePump(false);
    EXPECT_EQ(afterFirst, 1);
    EXPECT_EQ(VEK_IsKeyDown('Q'), 1);
    EXPECT_EQ(VEK_IsKeyDown('E'), 1);
    PushKey(SDL_SCANCODE_Q, false);
    PushKey(SDL_SCANCODE_E, false);
    Pump();
    SDL_Event e;
    int32_t left = VEK_PumpOneMessage(&e);
    EXPECT_EQ(left, 0) << e.key.keysym.scancode;  // an empty queue
}

TEST_F(WindowEvents, MousePositionInsideClampedAndUnclamped)
{
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(VEK_WIN_HWND, &wx, &wy);
    int w = 0, h = 0;
    SDL_GetWindowSize(VEK_WIN_HWND, &w, &h);

    // 40 pixels right of the client area.
    SDL_WarpMouseGlobal(wx + w + 40, wy + 10);
    sWindow->Settle();
    int32_t x = -1, y = -1;
    VEK_SetMouseClamp(true);
    VEK_GetMousePos(&x, &y);
    EXPECT_EQ(x, w);
    EXPECT_EQ(y, 10);
    VEK_SetMouseClamp(false);
    VEK_GetMousePos(&x, &y);
    EXPECT_EQ(x, w + 40);
    EXPECT_EQ(y, 10);

    // Inside, the position of the last motion event is reported.
    SDL_WarpMouseGlobal(wx + 5, wy + 6);
    sWindow->Settle();
    PushMotion(5, 6);
    Pump();
    VEK_GetMousePos(&x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);

    // Inactive: nothing is written.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    x = y = 1234;
    VEK_GetMousePos(&x, &y);
    EXPECT_EQ(x, 1234);
    EXPECT_EQ(y, 1234);
    VEK_SetMouseClamp(true);
}

TEST_F(WindowEvents, MouseDeltaRecentresTheCursor)
{
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(VEK_WIN_HWND, &wx, &wy);
    const int cx = wx + VEK_WIN_WIDTH / 2, cy = wy + VEK_WIN_HEIGHT / 2;
    SDL_WarpMouseGlobal(cx + 7, cy - 3);
    int32_t dx = 0, dy = 0;
    VEK_GetMouseDelta(&dx, &dy);
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, -3);
    VEK_GetMouseDelta(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);

    // Inactive: 0, 0 and the cursor is left where it is.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    SDL_WarpMouseGlobal(cx + 20, cy + 20);
    VEK_GetMouseDelta(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    int32_t sx = 0, sy = 0;
    VEK_GetCursorScreenPos(&sx, &sy);
    EXPECT_EQ(sx, cx + 20);
    EXPECT_EQ(sy, cy + 20);
}

TEST_F(WindowEvents, CursorDisplayCounter)
{
    const int32_t start = VEK_ShowMouseCursor(true);
    EXPECT_EQ(VEK_ShowMouseCursor(false), start - 1);
    EXPECT_EQ(VEK_ShowMouseCursor(false), start - 2);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), start - 2 >= 0 ? SDL_ENABLE : SDL_DISABLE);
    VEK_ShowMouseCursor(true);
    VEK_ShowMouseCursor(false);
}

TEST(WindowCreation, WindowedSizeIsClampedToTheDesktop)
{
    const int dw = VEK_GetDesktopWidth(), dh = VEK_GetDesktopHeight();
    ASSERT_GT(dw, 0);
    ASSERT_GT(dh, 0);
    EXPECT_EQ(VEK_GetDesktopBitsPerPixel(), 32);  // 24 bits in 4-byte pixels count as 32
    GlTestWindow window(dw + 500, dh + 300, 0);
    ASSERT_TRUE(window.ok());
    EXPECT_EQ(VEK_WIN_WIDTH, dw);
    EXPECT_EQ(VEK_WIN_HEIGHT, dh);
    EXPECT_EQ(VEK_WIN_FULLSCREEN, 0);
    EXPECT_EQ(VEK_WIN_HRC2, nullptr);  // no second context without flag 128
}

TEST(WindowCreation, UnsupportedFullscreenModeFallsBackToAWindow)
{
    BoxRecorder boxes;
    GlTestWindow window(320, 200, 1);
    ASSERT_TRUE(window.ok());
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].text,
              "The Requested fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode.");
    EXPECT_EQ(gBoxes[0].caption, "ERROR");
    EXPECT_EQ(VEK_WIN_FULLSCREEN, 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(VEK_WIN_HWND, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
}

TEST(WindowCreation, FullscreenAtTheDesktopModeIsNotClamped)
{
    BoxRecorder boxes;
    const int dw = VEK_GetDesktopWidth(), dh = VEK_GetDesktopHeight();
    GlTestWindow window(dw, dh, 1);
    ASSERT_TRUE(window.ok());
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_EQ(VEK_WIN_FULLSCREEN, 1);
    EXPECT_NE(SDL_GetWindowFlags(VEK_WIN_HWND) & SDL_WINDOW_FULLSCREEN, 0u);
    // Size events leave a fullscreen window's size alone.
    PushWindowEvent(SDL_WINDOWEVENT_RESIZED, 10, 10);
    Pump();
    EXPECT_EQ(VEK_WIN_WIDTH, dw);
}

TEST(WindowCreation, PixelFormatAndSingleBuffer)
{
    {
        GlTestWindow window(32, 32, 128);
        ASSERT_TRUE(window.ok());
        int alpha = 0, stencil = 0, depth = 0, doubleBuffer = 0;
        SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
        SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
        SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
        SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
        EXPECT_GE(alpha, 8);
        EXPECT_GE(stencil, 8);
        EXPECT_GE(depth, 16);
        EXPECT_EQ(doubleBuffer, 1);
    }
    {
        GlTestWindow window(32, 32, 64);
        ASSERT_TRUE(window.ok());
        int doubleBuffer = 1;
        SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
        EXPECT_EQ(doubleBuffer, 0);
        EXPECT_TRUE(VEK_SwapGLBuffers());  // still swaps
    }
}

TEST(WindowCreation, MultisampleModes)
{
    struct Case {
        int choice, mode, samples, row;
    };
    const Case cases[] = {
        {-1, 0, 0, 0}, {0, 1, 2, 0}, {1, 1, 4, 0}, {3, 1, 16, 0},
        {5, 2, 16, 1}, {7, 2, 16, 3}, {8, 3, 0, 0}, {-7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        VEK_SetMultisampleMode(c.choice);
        EXPECT_EQ(VEK_MULTISAMPLE_MODE, c.mode) << c.choice;
        EXPECT_EQ(VEK_MULTISAMPLE_SAMPLES, c.samples) << c.choice;
        EXPECT_EQ(VEK_CSAA_INDEX, c.row) << c.choice;
    }

    // Mode off: the multisample flag asks for nothing.
    {
        VEK_SetMultisampleMode(-1);
        GlTestWindow window(32, 32, 2);
        ASSERT_TRUE(window.ok());
        EXPECT_STREQ(VEK_GetMultisampleName(), "");
    }
    // The window is created with the samples asked for when the display has
    // them (llvmpipe has 4x), and without multisampling when it does not.
    struct Ask {
        int choice;
        const char* name;  // null: 16x, which llvmpipe lacks, may come either way
    };
    for (const Ask& ask : {Ask{1, "4x MSAA"}, Ask{3, nullptr}, Ask{8, nullptr}}) {
        SCOPED_TRACE(ask.choice);
        VEK_SetMultisampleMode(ask.choice);
        GlTestWindow window(32, 32, 2);
        ASSERT_TRUE(window.ok());
        GLint samples = -1;
        glGetIntegerv(GL_SAMPLES, &samples);
        const std::string name = VEK_GetMultisampleName();
        if (ask.name) {
            EXPECT_EQ(name, ask.name);
        }
        if (name.empty()) {
            EXPECT_EQ(samples, 0);
            EXPECT_NE(ask.choice, 8);  // the automatic search goes down to 1x
        } else {
            EXPECT_EQ(name, std::to_string(samples) + "x MSAA");
        }
    }
    VEK_SetMultisampleMode(-1);
}

TEST(WindowCreation, KillReleasesEverythingAndIsSafeTwice)
{
    {
        GlTestWindow window(32, 32, 128);
        ASSERT_TRUE(window.ok());
        ASSERT_NE(VEK_WIN_HRC2, nullptr);
    }
    EXPECT_EQ(VEK_WIN_HWND, nullptr);
    EXPECT_EQ(VEK_WIN_HDC, nullptr);
    EXPECT_EQ(VEK_WIN_HRC, nullptr);
    EXPECT_EQ(VEK_WIN_HRC2, nullptr);
    EXPECT_EQ(VEK_WIN_ACTIVE, 0);
    EXPECT_FALSE(VEK_SwapGLBuffers());
    VEK_KillGLWindow();
    Pump();  // pumping without a window does nothing harmful
    EXPECT_EQ(VEK_GetWindowEvent(), 0);
}

// Start-up shows a splash window and then the game window; the splash's last
// events can still wait in the queue and must not turn the new window's input off.
TEST(WindowCreation, EventsOfAClosedWindowLeaveTheNextOneActive)
{
    Uint32 splashId = 0;
    {
        GlTestWindow splash(60, 30, 16);
        ASSERT_TRUE(splash.ok());
        splashId = SDL_GetWindowID(VEK_WIN_HWND);
    }
    GlTestWindow window(80, 60, 16);
    ASSERT_TRUE(window.ok());
    ASSERT_NE(SDL_GetWindowID(VEK_WIN_HWND), splashId);
    PushWindowEvent(SDL_WINDOWEVENT_HIDDEN, 0, 0, splashId);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, splashId);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE, 0, 0, splashId);
    PushMotion(17, 23);
    Pump();
    EXPECT_EQ(VEK_WIN_ACTIVE, 1);
    EXPECT_EQ(VEK_GetWindowEvent(), 0);
    EXPECT_EQ(VEK_MOUSE_X, 17);
    EXPECT_EQ(VEK_MOUSE_Y, 23);

    // The window's own focus loss still counts.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    EXPECT_EQ(VEK_WIN_ACTIVE, 0);
}

TEST(WindowCreation, ToggleFullscreenAndBack)
{
    BoxRecorder boxes;
    const int dw = VEK_GetDesktopWidth(), dh = VEK_GetDesktopHeight();
    {
        // The desktop's own mode: a real fullscreen switch, then back.
        GlTestWindow window(dw, dh, 0);
        ASSERT_TRUE(window.ok());
        VEK_ToggleFullscreen();
        EXPECT_TRUE(gBoxes.empty());
        EXPECT_EQ(VEK_WIN_FULLSCREEN, 1);
        EXPECT_NE(SDL_GetWindowFlags(VEK_WIN_HWND) & SDL_WINDOW_FULLSCREEN, 0u);
        VEK_ToggleFullscreen();
        EXPECT_EQ(VEK_WIN_FULLSCREEN, 0);
        EXPECT_EQ(SDL_GetWindowFlags(VEK_WIN_HWND) & SDL_WINDOW_FULLSCREEN, 0u);
    }
    {
        // No such display mode: the message, then a borderless window at 0,0;
        // switching back restores the frame and the size.
        GlTestWindow window(200, 100, 0);
        ASSERT_TRUE(window.ok());
        VEK_ToggleFullscreen();
        ASSERT_EQ(gBoxes.size(), 1u);
        EXPECT_EQ(gBoxes[0].caption, "ERROR");
        EXPECT_EQ(VEK_WIN_FULLSCREEN, 0);
        EXPECT_NE(SDL_GetWindowFlags(VEK_WIN_HWND) & SDL_WINDOW_BORDERLESS, 0u);
        VEK_ToggleFullscreen();
        EXPECT_EQ(SDL_GetWindowFlags(VEK_WIN_HWND) & SDL_WINDOW_BORDERLESS, 0u);
        EXPECT_EQ(VEK_WIN_WIDTH, 200);
        EXPECT_EQ(VEK_WIN_HEIGHT, 100);
    }
}

TEST(Gamma, RampFormulas)
{
    uint16_t ramp[256];
    VEK_BuildBrightnessRamp(0.0f, ramp);
    EXPECT_EQ(ramp[0], 0);
    EXPECT_EQ(ramp[1], 128);
    EXPECT_EQ(ramp[255], 128 * 255);
    VEK_BuildBrightnessRamp(1.0f, ramp);  // k = 255: 383 per step, capped
    EXPECT_EQ(ramp[171], 383 * 171);
    EXPECT_EQ(ramp[172], 65535);
    VEK_BuildBrightnessRamp(0.5f, ramp);  // k = 127
    EXPECT_EQ(ramp[2], 255 * 2);

    VEK_BuildGammaRamp(1.0f, ramp);  // exponent 0.2270855
    EXPECT_EQ(ramp[255], 65535);
    EXPECT_EQ(ramp[0], (uint16_t)(std::pow(1.0 / 256.0, 0.2270855) * 65535.0 + 0.5));
    VEK_BuildGammaRamp(0.0f, ramp);  // exponent 4.465243: a dark curve
    EXPECT_EQ(ramp[0], 0);
    EXPECT_EQ(ramp[127], (uint16_t)(std::pow(128.0 / 256.0, 4.465243) * 65535.0 + 0.5));
    for (int i = 1; i < 256; ++i)
        ASSERT_GE(ramp[i], ramp[i - 1]);

    // Out-of-range values are clamped, NaN counts as 0.
    uint16_t clamped[256];
    VEK_BuildGammaRamp(7.0f, clamped);
    VEK_BuildGammaRamp(1.0f, ramp);
    EXPECT_EQ(0, memcmp(clamped, ramp, sizeof ramp));
    VEK_BuildGammaRamp(std::nanf(""), clamped);
    VEK_BuildGammaRamp(0.0f, ramp);
    EXPECT_EQ(0, memcmp(clamped, ramp, sizeof ramp));
}

TEST(Gamma, NoWindowNoRamp)
{
    ASSERT_EQ(VEK_WIN_HWND, nullptr);
    EXPECT_FALSE(VEK_SetGamma(0.5f));
    EXPECT_FALSE(VEK_SetGammaBrightness(0.5f));
    // With a window the result is whether the display took the ramp; a bare
    // X server may have none, and then nothing else changes.
    GlTestWindow window(32, 32, 0);
    ASSERT_TRUE(window.ok());
    // The display's own ramp, read before anything changes it.
    uint16_t r[256], g[256], b[256];
    const bool hasRamp = SDL_GetWindowGammaRamp(VEK_WIN_HWND, r, g, b) == 0;
    EXPECT_EQ(VEK_SetGamma(1.0f), hasRamp);
    // The base is the first red entry of the ramp the display had when the
    // window was made, not of the ramp just set (1 / 256 to the 0.227: 18604).
    EXPECT_EQ(VEK_GetSavedGammaBase(), hasRamp ? (int32_t)r[0] : 0);
}
