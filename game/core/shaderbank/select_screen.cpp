// Selection functions of the screen, effect and front-end programs, the
// bank's timers and the previous view of the motion blur.
#include "day_lighting.h"
#include "deferred_lighting.h"
#include "frame_view.h"
#include "screen_textures.h"
#include "screen_size.h"
#include "shader_bank.h"
#include "start_textures.h"

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>

// Timers grow by frame-scaled steps, and nothing here wraps them. Waterdrops adds 0.006 and slight
// adds 0.008 per use, while glass drops 0.01 per AdvanceGlassShaderTimer call.
float gGlassTimer = 0.0f;
float gWaterdropsTimer = 0.0f;
float gSlightTimer = 0.0f;
// Holds the view matrix sent by the previous motion-blur pass.
VEK_Matrix gMotionPrevMatrix = {};

void InitShaderBankStatics()
{
    // The matrix is zero from static initialisation and stays so until the
    // first motion-blur pass.
}

// Each selector leaves its program current, so later glUniform calls write into it until another
// program or UnbindShader replaces it.
void UseBokmenuShader() { glUseProgram(gBokmenuProgram); }
void UseRainglassShader() { glUseProgram(gRainglassProgram); }
void UseAlphaminimapShader() { glUseProgram(gAlphaminimapProgram); }
void UseBokehShader() { glUseProgram(gBokehProgram); }
void UseBokehupShader() { glUseProgram(gBokehupProgram); }
void UseRedShader() { glUseProgram(gRedProgram); }
void UseBirdsShader() { glUseProgram(gBirdsProgram); }
void UseSearchlightShader() { glUseProgram(gSearchlightProgram); }
void UseToneShader() { glUseProgram(gToneProgram); }
void UseAlphametersShader() { glUseProgram(gAlphametersProgram); }
void UseTerrainblackShader() { glUseProgram(gTerrainblackProgram); }
void UseAlphamapShader() { glUseProgram(gAlphamapProgram); }
void UseDepth2Shader() { glUseProgram(gDepth2Program); }
void UseMenubuttonShader() { glUseProgram(gMenubuttonProgram); }
void UseBlackterShader() { glUseProgram(gBlackterProgram); }
void UseGaaShader() { glUseProgram(gGaaProgram); }
void UseSingleflareShader() { glUseProgram(gSingleflareProgram); }
void UseLeafsShader() { glUseProgram(gLeafsProgram); }
void UseDofShader() { glUseProgram(gDofProgram); }
void UseNormalShader() { glUseProgram(gNormalProgram); }
void UseBuildingnormalShader() { glUseProgram(gBuildingnormalProgram); }
void UseNormaldepthShader() { glUseProgram(gNormaldepthProgram); }
void UseNormaldepthAlphaShader() { glUseProgram(gNormaldepthAlphaProgram); }
void UseBuildingNormaldepthAlphaShader() { glUseProgram(gBuildingNormaldepthAlphaProgram); }
void UseCombinationShader() { glUseProgram(gCombinationProgram); }
void UseSoftflareShader() { glUseProgram(gSoftflareProgram); }

// Orbs and orbsd set the same two uniforms through separate location globals, and each location is
// valid only for its own program.
void UseOrbsShader(float col, float cut)
{
    glUseProgram(gOrbsProgram);
    glUniform1f(gOrbsLocCol, col);
    glUniform1f(gOrbsLocCut, cut);
}

void UseOrbsdShader(float col, float cut)
{
    glUseProgram(gOrbsdProgram);
    glUniform1f(gOrbsdLocCol, col);
    glUniform1f(gOrbsdLocCut, cut);
}

void UseToglowShader(float strength)
{
    glUseProgram(gToglowProgram);
    glUniform1f(gToglowLocStrength, strength);
}

// The timer is uploaded before it advances, so each call sends the value left by the previous
// call.
void UseWaterdropsShader()
{
    glUseProgram(gWaterdropsProgram);
    glUniform1f(gWaterdropsLocTimer, gWaterdropsTimer);
    gWaterdropsTimer += 0.006f * gFrameFactor;
}

// rt_wh gets the caller's width and height exactly as passed, not gScreenWidth or gScreenHeight.
void UseFinalShader(float width, float height)
{
    glUseProgram(gFinalProgram);
    glUniform2f(gFinalLocRt_wh, width, height);
}

void UseNoiseShader(float timer)
{
    glUseProgram(gNoiseProgram);
    glUniform1f(gNoiseLocTimer, timer);
}

void UseTvShader(float timer)
{
    glUseProgram(gTvProgram);
    glUniform1f(gTvLocTimer, timer);
}

void UseHangbShader(float strength)
{
    glUseProgram(gHangbProgram);
    glUniform1f(gHangbLocStrength, strength);
}

void UseSlightShader(float offset)
{
    // Unlike the waterdrops timer, this one advances before the upload. Both blur_offset
    // components get the same offset.
    gSlightTimer += 0.008f * gFrameFactor;
    glUseProgram(gSlightProgram);
    glUniform1f(gSlightLocTimer, gSlightTimer);
    glUniform2f(gSlightLocBlur_offset, offset, offset);
}

// The glass timer moves only here, apart from UseGlassShader, so drawing glass several times
// between advances sends the same value each time.
void AdvanceGlassShaderTimer() { gGlassTimer += -0.01f * gFrameFactor; }

void UseGlassShader()
{
    glUseProgram(gGlassProgram);
    glUniform1f(gGlassLocTimer, gGlassTimer);
}

void UseDepthShader(float alpha)
{
    glUseProgram(gDepthProgram);
    glUniform1f(gDepthLocAlpha, alpha);
    glUniform2f(gDepthLocDep, 0.01f, 2000.0f);
}

// k = scale / 512; 2k is k + k.
static float BlurStep(float scale) { return scale * 0.001953125f; }

// Sends 1, 2, 3 and 4 steps. Example: scale 2 gives k 0.00390625 and offsets 0.00390625,
// 0.0078125, 0.01171875 and 0.015625.
static void BlurOffsets(GLint loc, float scale)
{
    const float k = BlurStep(scale);
    glUniform4f(loc, k, k + k, 3.0f * k, 4.0f * k);
}

// Blur0 gets a single step for both axes instead of the four-step vector.
void UseBlur0Shader(float scale, float alpha)
{
    const float k = BlurStep(scale);
    glUseProgram(gBlur0Program);
    glUniform2f(gBlur0LocBlur_offset, k, k);
    glUniform1f(gBlur0LocAlpha, alpha);
}

void UseBlur1Shader(float scale, float alpha)
{
    glUseProgram(gBlur1Program);
    BlurOffsets(gBlur1LocOffset, scale);
    glUniform1f(gBlur1LocAlpha, alpha);
}

void UseBlur2Shader(float scale, float alpha)
{
    glUseProgram(gBlur2Program);
    BlurOffsets(gBlur2LocOffset, scale);
    glUniform1f(gBlur2LocAlpha, alpha);
}

void UseSsblur1Shader(float scale)
{
    glUseProgram(gSsblur1Program);
    BlurOffsets(gSsblur1LocOffset, scale);
}

void UseSsblur2Shader(float scale)
{
    glUseProgram(gSsblur2Program);
    BlurOffsets(gSsblur2LocOffset, scale);
}

// Integer division truncates to whole hundredths before the 0.01 scaling. Example: sunX 200 on a
// reduced width of 768 gives 20000 / 768 = 26, so the uniform gets 0.26. A zero target size yields
// 0 instead of a division by zero.
void UseRadialShader(float sampleDist, float sampleStrength, float ralpha, int32_t sunX, int32_t sunY)
{
    // The sun as a fraction of the reduced target, in hundredths.
    const int32_t qx = gReducedTargetWidth != 0 ? (100 * sunX) / gReducedTargetWidth : 0;
    const int32_t qy = gReducedTargetHeight != 0 ? (100 * sunY) / gReducedTargetHeight : 0;
    glUseProgram(gRadialProgram);
    glUniform1f(gRadialLocSampleDist, sampleDist);
    glUniform1f(gRadialLocSampleStrength, sampleStrength);
    glUniform2f(gRadialLocSunf, 0.01f * (float)qx, 0.01f * (float)qy);
    glUniform1f(gRadialLocRalpha, ralpha);
}

void UseAlpharaysShader(float alpha)
{
    glUseProgram(gAlpharaysProgram);
    glUniform1f(gAlpharaysLocAlpha, alpha);
}

// Also makes unit 0 the active texture unit, so texture binds after this call go to unit 0.
void UnbindShader()
{
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
}

void UseSsaoShader(float raddistchange)
{
    glUseProgram(gSsaoProgram);
    glUniform1f(gSsaoLocRaddistchange, raddistchange);
}

// Each rand value lies in 0 to 0.99 in steps of 0.01. The offsets are filled from offsetScale
// divided by the screen size, and 24 vec2 values, which is 48 floats of gDofSampleOffsets, are
// uploaded to toffset.
void UseMenuShader(float brt, float strengthdes, float con, float offsetScale, float strength, float noise)
{
    glUseProgram(gMenuProgram);
    glUniform1f(gMenuLocBrt, brt);
    glUniform1f(gMenuLocStrength, strength);
    glUniform1f(gMenuLocStrengthdes, strengthdes);
    glUniform1f(gMenuLocCon, con);
    glUniform1f(gMenuLocNoise, noise);
    // The first draw gives the second component.
    const float second = (float)(rand() % 100) * 0.01f;
    const float first = (float)(rand() % 100) * 0.01f;
    glUniform2f(gMenuLocRan, first, second);
    FillDofSampleOffsets(offsetScale / (float)gScreenWidth, offsetScale / (float)gScreenHeight);
    glUniform2fv(gMenuLocToffset, 24, gDofSampleOffsets);
}

// The stored matrix is uploaded before the current view is copied into it, so each call sends the
// view of the previous call. The first call sends the zero matrix.
void UseMotionShader()
{
    glUseProgram(gMotionProgram);
    glUniformMatrix4fv(gMotionLocPrevMatrix, 1, GL_FALSE, gMotionPrevMatrix.m);
    glUniformMatrix4fv(gMotionLocInvMatrix, 1, GL_FALSE, gMotionBlurInverseView.m);
    memcpy(gMotionPrevMatrix.m, gMotionBlurViewMatrix.m, sizeof gMotionPrevMatrix.m);
}
