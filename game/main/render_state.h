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

// A 24-bit bottom-up BMP of width x height pixels given blue, green, red,
// tightly packed; rows are padded to 4 bytes in the file as BMP readers expect.
bool WriteBitmapFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height);
// Colour attachment 0 of the bound framebuffer into a BMP file.
void SaveFramebufferBitmap(const char* path, int32_t width, int32_t height);

// The single shadow map: its framebuffer and 2048 x 2048 depth texture, made
// once at start-up when framebuffers exist and deleted at shutdown (the
// terrain's shadow map renders into them, terrain_shadow_map.h); and the
// older single shadow-map pass the cascaded shadows replaced (the texture
// matrix for unit 6, the light pass and the rigid inverse), which nothing in
// the game calls.
extern uint32_t gShadowMapFramebuffer, gShadowMapTexture;
extern double gShadowLightProjection[16], gShadowLightView[16];
void VEK_CreateShadowMap();
void VEK_DeleteShadowMap();
void LoadShadowTextureMatrix();
// Renders into the 2048 x 2048 shadow map from a light camera at eye looking
// at target: perspective 60 degrees with the intro camera, else 35 degrees,
// else (perspective) a view that narrows as the camera nears the ground.
// Stores the light projection and view; End restores the caller's model-view.
void BeginShadowPass(bool perspective, float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                     float targetZ);
void EndShadowPass();
void InvertRigidMatrixD(const double in[16], double out[16]);
