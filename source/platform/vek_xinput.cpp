/*
 * Presents an SDL game controller through XInput's state record. The constructor opens the user-th
 * game controller and holds the game-controller subsystem only while it is open, and the
 * destructor gives both back. Every query goes through ReadState, which pumps SDL and rebuilds the
 * whole record into pad->state, zeroing it when the pad is gone, so the cached state is always the
 * last read. VEK_XInputValueFromState and VEK_XInputStickFromValues turn a record into 0..1 values
 * without touching the device, so they also work on saved or made-up states. Input codes are
 * single bits: wButtons is tested first, and the trigger codes and the higher stick-direction
 * codes fall through to the switch.
 */
#include "vek_xinput.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>

// Null for a null pad or for one whose constructor found no controller.
static SDL_GameController* Controller(VEK_XInputPad* pad)
{
    return pad ? (SDL_GameController*)pad->controller : nullptr;
}

VEK_XInputPad::VEK_XInputPad(uint32_t user) : userIndex(user)
{
    // Lets SDL keep delivering controller input while the window is unfocused, so reads do not
    // freeze in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return;
    // Refreshes SDL's device list before counting; only devices SDL recognises as game controllers
    // are counted, so a plain joystick at index 0 does not shift user 0.
    SDL_JoystickUpdate();
    uint32_t seen = 0;
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
        if (!SDL_IsGameController(i))
            continue;
        // seen is compared before it grows, so user 0 opens the first game controller.
        if (seen++ == user) {
            controller = SDL_GameControllerOpen(i);
            break;
        }
    }
    // The subsystem is kept only while a controller is open, which is the condition the destructor
    // uses to quit it, so every init is balanced.
    if (!controller)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

VEK_XInputPad::~VEK_XInputPad()
{
    if (controller) {
        SDL_GameControllerClose((SDL_GameController*)controller);
        controller = nullptr;
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

// One XInputGetState: false (and a zeroed state) when the pad is not there.
static bool ReadState(VEK_XInputPad* pad, VEK_XInputState& out)
{
    // Cleared first, so every false return leaves an all-zero record in out.
    out = VEK_XInputState{};
    SDL_GameController* c = Controller(pad);
    if (!c)
        return false;
    // Pulls fresh values from the device, because nothing here pumps SDL events.
    SDL_GameControllerUpdate();
    if (!SDL_GameControllerGetAttached(c))
        return false;
    static const struct {
        SDL_GameControllerButton button;
        uint16_t bit;
    } kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, VEK_XINPUT_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, VEK_XINPUT_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VEK_XINPUT_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VEK_XINPUT_DPAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, VEK_XINPUT_START},
        {SDL_CONTROLLER_BUTTON_BACK, VEK_XINPUT_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, VEK_XINPUT_LEFT_THUMB},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, VEK_XINPUT_RIGHT_THUMB},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, VEK_XINPUT_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, VEK_XINPUT_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, VEK_XINPUT_A},
        {SDL_CONTROLLER_BUTTON_B, VEK_XINPUT_B},
        {SDL_CONTROLLER_BUTTON_X, VEK_XINPUT_X},
        {SDL_CONTROLLER_BUTTON_Y, VEK_XINPUT_Y},
    };
    for (const auto& b : kButtons)
        if (SDL_GameControllerGetButton(c, b.button))
            out.Gamepad.wButtons |= b.bit;
    // SDL triggers run 0..32767 and are rounded to the nearest of 0..255: 16384 gives (4177920 +
    // 16383) / 32767 = 128, and 32767 gives 255.
    auto trigger = [&](SDL_GameControllerAxis axis) -> uint8_t {
        int v = SDL_GameControllerGetAxis(c, axis);
        if (v <= 0)
            return 0;
        return (uint8_t)((v * 255 + 16383) / 32767);
    };
    // XInput's y axes point up, SDL's down.
    auto flipped = [&](SDL_GameControllerAxis axis) -> int16_t {
        // SDL's -32768 would negate to 32768, outside int16_t, so it is held at 32767; +32767
        // becomes -32767.
        int v = -(int)SDL_GameControllerGetAxis(c, axis);
        return (int16_t)(v > 32767 ? 32767 : v);
    };
    out.Gamepad.bLeftTrigger = trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    out.Gamepad.bRightTrigger = trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    out.Gamepad.sThumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    out.Gamepad.sThumbLY = flipped(SDL_CONTROLLER_AXIS_LEFTY);
    out.Gamepad.sThumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    out.Gamepad.sThumbRY = flipped(SDL_CONTROLLER_AXIS_RIGHTY);
    // A single counter shared by every pad; it rises on each successful read whether or not
    // anything changed.
    static uint32_t packet = 0;
    out.dwPacketNumber = ++packet;
    return true;
}

bool VEK_IsXInputPadConnected(VEK_XInputPad* pad)
{
    if (!pad)
        return false;
    // Also refreshes pad->state.
    return ReadState(pad, pad->state);
}

VEK_XInputState VEK_GetXInputPadState(VEK_XInputPad* pad)
{
    if (!pad)
        return VEK_XInputState{};
    ReadState(pad, pad->state);
    return pad->state;
}

// Zero until the axis reaches -d; past that the raw deflection is not rescaled, so with d = 3932
// the value jumps from 0 to 3932 / 32767 = 0.12. The clamp catches -32768, whose magnitude is just
// over 32767.
static float Negative(int32_t s, int32_t d)
{
    if (s > -d)
        return 0.0f;
    float v = (float)std::abs(s) / 32767.0f;
    return v > 1.0f ? 1.0f : v;
}

// The positive half under the same rules: zero below d, then s / 32767.
static float Positive(int32_t s, int32_t d)
{
    if (s < d)
        return 0.0f;
    float v = (float)s / 32767.0f;
    return v > 1.0f ? 1.0f : v;
}

float VEK_XInputValueFromState(const VEK_XInputState& st, int32_t d, int32_t code)
{
    const VEK_XInputGamepad& g = st.Gamepad;
    // If any bit of code is set in wButtons the result is 1, so a code holding several button bits
    // reads as pressed when any one of them is down. ReadState never sets the two trigger bits,
    // and codes above 0xFFFF cannot match a 16-bit word, so these fall to the switch.
    if ((uint32_t)g.wButtons & (uint32_t)code)
        return 1.0f;
    switch ((uint32_t)code) {
    // Triggers take no dead zone; d applies only to the stick directions.
    case VEK_XINPUT_LEFT_TRIGGER: return g.bLeftTrigger / 255.0f;
    case VEK_XINPUT_RIGHT_TRIGGER: return g.bRightTrigger / 255.0f;
    case VEK_XINPUT_LEFT_AXIS_LEFT: return Negative(g.sThumbLX, d);
    case VEK_XINPUT_LEFT_AXIS_DOWN: return Negative(g.sThumbLY, d);
    case VEK_XINPUT_RIGHT_AXIS_LEFT: return Negative(g.sThumbRX, d);
    case VEK_XINPUT_RIGHT_AXIS_DOWN: return Negative(g.sThumbRY, d);
    case VEK_XINPUT_LEFT_AXIS_RIGHT: return Positive(g.sThumbLX, d);
    case VEK_XINPUT_LEFT_AXIS_UP: return Positive(g.sThumbLY, d);
    case VEK_XINPUT_RIGHT_AXIS_RIGHT: return Positive(g.sThumbRX, d);
    case VEK_XINPUT_RIGHT_AXIS_UP: return Positive(g.sThumbRY, d);
    // Covers an unpressed button and any unknown code.
    default: return 0.0f;
    }
}

float VEK_GetXInputPadValue(VEK_XInputPad* pad, int32_t code)
{
    if (!pad)
        return 0.0f;
    ReadState(pad, pad->state);
    // pad->deadZone, set by VEK_SetXInputPadDeadZone, is the d used for the stick directions here;
    // the stick functions below use their fixed dead zones instead.
    return VEK_XInputValueFromState(pad->state, pad->deadZone, code);
}

int32_t VEK_GetXInputPadInputAbove(VEK_XInputPad* pad, float threshold)
{
    if (!pad)
        return 0;
    // Values never exceed 1, so a threshold of 1 finds nothing.
    float t = threshold <= 0.0f ? 0.0f : (threshold >= 1.0f ? 1.0f : threshold);
    ReadState(pad, pad->state);
    // Codes are tried from the lowest bit up, so when several inputs qualify the lowest code wins;
    // for example, D-pad up is reported before A.
    for (int bit = 0; bit < 24; ++bit) {
        int32_t code = 1 << bit;
        if (VEK_XInputValueFromState(pad->state, pad->deadZone, code) > t)
            return code;
    }
    return 0;
}

// Anything strictly above 0 counts: a pressed button, any nonzero trigger, or a stick direction
// past the pad's dead zone.
int32_t VEK_GetFirstXInputPadInput(VEK_XInputPad* pad) { return VEK_GetXInputPadInputAbove(pad, 0.0f); }

float VEK_XInputStickFromValues(int32_t sx, int32_t sy, int32_t deadZone, float* angle, float* x, float* y)
{
    const float fx = (float)sx, fy = (float)sy;
    // The division turns radians into degrees, and the result is measured clockwise from straight
    // up, 0 to 360. Up (0, 32767) gives |180 - 180| = 0, right 90, down 180, left |-90 - 180| =
    // 270, and a stick at rest reads 0.
    if (angle)
        *angle = std::fabs((float)(std::atan2((double)fx, (double)-fy) / 0.01745329238474369) - 180.0f);
    auto clamp1 = [](float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); };
    // Angle, x and y are written even inside the dead zone; -32768 clamps to -1.
    if (x)
        *x = clamp1(fx / 32767.0f);
    if (y)
        *y = clamp1(fy / 32767.0f);
    float m = std::sqrt(fx * fx + fy * fy);
    // A radial dead zone on the combined deflection, with the rest stretched to 0..1: with 7849, a
    // magnitude of 20308 gives 12459 / 24918 = 0.5. Diagonals can exceed 32767 and are capped
    // first.
    if (m < (float)deadZone)
        return 0.0f;
    if (m > 32767.0f)
        m = 32767.0f;
    return (m - (float)deadZone) / (32767.0f - (float)deadZone);
}

float VEK_GetXInputPadLeftStick(VEK_XInputPad* pad, float* angle, float* x, float* y)
{
    if (!pad)
        return 0.0f;
    ReadState(pad, pad->state);
    // Uses the fixed stick dead zone, not pad->deadZone.
    return VEK_XInputStickFromValues(pad->state.Gamepad.sThumbLX, pad->state.Gamepad.sThumbLY,
                                     VEK_XINPUT_LEFT_STICK_DEAD_ZONE, angle, x, y);
}

float VEK_GetXInputPadRightStick(VEK_XInputPad* pad, float* angle, float* x, float* y)
{
    if (!pad)
        return 0.0f;
    ReadState(pad, pad->state);
    return VEK_XInputStickFromValues(pad->state.Gamepad.sThumbRX, pad->state.Gamepad.sThumbRY,
                                     VEK_XINPUT_RIGHT_STICK_DEAD_ZONE, angle, x, y);
}

float VEK_GetXInputPadLeftTrigger(VEK_XInputPad* pad)
{
    if (!pad)
        return 0.0f;
    ReadState(pad, pad->state);
    // The raw byte scaled, with no dead zone.
    return pad->state.Gamepad.bLeftTrigger / 255.0f;
}

float VEK_GetXInputPadRightTrigger(VEK_XInputPad* pad)
{
    if (!pad)
        return 0.0f;
    ReadState(pad, pad->state);
    return pad->state.Gamepad.bRightTrigger / 255.0f;
}

bool VEK_IsXInputPadButtonDown(VEK_XInputPad* pad, uint32_t mask)
{
    if (!pad)
        return false;
    ReadState(pad, pad->state);
    // True when any bit of mask is down; only the 16 button bits can be.
    return (pad->state.Gamepad.wButtons & mask) != 0;
}

uint32_t VEK_SetXInputPadVibration(VEK_XInputPad* pad, float left, float right)
{
    SDL_GameController* c = Controller(pad);
    // Only the attached check is made; the state record is neither read nor changed.
    if (!c || !SDL_GameControllerGetAttached(c))
        return VEK_XINPUT_ERROR_NOT_CONNECTED;
    auto speed = [](float v) -> uint16_t {
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return (uint16_t)(v * 65535.0f);
    };
    // XInput motors run until told otherwise; SDL's rumble needs a duration,
    // so the longest one stands in for "until changed".
    if (SDL_GameControllerRumble(c, speed(left), speed(right), 0xFFFFFFFFu) != 0)
        return 1;  // the device has no motors
    return 0;
}

void VEK_SetXInputPadDeadZone(VEK_XInputPad* pad, float fraction)
{
    // The fraction is truncated and not clamped: 0.12 gives 3932, the default, which
    // VEK_GetXInputPadDeadZone reports back as 3932 / 32767, about 0.12.
    if (pad)
        pad->deadZone = (int32_t)(fraction * 32767.0f);
}

float VEK_GetXInputPadDeadZone(VEK_XInputPad* pad)
{
    return pad ? (float)pad->deadZone / 32767.0f : 0.0f;
}

const char* VEK_GetXInputPadInputName(int32_t code)
{
    // Names exist only for single-bit codes, and a combination of bits gets XINPUT_UNKNOWN. The
    // strings are literals and must not be freed.
    switch ((uint32_t)code) {
    case VEK_XINPUT_DPAD_UP: return "XINPUT_UP";
    case VEK_XINPUT_DPAD_DOWN: return "XINPUT_DOWN";
    case VEK_XINPUT_DPAD_LEFT: return "XINPUT_LEFT";
    case VEK_XINPUT_DPAD_RIGHT: return "XINPUT_RIGHT";
    case VEK_XINPUT_START: return "XINPUT_START";
    case VEK_XINPUT_BACK: return "XINPUT_BACK";
    case VEK_XINPUT_LEFT_THUMB: return "XINPUT_LEFT_STICK";
    case VEK_XINPUT_RIGHT_THUMB: return "XINPUT_RIGHT_STICK";
    case VEK_XINPUT_LEFT_SHOULDER: return "XINPUT_LEFT_BUMPER";
    case VEK_XINPUT_RIGHT_SHOULDER: return "XINPUT_RIGHT_BUMPER";
    case VEK_XINPUT_LEFT_TRIGGER: return "XINPUT_ANALOG_LEFT_TRIGGRER";
    case VEK_XINPUT_RIGHT_TRIGGER: return "XINPUT_ANALOG_RIGHT_TRIGGRER";
    case VEK_XINPUT_A: return "XINPUT_A";
    case VEK_XINPUT_B: return "XINPUT_B";
    case VEK_XINPUT_X: return "XINPUT_X";
    case VEK_XINPUT_Y: return "XINPUT_Y";
    case VEK_XINPUT_LEFT_AXIS_LEFT: return "XINPUT_ANALOG_LEFT_AXIS_LEFT";
    case VEK_XINPUT_LEFT_AXIS_RIGHT: return "XINPUT_ANALOG_LEFT_AXIS_RIGHT";
    case VEK_XINPUT_LEFT_AXIS_UP: return "XINPUT_ANALOG_LEFT_AXIS_UP";
    case VEK_XINPUT_LEFT_AXIS_DOWN: return "XINPUT_ANALOG_LEFT_AXIS_DOWN";
    case VEK_XINPUT_RIGHT_AXIS_LEFT: return "XINPUT_ANALOG_RIGHT_AXIS_LEFT";
    case VEK_XINPUT_RIGHT_AXIS_RIGHT: return "XINPUT_ANALOG_RIGHT_AXIS_RIGHT";
    case VEK_XINPUT_RIGHT_AXIS_UP: return "XINPUT_ANALOG_RIGHT_AXIS_UP";
    case VEK_XINPUT_RIGHT_AXIS_DOWN: return "XINPUT_ANALOG_RIGHT_AXIS_DOWN";
    default: return "XINPUT_UNKNOWN";
    }
}
