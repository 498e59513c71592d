/*
 * Loads the rope model and its bone definition, builds a ragdoll chain from them under the active
 * helicopter and, each frame, skins the mesh onto that chain and damps what hangs below.
 * LoadRopeModel must have run before CreateRopeChain, which builds nothing without a definition, a
 * bone and a hull body. ReleaseRopeModel detaches any hoist rope before it frees the definition
 * and the model. UpdateRope runs the cargo damping even when no chain exists, and gCargo carries
 * the cargo's height from one frame to the next so the damping can tell a rising load from a
 * falling one.
 */
#include "rope_chain.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "active_vehicle.h"
#include "buildings.h"
#include "fast_math.h"
#include "log.h"
#include "mission_block.h"
#include "player_on_foot.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_ragdoll.h"
#include "vek_ragdoll_def.h"

VEK_Ms3d_model gRopeModel;
VEK_RagdollDef* gRopeRagdollDef = nullptr;

namespace {

const char* const kRopeBase = "rope2/rope";

// Height of the hooked cargo in the previous frame.
struct CargoMemory {
    // False until the first damped frame. InitRopeRecord clears it, so a new level never compares
    // against a height from the last one.
    bool set = false;
    float height = 0.0f;
} gCargo;

// Set once and never cleared, so the whole run logs a missing rope model only one time.
bool gRopeSkipLogged = false;

// Fills the pattern's single %s with kRopeBase, so "models/%s.ms3d" becomes
// "models/rope2/rope.ms3d". snprintf cuts a result longer than 127 characters.
std::string RopePath(const char* pattern)
{
    char buffer[128];
    snprintf(buffer, sizeof buffer, pattern, kRopeBase);
    return buffer;
}

void ScaleLinear(btRigidBody* body, float factor)
{
    const btVector3 v = VEK_GetBodyLinearVelocity(body) * factor;
    VEK_SetBodyLinearVelocity(body, v.x(), v.y(), v.z());
}

void ScaleAngular(btRigidBody* body, float factor)
{
    const btVector3 w = VEK_GetBodyAngularVelocity(body) * factor;
    VEK_SetBodyAngularVelocity(body, w.x(), w.y(), w.z());
}

// The cargo's spin is scaled every frame. Its linear velocity is scaled only when the cargo is not
// lower than it was last frame, with an extra cut that grows with c, the x-z distance from the
// hull's rope joint capped at 10. Example: at or above height 0 with c = 10, the linear factor is
// 1.0 × (1 − 0.01) = 0.99 and the angular factor is 0.95.
void DampCargo()
{
    VehicleInstance* heli = gActiveHeli;
    if (!heli || !gCargoHookJoint || !heli->hullBody || !heli->hullBody->body)
        return;
    const int32_t i = CurrentTargetObject();
    if (!IsBuildingIndex(i) || !gBuildingBodies[i].body)
        return;
    btRigidBody* cargo = gBuildingBodies[i].body;
    const btVector3 o = cargo->getWorldTransform().getOrigin();
    float rest[3] = {0, 0, 0};
    VEK_GetJointRestPosition(&heli->hullModel, heli->ropeJoint, rest);
    VEK_Matrix hull;
    VEK_GetBodyTransform(&hull, heli->hullBody->body);
    const VEK_Vec4 h = VEK_MulMatrixVector(hull, VEK_Vec4(rest[0], rest[1], rest[2], 1.0f));
    const float c = std::min(std::fabs(Distance2D(o.x(), o.z(), h.x, h.z)), 10.0f);
    if (!gCargo.set) {
        gCargo.height = o.y();
        gCargo.set = true;
    }
    const bool inAir = o.y() >= 0.0f;
    const float linear = inAir ? 1.0f : 0.8f;
    const float angular = inAir ? 0.95f : 0.76f;
    if (!(gCargo.height > o.y()))
        ScaleLinear(cargo, linear * (1.0f - 0.001f * c));
    ScaleAngular(cargo, angular);
    gCargo.height = o.y();
}

}  // namespace

// Sets the pointers to null rather than freeing them, so it has to run before anything is loaded.
void InitRopeRecord()
{
    gRopeChain = nullptr;
    gRopeRagdollDef = nullptr;
    gCargo = CargoMemory();
}

// Releasing first means a level reload never loads a second definition over the first one.
void CreateRopeAndPlayer(float x, float z, float heading)
{
    ReleaseRopeModel();
    LoadRopeModel();
    CreateLevelPlayer(x, z, heading);
}

void LoadRopeModel()
{
    // The definition is owned through this pointer, and only ReleaseRopeModel deletes it.
    gRopeRagdollDef = new VEK_RagdollDef;
    VEK_InitRagdollDef(gRopeRagdollDef);
    VEK_LoadRagdollDefFile(gRopeRagdollDef, RopePath("models/%s_ragdoll.ini").c_str());
    VEK_LoadModel(&gRopeModel, RopePath("models/%s.ms3d").c_str(), 0);
    VEK_LoadModelTextures(&gRopeModel);
    VEK_SetWeightedSkinning(&gRopeModel, 0);
}

void ReleaseRopeModel()
{
    DetachAnyHoistRope();
    if (gRopeRagdollDef) {
        VEK_FreeRagdollDef(gRopeRagdollDef);
        delete gRopeRagdollDef;
        gRopeRagdollDef = nullptr;
    }
    VEK_ReleaseModel(&gRopeModel, 0);
}

void CreateRopeChain(int32_t frame, VEK_Matrix placement)
{
    VehicleInstance* heli = gActiveHeli;
    if (!heli)
        return;
    // The chain hangs from bone 0: without a model or a bone there is no rope.
    if (!gRopeRagdollDef || gRopeRagdollDef->count < 1 || VEK_GetJointCount(&gRopeModel) < 1 || !heli->hullBody ||
        !heli->hullBody->body) {
        // The flag is set after the check, so only the first skip is logged.
        if (!gRopeSkipLogged)
            LogText("rope chain skipped: no rope model or bones");
        gRopeSkipLogged = true;
        return;
    }
    // The model is posed before the ragdoll is created, so the chain starts from this frame's
    // bones.
    VEK_SetAnimationFrame(&gRopeModel, (float)frame);
    gRopeChain = new VEK_Ragdoll;
    // On failure the half-built ragdoll is destroyed and gRopeChain stays null, so UpdateRope
    // skips the chain.
    if (!VEK_CreateRagdoll(gRopeChain, VEK_PHYSICS_WORLD, &gRopeModel, gRopeRagdollDef, placement, 0)) {
        VEK_DestroyRagdoll(gRopeChain);
        delete gRopeChain;
        gRopeChain = nullptr;
        return;
    }
    // One update before the joint exists puts the skinned mesh onto the new chain.
    UpdateRope();
    // The two frames meet at one point: 0.5 below the hull body's origin and 0.5 above bone 0's
    // origin.
    btTransform inHull, inBone;
    inHull.setIdentity();
    inHull.setOrigin(btVector3(0, -0.5f, 0));
    inBone.setIdentity();
    inBone.setOrigin(btVector3(0, 0.5f, 0));
    auto* joint = new btGeneric6DofConstraint(*heli->hullBody->body, *VEK_GetRagdollBoneBody(gRopeChain, 0), inHull,
                                              inBone, true);
    // 30 degrees in radians, about 0.524, on each axis, so the rope can swing but cannot fold
    // against the hull. The linear axes keep the constraint's default limits.
    const float limit = 30.0f * SIMD_PI / 180.0f;
    joint->setAngularLowerLimit(btVector3(-limit, -limit, -limit));
    joint->setAngularUpperLimit(btVector3(limit, limit, limit));
    heli->ropeConstraint = joint;
    VEK_PHYSICS_WORLD->addConstraint(joint, true);
}

// The hook body's spin is damped by 0.85 per frame, but only while a rope rider is active.
void UpdateRope()
{
    if (gRopeChain) {
        VEK_UpdateRagdoll(gRopeChain);
        VEK_UpdateSkinnedVertices(&gRopeModel);
    }
    DampCargo();
    if (gCargoHookBody && gCargoHookBody->body && gActiveHeli && gActiveHeli->ropeRider.active)
        ScaleAngular(gCargoHookBody->body, 0.85f);
}
