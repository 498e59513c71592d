// The aircraft's chase camera and its drawing.
#include "aircraft_camera.h"

#include "aircraft_def.h"
#include "aircraft_flight.h"
#include "asset_lists.h"
#include "camera_state.h"
#include "vek_glutil.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "world_programs.h"

#include <GL/glew.h>

#include <cmath>

int32_t gAircraftView = 0;

namespace {

// Degrees to radians, pi over 180.
const float kDegrees = 0.017453292f;
// How far the eye sits from the aircraft in views 0 to 5; views 0 to 3 also raise it by kEyeLift.
const float kViewDistance = 18.0f;
const float kEyeLift = 6.0f;

// Leaves the given unit active, so callers switch back to unit 0 before drawing.
void BindUnit(int unit, uint32_t texture)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// 0 when there is no model, no material or no material array.
uint32_t FirstTexture(const VEK_Ms3d_model* m)
{
    return m && m->materialCount > 0 && m->materials ? m->materials[0].textures[0] : 0;
}

// Turns about the real axes; the maths names them apart (see vek_math.h).
VEK_Matrix TurnAbout(int axis, float degrees)
{
    const float a = degrees * kDegrees;
    return axis == 0 ? VEK_MakeRotationZ(a) : axis == 1 ? VEK_MakeRotationY(a) : VEK_MakeRotationX(a);
}

void DrawModelAt(VEK_Ms3d_model* model, const VEK_Matrix& m, const float values[4])
{
    // The program is set before the push and unbound after the pop, so later drawing does not
    // inherit the helicopter program.
    UseHeliShader(m.m, values[0], values[1], values[2], values[3]);
    glPushMatrix();
    glMultMatrixf(m.m);
    VEK_DrawModel(model);
    glPopMatrix();
    glUseProgram(0);
}

}  // namespace

void StepAircraftView(int32_t step)
{
    // Wraps by a single jump, not modulo: from 6 a step of +1 gives 7, then 0, but a step of +2
    // gives 8, which also lands on 0 rather than 1.
    gAircraftView += step;
    if (gAircraftView < 0)
        gAircraftView = 6;
    if (gAircraftView > 6)
        gAircraftView = 0;
}

void UpdateAircraftCamera()
{
    const Aircraft& a = gAircraft;
    if (!a.body || !a.body->body)
        return;
    VEK_Matrix t;
    VEK_GetBodyTransform(&t, a.body->body);
    // The translation sits in elements 12 to 14; m0 and m2 are the x and z of the body's first
    // axis, used by views 0 and 2.
    const float px = t[12], py = t[13], pz = t[14];
    const float m0 = t[0], m2 = t[2];
    const float heading = gAircraftEuler[0] * kDegrees;
    const float d = kViewDistance;
    float eye[3] = {gCamera.x, gCamera.y, gCamera.z};
    switch (gAircraftView) {
    case 0: eye[0] = px - d * m0; eye[1] = py + kEyeLift; eye[2] = pz - d * m2; break;
    case 1: eye[0] = px - d * std::sin(heading); eye[1] = py + kEyeLift; eye[2] = pz - d * std::cos(heading); break;
    case 2: eye[0] = px + d * m0; eye[1] = py + kEyeLift; eye[2] = pz + d * m2; break;
    case 3: eye[0] = px + d * std::sin(heading); eye[1] = py + kEyeLift; eye[2] = pz + d * std::cos(heading); break;
    case 4: eye[0] = px; eye[1] = py + d; eye[2] = pz; break;
    case 5: {
        const float h = gLookHeading * kDegrees, p = gLookPitch * kDegrees;
        eye[0] = px + d * std::sin(h) * std::cos(p);
        eye[1] = py - d * std::sin(p);
        eye[2] = pz + d * std::cos(h) * std::cos(p);
        break;
    }
    // View 6 and anything else keep the eye where gCamera already was, as a fixed observer.
    default: break;
    }
    // A 0.5 sphere is swept from the aircraft out to the eye, and the eye stops at the first hit,
    // so walls and terrain never come between them. View 6 is left as placed.
    if (gAircraftView >= 0 && gAircraftView <= 5 && VEK_PHYSICS_WORLD) {
        btVector3 hit;
        if (VEK_SweepSphereAny(VEK_PHYSICS_WORLD, btVector3(px, py, pz), btVector3(eye[0], eye[1], eye[2]), 0.5f, 2,
                               &hit)) {
            eye[0] = hit.x();
            eye[1] = hit.y();
            eye[2] = hit.z();
        }
    }
    gCamera.x = eye[0];
    gCamera.y = eye[1];
    gCamera.z = eye[2];
    // Both angles aim the camera at the body's origin from the new eye.
    gCamera.heading = 180.0f - VEK_GetHeadingDegrees(gCamera.x, gCamera.z, px, pz);
    gCamera.pitch = VEK_GetPitchDegrees(px, py, pz, gCamera.x, gCamera.y, gCamera.z);
}

VEK_Matrix AircraftPartMatrix(const VEK_Matrix& body, const AircraftPart& part)
{
    // A part jointed with its own body is drawn where the physics holds it, ignoring its position
    // and angles.
    if (part.body && part.body->body) {
        VEK_Matrix own;
        VEK_GetBodyTransform(&own, part.body->body);
        return own;
    }
    VEK_Matrix m = body;
    const VEK_Vec4 local(part.position[0], part.position[1], part.position[2], 1.0f);
    const VEK_Vec4 p = VEK_TransformPoint(&body, &local);
    m[12] = p.x;
    m[13] = p.y;
    m[14] = p.z;
    // The pivot's own axis turns last in the chain, so first on the model.
    static const int kOrder[3][3] = {{1, 2, 0}, {2, 0, 1}, {0, 1, 2}};
    // A pivot axis outside 0 to 2, such as -1 or 5, is treated as 0. For axis 2 the turns go about
    // 0, 1, then 2.
    const int axis = part.pivotAxis >= 0 && part.pivotAxis <= 2 ? part.pivotAxis : 0;
    for (int k = 0; k < 3; ++k) {
        const int about = kOrder[axis][k];
        const VEK_Matrix r = TurnAbout(about, part.rotation[about]);
        m = VEK_MultiplyMatrices(&r, &m);  // m x r
    }
    return m;
}

void DrawAircraft(Aircraft* a, float mirror, float shadow, float b4r, float refr)
{
    if (!a || !a->body || !a->body->body)
        return;
    const float values[4] = {mirror, shadow, b4r, refr};
    // The environment map goes to units 2 and 3 and the model's first texture to unit 1, and unit
    // 0 is active again before the draw.
    const uint32_t env = StartTextureByPath("gfx/env.dds");
    BindUnit(3, env);
    BindUnit(2, env);
    BindUnit(1, FirstTexture(&a->model));
    glActiveTexture(GL_TEXTURE0);
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, a->body->body);
    DrawModelAt(&a->model, m, values);
    // usedPartCount is one past the highest part given a model line, so lower slots with no model
    // line are still drawn. partCount caps it.
    for (int32_t i = 0; a->parts && i < a->usedPartCount && i < a->partCount; ++i)
        DrawModelAt(&a->parts[i].model, AircraftPartMatrix(m, a->parts[i]), values);
    glActiveTexture(GL_TEXTURE0);
}
