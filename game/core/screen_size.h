#pragma once
// The game's screen size in pixels, as the settings file gives it (1024 x 768
// until the settings are loaded), then as the game window really has it.
extern int gScreenWidth;
extern int gScreenHeight;

// Takes the drawable size of the game window into the screen size, since the
// platform may give a window another size than the one asked (a windowed size
// larger than the display, a window manager's choice, a later resize). True
// when the size changed; false without a window.
bool FollowWindowSize();
