// Program entry: start-up, then the game loop until the player closes the
// window or presses Esc, then shutdown. Until the menu exists, the program
// starts on the helipad of the demo level.
#include "flight_start.h"
#include "game_loop.h"
#include "log.h"
#include "screen_size.h"
#include "startup.h"
#include "vek_keys.h"
#include "vek_window.h"

#include <csignal>

// SIGTERM and SIGINT end the loop so that the window, the contexts and the
// display's gamma go back in order, as on a close request.
static volatile sig_atomic_t sQuitRequested;

static void OnQuitSignal(int) { sQuitRequested = 1; }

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
    if (!StartGame(argc, argv))
        return 0;
    StartFlight();
    bool firstFrameDrawn = false;

    while (!sQuitRequested && !gQuit) {
        // Esc belongs to the in-game menu; until it exists it ends the program.
        const int32_t windowEvent = VEK_GetWindowEvent();
        if (windowEvent == VEK_EVENT_CLOSE || VEK_WasKeyPressed(27) || VEK_IsKeyDown(27))
            break;
        if (windowEvent == VEK_EVENT_RESIZED || windowEvent == VEK_EVENT_MAXIMIZED)
            FollowWindowSize();
        RunGameFrame();
        if (!firstFrameDrawn) {
            firstFrameDrawn = true;
            LogText("first frame drawn");
        }
    }
    ShutdownGame();
    return 0;
}
