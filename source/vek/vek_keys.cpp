// Keyboard and mouse state: the tables the window layer fills from SDL events,
// the scancode translation, and the small queries over them.
#include "vek_keys.h"

#include "vek_window.h"

#include <cstring>

uint8_t VEK_KEY_DOWN[256];
uint8_t VEK_KEY_PRESSED[258];
uint8_t VEK_CHAR_TYPED[258];
uint8_t VEK_MOUSE_BUTTONS[6];
int32_t VEK_MOUSE_X;
int32_t VEK_MOUSE_Y;
uint8_t VEK_MOUSE_CLAMP;

// Held state per code as the events report it, whether or not the window is
// active; the snapshot copies it into VEK_KEY_DOWN only while it is.
static uint8_t sHeld[256];
// A press stays in the tables until a frame has seen it: a click or a tap that
// goes down and up inside one pump (a slow frame) still reads as held, and as
// pressed, for that one frame.
static uint8_t sPressLatch[256];
static uint8_t sButtonHeld[3];
static uint8_t sButtonLatch[3];
static int sCursorCounter;  // the system cursor's display counter: shown while >= 0

// clang-format off
const char* const VEK_KEY_NAMES[258] = {
    /*   0 */ "?", "Mouse1", "Mouse2", "?", "Mouse3", "Mouse4", "Mouse5", "?",
    /*   8 */ "Backspace", "Tab", "?", "?", "Clear", "Enter", "?", "?",
    /*  16 */ "?", "?", "?", "Pause", "Caps Lock", "?", "?", "?",
    /*  24 */ "?", "?", "?", "Escape", "?", "?", "?", "?",
    /*  32 */ "Space", "PageUp", "PageDown", "End", "Home", "Left", "Up", "Right",
    /*  40 */ "Down", "?", "?", "?", "Print Screen", "Insert", "Delete", "?",
    /*  48 */ "0", "1", "2", "3", "4", "5", "6", "7",
    /*  56 */ "8", "9", "?", "?", "?", "?", "?", "?",
    /*  64 */ "?", "A", "B", "C", "D", "E", "F", "G",
    /*  72 */ "H", "I", "J", "K", "L", "M", "N", "O",
    /*  80 */ "P", "Q", "R", "S", "T", "U", "V", "W",
    /*  88 */ "X", "Y", "Z", "LWin", "RWin", "Menu", "?", "?",
    /*  96 */ "Num 0", "Num 1", "Num 2", "Num 3", "Num 4", "Num 5", "Num 6", "Num 7",
    /* 104 */ "Num 8", "Num 9", "Num *", "Num +", "?", "Num -", "Num ,", "Num /",
    /* 112 */ "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    /* 120 */ "F9", "F10", "F11", "F12", "?", "?", "?", "?",
    /* 128 */ "?", "?", "?", "?", "?", "?", "?", "?",
    /* 136 */ "?", "?", "?", "?", "?", "?", "?", "?",
    /* 144 */ "Num Lock", "?", "?", "?", "?", "?", "?", "?",
    /* 152 */ "?", "?", "?", "?", "?", "?", "?", "?",
    /* 160 */ "LShift", "RShift", "LCtrl", "RCtrl", "LAlt", "RAlt", "?", "?",
    /* 168 */ "?", "?", "?", "?", "?", "?", "?", "?",
    /* 176 */ "?", "?", "?", "?", "?", "?", "?", "?",
    /* 184 */ "?", "?", "?", "+", ",", "-", ".", "/",
    /* 192 */ "`", "?", "?", "?", "?", "?", "?", "?",
    /* 200 */ "?", "?", "?", "?", "?", "?", "?", "?",
    /* 208 */ "?", "?", "?", "?", "?", "?", "?", "?",
    /* 216 */ "?", "?", "?", "[", "\\", "]", "?", "?",
    /* 224 */ "?", "?", "?", "?", "?", "?", "?", "?",
    /* 232 */ "?", "?", "?", "?", "?", "?", "?", "?",
    /* 240 */ "?", "?", "?", "?", "?", "?", "?", "?",
    /* 248 */ "?", "?", "?", "?", "?", "?", "?", "?",
    /* 256 */ "Mouse Wheel Up", "Mouse Wheel Down",
};
// clang-format on

int VEK_ScancodeToVirtualKey(SDL_Scancode sc)
{
    // Scancodes are positions on the keyboard, so the codes are those of a US
    // layout whatever the user's layout is: bindings stay where the keys are.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return '1' + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return 112 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
        return 124 + (sc - SDL_SCANCODE_F13);
    // The numpad digits keep their own codes whatever NumLock says, so a
    // binding on them never changes with a keyboard light.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return 97 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_KP_COMMA: return 110;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_CLEAR: return 12;
    case SDL_SCANCODE_RETURN: return 13;
    case SDL_SCANCODE_RETURN2: return 13;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_END: return 35;
    case SDL_SCANCODE_HOME: return 36;
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_RIGHT: return 39;
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_SELECT: return 41;
    case SDL_SCANCODE_EXECUTE: return 43;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_DELETE: return 46;
    case SDL_SCANCODE_HELP: return 47;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: return 93;
    case SDL_SCANCODE_SLEEP: return 95;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    case SDL_SCANCODE_LSHIFT: return 160;
    case SDL_SCANCODE_RSHIFT: return 161;
    case SDL_SCANCODE_LCTRL: return 162;
    case SDL_SCANCODE_RCTRL: return 163;
    case SDL_SCANCODE_LALT: return 164;
    case SDL_SCANCODE_RALT: return 165;
    case SDL_SCANCODE_MUTE: return 173;
    case SDL_SCANCODE_VOLUMEDOWN: return 174;
    case SDL_SCANCODE_VOLUMEUP: return 175;
    case SDL_SCANCODE_AUDIONEXT: return 176;
    case SDL_SCANCODE_AUDIOPREV: return 177;
    case SDL_SCANCODE_AUDIOSTOP: return 178;
    case SDL_SCANCODE_AUDIOPLAY: return 179;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_NONUSHASH: return 220;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    default: return 0;
    }
}

int VEK_MouseButtonToVirtualKey(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    case SDL_BUTTON_X1: return 5;
    case SDL_BUTTON_X2: return 6;
    default: return 0;
    }
}

// The generic Shift, Ctrl or Alt code of a sided modifier, 0 for other codes.
static int GenericModifier(int vk)
{
    if (vk == 160 || vk == 161)
        return 16;
    if (vk == 162 || vk == 163)
        return 17;
    if (vk == 164 || vk == 165)
        return 18;
    return 0;
}

void VEK_KeysHandleKey(int vk, bool down, bool active)
{
    if (vk <= 0 || vk > 255)
        return;
    sHeld[vk] = down ? 1 : 0;
    if (down)
        sPressLatch[vk] = 1;
    // A release does not take back a press of the same pump.
    if (!active || !down)
        return;
    VEK_KEY_PRESSED[vk] = 1;
    if (int generic = GenericModifier(vk))
        VEK_KEY_PRESSED[generic] = 1;
}

void VEK_KeysHandleButton(int index, bool down)
{
    if (index < 0 || index > 2)
        return;
    sButtonHeld[index] = down ? 1 : 0;
    if (down) {
        sButtonLatch[index] = 1;
        VEK_MOUSE_BUTTONS[index] = 1;
    } else if (!sButtonLatch[index]) {
        VEK_MOUSE_BUTTONS[index] = 0;
    }
}

void VEK_KeysCopyHeldToSnapshot()
{
    uint8_t seen[256];
    for (int i = 0; i < 256; ++i)
        seen[i] = (sHeld[i] || sPressLatch[i]) ? 1 : 0;
    memcpy(VEK_KEY_DOWN, seen, sizeof VEK_KEY_DOWN);
    VEK_KEY_DOWN[16] = (seen[160] || seen[161]) ? 1 : 0;
    VEK_KEY_DOWN[17] = (seen[162] || seen[163]) ? 1 : 0;
    VEK_KEY_DOWN[18] = (seen[164] || seen[165]) ? 1 : 0;
    memset(sPressLatch, 0, sizeof sPressLatch);
}

void VEK_KeysEndPump(bool active)
{
    if (active)
        VEK_KeysCopyHeldToSnapshot();
    else
        memset(sPressLatch, 0, sizeof sPressLatch);  // presses while inactive are not taken
    // A click of this pump is down for this frame; the next pump lets it go.
    for (int i = 0; i < 3; ++i) {
        VEK_MOUSE_BUTTONS[i] = (sButtonHeld[i] || sButtonLatch[i]) ? 1 : 0;
        sButtonLatch[i] = 0;
    }
}

void VEK_KeysBeginFrame()
{
    VEK_MOUSE_BUTTONS[3] = 0;
    VEK_MOUSE_BUTTONS[4] = 0;
    memset(VEK_KEY_PRESSED, 0, sizeof VEK_KEY_PRESSED);
    memset(VEK_CHAR_TYPED, 0, sizeof VEK_CHAR_TYPED);
}

void VEK_KeysReset()
{
    memset(sHeld, 0, sizeof sHeld);
    memset(sPressLatch, 0, sizeof sPressLatch);
    memset(sButtonHeld, 0, sizeof sButtonHeld);
    memset(sButtonLatch, 0, sizeof sButtonLatch);
    memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
    memset(VEK_MOUSE_BUTTONS, 0, sizeof VEK_MOUSE_BUTTONS);
    VEK_KeysBeginFrame();
}

uint8_t VEK_IsKeyDown(int32_t code)
{
    return (code >= 0 && code < 256) ? VEK_KEY_DOWN[code] : 0;
}

uint8_t VEK_WasKeyPressed(int32_t code)
{
    return (code >= 0 && code < VEK_KEY_CODE_COUNT) ? VEK_KEY_PRESSED[code] : 0;
}

uint8_t VEK_WasCharTyped(int32_t character)
{
    return (character >= 0 && character < VEK_KEY_CODE_COUNT) ? VEK_CHAR_TYPED[character] : 0;
}

uint8_t VEK_IsMouseButtonDown(int32_t index)
{
    return (index >= 0 && index <= 5) ? VEK_MOUSE_BUTTONS[index] : 0;
}

void VEK_GetMousePos(int32_t* x, int32_t* y)
{
    if (!VEK_WIN_ACTIVE || !VEK_WIN_HWND)
        return;
    int sx = 0, sy = 0, wx = 0, wy = 0, w = 0, h = 0;
    SDL_GetGlobalMouseState(&sx, &sy);
    SDL_GetWindowPosition(VEK_WIN_HWND, &wx, &wy);
    SDL_GetWindowSize(VEK_WIN_HWND, &w, &h);
    int cx = sx - wx, cy = sy - wy;
    int outX, outY;
    bool inside = cx >= 0 && cy >= 0 && cx < w && cy < h;
    if (inside && SDL_GetMouseFocus() == VEK_WIN_HWND) {
        outX = VEK_MOUSE_X;
        outY = VEK_MOUSE_Y;
    } else if (VEK_MOUSE_CLAMP) {
        // Both edges included: a cursor beyond the right edge reports the width itself.
        outX = cx < 0 ? 0 : (cx > w ? w : cx);
        outY = cy < 0 ? 0 : (cy > h ? h : cy);
    } else {
        outX = cx;
        outY = cy;
    }
    if (x)
        *x = outX;
    if (y)
        *y = outY;
}

void VEK_GetMouseDelta(int32_t* dx, int32_t* dy)
{
    int outX = 0, outY = 0;
    if (VEK_WIN_ACTIVE && VEK_WIN_HWND) {
        int wx = 0, wy = 0, sx = 0, sy = 0;
        SDL_GetWindowPosition(VEK_WIN_HWND, &wx, &wy);
        int refX = wx + VEK_WIN_WIDTH / 2, refY = wy + VEK_WIN_HEIGHT / 2;
        SDL_GetGlobalMouseState(&sx, &sy);
        // No warp when the pointer has not moved: a movement arriving between
        // the read and the warp would be thrown away.
        if (sx != refX || sy != refY)
            SDL_WarpMouseGlobal(refX, refY);
        outX = sx - refX;
        outY = sy - refY;
    }
    if (dx)
        *dx = outX;
    if (dy)
        *dy = outY;
}

void VEK_GetCursorScreenPos(int32_t* x, int32_t* y)
{
    int sx = 0, sy = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GetGlobalMouseState(&sx, &sy);
    if (x)
        *x = sx;
    if (y)
        *y = sy;
}

int32_t VEK_GetAnyKeyDown()
{
    // Sided modifiers first, so that Shift+A reports the left Shift rather
    // than the generic Shift or the letter.
    for (int vk = 165; vk >= 160; --vk)
        if (VEK_KEY_DOWN[vk])
            return vk;
    for (int vk = 0; vk < 160; ++vk)
        if (VEK_KEY_DOWN[vk])
            return vk;
    for (int vk = 166; vk < 256; ++vk)
        if (VEK_KEY_DOWN[vk])
            return vk;
    if (VEK_MOUSE_BUTTONS[3])
        return VEK_KEY_WHEEL_UP;
    if (VEK_MOUSE_BUTTONS[4])
        return VEK_KEY_WHEEL_DOWN;
    return 0;
}

const char* VEK_GetKeyName(int32_t code)
{
    return (code >= 0 && code < VEK_KEY_CODE_COUNT) ? VEK_KEY_NAMES[code] : nullptr;
}

int32_t VEK_ShowMouseCursor(bool show)
{
    sCursorCounter += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(sCursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return sCursorCounter;
}

void VEK_SetMouseClamp(bool on) { VEK_MOUSE_CLAMP = on ? 1 : 0; }
