/*
 * Creates buoy rigid bodies from gBuoyModel, holds them on the water surface and draws them with a
 * lamp glow. CreateBuoyBody adds each body to gBuoyBodies, which KeepBuoysAfloat and DrawBuoys
 * both walk. DrawBuoys projects each visible buoy's lamp joint to the screen, turns its distance
 * and screen offset into three quads with ComputeBuoyGlow, and queues them with AddFlareQuad.
 */
#include "buoys.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "asset_lists.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "flare_groups.h"
#include "flares.h"
#include "model_visibility.h"
#include "screen_size.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "water_surface.h"
#include "world_programs.h"

std::vector<VEK_PhysicObject*> gBuoyBodies;

namespace {
const float kBuoyMass = 10.0f;
const int kShapeConvexHull = 8;
const int32_t kLampJoint = 0;

uint32_t FirstMaterialTexture(const VEK_Ms3d_model* m, int slot)
{
    if (m->materialCount == 0 || !m->materials)
        return 0;
    return m->materials[0].textures[slot];
}

void BindUnit(int unit, uint32_t texture)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}
}  // namespace

// Returns null without a physics world or when the body could not be made; the failed object is
// deleted and not listed.
VEK_PhysicObject* CreateBuoyBody(VEK_Matrix matrix, float verticalSpeed)
{
    if (!VEK_PHYSICS_WORLD)
        return nullptr;
    VEK_PhysicObject* buoy = VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &gBuoyModel, kBuoyMass, kShapeConvexHull, matrix);
    if (!buoy->body) {
        delete buoy;
        return nullptr;
    }
    VEK_SetBodyLinearVelocity(buoy->body, 0.0f, verticalSpeed, 0.0f);
    gBuoyBodies.push_back(buoy);
    return buoy;
}

void KeepBuoysAfloat()
{
    for (VEK_PhysicObject* buoy : gBuoyBodies) {
        if (!buoy || !buoy->body)
            continue;
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, buoy->body);
        // The surface is never taken below 0.
        const float w = std::max(GetWaterHeight(m[12], m[14]), 0.0f);
        // A buoy below 0.1 above the surface, including one just over it, is snapped to the
        // surface with its linear and angular velocity zeroed: surface 0 and height 0.05 gives 0.
        if (m[13] >= w + 0.1f)
            continue;
        m[13] = w;
        VEK_SetBodyTransform(buoy->body, m);
        VEK_SetBodyLinearVelocity(buoy->body, 0.0f, 0.0f, 0.0f);
        VEK_SetBodyAngularVelocity(buoy->body, 0.0f, 0.0f, 0.0f);
        buoy->body->activate(false);
    }
}

void ComputeBuoyGlow(const BuoyGlowInput& in, BuoyGlowQuad out[3])
{
    const float d = in.distance;
    const float a = (in.flareSize * d * 0.02f + in.darkness * 0.1f * 0.4f + 0.2f) * 7.0f;
    const float k = in.colour[3] * in.darkness + 0.3f;
    // Far lamps lose their streaks; near the screen centre they shine longest.
    const float e = d > 25.0f ? (d - 25.0f) * 3.0f : 0.0f;
    // f lowers the streak alpha away from the screen centre: 200 pixels gives f -0.5, leaving the
    // second quad at half alpha and the third at 0.
    const float f = -0.0025f * in.pixelsFromCentre;
    // The streak length is kept within 0..12.
    const float streak = std::min(std::max(a * d - e, 0.0f), 12.0f);
    const float* c = in.colour;
    out[0] = {a * 0.2f, in.cameraHeading, 1.0f, c[0], c[1], c[2], k, 0.0f, 0.125f};
    out[1] = {streak, 0.0f, 0.05f, c[0], c[1], c[2], (1.0f + f) * k, 0.125f, 1.0f};
    out[2] = {streak * 1.3f, 0.0f, 0.07f, 1.0f, 1.0f, 1.0f, (0.5f + f) * k, 0.125f, 1.0f};
}

void DrawBuoys()
{
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Textures are bound once for all buoys; unit 0 goes last so it is left active for drawing.
    BindUnit(2, StartTextureByPath("gfx/env.dds"));
    BindUnit(1, FirstMaterialTexture(&gBuoyModel, 1));
    BindUnit(0, FirstMaterialTexture(&gBuoyModel, 0));

    const FlareGroup& group = gFlareGroups.groups[0];
    for (VEK_PhysicObject* buoy : gBuoyBodies) {
        if (!buoy || !buoy->body)
            continue;
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, buoy->body);
        // A culled buoy also draws no glow.
        if (!IsModelVisible(&gBuoyModel, m))
            continue;
        UseModelShader(m.m, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        glPushMatrix();
        glMultMatrixf(m.m);
        VEK_DrawModel(&gBuoyModel);
        glPopMatrix();

        VEK_Vec4 lamp;
        // No lamp joint, no glow.
        if (!VEK_GetJointRestPositionWorld(&gBuoyModel, kLampJoint, m, &lamp))
            continue;
        const float dx = lamp.x - gCamera.x, dy = lamp.y - gCamera.y, dz = lamp.z - gCamera.z;
        GLdouble wx, wy, wz;
        gluProject(lamp.x, lamp.y, lamp.z, modelview, projection, viewport, &wx, &wy, &wz);
        // The truncated screen point is also the flare's position; its offset from the screen
        // centre drives the fade.
        const int32_t sx = (int32_t)wx, sy = (int32_t)wy;
        const float px = (float)(sx - gScreenWidth / 2), py = (float)(sy - gScreenHeight / 2);
        BuoyGlowInput in;
        in.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        in.darkness = gDarkness;
        in.flareSize = group.size;
        in.colour = group.colour;
        in.cameraHeading = gCamera.heading;
        in.pixelsFromCentre = std::sqrt(px * px + py * py);
        BuoyGlowQuad quads[3];
        ComputeBuoyGlow(in, quads);
        for (const BuoyGlowQuad& q : quads)
            AddFlareQuad(sx, sy, in.distance, lamp.x, lamp.y, lamp.z, q.size, q.angle, q.aspect, q.r, q.g, q.b, q.a,
                         q.u0, q.u1, (float)wz);
    }
    // The shader program is reset once after every buoy is drawn.
    glUseProgram(0);
}
