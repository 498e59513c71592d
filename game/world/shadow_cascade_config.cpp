/*
 * Holds the game's shadow cascade settings and passes them to the VEK cascade functions.
 * InitGameShadowCascades sets up the cascades and registers RefreshViewFrustum as the frustum
 * callback. SetShadowCascadeParameters copies the shared config into the VEK globals, so changes
 * made by ApplyShadowQuality reach them only at its next call. ShadowCasterRow adds per-cascade
 * profiler rows only while gShadowCasterRows is set.
 */
#include "shadow_cascade_config.h"

#include "profiler.h"
#include "screen_size.h"
#include "vek_glutil.h"
#include "vek_shadow_cascades.h"
#include "world_render_state.h"

#include <cstdio>

ShadowCascadeConfig gShadowCascadeConfig = {0.4f, 4, 1024, 350.0f, 0.1f, 0.875f, 0.000475f, 300.0f, 1, 1};
bool gShadowCasterRows = false;

void ShadowCasterRow(int32_t cascade, const char* kind)
{
    if (!gShadowCasterRows)
        return;
    char name[64];
    // Names longer than 63 characters are cut off by snprintf.
    snprintf(name, sizeof name, "S c%d %s: ", (int)cascade, kind);
    ProfileDetail(name);
}

void InitGameShadowCascades()
{
    VEK_InitShadowCascades(25000.0f, 2000.0f, 25000.0f, gShadowCascadeConfig.mapSize);
    VEK_SetShadowFrustumCallback(RefreshViewFrustum);
}

void ReleaseGameShadowCascades()
{
    VEK_DeleteShadowCascadeTextures();
    VEK_DeleteShadowCascadeFramebuffer();
}

void RefreshViewFrustum()
{
    VEK_ExtractFrustum(&gFrustum);
}

void SetShadowCascadeParameters(float aspect, float fieldOfView, float heightTerm)
{
    const ShadowCascadeConfig& c = gShadowCascadeConfig;
    VEK_SHADOW_ASPECT = aspect;
    VEK_SHADOW_FOV = fieldOfView;
    // Example: farDistance 350 and heightTerm 100 give an area of 800 and a split weight of 0.875
    // - 0.15 = 0.725.
    VEK_SHADOW_AREA_SIZE = 2.0f * c.farDistance + heightTerm;
    VEK_SHADOW_SPLIT_WEIGHT = c.splitWeight - 0.0015f * heightTerm;
    VEK_SHADOW_NEAR = c.nearDistance;
    VEK_SHADOW_TEXTURE_SIZE = c.mapSize;
    VEK_SHADOW_CASCADE_COUNT = c.cascadeCount;
    VEK_SHADOW_BIAS = c.bias;
    VEK_SHADOW_CASTER_MARGIN = c.casterMargin;
    VEK_SHADOW_SMALL_CASCADES = c.smallCascades;
    VEK_SHADOW_SCREEN_ROWS = (float)gScreenHeight;
}

void ApplyShadowQuality(int32_t level)
{
    struct Quality {
        int32_t mapSize, count;
        float farDistance, splitWeight;
    };
    static const Quality kLevels[5] = {
        {0, 0, 0.0f, 0.0f}, {2048, 3, 300.0f, 0.85f}, {2048, 4, 350.0f, 0.875f},
        {4096, 3, 400.0f, 0.9f}, {4096, 4, 500.0f, 0.95f}};
    // Level 0 turns shadows off and frees their textures and framebuffer.
    if (level == 0) {
        gShadowsEnabled = 0;
        VEK_DeleteShadowCascadeTextures();
        VEK_DeleteShadowCascadeFramebuffer();
        return;
    }
    // Any other level outside 1..4 changes nothing.
    if (level < 1 || level > 4)
        return;
    // The framebuffer is created only when shadows were off, so repeated calls do not create it
    // again.
    if (!gShadowsEnabled)
        VEK_CreateShadowCascadeFramebuffer();
    gShadowsEnabled = 1;
    const Quality& q = kLevels[level];
    gShadowCascadeConfig.mapSize = q.mapSize;
    gShadowCascadeConfig.cascadeCount = q.count;
    gShadowCascadeConfig.farDistance = q.farDistance;
    gShadowCascadeConfig.splitWeight = q.splitWeight;
    VEK_ResizeShadowCascades(q.mapSize);
}

bool CascadeDrawsHalfForest(int32_t cascade)
{
    const int32_t count = gShadowCascadeConfig.cascadeCount;
    // Example: with 4 cascades and 1 thinned, only cascade 3 qualifies; cascade 0 never does.
    return cascade > 0 && cascade < count && cascade >= count - gShadowCascadeConfig.thinnedCascades;
}
