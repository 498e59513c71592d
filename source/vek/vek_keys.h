#pragma once
// Keyboard and mouse state of the game window. Key codes are one number space
// for the whole input stack: Windows virtual-key numbers 0-255, 256 for the
// wheel turned up and 257 for the wheel turned down.
#include <SDL.h>

#include <cstdint>

enum {
    VEK_KEY_WHEEL_UP = 256,
    VEK_KEY_WHEEL_DOWN = 257,
    VEK_KEY_CODE_COUNT = 258,
};

extern uint8_t VEK_KEY_DOWN[256];       // held, from the snapshot at the end of each pump
extern uint8_t VEK_KEY_PRESSED[258];    // went down during this frame's pump (256/257: the wheel)
extern uint8_t VEK_CHAR_TYPED[258];     // character 0..255 typed during this frame's pump
extern uint8_t VEK_MOUSE_BUTTONS[6];    // 0 left, 1 middle, 2 right, 3 wheel up, 4 wheel down (this frame), 5 unused
extern int32_t VEK_MOUSE_X;             // client position of the last motion event
extern int32_t VEK_MOUSE_Y;
extern uint8_t VEK_MOUSE_CLAMP;         // clamp a cursor outside the client area to its edge
extern const char* const VEK_KEY_NAMES[258];

// The virtual-key code of an SDL scancode, 0 when it has none. Left and right
// modifiers keep their own codes (160-165).
int VEK_ScancodeToVirtualKey(SDL_Scancode scancode);
// The virtual-key code of an SDL mouse button (1 left, 2 right, 4 middle, 5 and
// 6 the extra buttons), 0 for others.
int VEK_MouseButtonToVirtualKey(uint8_t button);

uint8_t VEK_IsKeyDown(int32_t code);
uint8_t VEK_WasKeyPressed(int32_t code);
uint8_t VEK_WasCharTyped(int32_t character);
uint8_t VEK_IsMouseButtonDown(int32_t index);
void VEK_GetMousePos(int32_t* x, int32_t* y);
void VEK_GetMouseDelta(int32_t* dx, int32_t* dy);
void VEK_GetCursorScreenPos(int32_t* x, int32_t* y);
int32_t VEK_GetAnyKeyDown();
const char* VEK_GetKeyName(int32_t code);
int32_t VEK_ShowMouseCursor(bool show);
void VEK_SetMouseClamp(bool on);

// Used by the window layer: the held state of every code as the events tell
// it, independent of focus (like the system's own key state), and the one
// place that turns key and button events into the tables above.
void VEK_KeysHandleKey(int vk, bool down, bool active);
// Copies the held state, with every press not yet seen by a frame, into
// VEK_KEY_DOWN.
void VEK_KeysCopyHeldToSnapshot();
// Buttons 0 left, 1 middle, 2 right of VEK_MOUSE_BUTTONS (active window only).
void VEK_KeysHandleButton(int index, bool down);
// The end of a pump: the snapshot while active, and each press let go once a
// frame has seen it.
void VEK_KeysEndPump(bool active);
void VEK_KeysBeginFrame();
void VEK_KeysReset();
