/*
 * Owns one 2048 x 2048 depth-texture framebuffer and the light pass that renders into it.
 * VEK_CreateShadowMap builds the framebuffer for comparison sampling. BeginShadowPass binds it,
 * sets a light projection and view, and records both in gShadowLightProjection and
 * gShadowLightView. EndShadowPass returns to the window framebuffer, viewport and camera
 * projection. BindShadowMapTextureMatrix composes the stored matrices with the camera's inverse on
 * unit 6, so it only gives a usable matrix once a Begin/End pair has filled them.
 */
#include "shadow_map.h"

#include "camera_state.h"
#include "frame_view.h"
#include "game_hooks.h"
#include "render_state.h"
#include "screen_size.h"
#include "terrain_grid.h"
#include "terrain_shadow_map.h"
#include "vek_model_options.h"
#include "vek_texture.h"
#include "vek_window.h"

#include <GL/glew.h>
#include <GL/glu.h>

uint32_t gShadowMapFramebuffer = 0, gShadowMapTexture = 0;
double gShadowLightProjection[16] = {};
double gShadowLightView[16] = {};

void VEK_CreateShadowMap()
{
    VEK_SetTextureWrap(GL_CLAMP_TO_EDGE);
    VEK_SetTextureFilter(GL_LINEAR);
    glGenFramebuffers(1, &gShadowMapFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, gShadowMapFramebuffer);
    glGenTextures(1, &gShadowMapTexture);
    glBindTexture(GL_TEXTURE_2D, gShadowMapTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison mode and LEQUAL, a lookup returns whether the fragment's r (its light-space
    // depth) is at or in front of the stored depth, not the depth itself. GL_INTENSITY spreads
    // that result over every channel.
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // Null data allocates storage only. The 2048 size must match the glViewport in
    // BeginShadowPass.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 2048, 2048, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE,
                 nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, gShadowMapTexture, 0);
    // A depth-only framebuffer needs no colour draw or read buffer, or it is incomplete on drivers
    // that require a colour attachment for them.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    InvalidateTerrainShadowMap();
}

void VEK_DeleteShadowMap()
{
    if (gShadowMapFramebuffer)
        glDeleteFramebuffers(1, &gShadowMapFramebuffer);
    if (gShadowMapTexture)
        glDeleteTextures(1, &gShadowMapTexture);
    // Zeroing both lets a later create or delete see that nothing is held.
    gShadowMapFramebuffer = gShadowMapTexture = 0;
}

void BindShadowMapTextureMatrix(const double cameraInverse[16])
{
    glActiveTexture(GL_TEXTURE6);
    glBindTexture(GL_TEXTURE_2D, gShadowMapTexture);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // GL post-multiplies, so a vertex meets the camera inverse first and the 0.5 scale and 0.5
    // offset last. The bias maps clip coordinates from -1..1 to 0..1; for example, -1 becomes 0.5
    // + 0.5 x -1 = 0.
    glTranslated(0.5, 0.5, 0.5);
    glScaled(0.5, 0.5, 0.5);
    glMultMatrixd(gShadowLightProjection);
    glMultMatrixd(gShadowLightView);
    glMultMatrixd(cameraInverse);
    glMatrixMode(GL_MODELVIEW);
}

void LoadShadowTextureMatrix()
{
    if (!gFboSupported)
        return;
    glPushMatrix();
    double cameraView[16], cameraInverse[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, cameraView);
    // The inverse assumes the model-view holds only rotation and translation. A scaled view would
    // give a wrong matrix.
    InvertRigidMatrixD(cameraView, cameraInverse);
    BindShadowMapTextureMatrix(cameraInverse);
    // Only the texture matrix stays on unit 6; the map is unbound again and unit 0 is active.
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glPopMatrix();
}

void BeginShadowPass(bool perspective, float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                     float targetZ)
{
    glBindFramebuffer(GL_FRAMEBUFFER, gShadowMapFramebuffer);
    glClear(GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A zero window height falls back to aspect 1 instead of dividing by zero.
    const double aspect = VEK_WIN_HEIGHT > 0 ? (double)VEK_WIN_WIDTH / (double)VEK_WIN_HEIGHT : 1.0;
    if (gIntroCameraOnSeam && gIntroCameraOnSeam()) {
        gluPerspective(60.0, aspect, 10.0, 4000.0);
    } else if (!perspective) {
        gluPerspective(35.0, aspect, 10.0, 4000.0);
    } else {
        // Kept inside a usable field of view: a camera below the ground or
        // far above it would give a degenerate projection.
        const double clearance = (double)gCamera.y - (double)GetTerrainHeight(gCamera.x, gCamera.z);
        // Clearance 100 gives 100 x 0.2 + 2 = 22 degrees. Clearance 900 gives 182, which is
        // clamped to 170, and negative clearance is clamped to 1.
        double fov = clearance * 20.0 * 0.01 + 2.0;
        fov = fov < 1.0 ? 1.0 : (fov > 170.0 ? 170.0 : fov);
        // Only NaN differs from itself, and it passes both clamps untouched because its
        // comparisons are false.
        if (fov != fov) fov = 2.0;
        gluPerspective(fov, aspect, 100.0, 4000.0);
    }
    // Read back after setup, so that BindShadowMapTextureMatrix uses exactly the matrices this
    // pass drew with.
    glGetDoublev(GL_PROJECTION_MATRIX, gShadowLightProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    gluLookAt(eyeX, eyeY, eyeZ, targetX, targetY, targetZ, 0.0, 1.0, 0.0);
    glGetDoublev(GL_MODELVIEW_MATRIX, gShadowLightView);
    glViewport(0, 0, 2048, 2048);
    glClear(GL_DEPTH_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_LESS);
    VEK_SetAlwaysCallDrawHooks(0);
    // Culling front faces writes back faces into the map. This moves the stored depth off lit
    // surfaces and reduces self-shadowing.
    glCullFace(GL_FRONT);
}

void EndShadowPass()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Pops the model-view that Begin pushed, which assumes model-view was the current mode on
    // entry. The push and the pop at the end keep the caller's matrix intact while the projection
    // is rebuilt.
    glPopMatrix();
    glPushMatrix();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, VEK_WIN_WIDTH, VEK_WIN_HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(gViewProjection.fieldOfView, gScreenHeight > 0 ? (double)gScreenWidth / gScreenHeight : 1.0,
                   gViewProjection.nearPlane, gViewProjection.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPopMatrix();
}
