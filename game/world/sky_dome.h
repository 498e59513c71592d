#pragma once
// The sky: a sphere drawn around the eye before the rest of a view, with no
// depth, so everything drawn afterwards covers it.
#include <cstdint>

#include "vek_model.h"

extern VEK_Ms3d_model gSkyModel;  // "models/sky/sphere.ms3d"
extern uint32_t gSkyTextures[4];  // "gfx/sky/sky1.dds" .. "gfx/sky/sky4.dds"

// The day-time shade of the sky: gDarkness (0 at noon .. 0.78 at night).
// The sky program's contrast is 0.9 - gSkyShade, so the dome flattens towards
// night as the rest of the scene darkens.
extern float gSkyShade;
// Called by the day-time lighting each time it has written gDarkness.
void UpdateSkyShade();

// The clear and overcast skies' larger side in texels, 0 when they are not
// both loaded or an anisotropic filter reads them (set by LoadSkyAssets).
extern int32_t gSkyTexels;
// Whether every pixel of the dome magnifies skies of that many texels in the
// view (GL's projection matrix and viewport as glGet gives them): the filter
// then reads their top level alone. False for a view that is not a
// perspective one, or without texels.
bool SkyMagnifiedInView(const float projection[16], const int32_t viewport[4], int32_t texels);

// Loads the sphere and the four sky textures; false when the sphere is missing.
bool LoadSkyAssets();
void FreeSkyAssets();

// The sky centred at (x, y, z); the reflection passes pass the camera
// mirrored in the water plane (y negated).
void DrawSkyDome(float x, float y, float z);
