// Program entry: start-up, which ends in the menu, then the game loop until
// the player closes the window or quits from the menu, then shutdown. Esc in
// flight opens the in-game menu (the game keys). Until the pre-flight room
// exists, the menu's flight starts on the demo level's helipad.
#include "dev_mode.h"
#include "game_loop.h"
#include "key_latches.h"
#include "log.h"
#include "menu.h"
#include "menu_start.h"
#include "music_cues.h"
#include "screen_size.h"
#include "startup.h"
#include "vek_keys.h"
#include "vek_window.h"

#include <csignal>

// SIGTERM and SIGINT end the loop so that the window, the contexts and the
// display's gamma go back in order, as on a close request.
static volatile sig_atomic_t sQuitRequested;

static void OnQuitSignal(int) { sQuitRequested = 1; }

static bool QuitRequested() { return sQuitRequested != 0; }

static void InstallQuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int main(int argc, char** argv)
{
    InstallQuitSignals();
    // Start-up ends in the menu, which starts the flight or quits.
    gStartupSeams.clearMenuMusicFlag = [] { gMenuMusicPlaying = 0; };
    gStartupSeams.runMenu = [](int32_t) -> uint8_t {
        PrepareMenu(QuitRequested);
        return RunMenu(false) ? 1 : 0;
    };
    InstallStartupScreens();
    if (!StartGame(argc, argv))
        return 0;
    bool firstFrameDrawn = false;

    while (!sQuitRequested && !gQuit) {
        const int32_t windowEvent = VEK_GetWindowEvent();
        if (windowEvent == VEK_EVENT_CLOSE)
            break;
        if (windowEvent == VEK_EVENT_RESIZED || windowEvent == VEK_EVENT_MAXIMIZED)
            FollowWindowSize();
        RunGameFrame();
        if (!firstFrameDrawn) {
            firstFrameDrawn = true;
            LogText("first frame drawn");
        }
    }
    QuitGame();
    return 0;
}
