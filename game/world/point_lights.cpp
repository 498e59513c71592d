#include "point_lights.h"

#include "deferred_lighting.h"
#include "game_hooks.h"
#include "frame_view.h"
#include "quad_draw.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "world_programs.h"
#include "vek_math.h"
#include "vek_model.h"
#include "vek_window.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>

PointLight gPointLights[POINT_LIGHT_CAPACITY];
int32_t gPointLightCount = 0;
uint8_t gPointLightsAdded = 0;
VEK_Ms3d_model* gLightVolumeModel = nullptr;

void SetLightEnabled(PointLight* light, uint8_t enabled) { light->enabled = enabled; }

void SetLightColor(PointLight* light, float r, float g, float b, float a)
{
    light->colour[0] = r;
    light->colour[1] = g;
    light->colour[2] = b;
    light->colour[3] = a;
}

void SetLightRange(PointLight* light, float range) { light->range = range; }
void SetLightPower(PointLight* light, float power) { light->power = power; }
void SetLightMatrix(PointLight* light, const float matrix[16]) { std::memcpy(light->matrix, matrix, sizeof light->matrix); }

void ResetPointLights()
{
    gPointLightCount = 0;
    gPointLightsAdded = 0;
}

PointLight* AddPointLight()
{
    gPointLightsAdded = 1;
    if (gPointLightCount < 0 || gPointLightCount >= POINT_LIGHT_CAPACITY)
        return nullptr;
    PointLight* light = &gPointLights[gPointLightCount++];
    light->active = 1;
    SetLightEnabled(light, 1);
    return light;
}

namespace {

void AttachSceneColour()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gScreenTexture5, 0);
}

void AttachDeferredTarget(uint32_t texture)
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDeferredFramebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
}

// Projection of the main view, model-view identity and the camera's view.
void MainPerspective()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspect = gScreenHeight > 0 ? (double)gScreenWidth / (double)gScreenHeight : 1.0;
    gluPerspective(gViewProjection.fieldOfView, aspect, gViewProjection.nearPlane, gViewProjection.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CallFrameSeam(gApplyCameraViewSeam);
}

// Unit sphere of 8 rings x 12 segments, faces wound like the game's models
// (outward faces clockwise).
void DrawBuiltInSphere()
{
    const int rings = 8, segments = 12;
    const float pi = 3.14159265f;
    glBegin(GL_QUADS);
    for (int r = 0; r < rings; ++r) {
        const float p0 = pi * (float)r / rings - pi / 2, p1 = pi * (float)(r + 1) / rings - pi / 2;
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2 * pi * (float)s / segments, a1 = 2 * pi * (float)(s + 1) / segments;
            // Clockwise seen from outside.
            glVertex3f(std::cos(p0) * std::cos(a0), std::sin(p0), std::cos(p0) * std::sin(a0));
            glVertex3f(std::cos(p0) * std::cos(a1), std::sin(p0), std::cos(p0) * std::sin(a1));
            glVertex3f(std::cos(p1) * std::cos(a1), std::sin(p1), std::cos(p1) * std::sin(a1));
            glVertex3f(std::cos(p1) * std::cos(a0), std::sin(p1), std::cos(p1) * std::sin(a0));
        }
    }
    glEnd();
}

}  // namespace

void ClearLightAccumulation()
{
    if (!gDeferredFramebuffer)  // no framebuffers: nothing to clear
        return;
    AttachDeferredTarget(gLightAccumTexture);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void RenderDeferredNormals()
{
    if (!gPointLightsAdded)
        return;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gDeferredFramebuffer);
    glClearColor(1, 1, 1, 1);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, gDeferredNormalTexture, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, gDeferredWidth, gDeferredHeight);
    MainPerspective();

    glPolygonOffset(1, 1);
    glEnable(GL_POLYGON_OFFSET_FILL);
    UseTerrainnormalShader();
    CallFrameSeam(gDrawTerrainNormalsSeam);
    UnbindShader();
    CallFrameSeam(gDrawShipNormalsSeam);
    CallFrameSeam(gDrawActorsNormalPassSeam);

    glPolygonOffset(-4, -4);
    glEnable(GL_POLYGON_OFFSET_FILL);
    CallFrameSeam(gDrawBuildingsDeferredNormalsSeam);
    glDisable(GL_POLYGON_OFFSET_FILL);

    CallFrameSeam(gDrawCarsNormalsSeam);
    CallFrameSeam(gDrawShipsNormalsSeam);
    CallFrameSeam(gDrawVehiclesNormalsSeam);
    SetMaterial();

    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, gScreenWidth, gScreenHeight);
    AttachSceneColour();
    glPolygonOffset(0, 0);
}

void BeginDeferredLightPass(uint32_t normalTexture, uint32_t depthTexture)
{
    glUseProgram(gDeferredLightPointProgram);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, normalTexture);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
}

void RenderDeferredLights()
{
    if (!gPointLightsAdded)
        return;
    AttachDeferredTarget(gLightAccumTexture);
    glViewport(0, 0, gDeferredWidth, gDeferredHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspect = gScreenHeight > 0 ? (double)gScreenWidth / (double)gScreenHeight : 1.0;
    gluPerspective(gViewProjection.fieldOfView, aspect, gViewProjection.nearPlane, gViewProjection.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    CallFrameSeam(gApplyCameraViewSeam);

    BeginDeferredLightPass(gDeferredNormalTexture, gScreenDepthStencilTexture);
    const VEK_Matrix inverse =
        VEK_MakePerspective(60.0f, (float)VEK_WIN_WIDTH, (float)VEK_WIN_HEIGHT, 0.05f, 200000.0f);
    glUniformMatrix4fv(gDeferredLightPointLocProjectionBiasInverse, 1, GL_FALSE, inverse.m);
    glDisable(GL_DEPTH_TEST);

    // Only the volume's inner faces: each lit pixel gets one layer, and a
    // light whose range holds the eye still lights its surroundings.
    GLint cullMode = GL_FRONT;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    const int32_t count = gPointLightCount < POINT_LIGHT_CAPACITY ? gPointLightCount : POINT_LIGHT_CAPACITY;
    for (int32_t i = 0; i < count; ++i) {
        const PointLight& light = gPointLights[i];
        if (!light.active)
            continue;
        glUniform3f(gDeferredLightPointLocLcolor, light.colour[0], light.colour[1], light.colour[2]);
        glUniform1f(gDeferredLightPointLocPower, light.power);
        glUniform4f(gDeferredLightPointLocPos, light.matrix[12], light.matrix[13], light.matrix[14], light.range);
        if (gLightVolumeModel)
            VEK_DrawModelGeometry(gLightVolumeModel);
        else
            DrawBuiltInSphere();
    }
    glCullFace((GLenum)cullMode);
    if (!culling)
        glDisable(GL_CULL_FACE);

    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glUseProgram(0);
    AttachSceneColour();
    glViewport(0, 0, gScreenWidth, gScreenHeight);
}

void CompositeDeferredLights()
{
    if (!gPointLightsAdded)
        return;
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, gScreenWidth, 0, gScreenHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (gPostEffectLevel >= 0)
        UseFinalShader((float)gScreenWidth, (float)gScreenHeight);
    DrawTexturedQuad2D(gLightAccumTexture, 0, 1, 0, 1, 0, (float)gScreenWidth, 0, (float)gScreenHeight);
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
