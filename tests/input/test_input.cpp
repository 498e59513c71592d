// The input stack on SDL virtual devices: joystick values and the pad's
// XInput view, the manager's device columns, default bindings, binding
// capture, the action value rules and the localised binding names.
#include "contentgen.h"
#include "input_manager.h"
#include "language.h"
#include "settings.h"
#include "test_util.h"
#include "text_tables.h"
#include "vek_joystick.h"
#include "vek_keys.h"
#include "vek_xinput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace vektest;
namespace fs = std::filesystem;

namespace {

// Counts the rumble requests SDL forwards from the virtual pad and keeps the last motor values.
struct Rumble {
    int calls = 0;
    Uint16 low = 0, high = 0;
};

// Called by SDL with the userdata set in AddPad. Returning 0 reports success.
int SDLCALL OnRumble(void* user, Uint16 low, Uint16 high)
{
    Rumble* r = static_cast<Rumble*>(user);
    ++r->calls;
    r->low = low;
    r->high = high;
    return 0;
}

class Input : public ::testing::Test {
protected:
    // Detaching from the last index first keeps the earlier recorded indices valid, since removing
    // a device renumbers the devices after it.
    std::vector<int> attached;  // device indices, last first when detaching
    std::vector<SDL_Joystick*> handles;
    Rumble rumble;

    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // These globals and the key state persist between tests, so each test starts from keyboard
        // mode with a 0.05 pad dead zone.
        gControllerMode = 0;
        gPadDeadZone = 0.05f;
        VEK_KeysReset();
    }
    void TearDown() override
    {
        // Input is shut down first, then the test's own handles are closed, then the virtual
        // devices removed, and only then the subsystems quit.
        ShutdownInput();
        gControllerMode = 0;
        for (SDL_Joystick* j : handles)
            SDL_JoystickClose(j);
        for (size_t i = attached.size(); i-- > 0;)
            SDL_JoystickDetachVirtual(attached[i]);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        VEK_KeysReset();
    }

    SDL_Joystick* Open(int index)
    {
        // The handle is recorded so TearDown closes it.
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        handles.push_back(j);
        return j;
    }
    SDL_Joystick* AddPad()
    {
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        // Declaring the game-controller type with every controller axis and button lets SDL
        // present the device as a pad.
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Test pad";
        d.userdata = &rumble;
        d.Rumble = OnRumble;
        int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        attached.push_back(index);
        SDL_Joystick* j = Open(index);
        // Set maps 0 to raw -32768, the bottom of the trigger range, so the pad starts with both
        // triggers released.
        Set(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
        Set(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        return j;
    }
    // A controller axis value; a trigger's 0..32767 spans its whole raw range.
    static void Set(SDL_Joystick* pad, SDL_GameControllerAxis axis, int value)
    {
        // Trigger values 0..32767 are stretched to the full raw range. For example, 16448 becomes
        // 16448 * 2 - 32768 = 128.
        if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
            value = value * 2 - 32768;
        SDL_JoystickSetVirtualAxis(pad, axis, (Sint16)(value > 32767 ? 32767 : value));
    }
    SDL_Joystick* AddStick(int buttons = 16)
    {
        // A flight stick with 6 axes and one hat is not a game controller, so it is counted as a
        // joystick, not a pad.
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 6, buttons, 1);
        EXPECT_GE(index, 0) << SDL_GetError();
        attached.push_back(index);
        return Open(index);
    }
    static void Key(int vk, bool down)
    {
        // The key goes through the event handler and is then copied to the snapshot, so the next
        // Action read sees it without a PollInput in between.
        VEK_KeysHandleKey(vk, down, true);
        VEK_KeysCopyHeldToSnapshot();
    }
    static float Action(int a) { return VEK_GetActionValue(gInputManager, a); }
};

TEST_F(Input, DeviceColumnsForEveryMix)
{
    struct Case {
        bool pad;
        int sticks;
        int columns;
        // Worked from the cases: with a pad, column 1 (the first joystick) is disabled, and column
        // 3 exists only once a second joystick is attached.
        uint8_t enabled[4];  // columns 0..3 (3 only when it exists)
        uint8_t present;
    } cases[] = {
        {false, 0, 3, {1, 0, 0}, 0},
        {false, 1, 3, {1, 1, 0}, 1},
        {false, 2, 4, {1, 1, 0, 1}, 1},
        {true, 0, 3, {1, 0, 1}, 1},
        {true, 1, 3, {1, 0, 1}, 1},
        {true, 2, 4, {1, 0, 1, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pad " << c.pad << ", joysticks " << c.sticks);
        if (c.pad)
            AddPad();
        for (int i = 0; i < c.sticks; ++i)
            AddStick();
        InitInputBindings();
        EXPECT_EQ(gPad != nullptr, c.pad);
        // With a pad and two sticks the count is 2, so the pad is not also counted as a joystick.
        EXPECT_EQ(gJoystickCount, c.sticks);  // the pad is not counted again
        ASSERT_EQ(gInputManager->columns, c.columns);
        for (int col = 0; col < c.columns; ++col)
            EXPECT_EQ(VEK_IsActionColumnEnabled(gInputManager, col), c.enabled[col]) << col;
        EXPECT_EQ(gControllerPresent, c.present);
        // Resetting by hand runs between cases. The vectors are cleared so the TearDown gtest runs
        // at the end does not close or detach these devices again.
        TearDown();
        attached.clear();
        handles.clear();
        SetUp();
    }
}

TEST_F(Input, SecondJoystickColumnReadsJoystickOne)
{
    AddPad();
    AddStick();
    SDL_Joystick* second = AddStick();
    InitInputBindings();
    ASSERT_EQ(gInputManager->columns, 4);
    // Button index 6 is joystick code 7, since codes count from 1.
    SDL_JoystickSetVirtualButton(second, 6, 1);
    VEK_PollJoysticks();
    // Column 3 has no default bindings.
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 0, 3), 0);
    EXPECT_FLOAT_EQ(Action(5), 0.0f);  // unbound: never answers
    VEK_SetActionBinding(gInputManager, 5, 3, 7);
    // Once bound in column 3, action 5 answers from the second stick while the pad and first stick
    // are idle.
    EXPECT_FLOAT_EQ(Action(5), 1.0f);
}

TEST_F(Input, DefaultBindingsAnswerOnEveryDevice)
{
    SDL_Joystick* stick = AddStick();
    InitInputBindings();
    // Keyboard: W drives collective up (0) and walking forward (23).
    Key(87, true);
    EXPECT_FLOAT_EQ(Action(0), 1.0f);
    EXPECT_FLOAT_EQ(Action(23), 1.0f);
    // W drives actions 0 and 23 only; action 1 stays at 0.
    EXPECT_FLOAT_EQ(Action(1), 0.0f);
    Key(87, false);
    Key(192, true);
    EXPECT_FLOAT_EQ(Action(14), 1.0f);
    Key(192, false);
    // Joystick: button 6 is action 8 and 21, the Z axis up (Analog 6) action 1.
    gControllerMode = 1;
    // Button index 5 is code 6, which the table binds to actions 8 and 21.
    SDL_JoystickSetVirtualButton(stick, 5, 1);
    // Axis codes run in pairs from 33: axis 2 is 37 for its low side and 38 for its high side.
    // Full positive deflection answers action 1 (bound to 38) but not action 0 (bound to 37).
    SDL_JoystickSetVirtualAxis(stick, 2, 32767);
    PollInput();
    EXPECT_FLOAT_EQ(Action(8), 1.0f);
    EXPECT_FLOAT_EQ(Action(21), 1.0f);
    EXPECT_FLOAT_EQ(Action(1), 1.0f);
    EXPECT_FLOAT_EQ(Action(0), 0.0f);
    // These are the keyboard column of the table in the next test.
    const int32_t expectKeys[] = {87, 83, 72, 65, 68, 38, 40, 37, 39, 82, 32, 69, 71, 112, 192, 113,
                                  115, 114, 9, 8, 116, 160, 32, 87, 83, 65, 68, 104, 101, 100, 102, 5};
    for (int a = 0; a < INPUT_ACTION_COUNT; ++a)
        EXPECT_EQ(VEK_GetActionBinding(gInputManager, a, 0), expectKeys[a]) << a;
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 31, 1), 16);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 30, 2), 0x200000);
    EXPECT_EQ(VEK_GetActionBinding(gInputManager, 13, 2), 0);
}

TEST_F(Input, DefaultBindingsOfEveryColumnFollowTheTable)
{
    // action: keyboard key, joystick input, pad input (0 = unbound)
    const int32_t table[INPUT_ACTION_COUNT][3] = {
        {87, 37, 2048},       {83, 38, 1024},       {72, 4, 32768},       {65, 33, 0x10000},
        {68, 34, 0x20000},    {38, 35, 0x40000},    {40, 36, 0x80000},    {37, 5, 256},
        {39, 6, 512},         {82, 8, 16},          {32, 2, 8192},        {69, 3, 16384},
        {71, 1, 2},           {112, 11, 0},         {192, 9, 64},         {113, 12, 4},
        {115, 13, 8},         {114, 14, 1},         {9, 10, 128},         {8, 7, 32},
        {116, 15, 0},         {160, 6, 512},        {32, 1, 4096},        {87, 35, 0x40000},
        {83, 36, 0x80000},    {65, 33, 0x10000},    {68, 34, 0x20000},    {104, 39, 0x400000},
        {101, 40, 0x800000},  {100, 41, 0x100000},  {102, 42, 0x200000},  {5, 16, 0},
    };
    InitInputBindings();
    for (int a = 0; a < INPUT_ACTION_COUNT; ++a)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(VEK_GetActionBinding(gInputManager, a, col), table[a][col]) << "action " << a << " column " << col;

    // A reset brings back the column of the chosen device only.
    for (int a = 0; a < INPUT_ACTION_COUNT; ++a)
        VEK_SetActionBinding(gInputManager, a, 0, 90);
    // SetUp left controller mode 0, so the keyboard column is the one restored.
    ResetActionBindings();
    for (int a = 0; a < INPUT_ACTION_COUNT; ++a)
        EXPECT_EQ(VEK_GetActionBinding(gInputManager, a, 0), table[a][0]) << "action " << a;
}

TEST_F(Input, PadValuesInXInputUnits)
{
    SDL_Joystick* pad = AddPad();
    InitInputBindings();
    ASSERT_NE(gPad, nullptr);
    // The pad's dead zone is quantised to a whole raw unit: 0.05 * 32767 = 1638.35 becomes 1638,
    // then 1638 / 32767.
    EXPECT_EQ(VEK_GetXInputPadDeadZone(gPad), (float)(int)(0.05f * 32767) / 32767.0f);

    struct Case {
        SDL_GameControllerAxis axis;
        int16_t value;
        int32_t code;
        float expect;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -1638, 0x10000, 1638 / 32767.0f},  // just at the dead zone
        {SDL_CONTROLLER_AXIS_LEFTX, -1637, 0x10000, 0.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, 0x20000, 1.0f},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, 0x40000, 1.0f},  // pushed up: positive y
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, 0x80000, 0.0f},
        {SDL_CONTROLLER_AXIS_LEFTY, 16384, 0x80000, 16384 / 32767.0f},
        {SDL_CONTROLLER_AXIS_RIGHTX, -32768, 0x100000, 1.0f},
        {SDL_CONTROLLER_AXIS_RIGHTY, 32767, 0x800000, 1.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, 0x800, 1.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16448, 0x400, 128 / 255.0f},
    };
    for (const Case& c : cases) {
        Set(pad, c.axis, c.value);
        EXPECT_FLOAT_EQ(VEK_GetXInputPadValue(gPad, c.code), c.expect) << std::hex << c.code << " " << std::dec
                                                                        << c.value;
        // Each axis is reset after its case so it cannot leak into the next one.
        Set(pad, c.axis, 0);
    }
    // 0x3 is not one input code, so it reads nothing.
    EXPECT_FLOAT_EQ(VEK_GetXInputPadValue(gPad, 0x3), 0.0f);

    // First input above a threshold: the trigger's code comes before A's.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    // 9830 gives raw 9830 * 2 - 32768 = -13108; the comment gives the resulting byte.
    Set(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 9830);  // byte 77, 0.302
    // At 0.5 the trigger's 0.302 is too low, so A (0x1000) is the first input found.
    EXPECT_EQ(VEK_GetXInputPadInputAbove(gPad, 0.5f), 0x1000);
    EXPECT_EQ(VEK_GetXInputPadInputAbove(gPad, 0.2f), 0x400);
    EXPECT_TRUE(VEK_IsXInputPadButtonDown(gPad, VEK_XINPUT_A));
    VEK_XInputState s = VEK_GetXInputPadState(gPad);
    // Only A is in the button word; the trigger does not set a button bit.
    EXPECT_EQ(s.Gamepad.wButtons, 0x1000);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    Set(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);

    // Button bits as XInput has them.
    struct Button {
        SDL_GameControllerButton button;
        int32_t code;
    } buttons[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, 0x1},     {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x8},
                   {SDL_CONTROLLER_BUTTON_START, 0x10},      {SDL_CONTROLLER_BUTTON_BACK, 0x20},
                   {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x80}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x100},
                   {SDL_CONTROLLER_BUTTON_Y, 0x8000}};
    for (const Button& b : buttons) {
        SDL_JoystickSetVirtualButton(pad, b.button, 1);
        // With a single button held, the first input is that button's bit.
        EXPECT_EQ(VEK_GetFirstXInputPadInput(gPad), b.code);
        SDL_JoystickSetVirtualButton(pad, b.button, 0);
    }

    // Stick readings: direction, deflection, magnitude past the fixed dead zone.
    float angle = -1, x = -1, y = -1;
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // Full right gives magnitude 1 and 90 degrees, so angles run clockwise from up.
    EXPECT_FLOAT_EQ(VEK_GetXInputPadLeftStick(gPad, &angle, &x, &y), 1.0f);
    EXPECT_NEAR(angle, 90.0f, 1e-3);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 7000);
    // A deflection of 7000 is within the stick's own dead zone, so the magnitude is 0, but x still
    // reports the raw deflection.
    EXPECT_FLOAT_EQ(VEK_GetXInputPadLeftStick(gPad, &angle, &x, &y), 0.0f);
    EXPECT_FLOAT_EQ(x, 7000 / 32767.0f);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 32767);  // pulled back: down
    VEK_GetXInputPadRightStick(gPad, &angle, &x, &y);
    EXPECT_NEAR(angle, 180.0f, 1e-3);
    // Raw +32767 on the right vertical axis reports y = -1, at 180 degrees.
    EXPECT_FLOAT_EQ(y, -1.0f);

    // 0.5 * 65535 truncates to 32767, and 2.0 is capped at 65535. Zero means success.
    EXPECT_EQ(VEK_SetXInputPadVibration(gPad, 0.5f, 2.0f), 0u);
    EXPECT_EQ(rumble.calls, 1);
    EXPECT_EQ(rumble.low, 32767);
    EXPECT_EQ(rumble.high, 65535);
    EXPECT_STREQ(VEK_GetXInputPadInputName(0x800), "XINPUT_ANALOG_RIGHT_TRIGGRER");
    EXPECT_STREQ(VEK_GetXInputPadInputName(0x3), "XINPUT_UNKNOWN");

    // A pad that goes away reads 0 everywhere.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickClose(pad);
    // The vectors are cleared so TearDown does not close or detach the pad a second time.
    handles.clear();
    SDL_JoystickDetachVirtual(attached.back());
    attached.clear();
    EXPECT_FLOAT_EQ(VEK_GetXInputPadValue(gPad, 0x2000), 0.0f);
    EXPECT_EQ(VEK_GetXInputPadInputAbove(gPad, 0.0f), 0);
    EXPECT_FALSE(VEK_IsXInputPadConnected(gPad));
    // Vibration on a disconnected pad returns a nonzero status.
    EXPECT_NE(VEK_SetXInputPadVibration(gPad, 1, 1), 0u);
}

TEST_F(Input, JoystickValuesDeadZoneAndHat)
{
    SDL_Joystick* stick = AddStick(12);
    InitInputBindings();
    ASSERT_EQ(gJoystickCount, 1);
    EXPECT_EQ(VEK_GetJoystickButtonCount(0), 12);
    EXPECT_EQ(VEK_GetJoystickAxisCount(0), 6);
    EXPECT_EQ(VEK_GetJoystickHatCount(0), 1);
    EXPECT_NE(VEK_GetJoystickName(0), nullptr);
    VEK_SetJoystickDeadZone(0, 3932 / 32767.0f + 1e-6f);
    ASSERT_NEAR(VEK_GetJoystickDeadZone(0), 3932 / 32767.0f, 1e-6);

    // Button index 11 is code 12, the last of the 12 buttons.
    SDL_JoystickSetVirtualButton(stick, 11, 1);
    VEK_PollJoysticks();
    EXPECT_FLOAT_EQ(VEK_GetJoystickInputValue(0, 12), 1.0f);
    // Button codes span 1 to 32. Every code other than the held one, including those past the
    // stick's 12 buttons, reads 0.
    for (int code = 13; code <= 32; ++code)
        EXPECT_FLOAT_EQ(VEK_GetJoystickInputValue(0, code), 0.0f) << code;
    SDL_JoystickSetVirtualButton(stick, 11, 0);

    // SDL's -32768..32767 is the position 0..65535 with its centre at 32767/32768.
    struct Case {
        int16_t sdl;
        float low, high;
    } cases[] = {{-32768, 1, 0}, {0, 0, 0}, {32767, 0, 1}, {-3933, 3932 / 32767.0f, 0}, {-3932, 0, 0}};
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualAxis(stick, 0, c.sdl);
        VEK_PollJoysticks();
        EXPECT_NEAR(VEK_GetJoystickInputValue(0, 33), c.low, 1e-6) << c.sdl;
        EXPECT_NEAR(VEK_GetJoystickInputValue(0, 34), c.high, 1e-6) << c.sdl;
    }
    // After the last case (-3932) the raw position is -3932 + 32768 = 28836.
    EXPECT_EQ(VEK_GetJoystickAxisRaw(0, 0), 28836);
    SDL_JoystickSetVirtualAxis(stick, 0, 0);

    struct Hat {
        Uint8 hat;
        float up, right, down, left;
    } hats[] = {{SDL_HAT_RIGHTUP, 1, 1, 0, 0}, {SDL_HAT_RIGHTDOWN, 0, 1, 1, 0}, {SDL_HAT_LEFT, 0, 0, 0, 1},
                {SDL_HAT_CENTERED, 0, 0, 0, 0}, {SDL_HAT_UP, 1, 0, 0, 0}};
    for (const Hat& h : hats) {
        SDL_JoystickSetVirtualHat(stick, 0, h.hat);
        VEK_PollJoysticks();
        // Hat directions use codes 57 to 60 for up, right, down and left. A diagonal sets two of
        // them.
        EXPECT_FLOAT_EQ(VEK_GetJoystickInputValue(0, 57), h.up) << (int)h.hat;
        EXPECT_FLOAT_EQ(VEK_GetJoystickInputValue(0, 58), h.right) << (int)h.hat;
        EXPECT_FLOAT_EQ(VEK_GetJoystickInputValue(0, 59), h.down) << (int)h.hat;
        EXPECT_FLOAT_EQ(VEK_GetJoystickInputValue(0, 60), h.left) << (int)h.hat;
    }
    // The last hat case holds up, so code 57 is the first input.
    EXPECT_EQ(VEK_GetFirstJoystickInput(0), 57);
    // The end of the code range and beyond read nothing.
    for (int code : {61, 62, 1000, -1})
        EXPECT_FLOAT_EQ(VEK_GetJoystickInputValue(0, code), 0.0f) << code;
    // Joystick 1 does not exist, so any code reads 0.
    EXPECT_FLOAT_EQ(VEK_GetJoystickInputValue(1, 57), 0.0f);
    EXPECT_EQ(VEK_GetJoystickInputName(61), nullptr);
    // Axis codes 33 to 56 are named "Analog n" with n = code - 32, giving 24 analog codes.
    EXPECT_STREQ(VEK_GetJoystickInputName(56), "Analog 24");
    // Dead zones are clamped to the range 0..1.
    VEK_SetJoystickDeadZone(0, 1.5f);
    EXPECT_FLOAT_EQ(VEK_GetJoystickDeadZone(0), 1.0f);
    VEK_SetJoystickDeadZone(0, -0.2f);
    EXPECT_FLOAT_EQ(VEK_GetJoystickDeadZone(0), 0.0f);

    // Bound at code 61, an action reads inside the value array and gets 0.
    VEK_SetActionBinding(gInputManager, 2, 1, 61);
    gControllerMode = 1;
    EXPECT_FLOAT_EQ(Action(2), 0.0f);
}

TEST_F(Input, JoysticksArePolledOnlyInControllerMode)
{
    SDL_Joystick* stick = AddStick();
    InitInputBindings();
    // Button index 3 is code 4, which the table binds to action 2 in the joystick column.
    SDL_JoystickSetVirtualButton(stick, 3, 1);  // "Button 4": action 2
    PollInput();
    // In mode 0, PollInput does not read joysticks, so the held button is not seen.
    EXPECT_FLOAT_EQ(Action(2), 0.0f);
    gControllerMode = 1;
    PollInput();
    EXPECT_FLOAT_EQ(Action(2), 1.0f);
    SDL_JoystickSetVirtualButton(stick, 3, 0);
    gControllerMode = 0;
    PollInput();
    EXPECT_FLOAT_EQ(Action(2), 1.0f);  // the last value read stays
    gControllerMode = 1;
    PollInput();
    EXPECT_FLOAT_EQ(Action(2), 0.0f);
}

TEST_F(Input, FirstColumnWithAValueWins)
{
    SDL_Joystick* pad = AddPad();
    InitInputBindings();
    // 22938 gives raw 13108, which the comment gives as byte 179. The right trigger is action 0's
    // pad binding.
    Set(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 22938);  // byte 179
    EXPECT_FLOAT_EQ(Action(0), 179 / 255.0f);
    Key(87, true);
    // Column 0 (the keyboard) is checked first, so W's 1.0 wins over the trigger.
    EXPECT_FLOAT_EQ(Action(0), 1.0f);
    VEK_EnableActionColumn(gInputManager, 0, 0);
    EXPECT_FLOAT_EQ(Action(0), 179 / 255.0f);
    VEK_EnableActionColumn(gInputManager, 2, 0);
    // With the pad column off as well, nothing answers. The joystick column is disabled because a
    // pad is present.
    EXPECT_FLOAT_EQ(Action(0), 0.0f);
}

TEST_F(Input, WheelAndOutOfRangeKeyBindings)
{
    InitInputBindings();
    VEK_SetActionBinding(gInputManager, 31, 0, VEK_KEY_WHEEL_DOWN);
    EXPECT_FLOAT_EQ(Action(31), 0.0f);
    // The pressed flag is set directly, as if the wheel had turned this frame.
    VEK_KEY_PRESSED[VEK_KEY_WHEEL_DOWN] = 1;  // the wheel turned this frame
    EXPECT_FLOAT_EQ(Action(31), 1.0f);
    PollInput();
    // PollInput clears the wheel's pressed flag, so it lasts one frame.
    EXPECT_FLOAT_EQ(Action(31), 0.0f);
    // Codes outside the key table read 0 and have no name.
    for (int32_t code : {258, 5000, -3}) {
        VEK_SetActionBinding(gInputManager, 31, 0, code);
        EXPECT_FLOAT_EQ(Action(31), 0.0f) << code;
        EXPECT_EQ(GetActionBindingName(31), nullptr) << code;
    }
}

TEST_F(Input, CaptureBindsIntoTheColumnOfTheControllerMode)
{
    struct Case {
        bool pad;
        bool stick;
        int mode;
        int column;  // -1: nothing is bound
    } cases[] = {
        {false, false, 0, 0}, {false, false, 1, -1}, {false, true, 1, 1}, {true, true, 1, 2}, {true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pad " << c.pad << " stick " << c.stick << " mode " << c.mode);
        SDL_Joystick* pad = c.pad ? AddPad() : nullptr;
        SDL_Joystick* stick = c.stick ? AddStick() : nullptr;
        InitInputBindings();
        gControllerMode = c.mode;
        int32_t expect = 0;
        if (c.mode == 0) {
            Key(75, true);  // K
            expect = 75;
        } else if (pad) {
            // 13107 gives raw -6554, about 0.4 of the trigger, which is below the capture
            // threshold.
            Set(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 13107);  // 0.4: not enough
            EXPECT_EQ(GetPressedInputForBinding(), 0);
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
            expect = 0x2000;
        } else if (stick) {
            SDL_JoystickSetVirtualButton(stick, 2, 1);
            // Joystick values are read only by a poll, while the pad path above needs none.
            PollInput();
            expect = 3;
        }
        const int32_t code = GetPressedInputForBinding();
        EXPECT_EQ(code, expect);
        EXPECT_EQ(GetAnyPressedInput() != 0, expect != 0);
        int32_t before[3];
        for (int col = 0; col < 3; ++col)
            before[col] = VEK_GetActionBinding(gInputManager, 9, col);
        // When nothing was captured, 99 is bound instead, so the test can show that no column
        // changed.
        BindAction(9, code ? code : 99);
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(VEK_GetActionBinding(gInputManager, 9, col), col == c.column ? (code ? code : 99) : before[col])
                << col;
        if (c.column < 0) {
            // With no device in controller mode, the action has no column and so no name.
            EXPECT_EQ(GetActionBindingName(9), nullptr);
        }

        // Reset puts back the defaults of the same column.
        ResetActionBindings();
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(VEK_GetActionBinding(gInputManager, 9, col), before[col]) << col;
        // K is released so the key is not held into the next case.
        Key(75, false);
        TearDown();
        attached.clear();
        handles.clear();
        SetUp();
    }
}

TEST_F(Input, DeadZoneGoesToThePadOrJoystickZero)
{
    AddStick();
    InitInputBindings();
    // With no pad, the dead zone goes to joystick 0.
    SetPadDeadZone(0.25f);
    EXPECT_NEAR(VEK_GetJoystickDeadZone(0), 0.25f, 1e-4);
    TearDown();
    attached.clear();
    handles.clear();
    SetUp();
    AddPad();
    // A dead zone set before InitInputBindings is applied to the pad when it is created.
    gPadDeadZone = 0.1f;
    InitInputBindings();
    EXPECT_NEAR(VEK_GetXInputPadDeadZone(gPad), 0.1f, 1e-4);
    SetPadDeadZone(0.3f);
    EXPECT_NEAR(VEK_GetXInputPadDeadZone(gPad), 0.3f, 1e-4);
}

TEST_F(Input, BindingNamesInBothLanguages)
{
    TempDir dir;
    // The localisation data is generated into the temporary directory. The working directory is
    // moved there so relative data paths resolve, and it is restored at the end.
    ASSERT_TRUE(contentgen::RunSteps(dir.path(), {"localization"}));
    const std::string old = fs::current_path().string();
    fs::current_path(dir.path());
    LoadLanguageList();
    struct Names {
        const char* key10;
        const char* key31;
        const char* pad0;
        const char* pad13;
    } names[] = {{"Space", "Mouse button 4", "Right trigger", "None"},
                 {"Leertaste", "Maustaste 4", "Rechter Trigger", "Keine"}};

    SDL_Joystick* stick = AddStick();
    (void)stick;
    // Language 0 gives the first column of names and language 1 the second.
    for (gLanguage = 0; gLanguage < 2; ++gLanguage) {
        LoadKeyNames(LocalizedPath("data/keyname.ini").c_str());
        ASSERT_TRUE(LoadPadInputNames(LocalizedPath("data/xb_input_name.ini").c_str()));
        InitInputBindings();
        gControllerMode = 0;
        EXPECT_STREQ(GetActionBindingName(10), names[gLanguage].key10);
        EXPECT_STREQ(GetActionBindingName(0), "W");
        EXPECT_STREQ(GetActionBindingName(31), names[gLanguage].key31);
        gControllerMode = 1;
        // Joystick inputs keep the engine's names in both languages: code 37 is "Analog 5".
        EXPECT_STREQ(GetActionBindingName(0), "Analog 5");  // joystick only: engine names
        // Input is shut down between passes so the next InitInputBindings starts fresh.
        ShutdownInput();
    }
    AddPad();
    for (gLanguage = 0; gLanguage < 2; ++gLanguage) {
        LoadPadInputNames(LocalizedPath("data/xb_input_name.ini").c_str());
        InitInputBindings();
        gControllerMode = 1;
        EXPECT_STREQ(GetActionBindingName(0), names[gLanguage].pad0);
        // Action 13 has no pad binding, so its name is the language's word for none. The unknown
        // code 0x3 gets the same word.
        EXPECT_STREQ(GetActionBindingName(13), names[gLanguage].pad13);  // unbound
        EXPECT_STREQ(GetPadInputName(0x3), names[gLanguage].pad13);
        ShutdownInput();
    }

    // A 25-character line shifts every later name by one slot; a missing
    // file leaves the names.
    std::string text = "None\n" + std::string(25, 'x') + "\nTwo\n";
    ASSERT_TRUE(WriteBytes(dir.file("names.ini"), text));
    LoadKeyNames("names.ini");
    // A slot holds 18 characters. The other 7 of the 25 spill into the next slot (18 + 7 = 25),
    // which pushes "Two" to slot 3.
    EXPECT_EQ(std::string(gKeyNames[1]), std::string(18, 'x'));
    EXPECT_EQ(std::string(gKeyNames[2]), std::string(7, 'x'));
    EXPECT_STREQ(gKeyNames[3], "Two");
    // Slot 4 keeps the German name loaded in the last pass above.
    EXPECT_STREQ(gKeyNames[4], "Mittlere Maus");  // past the end of the file: kept
    LoadKeyNames("missing.ini");
    // A missing file leaves the names from the previous load.
    EXPECT_STREQ(gKeyNames[3], "Two");
    FreePadInputNames();
    // gLanguage is put back to an index in range instead of 2, where the loop stopped.
    gLanguage = 1;
    fs::current_path(old);
}

}  // namespace
