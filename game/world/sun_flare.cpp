/*
 * Tracks the sun on screen each frame and draws what follows from it. UpdateSunVisibility projects
 * gLightPosition with the current matrices, tests whether the sun is ahead, steps the ray
 * strength, reads the pixel under the sun to step the glare, and at graphics level 2 runs the
 * radial ray passes. DrawSunSprite and DrawLensFlare later read the position, glare and strengths
 * it left. At levels where the update returns early, they keep whatever values were last stored.
 * Both strengths ramp by gFrameFactor-scaled steps rather than switching.
 */
#include "sun_flare.h"

#include "camera_state.h"
#include "day_lighting.h"
#include "deferred_lighting.h"
#include "fast_math.h"
#include "post_processing.h"
#include "quad_draw.h"
#include "render_state.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "settings.h"
#include "shader_bank.h"
#include "weather_state.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>

int32_t gSunScreenX = 0, gSunScreenY = 0;
float gSunGlare = 0.0f;
float gSunPixelBrightness = 0.0f;
float gSunCenterDistance = 0.0f;
uint32_t gSunSpriteTexture = 0, gLensTexture = 0, gLensStreakTexture = 0, gOrbsTexture = 0;
BillboardSeam gDrawBillboardSeam = nullptr;

namespace {

// Ray source and rays: render-target rows 12 and 11.
uint32_t RaysSource() { return gReducedTexture2; }
uint32_t LightRays() { return gReducedTexture1; }

// Swaps the colour target of whichever framebuffer is bound, so each caller must bind the right
// framebuffer first.
void Attach(uint32_t texture)
{
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
}

// Three radial passes, each blended over what its target holds: the first
// over the last frame's rays, the second over the ray source.
void RadialPasses(uint32_t rays, uint32_t source, float rw, float rh)
{
    const float s = gLightRaysStrength;
    // The clouds dim only the third term. For example, s 0.5 and cloudiness 0.2 give 0.1, 1.0 and
    // 0.4, centred on the sun's position in the reduced target.
    UseRadialShader(0.2f * s, 1.0f, (1.0f - gCloudiness) * s, gSunScreenX, gSunScreenY);
    // The three passes ping-pong: source into rays, rays into the scratch target, and scratch back
    // into rays. The result therefore ends in the first argument.
    const uint32_t order[3][2] = {{rays, RaysSource()}, {source, rays}, {rays, source}};
    for (const auto& step : order) {
        Attach(step[0]);
        DrawTexturedQuad2D(step[1], 0, 1, 1, 0, -rw, rw, rh, -rh);
    }
    glUseProgram(0);
}

void RayPasses()
{
    const float rw = (float)gReducedTargetWidth, rh = (float)gReducedTargetHeight;
    glDisable(GL_DEPTH_TEST);
    Begin2D(rw, rh);
    // The rays are a smear towards the sun: their passes run at a quarter of
    // the screen, over a copy of the source there and over their own last
    // rays, and the rays are carried up to the reduced target the composite
    // reads.
    uint32_t quarter[2] = {0, 0};
    // Without quarter targets, or at full post size, the passes run at reduced size, and the ray
    // source itself serves as the scratch target.
    if (!gPostFullSize && BindQuarterRaysTargets(quarter, nullptr, nullptr)) {
        const TexelFilters base(RaysSource(), GL_LINEAR, GL_LINEAR);  // shrunk, from its base level
        Attach(quarter[1]);
        {
            // The braces end the plain-copy state before the blended radial passes begin.
            const PlainCopyState plain;
            DrawTexturedQuad2D(RaysSource(), 0, 1, 0, 1, 0, rw, 0, rh);
        }
        RadialPasses(quarter[0], quarter[1], rw, rh);
        // The final copy goes back to the reduced framebuffer at its own size, where the composite
        // reads the rays.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.reduced);
        glViewport(0, 0, gReducedTargetWidth, gReducedTargetHeight);
        Attach(LightRays());
        const PlainCopyState plain;
        DrawTexturedQuad2D(quarter[0], 0, 1, 0, 1, 0, rw, 0, rh);
    } else {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.reduced);
        glViewport(0, 0, gReducedTargetWidth, gReducedTargetHeight);
        RadialPasses(LightRays(), RaysSource(), rw, rh);
    }
    End2D();
    glEnable(GL_DEPTH_TEST);
}

}  // namespace

bool IsSunAhead(float cameraX, float cameraY, float cameraZ, float heading, float pitch, const float sun[3])
{
    // The constant is pi / 180, which turns degrees into radians.
    const float h = heading * 0.0174532924f, p = pitch * 0.0174532924f;
    const float fx = cameraX - std::sin(-h) * std::cos(p);
    const float fy = cameraY - std::sin(p);
    // Heading 0 and pitch 0 give the point (x, y, z - 1), one unit along -z. A positive pitch
    // lowers fy.
    const float fz = cameraZ - std::cos(-h) * std::cos(p);
    // The comparison is strict, so a sun at equal distance from both points counts as behind.
    return Distance3D(cameraX, cameraY, cameraZ, sun[0], sun[1], sun[2]) > Distance3D(fx, fy, fz, sun[0], sun[1], sun[2]);
}

void StepLightRaysStrength(int32_t sx, int32_t sy, bool ahead, int32_t rw, int32_t rh, float darkness,
                           float frameFactor)
{
    // The window spans -2.2 to 3.2 times the target. With rw 400, sx may lie anywhere in
    // -880..1280, so the rays keep growing while the sun is well off screen.
    const bool inWindow = -2.2f * rw < sx && sx < 3.2f * rw && -2.2f * rh < sy && sy < 3.2f * rh;
    if (inWindow && ahead && darkness < 0.4f) {
        // At frame factor 1, the rays go from 0 to full in 34 steps (1 / 0.03 = 33.3).
        gLightRaysStrength += 0.03f * frameFactor;
        if (gLightRaysStrength > 1.0f)
            gLightRaysStrength = 1.0f;
    } else {
        gLightRaysStrength -= 0.03f * frameFactor;
        if (gLightRaysStrength < 0.0f)
            gLightRaysStrength = 0.0f;
    }
}

void StepSunGlare(int32_t brightness, float frameFactor)
{
    // A brightness of -1, meaning no pixel was read, always fades the glare. At factor 1, the
    // glare reaches its 0.3 cap in 19 steps and falls back in 20.
    if (brightness > 70) {
        gSunGlare += 0.016f * frameFactor;
        if (gSunGlare > 0.3f)
            gSunGlare = 0.3f;
    } else {
        gSunGlare -= 0.015f * frameFactor;
        if (gSunGlare < 0.0f)
            gSunGlare = 0.0f;
    }
}

void UpdateSunVisibility()
{
    // At other levels the screen position, strengths and distance keep their last values.
    if (gGraphicsLevel != 1 && gGraphicsLevel != 2)
        return;
    double modelview[16], projection[16], wx = 0, wy = 0, wz = 0;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // gluProject gives window coordinates with the origin at the viewport's bottom left. They are
    // truncated to whole pixels below.
    gluProject(gLightPosition[0], gLightPosition[1], gLightPosition[2], modelview, projection, viewport, &wx, &wy,
               &wz);
    gSunScreenX = (int32_t)wx;
    gSunScreenY = (int32_t)wy;
    const int32_t sx = gSunScreenX, sy = gSunScreenY;
    const int32_t rw = gReducedTargetWidth, rh = gReducedTargetHeight;

    const bool ahead = IsSunAhead(gCamera.x, gCamera.y, gCamera.z, gCamera.heading, gCamera.pitch, gLightPosition);
    StepLightRaysStrength(sx, sy, ahead, rw, rh, gDarkness, gFrameFactor);

    int32_t brightness = -1;
    // The read requires the sun to be ahead, because a point behind the camera still projects,
    // mirrored, onto the screen.
    if (0 < sx && sx < rw && 0 < sy && sy < rh && ahead) {
        uint8_t pixel[3] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(sx, sy, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
        // For example, (200, 180, 100) averages to 160, above 70, so the glare grows.
        brightness = (pixel[0] + pixel[1] + pixel[2]) / 3;
        gSunPixelBrightness = (float)brightness;
    }
    StepSunGlare(brightness, gFrameFactor);

    // Dividing by 0.35 scales reduced-target pixels to screen pixels. For example, sx 140 becomes
    // 400.
    gSunCenterDistance = Distance2D((float)sx / 0.35f, (float)sy / 0.35f, 0.5f * (float)gScreenWidth,
                                    0.5f * (float)gScreenHeight);

    // Rays that have faded to 0 cost no passes.
    if (gGraphicsLevel == 2 && gLightRaysStrength > 0.0f)
        RayPasses();
}

void DrawSunSprite()
{
    if (!(gSunGlare > 0.0f && gGraphicsLevel > 0))
        return;
    glBindTexture(GL_TEXTURE_2D, gSunSpriteTexture);
    glColor4f(1, 1, 1, 3.0f * gSunGlare);
    if (gDrawBillboardSeam)
        gDrawBillboardSeam(gLightPosition[0], gLightPosition[1], gLightPosition[2],
                           (1400.0f * gLightRaysStrength + 2000.0f) * 25.0f, gCamera.heading + gCamera.pitch);
    glColor4f(1, 1, 1, 1);
}

void DrawLensFlare()
{
    if (gIntroCameraOnSeam && gIntroCameraOnSeam())
        return;
    const float w = (float)gScreenWidth, h = (float)gScreenHeight;
    const float sunX = (float)gSunScreenX / 0.35f, sunY = (float)gSunScreenY / 0.35f;
    if (gSunGlare > 0.0f) {
        // k is 3 x glare less cloudiness. Glare 0.3 with cloudiness 0.2 gives 0.7; once cloudiness
        // reaches 3 x glare, k is 0 or less, and under additive blending the flare adds nothing.
        const float g = gSunGlare, k = 3.0f * g - gCloudiness;
        glBlendFunc(GL_ONE, GL_ONE);
        glPushMatrix();
        glTranslatef(sunX, sunY, 0);
        glPushMatrix();
        // The flare turns with the camera's heading and pitch, so it spins as the view moves.
        glRotatef(-2.0f * gCamera.heading + gCamera.pitch, 0, 0, 1);
        // The lens quad widens with the sun's distance from the centre. With w 1280 and distance
        // 500, its half-size is 384.
        const float a = w * gSunCenterDistance * 0.0006f;
        glColor4f(k, k, k, 1.0f - gCloudiness);
        DrawTexturedQuad2D(gLensTexture, 0, 1, 1, 0, -a, a, a, -a);
        glPopMatrix();
        glColor4f(k, k, k, 0.8f - 2.0f * gCloudiness);
        // d is 1 at distance 100, where the two streak bands have equal half-widths of 0.5 x w.
        const float d = 0.01f * gSunCenterDistance;
        DrawTexturedQuad2D(gLensStreakTexture, 0, 1, 0.5f, 0, -0.5f * w * d, 0.5f * w * d, 0.2f * w, -0.2f * w);
        DrawTexturedQuad2D(gLensStreakTexture, 0, 1, 1, 0.5f, -0.5f * w * (2 - d), 0.5f * w * (2 - d), 0.1f * w,
                           -0.1f * w);
        // Standard alpha blending returns before the sprite is drawn.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glPopMatrix();

        glColor4f(1, 1, 1, 3.0f * g * gLightRaysStrength * (1.0f - gCloudiness));
        glPushMatrix();
        glTranslatef(sunX, sunY, 0);
        // v runs 1 to 0 from y 500 to -500: the plain quad, drawn where the sprite shows.
        DrawQuadWhereAlpha(gSunSpriteTexture, -500, 500, -500, 500);
        glPopMatrix();
        glColor4f(1, 1, 1, 1);

        // This orb program reads gScreenTexture6 on unit 1 alongside the orbs image on unit 0.
        UseOrbsShader(1.6f * k, 2.3f);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, gScreenTexture6);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gOrbsTexture);
        // Where the orbs are clear, both orb programs give alpha 0.
        DrawFullScreenWhereAlpha(gOrbsTexture);
        glUseProgram(0);
    }
    // This orb layer is drawn at any level above 0, even without glare. Its second term is 0.21 at
    // noon and 0.23 at darkness 1.
    if (gGraphicsLevel > 0) {
        UseOrbsdShader(0.4f, 0.23f - 0.02f * (1.0f - gDarkness));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, gLightAccumTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gOrbsTexture);
        DrawFullScreenWhereAlpha(gOrbsTexture);
        glUseProgram(0);
    }
}
