#pragma once
// The developer's free camera and map editor (F11 in developer mode); while it
// is set, game input is ignored.
#include <cstdint>

extern uint8_t gEditorMode;
