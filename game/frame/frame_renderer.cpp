/*
 * Renders one frame as a fixed chain of passes: the terrain shadow map and cascades, the sky and
 * clouds into the reduced target for the light rays, SSAO in the quarter target, the wet-ground
 * and water reflections and the water refraction, then the main scene into the screen target, the
 * outside or cockpit view, the deferred lights, the post effects, the overlays and the copy to the
 * window. Without framebuffer support, only the shadow strength step, a direct-to-window setup and
 * a shorter scene list run. Passes share GL state, so their order matters. gStrength carries the
 * shadow strength from the first pass to every shaded draw. Calls into other parts go through
 * gFrameRendererSeams.
 */
#include "frame_renderer.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include "asset_lists.h"
#include "birds.h"
#include "building_draw.h"
#include "bucket_rope.h"
#include "camera_state.h"
#include "clouds.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "falling_leaves.h"
#include "fast_math.h"
#include "fire_dousing.h"
#include "fire_effects.h"
#include "flares.h"
#include "fog_banks.h"
#include "game_hooks.h"
#include "help_flares.h"
#include "frame_view.h"
#include "level_loader.h"
#include "point_lights.h"
#include "post_processing.h"
#include "profiler.h"
#include "quad_draw.h"
#include "rain.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "seam_call.h"
#include "settings.h"
#include "world_programs.h"
#include "shadow_cascade_config.h"
#include "sky_dome.h"
#include "start_textures.h"
#include "sun_flare.h"
#include "terrain_draw.h"
#include "terrain_shadow_map.h"
#include "trees.h"
#include "vegetation.h"
#include "vek_glutil.h"
#include "vek_shadow_cascades.h"
#include "vek_window.h"
#include "water_particles.h"
#include "water_surface.h"
#include "weather_state.h"
#include "world_render_state.h"

// Foam shader time, advanced only while not paused and kept below 10 by the fmod in
// MainSceneSection.
float gFoamTime = 0.0f;
// The moon billboard's position; its height also sets the billboard's alpha (0.0001 times y), so y
// 5000 draws at 0.5 and 10000 or more at full.
float gMoonPosition[3] = {0.0f, -100000.0f, 0.0f};
// Value-initialised, so every member starts zeroed until its owner fills it in.
FrameRendererSeams gFrameRendererSeams = {};

namespace {

// Every pass that resets the modelview or switches target calls this again, so that it starts from
// the camera's view.
void UpdateCamera()
{
    CallFrameSeam(gApplyCameraViewSeam);
}

void BindFramebuffer(uint32_t fbo)
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
}

// Leaves the modelview at identity, so callers must apply the camera afterwards; the aspect is w
// over h of the target being set up.
void MainPerspective(int32_t w, int32_t h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(gViewProjection.fieldOfView, (float)w / (float)h, gViewProjection.nearPlane,
                   gViewProjection.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Full texture coordinates over 0..w, 0..h; with QUAD_KEEP_TEXTURE it draws with the units the
// caller has already bound, as the SSAO pass does.
void FullQuad(uint32_t texture, int32_t w, int32_t h)
{
    DrawTexturedQuad2D(texture, 0, 1, 0, 1, 0, (float)w, 0, (float)h);
}

// A screen-size texture over the screen, texel for pixel.
void CopyQuad(uint32_t texture, int32_t w, int32_t h)
{
    // The lambda captures nothing, so the size reaches it through the context pointer instead.
    const float size[2] = {(float)w, (float)h};
    WithNearestTexels(
        texture,
        [](const void* c) {
            const float* s = static_cast<const float*>(c);
            DrawTexturedQuad2D(QUAD_KEEP_TEXTURE, 0, 1, 0, 1, 0, s[0], 0, s[1]);
        },
        size);
}

struct FrameImages {
    uint32_t moon, foam, foamNormal, zeroNormal, black;
};

// Looked up by path on every call: once per frame in RenderFrame, and again in OutsideView for the
// zero normal map.
FrameImages Images()
{
    return {StartTextureByPath("gfx/moon.png"), StartTextureByPath("gfx/water/foam.dds"),
            StartTextureByPath("gfx/water/foam_NRM.png"), StartTextureByPath("gfx/zeronmap.png"),
            StartTextureByPath("gfx/black.png")};
}

// Copied from the cascade strength right after ShadowSection, so it is 0 without framebuffers or
// with shadows off, and 0.4 otherwise.
float gStrength = 0.0f;  // this frame's shadow strength, as handed to the shaded draws

// GL transforms a light position by the current modelview, so this is called after the camera is
// applied, and inside mirrored matrices, to place light 0 in that eye space.
void Lights0()
{
    glLightfv(GL_LIGHT0, GL_POSITION, gLightPosition);
}

// The window gets the whole frame at the end, an opaque quad of the scene
// colour over W x H with no depth test: clearing it before is work nobody
// sees. Another target left bound is cleared.
void ClearUnlessWindow()
{
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    if (bound == 0 && VEK_WIN_WIDTH == gScreenWidth && VEK_WIN_HEIGHT == gScreenHeight)
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The terrain shadow map comes first, then the cascades. The strength written here is the only
// source of gStrength, so every early return sets it to 0.
void ShadowSection(int32_t rw, int32_t rh)
{
    ProfileDetail("S frame start: ");
    if (!gFboSupported) {
        gShadowCascadeConfig.strength = 0.0f;
        return;
    }
    UpdateCamera();
    ClearUnlessWindow();
    RenderTerrainShadowMap();
    ProfileDetail("S terrain map: ");
    // The camera is applied again after the terrain map, so that the cascade setup starts from the
    // view.
    UpdateCamera();
    ClearUnlessWindow();
    if (!gShadowsEnabled) {
        gShadowCascadeConfig.strength = 0.0f;
        return;
    }
    gShadowCascadeConfig.strength = 0.4f;
    // The light vector handed to the cascades is the camera-to-light heading
    // and pitch in degrees, as they are.
    const float heading = VEK_GetHeadingDegrees(gCamera.x, gCamera.z, gLightPosition[0], gLightPosition[2]);
    const float pitch = VEK_GetPitchDegrees(gCamera.x, gCamera.y, gCamera.z, gLightPosition[0], gLightPosition[1],
                                            gLightPosition[2]);
    // Distance of the camera from the ground under it, scaled by 1.25; the fabs keeps it positive
    // below ground. A camera 40 above the ground gives 50.
    const float g = std::fabs(gCamera.y - GetGroundHeight(gCamera.x, gCamera.z)) * 1.25f;
    // The aspect comes from the reduced target, not the screen.
    SetShadowCascadeParameters((float)rw / (float)rh, gViewProjection.fieldOfView, g);
    // The cascades slice the view along the camera's world matrix, not the view matrix.
    VEK_RenderShadowCascades(heading, pitch, 20.0f, 0.0f, gCameraMatrix.m);
}

// Draws the light-ray source into gReducedTexture2. The frustum and the flare and point-light
// counts are reset here too, so this must run before any draw that collects them.
void RaysSection(int32_t rw, int32_t rh)
{
    MainPerspective(rw, rh);
    BindFramebuffer(gSceneFramebuffers.reduced);
    AttachColourTexture(gReducedTexture2);
    UpdateCamera();
    if (gMotionBlur) {
        // The view matrix is copied with its translation (elements 12 to 14) scaled by 0.01, e.g.
        // an offset of 500 becomes 5, and then inverted as a rigid matrix.
        glGetFloatv(GL_MODELVIEW_MATRIX, gMotionBlurViewMatrix.m);
        for (int i = 12; i < 15; ++i)
            gMotionBlurViewMatrix.m[i] *= 0.01f;
        gMotionBlurInverseView = VEK_InvertRigidMatrix(&gMotionBlurViewMatrix);
    }
    VEK_ExtractFrustum(&gFrustum);
    ResetFlareSpriteCounts();
    ResetPointLights();
    // At graphics level 0 the frustum and counters are still reset, but no sky or clouds are drawn
    // for the rays.
    if (gGraphicsLevel == 0) {
        BindFramebuffer(0);
        return;
    }
    if (gGraphicsLevel > 1)
        DrawSkyDome(gCamera.x, gCamera.y, gCamera.z);
    glEnable(GL_BLEND);
    DrawClouds(1);
    glDisable(GL_DEPTH_TEST);
    // The screen depth-stencil texture is drawn over the sky through the depth2 shader, before
    // this frame's main scene writes it.
    Begin2D(rw, rh);
    UseDepth2Shader();
    FullQuad(gScreenDepthStencilTexture, rw, rh);
    glUseProgram(0);
    End2D();
    glEnable(GL_DEPTH_TEST);
    ProfileDetail("R ray source: ");
    // Runs after the ray source is drawn, with the reduced target still bound.
    UpdateSunVisibility();
    BindFramebuffer(0);
}

// Runs only with SSAO on and graphics level above 1. The normal-depth goes into quarter texture 3,
// with texture 4 as depth. The occlusion, read from 4, 3 and the noise, goes into texture 1.
void SsaoSection(int32_t rw, int32_t rh)
{
    if (!(gSsaoEnabled && gGraphicsLevel > 1))
        return;
    const int32_t qw = gQuarterTargetWidth, qh = gQuarterTargetHeight;
    MainPerspective(qw, qh);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    UpdateCamera();
    BindFramebuffer(gQuarterFramebuffer);
    glClearColor(1, 1, 1, 1);
    AttachColourTexture(gQuarterTexture3);
    // Depth goes into a texture here so that the occlusion shader can sample it on unit 2.
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, gQuarterTexture4, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    DrawBuildingsNormalDepth();
    UseNormaldepthAlphaShader();
    if (Ask(gFrameRendererSeams.aircraftMode))
        Seam(gFrameRendererSeams.drawAircraft);
    Seam(gFrameRendererSeams.drawVehiclesRaysPass);
    Seam(gFrameRendererSeams.drawCarsRaysPass);
    Seam(gFrameRendererSeams.drawShipsRaysPass);
    Seam(gFrameRendererSeams.drawActorsGeometry);
    DrawTerrainNormalDepth();
    glUseProgram(0);
    ProfileDetail("A normal depth: ");
    SetMaterial();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    Begin2D(qw, qh);
    AttachColourTexture(gQuarterTexture1);
    glClear(GL_COLOR_BUFFER_BIT);
    UseSsaoShader(100.0f);
    BindTextureUnit(2, gQuarterTexture4);
    BindTextureUnit(1, gQuarterTexture3);
    BindTextureUnit(0, gSsaoNoiseTexture);
    FullQuad(QUAD_KEEP_TEXTURE, qw, qh);
    glUseProgram(0);
    ProfileDetail("A occlusion: ");
    // A two-pass blur, 1 into 2 and back into 1, so the result ends in texture 1 whether or not
    // the blur runs.
    if (gSsaoBlurEnabled) {
        AttachColourTexture(gQuarterTexture2);
        UseSsblur1Shader(2.0f);
        FullQuad(gQuarterTexture1, qw, qh);
        AttachColourTexture(gQuarterTexture1);
        UseSsblur2Shader(2.0f);
        FullQuad(gQuarterTexture2, qw, qh);
        glUseProgram(0);
    }
    End2D();
    glEnable(GL_DEPTH_TEST);
    // The quarter framebuffer keeps its own depth renderbuffer for later users.
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 gQuarterDepthRenderbuffer);
    BindFramebuffer(0);
    glEnable(GL_BLEND);
    // Blending and the reduced-size perspective are restored for the sections that follow.
    MainPerspective(rw, rh);
}

// Binds the reduced framebuffer even when it returns early. Both water sections that follow attach
// to whatever is bound and count on this binding.
void WetReflectionSection(int32_t rw, int32_t rh)
{
    BindFramebuffer(gSceneFramebuffers.reduced);
    glLoadIdentity();
    UpdateCamera();
    if (!(gRainAmount > 0.0f && gGraphicsLevel > 0))
        return;
    AttachColourTexture(gReducedTexture6);
    glClear(GL_DEPTH_BUFFER_BIT);
    glCullFace(GL_BACK);
    glPushMatrix();
    // Sky drawn upside down at the camera's mirrored height. With the translate that follows,
    // terrain heights map from y to 2 times camera y, minus y.
    glScalef(1, -1, 1);
    DrawSkyDome(gCamera.x, -gCamera.y, gCamera.z);
    glTranslatef(0, -2.0f * gCamera.y, 0);
    DrawTerrain();
    glPopMatrix();
    const float g = GetGroundHeight(gCamera.x, gCamera.z);
    const double plane[4] = {0, -1, 0, 0};
    // GL fixes a clip plane in eye space when it is given, so the push and translate put it at the
    // ground height g, keeping the side where y is at most g.
    glPushMatrix();
    glTranslatef(0, g, 0);
    glClipPlane(GL_CLIP_PLANE0, plane);
    glPopMatrix();
    // Buildings are drawn offset by 2g + 0.5, e.g. 20.5 for ground at 10. The modelview stays
    // translated until the next section loads identity.
    glTranslatef(0, 2.0f * g + 0.5f, 0);
    glEnable(GL_CLIP_PLANE0);
    DrawBuildingsReflected(-1.0f);
    glDisable(GL_CLIP_PLANE0);
    SetMaterial();
    // Reflection passes cull back faces, because mirroring flips the winding; front-face culling
    // is put back for the rest of the frame.
    glCullFace(GL_FRONT);
    AttachColourTexture(gReducedTexture5);
    glDisable(GL_DEPTH_TEST);
    Begin2D(rw, rh);
    // Copies gReducedTexture6 into gReducedTexture5, through the final shader only when the
    // post-effect level is 0 or more.
    if (gPostEffectLevel >= 0)
        UseFinalShader((float)rw, (float)rh);
    FullQuad(gReducedTexture6, rw, rh);
    glUseProgram(0);
    End2D();
    glEnable(GL_DEPTH_TEST);
}

// Mirrors the scene about y = 0 into gReducedTexture6, then blurs it into gReducedTexture4. The y
// scale stays on the modelview after the pop at the end, until the next identity.
void WaterReflectionSection(int32_t rw, int32_t rh)
{
    glLoadIdentity();
    UpdateCamera();
    AttachColourTexture(gReducedTexture6);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glScalef(1, -1, 1);
    glCullFace(GL_BACK);
    DrawSkyDome(gCamera.x, -gCamera.y, gCamera.z);
    glEnable(GL_BLEND);
    if (gGraphicsLevel > 0)
        DrawClouds(0);
    if (gGraphicsLevel > 1)
        DrawWaterParticles();
    glDisable(GL_BLEND);
    // The terrain gets an extra 1.5 y scale, and its own clip plane set under that scale and a
    // -0.5 offset; the inner push and pop keep these off the later draws.
    glPushMatrix();
    if (gGraphicsLevel > 0) {
        const double plane[4] = {0, 1, 0, 0};
        glPushMatrix();
        glScalef(1, 1.5f, 1);
        glPushMatrix();
        glTranslatef(0, -0.5f, 0);
        glClipPlane(GL_CLIP_PLANE0, plane);
        glPopMatrix();
        Lights0();
        glEnable(GL_CLIP_PLANE0);
        DrawTerrain();
        glDisable(GL_CLIP_PLANE0);
        glPopMatrix();
    }
    // Given under the mirrored matrix, this plane keeps the y ≥ 0 side of mirrored space for the
    // buildings and vehicles.
    const double plane3[4] = {0, 1, 0, 0};
    glClipPlane(GL_CLIP_PLANE3, plane3);
    glEnable(GL_CLIP_PLANE3);
    if (gGraphicsLevel > 1)
        DrawBuildingsReflected(1.0f);
    Seam(gFrameRendererSeams.drawShips, (uint8_t)1, 0.0f, (uint8_t)0);
    Seam(gFrameRendererSeams.drawActors, (uint8_t)1, (uint8_t)0);
    Seam(gFrameRendererSeams.drawVehicles, (uint8_t)1, 0.0f, (uint8_t)0, (uint8_t)0);
    Seam(gFrameRendererSeams.drawNearestVehicle, (uint8_t)1, 0.0f, (uint8_t)0, (uint8_t)0);
    glDisable(GL_CLIP_PLANE3);
    SetMaterial();
    Lights0();
    glPopMatrix();
    glCullFace(GL_FRONT);
    // The blurred reflection the water programs sample.
    AttachColourTexture(gReducedTexture4);
    glDisable(GL_DEPTH_TEST);
    Begin2D(rw, rh);
    UseBlur1Shader(1.5f, 1.0f);
    FullQuad(gReducedTexture6, rw, rh);
    glUseProgram(0);
    End2D();
    glEnable(GL_DEPTH_TEST);
}

// Reuses gReducedTexture6 as scratch, cleared to black. The reflection must already be blurred out
// into gReducedTexture4, or this pass would overwrite it.
void WaterRefractionSection()
{
    AttachColourTexture(gReducedTexture6);
    glLoadIdentity();
    UpdateCamera();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Lights0();
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    DrawSeaBottom();
    Seam(gFrameRendererSeams.drawShips, (uint8_t)0, 0.0f, (uint8_t)1);
    Seam(gFrameRendererSeams.drawActors, (uint8_t)0, (uint8_t)1);
    Seam(gFrameRendererSeams.drawVehicles, (uint8_t)1, 0.0f, (uint8_t)0, (uint8_t)1);
    Seam(gFrameRendererSeams.drawNearestVehicle, (uint8_t)1, 0.0f, (uint8_t)0, (uint8_t)1);
    if (gGraphicsLevel > 1)
        DrawBuildingsReflected(1.0f);
    SetMaterial();
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
}

void SearchlightLight(int32_t on)
{
    Seam(gFrameRendererSeams.enableSearchlightLight, on);
}

// The dome as if at the far plane, where the ground's depth (drawn first)
// has left the cleared depth: it does not write depth, so only the pixels it
// shades change, and the ground covers the rest afterwards anyway.
void SkyBehindTheGround()
{
    // The current depth function is read first so it can be put back; the depth range returns to
    // 0..1 afterwards.
    GLint func = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glDepthRange(1.0, 1.0);
    glDepthFunc(GL_LEQUAL);
    DrawSkyDome(gCamera.x, gCamera.y, gCamera.z);
    glDepthFunc((GLenum)func);
    glDepthRange(0.0, 1.0);
}

// The screen target gets gScreenTexture5 as colour and one texture for both depth and stencil.
void MainSceneSection(const FrameImages& img)
{
    const int32_t w = gScreenWidth, h = gScreenHeight;
    BindFramebuffer(0);
    MainPerspective(w, h);
    BindFramebuffer(gSceneFramebuffers.screen);
    AttachColourTexture(gScreenTexture5);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                              gScreenDepthStencilTexture, 0);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D,
                              gScreenDepthStencilTexture, 0);
    glClearColor(1, 1, 1, 1);
    // The stencil goes with the depth: the HUD's clipped gauges and the map
    // clear only the squares they draw in and count on zero elsewhere, and a
    // depth-only clear of the packed buffer costs more than a whole one.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    UpdateCamera();
    Lights0();
    // Terrain depth goes first, so that the sky pass can draw only where nothing closer was laid.
    DrawTerrainDepthFirst();
    ProfileDetail("T prepass: ");
    // The sea's depth before the sky, so that the sky shades only what the
    // ground and the sea leave open.
    DrawWaterPlaneDepthFirst();
    ProfileDetail("T water prepass: ");
    SkyBehindTheGround();
    ProfileDetail("T sky: ");
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    // Alpha from the moon's height; see gMoonPosition.
    glColor4f(1, 1, 1, 0.0001f * gMoonPosition[1]);
    glBindTexture(GL_TEXTURE_2D, img.moon);
    DrawBillboard(gMoonPosition[0], gMoonPosition[1], gMoonPosition[2], 3500.0f, gCamera.heading + gCamera.pitch);
    glColor4f(1, 1, 1, 1);
    SearchlightLight(1);
    // A light fog while the water plane draws. After it the density follows cloudiness, e.g. 0.5
    // gives 0.00006.
    glFogf(GL_FOG_DENSITY, 0.00005f);
    // Its colour passes over the depth laid first (which lies behind it) and
    // writes the plane's own depth: a depth pass after it would add nothing.
    DrawWaterPlane();
    ProfileDetail("T water: ");
    glFogf(GL_FOG_DENSITY, 0.0001f * gCloudiness + 0.00001f);
    UpdateFogShaderParams();
    glDisable(GL_LIGHT1);
    if (gGraphicsLevel > 1) {
        BindTextureUnit(1, img.foamNormal);
        BindTextureUnit(0, img.foam);
        // Advanced 0.00035 per unit of frame factor.
        if (!gPaused)
            gFoamTime += 0.00035f * gFrameFactor;
        // One step whatever the frame factor: after a long stall it can be
        // so large that taking 10 off at a time would never get below 10.
        gFoamTime = std::isfinite(gFoamTime) ? std::fmod(gFoamTime, 10.0f) : 0.0f;
        UseFoamShader(gFoamTime);
        // Foam is drawn without the depth test and without depth writes, so it lays over whatever
        // is there.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        DrawFoamMesh();
        glDepthMask(GL_TRUE);
        glUseProgram(0);
        glEnable(GL_DEPTH_TEST);
    }
    SearchlightLight(1);
    // Cascade matrices are loaded before the terrain and the shaded draws that use gStrength.
    if (gShadowsEnabled)
        VEK_LoadShadowCascadeMatrices();
    // The negative offset pulls terrain fragments in front of the depth its own prepass already
    // wrote at the same surface.
    glPolygonOffset(-1, -2);
    glEnable(GL_POLYGON_OFFSET_FILL);
    DrawTerrain();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0, 0);
    glDisable(GL_LIGHT1);
    ProfileDetail("T terrain: ");
    DrawTreeBillboards();
    ProfileDetail("T treebb: ");
    Seam(gFrameRendererSeams.drawShips, (uint8_t)0, gStrength, (uint8_t)0);
    DrawBuildings(gStrength);
    ProfileDetail("T buildings: ");
    DrawWaterGrid();
    ProfileDetail("T watergrid: ");
    // Decals write no depth, and read the scene depth texture on unit 1 through the watercircle
    // shader.
    glDepthMask(GL_FALSE);
    UseWatercircleShader();
    BindTextureUnit(1, gScreenDepthStencilTexture);
    Seam(gFrameRendererSeams.drawWaterDecals);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
    ProfileDetail("T decals: ");
    DrawTreeModels(0, 0, gStrength);
    ProfileDetail("T treemodels: ");
    glDisable(GL_BLEND);
    Seam(gFrameRendererSeams.drawActors, (uint8_t)0, (uint8_t)0);
    Seam(gFrameRendererSeams.drawBuoys);
}

// Car and fire lights are projected only with withCars; the cockpit view passes false and skips
// both.
void ProjectLights(bool withCars)
{
    if (withCars)
        Seam(gFrameRendererSeams.projectCarsToScreen);
    if (withCars)
        Seam(gFrameRendererSeams.projectFireLights);
    Seam(gFrameRendererSeams.projectPlacedObjectLights);
    Seam(gFrameRendererSeams.projectProgramLights);
    Seam(gFrameRendererSeams.projectActiveHeliLights);
    ProfileDetail("F projections: ");
    DrawFlareSprites();
}

// Runs only at graphics level above 0 with framebuffers: normals, then lights, then the composite.
void DeferredLights()
{
    if (gGraphicsLevel > 0 && gFboSupported) {
        RenderDeferredNormals();
        RenderDeferredLights();
        ProfileDetail("I lights: ");
        CompositeDeferredLights();
    }
}

void OutsideView(bool onFoot)
{
    if (gGraphicsLevel > 0)
        DrawGrass(gStrength);
    ProfileSection("grass: ");
    DrawClouds(0);
    ProfileDetail("C clouds: ");
    DrawFog();
    ProfileSection("clouds: ");
    if (Ask(gFrameRendererSeams.missionActive))
        DrawHelpFlares();
    // The in-scene motion blur runs only when not on foot; on foot, RenderFrame applies its own
    // motion blur in post.
    if (!onFoot && gFboSupported)
        ApplyMotionBlurInScene();
    ProfileSection("motion blur: ");
    if (gShadowsEnabled)
        VEK_LoadShadowCascadeMatrices();
    Seam(gFrameRendererSeams.findNearestVehicle);
    // The zero normal map goes on unit 1 before the cars draw, and unit 0 is made active again.
    BindTextureUnit(1, Images().zeroNormal);
    glActiveTexture(GL_TEXTURE0);
    Seam(gFrameRendererSeams.drawCars, (uint8_t)0, gStrength, (uint8_t)0, (uint8_t)0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    Seam(gFrameRendererSeams.drawVehicles, (uint8_t)0, gStrength, (uint8_t)0, (uint8_t)0);
    ProfileSection("heli: ");
    if (Ask(gFrameRendererSeams.aircraftMode))
        Seam(gFrameRendererSeams.drawAircraft);
    SetMaterial();
    Seam(gFrameRendererSeams.drawNearestVehicle, (uint8_t)0, gStrength, (uint8_t)0, (uint8_t)0);
    ProfileDetail("F nearest vehicle: ");
    if (!gPaused)
        UpdateFlareGroupBlink();
    ProjectLights(true);
    ProfileDetail("F sprites: ");
    DrawWaterParticles();
    ProfileDetail("F waterparticles: ");
    DrawParticleEffects();
    ProfileSection("flares: ");
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    ProfileSection("max rotors: ");
    if (gRainAmount > 0.0f)
        DrawRain();
}

// The cockpit order: grass, light projections without cars, clouds and fog, particles, then
// deferred lights before the vehicles.
void CockpitView()
{
    if (gGraphicsLevel > 0)
        DrawGrass(gStrength);
    if (!gPaused)
        UpdateFlareGroupBlink();
    ProjectLights(false);
    DrawClouds(0);
    DrawFog();
    const bool intro = gIntroCameraOnSeam && gIntroCameraOnSeam();
    if (!intro) {
        Seam(gFrameRendererSeams.drawMissionMarkers);
        SetMaterial();
    }
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    DrawWaterParticles();
    DrawParticleEffects();
    if (gRainAmount > 0.0f)
        DrawRain();
    if (Ask(gFrameRendererSeams.missionActive))
        DrawHelpFlares();
    if (gFboSupported)
        ApplyMotionBlurInScene();
    glDisable(GL_BLEND);
    DeferredLights();
    // The attribute push keeps the vehicles' colour, depth and polygon state changes from leaking.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    Seam(gFrameRendererSeams.drawCars, (uint8_t)0, gStrength, (uint8_t)0, (uint8_t)0);
    Seam(gFrameRendererSeams.drawVehicles, (uint8_t)0, gStrength, (uint8_t)0, (uint8_t)0);
    if (Ask(gFrameRendererSeams.aircraftMode))
        Seam(gFrameRendererSeams.drawAircraft);
    // Depth is cleared before the nearest vehicle, so no scene geometry can hide it.
    glClear(GL_DEPTH_BUFFER_BIT);
    Seam(gFrameRendererSeams.drawNearestVehicle, (uint8_t)0, gStrength, (uint8_t)0, (uint8_t)0);
    SetMaterial();
    glPopAttrib();
}

}  // namespace

// Looks up the post-effect and flare textures into their globals; light volumes use the small
// sphere model.
void TakeFrameImages()
{
    gFrameOverlayTexture = StartTextureByPath("gfx/frame.png");
    gWaterEyeNormalTexture = StartTextureByPath("gfx/watereye_NRM.png");
    gSunSpriteTexture = StartTextureByPath("gfx/sunf.png");
    gLensTexture = StartTextureByPath("gfx/lens.png");
    gLensStreakTexture = StartTextureByPath("gfx/lenss.png");
    gOrbsTexture = StartTextureByPath("gfx/orbs.png");
    gLightVolumeModel = &gSmallSphereModel;
}

// Draws the shadow casters for one cascade, logging a ShadowCasterRow after each group.
void DrawSceneCallback(int32_t cascade)
{
    ShadowCasterRow(cascade, "setup");
    DrawBuildingModels();
    ShadowCasterRow(cascade, "buildings");
    Seam(gFrameRendererSeams.drawVehiclesGeometry);
    Seam(gFrameRendererSeams.drawCarsRaysPass);
    Seam(gFrameRendererSeams.drawShipsRaysPass);
    Seam(gFrameRendererSeams.drawActorsGeometry);
    ShadowCasterRow(cascade, "vehicles");
    DrawTreeModels(0, 1, 0.0f);
    ShadowCasterRow(cascade, "tree models");
    SetMaterial();
    // Billboards are single sheets: the light may see either side.
    glDisable(GL_CULL_FACE);
    // Per cascade, CascadeDrawsHalfForest picks whether only half the forest is drawn.
    DrawTreesDepth(1.0f, CascadeDrawsHalfForest(cascade));
    glEnable(GL_CULL_FACE);
    ShadowCasterRow(cascade, "tree sheets");
}

void RenderFrame()
{
    const int32_t w = gScreenWidth, h = gScreenHeight;
    const int32_t rw = gReducedTargetWidth, rh = gReducedTargetHeight;
    const FrameImages img = Images();
    const bool cockpit = Ask(gFrameRendererSeams.cockpitView);
    const bool onFoot = Ask(gFrameRendererSeams.playerOnFoot);
    // Read once at the start; the same value later gates the mission markers, the lens flare and
    // the black bars.
    const bool intro = gIntroCameraOnSeam && gIntroCameraOnSeam();

    ShadowSection(rw, rh);
    // Must follow ShadowSection, which sets the strength.
    gStrength = gShadowCascadeConfig.strength;
    ProfileSection("shadows: ");

    // The same setup RaysSection does (view, frustum, counter resets), with a clear of the window
    // instead.
    if (!gFboSupported) {
        // Without framebuffers the scene goes straight to the window.
        MainPerspective(w, h);
        UpdateCamera();
        VEK_ExtractFrustum(&gFrustum);
        ResetFlareSpriteCounts();
        ResetPointLights();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        RaysSection(rw, rh);
    }
    ProfileSection("rays: ");
    if (gFboSupported)
        SsaoSection(rw, rh);
    ProfileSection("ssao: ");
    // Must stay before the two water sections, which use the framebuffer it binds.
    if (gFboSupported)
        WetReflectionSection(rw, rh);
    ProfileSection("reflections: ");
    if (gFboSupported)
        WaterReflectionSection(rw, rh);
    ProfileSection("water reflection: ");
    if (gFboSupported)
        WaterRefractionSection();
    ProfileSection("water refraction: ");

    if (gFboSupported) {
        MainSceneSection(img);
    } else {
        // Fallback scene with no prepass, foam, decals or offset: sky, water, terrain, trees and
        // buildings straight to the window.
        UpdateCamera();
        Lights0();
        DrawSkyDome(gCamera.x, gCamera.y, gCamera.z);
        glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
        DrawWaterPlane();
        DrawTerrain();
        DrawTreeBillboards();
        DrawBuildings(gStrength);
        DrawTreeModels(0, 0, gStrength);
        glDisable(GL_BLEND);
    }
    glActiveTexture(GL_TEXTURE0);
    ProfileSection("terrain render: ");

    // Both the seam pointer and its answer are checked; the developer views draw only while the
    // free camera is on.
    if (gFreeCameraOnSeam && gFreeCameraOnSeam())
        Seam(gFrameRendererSeams.developerViews);
    // The test panel's Config views, whatever the camera.
    DrawDebugSectorViews(gCamera.x, gCamera.z);
    ProfileSection("keys: ");

    SetMaterial();
    glEnable(GL_BLEND);
    DrawBirds();
    ProfileSection("birds: ");

    // The screen target and its colour texture are bound again before the effects that follow.
    if (gFboSupported) {
        BindFramebuffer(0);
        BindFramebuffer(gSceneFramebuffers.screen);
        AttachColourTexture(gScreenTexture5);
    }
    // The water and fire steps run only while not paused, so a paused frame redraws without
    // advancing them.
    if (!gPaused) {
        ReleaseBucketWater();
        Seam(gFrameRendererSeams.updateBurningGround);
        CollectWaterParticles();
        DouseBurningCells();
        Seam(gFrameRendererSeams.updateWaterDecals);
    }
    ProfileSection("update water particle: ");

    glEnable(GL_ALPHA_TEST);
    DrawSunSprite();
    ProfileSection("sun flare: ");

    // Exactly one of OutsideView and CockpitView runs. The deferred lights run once either way,
    // since CockpitView calls them itself.
    if (!cockpit)
        OutsideView(onFoot);
    glDisable(GL_POLYGON_OFFSET_FILL);
    ProfileSection("outside: ");

    if (gFboSupported)
        Seam(gFrameRendererSeams.drawSearchlightCone);
    ProfileSection("searchlight: ");

    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    if (cockpit)
        CockpitView();
    else
        DeferredLights();
    ProfileSection("inside: ");

    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    Seam(gFrameRendererSeams.drawRescueHud);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    if (!gPaused) {
        UpdateWaterParticles();
        FillWaterParticleBuffers();
    }
    ProfileSection("flares whatever: ");

    // The hoist rope is skipped in free flight.
    if (!gFreeFlightMode)
        Seam(gFrameRendererSeams.drawHoistRope);
    Seam(gFrameRendererSeams.updateEditorPicking);
    glEnable(GL_DEPTH_TEST);
    glPolygonOffset(-1, -1);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The glass mask is drawn with a small negative polygon offset, so it lands in front of the
    // glass depth already laid.
    if (gFboSupported)
        RenderGlassMask();
    glPolygonOffset(0, 0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    if (onFoot)
        DrawFallingLeaves();
    if (!intro) {
        Seam(gFrameRendererSeams.drawMissionMarkers);
        SetMaterial();
    }
    // The 2D stage draws unlit, whatever a 3D pass left switched on: a lit
    // window copy or HUD darkens the whole picture.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    Begin2D(w, h);
    ProfileSection("main render: ");

    // Nothing after the frame pass reads the scene: it draws into the window.
    const bool intoWindow = gFboSupported && FramePassIsLastSceneRead(onFoot);
    if (gFboSupported) {
        ApplyRainOnGlass();
        ApplyFinalFilter();
        ProfileDetail("P final: ");
        glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
        ApplyBloom();
        ProfileDetail("P bloom: ");
        // When the frame pass is the last read of the scene it writes the window itself, and the
        // final copy below is skipped.
        if (intoWindow)
            ApplyFramePassToWindow();
        else
            ApplyFramePass();
        ProfileDetail("P bokeh: ");
        CompositeLightRays();
        ProfileDetail("P rays: ");
        CompositeSsao();
        ProfileDetail("P ssao: ");
    }
    if (!intro)
        DrawLensFlare();
    ProfileDetail("P lens flare: ");
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    // Letterbox bars at the top and bottom 12%. For h 1080, the top bar covers 0 to 129 (cast down
    // from 129.6) and the bottom bar 950.4 to 1080.
    if (intro) {
        FullQuad(img.black, w, (int32_t)(0.12f * h));
        DrawTexturedQuad2D(img.black, 0, 1, 0, 1, 0, (float)w, 0.88f * h, (float)h);
    }
    if (gFboSupported) {
        // The post motion blur on foot; off foot it was done inside the scene.
        if (onFoot)
            ApplyMotionBlur();
        glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
        ApplyDepthOfField();
    }
    ProfileSection("postprocess: ");

    Seam(gFrameRendererSeams.screenTextsAndGameSteps);
    ProfileSection("ending stuff: ");

    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    // The developer overlay draws only in developer mode, after the screen texts.
    if (gDevMode)
        Seam(gFrameRendererSeams.developerOverlay);

    Seam(gFrameRendererSeams.drawResetRing);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    Seam(gFrameRendererSeams.drawScreenFade);
    // Binds the window at full viewport, puts the frame overlay on unit 1, and copies
    // gScreenTexture5 texel for pixel unless the frame pass already wrote the window.
    if (gFboSupported) {
        BindFramebuffer(0);
        BindTextureUnit(1, gFrameOverlayTexture);
        glActiveTexture(GL_TEXTURE0);
        glViewport(0, 0, w, h);
        glColor4f(1, 1, 1, 1);
        if (!intoWindow)
            CopyQuad(gScreenTexture5, w, h);
    }
    // Closes the Begin2D opened before the post effects.
    End2D();
    ProfileDetail("present: ");
    // Depth testing is switched back on for whatever draws next.
    glEnable(GL_DEPTH_TEST);
}
