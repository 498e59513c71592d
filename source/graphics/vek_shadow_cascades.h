#pragma once
// Cascaded shadow maps: the camera's view is cut into up to four slices along
// the view direction, each rendered from the light into its own depth texture
// with an orthographic projection cropped to the slice. The arithmetic (split
// distances, slice corners, light view, fit and crop, texture matrices) is
// plain code; the GL functions run it on the current matrices.
// Matrices are column-major float[16].
#include <cstdint>

#include "vek_shadow_params.h"

struct VEK_ShadowCascade {
    float nearDistance;
    float farDistance;
    float fov;     // vertical, radians
    float aspect;  // width / height
    // 0 near top right, 1 near bottom right, 2 near bottom left, 3 near top
    // left, 4..7 the same at the far distance.
    float corners[8][4];
};

struct VEK_ShadowCasterSphere {
    float radius;
    float x, y, z, w;
};

extern VEK_ShadowCascade VEK_SHADOW_CASCADES[4];
extern int32_t VEK_SHADOW_CASCADE_COUNT;
extern float VEK_SHADOW_NEAR;
extern float VEK_SHADOW_SPLIT_WEIGHT;
extern float VEK_SHADOW_FOV;     // degrees
extern float VEK_SHADOW_ASPECT;
extern float VEK_SHADOW_CASTER_MARGIN;
extern VEK_ShadowCasterSphere VEK_SHADOW_CASTER_SPHERES[4];
extern uint32_t VEK_SHADOW_CASCADE_TEXTURES[4];
extern uint32_t VEK_SHADOW_CASCADE_FBO;
extern float VEK_SHADOW_CASCADE_MATRICES[4][16];
// A far cascade may draw into the lower-left quarter of its depth texture
// (half the texels per side) where its texel is coarser than a screen pixel
// anyway; its matrix then maps into that corner, so a sampling offset of one
// texture texel stays one texel of its map. SCREEN_ROWS is the view's height
// in pixels (0: every cascade at full size); SMALL_CASCADES how many of the
// farthest cascades may shrink (never the first). SIZES: texels per side each
// cascade drew at the last render.
extern float VEK_SHADOW_SCREEN_ROWS;
extern int32_t VEK_SHADOW_SMALL_CASCADES;
extern int32_t VEK_SHADOW_CASCADE_SIZES[4];
extern void (*VEK_SHADOW_FRUSTUM_CALLBACK)();
extern void (*VEK_SHADOW_CASTER_CALLBACK)(int32_t cascade);
// The program of the debug view (samplers "tex0".."tex3", uniform "layer");
// the game hands in its view program.
extern uint32_t VEK_SHADOW_DEBUG_PROGRAM;

// ---- plain arithmetic ----
// a x b.
void VEK_MultiplyMatrices(const float a[16], const float b[16], float out[16]);
// Near and far of each of count cascades (1..4): a blend by weight of the
// logarithmic and the uniform split; each far but the last reaches 0.5 %
// past the next near.
void VEK_ComputeCascadeSplits(int32_t count, float nearDistance, float farDistance, float weight, float nears[4],
                              float fars[4]);
// The light view that gluLookAt gives from the origin toward (-x, -y, -z), up (-1, 0, 0).
void VEK_MakeShadowLightView(float x, float y, float z, float out[16]);
// The cascade's projection (crop x orthographic) for light view V, fitted to
// its corners and the caster spheres with the margin; returns the slice's
// light-space minimum z.
float VEK_ComputeCascadeProjection(const VEK_ShadowCascade* cascade, const float lightView[16],
                                   const VEK_ShadowCasterSphere spheres[4], float margin, float projection[16]);
// Texels per side cascade index of count draws: textureSize, or half of it
// when it is one of the smallCascades farthest (never the first) and the
// world size of a full-size texel under its fitted projection is larger than
// a screen pixel at the cascade's near distance (view fov in degrees over
// screenRows rows).
int32_t VEK_ChooseCascadeSize(int32_t index, int32_t count, const VEK_ShadowCascade* cascade,
                              const float projection[16], int32_t textureSize, float fovDegrees, float screenRows,
                              int32_t smallCascades);
// The matrix that moves clip space into the lower-left drawn x drawn texels
// of a textureSize texture (identity at full size).
void VEK_MakeCascadeCornerMatrix(int32_t drawn, int32_t textureSize, float out[16]);
// Window depth of eye distance d under projection P.
float VEK_CascadeFarDepth(const float projection[16], float distance);
// How many of the nearest cascades a draw reaches whose farthest point lies
// at eye distance depth under projection P, judged as the programs judge a
// fragment (its window depth against the far depths): 1 or 2 when all of it
// falls before that cascade's far end, with a margin for the depths the
// rasterizer interpolates; else 4, every cascade.
int32_t VEK_CascadesReached(const float projection[16], const float farDepths[4], int32_t count, float depth);
// bias x cascadeMatrix x rigid inverse of the camera's view.
void VEK_ComputeCascadeTextureMatrix(const float cascadeMatrix[16], const float cameraView[16], float out[16]);

// ---- GL ----
void VEK_InitShadowCascades(float worldX, float topY, float worldZ, int32_t size);
void VEK_CreateShadowCascadeTextures(int32_t size);
void VEK_CreateShadowCascadeFramebuffer();
void VEK_ResizeShadowCascades(int32_t size);
void VEK_DeleteShadowCascadeTextures();
void VEK_DeleteShadowCascadeFramebuffer();
void VEK_SetShadowFrustumCallback(void (*callback)());
void VEK_SetShadowCasterCallback(void (*callback)(int32_t cascade));
// The light direction is (x, y, z); w is not read. camera: the camera's world
// matrix (columns right, up, forward, eye).
void VEK_RenderShadowCascades(float x, float y, float z, float w, const float camera[16]);
void VEK_ComputeCascadeCorners(VEK_ShadowCascade* cascade, const float camera[16]);
// Fits to the current modelview (the light view) and loads the result into
// the projection matrix; returns the slice's light-space minimum z.
float VEK_FitCascadeLightProjection(VEK_ShadowCascade* cascade);
// With the camera's view in the modelview and its projection loaded: the
// depth textures on units 16 + i, the texture matrices on units 2 + i, the far depths.
void VEK_LoadShadowCascadeMatrices();
void VEK_DrawShadowCascadeDebugView(int32_t size);
