#pragma once
// Full-screen passes over the scene colour target after the 3D scene: rain on
// vehicle glass, final filter, bloom, the frame overlay, light rays, ambient
// occlusion, motion blur and depth of field. Each expects the screen
// framebuffer bound with the scene colour attached, a W x H viewport, an
// orthographic 0..W, 0..H projection with identity model-view and texture
// unit 0 active, and leaves its result in the scene colour. A pass switched
// off by its setting returns at once.
#include <cstdint>

// Switches of the frame read here (the developer keys S and D toggle the
// first two; the frame renderer fades the ray strength).
extern uint8_t gSsaoEnabled;        // 1
extern uint8_t gSsaoShowOnly;       // 0
extern float gLightRaysStrength;    // 0.5
extern float gTvTimer;              // phase of the opening camera's tv program
extern uint32_t gFrameOverlayTexture;    // "gfx/frame.png", loaded with the start-up graphics
extern uint32_t gWaterEyeNormalTexture;  // "gfx/watereye_NRM.png"
// The blur and glow passes that may run at half size do so unless this is
// set (false): the full-size path, for a side-by-side look or comparison.
extern bool gPostFullSize;

#include "game_hooks.h"  // the free and opening cameras, the glass masks

void RenderGlassMask();
void ApplyRainOnGlass();
void ApplyFinalFilter();
void ApplyBloom();
void ApplyFramePass();
// True when nothing after the frame pass reads the scene colour (no depth
// of field, no on-foot motion blur, not the opening camera's tv path): the
// pass may then draw straight into the window, which saves the closing copy.
bool FramePassIsLastSceneRead(bool playerOnFoot);
// The frame pass's normal path drawn into the window (framebuffer 0, left
// bound, its depth and stencil cleared). The scene colour and scratch trade
// names as after ApplyFramePass: the scratch holds the picture it started from.
void ApplyFramePassToWindow();
void CompositeLightRays();
void CompositeSsao();
void ApplyMotionBlur();
void ApplyMotionBlurInScene();
void ApplyDepthOfField();

// A full-screen draw of the bound textures (coordinates 0..1 over the
// screen), left out where `mask`'s alpha, stretched over the screen, is
// zero: for a blended program whose pixel there is the target's own.
void DrawFullScreenWhereAlpha(uint32_t mask);
// DrawTexturedQuad2D(texture, 0, 1, 0, 1, x0, x1, y0, y1) with x0 < x1 and
// y0 < y1, left out where the texture's alpha is zero: for a draw blended by
// source alpha, whose pixel there is the target's own.
void DrawQuadWhereAlpha(uint32_t texture, float x0, float x1, float y0, float y1);

// Binds a framebuffer whose colour is a texture of half the screen's size,
// rounded up, and sets the viewport to it: under the passes' projection a
// full-screen quad covers it. Made at the first call and again when the
// screen's size changes; false (and the screen framebuffer bound) when the
// framebuffer cannot be made. For passes whose result is a blur or a glow;
// one target for all of them, so its picture lasts until the next user (the
// frame pass's bokeh uses it).
bool BindHalfSizeTarget(uint32_t* texture, int32_t* width, int32_t* height);
// The light rays' own pair of textures of a quarter of the screen's width and
// height, bound as BindHalfSizeTarget binds its one (the first attached).
// Their pictures last from frame to frame: the ray passes blend over them.
bool BindQuarterRaysTargets(uint32_t textures[2], int32_t* width, int32_t* height);
// Frees the targets of both binders.
void DeleteHalfSizeTarget();

// For its scope, the fixed-function state of a plain copy: unit 0's texture
// replaces the colour; no other unit, lighting, fog, alpha test or blending.
class PlainCopyState {
public:
    PlainCopyState();
    ~PlainCopyState();
    PlainCopyState(const PlainCopyState&) = delete;
    PlainCopyState& operator=(const PlainCopyState&) = delete;
};

// One step of the tv phase: += 0.001 x frameFactor, and past 1.3 back by 1.6.
void AdvanceTvTimer(float frameFactor);
// The light rays' alpha: 7 x 0.4 x strength x clamp((1 - darkness) - 0.9, 0, 1).
float LightRaysAlpha(float strength, float darkness);
