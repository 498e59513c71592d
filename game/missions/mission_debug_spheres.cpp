/*
 * Draws translucent marker spheres over the 3D scene for the running mission. Each current target
 * gets a yellow sphere and its explosion a cyan one; the player and the helicopter get white ones;
 * the rope's last bone, the cargo hook's end and every target hook point get red ones. Drawing
 * state is changed at the start and put back at the end, and nothing is drawn without an active
 * mission or while the toggle is off.
 */
#include "mission_debug_spheres.h"

#include <GL/glew.h>

#include "active_vehicle.h"
#include "asset_lists.h"
#include "bucket_rope.h"
#include "dev_mode.h"
#include "draw_ops.h"
#include "hoist_guides.h"
#include "key_latches.h"
#include "mission_block.h"
#include "mission_run.h"
#include "player_state.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_ragdoll.h"

// Kept between frames; in developer mode it flips on each new press of the key.
uint8_t gMissionDebugSpheresShown = 0;

namespace {

// Carries the key's state from frame to frame for TakeKeyPress.
uint8_t sYLatch = 0;

void Sphere(float x, float y, float z, float s, float r, float g, float b)
{
    DrawOpColour(r, g, b, 0.65f);
    DrawOpPush();
    DrawOpTranslate(x, y, z);
    DrawOpMarkerSphere(s);
    DrawOpPop();
}

void BodySphere(btRigidBody* body, float s, float r, float g, float b)
{
    if (!body)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    Sphere(m.m[12], m.m[13], m.m[14], s, r, g, b);
}

}  // namespace

void DrawMissionDebugSpheres()
{
    if (!gMission.active)
        return;
    if (gDevMode && TakeKeyPress(VEK_IsKeyDown(0x59), &sYLatch))
        gMissionDebugSpheresShown = !gMissionDebugSpheresShown;
    if (!gMissionDebugSpheresShown)
        return;
    DrawOpResetMaterial();
    // Depth writes stay off so that the translucent spheres do not hide what this pass draws after
    // them; they are turned back on at the end.
    DrawOpDepthWrite(false);
    DrawOpEnable(GL_LIGHTING, false);
    DrawOpTexture(0, StartTextureByPath("gfx/water/normal01.png"));
    DrawOpBlendAlpha(true);
    const MissionPart* part = CurrentMissionPart();
    // Bounded by both targetCount and the array's capacity; each sphere's radius is the target's
    // w.
    for (int32_t t = 0; part && t < part->targetCount && t < MISSION_TARGET_CAPACITY; ++t) {
        const VEK_Vec4& p = part->targets[t].point;
        const VEK_Vec4& e = part->targets[t].explosion;
        Sphere(p.x, p.y, p.z, p.w, 1.0f, 1.0f, 0.1f);
        Sphere(e.x, e.y, e.z, e.w, 0.1f, 1.0f, 1.0f);
    }
    if (gPlayerBody)
        BodySphere(gPlayerBody->body, 0.6f, 1.0f, 1.0f, 1.0f);
    // The radius is a quarter of the definition's camera distance, the same reach at which
    // SendCarriers starts the stretcher carriers. It is 0 without a definition.
    if (const VehicleInstance* heli = ControlledHeliInstance())
        if (heli->hullBody)
            BodySphere(heli->hullBody->body, 0.25f * (heli->defValues ? heli->defValues->cameraDistance : 0.0f),
                       1.0f, 1.0f, 1.0f);
    if (gRopeChain)
        BodySphere(VEK_GetRagdollBoneBody(gRopeChain, VEK_GetRagdollBoneCount(gRopeChain) - 1), 2.0f, 1.0f, 0.2f,
                   0.2f);
    // The hook's end is gRopeAttachBottom carried into the world by the hook body's transform, the
    // same frame the cargo joint binds to.
    if (gCargoHookBody && gCargoHookBody->body) {
        VEK_Matrix hook;
        VEK_GetBodyTransform(&hook, gCargoHookBody->body);
        const VEK_Vec4 bottom(gRopeAttachBottom[0], gRopeAttachBottom[1], gRopeAttachBottom[2]);
        const VEK_Vec4 end = VEK_TransformPoint(&hook, &bottom);
        Sphere(end.x, end.y, end.z, 2.0f, 1.0f, 0.2f, 0.2f);
    }
    // Only targets for which TargetHookPoint reports a point get a sphere.
    for (int32_t t = 0; part && t < part->targetCount && t < MISSION_TARGET_CAPACITY; ++t) {
        VEK_Vec4 K;
        if (TargetHookPoint(part->targets[t].objectIndex, &K))
            Sphere(K.x, K.y, K.z, 2.0f, 1.0f, 0.2f, 0.2f);
    }
    DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
    DrawOpBlendAlpha(false);
    // Left unlit, as the guides before them leave it: the window copy and
    // the HUD drawn later must not be lit.
    DrawOpDepthWrite(true);
}
