/*
 * Finds the SDL joysticks that are not game controllers, opens each into a device record and turns
 * its buttons, axes and first hat into a value array read by input code. VEK_InitJoysticks must
 * run first: it clears any earlier state, enumerates into sDeviceIds, allocates count + 1 records
 * and opens each one. VEK_PollJoysticks then refreshes SDL and reads every opened device through
 * VEK_ComputeJoystickValues. Every getter checks VEK_IsJoystickMissing first, so a bad index or an
 * unopened device reads as zero or null.
 */
#include "vek_joystick.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <new>

const char* const VEK_JOYSTICK_INPUT_NAMES[VEK_JOYSTICK_CODE_COUNT] = {
    "?",
    "Button 1", "Button 2", "Button 3", "Button 4", "Button 5", "Button 6", "Button 7", "Button 8",
    "Button 9", "Button 10", "Button 11", "Button 12", "Button 13", "Button 14", "Button 15", "Button 16",
    "Button 17", "Button 18", "Button 19", "Button 20", "Button 21", "Button 22", "Button 23", "Button 24",
    "Button 25", "Button 26", "Button 27", "Button 28", "Button 29", "Button 30", "Button 31", "Button 32",
    "Analog 1", "Analog 2", "Analog 3", "Analog 4", "Analog 5", "Analog 6", "Analog 7", "Analog 8",
    "Analog 9", "Analog 10", "Analog 11", "Analog 12", "Analog 13", "Analog 14", "Analog 15", "Analog 16",
    "Analog 17", "Analog 18", "Analog 19", "Analog 20", "Analog 21", "Analog 22", "Analog 23", "Analog 24",
    "Hat Up", "Hat Right", "Hat Down", "Hat Left",
    nullptr,
};

// Devices found by the last VEK_InitJoysticks; it bounds every index check.
static int16_t sJoystickCount = 0;
static int32_t sDeviceIds[VEK_MAX_JOYSTICKS];  // SDL device indices of the found devices, compacted
// Set per device when VEK_OpenJoystick succeeded; polling and the getters skip devices whose flag
// is 0.
static uint8_t sOpened[VEK_MAX_JOYSTICKS];
static VEK_JoystickDevice* sDevices = nullptr;  // count + 1 records
static bool sSdlStarted = false;

static bool StartSdlJoysticks()
{
    // Repeated starts cost nothing; shutdown clears the flag so the next init starts the subsystem
    // again.
    if (sSdlStarted)
        return true;
    // Joysticks are read whether or not the window has focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    sSdlStarted = true;
    return true;
}

int32_t VEK_EnumerateJoysticks()
{
    if (!StartSdlJoysticks())
        return 0;
    SDL_JoystickUpdate();
    int n = SDL_NumJoysticks();
    int found = 0;
    // Entries are compacted and capped at VEK_MAX_JOYSTICKS; for example, SDL indices 0 (a
    // controller), 1 and 2 give sDeviceIds {1, 2} and a result of 2.
    for (int i = 0; i < n && found < VEK_MAX_JOYSTICKS; ++i) {
        // A game controller is the pad; it is not listed again as a joystick.
        if (SDL_IsGameController(i))
            continue;
        sDeviceIds[found++] = i;
    }
    return found;
}

int32_t VEK_InitJoysticks()
{
    // Shutting down first frees records from any earlier init, so a second call rescans the
    // devices.
    VEK_ShutdownJoysticks();
    int32_t count = VEK_EnumerateJoysticks();
    sJoystickCount = (int16_t)count;
    // On a failed allocation the count is reset to 0, so every getter treats every index as
    // missing.
    sDevices = new (std::nothrow) VEK_JoystickDevice[count + 1];
    if (!sDevices) {
        sJoystickCount = 0;
        return 0;
    }
    for (int32_t i = 0; i < count; ++i)
        sOpened[i] = VEK_OpenJoystick(i) ? 1 : 0;
    return sJoystickCount;
}

bool VEK_OpenJoystick(int32_t index)
{
    if (!sDevices || index < 0 || index >= sJoystickCount)
        return false;
    SDL_Joystick* joystick = SDL_JoystickOpen(sDeviceIds[index]);
    if (!joystick)
        return false;
    VEK_JoystickDevice& d = sDevices[index];
    d.index = (uint8_t)index;
    d.device = joystick;
    d.axisCount = SDL_JoystickNumAxes(joystick);
    // Counts are clamped to the codes the value array has room for: at most 6 axes and 32 buttons,
    // and only one hat is read.
    if (d.axisCount > VEK_JOYSTICK_MAX_AXES)
        d.axisCount = VEK_JOYSTICK_MAX_AXES;
    if (d.axisCount < 0)
        d.axisCount = 0;
    d.hatCount = SDL_JoystickNumHats(joystick) > 0 ? 1 : 0;
    d.buttonCount = SDL_JoystickNumButtons(joystick);
    if (d.buttonCount > VEK_JOYSTICK_MAX_BUTTONS)
        d.buttonCount = VEK_JOYSTICK_MAX_BUTTONS;
    if (d.buttonCount < 0)
        d.buttonCount = 0;
    // The arrays start zeroed, so values read 0 until the first poll.
    d.axisPositions = new uint16_t[d.axisCount + 1]();
    d.hatStates = new uint8_t[d.hatCount + 1]();
    d.values = new float[VEK_JOYSTICK_VALUE_COUNT]();
    d.deadZone = VEK_JOYSTICK_DEFAULT_DEAD_ZONE;
    return true;
}

// Returns hundredths of a degree clockwise from up; any bit pattern other than the eight
// directions, centred included, gives VEK_POV_CENTERED.
int32_t VEK_HatToPov(uint8_t hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return VEK_POV_CENTERED;
    }
}

static float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

void VEK_ComputeJoystickValues(VEK_JoystickDevice* d, uint32_t buttons, int32_t pov)
{
    if (!d || !d->values)
        return;
    // Code n (1..32) holds bit n - 1 of the mask; code 0 is never written and stays 0.
    for (int32_t n = 1; n <= d->buttonCount && n <= VEK_JOYSTICK_MAX_BUTTONS; ++n)
        d->values[n] = (buttons & (1u << (n - 1))) ? 1.0f : 0.0f;
    const int32_t dz = d->deadZone;
    // Axis k feeds two codes, its low side at 33 + 2k and its high side at 34 + 2k. Each is 0
    // inside the dead zone, otherwise the distance from the centre as a fraction of 32767. With dz
    // 3932, position 30000 gives 0 on both sides, position 0 gives a low side of 1, and 49151
    // gives a high side of about 0.5.
    for (int32_t k = 0; k < d->axisCount && k < VEK_JOYSTICK_MAX_AXES; ++k) {
        const float p = (float)d->axisPositions[k];
        float low = 0.0f, high = 0.0f;
        if (d->axisPositions[k] <= 32767 - dz)
            low = Clamp01(1.0f - p / 32767.0f);
        if ((int32_t)d->axisPositions[k] >= 32767 + dz)
            high = Clamp01(p / 32767.0f - 1.0f);
        d->values[VEK_JOYSTICK_FIRST_AXIS_CODE + 2 * k] = low;
        d->values[VEK_JOYSTICK_FIRST_AXIS_CODE + 2 * k + 1] = high;
    }
    if (d->hatCount > 0) {
        float up = 0, right = 0, down = 0, left = 0;
        // Diagonals light two directions: 4500 gives up and right, 31500 gives up and left, while
        // 0 gives only up because right needs pov above 0.
        if (pov != VEK_POV_CENTERED) {
            up = (pov < 9000 || pov > 27000) ? 1.0f : 0.0f;
            right = (pov > 0 && pov < 18000) ? 1.0f : 0.0f;
            down = (pov > 9000 && pov < 27000) ? 1.0f : 0.0f;
            left = (pov > 18000) ? 1.0f : 0.0f;
        }
        d->values[VEK_JOYSTICK_HAT_UP] = up;
        d->values[VEK_JOYSTICK_HAT_RIGHT] = right;
        d->values[VEK_JOYSTICK_HAT_DOWN] = down;
        d->values[VEK_JOYSTICK_HAT_LEFT] = left;
    }
}

void VEK_ReadJoystickDevice(VEK_JoystickDevice* d)
{
    if (!d || !d->device || !d->values)
        return;
    SDL_Joystick* joystick = (SDL_Joystick*)d->device;
    // A device that stopped answering keeps its last values.
    if (!SDL_JoystickGetAttached(joystick))
        return;
    uint32_t buttons = 0;
    for (int32_t n = 0; n < d->buttonCount; ++n)
        if (SDL_JoystickGetButton(joystick, n))
            buttons |= 1u << n;
    for (int32_t k = 0; k < d->axisCount; ++k)
        d->axisPositions[k] = (uint16_t)(SDL_JoystickGetAxis(joystick, k) + 32768);
    int32_t pov = VEK_POV_CENTERED;
    if (d->hatCount > 0) {
        uint8_t hat = SDL_JoystickGetHat(joystick, 0);
        d->hatStates[0] = hat;
        pov = VEK_HatToPov(hat);
    }
    VEK_ComputeJoystickValues(d, buttons, pov);
}

void VEK_PollJoysticks()
{
    if (!sDevices)
        return;
    // The reads below query SDL's stored state, so it is refreshed once per poll before them.
    SDL_JoystickUpdate();
    for (int32_t i = 0; i < sJoystickCount; ++i)
        if (sOpened[i])
            VEK_ReadJoystickDevice(&sDevices[i]);
}

bool VEK_IsJoystickMissing(int32_t index)
{
    // The range test comes before sOpened is indexed, so an out-of-range index never reaches the
    // array.
    return index < 0 || index >= sJoystickCount || !sDevices || !sOpened[index];
}

float VEK_GetJoystickInputValue(int32_t index, int32_t code)
{
    // Code 61 is a valid name slot but carries no value.
    if (VEK_IsJoystickMissing(index) || code < 0 || code >= VEK_JOYSTICK_VALUE_COUNT)
        return 0.0f;
    return sDevices[index].values[code];
}

int32_t VEK_GetJoystickInputAbove(int32_t index, float threshold)
{
    if (VEK_IsJoystickMissing(index))
        return 0;
    float t = threshold <= 0.0f ? 0.0f : (threshold > 1.0f ? 1.0f : threshold);
    // Codes are scanned in order, so a button wins over an axis and an axis over the hat. The
    // result 0 means nothing passed, because code 0 always stays 0.
    for (int32_t code = 0; code < VEK_JOYSTICK_VALUE_COUNT; ++code)
        if (sDevices[index].values[code] > t)
            return code;
    return 0;
}

int32_t VEK_GetFirstJoystickInput(int32_t index) { return VEK_GetJoystickInputAbove(index, 0.0f); }

const char* VEK_GetJoystickInputName(int32_t code)
{
    if (code < 0 || code >= VEK_JOYSTICK_CODE_COUNT)
        return nullptr;
    return VEK_JOYSTICK_INPUT_NAMES[code];
}

void VEK_SetJoystickDeadZone(int32_t index, float fraction)
{
    if (VEK_IsJoystickMissing(index))
        return;
    float f = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    // Converts the fraction to raw position units; 0.12 gives (int)3932.04, which is 3932, the
    // default.
    sDevices[index].deadZone = (int32_t)(f * 32767.0f);
}

float VEK_GetJoystickDeadZone(int32_t index)
{
    if (VEK_IsJoystickMissing(index))
        return 0.0f;
    return (float)sDevices[index].deadZone / 32767.0f;
}

const char* VEK_GetJoystickName(int32_t index)
{
    if (VEK_IsJoystickMissing(index))
        return nullptr;
    return SDL_JoystickName((SDL_Joystick*)sDevices[index].device);
}

int32_t VEK_GetJoystickAxisRaw(int32_t index, int32_t axis)
{
    if (VEK_IsJoystickMissing(index) || axis < 0 || axis >= sDevices[index].axisCount)
        return 0;
    return sDevices[index].axisPositions[axis];
}

int32_t VEK_GetJoystickButtonCount(int32_t index)
{
    return VEK_IsJoystickMissing(index) ? 0 : sDevices[index].buttonCount;
}

int32_t VEK_GetJoystickAxisCount(int32_t index)
{
    return VEK_IsJoystickMissing(index) ? 0 : sDevices[index].axisCount;
}

int32_t VEK_GetJoystickHatCount(int32_t index)
{
    return VEK_IsJoystickMissing(index) ? 0 : sDevices[index].hatCount;
}

void VEK_ShutdownJoysticks()
{
    if (sDevices) {
        // The loop runs to sJoystickCount inclusive to cover the spare record; fields it never
        // filled are null, so deleting them does nothing.
        for (int32_t i = 0; i <= sJoystickCount; ++i) {
            VEK_JoystickDevice& d = sDevices[i];
            delete[] d.axisPositions;
            delete[] d.hatStates;
            delete[] d.balls;
            delete[] d.values;
            if (d.device)
                SDL_JoystickClose((SDL_Joystick*)d.device);
        }
        delete[] sDevices;
        sDevices = nullptr;
    }
    sJoystickCount = 0;
    // With every flag cleared, each index reads as missing until the next init.
    memset(sOpened, 0, sizeof sOpened);
    if (sSdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        sSdlStarted = false;
    }
}
