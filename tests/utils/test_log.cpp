/*
 * Checks the logging calls that append lines to RFL/debug.txt under gUserFolder. The LogTest
 * fixture points gUserFolder at a fresh temporary folder and creates its RFL subfolder. TearDown
 * restores the old value, so each test reads back through Log() only what it wrote itself. Tests
 * cover text written verbatim, the integer and three-decimal float suffixes, a FIFO in place of
 * the log, a missing folder, and the header from WriteLogHeader with and without an OpenGL
 * context.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <sstream>

#include <sys/stat.h>

#include "fifo_guard.h"
#include "log.h"
#include "screen_size.h"
#include "test_util.h"
#include "vek_utils.h"

using vektest::TempDir;

namespace {

struct LogTest : ::testing::Test {
    TempDir dir;
    std::string savedFolder;
    void SetUp() override
    {
        // The global is saved before the swap so TearDown can put it back for later tests.
        savedFolder = gUserFolder;
        gUserFolder = dir.path();
        // The log calls drop lines when the RFL folder is absent, as
        // MissingFolderDropsLinesSilently shows, so it is made up front.
        ASSERT_TRUE(vektest::MakeDirs(dir.file("RFL")));
    }
    void TearDown() override { gUserFolder = savedFolder; }
    std::string Log() { return vektest::ReadText(dir.file("RFL/debug.txt")); }
};

// Splits at newlines; a trailing newline ends the last line without adding an empty one, so "a\n"
// gives one element.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace

TEST_F(LogTest, LinesAreWrittenAsGiven)
{
    EXPECT_EQ(GetLogPath(), dir.file("RFL/debug.txt"));
    // The % sequences come back unchanged, so the text is written as is and never used as a
    // format.
    LogText("Loading %d %s");
    LogText("");
    // A null line is written as an empty line, like the empty string before it.
    LogText(nullptr);
    LogTextInt("resx", 1280);
    LogTextInt("neg", -5);
    // Floats get three decimals: 0.5 prints as 0.500 and 3.14159 rounds to 3.142.
    LogTextFloat("half", 0.5f);
    LogTextFloat("pi", 3.14159f);
    const std::string longText(5000, 'L');  // far longer than any line buffer
    LogTextInt(longText.c_str(), 1);
    EXPECT_EQ(Log(), "Loading %d %s\n\n\nresx 1280\nneg -5\nhalf 0.500\npi 3.142\n" + longText + " 1\n");
}

TEST_F(LogTest, ALogThatIsAPipeIsNeverWaitedOn)
{
    const std::string pipe = dir.file("RFL/debug.txt");
    // The test expects LogText to return even though nothing ever opens this FIFO for reading.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_TRUE(vektest::ReturnsWithoutWaitingOn({pipe}, [] { LogText("nobody reads this"); }));
}

TEST_F(LogTest, MissingFolderDropsLinesSilently)
{
    gUserFolder = dir.file("gone");
    LogText("lost");
    LogTextInt("lost", 1);
    LogTextFloat("lost", 1.0f);
    WriteLogHeader();
    gUserFolder = dir.path();
    LogText("kept");  // the next call tries again
    EXPECT_EQ(Log(), "kept\n");
}

TEST_F(LogTest, HeaderWithoutContextHasEmptyDriverLines)
{
    const int saved = gScreenWidth;
    gScreenWidth = 1024;
    WriteLogHeader();
    gScreenWidth = saved;
    const std::vector<std::string> lines = Lines(Log());
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "LOG");
    EXPECT_EQ(lines[1], "*****************");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[9], "scw 1024");
}

TEST_F(LogTest, HeaderWithRealContext)
{
    // A compatibility-profile context is made current so glGetString answers, and its strings are
    // read before the header for comparison.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow("log", 0, 0, 32, 32, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();

    const std::string renderer = (const char*)glGetString(GL_RENDERER);
    const std::string vendor = (const char*)glGetString(GL_VENDOR);
    const std::string version = (const char*)glGetString(GL_VERSION);
    const int saved = gScreenWidth;
    gScreenWidth = 1280;
    LogText("before");
    WriteLogHeader();
    gScreenWidth = saved;

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    std::string os, cpu = "Unknown";
    VEK_GetOsDescription(os);
    VEK_GetCpuName(cpu);
    // "before" comes first, so WriteLogHeader appends to the log instead of truncating it.
    const std::vector<std::string> expected = {"before", "LOG", "*****************", "", renderer, vendor, version,
                                               os, cpu, "", "scw 1280"};
    EXPECT_EQ(Lines(Log()), expected);
    EXPECT_FALSE(renderer.empty());
}
