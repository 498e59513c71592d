// Defines inserted into a stage's source: where they go, which names are
// refused, and that a define reaches the compiled program.
#include "shader_fixture.h"

#include <cstdlib>
#include <cstring>

using namespace shadertest;

namespace {

std::string Inserted(const char* source, const char* defines)
{
    char* text = VEK_InsertShaderDefines(source, defines);
    const std::string s = text ? text : "(null)";
    free(text);
    return s;
}

const char* kColourFrag =
    "#version 120\n"
    "// RED picks red; SHADE scales the colour\n"
    "#ifndef SHADE\n#define SHADE 1.0\n#endif\n"
    "void main()\n{\n"
    "#ifdef RED\n    gl_FragColor = vec4(SHADE, 0.0, 0.0, 1.0);\n"
    "#else\n    gl_FragColor = vec4(0.0, 0.0, SHADE, 1.0);\n#endif\n}\n";

}  // namespace

TEST(ShaderDefines, GoRightAfterTheVersionLineKeepingTheFilesLineNumbers)
{
    struct Case {
        const char* source;
        const char* defines;
        const char* expected;
    } cases[] = {
        {"#version 120\nvoid main() {}\n", "A B=2",
         "#version 120\n#define A\n#define B 2\n#line 1\nvoid main() {}\n"},
        // Comments and blank lines may come before the version line.
        {"// top\n\n  #version 120\nx\n", "A", "// top\n\n  #version 120\n#define A\n#line 3\nx\n"},
        // From 3.30 on the number given is the next line's own.
        {"#version 330 compatibility\nx\n", "A", "#version 330 compatibility\n#define A\n#line 2\nx\n"},
        // No version line: first, and the file starts at line 1.
        {"void main() {}\n", "\tA  ", "#define A\n#line 0\nvoid main() {}\n"},
        {"#version 120", "A", "#version 120\n#define A\n#line 1\n"},
        // Nothing to define: the source as it is.
        {"#version 120\nx\n", "", "#version 120\nx\n"},
        {"#version 120\nx\n", nullptr, "#version 120\nx\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Inserted(c.source, c.defines), c.expected) << c.source << " / " << (c.defines ? c.defines : "null");
}

TEST(ShaderDefines, ANameThePreprocessorRefusesFailsWithOneMessage)
{
    VEK_SetShaderMessageCallback(RecordMessage);
    for (const char* bad : {"1A", "GL_THING", "A__B", "A=", "A-B", "=1"}) {
        Messages().clear();
        EXPECT_EQ(VEK_InsertShaderDefines("#version 120\n", (std::string("GOOD ") + bad).c_str()), nullptr) << bad;
        ASSERT_EQ(Messages().size(), 1u) << bad;
        EXPECT_EQ(Messages()[0], std::string("shader define not valid [") + bad + "]: program not built");
    }
    VEK_SetShaderMessageCallback(nullptr);
    EXPECT_EQ(VEK_InsertShaderDefines(nullptr, "A"), nullptr);
}

TEST_F(GlShaderTest, DefinesReachTheCompiledProgram)
{
    const std::string frag = Write("colour.frag", kColourFrag);
    const std::string vert = Write("solid.vert", kVert120);
    const GLuint plain = VEK_CreateProgramWithDefines(frag.c_str(), nullptr, vert.c_str(), nullptr, nullptr, nullptr);
    const GLuint red = VEK_CreateProgramWithDefines(frag.c_str(), nullptr, vert.c_str(), "RED", nullptr, nullptr);
    const GLuint dim = VEK_CreateProgramWithDefines(frag.c_str(), nullptr, nullptr, "RED SHADE=0.4", nullptr,
                                                    RecordShader);
    ASSERT_EQ(ProgramValue(plain, GL_LINK_STATUS), GL_TRUE);
    ASSERT_EQ(ProgramValue(red, GL_LINK_STATUS), GL_TRUE);
    ASSERT_EQ(ProgramValue(dim, GL_LINK_STATUS), GL_TRUE);
    ExpectColour(DrawWith(plain), 0, 0, 255);
    ExpectColour(DrawWith(red), 255, 0, 0);
    ExpectColour(DrawWith(dim), 102, 0, 0);
    ASSERT_EQ(Logged().size(), 1u);  // a fragment-only build
    EXPECT_EQ(Logged()[0].path, frag);
    for (GLuint p : {plain, red, dim})
        glDeleteProgram(p);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(GlShaderTest, ACompileErrorUnderDefinesNamesTheFilesLine)
{
    const std::string frag =
        Write("broken.frag", "#version 120\nvoid main()\n{\n#ifdef BREAK\n    gl_FragColor = nonsense;\n#endif\n}\n");
    const GLuint program = VEK_CreateProgramWithDefines(frag.c_str(), nullptr, nullptr, "BREAK", nullptr, RecordShader);
    EXPECT_EQ(ProgramValue(program, GL_LINK_STATUS), GL_FALSE);
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_NE(Logged()[0].infoLog.find(":5("), std::string::npos) << Logged()[0].infoLog;
    glDeleteProgram(program);
}

TEST_F(GlShaderTest, ABadDefineBuildsNothing)
{
    const std::string frag = Write("colour.frag", kColourFrag);
    const std::string vert = Write("solid.vert", kVert120);
    EXPECT_EQ(VEK_CreateProgramWithDefines(frag.c_str(), nullptr, vert.c_str(), "GL_RED", nullptr, RecordShader), 0u);
    EXPECT_TRUE(Logged().empty());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "shader define not valid [GL_RED]: program not built");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
