#pragma once
// The single terrain shadow map: a fixed 2048 x 2048 depth map of the terrain
// seen from the sun, aimed at the world's middle (12500, 0, 12500), rendered
// every frame, and its texture matrix on unit 6 for the rest of the frame.
// The framebuffer and depth texture are shadow_map.h's gShadowMapFramebuffer
// and gShadowMapTexture (VEK_CreateShadowMap / VEK_DeleteShadowMap); the light
// camera's matrices are gShadowLightProjection and gShadowLightView.
#include "shadow_map.h"

// The camera's model-view of this frame, then its rigid inverse.
extern double VEK_SHADOW_CAMERA_VIEW[32];

// Draws the terrain's depth into the map (the terrain's depth draw); nothing
// while null.
typedef void (*TerrainDepthSeam)();
extern TerrainDepthSeam gDrawTerrainDepthSeam;

// The light camera's eye for a sun at light: 23200 from the world origin
// along the sun's heading and pitch seen from the middle of the world.
void ComputeTerrainShadowEye(const float light[3], float eye[3]);

void VEK_BeginShadowMapPass(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ);
// Back to the screen-size main view with the camera's view current.
void EndShadowMapPass();
// Unit 6: the map and the matrix from the camera's eye space into it.
void VEK_SetShadowMapTextureMatrix();

// The frame's step, with the camera view in the model-view: the eye from
// gLightPosition, the pass with the terrain, the texture matrix. Only with
// framebuffer support. The terrain and the sun stay put for many frames, so
// the pass is drawn again only when the sun has turned by half a degree or
// more, or the aspect, the map, the depth draw or the terrain
// (InvalidateTerrainShadowMap) changed; the state after the step is the
// pass's own either way.
void RenderTerrainShadowMap();
// The terrain's geometry changed (a level build, a new map): the next step draws the map again.
void InvalidateTerrainShadowMap();
