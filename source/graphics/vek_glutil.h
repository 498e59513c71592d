#pragma once
// Small OpenGL utilities: the view frustum and its culling tests, screen and
// world conversions, a depth occlusion test, angles between points, a
// whole-file reader, immediate-mode quads, sphere mapping, a 2D drawing mode,
// wireframe switching and the swap interval. All but the angles and the file
// reader need a current context.

#include "vek_math.h"  // VEK_Vec4

// Six planes a, b, c, d with (a, b, c) of unit length, facing inwards.
enum {
    VEK_FRUSTUM_RIGHT = 0,
    VEK_FRUSTUM_LEFT = 1,
    VEK_FRUSTUM_BOTTOM = 2,
    VEK_FRUSTUM_TOP = 3,
    VEK_FRUSTUM_FAR = 4,
    VEK_FRUSTUM_NEAR = 5,
};
struct VEK_Frustum {
    float planes[6][4];
};

extern VEK_Frustum gFrustum;  // refreshed once per frame

// Frustum ------------------------------------------------------------------
void VEK_ExtractFrustum(VEK_Frustum* frustum);  // from the current projection and modelview
// The same for a symmetric perspective projection, reading only its diagonal terms.
void VEK_ExtractFrustumFromMatrices(VEK_Frustum* frustum);
void VEK_NormalizeFrustumPlane(VEK_Frustum* frustum, unsigned plane);
bool VEK_PointInFrustum(const VEK_Frustum* frustum, float x, float y, float z);
bool VEK_SphereInFrustum(const VEK_Frustum* frustum, VEK_Vec4 centre, float radius);
bool VEK_CubeInFrustum(const VEK_Frustum* frustum, VEK_Vec4 centre, float halfSize);
bool VEK_BoxInFrustum(const VEK_Frustum* frustum, VEK_Vec4 centre, float halfX, float halfY, float halfZ);
bool VEK_AabbInFrustum(const VEK_Frustum* frustum, float minX, float minY, float minZ, float maxX, float maxY,
                       float maxZ);

// Projection and screen ---------------------------------------------------
// Window point (origin top left) to world; depth 0 the near plane, 1 the far.
VEK_Vec4 VEK_UnprojectScreenPoint(int x, int y, int depth);
int VEK_ProjectWorldPoint(double x, double y, double z, double* winX, double* winY, double* winZ);
bool VEK_IsPointHiddenByDepth(float x, float y, float z);
bool VEK_IsScreenPointInSphere(VEK_Vec4 centre, int windowX, int windowY, float radius);
float VEK_PixelToClipX(int pixel, int size, float scale);
float VEK_PixelToClipY(int pixel, int size, float scale);

// Angles and files --------------------------------------------------------
float VEK_GetHeadingDegrees(float x1, float z1, float x2, float z2);
float VEK_GetPitchDegrees(float x1, float y1, float z1, float x2, float y2, float z2);
// malloc'd bytes plus a terminating zero; null for a null path or mode, a file
// that does not open, or an empty one. Modes without 'b' read as text (CR LF -> LF).
char* VEK_ReadWholeFile(const char* path, const char* fopenMode);

// Drawing state -----------------------------------------------------------
void VEK_DrawQuad(float x, float y, float z, float width, float height, float depth, float u, float v);
void VEK_DrawQuadFlipped(float x, float y, float z, float width, float height, float depth, float u, float v);
void VEK_DrawCenteredQuad(float cx, float cy, float cz, float width, float height, float depth, float u, float v);
void VEK_DrawCenteredQuadFlipped(float cx, float cy, float cz, float width, float height, float depth, float u,
                                 float v);
void VEK_DrawQuadFlippedEx(float x, float y, float z, float width, float height, float depth, float u, float v);
void VEK_DrawCenteredTexturedQuad(float cx, float cy, float cz, float width, float height, float depth);
void VEK_Draw2DQuad(float cx, float cy, float width, float height);
void VEK_Begin2D();
void VEK_End2D();
void VEK_EnableSphereMap();
void VEK_DisableSphereMap();
void VEK_SetWireframe(bool on);
void VEK_ToggleWireframe();
// Loads the GL entry points for the current context (GLEW). GLEW asks the
// window system for the context's display after loading them; when that answer
// is missing but GL itself answers, the entry points are there and only GLX's
// own extensions are not: taken as loaded, with *displayUnreported set. The
// result is GLEW's status (GLEW_OK when loaded).
unsigned VEK_LoadGlEntryPoints(bool* displayUnreported);
void VEK_SetSwapInterval(int interval);
int VEK_GetSwapInterval();  // -1 when there is no context or it cannot be told
