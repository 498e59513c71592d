#pragma once
// The game's small OpenGL set-up: the framebuffer check, the state loaded
// once the game window exists, the depth framebuffers the renderer draws its
// passes into (their table is in screen_textures.h), the fixed-function model
// material, a BMP writer with a framebuffer capture, and two clamps.
//
// Winding: models reach GL with their corners in the order 2, 1, 0, so their
// outward faces are clockwise on screen; the game keeps GL's default
// counter-clockwise front face and culls GL_FRONT. Screen quads
// (DrawTexturedQuad2D) are emitted clockwise too, so culling never removes
// text or HUD quads.
#include <cstdint>
#include <string>

float ClampFloat(float value, float min, float max);  // a NaN value comes back unchanged
int32_t ClampInt(int32_t value, int32_t min, int32_t max);  // max when value >= max
// 0 below a, 1 above b; for a == b, 0 when x <= a and 1 otherwise.
float InverseLerpClamped(float a, float b, float x);
// a at t <= 0, b at t >= 1, linear between.
float LerpClamped(float a, float b, float t);

// "GL_EXT_framebuffer_object" present and the bound framebuffer complete.
bool CheckFboSupport();
void InitGLState(int32_t width, int32_t height);
// The current context renders on the processor (GL_RENDERER names a software rasterizer).
bool IsSoftwareRenderer();

struct SceneFramebuffers {
    uint32_t screen, screenDepth;    // gScreenWidth x gScreenHeight, GL_DEPTH_COMPONENT
    uint32_t reduced, reducedDepth;  // gReducedTargetWidth x gReducedTargetHeight, GL_DEPTH_COMPONENT
};
extern SceneFramebuffers gSceneFramebuffers;
extern uint32_t gQuarterFramebuffer, gQuarterDepthRenderbuffer;  // quarter size, GL_DEPTH_COMPONENT24
extern uint8_t gFboSupported;
extern float gHudAspect;         // 1024 / 768 until the HUD computes its own
extern float gSpecularColor[3];  // day-time light colour (day_lighting), written by the game loop

void CreateFramebuffers();
void DeleteFramebuffers();
// A readable name for a framebuffer status; never null, also for values GL does not define.
std::string FramebufferStatusText(uint32_t status);

void SetMaterial();

// A texture as colour attachment 0 of the bound framebuffer, and a texture on
// a texture unit (the unit stays active).
void AttachColourTexture(uint32_t texture);
void BindTextureUnit(int32_t unit, uint32_t texture);
// Pushes the enable, polygon and colour attributes (and `extraAttribs`), then
// turns everything but the depth off: no program, texture, lighting, fog,
// blending, alpha test or colour writes. The caller pops the attributes.
void PushDepthOnlyState(uint32_t extraAttribs);

// A 24-bit bottom-up BMP of width x height pixels given blue, green, red,
// tightly packed; rows are padded to 4 bytes in the file as BMP readers expect.
bool WriteBitmapFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height);
// Colour attachment 0 of the bound framebuffer into a BMP file.
void SaveFramebufferBitmap(const char* path, int32_t width, int32_t height);

// The rigid inverse of a column-major 4 x 4 matrix (rotation and translation).
void InvertRigidMatrixD(const double in[16], double out[16]);
