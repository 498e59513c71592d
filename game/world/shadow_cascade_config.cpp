#include "shadow_cascade_config.h"

#include "vek_shadow_cascades.h"

ShadowCascadeConfig gShadowCascadeConfig = {0.4f, 4, 1024, 350.0f, 0.1f, 0.875f, 0.000475f, 300.0f};

void InitGameShadowCascades()
{
    VEK_InitShadowCascades(25000.0f, 2000.0f, 25000.0f, gShadowCascadeConfig.mapSize);
}

void ReleaseGameShadowCascades()
{
    VEK_DeleteShadowCascadeTextures();
    VEK_DeleteShadowCascadeFramebuffer();
}
