#pragma once
// Deferred point lights: the targets, framebuffer and the four programs that
// the shader bank builds and releases with itself. The light table and the
// three per-frame passes come with the renderer.
#include <cstdint>

extern int32_t gDeferredWidth;   // 768: 0.75 x the built-in 1024 x 768
extern int32_t gDeferredHeight;  // 576
extern uint32_t gDeferredNormalTexture;
extern uint32_t gLightAccumTexture;
extern uint32_t gDeferredFramebuffer;
extern uint32_t gDeferredDepthRenderbuffer;

extern uint32_t gNormalProgram;
extern uint32_t gBuildingnormalProgram;
extern uint32_t gTerrainnormalProgram;
extern uint32_t gDeferredLightPointProgram;

extern int32_t gBuildingnormalLocModelview;
extern int32_t gTerrainnormalLocTexscale;
extern int32_t gDeferredLightPointLocLcolor;
extern int32_t gDeferredLightPointLocPower;
extern int32_t gDeferredLightPointLocPos;
extern int32_t gDeferredLightPointLocProjectionBiasInverse;

// Called last by LoadAllShaders and FreeAllShaders.
void InitDeferredLighting();
void ReleaseDeferredLighting();
