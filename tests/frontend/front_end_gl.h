#pragma once
// The front end's GL set-up in a small real window, run from the source
// folder (where the shaders are): the screen size, the GL state, the render
// targets, the scene and menu framebuffers and every program; and their
// release with the window, back in the folder the test started in.
#include "gl_test_window.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "shader_bank.h"
#include "test_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace vektest {

struct FrontEndGl {
    std::unique_ptr<GlTestWindow> window;
    std::string oldDir;

    bool ready() const { return window && window->ok() && window->glewReady(); }

    // False without a usable window; the targets and programs exist otherwise.
    bool Open(int w, int h)
    {
        char cwd[4096];
        oldDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
        EXPECT_EQ(chdir(SourceDir().c_str()), 0);
        window.reset(new GlTestWindow(w, h));
        if (!ready())
            return false;
        gScreenWidth = w;
        gScreenHeight = h;
        InitGLState(w, h);
        ComputeRenderTargetSizes();
        CreateRenderTargetTextures();
        CreateFramebuffers();
        CreateMenuFramebuffer();
        LoadAllShaders();
        return true;
    }

    void Close()
    {
        if (ready()) {
            FreeAllShaders();
            DeleteMenuFramebuffer();
            DeleteFramebuffers();
            DeleteRenderTargetTextures();
        }
        window.reset();
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
    }
};

}  // namespace vektest
