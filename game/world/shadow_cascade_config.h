#pragma once
// The game's cascade settings; the frame renderer copies them into the
// cascade module before every render, the shadow-quality setting and the
// test panel change them.
#include <cstdint>

struct ShadowCascadeConfig {
    float strength;        // handed to the shaded draws while the cascades are drawn
    int32_t cascadeCount;  // 1..4
    int32_t mapSize;       // texels per side of each depth texture
    float farDistance;
    float nearDistance;
    float splitWeight;
    float bias;
    float casterMargin;
};

extern ShadowCascadeConfig gShadowCascadeConfig;

// Start-up, once the framebuffers exist: the cascades over the 25000 x 25000
// world up to height 2000, at the configured map size. Shutdown releases them.
void InitGameShadowCascades();
void ReleaseGameShadowCascades();
