/*
 * Builds the game's action map, where each of the 32 actions has one binding per device column
 * (keyboard, joystick 0, XInput pad, then further joysticks) and each cell has a reader that turns
 * its binding into a value. InitInputBindings tears down any earlier state, probes the pad and
 * joysticks, sizes the columns, installs readers, switches off the columns of absent devices and
 * writes the defaults. gControllerMode picks the column that BindAction, GetActionBindingName and
 * ResetActionBindings work on, with the pad preferred over joystick 0. PollInput pumps messages
 * each frame and polls joysticks only when joystick 0 is the live controller.
 */
#include "input_manager.h"

#include "game_hooks.h"

#include "settings.h"
#include "text_tables.h"
#include "vek_joystick.h"
#include "vek_keys.h"
#include "vek_textfile.h"
#include "vek_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

// Created by InitInputBindings and destroyed by ShutdownInput; BindAction uses it unchecked, so it
// needs InitInputBindings to have run first.
VEK_ActionMap* gInputManager = nullptr;
// Non-null only when a pad answered at init, and that is what makes the pad column the live
// controller column.
VEK_XInputPad* gPad = nullptr;
int32_t gJoystickCount = 0;
// Set to 1 when init finds a pad or at least one joystick.
uint8_t gControllerPresent = 0;
int32_t gControllerMode = 0;
// One row per key code, so a code that passes IsValidKeyBinding indexes a row directly.
char gKeyNames[KEY_NAME_COUNT][KEY_NAME_SIZE];

static SDL_Event sInputMessage;  // the manager's own message record for the pump

const int32_t kDefaultKeyBindings[INPUT_ACTION_COUNT] = {
    87, 83, 72, 65, 68, 38, 40, 37, 39, 82, 32, 69, 71, 112, 192, 113,
    115, 114, 9, 8, 116, 160, 32, 87, 83, 65, 68, 104, 101, 100, 102, 5,
};
const int32_t kDefaultJoystickBindings[INPUT_ACTION_COUNT] = {
    37, 38, 4, 33, 34, 35, 36, 5, 6, 8, 2, 3, 1, 11, 9, 12,
    13, 14, 10, 7, 15, 6, 1, 35, 36, 33, 34, 39, 40, 41, 42, 16,
};
// Every entry is 0 or a single bit no higher than 0x800000, so each one passes IsValidPadBinding.
const int32_t kDefaultPadBindings[INPUT_ACTION_COUNT] = {
    2048, 1024, 32768, 0x10000, 0x20000, 0x40000, 0x80000, 256,
    512, 16, 8192, 16384, 2, 0, 64, 4,
    8, 1, 128, 32, 0, 512, 4096, 0x40000,
    0x80000, 0x10000, 0x20000, 0x400000, 0x800000, 0x100000, 0x200000, 0,
};

bool IsValidKeyBinding(int32_t code) { return code >= 0 && code < KEY_NAME_COUNT; }

bool IsValidJoystickBinding(int32_t code) { return code >= 0 && code < VEK_JOYSTICK_CODE_COUNT; }

// code & (code - 1) clears the lowest set bit, so it is zero only for one bit: 0x40000 & 0x3FFFF
// is 0 and passes, while 3 & 2 is 2 and fails.
bool IsValidPadBinding(int32_t code)
{
    // Unbound, or exactly one of the 24 input bits.
    return code == 0 || (code > 0 && code <= 0x800000 && (code & (code - 1)) == 0);
}

// Codes 0..255 read the held state, the two wheel codes read this frame's turn, and any other code
// gives 0.
void ReadKeyboardAction(VEK_ActionCell* cell)
{
    const int32_t code = cell->binding;
    if (code >= 0 && code < 256)
        cell->value = VEK_IsKeyDown(code) ? 1.0f : 0.0f;
    else if (code == VEK_KEY_WHEEL_UP || code == VEK_KEY_WHEEL_DOWN)
        // The wheel has no held state: a wheel binding acts in the frame it turned.
        cell->value = VEK_WasKeyPressed(code) ? 1.0f : 0.0f;
    else
        cell->value = 0.0f;
}

static void ReadJoystick(VEK_ActionCell* cell, int32_t device)
{
    cell->value = VEK_GetJoystickInputValue(device, cell->binding);
}

// A reader gets only its cell, so each joystick index 0..5 needs its own fixed wrapper.
void ReadJoystickAction0(VEK_ActionCell* cell) { ReadJoystick(cell, 0); }
void ReadJoystickAction1(VEK_ActionCell* cell) { ReadJoystick(cell, 1); }
void ReadJoystickAction2(VEK_ActionCell* cell) { ReadJoystick(cell, 2); }
void ReadJoystickAction3(VEK_ActionCell* cell) { ReadJoystick(cell, 3); }
void ReadJoystickAction4(VEK_ActionCell* cell) { ReadJoystick(cell, 4); }
void ReadJoystickAction5(VEK_ActionCell* cell) { ReadJoystick(cell, 5); }

// With no pad the value is 0, which lets the reader stay installed when the pad column is off.
void ReadPadAction(VEK_ActionCell* cell)
{
    cell->value = gPad ? VEK_GetXInputPadValue(gPad, cell->binding) : 0.0f;
}

void ReadPadLeftStickAction(VEK_ActionCell* cell)
{
    // The stick reader also fills the cell's angle, x and y, and the engine's return value becomes
    // the cell value.
    cell->value = gPad ? VEK_GetXInputPadLeftStick(gPad, &cell->angle, &cell->x, &cell->y) : 0.0f;
}

void ReadPadRightStickAction(VEK_ActionCell* cell)
{
    cell->value = gPad ? VEK_GetXInputPadRightStick(gPad, &cell->angle, &cell->x, &cell->y) : 0.0f;
}

// codes must hold INPUT_ACTION_COUNT entries, one per action.
static void FillColumn(int32_t column, const int32_t* codes)
{
    for (int32_t a = 0; a < INPUT_ACTION_COUNT; ++a)
        VEK_SetActionBinding(gInputManager, a, column, codes[a]);
}

void InitInputBindings()
{
    // Shutting down first lets a second init replace the old map and pad instead of leaking them.
    ShutdownInput();
    gControllerPresent = 0;
    // The pad is probed at slot 0, and a pad that is not connected is deleted at once, so a null
    // gPad always means no pad.
    gPad = new VEK_XInputPad(0);
    VEK_SetXInputPadDeadZone(gPad, gPadDeadZone);
    if (!VEK_IsXInputPadConnected(gPad)) {
        delete gPad;
        gPad = nullptr;
    }
    gJoystickCount = VEK_InitJoysticks();

    // Three base columns plus one for each joystick past the first: 0 or 1 joystick gives 3
    // columns, and 3 joysticks give 5, with columns 3 and 4 for joysticks 1 and 2.
    const int32_t columns = gJoystickCount >= 1 ? 3 + (gJoystickCount - 1) : 3;
    gInputManager = new VEK_ActionMap(INPUT_ACTION_COUNT, columns);
    // All three base readers go into every action even when the device is missing, and absent
    // devices lose their column below instead.
    for (int32_t a = 0; a < INPUT_ACTION_COUNT; ++a) {
        VEK_SetActionReader(gInputManager, a, INPUT_COLUMN_KEYBOARD, ReadKeyboardAction);
        VEK_SetActionReader(gInputManager, a, INPUT_COLUMN_JOYSTICK, ReadJoystickAction0);
        VEK_SetActionReader(gInputManager, a, INPUT_COLUMN_PAD, ReadPadAction);
    }
    if (gPad) {
        // When a pad is present the joystick 0 column is switched off, so the pad wins over
        // joystick 0 even if joysticks exist as well.
        VEK_EnableActionColumn(gInputManager, INPUT_COLUMN_JOYSTICK, 0);
        gControllerPresent = 1;
    } else {
        VEK_EnableActionColumn(gInputManager, INPUT_COLUMN_PAD, 0);
    }
    if (gJoystickCount >= 1) {
        gControllerPresent = 1;
        VEK_SetJoystickDeadZone(0, gPadDeadZone);
    } else {
        VEK_EnableActionColumn(gInputManager, INPUT_COLUMN_JOYSTICK, 0);
    }
    static const VEK_ActionReader kMoreReaders[5] = {ReadJoystickAction1, ReadJoystickAction2, ReadJoystickAction3,
                                                      ReadJoystickAction4, ReadJoystickAction5};
    // k stops at 5, so joysticks past the sixth get a column but no reader; with 3 joysticks this
    // runs for k = 0 and 1.
    for (int32_t k = 0; k < 5 && gJoystickCount > k + 1; ++k)
        for (int32_t a = 0; a < INPUT_ACTION_COUNT; ++a)
            VEK_SetActionReader(gInputManager, a, INPUT_COLUMN_MORE_JOYSTICKS + k, kMoreReaders[k]);

    // Only the three base columns get defaults, and the extra joystick columns keep whatever the
    // map was created with.
    FillColumn(INPUT_COLUMN_KEYBOARD, kDefaultKeyBindings);
    FillColumn(INPUT_COLUMN_JOYSTICK, kDefaultJoystickBindings);
    FillColumn(INPUT_COLUMN_PAD, kDefaultPadBindings);
}

// Runs with nothing set up as well: deleting a null gPad does nothing, and the map is guarded.
void ShutdownInput()
{
    delete gPad;
    gPad = nullptr;
    if (gInputManager) {
        VEK_DestroyActionMap(gInputManager);
        delete gInputManager;
        gInputManager = nullptr;
    }
    VEK_ShutdownJoysticks();
}

void PollInput()
{
    VEK_ProcessMessages(&sInputMessage);
    CallFrameSeam(gPumpTestPanelHook);
    // Joysticks are polled only in controller mode with no pad and a controller present, which is
    // the case where joystick 0's column is in use.
    if (gControllerMode != 0 && !gPad && gControllerPresent)
        VEK_PollJoysticks();
}

// The code is written unchecked into the live column, and in controller mode with no device the
// call changes nothing.
void BindAction(int32_t action, int32_t code)
{
    int32_t column;
    if (gControllerMode == 0)
        column = INPUT_COLUMN_KEYBOARD;
    else if (gPad)
        column = INPUT_COLUMN_PAD;
    else if (gControllerPresent)
        column = INPUT_COLUMN_JOYSTICK;
    else
        return;
    VEK_SetActionBinding(gInputManager, action, column, code);
}

// Returns a code for capturing a new binding, using a 0.5 threshold on controller values. Without
// a pad it reads joystick 0 whether or not one was found.
int32_t GetPressedInputForBinding()
{
    if (gControllerMode == 0)
        return VEK_GetAnyKeyDown();
    if (gPad)
        return VEK_GetXInputPadInputAbove(gPad, 0.5f);
    return VEK_GetJoystickInputAbove(0, 0.5f);
}

// A controller input wins, and a zero from the controller falls through to the keyboard.
int32_t GetAnyPressedInput()
{
    if (gPad) {
        int32_t code = VEK_GetXInputPadInputAbove(gPad, 0.5f);
        if (code)
            return code;
    } else if (gControllerPresent) {
        int32_t code = VEK_GetJoystickInputAbove(0, 0.5f);
        if (code)
            return code;
    }
    return VEK_GetAnyKeyDown();
}

int32_t GetPadInputNameSlot(int32_t code)
{
    // The table's order is the order of gPadInputNames, not bit order: 4096 is slot 6, 64 is slot
    // 10, and 0 or an unknown code gives 24.
    static const int32_t kCodes[24] = {1,    2,    4,     8,     16,      32,      4096,    8192,
                                       16384, 32768, 64,   128,   256,     512,     1024,    2048,
                                       0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x200000, 0x400000, 0x800000};
    for (int32_t i = 0; i < 24; ++i)
        if (kCodes[i] == code)
            return i;
    return 24;
}

const char* GetPadInputName(int32_t code) { return gPadInputNames[GetPadInputNameSlot(code)]; }

// Returns null with no map, with a key code outside gKeyNames, or in controller mode with no
// device.
const char* GetActionBindingName(int32_t action)
{
    if (!gInputManager)
        return nullptr;
    if (gControllerMode == 0) {
        int32_t code = VEK_GetActionBinding(gInputManager, action, INPUT_COLUMN_KEYBOARD);
        return IsValidKeyBinding(code) ? gKeyNames[code] : nullptr;
    }
    if (gPad)
        return GetPadInputName(VEK_GetActionBinding(gInputManager, action, INPUT_COLUMN_PAD));
    if (gControllerPresent)
        return VEK_GetJoystickInputName(VEK_GetActionBinding(gInputManager, action, INPUT_COLUMN_JOYSTICK));
    return nullptr;
}

// The dead zone goes to the pad if there is one, otherwise to joystick 0, and with neither nothing
// changes.
void SetPadDeadZone(float fraction)
{
    if (gPad)
        VEK_SetXInputPadDeadZone(gPad, fraction);
    else if (gControllerPresent)
        VEK_SetJoystickDeadZone(0, fraction);
}

// Only the column currently in use goes back to its defaults; the other columns keep their
// bindings.
void ResetActionBindings()
{
    if (!gInputManager)
        return;
    if (gControllerMode == 0)
        FillColumn(INPUT_COLUMN_KEYBOARD, kDefaultKeyBindings);
    else if (gPad)
        FillColumn(INPUT_COLUMN_PAD, kDefaultPadBindings);
    else if (gControllerPresent)
        FillColumn(INPUT_COLUMN_JOYSTICK, kDefaultJoystickBindings);
}

// A null path or an unopenable file leaves gKeyNames as it was. Names stop at 258 lines, and a
// shorter file leaves the later rows untouched.
void LoadKeyNames(const char* path)
{
    FILE* f = path ? VEK_OpenTextFile(path, "r") : nullptr;
    if (!f)
        return;
    for (int32_t slot = 0; slot < KEY_NAME_COUNT; ++slot) {
        char line[19];
        // A line longer than the slot fills it and its rest becomes the next name.
        if (!fgets(line, sizeof line, f))
            break;
        size_t n = strlen(line);
        // The line end is stripped so names print without it.
        if (n > 0 && line[n - 1] == '\n')
            line[n - 1] = '\0';
        // At most 18 characters plus the terminator, which fits the 20-byte row.
        memcpy(gKeyNames[slot], line, strlen(line) + 1);
    }
    fclose(f);
}
