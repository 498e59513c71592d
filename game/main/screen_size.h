#pragma once
// The game's screen size in pixels, as the settings file gives it (1024 x 768
// until the settings are loaded).
extern int gScreenWidth;
extern int gScreenHeight;
