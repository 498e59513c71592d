#include "post_processing.h"

#include "day_lighting.h"
#include "quad_draw.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "shader_bank.h"
#include "weather_state.h"

#include <GL/glew.h>

#include <utility>

uint8_t gSsaoEnabled = 1;
uint8_t gSsaoShowOnly = 0;
float gLightRaysStrength = 0.5f;
float gTvTimer = 0.0f;
uint32_t gFrameOverlayTexture = 0;
uint32_t gWaterEyeNormalTexture = 0;

namespace {

// Roles of the render-target rows (screen_textures.h).
uint32_t SceneColor() { return gScreenTexture5; }
uint32_t PostScratch() { return gScreenTexture6; }
uint32_t GlassMask() { return gScreenTexture7; }
uint32_t BlurA() { return gReducedTexture3; }
uint32_t BlurB() { return gReducedTexture4; }
uint32_t LightRays() { return gReducedTexture1; }
uint32_t Ssao() { return gQuarterTexture1; }
uint32_t SceneDepth() { return gScreenDepthStencilTexture; }

bool Query(FrameQuerySeam seam) { return seam && seam(); }

void Attach(uint32_t texture)
{
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
}

void BindUnit(int unit, uint32_t texture)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void FullScreen(uint32_t texture)
{
    DrawTexturedQuad2D(texture, 0, 1, 0, 1, 0, (float)gScreenWidth, 0, (float)gScreenHeight);
}

// A draw whose every pixel has alpha 1: blended over the target it is the
// draw itself, and without blending the rasterizer need not read the target.
void FullScreenOpaque(uint32_t texture)
{
    const bool blending = glIsEnabled(GL_BLEND);
    glDisable(GL_BLEND);
    FullScreen(texture);
    if (blending)
        glEnable(GL_BLEND);
}

void Reduced(uint32_t texture)
{
    DrawTexturedQuad2D(texture, 0, 1, 0, 1, 0, (float)gReducedTargetWidth, 0, (float)gReducedTargetHeight);
}

void Unbind() { glUseProgram(0); }

// The scratch holds a pass's finished picture. Copying it back into the scene
// colour would be one more full-screen draw: the two targets, of one size and
// format, trade names instead, so that the scene colour is the picture.
void TakeScratchAsScene()
{
    std::swap(gScreenTexture5, gScreenTexture6);
    Attach(SceneColor());
}

bool MotionBlurAllowed()
{
    return gMotionBlur && !Query(gFreeCameraOnSeam) && !Query(gIntroCameraOnSeam);
}

void MotionBlurSteps()
{
    Attach(PostScratch());
    BindUnit(1, SceneDepth());
    BindUnit(0, SceneColor());
    UseMotionShader();
    FullScreenOpaque(QUAD_KEEP_TEXTURE);
    Unbind();
    TakeScratchAsScene();
}

}  // namespace

void AdvanceTvTimer(float frameFactor)
{
    gTvTimer += 0.001f * frameFactor;
    if (gTvTimer > 1.3f)
        gTvTimer -= 1.6f;
}

float LightRaysAlpha(float strength, float darkness)
{
    return 7.0f * (0.4f * strength) * ClampFloat((1.0f - darkness) - 0.9f, 0.0f, 1.0f);
}

void RenderGlassMask()
{
    if (!(gRainAmount > 0.0f))
        return;
    Attach(GlassMask());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    UseRainglassShader();
    if (gDrawVehicleGlassMasksSeam)
        gDrawVehicleGlassMasksSeam();
    Unbind();
    glClearColor(1, 1, 1, 1);
    Attach(SceneColor());
}

void ApplyRainOnGlass()
{
    if (!(gRainAmount > 0.0f))
        return;
    Attach(PostScratch());
    BindUnit(2, GlassMask());
    BindUnit(1, gWaterEyeNormalTexture);
    BindUnit(0, SceneColor());
    UseGlassShader();
    FullScreen(QUAD_KEEP_TEXTURE);
    Unbind();
    TakeScratchAsScene();
}

void ApplyFinalFilter()
{
    if (gPostEffectLevel < 0)
        return;
    Attach(PostScratch());
    UseFinalShader((float)gScreenWidth, (float)gScreenHeight);
    FullScreen(SceneColor());
    Unbind();
    if (gPostEffectLevel == 0) {
        TakeScratchAsScene();
        return;
    }
    Attach(SceneColor());
    BindUnit(1, SceneDepth());
    glActiveTexture(GL_TEXTURE0);
    UseGaaShader();
    BindUnit(0, PostScratch());
    FullScreen(QUAD_KEEP_TEXTURE);
    Unbind();
}

void ApplyBloom()
{
    if (!gBloom)
        return;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.reduced);
    Attach(BlurA());
    UseToglowShader(0.8f);
    Reduced(SceneColor());
    Attach(BlurB());
    UseBlur1Shader(3.0f, 1.0f);
    Reduced(BlurA());
    Attach(BlurA());
    UseBlur2Shader(3.0f, 1.0f);
    Reduced(BlurB());
    Attach(BlurB());
    UseBlur1Shader(10.0f, 1.0f);
    Reduced(BlurA());
    Attach(BlurA());
    UseBlur2Shader(10.0f, 1.0f);
    Reduced(BlurB());
    Unbind();

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
    Attach(SceneColor());
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_ALPHA_TEST);
    FullScreen(BlurA());
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ApplyFramePass()
{
    if (!Query(gIntroCameraOnSeam)) {
        Attach(PostScratch());
        UseDofShader();
        BindUnit(1, gFrameOverlayTexture);
        BindUnit(0, SceneColor());
        FullScreenOpaque(QUAD_KEEP_TEXTURE);
        Unbind();
    } else {
        Attach(gScreenCopyTexture);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        UseDofShader();
        BindUnit(1, gFrameOverlayTexture);
        BindUnit(0, SceneColor());
        FullScreen(QUAD_KEEP_TEXTURE);
        Unbind();
        Attach(PostScratch());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        AdvanceTvTimer(gFrameFactor);
        UseTvShader(gTvTimer);
        FullScreen(gScreenCopyTexture);
        Unbind();
    }
    glActiveTexture(GL_TEXTURE0);
    if (!gDepthOfField) {
        TakeScratchAsScene();
        return;
    }
    Attach(SceneColor());
    BindUnit(1, SceneDepth());
    glActiveTexture(GL_TEXTURE0);
    UseBokehShader();
    FullScreenOpaque(PostScratch());
    Unbind();
}

void CompositeLightRays()
{
    if (!(gGraphicsLevel > 1 && gLightRaysStrength > 0.0f))
        return;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    BindUnit(1, SceneDepth());
    BindUnit(0, LightRays());
    UseAlpharaysShader(LightRaysAlpha(gLightRaysStrength, gDarkness));
    FullScreen(QUAD_KEEP_TEXTURE);
    Unbind();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void CompositeSsao()
{
    if (!(gSsaoEnabled && gGraphicsLevel > 1))
        return;
    if (gSsaoShowOnly) {
        FullScreen(Ssao());
        return;
    }
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    FullScreen(Ssao());
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ApplyMotionBlur()
{
    if (!MotionBlurAllowed())
        return;
    MotionBlurSteps();
}

void ApplyMotionBlurInScene()
{
    if (!MotionBlurAllowed())
        return;
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, gScreenWidth, 0, gScreenHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    MotionBlurSteps();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
}

void ApplyDepthOfField()
{
    if (!gDepthOfField)
        return;
    const float aspect = gScreenWidth > 0 ? (float)gScreenHeight / (float)gScreenWidth : 1.0f;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.reduced);
    Attach(BlurA());
    Reduced(SceneColor());
    Attach(BlurB());
    UseBlur1Shader(3.0f * aspect, 1.0f);
    Reduced(BlurA());
    Attach(BlurA());
    UseBlur2Shader(3.0f, 1.0f);
    Reduced(BlurB());
    Attach(BlurB());
    UseBlur1Shader(6.0f * aspect, 1.0f);
    Reduced(BlurA());
    Attach(BlurA());
    UseBlur2Shader(6.0f, 1.0f);
    Reduced(BlurB());
    Unbind();

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
    Attach(SceneColor());
    BindUnit(1, SceneDepth());
    BindUnit(0, BlurA());
    UseDepthShader(1.1f);
    FullScreen(QUAD_KEEP_TEXTURE);
    Unbind();
}
