#pragma once
#include <cstdint>

// The single shadow map: its framebuffer and 2048 x 2048 depth texture (the
// terrain shadow map draws into them), and the light pass the cascaded
// shadows replaced, with its texture matrix for unit 6. The pass reads the
// camera and the terrain, so it stands with the world.
extern uint32_t gShadowMapFramebuffer, gShadowMapTexture;
extern double gShadowLightProjection[16], gShadowLightView[16];
void VEK_CreateShadowMap();
void VEK_DeleteShadowMap();
void LoadShadowTextureMatrix();
// Unit 6 active with the map bound, and its texture matrix from the camera's
// eye space (given as the view's rigid inverse) into the map; model-view mode after.
void BindShadowMapTextureMatrix(const double cameraInverse[16]);
// Renders into the 2048 x 2048 shadow map from a light camera at eye looking
// at target: perspective 60 degrees with the intro camera, else 35 degrees,
// else (perspective) a view that narrows as the camera nears the ground.
// Stores the light projection and view; End restores the caller's model-view.
void BeginShadowPass(bool perspective, float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                     float targetZ);
void EndShadowPass();
