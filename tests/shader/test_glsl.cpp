/*
 * Tests the shader builders by building programs from source files written into a temporary folder
 * and checking them through program queries, the fixture's recorders and a drawn pixel. Each
 * GlShaderTest clears Logged() and Messages() and installs RecordMessage first, so the counts
 * checked here start at zero. RecordShader is passed as the compile-log callback and records each
 * stage's type, status and info log in the order the builder compiles them. In every build checked
 * here, the fragment stage comes first and the vertex stage last. Working programs are drawn over
 * the window and the centre pixel is compared with the fixture's solid colour (51, 153, 204).
 */
#include "shader_fixture.h"

#include <cstdlib>
#include <cstring>

using namespace shadertest;

// The reader turns CRLF into LF and returns a zero-terminated buffer that the caller releases with
// free(). An empty file, a missing file and a null path all give nullptr.
TEST(ShaderSource, ReadInTextModeWithTerminatingZero)
{
    vektest::TempDir dir;
    const std::string crlf = dir.file("a.frag");
    vektest::WriteBytes(crlf, std::string("void main()\r\n{\r\n}\r\n"));
    char* text = VEK_ReadShaderSource(crlf.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "void main()\n{\n}\n");
    free(text);

    const std::string empty = dir.file("empty.frag");
    vektest::WriteBytes(empty, std::string());
    EXPECT_EQ(VEK_ReadShaderSource(empty.c_str()), nullptr);
    EXPECT_EQ(VEK_ReadShaderSource(dir.file("missing.frag").c_str()), nullptr);
    EXPECT_EQ(VEK_ReadShaderSource(nullptr), nullptr);
}

TEST_F(GlShaderTest, ProgramFromFilesDrawsItsColourAndReportsFragmentThenVertex)
{
    const std::string frag = Write("solid.frag", kFrag120);
    const std::string vert = Write("solid.vert", kVert120);
    const GLuint program = VEK_CreateShaderProgram(frag.c_str(), vert.c_str(), RecordShader);
    ASSERT_NE(program, 0u);
    EXPECT_EQ(ProgramValue(program, GL_LINK_STATUS), GL_TRUE);
    EXPECT_EQ(ProgramValue(program, GL_ATTACHED_SHADERS), 0);  // detached and deleted after linking

    ASSERT_EQ(Logged().size(), 2u);
    EXPECT_EQ(Logged()[0].path, frag);
    EXPECT_EQ(Logged()[0].type, GL_FRAGMENT_SHADER);
    EXPECT_EQ(Logged()[1].path, vert);
    EXPECT_EQ(Logged()[1].type, GL_VERTEX_SHADER);

    ExpectColour(DrawWith(program), 51, 153, 204);
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A stage that fails to compile still yields a nonzero program whose link status is GL_FALSE. The
// failure reaches only the compile-log callback, with the driver's log naming the bad identifier,
// and not the message callback.
TEST_F(GlShaderTest, FailingCompileReachesTheCallbackAndIsStillLinked)
{
    const std::string frag = Write("solid.frag", kFrag120);
    const std::string vert = Write("broken.vert", "#version 120\nvoid main() { gl_Position = nonsense; }\r\n");
    const GLuint program = VEK_CreateShaderProgram(frag.c_str(), vert.c_str(), RecordShader);
    EXPECT_NE(program, 0u);
    EXPECT_EQ(ProgramValue(program, GL_LINK_STATUS), GL_FALSE);
    ASSERT_EQ(Logged().size(), 2u);
    EXPECT_EQ(Logged()[0].path, frag);
    EXPECT_EQ(Logged()[0].compiled, GL_TRUE);
    EXPECT_EQ(Logged()[1].path, vert);
    EXPECT_EQ(Logged()[1].compiled, GL_FALSE);
    EXPECT_NE(Logged()[1].infoLog.find("nonsense"), std::string::npos) << Logged()[1].infoLog;
    EXPECT_TRUE(Messages().empty());
    glDeleteProgram(program);

    // Without a callback the same build happens, silently.
    const GLuint quiet = VEK_CreateShaderProgram(frag.c_str(), vert.c_str(), nullptr);
    // Still two entries: with a null callback the second build records nothing.
    EXPECT_NE(quiet, 0u);
    EXPECT_EQ(Logged().size(), 2u);
    glDeleteProgram(quiet);
}

// A missing or empty stage file stops the build before any compile, so Logged() stays empty.
// Exactly one message is sent, and it contains the bad path.
TEST_F(GlShaderTest, MissingOrEmptyStageFailsTheBuildWithALine)
{
    const std::string frag = Write("solid.frag", kFrag120);
    const std::string empty = Write("empty.vert", "");
    const std::string missing = dir_.file("missing.vert");
    // Both records are cleared on each pass so that each bad path is checked for its own single
    // message.
    for (const std::string& bad : {missing, empty}) {
        Logged().clear();
        Messages().clear();
        EXPECT_EQ(VEK_CreateShaderProgram(frag.c_str(), bad.c_str(), RecordShader), 0u) << bad;
        EXPECT_TRUE(Logged().empty());
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_NE(Messages()[0].find(bad), std::string::npos) << Messages()[0];
    }
    // A null fragment path gives 0. So does a geometry build whose geometry file is missing, even
    // with both callbacks null.
    EXPECT_EQ(VEK_CreateFragmentProgram(nullptr, RecordShader), 0u);
    EXPECT_EQ(VEK_CreateGeometryShaderProgram(frag.c_str(), missing.c_str(), frag.c_str(), nullptr, nullptr), 0u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Filled by RecordParams when the builder calls its parameter callback. sParamProgram is reset
// before use so that a value left from earlier cannot pass the check.
static GLuint sParamProgram = 0;
static GLint sParamAttached = -1;
static GLint sParamLinked = -1;
// Reads the attached-shader count and the link status at the moment of the call, which shows where
// in the build the callback runs.
static void RecordParams(VEK_GLName program)
{
    sParamProgram = program;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &sParamAttached);
    glGetProgramiv(program, GL_LINK_STATUS, &sParamLinked);
}

TEST_F(GlShaderTest, GeometryProgramGetsItsParametersBeforeLinking)
{
    const std::string frag = Write("g.frag", kFrag150);
    const std::string geom = Write("g.geom", kGeom150);
    const std::string vert = Write("g.vert", kVert150);
    sParamProgram = 0;
    const GLuint program =
        VEK_CreateGeometryShaderProgram(frag.c_str(), geom.c_str(), vert.c_str(), RecordParams, RecordShader);
    ASSERT_NE(program, 0u);
    // Three attached and not yet linked: the callback runs after all stages are attached and
    // before linking, while the finished program does link.
    EXPECT_EQ(sParamProgram, program);
    EXPECT_EQ(sParamAttached, 3);
    EXPECT_EQ(sParamLinked, GL_FALSE);
    EXPECT_EQ(ProgramValue(program, GL_LINK_STATUS), GL_TRUE);

    ASSERT_EQ(Logged().size(), 3u);
    const GLint order[3] = {GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER, GL_VERTEX_SHADER};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Logged()[i].type, order[i]) << i;
        EXPECT_EQ(Logged()[i].compiled, GL_TRUE) << Logged()[i].infoLog;
    }
    ExpectColour(DrawWith(program), 51, 153, 204);
    glDeleteProgram(program);
}

TEST_F(GlShaderTest, GeometryParametersAreSetOnlyWhereTheDriverListsTheExtension)
{
    // Mesa resolves the parameter entry points without either extension;
    // calling them there would raise GL_INVALID_ENUM.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The loop above drains earlier errors, so the final glGetError check sees only errors raised
    // by the two setters.
    const GLuint program = glCreateProgram();
    const bool listed = VEK_HasGeometryProgramParameters();
    // Each setter reports whether it set the parameter. The result must match
    // VEK_HasGeometryProgramParameters, so a driver without the extension gets false and no GL
    // error.
    EXPECT_EQ(VEK_SetGeometryProgramParameter(program, GL_GEOMETRY_INPUT_TYPE_EXT, GL_TRIANGLES), listed);
    EXPECT_EQ(VEK_SetGeometryProgramParameters(program, GL_LINES, GL_TRIANGLE_STRIP, 4), listed);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    glDeleteProgram(program);
}

TEST_F(GlShaderTest, FiveStageProgramDrawsPatches)
{
    // The test requires tessellation support, since the control and evaluation stages use version
    // 400.
    ASSERT_TRUE(VEK_HasTessellation());
    const std::string frag = Write("t.frag", kFrag150);
    const std::string ctrl = Write("t.ctrl",
                                   "#version 400 compatibility\n"
                                   "layout(vertices = 3) out;\n"
                                   "void main() {\n"
                                   "  gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
                                   "  gl_TessLevelOuter[0] = 1.0; gl_TessLevelOuter[1] = 1.0;\n"
                                   "  gl_TessLevelOuter[2] = 1.0; gl_TessLevelInner[0] = 1.0;\n"
                                   "}\n");
    const std::string eval = Write("t.eval",
                                   "#version 400 compatibility\n"
                                   "layout(triangles) in;\n"
                                   "void main() {\n"
                                   "  gl_Position = gl_TessCoord.x * gl_in[0].gl_Position +\n"
                                   "                gl_TessCoord.y * gl_in[1].gl_Position +\n"
                                   "                gl_TessCoord.z * gl_in[2].gl_Position;\n"
                                   "}\n");
    const std::string geom = Write("t.geom", kGeom150);
    const std::string vert = Write("t.vert", kVert150);
    // Null parameter callback. The compile order checked below is fragment, control, evaluation,
    // geometry, vertex.
    const GLuint program = VEK_CreateTessellationProgram(frag.c_str(), ctrl.c_str(), eval.c_str(), geom.c_str(),
                                                         vert.c_str(), nullptr, RecordShader);
    ASSERT_NE(program, 0u);
    EXPECT_EQ(ProgramValue(program, GL_LINK_STATUS), GL_TRUE);
    ASSERT_EQ(Logged().size(), 5u);
    const GLint order[5] = {GL_FRAGMENT_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                            GL_GEOMETRY_SHADER, GL_VERTEX_SHADER};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Logged()[i].type, order[i]) << i;
        EXPECT_EQ(Logged()[i].compiled, GL_TRUE) << Logged()[i].infoLog;
    }
    // Three vertices per patch match the control stage's "vertices = 3". DrawWith's six vertices
    // then make two patches. All tessellation levels are 1, so each patch stays one triangle,
    // which the geometry stage passes through unchanged.
    glPatchParameteri(GL_PATCH_VERTICES, 3);
    ExpectColour(DrawWith(program, true), 51, 153, 204);
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlShaderTest, FragmentOnlyProgramUsesTheFixedVertexStage)
{
    const std::string frag = Write("only.frag", kFrag120);
    const GLuint program = VEK_CreateFragmentProgram(frag.c_str(), RecordShader);
    ASSERT_NE(program, 0u);
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0].type, GL_FRAGMENT_SHADER);
    // Identity projection and model-view let the fixed vertex stage pass the -1..1 corners
    // straight through, as kVert120 does, so the quad covers the window.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ExpectColour(DrawWith(program), 51, 153, 204);
    glDeleteProgram(program);
}
