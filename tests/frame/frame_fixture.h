#pragma once
// A 64 x 64 window with the game's render targets and the whole shader bank
// loaded from the repository's "shader/" folder, and a camera that looks
// straight down on the ground plane from 10 units up.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "gl_test_window.h"
#include "test_util.h"

namespace frametest {

const int kSize = 64;
const float kEyeHeight = 10.0f;

class FrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The test camera: looks down -y from (0, kEyeHeight, 0).
    static void LookDown();
    // The frame's main perspective over the whole window, model-view identity.
    static void MainPerspective();
    // Binds the scene framebuffer with the scene colour and depth targets.
    static void BindSceneTargets();
    // Draws the ground (y = 0, 200 x 200) into the scene colour and depth
    // targets over a flat grey, as the main render would have.
    static void DrawSceneGround(float grey);
    // The ground quad itself, facing up.
    static void GroundQuad();

    // RGBA of one pixel of a texture, read through a framebuffer.
    static std::array<uint8_t, 4> TexturePixel(GLuint framebuffer, GLuint texture, int x, int y);
    // Writes colour attachment 0 of a framebuffer (w x h) to a PPM file in
    // $VEK_FRAME_PICTURES, when that is set.
    static void SavePicture(const std::string& name, GLuint framebuffer, GLuint texture, int w, int h);

    static inline std::unique_ptr<vektest::GlTestWindow> sWindow;
    static inline std::unique_ptr<vektest::TempDir> sUserDir;
    static inline std::string sOldDir;
};

}  // namespace frametest
