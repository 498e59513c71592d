/*
 * Holds the screen size. Once a window exists, it takes the window's drawable size in pixels and
 * logs each change. A zero or unchanged size leaves it as it is.
 */
#include "screen_size.h"

#include "log.h"
#include "vek_window.h"

#include <string>

int gScreenWidth = 1024;
int gScreenHeight = 768;

bool FollowWindowSize()
{
    if (!VEK_WIN_HWND)
        return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(VEK_WIN_HWND, &w, &h);
    if (w <= 0 || h <= 0 || (w == gScreenWidth && h == gScreenHeight))
        return false;
    LogText(("window size " + std::to_string(w) + " x " + std::to_string(h) + " instead of " +
             std::to_string(gScreenWidth) + " x " + std::to_string(gScreenHeight))
                .c_str());
    gScreenWidth = w;
    gScreenHeight = h;
    return true;
}
