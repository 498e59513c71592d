#pragma once
// Display gamma ramps of the game window. Where the display has no ramp (a
// bare X server, some compositors) the calls fail quietly.
#include <cstdint>

// value 0..1; each applies its ramp to all three channels and returns whether
// the display took it.
bool VEK_SetGammaBrightness(float value);
bool VEK_SetGamma(float value);
// The first red entry of the ramp saved when the window was created.
int32_t VEK_GetSavedGammaBase();

// The ramps the two setters apply, for one channel.
void VEK_BuildBrightnessRamp(float value, uint16_t ramp[256]);
void VEK_BuildGammaRamp(float value, uint16_t ramp[256]);

// Used by the window layer: save the display's ramp at creation, put it back
// when the window goes.
void VEK_SaveGammaRamp();
void VEK_RestoreGammaRamp();
