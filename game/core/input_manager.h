#pragma once
// The game's one action table: 32 actions, each bound once per device column
// to a key, a joystick input or a pad input. Controls read an action with
// VEK_GetActionValue (gInputManager, action) and get a value from 0 to 1.
#include "vek_actionmap.h"
#include "vek_xinput.h"

#include <cstdint>

enum {
    INPUT_ACTION_COUNT = 32,
    INPUT_COLUMN_KEYBOARD = 0,
    INPUT_COLUMN_JOYSTICK = 1,  // joystick 0
    INPUT_COLUMN_PAD = 2,
    INPUT_COLUMN_MORE_JOYSTICKS = 3,  // joysticks 1 to 5 from here
    KEY_NAME_COUNT = 258,
    KEY_NAME_SIZE = 20,
};

extern VEK_ActionMap* gInputManager;
extern VEK_XInputPad* gPad;
extern int32_t gJoystickCount;
extern uint8_t gControllerPresent;
extern int32_t gControllerMode;  // 0 keyboard column, otherwise the controller column
extern char gKeyNames[KEY_NAME_COUNT][KEY_NAME_SIZE];

// Default bindings by action: keyboard key, joystick input, pad input.
extern const int32_t kDefaultKeyBindings[INPUT_ACTION_COUNT];
extern const int32_t kDefaultJoystickBindings[INPUT_ACTION_COUNT];
extern const int32_t kDefaultPadBindings[INPUT_ACTION_COUNT];

void InitInputBindings();
void ShutdownInput();
void PollInput();
void BindAction(int32_t action, int32_t code);
int32_t GetPressedInputForBinding();
int32_t GetAnyPressedInput();
const char* GetActionBindingName(int32_t action);
void SetPadDeadZone(float fraction);
void ResetActionBindings();
void LoadKeyNames(const char* path);
const char* GetPadInputName(int32_t code);
// Slot of gPadInputNames for a pad-input code (24 for anything unknown).
int32_t GetPadInputNameSlot(int32_t code);

// Whether a binding code is one the column's device can have (0 = unbound
// always is): keys 0..257, joystick inputs 0..61, one pad-input bit.
bool IsValidKeyBinding(int32_t code);
bool IsValidJoystickBinding(int32_t code);
bool IsValidPadBinding(int32_t code);

// The readers of the columns.
void ReadKeyboardAction(VEK_ActionCell* cell);
void ReadJoystickAction0(VEK_ActionCell* cell);
void ReadJoystickAction1(VEK_ActionCell* cell);
void ReadJoystickAction2(VEK_ActionCell* cell);
void ReadJoystickAction3(VEK_ActionCell* cell);
void ReadJoystickAction4(VEK_ActionCell* cell);
void ReadJoystickAction5(VEK_ActionCell* cell);
void ReadPadAction(VEK_ActionCell* cell);
void ReadPadLeftStickAction(VEK_ActionCell* cell);
void ReadPadRightStickAction(VEK_ActionCell* cell);
