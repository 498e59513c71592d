#pragma once
// Reads back what the X server shows in a top-level window, found by its
// title, as tightly packed RGB rows from the top.
#include <cstdint>
#include <string>
#include <vector>

struct WindowPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// False when there is no display or no window with that title.
bool CaptureWindowByTitle(const std::string& title, WindowPicture* out);
bool WritePpm(const std::string& path, const WindowPicture& picture);

// Moves the pointer to (fx, fy), fractions of the window's width and height
// from its top left corner, and holds the left button down for holdMs before
// letting it go (the program reads held state once a frame). False when there
// is no display or no such window.
bool ClickInWindowByTitle(const std::string& title, float fx, float fy, int holdMs);

// Moves the pointer (dx, dy) from the window's centre and waits up to
// timeoutMs for the program to take the offset and put the pointer back at
// the centre (as a screen that looks round with the mouse does every frame).
// False when nothing took it, or there is no such window.
bool NudgePointerInWindowByTitle(const std::string& title, int dx, int dy, int timeoutMs);
