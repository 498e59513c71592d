#include "sky_dome.h"

#include <GL/glew.h>

#include "day_lighting.h"
#include "log.h"
#include "world_programs.h"
#include "vek_texture_cache.h"
#include "weather_state.h"

VEK_Ms3d_model gSkyModel;
uint32_t gSkyTextures[4] = {};
float gSkyShade = 0.0f;

void UpdateSkyShade() {
    gSkyShade = gDarkness;
}

bool LoadSkyAssets() {
    static const char* const kFiles[4] = {"gfx/sky/sky1.dds", "gfx/sky/sky2.dds", "gfx/sky/sky3.dds",
                                          "gfx/sky/sky4.dds"};
    for (int i = 0; i < 4; ++i) gSkyTextures[i] = VEK_LoadTexture(kFiles[i]);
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
    UseSkyShader(gCloudiness, 0.8f - gSkyShade + 0.1f);
    for (int unit = 3; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, gSkyTextures[unit]);
    }
    VEK_DrawModelGroups(&gSkyModel, 0);
    glUseProgram(0);
    glPopMatrix();
    glDepthMask(GL_TRUE);
}
