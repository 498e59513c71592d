/*
 * Shared helpers for the shader bank tests: GL queries for a program's active uniforms, link
 * status and log, and setup that runs once per suite and once per test. Suite setup creates a
 * scratch user folder (with an RFL subfolder) and sets it as gUserFolder, remembers the working
 * directory, switches to the source tree and opens a 64 x 64 GL window; suite teardown undoes this
 * in reverse order. The drawing helpers set fixed matrices and upload small uniform textures so a
 * test can draw one quad and read back one pixel.
 */
#include "bank_fixture.h"

#include "log.h"
#include "shader_bank.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <cmath>
#include <vector>

namespace banktest {

std::map<std::string, ActiveUniform> ActiveUniforms(GLuint program)
{
    std::map<std::string, ActiveUniform> out;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        // length comes back without the terminator; size is the element count, more than one for
        // arrays.
        glGetActiveUniform(program, (GLuint)i, sizeof name, &length, &size, &type, name);
        std::string n(name, (size_t)length);
        const size_t bracket = n.find('[');
        // Arrays are reported under their first element's name, such as "toffset[0]", so the map
        // key is cut at the bracket.
        if (bracket != std::string::npos)
            n.resize(bracket);
        out[n] = {type, size};
    }
    return out;
}

bool Linked(GLuint program)
{
    GLint ok = GL_FALSE;
    // A zero program is not queried and counts as not linked.
    if (program)
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok == GL_TRUE;
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminating zero, so 1 or less means the log is empty.
    if (length <= 1)
        return "";
    std::vector<char> text((size_t)length);
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return text.data();
}

void BankTest::SetUpTestSuite()
{
    sUserDir.reset(new vektest::TempDir());
    gUserFolder = sUserDir->path();
    vektest::MakeDirs(sUserDir->path() + "/RFL");
    char cwd[4096];
    // If the current directory cannot be read, "." is restored at teardown instead.
    sOldDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
    EXPECT_EQ(chdir(vektest::SourceDir().c_str()), 0);
    // The window is created after changing directory, once the working directory is the source
    // tree.
    sWindow.reset(new vektest::GlTestWindow(64, 64));
}

void BankTest::TearDownTestSuite()
{
    // The GL window goes first, while the scratch folder still exists, and only then is the
    // directory restored and the folder removed.
    sWindow.reset();
    EXPECT_EQ(chdir(sOldDir.c_str()), 0);
    sUserDir.reset();
}

void BankTest::SetUp()
{
    ASSERT_TRUE(sWindow && sWindow->ok() && sWindow->glewReady());
}

void BankTest::TearDown()
{
    // Restores no program and texture unit 0 as the active unit, so a test never inherits the
    // previous test's bindings.
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
}

std::string BankTest::LogText()
{
    std::ifstream in(GetLogPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::array<uint8_t, 4> BankTest::DrawQuad(int x, int y)
{
    glViewport(0, 0, sWindow->width(), sWindow->height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // With both matrices identity, ClipQuad's corners at -1 and 1 fall exactly on the viewport's
    // edges, so the quad covers every pixel.
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    ClipQuad();
    return sWindow->ReadPixel(x, y);
}

float BankTest::UniformFloat(GLuint program, const char* name, int component)
{
    // Sixteen floats hold the largest value read back, a 4 x 4 matrix; components beyond the
    // uniform's size stay zero.
    float v[16] = {};
    const GLint loc = glGetUniformLocation(program, name);
    // -12345 is returned for a name the program does not have as an active uniform.
    if (loc < 0)
        return -12345.0f;
    glGetUniformfv(program, loc, v);
    return v[component];
}

void WindowFrustum(double nearPlane, double farPlane)
{
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // tan(30 degrees) of the near distance gives a 60-degree view; near 1 gives top about 0.577.
    // Equal bounds on both axes make it square.
    const double top = nearPlane * std::tan(30.0 * M_PI / 180.0);
    glFrustum(-top, top, -top, top, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ClipQuad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}

GLuint DepthTexture(int unit, float depth)
{
    // 64 x 64 texels all holding the same depth.
    const std::vector<float> texels(64 * 64, depth);
    return NearestTexture(unit, GL_DEPTH_COMPONENT32F, 64, GL_DEPTH_COMPONENT, GL_FLOAT, texels.data());
}

GLuint SolidTexture(int unit, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // A 4 x 4 texture: 16 texels of 4 bytes each.
    uint8_t pixels[16 * 4];
    for (int i = 0; i < 16; ++i) {
        pixels[4 * i] = r;
        pixels[4 * i + 1] = g;
        pixels[4 * i + 2] = b;
        pixels[4 * i + 3] = a;
    }
    return NearestTexture(unit, GL_RGBA, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

}  // namespace banktest
