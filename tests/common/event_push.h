#pragma once
// Pushes SDL events onto the queue as the system would deliver them, for the
// window layer's pump to handle.
#include "vek_window.h"

#include <SDL.h>

#include <string>

namespace vektest {

inline void PushKey(SDL_Scancode scancode, bool down)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&e);
}

inline void PushButton(Uint8 button, bool down)
{
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    SDL_PushEvent(&e);
}

inline void PushWheel(int y, bool flipped = false)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.preciseY = (float)y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

inline void PushMotion(int x, int y)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// For the current window unless another window's id is given.
inline void PushWindowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0, Uint32 windowID = 0)
{
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowID != 0 ? windowID : (VEK_WIN_HWND ? SDL_GetWindowID(VEK_WIN_HWND) : 0);
    e.window.event = id;
    e.window.data1 = data1;
    e.window.data2 = data2;
    SDL_PushEvent(&e);
}

inline void PushText(const std::string& text)
{
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text.c_str(), sizeof e.text.text);
    SDL_PushEvent(&e);
}

inline void PushSimple(Uint32 type)
{
    SDL_Event e = {};
    e.type = type;
    SDL_PushEvent(&e);
}

// The pump frees the name, as it does for a real drop.
inline void PushDropFile(const std::string& path)
{
    SDL_Event e = {};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(path.c_str());
    SDL_PushEvent(&e);
}

}  // namespace vektest
