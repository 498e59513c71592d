// Starts the real program from the run folder with a fresh user folder, waits
// until its debug log holds the start-up header, then asks it to end and
// checks that it ends cleanly.
#include "test_util.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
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

// The first two lines are "LOG" and exactly 17 asterisks (either line ending).
bool HasLogHeader(const std::string& log)
{
    size_t first = log.find('\n');
    if (first == std::string::npos)
        return false;
    size_t second = log.find('\n', first + 1);
    if (second == std::string::npos)
        return false;
    auto line = [&](size_t from, size_t to) {
        std::string s = log.substr(from, to - from);
        if (!s.empty() && s.back() == '\r')
            s.pop_back();
        return s;
    };
    return line(0, first) == "LOG" && line(first + 1, second) == std::string(17, '*');
}

}  // namespace

TEST(Smoke, ProgramStartsWritesItsLogHeaderAndEndsCleanly)
{
    const std::string runDir = RunDir();
    const std::string program = runDir + "/rotorfall";
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;
    TempDir home;
    const std::string log = home.file("RFL/debug.txt");

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(runDir.c_str()) != 0)
            _exit(127);
        setenv("XDG_DATA_HOME", home.path().c_str(), 1);
        execl(program.c_str(), program.c_str(), (char*)nullptr);
        _exit(127);
    }

    int status = 0;
    bool exitedEarly = false;
    const bool headerSeen = PollUntil(
        [&] {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exitedEarly = true;
                return true;
            }
            return HasLogHeader(ReadText(log));
        },
        1200, 100000);  // up to two minutes on a loaded machine
    if (exitedEarly) {
        ADD_FAILURE() << "the program ended before its log header; status " << status << "\n" << ReadText(log);
        return;
    }
    EXPECT_TRUE(headerSeen) << ReadText(log);

    kill(pid, SIGTERM);
    const bool ended = PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 600, 50000);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end after SIGTERM";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = ReadText(log);
    EXPECT_TRUE(HasLogHeader(text)) << text;
}
