// The GL contexts: a compatibility profile that draws fixed-function quads,
// pixels read back after a clear, and the second context on another thread
// seeing the first one's texture.
#include "gl_test_window.h"
#include "vek_window.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace vektest;

TEST(GlContext, ClearAndReadBack)
{
    // The window is 48 by 32, so (47,31) is its last pixel.
    GlTestWindow window(48, 32);
    ASSERT_TRUE(window.ok());
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    for (auto xy : {std::pair<int, int>{0, 0}, {47, 31}, {20, 10}}) {
        auto p = window.ReadPixel(xy.first, xy.second);
        EXPECT_EQ(p[0], 255);
        // A green of 0.5 can be stored as 127 or 128 depending on rounding, hence the tolerance of
        // one.
        EXPECT_NEAR(p[1], 128, 1);
        EXPECT_EQ(p[2], 0);
        EXPECT_EQ(p[3], 255);
    }
    EXPECT_TRUE(VEK_SwapGLBuffers());
}

TEST(GlContext, CompatibilityProfileDrawsFixedFunctionQuads)
{
    GlTestWindow window(32, 32);
    ASSERT_TRUE(window.ok());
    ASSERT_TRUE(window.glewReady());
    EXPECT_TRUE(GLEW_VERSION_2_0) << (const char*)glGetString(GL_VERSION);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit maps to one pixel with the origin at the bottom left. The quad spans x 0..16, so
    // (4,16) lies inside it and (28,16) lies outside.
    glOrtho(0, 32, 0, 32, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A quad in a display list over the left half.
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor3f(0, 1, 0);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(16, 0);
    glVertex2f(16, 32);
    glVertex2f(0, 32);
    glEnd();
    glEndList();
    glCallList(list);
    glDeleteLists(list, 1);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    auto left = window.ReadPixel(4, 16);
    auto right = window.ReadPixel(28, 16);
    EXPECT_EQ(left[1], 255);
    EXPECT_EQ(left[0], 0);
    EXPECT_EQ(right[1], 0);
}

TEST(GlContext, SecondContextSharesTexturesOnAnotherThread)
{
    // Flag 128 asks for the second context, VEK_WIN_HRC2.
    GlTestWindow window(32, 32, 128);
    ASSERT_TRUE(window.ok());
    ASSERT_NE(VEK_WIN_HRC2, nullptr);
    ASSERT_NE(VEK_WIN_HRC2, VEK_WIN_HRC);

    const uint8_t texels[2 * 2 * 4] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // glFinish makes the upload complete before the other thread's context reads the texture.
    glFinish();

    std::atomic<bool> madeCurrent{false}, sawTexture{false};
    std::vector<uint8_t> readBack(sizeof texels, 0);
    std::thread loader([&] {
        // If the second context cannot be made current, the thread returns with both flags false,
        // and the expectations below fail.
        if (SDL_GL_MakeCurrent(VEK_WIN_HWND, VEK_WIN_HRC2) != 0)
            return;
        madeCurrent = SDL_GL_GetCurrentContext() == VEK_WIN_HRC2;
        sawTexture = glIsTexture(texture) == GL_TRUE;
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, readBack.data());
        // Draw through the shared context too: a clear the main thread can read.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        // The context is released before the thread ends, so it is no longer current on a finished
        // thread.
        SDL_GL_MakeCurrent(VEK_WIN_HWND, nullptr);
    });
    loader.join();

    EXPECT_TRUE(madeCurrent);
    EXPECT_TRUE(sawTexture);
    EXPECT_EQ(readBack, std::vector<uint8_t>(texels, texels + sizeof texels));
    EXPECT_EQ(SDL_GL_GetCurrentContext(), VEK_WIN_HRC);  // the game thread keeps its own
    // The blue clear drawn through the shared context is read back on the main thread from the
    // same window.
    auto p = window.ReadPixel(5, 5);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[0], 0);
    glDeleteTextures(1, &texture);
}
