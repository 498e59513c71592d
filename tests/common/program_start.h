#pragma once
// Starts the real program inside a test or benchmark process: the settings
// as chosen go to "ini.gam" in a fresh user folder, the run folder becomes
// the current folder, and start-up's log takes stdout and stderr only while
// it runs, so that the test's own report still reaches the terminal. The
// start-up films are skipped as by a held Esc. Only for targets that link
// the game.
#include "settings.h"
#include "startup.h"
#include "test_util.h"
#include "video_player.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vektest {

class SavedStdStreams {
public:
    SavedStdStreams() : out_(dup(1)), err_(dup(2)) {}
    void Restore()
    {
        fflush(stdout);
        fflush(stderr);
        if (out_ >= 0)
            dup2(out_, 1);
        if (err_ >= 0)
            dup2(err_, 2);
    }
    ~SavedStdStreams()
    {
        Restore();
        if (out_ >= 0)
            close(out_);
        if (err_ >= 0)
            close(err_);
    }
    SavedStdStreams(const SavedStdStreams&) = delete;
    SavedStdStreams& operator=(const SavedStdStreams&) = delete;

private:
    int out_, err_;
};

// False with the reason in *why when the folders are not usable or start-up fails.
inline bool StartProgramInProcess(const std::string& home, const std::string& runDir, std::string* why,
                                  const VideoPlatform* films = nullptr)
{
    MakeDirs(home + "/RFL");
    if (!WriteBytes(home + "/RFL/ini.gam", EncodeSettings())) {
        *why = "cannot write ini.gam";
        return false;
    }
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    if (chdir(runDir.c_str()) != 0) {
        *why = "no run folder " + runDir;
        return false;
    }
    char name[] = "rotorfall";
    char* argv[] = {name, nullptr};
    SavedStdStreams streams;
    const VideoPlatform platform = gVideoPlatform;
    if (films)
        gVideoPlatform = *films;
    else
        gVideoPlatform.escHeld = [] { return true; };
    const bool started = StartGame(1, argv);
    gVideoPlatform = platform;
    streams.Restore();
    if (!started)
        *why = "start-up failed: see " + home + "/RFL/debug.txt (is the content generated into " + runDir + "?)";
    return started;
}

}  // namespace vektest
