#pragma once
// The real program's start-up inside a test process (link game_main): the
// program sends stdout and stderr into its log during start-up; the test's
// report goes back to where they pointed afterwards. The start-up films open
// and are skipped at once, as by a held Esc.
#include "startup.h"
#include "video_player.h"

#include <unistd.h>

#include <cstdio>

namespace vektest {

inline bool StartGameInTest()
{
    char name[] = "rotorfall";
    char* argv[] = {name, nullptr};
    const int out = dup(1), err = dup(2);
    gVideoPlatform.escHeld = [] { return true; };
    const bool started = StartGame(1, argv);
    gVideoPlatform = kEngineVideoPlatform;
    fflush(stdout);
    fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    return started;
}

}  // namespace vektest
