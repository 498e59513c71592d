#pragma once
// Screen-size render-target textures that start-up creates once the window
// exists; the menu framebuffer draws into the third.
#include <cstdint>

extern uint32_t gScreenTexture3;
