/*
 * Creates the deferred-lighting resources at a fixed 768 x 576: two three-component render-target
 * textures, four shader programs, and a framebuffer that has only a depth renderbuffer attached,
 * with no colour attachment made here. InitDeferredLighting also points each program's samplers at
 * texture units and keeps the per-draw uniform locations in globals. ReleaseDeferredLighting
 * deletes the objects and zeroes the texture, framebuffer and renderbuffer names. Both calls need
 * a current GL context, and Init must run before any location global is used.
 */
#include "deferred_lighting.h"

#include "shader_bank.h"
#include "vek_glsl.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"

#include <GL/glew.h>

// The size does not follow the screen. The light program's screen uniform is set from these values
// only during init, so changing them later requires running init again.
int32_t gDeferredWidth = 768;
int32_t gDeferredHeight = 576;
uint32_t gDeferredNormalTexture = 0;
uint32_t gLightAccumTexture = 0;
uint32_t gDeferredFramebuffer = 0;
uint32_t gDeferredDepthRenderbuffer = 0;

uint32_t gNormalProgram = 0;
uint32_t gBuildingnormalProgram = 0;
uint32_t gTerrainnormalProgram = 0;
uint32_t gDeferredLightPointProgram = 0;

int32_t gBuildingnormalLocModelview = 0;
int32_t gTerrainnormalLocTexscale = 0;
int32_t gDeferredLightPointLocLcolor = 0;
int32_t gDeferredLightPointLocPower = 0;
int32_t gDeferredLightPointLocPos = 0;
int32_t gDeferredLightPointLocProjectionBiasInverse = 0;

void InitDeferredLighting()
{
    // The targets are made with texture option 0 switched off and plain linear filtering. The end
    // of the function switches the option back on and restores mipmapped minification, so later
    // texture loads are not affected.
    VEK_DisableTextureOption(0);
    VEK_SetTextureFilter(GL_LINEAR);
    gDeferredNormalTexture = VEK_CreateRenderTargetTexture(gDeferredWidth, gDeferredHeight, 3);
    gLightAccumTexture = VEK_CreateRenderTargetTexture(gDeferredWidth, gDeferredHeight, 3);

    gNormalProgram = VEK_CreateShaderProgram("shader/normal.frag", "shader/normal.vert", LogShaderCompile);
    gBuildingnormalProgram =
        VEK_CreateShaderProgram("shader/buildingnormal.frag", "shader/buildingnormal.vert", LogShaderCompile);
    gTerrainnormalProgram =
        VEK_CreateShaderProgram("shader/terrainnormal.frag", "shader/terrainnormal.vert", LogShaderCompile);
    gDeferredLightPointProgram = VEK_CreateShaderProgram("shader/deferred_light_point.frag",
                                                         "shader/deferred_light_point.vert", LogShaderCompile);

    // The framebuffer gets depth only. Afterwards the renderbuffer and framebuffer bindings are
    // both set back to 0, so later drawing goes to the default target.
    glGenFramebuffersEXT(1, &gDeferredFramebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDeferredFramebuffer);
    glGenRenderbuffersEXT(1, &gDeferredDepthRenderbuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, gDeferredDepthRenderbuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, gDeferredWidth, gDeferredHeight);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 gDeferredDepthRenderbuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    // A sampler uniform is an integer naming a texture unit, and glUniform writes only to the
    // program in use, hence each glUseProgram. The terrainnormal program reads its normal map from
    // unit 0, while the normal program reads it from unit 1.
    glUseProgram(gTerrainnormalProgram);
    glUniform1i(glGetUniformLocation(gTerrainnormalProgram, "NormalMap"), 0);
    glUseProgram(gNormalProgram);
    glUniform1i(glGetUniformLocation(gNormalProgram, "NormalMap"), 1);
    glUseProgram(gBuildingnormalProgram);
    glUniform1i(glGetUniformLocation(gBuildingnormalProgram, "TexMap"), 0);
    glUniform1i(glGetUniformLocation(gBuildingnormalProgram, "NormalMap"), 1);
    glUseProgram(gDeferredLightPointProgram);
    glUniform1i(glGetUniformLocation(gDeferredLightPointProgram, "normalTexture"), 0);
    glUniform1i(glGetUniformLocation(gDeferredLightPointProgram, "depthTexture"), 1);
    glUniform2f(glGetUniformLocation(gDeferredLightPointProgram, "screen"), (float)gDeferredWidth,
                (float)gDeferredHeight);
    glUseProgram(0);

    // glGetUniformLocation returns -1 for a name the program lacks or that the linker dropped, and
    // glUniform calls with -1 are silently ignored.
    gBuildingnormalLocModelview = glGetUniformLocation(gBuildingnormalProgram, "modelview");
    gTerrainnormalLocTexscale = glGetUniformLocation(gTerrainnormalProgram, "texscale");
    gDeferredLightPointLocLcolor = glGetUniformLocation(gDeferredLightPointProgram, "lcolor");
    gDeferredLightPointLocPower = glGetUniformLocation(gDeferredLightPointProgram, "power");
    gDeferredLightPointLocPos = glGetUniformLocation(gDeferredLightPointProgram, "pos");
    gDeferredLightPointLocProjectionBiasInverse =
        glGetUniformLocation(gDeferredLightPointProgram, "ProjectionBiasInverse");

    VEK_EnableTextureOption(0);
    VEK_SetTextureFilters(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR);
}

// Program globals are not zeroed here, so they keep their old values until the next Init assigns
// them again.
void ReleaseDeferredLighting()
{
    VEK_DeleteTexture(gDeferredNormalTexture);
    VEK_DeleteTexture(gLightAccumTexture);
    glDeleteProgram(gNormalProgram);
    glDeleteProgram(gBuildingnormalProgram);
    glDeleteProgram(gTerrainnormalProgram);
    glDeleteProgram(gDeferredLightPointProgram);
    glDeleteFramebuffersEXT(1, &gDeferredFramebuffer);
    glDeleteRenderbuffersEXT(1, &gDeferredDepthRenderbuffer);
    gDeferredNormalTexture = gLightAccumTexture = 0;
    gDeferredFramebuffer = gDeferredDepthRenderbuffer = 0;
}
