#pragma once
// One game pad read as an XInput pad: the button bits, trigger bytes and stick
// ranges of XInput, with up as positive y. Every button, both triggers and the
// eight stick directions have an input code; the pad is not polled, every
// query reads the device afresh. User index u is the u-th game controller
// present when the pad is made; a controller plugged in later is not seen.
#include <cstdint>

enum : uint32_t {
    VEK_XINPUT_DPAD_UP = 0x1,
    VEK_XINPUT_DPAD_DOWN = 0x2,
    VEK_XINPUT_DPAD_LEFT = 0x4,
    VEK_XINPUT_DPAD_RIGHT = 0x8,
    VEK_XINPUT_START = 0x10,
    VEK_XINPUT_BACK = 0x20,
    VEK_XINPUT_LEFT_THUMB = 0x40,
    VEK_XINPUT_RIGHT_THUMB = 0x80,
    VEK_XINPUT_LEFT_SHOULDER = 0x100,
    VEK_XINPUT_RIGHT_SHOULDER = 0x200,
    VEK_XINPUT_LEFT_TRIGGER = 0x400,   // no XInput button: the trigger's code
    VEK_XINPUT_RIGHT_TRIGGER = 0x800,
    VEK_XINPUT_A = 0x1000,
    VEK_XINPUT_B = 0x2000,
    VEK_XINPUT_X = 0x4000,
    VEK_XINPUT_Y = 0x8000,
    VEK_XINPUT_LEFT_AXIS_LEFT = 0x10000,
    VEK_XINPUT_LEFT_AXIS_RIGHT = 0x20000,
    VEK_XINPUT_LEFT_AXIS_UP = 0x40000,
    VEK_XINPUT_LEFT_AXIS_DOWN = 0x80000,
    VEK_XINPUT_RIGHT_AXIS_LEFT = 0x100000,
    VEK_XINPUT_RIGHT_AXIS_RIGHT = 0x200000,
    VEK_XINPUT_RIGHT_AXIS_UP = 0x400000,
    VEK_XINPUT_RIGHT_AXIS_DOWN = 0x800000,
};

enum {
    VEK_XINPUT_DEFAULT_DEAD_ZONE = 3932,
    VEK_XINPUT_LEFT_STICK_DEAD_ZONE = 7849,
    VEK_XINPUT_RIGHT_STICK_DEAD_ZONE = 8689,
    VEK_XINPUT_ERROR_NOT_CONNECTED = 1167,
};

// The XInput state record.
struct VEK_XInputGamepad {
    uint16_t wButtons;
    uint8_t bLeftTrigger;
    uint8_t bRightTrigger;
    int16_t sThumbLX;
    int16_t sThumbLY;
    int16_t sThumbRX;
    int16_t sThumbRY;
};

struct VEK_XInputState {
    uint32_t dwPacketNumber;
    VEK_XInputGamepad Gamepad;
};

struct VEK_XInputPad {
    int32_t deadZone = VEK_XINPUT_DEFAULT_DEAD_ZONE;
    uint32_t userIndex = 0;
    VEK_XInputState state = {};
    void* controller = nullptr;  // the open SDL game controller, null when none was there

    explicit VEK_XInputPad(uint32_t userIndex);
    ~VEK_XInputPad();
    VEK_XInputPad(const VEK_XInputPad&) = delete;
    VEK_XInputPad& operator=(const VEK_XInputPad&) = delete;
};

bool VEK_IsXInputPadConnected(VEK_XInputPad* pad);
VEK_XInputState VEK_GetXInputPadState(VEK_XInputPad* pad);
float VEK_GetXInputPadValue(VEK_XInputPad* pad, int32_t code);
int32_t VEK_GetXInputPadInputAbove(VEK_XInputPad* pad, float threshold);
int32_t VEK_GetFirstXInputPadInput(VEK_XInputPad* pad);
float VEK_GetXInputPadLeftStick(VEK_XInputPad* pad, float* angle, float* x, float* y);
float VEK_GetXInputPadRightStick(VEK_XInputPad* pad, float* angle, float* x, float* y);
float VEK_GetXInputPadLeftTrigger(VEK_XInputPad* pad);
float VEK_GetXInputPadRightTrigger(VEK_XInputPad* pad);
bool VEK_IsXInputPadButtonDown(VEK_XInputPad* pad, uint32_t mask);
// 0 on success, VEK_XINPUT_ERROR_NOT_CONNECTED or another non-zero code otherwise.
uint32_t VEK_SetXInputPadVibration(VEK_XInputPad* pad, float left, float right);
void VEK_SetXInputPadDeadZone(VEK_XInputPad* pad, float fraction);
float VEK_GetXInputPadDeadZone(VEK_XInputPad* pad);
const char* VEK_GetXInputPadInputName(int32_t code);

// The value of a code in a given state (the rules of VEK_GetXInputPadValue).
float VEK_XInputValueFromState(const VEK_XInputState& state, int32_t deadZone, int32_t code);
// Stick magnitude, angle and deflection from raw XInput values.
float VEK_XInputStickFromValues(int32_t sx, int32_t sy, int32_t deadZone, float* angle, float* x, float* y);
