#pragma once
// Up to 16 joysticks, each turned into a fixed array of input values 0..1
// indexed by an input code: buttons, both directions of every axis and the
// four hat directions each have a code of their own, so that any of them can
// be bound like a key. Devices are found once, at input start-up; a device
// plugged in later is not seen. Game controllers are left to the pad
// (vek_xinput.h), so a pad is never counted twice.
#include <cstdint>

enum {
    VEK_MAX_JOYSTICKS = 16,
    VEK_JOYSTICK_CODE_COUNT = 62,   // codes 0..61
    VEK_JOYSTICK_VALUE_COUNT = 61,  // codes 0..60 carry values; 61 never does
    VEK_JOYSTICK_MAX_AXES = 6,      // X, Y, Z, R, U, V
    VEK_JOYSTICK_MAX_BUTTONS = 32,
    VEK_JOYSTICK_FIRST_AXIS_CODE = 33,
    VEK_JOYSTICK_HAT_UP = 57,
    VEK_JOYSTICK_HAT_RIGHT = 58,
    VEK_JOYSTICK_HAT_DOWN = 59,
    VEK_JOYSTICK_HAT_LEFT = 60,
    VEK_JOYSTICK_DEFAULT_DEAD_ZONE = 3932,  // raw position units, 0.12 of 32767
    VEK_POV_CENTERED = 65535,
};

// English names of the codes 0..61 (61 has none: null).
extern const char* const VEK_JOYSTICK_INPUT_NAMES[VEK_JOYSTICK_CODE_COUNT];

struct VEK_JoystickDevice {
    uint8_t index = 0;
    int32_t axisCount = 0;
    uint16_t* axisPositions = nullptr;  // 0..65535, centre 32767
    int32_t hatCount = 0;
    uint8_t* hatStates = nullptr;
    int32_t ballCount = 0;              // never filled
    uint64_t* balls = nullptr;
    int32_t buttonCount = 0;
    float* values = nullptr;            // VEK_JOYSTICK_VALUE_COUNT entries
    void* device = nullptr;             // the open SDL joystick
    int32_t deadZone = VEK_JOYSTICK_DEFAULT_DEAD_ZONE;
};

int32_t VEK_InitJoysticks();
int32_t VEK_EnumerateJoysticks();
bool VEK_OpenJoystick(int32_t index);
void VEK_PollJoysticks();
void VEK_ReadJoystickDevice(VEK_JoystickDevice* device);
bool VEK_IsJoystickMissing(int32_t index);
float VEK_GetJoystickInputValue(int32_t index, int32_t code);  // 0 outside 0..60
int32_t VEK_GetJoystickInputAbove(int32_t index, float threshold);
int32_t VEK_GetFirstJoystickInput(int32_t index);
const char* VEK_GetJoystickInputName(int32_t code);  // null outside 0..61
void VEK_SetJoystickDeadZone(int32_t index, float fraction);
float VEK_GetJoystickDeadZone(int32_t index);
const char* VEK_GetJoystickName(int32_t index);
int32_t VEK_GetJoystickAxisRaw(int32_t index, int32_t axis);
int32_t VEK_GetJoystickButtonCount(int32_t index);
int32_t VEK_GetJoystickAxisCount(int32_t index);
int32_t VEK_GetJoystickHatCount(int32_t index);
void VEK_ShutdownJoysticks();

// The values of one device from a raw state: axis positions 0..65535 (centre
// 32767), a button mask and a point-of-view value in hundredths of a degree
// (VEK_POV_CENTERED when centred). Used by the device read.
void VEK_ComputeJoystickValues(VEK_JoystickDevice* device, uint32_t buttons, int32_t pov);
// SDL hat bits as a point-of-view value in hundredths of a degree.
int32_t VEK_HatToPov(uint8_t hat);
