// Start-up and drawing of the flame, smoke and spark containers.
#include <GL/glew.h>

#include "effect_textures.h"
#include "fire_effects.h"
#include "shader_bank.h"

// The containers must exist before their textures and radius attribute are set. Without the
// volumetric line program the radius attribute is -1.
void InitParticleEffects()
{
    CreateParticleContainers();
    VEK_SetLineParticleTexture(gLineParticles, gVolumetricTexture);
    VEK_SetLineParticleRadiusAttrib(gLineParticles, gVolumlineProgram ? gVolumlineAttribRadius : -1);
    VEK_SetSpriteSystemTexture(gSpriteParticles, gParticleTexture);
}

// Returns early until start-up has made both containers. Lines draw first with the volumetric line
// program, or none, and sprites follow with the soft-flare program. Both are added to the picture
// with depth tested but not written.
void DrawParticleEffects()
{
    if (!gSpriteParticles || !gLineParticles) return;
    VEK_FillSpriteBuffers(gSpriteParticles);
    VEK_FillLineParticleBuffers(gLineParticles);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(gVolumlineProgram);
    if (gVolumlineProgram) {
        // A sampler is a uniform: its unit is set through the uniform location.
        glUniform1i(glGetUniformLocation(gVolumlineProgram, "shadingTex"), 0);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    VEK_DrawLineParticles(gLineParticles);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glUseProgram(0);

    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    UseSoftflareShader();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    VEK_DrawSprites(gSpriteParticles);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    // Face culling and depth testing end up switched on for whatever draws next.
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
}
