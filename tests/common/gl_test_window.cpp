/*
 * Opens the engine's GL window for a test, checks that its context is current, loads the GL entry
 * points and drains pending window events so a test starts from a quiet queue. Destruction closes
 * the window, clears held keys and throws away every event still queued. The free helpers make
 * textures and shaders in whatever context is current when they are called.
 */
#include "gl_test_window.h"

#include "vek_glutil.h"
#include "vek_keys.h"
#include "vek_window.h"

#include <GL/glew.h>
#include <cstdio>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace vektest {

GlTestWindow::GlTestWindow(int width, int height, uint32_t flags)
{
    VEK_CreateGLWindow("vek test", width, height, 32, flags);
    // On failure width_, height_ and glewReady_ keep their defaults of 0 and false, and Settle is
    // not run.
    ok_ = VEK_WIN_HWND && VEK_WIN_HRC && SDL_GL_GetCurrentContext() == VEK_WIN_HRC;
    if (!ok_)
        return;
    // The size is taken from the window layer rather than from the requested arguments.
    width_ = VEK_WIN_WIDTH;
    height_ = VEK_WIN_HEIGHT;
    glewReady_ = VEK_LoadGlEntryPoints(nullptr) == GLEW_OK;
    glViewport(0, 0, width_, height_);
    Settle();
}

GlTestWindow::~GlTestWindow()
{
    VEK_KillGLWindow();
    // Cleared after the window goes so the next window does not start with keys held.
    VEK_KeysReset();
    // Let the server's answers to the destruction go before the next window.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void GlTestWindow::Settle()
{
    if (!VEK_WIN_HWND)
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // XSync only on X11; other video backends go straight to the pump.
    if (SDL_GetWindowWMInfo(VEK_WIN_HWND, &info) && info.subsystem == SDL_SYSWM_X11)
        XSync(info.info.x11.display, False);
    VEK_ProcessMessages(nullptr);
    VEK_ProcessMessages(nullptr);
    // A bare X server has no window manager to hand out focus: make the
    // window active the way a window manager would.
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(VEK_WIN_HWND);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    // Keys are cleared before the pushed focus event is pumped.
    VEK_KeysReset();
    VEK_ProcessMessages(nullptr);
}

std::array<uint8_t, 4> GlTestWindow::ReadPixel(int x, int y) const
{
    std::array<uint8_t, 4> rgba = {0, 0, 0, 0};
    // glFinish makes pending drawing complete before the pixel is read.
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // (x, y) counts from the bottom left, as GL reads.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

uint32_t SolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // 16 RGBA texels fill the 4 x 4 image.
    uint8_t pixels[16 * 4];
    for (int i = 0; i < 16; ++i) {
        pixels[4 * i] = r;
        pixels[4 * i + 1] = g;
        pixels[4 * i + 2] = b;
        pixels[4 * i + 3] = a;
    }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return t;
}

uint32_t CompileShaderSource(uint32_t kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    // The log is cut at 1024 bytes; the failed shader is deleted and 0 returned.
    char log[1024] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    fprintf(stderr, "shader does not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
}

uint32_t NearestTexture(int unit, int internalFormat, int size, unsigned format, unsigned type, const void* texels)
{
    GLuint t = 0;
    glActiveTexture(GL_TEXTURE0 + unit);
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, size, size, 0, format, type, texels);
    // Unit 0 is made active again, while the new texture stays bound on unit.
    glActiveTexture(GL_TEXTURE0);
    return t;
}

uint32_t DepthCompareTexture(int unit, int size, const float* depths, unsigned compare)
{
    // depths holds size x size floats, row by row.
    const GLuint t = NearestTexture(unit, GL_DEPTH_COMPONENT24, size, GL_DEPTH_COMPONENT, GL_FLOAT, depths);
    // NearestTexture left unit 0 active, so unit is activated again to set the parameters and
    // stays active afterwards.
    glActiveTexture(GL_TEXTURE0 + unit);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, (GLint)compare);
    return t;
}

}  // namespace vektest
