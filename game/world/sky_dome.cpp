#include "sky_dome.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "day_lighting.h"
#include "log.h"
#include "world_programs.h"
#include "vek_texture_cache.h"
#include "weather_state.h"

VEK_Ms3d_model gSkyModel;
uint32_t gSkyTextures[4] = {};
float gSkyShade = 0.0f;
int32_t gSkyTexels = 0;

bool SkyMagnifiedInView(const float projection[16], const int32_t viewport[4], int32_t texels) {
    // Perspective only (w = -z), a window and a picture to read.
    if (texels <= 0 || viewport[2] <= 0 || viewport[3] <= 0 || projection[11] != -1.0f || projection[15] != 0.0f)
        return false;
    const float px = 2.0f / (std::fabs(projection[0]) * (float)viewport[2]);
    const float py = 2.0f / (std::fabs(projection[5]) * (float)viewport[3]);
    const float pixel = std::fmax(px, py);  // radians a pixel at the middle, the widest
    // Across any of the dome's 24 x 12 flat faces its v moves at most 1 and
    // its u 0.62 a radian seen from the middle (the faces by the poles), a
    // face turns at most 11 degrees from the eye's line, and the filter
    // takes at most the sum of both directions' steps: 2.2 texels a radian
    // per texel of the picture bounds every pixel's step.
    const float step = 2.2f * (float)texels * pixel;
    return step <= 1.0f;
}

void UpdateSkyShade() {
    gSkyShade = gDarkness;
}

bool LoadSkyAssets() {
    static const char* const kFiles[4] = {"gfx/sky/sky1.dds", "gfx/sky/sky2.dds", "gfx/sky/sky3.dds",
                                          "gfx/sky/sky4.dds"};
    for (int i = 0; i < 4; ++i) gSkyTextures[i] = VEK_LoadTexture(kFiles[i]);
    // The two skies' larger side, read with the filter their texture sets:
    // an anisotropic filter is not the plain one even where it magnifies.
    gSkyTexels = 0;
    for (int i = 0; i < 2; ++i) {
        GLint w = 0, h = 0;
        GLfloat anisotropy = 1.0f;
        glBindTexture(GL_TEXTURE_2D, gSkyTextures[i]);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        if (GLEW_EXT_texture_filter_anisotropic)
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        if (!gSkyTextures[i] || w <= 0 || h <= 0 || anisotropy > 1.0f) {
            gSkyTexels = 0;
            break;
        }
        gSkyTexels = std::max(gSkyTexels, (int32_t)std::max(w, h));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The loader's result tells whether level-of-detail files came along, not
    // whether the model loaded: the vertices do.
    VEK_LoadModel(&gSkyModel, "models/sky/sphere.ms3d", 0);
    return VEK_GetVertexCount(&gSkyModel) > 0;
}

void FreeSkyAssets() {
    VEK_FreeModel(&gSkyModel);
}

void DrawSkyDome(float x, float y, float z) {
    glDepthMask(GL_FALSE);
    glPushMatrix();
    glTranslatef(x, y, z);
    float projection[16];
    int32_t viewport[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    UseSkyShader(gCloudiness, 0.8f - gSkyShade + 0.1f, SkyMagnifiedInView(projection, viewport, gSkyTexels));
    for (int unit = 3; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, gSkyTextures[unit]);
    }
    VEK_DrawModelGroups(&gSkyModel, 0);
    glUseProgram(0);
    glPopMatrix();
    glDepthMask(GL_TRUE);
}
