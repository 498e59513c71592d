#pragma once
// Shared helpers of the shader tests: a GL window for the suite, captured
// compile-log callbacks and builder messages, and a full-window draw.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gl_test_window.h"
#include "test_util.h"
#include "vek_glsl.h"

namespace shadertest {

struct LoggedShader {
    GLuint shader;
    std::string path;
    GLint type;
    GLint compiled;
    std::string infoLog;
};

inline std::vector<LoggedShader>& Logged()
{
    static std::vector<LoggedShader> v;
    return v;
}

inline std::vector<std::string>& Messages()
{
    static std::vector<std::string> v;
    return v;
}

// The game's compile-log callback records the same things: the shader's
// status and info log, read at the time of the call.
inline void RecordShader(VEK_GLName shader, const char* path)
{
    LoggedShader s{shader, path ? path : "", 0, 0, ""};
    glGetShaderiv(shader, GL_SHADER_TYPE, &s.type);
    glGetShaderiv(shader, GL_COMPILE_STATUS, &s.compiled);
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 1) {
        std::vector<char> text((size_t)length);
        glGetShaderInfoLog(shader, length, nullptr, text.data());
        s.infoLog = text.data();
    }
    Logged().push_back(s);
}

inline void RecordMessage(const char* line)
{
    Messages().push_back(line);
}

class GlShaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sWindow.reset(new vektest::GlTestWindow(64, 64)); }
    static void TearDownTestSuite() { sWindow.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(sWindow && sWindow->ok() && sWindow->glewReady());
        Logged().clear();
        Messages().clear();
        VEK_SetShaderMessageCallback(RecordMessage);
    }
    void TearDown() override
    {
        VEK_SetShaderMessageCallback(nullptr);
        glUseProgram(0);
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir_.file(name);
        EXPECT_TRUE(vektest::WriteBytes(path, text));
        return path;
    }

    // Clears to black, draws two triangles over the window with the program
    // (as patches of 3 when asked) and reads the centre pixel.
    std::array<uint8_t, 4> DrawWith(GLuint program, bool patches = false)
    {
        glViewport(0, 0, sWindow->width(), sWindow->height());
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glBegin(patches ? GL_PATCHES : GL_TRIANGLES);
        const float v[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& p : v)
            glVertex2f(p[0], p[1]);
        glEnd();
        glUseProgram(0);
        return sWindow->ReadPixel(sWindow->width() / 2, sWindow->height() / 2);
    }

    static GLint ProgramValue(GLuint program, GLenum what)
    {
        GLint v = -1;
        glGetProgramiv(program, what, &v);
        return v;
    }

    vektest::TempDir dir_;
    static inline std::unique_ptr<vektest::GlTestWindow> sWindow;
};

// A colour within a step or two of rounding.
inline void ExpectColour(const std::array<uint8_t, 4>& got, int r, int g, int b)
{
    EXPECT_NEAR(got[0], r, 2);
    EXPECT_NEAR(got[1], g, 2);
    EXPECT_NEAR(got[2], b, 2);
}

// Stages that draw a solid colour (51, 153, 204).
const char* const kVert120 = "#version 120\nvoid main() { gl_Position = gl_Vertex; }\n";
const char* const kFrag120 = "#version 120\nvoid main() { gl_FragColor = vec4(0.2, 0.6, 0.8, 1.0); }\n";
const char* const kVert150 = "#version 150 compatibility\nvoid main() { gl_Position = gl_Vertex; }\n";
const char* const kFrag150 = "#version 150 compatibility\nvoid main() { gl_FragColor = vec4(0.2, 0.6, 0.8, 1.0); }\n";
const char* const kGeom150 =
    "#version 150 compatibility\n"
    "layout(triangles) in;\n"
    "layout(triangle_strip, max_vertices = 3) out;\n"
    "void main() {\n"
    "  for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; EmitVertex(); }\n"
    "  EndPrimitive();\n"
    "}\n";

}  // namespace shadertest
