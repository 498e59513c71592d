// One frame of the pre-flight room: shadow cascades, normals and depth,
// ambient occlusion, light rays, the lit main pass with the wall clock, the
// glow of the highlighted spot, the composition and the captions.
//
// Targets (screen_textures.h rows): screen copy row 9 (the television
// picture when the frame starts, then the main pass's colour), menu picture
// row 10, monitor picture row 14, main depth row 18, ray texture row 11
// (reduced size), normal-depth rows 21-22 and occlusion rows 19-20 (quarter
// size, in gQuarterFramebuffer), glow A row 6 and glow B row 7 (no room pass
// uses them otherwise), and row 5 for the copy of the television picture the
// main pass draws the television screen from: the screen copy is that pass's
// own target and has just been cleared when group 4 is drawn.
#include "preflight_room.h"

#include "asset_lists.h"
#include "bitmap_font.h"
#include "building_models.h"
#include "frame_rate.h"
#include "frame_view.h"
#include "key_latches.h"
#include "localisation.h"
#include "menu_frame.h"
#include "quad_draw.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "shader_bank.h"
#include "shadow_cascade_config.h"
#include "weather_state.h"
#include "world_programs.h"
#include "world_render_state.h"
#include "vek_model.h"
#include "vek_shadow_cascades.h"
#include "vek_shadow_params.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

void FullQuad(uint32_t texture, float w, float h) { DrawTexturedQuad2D(texture, 0, 1, 0, 1, 0, w, 0, h); }

// The room camera: its projection for the current viewport and its view.
void ApplyRoomCamera(const PreflightCamera& c, int32_t w, int32_t h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50.0, (double)w / (double)(h > 0 ? h : 1), 0.1, 5000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const VEK_Matrix view = PreflightViewMatrix(c);
    glMultMatrixf(view.m);
}

// Groups 0 to 2 of the room model, each under its material; then the three
// screens: the television, the last menu frame and the monitor.
void DrawRoomGroups(bool secondTexture, uint32_t televisionPicture)
{
    VEK_Ms3d_model* room = &gBuildingModels[101];
    const bool blend = glIsEnabled(GL_BLEND) != 0, lighting = glIsEnabled(GL_LIGHTING) != 0;
    for (int32_t g = 0; g < 3 && g < (int32_t)VEK_GetGroupCount(room); ++g) {
        const int32_t material = VEK_GetGroupMaterialIndex(room, g);
        if (material < 0 || !VEK_ApplyMaterial(room, material, blend, lighting))
            continue;
        const VEK_ModelMaterial* m = VEK_GetMaterial(room, (uint32_t)material);
        if (secondTexture) {
            BindTextureUnit(1, m->textures[1]);
            BindTextureUnit(0, m->textures[0]);
        } else {
            BindTextureUnit(0, m->textures[0]);
        }
        VEK_DrawModelVao(room, g);
    }
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    const int32_t groups = (int32_t)VEK_GetGroupCount(room);
    const struct {
        int32_t group;
        uint32_t texture;
    } screens[3] = {{4, televisionPicture}, {5, gScreenTexture9}, {3, gScreenTexture10}};
    for (const auto& s : screens) {
        if (s.group >= groups)
            continue;
        glBindTexture(GL_TEXTURE_2D, s.texture);
        VEK_DrawModelVao(room, s.group);
    }
}

void DrawClock()
{
    // The clock draws with its own materials under the fixed pipeline.
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    float angles[3];
    ClockHandAngles(local.tm_hour, local.tm_min, local.tm_sec, angles);
    glPushMatrix();
    glTranslatef(-12.33f, 2.46f, 10.05f);
    VEK_DrawModel(&gMenuModels[0]);
    for (int i = 0; i < 3; ++i) {
        glPushMatrix();
        glRotatef(angles[i], 1.0f, 0.0f, 0.0f);
        VEK_DrawModel(&gMenuModels[1 + i]);
        glPopMatrix();
    }
    glPopMatrix();
}

void DrawCaptions(const PreflightSpotView spots[SPOT_COUNT], int32_t dx, int32_t dy)
{
    const float w = (float)gScreenWidth, h = (float)gScreenHeight;
    SelectMenuFont(2);
    for (int32_t i = 0; i < SPOT_COUNT; ++i)
        if (spots[i].lookedAt)
            DrawWrappedText((float)spots[i].x - 0.11f * w, (float)spots[i].y + 0.07f * w,
                            MenuText(kPreflightSpots[i].caption).c_str());
    SelectMenuFont(1);
    if (!gShowDebugInfo)
        return;
    char line[128];
    snprintf(line, sizeof line, "POS: %.1f  %.1f", dx / w, dy / h);
    PrintText((int32_t)(0.7f * w), (int32_t)(0.65f * h), line, 0, 0.35f);
    snprintf(line, sizeof line, "FPS: %.1f  %.2f", gFpsAverage, gFrameFactor);
    PrintText((int32_t)(0.7f * w), (int32_t)(0.55f * h), line, 0, 0.3f);
    snprintf(line, sizeof line, "BLE: %d  %d  %d", gDevTuneValues[0], gDevTuneValues[1], gDevTuneValues[2]);
    PrintText((int32_t)(0.7f * w), (int32_t)(0.51f * h), line, 0, 0.3f);
}

}  // namespace

void ClockHandAngles(int32_t hours, int32_t minutes, int32_t seconds, float angles[3])
{
    angles[0] = (float)(minutes / 2 + hours * 30);
    angles[1] = (float)(minutes * 6);
    angles[2] = (float)(seconds * 6);
}

void SetPreflightShadowCascades()
{
    gShadowCascadeConfig.strength = 0.75f;
    VEK_SHADOW_ASPECT = (float)gReducedTargetWidth / (float)(gReducedTargetHeight > 0 ? gReducedTargetHeight : 1);
    VEK_SHADOW_FOV = 50.0f;
    gShadowCascadeConfig.farDistance = 10.0f;
    VEK_SHADOW_AREA_SIZE = 250.0f;
    VEK_SHADOW_NEAR = 0.001f;
    VEK_SHADOW_SPLIT_WEIGHT = 0.975f;
    VEK_SetShadowCasterCallback(DrawPreflightShadowCasters);
    VEK_SHADOW_CASCADE_COUNT = 4;
    // The room is a close-up: every cascade keeps its full map.
    VEK_SHADOW_SMALL_CASCADES = 0;
    VEK_ResizeShadowCascades(2048);
    gShadowsEnabled = 1;
}

void DrawPreflightShadowCasters(int32_t)
{
    // VEK_DrawModel takes the busy byte, draws the whole body and frees it.
    VEK_DrawModel(&gBuildingModels[102]);
}

void DrawPreflightFrame(const PreflightCamera& camera, PreflightSpotView spots[SPOT_COUNT], bool firstFrame,
                        int32_t dx, int32_t dy)
{
    const int32_t W = gScreenWidth, H = gScreenHeight;
    const int32_t w1 = gReducedTargetWidth, h1 = gReducedTargetHeight;
    const int32_t w2 = gQuarterTargetWidth, h2 = gQuarterTargetHeight;
    const float fw = (float)W, fh = (float)H;

    // 1. Shadow cascades.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ApplyRoomCamera(camera, w1, h1);
    const float light0[4] = {-10000.0f, 26000.0f, 34000.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light0);
    const VEK_Matrix cascadeView = PreflightCascadeViewMatrix(camera);
    VEK_RenderShadowCascades(0.205f, 0.65f, 0.16f, 0.0f, cascadeView.m);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    // 2. Normals and depth.
    ApplyRoomCamera(camera, W, H);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyRoomCamera(camera, w2, h2);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gQuarterFramebuffer);
    AttachColourTexture(gQuarterTexture3);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, gQuarterTexture4, 0);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    UseNormaldepthAlphaShader();
    DrawRoomGroups(false, gScreenTexture5);
    UseNormaldepthAlphaShader();
    DrawClock();
    glUseProgram(0);
    SetMaterial();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);

    // 3. Ambient occlusion.
    Begin2D((float)w2, (float)h2);
    AttachColourTexture(gQuarterTexture1);
    glClear(GL_COLOR_BUFFER_BIT);
    BindTextureUnit(2, gQuarterTexture4);
    UseSsaoShader(30.0f);
    BindTextureUnit(1, gQuarterTexture3);
    BindTextureUnit(0, gSsaoNoiseTexture);
    FullQuad(QUAD_KEEP_TEXTURE, (float)w2, (float)h2);
    glUseProgram(0);
    if (gSsaoBlurEnabled) {
        for (int i = 0; i < 7; ++i) {
            AttachColourTexture(gQuarterTexture2);
            UseSsblur1Shader(2.0f);
            FullQuad(gQuarterTexture1, (float)w2, (float)h2);
            AttachColourTexture(gQuarterTexture1);
            UseSsblur2Shader(2.0f);
            FullQuad(gQuarterTexture2, (float)w2, (float)h2);
            glUseProgram(0);
        }
    }
    End2D();
    glEnable(GL_DEPTH_TEST);
    // The quarter framebuffer keeps its own depth renderbuffer for the world frame.
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 gQuarterDepthRenderbuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glEnable(GL_BLEND);

    // 4. The view the hot spots are tested in.
    ApplyRoomCamera(camera, W, H);
    const float light1[4] = {11000.0f, 12000.0f, 24000.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light1);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    double modelview[16], projection[16];
    int32_t viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    int32_t sun[2] = {0, 0};
    TestPreflightSpots(camera, modelview, projection, viewport, spots, sun);

    // 5. Light rays at the reduced size.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ApplyRoomCamera(camera, w1, h1);
    BindTextureUnit(5, StartTextureByPath("gfx/noise.dds"));
    glActiveTexture(GL_TEXTURE0);
    glPushMatrix();
    UseHangarShader(1.0f, light1, 1.0f);
    VEK_DrawModel(&gBuildingModels[100]);
    VEK_DrawModel(&gBuildingModels[101]);
    glUseProgram(0);
    glPopMatrix();
    glDisable(GL_DEPTH_TEST);
    Begin2D((float)w1, (float)h1);
    glBindTexture(GL_TEXTURE_2D, gReducedTexture1);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w1, h1);
    for (int i = 0; i < 5; ++i) {
        UseRadialShader(0.1f, 1.0f, 0.7f, sun[0], sun[1]);
        DrawTexturedQuad2D(QUAD_KEEP_TEXTURE, 0, 1, 1, 0, -(float)w1, (float)w1, (float)h1, -(float)h1);
        glUseProgram(0);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w1, h1);
    }
    End2D();
    glEnable(GL_DEPTH_TEST);

    // 6. The main pass, into the screen copy with the main depth. The
    // television picture is copied aside first (row 5).
    ApplyRoomCamera(camera, W, H);
    if (gMotionBlur || firstFrame) {
        float mv[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, mv);
        for (int i = 0; i < 16; ++i)
            gMotionBlurViewMatrix.m[i] = mv[i];
        for (int i = 12; i < 15; ++i)
            gMotionBlurViewMatrix.m[i] *= 0.01f;
        gMotionBlurInverseView = VEK_InvertRigidMatrix(&gMotionBlurViewMatrix);
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
    AttachColourTexture(gScreenTexture5);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    Begin2D(fw, fh);
    FullQuad(gScreenCopyTexture, fw, fh);
    End2D();
    glEnable(GL_DEPTH_TEST);
    AttachColourTexture(gScreenCopyTexture);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, gScreenDepthStencilTexture,
                              0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    VEK_LoadShadowCascadeMatrices();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    BindTextureUnit(3, StartTextureByPath("gfx/env.dds"));
    BindTextureUnit(2, StartTextureByPath("gfx/env2.dds"));
    glActiveTexture(GL_TEXTURE0);
    gCloudiness = 1.0f;
    glPushMatrix();
    const float light2[4] = {12000.0f, 20000.0f, 25000.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light2);
    UseHangarShader(1.0f, light2, 0.0f);
    DrawRoomGroups(true, gScreenTexture5);
    glPopMatrix();
    DrawClock();

    // 7. The highlighted spot's model into glow A, tested against the main depth.
    AttachColourTexture(gScreenTexture6);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPolygonOffset(-15.0f, 0.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    const int32_t spot = HighlightedSpot(spots);
    if (spot >= 0)
        VEK_DrawModel(&gMenuModels[kPreflightSpots[spot].menuModel]);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, 0.0f);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);

    // 8. Glow blur.
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    Begin2D(fw, fh);
    AttachColourTexture(gScreenTexture7);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < 2; ++i) {
        UseBlur1Shader(fh / fw, 1.0f);
        FullQuad(gScreenTexture6, fw, fh);
        glUseProgram(0);
        AttachColourTexture(gScreenTexture6);
        UseBlur2Shader(1.0f, 1.0f);
        FullQuad(gScreenTexture7, fw, fh);
        glUseProgram(0);
        AttachColourTexture(gScreenTexture7);
    }
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 gSceneFramebuffers.screenDepth);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    // 9. Composition on the window.
    glViewport(0, 0, W, H);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    FullQuad(gScreenCopyTexture, fw, fh);
    glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ONE);
    FullQuad(gScreenTexture6, fw, fh);
    gPreflightGlowPhase += 0.2f * gFrameFactor;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, (std::sin(gPreflightGlowPhase) + 1.0f) * 0.5f);
    FullQuad(gScreenCopyTexture, fw, fh);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    FullQuad(gQuarterTexture1, fw, fh);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (gMotionBlur) {
        glBindTexture(GL_TEXTURE_2D, gScreenCopyTexture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, W, H);
        BindTextureUnit(1, gScreenDepthStencilTexture);
        BindTextureUnit(0, gScreenCopyTexture);
        UseMotionShader();
        FullQuad(QUAD_KEEP_TEXTURE, fw, fh);
        glUseProgram(0);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_CONSTANT_ALPHA);
    glEnable(GL_ALPHA_TEST);
    FullQuad(gReducedTexture1, fw, fh);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, gScreenCopyTexture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, W, H);
        UseFinalShader(fw, fh);
        FullQuad(gScreenCopyTexture, fw, fh);
        glUseProgram(0);
    }

    // 10. Captions and the debug lines.
    DrawCaptions(spots, dx, dy);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    End2D();
    glEnable(GL_DEPTH_TEST);
}
