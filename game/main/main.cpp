// Program entry: the user folder and its log, the game window, and a frame
// loop that pumps events, steps the frame timer, clears and swaps until the
// player closes the window or presses Esc.
#include "frame_timer.h"
#include "log.h"
#include "vek_keys.h"
#include "vek_window.h"

#include <SDL_opengl.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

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

// $XDG_DATA_HOME, else ~/.local/share.
static std::string UserDataFolder()
{
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && *xdg)
        return xdg;
    const char* home = getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share";
}

// Creates the folder and its parents.
static bool MakeFolders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int main(int argc, char** argv)
{
    InstallQuitSignals();

    gUserFolder = UserDataFolder();
    MakeFolders(gUserFolder + "/RFL");
    if (FILE* log = fopen(GetLogPath().c_str(), "wb"))
        fclose(log);

    if (!VEK_CreateGLWindow("Skyhaven", 1024, 768, 32,
                            VEK_WINDOW_MULTISAMPLE | VEK_WINDOW_SHARED_CONTEXT) ||
        !VEK_WIN_HRC) {
        LogText("Could not create the game window");
        VEK_KillGLWindow();
        SDL_Quit();
        return 0;
    }
    WriteLogHeader();  // reads the driver strings of the current context
    LogText("Window created");

    VEK_InitFrameTimer();
    while (!sQuitRequested) {
        VEK_ProcessMessages(nullptr);
        if (VEK_GetWindowEvent() == VEK_EVENT_CLOSE || VEK_WasKeyPressed(27) || VEK_IsKeyDown(27))
            break;
        VEK_StepFrameTimer();
        glViewport(0, 0, VEK_WIN_WIDTH, VEK_WIN_HEIGHT);
        glClearColor(0.35f, 0.55f, 0.8f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        VEK_SwapGLBuffers();
    }

    LogText("Shutdown");
    VEK_KillGLWindow();
    SDL_Quit();
    return 0;
}
