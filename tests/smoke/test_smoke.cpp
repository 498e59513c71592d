// Starts the real program from the run folder on the generated content with a
// fresh user folder, reads its splash picture back, clicks the menu's flight
// row, turns the pre-flight room's view onto the flight helmet with the mouse
// and clicks it, waits until its debug log holds the start-up header and milestones and
// the flight has drawn its first frame, reads the window back from the X
// server, then asks the program to end and checks that it
// ends cleanly. It prints when it reached each step.
#include "menu_click.h"
#include "test_util.h"
#include "window_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using namespace vektest;

namespace {

// Polls for a condition a bounded number of times, yielding the processor
// between tries; the program runs on its own clock, not the test's.
template <typename Fn>
bool PollUntil(Fn ready, int tries, useconds_t pause)
{
    for (int i = 0; i < tries; ++i) {
        if (ready())
            return true;
        usleep(pause);
    }
    return ready();
}

// The log's lines without their endings (either ending).
std::vector<std::string> Lines(const std::string& log)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < log.size()) {
        size_t to = log.find('\n', from);
        if (to == std::string::npos)
            to = log.size();
        std::string s = log.substr(from, to - from);
        if (!s.empty() && s.back() == '\r')
            s.pop_back();
        lines.push_back(s);
        from = to + 1;
    }
    return lines;
}

// "LOG" followed by exactly 17 asterisks; start-up writes a few lines (the
// language choice) before the header.
bool HasLogHeader(const std::string& log)
{
    const std::vector<std::string> lines = Lines(log);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "LOG" && lines[i + 1] == std::string(17, '*'))
            return true;
    return false;
}

// The start-up milestones that exist so far, in their order.
const char* const kMilestones[] = {
    "sound initialized",
    "loading sfx - done",
    "loading music - done",
    "Window created - parameters setup OK",
    "shaders loaded",
    "physic initialized",
    "texture manager created",
    "start loading",
    "loading gfx - done",
    "loading models - done",
    "main loading done",
    "generate completed",
    "go to game",
    "first frame drawn",
};

bool HasMilestonesInOrder(const std::string& log)
{
    const std::vector<std::string> lines = Lines(log);
    size_t at = 0;
    for (const char* m : kMilestones) {
        while (at < lines.size() && lines[at] != m)
            ++at;
        if (at == lines.size())
            return false;
    }
    return true;
}

// The number of different colours of a picture.
size_t Colours(const WindowPicture& picture)
{
    std::map<uint32_t, size_t> colours;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        ++colours[(uint32_t)picture.rgb[i] << 16 | (uint32_t)picture.rgb[i + 1] << 8 | picture.rgb[i + 2]];
    return colours.size();
}

}  // namespace

TEST(Smoke, ProgramStartsLogsItsMilestonesAndEndsCleanly)
{
    const std::string runDir = RunDir();
    const std::string program = runDir + "/rotorfall";
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;
    TempDir home;
    const std::string log = home.file("RFL/debug.txt");
    // A pilot in slot 1: the profile screen's row 3 chooses it, at the place
    // of the menu's flight row, so the same click leads through both.
    ASSERT_TRUE(MakeDirs(home.file("RFL/1")));
    ASSERT_TRUE(WriteBytes(home.file("RFL/1/profile.txt"), std::string("Smoke\r\n")));

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(runDir.c_str()) != 0)
            _exit(127);
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        execl(program.c_str(), program.c_str(), (char*)nullptr);
        _exit(127);
    }

    // The splash window shows the title picture while the sounds load: catch
    // it before the game window replaces it. A capture can come before the
    // picture is drawn, so polling goes on until the white title shows.
    WindowPicture splash;
    int status = 0;
    bool exitedEarly = false;
    auto titlePixels = [](const WindowPicture& p) {
        size_t white = 0;
        for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
            white += p.rgb[i] > 230 && p.rgb[i + 1] > 230 && p.rgb[i + 2] > 230;
        return white;
    };
    const bool splashSeen = PollUntil(
        [&] {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exitedEarly = true;
                return true;
            }
            return CaptureWindowByTitle("Rotorfall", &splash) && splash.width == 600 && Colours(splash) >= 32 &&
                   titlePixels(splash) > 2000u;
        },
        12000, 5000);  // up to a minute, every 5 ms
    if (exitedEarly) {
        ADD_FAILURE() << "the program ended during its splash; status " << status << "\n" << ReadText(log);
        return;
    }
    // The title is white over the sky.
    EXPECT_TRUE(splashSeen) << "no splash picture with its white title in a 600 x 300 window";
    if (splashSeen)
        if (const char* keep = std::getenv("VEK_SMOKE_SPLASH"))
            WritePpm(keep, splash);

    // The clicks wait for the program, so the polls alone do not bound the
    // time: a deadline inside the test's own limit (15 minutes) keeps a stuck
    // run reporting where it stood. The room's frames under the sanitizers on
    // a machine busy with other window tests can take seconds each.
    const auto begun = std::chrono::steady_clock::now();
    const auto deadline = begun + std::chrono::minutes(12);
    // When each step was reached, in seconds from here; -1 while not yet.
    double loadedAt = -1, roomAt = -1, clickedTime = -1;
    auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count(); };
    auto phases = [&] {
        char line[160];
        snprintf(line, sizeof line, "loading done at %.0f s, in the room at %.0f s, helmet clicked at %.0f s, now %.0f s",
                 loadedAt, roomAt, clickedTime, since());
        return std::string(line);
    };
    bool pastDeadline = false;
    int polls = 0;
    bool inRoom = false;
    int clickedAt = -1;
    int movedX = 0, movedY = 0;
    const bool headerSeen = PollUntil(
        [&] {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exitedEarly = true;
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                pastDeadline = true;
                return true;
            }
            const std::string text = ReadText(log);
            // Start-up ends in the profile screen and the menu: a click on row
            // 3's label at rest (its place in the menu's own geometry) chooses the pilot and
            // opens the pre-flight room. The button stays down long enough for
            // a slow frame to see it. The room takes the pointer back to the
            // window's centre every frame: the mouse then turns the view 448
            // pixels left and 437 up, onto the flight helmet, and a click
            // there starts the free flight.
            if (text.find("main loading done") != std::string::npos && text.find("go to game") == std::string::npos) {
                ++polls;
                if (loadedAt < 0)
                    loadedAt = since();
                if (!inRoom) {
                    if (polls % 20 == 0) {
                        int rowX = 0, rowY = 0;
                        vektest::MenuRowPoint(1280, 720, 3, &rowX, &rowY);
                        ClickInWindowByTitle("Skyhaven", rowX / 1280.0f, rowY / 720.0f, 1500);
                        // Only the room takes the pointer back to the centre:
                        // a nudge past the check's one-pixel slack that comes
                        // back tells the room is there (the profile screen
                        // takes one click of its own first). The room's first
                        // frame (the mission, its map and the room's textures
                        // loaded) is slow under the sanitizers.
                        inRoom = NudgePointerInWindowByTitle("Skyhaven", 0, 8, 60000);
                        movedY = inRoom ? 8 : 0;
                        if (inRoom)
                            roomAt = since();
                    }
                } else if (clickedAt < 0 || (text.find("map data loaded") == std::string::npos && polls - clickedAt > 100)) {
                    const int dx = std::max(-80, std::min(80, -448 - movedX));
                    const int dy = std::max(-80, std::min(80, -437 - movedY));
                    if (dx == 0 && dy == 0) {
                        // Held for several of the room's slow frames; again
                        // when no loading follows.
                        ClickInWindowByTitle("Skyhaven", 0.5f, 0.5f, 8000);
                        clickedAt = polls;
                        clickedTime = since();
                    } else if (NudgePointerInWindowByTitle("Skyhaven", dx, dy, 30000)) {
                        movedX += dx;
                        movedY += dy;
                    }
                }
            }
            return HasLogHeader(text) && HasMilestonesInOrder(text);
        },
        3000, 100000);  // five minutes and the clicks on a loaded machine under sanitizers
    if (exitedEarly) {
        ADD_FAILURE() << "the program ended before its log header; status " << status << "\n" << ReadText(log);
        return;
    }
    if (pastDeadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "no flight after 12 minutes; in the room " << inRoom << ", view turned " << movedX << " x " << movedY
               << ", clicked at poll " << clickedAt << " of " << polls << "; " << phases() << "\n"
               << ReadText(log);
    }
    EXPECT_TRUE(headerSeen) << ReadText(log);
    printf("%s\n", phases().c_str());

    // The island on screen: a picture of many colours, not one colour or a blank.
    if (headerSeen) {
        WindowPicture picture;
        const bool captured = PollUntil([&] { return CaptureWindowByTitle("Skyhaven", &picture); }, 100, 100000);
        ASSERT_TRUE(captured) << "no game window on the display";
        ASSERT_GT(picture.width, 0);
        std::map<uint32_t, size_t> colours;
        for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
            ++colours[(uint32_t)picture.rgb[i] << 16 | (uint32_t)picture.rgb[i + 1] << 8 | picture.rgb[i + 2]];
        size_t most = 0;
        for (const auto& c : colours)
            most = std::max(most, c.second);
        const size_t pixels = picture.rgb.size() / 3;
        if (const char* keep = std::getenv("VEK_SMOKE_PICTURE"))
            WritePpm(keep, picture);
        EXPECT_GE(colours.size(), 64u) << "a nearly flat picture";
        EXPECT_LT(most, pixels * 9 / 10) << "one colour fills the window";
    }

    kill(pid, SIGTERM);
    const bool ended = PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 2400, 50000);  // shutdown under sanitizers on a loaded machine
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end after SIGTERM";
    }
    const std::string text = ReadText(log);
    // The program's standard error goes to its log, sanitizer reports too.
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_TRUE(HasLogHeader(text)) << text;
    EXPECT_TRUE(HasMilestonesInOrder(text)) << text;
    EXPECT_NE(text.find("\nShutdown"), std::string::npos) << text;
    // Every program of the shader bank compiled without a word from the compiler.
    EXPECT_EQ(text.find("shader log"), std::string::npos) << text;

    // The program measured its fonts' glyphs in its own window: a narrow glyph
    // advances less than a wide one (wrong drawing state inks every column).
    const std::vector<uint8_t> metrics = ReadBytes(runDir + "/localization/en/gfx/fonts/font1.gam");
    ASSERT_EQ(metrics.size(), 2048u);
    auto advance = [&](unsigned char c) {
        float a;
        memcpy(&a, &metrics[((c + 128) & 255) * 8], 4);
        return a;
    };
    EXPECT_GT(advance('W'), advance('i'));
    EXPECT_GT(advance('i'), 0.0f);
}
