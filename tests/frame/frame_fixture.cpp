/*
 * Shares one GL window per suite for the frame tests, with a temporary user folder, the working
 * directory moved to the source tree for the shader bank, and the game's render targets,
 * framebuffers and shaders, released in reverse at teardown. Each test starts with an empty GL
 * error queue and the looking-down camera seam. The helpers draw a depth-only ground into the
 * scene targets and read pixels back through a framebuffer.
 */
#include "frame_fixture.h"

#include "game_hooks.h"
#include "log.h"
#include "post_processing.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "shader_bank.h"

#include <GL/glu.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace frametest {

void FrameTest::SetUpTestSuite()
{
    sUserDir.reset(new vektest::TempDir());
    gUserFolder = sUserDir->path();
    vektest::MakeDirs(sUserDir->path() + "/RFL");
    char cwd[4096];
    // Keeps the old directory so teardown can return to it; if getcwd fails, teardown changes to
    // "." instead.
    sOldDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
    EXPECT_EQ(chdir(vektest::SourceDir().c_str()), 0);
    sWindow.reset(new vektest::GlTestWindow(kSize, kSize));
    // Without a working window or GLEW nothing GL-side is created; SetUp's assertion then fails
    // every test, and teardown skips the GL frees.
    if (!sWindow->ok() || !sWindow->glewReady())
        return;
    gScreenWidth = kSize;
    gScreenHeight = kSize;
    InitGLState(kSize, kSize);
    ComputeRenderTargetSizes();
    CreateRenderTargetTextures();
    CreateFramebuffers();
    LoadAllShaders();
}

void FrameTest::TearDownTestSuite()
{
    if (sWindow && sWindow->ok() && sWindow->glewReady()) {
        FreeAllShaders();
        DeleteFramebuffers();
        // The passes' own targets belong to this window's context, as at the
        // game's shutdown.
        DeleteHalfSizeTarget();
        DeleteRenderTargetTextures();
    }
    sWindow.reset();
    EXPECT_EQ(chdir(sOldDir.c_str()), 0);
    sUserDir.reset();
}

void FrameTest::SetUp()
{
    ASSERT_TRUE(sWindow && sWindow->ok() && sWindow->glewReady());
    gApplyCameraViewSeam = LookDown;
    // Drains errors left by setup or earlier tests, so a test's glGetError checks see only its own
    // errors.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void FrameTest::TearDown()
{
    gApplyCameraViewSeam = nullptr;
    gDrawTerrainNormalsSeam = nullptr;
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void FrameTest::LookDown()
{
    // The rotation turns the view to look down -y; the translation, applied after it, moves the
    // world down by kEyeHeight, so the eye sits at y = 10 over the ground quad at y = 0.
    glRotatef(90.0f, 1, 0, 0);
    glTranslatef(0, -kEyeHeight, 0);
}

void FrameTest::MainPerspective()
{
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 1.0, 0.05, 200000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void FrameTest::GroundQuad()
{
    glNormal3f(0, 1, 0);
    glBegin(GL_QUADS);
    glVertex3f(-100, 0, -100);
    glVertex3f(100, 0, -100);
    glVertex3f(100, 0, 100);
    glVertex3f(-100, 0, 100);
    glEnd();
}

void FrameTest::BindSceneTargets()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gScreenTexture5, 0);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                              gScreenDepthStencilTexture, 0);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D,
                              gScreenDepthStencilTexture, 0);
}

void FrameTest::DrawSceneGround(float grey)
{
    BindSceneTargets();
    MainPerspective();
    LookDown();
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    // Colour writes are off while the ground is drawn, so the colour target keeps the grey clear
    // and only depth records the ground.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    GroundQuad();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_CULL_FACE);
}

std::array<uint8_t, 4> FrameTest::TexturePixel(GLuint framebuffer, GLuint texture, int x, int y)
{
    GLint old = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &old);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    // The texture stays attached to the given framebuffer afterwards; only the previous
    // framebuffer binding is restored.
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    std::array<uint8_t, 4> p{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, (GLuint)old);
    return p;
}

void FrameTest::SavePicture(const std::string& name, GLuint framebuffer, GLuint texture, int w, int h)
{
    const char* folder = std::getenv("VEK_FRAME_PICTURES");
    if (!folder)
        return;
    GLint old = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &old);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    // Pack alignment 1 keeps rows tight at w * 3 bytes, which is the stride the write loop steps
    // by.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, (GLuint)old);
    FILE* f = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    // GL returns the bottom row first while PPM stores the top row first, so the rows are written
    // in reverse.
    for (int y = h - 1; y >= 0; --y)
        std::fwrite(rgb.data() + (size_t)y * w * 3, 1, (size_t)w * 3, f);
    std::fclose(f);
}

}  // namespace frametest
