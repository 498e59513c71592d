#pragma once
// The sun on screen: where it projects, whether it is ahead, and the two
// fading strengths (light rays, glare) that the ray passes, the sun sprite
// and the lens flare draw with. gLightRaysStrength is post_processing.h's.
#include <cstdint>

extern int32_t gSunScreenX, gSunScreenY;  // window position in the reduced target, truncated
extern float gSunGlare;                   // 0 .. 0.3
extern float gSunPixelBrightness;         // mean of the colour bytes under the sun, last read
extern float gSunCenterDistance;          // screen pixels from the sun to the screen centre

// Images of the sprite and flare ("gfx/sunf.png", "gfx/lens.png",
// "gfx/lenss.png", "gfx/orbs.png"), given by the start-up graphics loader.
extern uint32_t gSunSpriteTexture, gLensTexture, gLensStreakTexture, gOrbsTexture;

// One camera-facing quad with the bound texture and colour (the water
// particles' billboard); nothing while null.
typedef void (*BillboardSeam)(float x, float y, float z, float size, float roll);
extern BillboardSeam gDrawBillboardSeam;

// The sun is ahead when it lies nearer to the point one unit in front of the
// camera than to the camera (heading and pitch in degrees, heading 0 along
// -z, positive pitch down).
bool IsSunAhead(float cameraX, float cameraY, float cameraZ, float heading, float pitch, const float sun[3]);
// The clamped ramps of one frame. The rays grow while the sun lies within a
// wide window around the reduced target (rw x rh), ahead and before night.
void StepLightRaysStrength(int32_t sx, int32_t sy, bool ahead, int32_t rw, int32_t rh, float darkness,
                           float frameFactor);
// The glare grows with a pixel brighter than 70 under the sun; brightness < 0
// means nothing was read (sun off the target or behind).
void StepSunGlare(int32_t brightness, float frameFactor);

// The frame's visibility step with the reduced framebuffer bound and the ray
// source attached (graphics levels 1 and 2), then the ray passes at level 2.
void UpdateSunVisibility();
// The sun sprite in the 3D scene.
void DrawSunSprite();
// The lens flare and orbs over the finished frame, in the 2D view of W x H.
void DrawLensFlare();
