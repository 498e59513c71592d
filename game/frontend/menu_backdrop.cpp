/*
 * Draws the moving scene behind the front-end screens once per frame. StepMenuDrift eases the
 * shared drift offsets toward targets that are now and then picked at random, and it turns the
 * helicopter. The background picture is drawn shifted by the drift. The helicopter is then drawn
 * in perspective into the scene framebuffer's colour and depth textures. Both textures feed the
 * soft-focus composite. The previous frame is blended over the composite at the trail alpha, which
 * leaves a fading trail. This frame is then kept in gMenuPrevFrameTexture, either by swapping it
 * with the trail target or by copying the window.
 */
#include "menu_backdrop.h"

#include "day_lighting.h"
#include "profile.h"
#include "quad_draw.h"
#include "render_state.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "shader_bank.h"
#include "start_textures.h"
#include "vehicle_def.h"
#include "vek_keys.h"
#include "vek_model.h"
#include "world_programs.h"

#include <GL/glew.h>

#include <utility>

#include <cmath>
#include <cstdlib>

// Drift in drift units: one unit moves the background by 0.005 x width pixels and the helicopter
// by 0.5 scene units.
float gMenuDriftX, gMenuDriftY;
float gMenuDriftTargetX, gMenuDriftTargetY;
float gMenuHeliAngle = 40.0f;
float gMenuRotorAngle;
// Only read through MenuHeliScale, which clamps the index into 0..7.
const float gMenuHeliScales[8] = {1.02f, 0.52f, 0.64f, 0.70f, 0.42f, 0.56f, 0.58f, 0.5f};
MenuHelicopterSeam gDrawMenuHelicopterSeam;

namespace {

enum { TEX_ENV = 35, TEX_ENV2 = 71, TEX_BACKGROUND = 90 };

// Eases by 0.1% of the remaining gap per frame-factor unit. At frame factor 1, a value of 0 with a
// target of 4 becomes 0.004. Equal values are returned unchanged.
float Approach(float value, float target, float frameFactor)
{
    if (value < target)
        return value + 0.001f * frameFactor * (target - value);
    if (value > target)
        return value - 0.001f * frameFactor * (value - target);
    return value;
}

// Every draw in this file is gated on this test, so a model whose geometry state is not 2 is
// skipped rather than drawn.
bool Ready(VEK_Ms3d_model* model) { return VEK_GetModelGeometryState(model) == 2; }

// The model's first material's second and first textures on units 1 and 0.
void BindFirstMaterial(VEK_Ms3d_model* model)
{
    // With no materials both stay 0, so texture 0 is bound on both units.
    uint32_t first = 0, second = 0;
    if (VEK_GetMaterialCount(model) > 0 && model->materials) {
        first = model->materials[0].textures[0];
        second = model->materials[0].textures[1];
    }
    // Unit 1 is bound first so that unit 0 is the active unit when drawing follows.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, second);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, first);
}

// Environment maps go on units 3 and 2; the function ends on unit 0 so later binds reach the base
// unit.
void BindEnvironment()
{
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, gTextureIds[TEX_ENV2]);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, gTextureIds[TEX_ENV]);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace

void StepMenuDrift(float frameFactor, int (*random)())
{
    gMenuDriftX = Approach(gMenuDriftX, gMenuDriftTargetX, frameFactor);
    gMenuDriftY = Approach(gMenuDriftY, gMenuDriftTargetY, frameFactor);
    // At frame factor 1 the period is 1001, so each call has a 1 in 1001 chance of new targets.
    // The period > 0 test avoids a modulo by zero when the frame factor is at or below -0.001.
    const int period = (int)(frameFactor * 1000.0f + 1.0f);
    if (period > 0 && random() % period == 0) {
        // random() % 10000 gives 0..9999, which maps to -5.0..4.999.
        gMenuDriftTargetX = (random() % 10000) * 0.001f - 5.0f;
        gMenuDriftTargetY = (random() % 10000) * 0.001f - 5.0f;
    }
    // The angle keeps growing with no wrap at 360.
    gMenuHeliAngle += 0.05f * frameFactor;
}

// For example, -3 clamps to 0 and gives 1.02, and 9 clamps to 7 and gives 0.5.
float MenuHeliScale(int32_t number)
{
    if (number < 0)
        number = 0;
    if (number > 7)
        number = 7;
    return gMenuHeliScales[number];
}

// Frame factor 1 gives 0.7. Frame factor 0.5 gives 0.35, which is raised to 0.5. Frame factor 2
// gives 1.4, which is capped at 0.95.
float MenuTrailAlpha(float frameFactor)
{
    const float a = 0.7f * frameFactor;
    return a < 0.5f ? 0.5f : a > 0.95f ? 0.95f : a;
}

// Applied in reverse to the vertices: scale, then the -13 degree tilt, then the turn, then the
// move 22 units ahead. A drift of 2 moves the helicopter 1 unit. Helicopter 0 is scaled by 5.1.
void ApplyMenuHelicopterTransform()
{
    glTranslatef(0.4f + 0.5f * gMenuDriftX, 0.5f + 0.5f * gMenuDriftY, -22.0f);
    glRotatef(gMenuHeliAngle, 0.0f, 1.0f, 0.0f);
    glRotatef(-13.0f, 1.0f, 0.0f, 0.0f);
    const float s = 5.0f * MenuHeliScale(gSelectedHelicopter);
    glScalef(s, s, s);
}

void DrawMenuHelicopterModel(void (*place)(), float lightX, float lightY, float lightZ, float rotorAngle,
                             bool glassWithHullTexture)
{
    VehicleDef& heli = gMenuHeliDef;
    glPushMatrix();
    place();
    BindEnvironment();
    UseHelimenuShader(1.0f, lightX, lightY, lightZ);
    // addModels[2] is drawn as the interior whatever addedMeshes says; the rotors check
    // addedMeshes before using slots 0 and 1.
    VEK_Ms3d_model* interior = &heli.addModels[2];
    if (Ready(interior)) {
        BindFirstMaterial(interior);
        VEK_DrawModelGeometry(interior);
    }
    if (Ready(&heli.hullModel)) {
        BindFirstMaterial(&heli.hullModel);
        VEK_DrawModelGeometry(&heli.hullModel);
    }
    if (heli.addedMeshes >= 1 && Ready(&heli.addModels[0])) {
        glPushMatrix();
        glTranslatef(0.0f, heli.mainRotorY, heli.mainRotorZ);
        glRotatef(rotorAngle, 0.0f, 1.0f, 0.0f);
        VEK_DrawModelGeometry(&heli.addModels[0]);
        glPopMatrix();
    }
    if (heli.addedMeshes >= 2 && Ready(&heli.addModels[1])) {
        glPushMatrix();
        glTranslatef(0.0f, heli.secondRotorY, heli.secondRotorZ);
        glRotatef(rotorAngle, 1.0f, 0.0f, 0.0f);
        VEK_DrawModelGeometry(&heli.addModels[1]);
        glPopMatrix();
    }
    // Read after the rotor matrices are popped, so it holds only the caller's matrix times the
    // placement. That is the matrix the seam draws with.
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glPopMatrix();
    if (gDrawMenuHelicopterSeam)
        gDrawMenuHelicopterSeam(modelview);

    // The glass is drawn after every other part and the seam. place() runs a second time because
    // the first matrix was already popped.
    if (Ready(&heli.glassModel)) {
        glPushMatrix();
        place();
        BindEnvironment();
        BindFirstMaterial(glassWithHullTexture ? &heli.hullModel : &heli.glassModel);
        UseHelimenuShader(1.0f, lightX, lightY, lightZ);
        VEK_DrawModelGeometry(&heli.glassModel);
        glPopMatrix();
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
}

void RenderMenuBackdrop()
{
    const int32_t w = gScreenWidth, h = gScreenHeight;
    const float ff = gFrameFactor;

    // The scene framebuffer's colour goes to gScreenTexture5 and its depth to the depth-stencil
    // texture, so the composite below can sample both.
    glBindFramebuffer(GL_FRAMEBUFFER, gSceneFramebuffers.screen);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gScreenTexture5, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, gScreenDepthStencilTexture, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Stepped before drawing, so this frame already uses the new offsets.
    StepMenuDrift(ff, rand);

    // The background, in the caller's 2D view.
    const float dx = 0.005f * w * gMenuDriftX, dy = 0.005f * w * gMenuDriftY;
    glEnable(GL_TEXTURE_2D);
    // The quad overhangs the window by 10% on each side. A horizontal drift of at most 5 shifts it
    // by 0.025 x width, which stays inside that overhang.
    DrawTexturedQuad2D(gTextureIds[TEX_BACKGROUND], 0.0f, 1.0f, 1.0f, 0.0f, dx - 0.1f * w, dx + 1.1f * w,
                       dy - 0.1f * h, dy + 1.1f * h);

    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    // Pops the caller's orthographic projection. The header's contract has a 2D view pushed again
    // on return, which Begin2D below provides.
    glPopMatrix();
    glLoadIdentity();
    // Near-plane height from tan(32.5 degrees) gives a 65-degree vertical field. A zero height
    // falls back to aspect 1.
    const double top = 0.01 * tan(65.0 * M_PI / 360.0);
    const double aspect = h > 0 ? (double)w / h : 1.0;
    glFrustum(-top * aspect, top * aspect, -top, top, 0.01, 500.0);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);

    // 2 degrees per frame-factor unit, with no wrap.
    gMenuRotorAngle += 2.0f * ff;
    DrawMenuHelicopterModel(ApplyMenuHelicopterTransform, 40.0f, 20.0f, 100.0f, gMenuRotorAngle, false);

    // The scene framebuffer gets its own depth buffer back for the frame renderer.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gSceneFramebuffers.screenDepth);
    // The composite and the trail are blended in the 16-bit trail target when
    // the framebuffer takes it, then shown; else in the window itself.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gMenuTrailTexture, 0);
    // The trail target is used only when it exists and the framebuffer with it attached is
    // complete. Otherwise colour returns to gScreenTexture5 and drawing goes to the window.
    const bool deep = gMenuTrailTexture && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!deep) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gScreenTexture5, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    Begin2D((float)w, (float)h);
    glEnable(GL_ALPHA_TEST);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Composite through the soft-focus program.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gScreenDepthStencilTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gScreenTexture5);
    // The program samples colour on unit 0 and depth on unit 1, bound just above.
    UseBokmenuShader();
    DrawTexturedQuad2D(QUAD_KEEP_TEXTURE, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, (float)w, 0.0f, (float)h);
    glUseProgram(0);

    // The trail: the last frame over the new one, then this frame kept.
    glEnable(GL_BLEND);
    // The target's own alpha stays 1, as the window copy's does, so that the
    // next frame's trail weighs what the trail alpha says.
    if (deep)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glColor4f(1.0f, 1.0f, 1.0f, MenuTrailAlpha(ff));
    // The previous frame is laid over the fresh composite at the trail alpha.
    DrawTexturedQuad2D(gMenuPrevFrameTexture, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, (float)w, 0.0f, (float)h);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (deep) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gScreenTexture5, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_BLEND);
        // The finished trail target is shown without blending. The swap then makes it next frame's
        // previous frame, and the old previous texture becomes the next target.
        DrawTexturedQuad2D(gMenuTrailTexture, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, (float)w, 0.0f, (float)h);
        glEnable(GL_BLEND);
        std::swap(gMenuPrevFrameTexture, gMenuTrailTexture);
    } else {
        // Without the target, the window's lower-left w x h area is copied into the previous-frame
        // texture.
        glBindTexture(GL_TEXTURE_2D, gMenuPrevFrameTexture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    }

    // Tested every frame, so the shaders reload on each frame the key is held.
    if (VEK_IsKeyDown(35))
        ReloadShaders();
}
