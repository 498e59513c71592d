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
    // How many of the farthest cascades (never the first) draw the thinner
    // forest, and how many may draw a half-size map where their texel is
    // coarser than a screen pixel anyway.
    int32_t thinnedCascades;
    int32_t smallCascades;
};

extern ShadowCascadeConfig gShadowCascadeConfig;

// Start-up, once the framebuffers exist: the cascades over the 25000 x 25000
// world up to height 2000, at the configured map size, re-extracting the view
// frustum for each cascade's light view. Shutdown releases them.
void InitGameShadowCascades();
void ReleaseGameShadowCascades();

// gFrustum from the current matrices; the cascades call it before drawing
// each cascade's casters so that they are culled against its light view.
void RefreshViewFrustum();

// The cascade module's parameters for one render: the settings, the view's
// aspect and field of view, and the camera's height term (its clearance x
// 1.25), which widens the shadowed area and evens out the splits as the
// camera climbs.
void SetShadowCascadeParameters(float aspect, float fieldOfView, float heightTerm);

// Shadow quality 0 switches the cascades off and frees them; 1 to 4 switch
// them on at a size, count, reach and split of the level; other levels change
// nothing.
void ApplyShadowQuality(int32_t level);

// Whether cascade draws its tree sheets as the thinner forest: one of the
// configured farthest, never the first.
bool CascadeDrawsHalfForest(int32_t cascade);

// Measuring aid: when on (and the profiler waits at its section points), the
// caster draws of each cascade get profiler rows of their own, "S c<i> <kind>: ".
// Off by default, so that the "shadows: " row keeps holding the whole pass.
extern bool gShadowCasterRows;
void ShadowCasterRow(int32_t cascade, const char* kind);
