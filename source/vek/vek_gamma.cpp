// Gamma ramps: brightness and gamma curves, and the display's own ramp saved
// at window creation and restored when the window goes.
#include "vek_gamma.h"

#include "vek_window.h"

#include <cmath>
#include <cstring>

uint16_t VEK_SAVED_GAMMA_RAMP[3][256];
static bool sGammaSaved;

// NaN counts as 0 so that no conversion below sees it.
static float Clamp01(float value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

void VEK_BuildBrightnessRamp(float value, uint16_t ramp[256])
{
    int k = (int)(Clamp01(value) * 255.0f);
    for (int i = 0; i < 256; ++i) {
        int entry = (k + 128) * i;
        ramp[i] = (uint16_t)(entry > 65535 ? 65535 : entry);
    }
}

void VEK_BuildGammaRamp(float value, uint16_t ramp[256])
{
    double exponent = 0.2270855 + (4.465243 - 0.2270855) * (1.0 - Clamp01(value));
    for (int i = 0; i < 256; ++i) {
        double entry = std::pow((i + 1) / 256.0, exponent) * 65535.0 + 0.5;
        if (entry < 0.0)
            entry = 0.0;
        if (entry > 65535.0)
            entry = 65535.0;
        ramp[i] = (uint16_t)entry;
    }
}

static bool ApplyRamp(const uint16_t ramp[256])
{
    if (!VEK_WIN_HWND)
        return false;
    return SDL_SetWindowGammaRamp(VEK_WIN_HWND, ramp, ramp, ramp) == 0;
}

bool VEK_SetGammaBrightness(float value)
{
    uint16_t ramp[256];
    VEK_BuildBrightnessRamp(value, ramp);
    return ApplyRamp(ramp);
}

bool VEK_SetGamma(float value)
{
    uint16_t ramp[256];
    VEK_BuildGammaRamp(value, ramp);
    return ApplyRamp(ramp);
}

int32_t VEK_GetSavedGammaBase() { return VEK_SAVED_GAMMA_RAMP[0][0]; }

void VEK_SaveGammaRamp()
{
    sGammaSaved = VEK_WIN_HWND &&
                  SDL_GetWindowGammaRamp(VEK_WIN_HWND, VEK_SAVED_GAMMA_RAMP[0], VEK_SAVED_GAMMA_RAMP[1],
                                         VEK_SAVED_GAMMA_RAMP[2]) == 0;
    if (!sGammaSaved)
        memset(VEK_SAVED_GAMMA_RAMP, 0, sizeof VEK_SAVED_GAMMA_RAMP);
}

void VEK_RestoreGammaRamp()
{
    // Only a ramp that was really read goes back: an all-zero ramp would black the screen out.
    if (sGammaSaved && VEK_WIN_HWND)
        SDL_SetWindowGammaRamp(VEK_WIN_HWND, VEK_SAVED_GAMMA_RAMP[0], VEK_SAVED_GAMMA_RAMP[1],
                               VEK_SAVED_GAMMA_RAMP[2]);
}
