#pragma once
// A GL window for the shader bank tests, run from the repository so that the
// bank finds its "shader/" files, with the debug log in a scratch folder.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>

#include "gl_test_window.h"
#include "test_util.h"

namespace banktest {

struct ActiveUniform {
    GLenum type;
    GLint size;
};

// Every active uniform of a linked program by name ("toffset[0]" as "toffset").
std::map<std::string, ActiveUniform> ActiveUniforms(GLuint program);
bool Linked(GLuint program);
std::string ProgramLog(GLuint program);

class BankTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The debug log written so far.
    static std::string LogText();

    // Clears to black and draws a quad over the window: vertices at clip
    // coordinates, texture coordinates 0..1, colour white; reads one pixel.
    std::array<uint8_t, 4> DrawQuad(int x, int y);
    static float UniformFloat(GLuint program, const char* name, int component = 0);

    static inline std::unique_ptr<vektest::GlTestWindow> sWindow;
    static inline std::unique_ptr<vektest::TempDir> sUserDir;
    static inline std::string sOldDir;
};

// A 1 x 1 or larger RGBA texture of one colour, bound on the given unit.
GLuint SolidTexture(int unit, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// A 64 x 64 depth texture holding one window depth, bound on the given unit.
GLuint DepthTexture(int unit, float depth);
// Square textures with nearest filtering come from the shared GL test helpers.
using vektest::NearestTexture;
// A 60-degree square frustum from near to far over the 64 x 64 window, with
// an identity model-view.
void WindowFrustum(double nearPlane, double farPlane);
// The quad over the window in clip coordinates, texture coordinates 0..1.
void ClipQuad();

}  // namespace banktest
