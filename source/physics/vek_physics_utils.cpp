// Ground slope probes, joint positions on bodies, impact collection and hinges.
#include "vek_physics_utils.h"

#include <algorithm>
#include <cmath>

#include "vek_model.h"
#include "vek_physics.h"

namespace {

// Degrees to radians; dividing by it turns acos's radians into degrees.
const float kRadiansPerDegree = 0.017453292f;

// The body's transform as VEK_GetBodyTransform reports it, returned by value.
VEK_Matrix BodyMatrix(btRigidBody* body) {
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    return m;
}

// Points get w = 1; hit normals pass through the same helper and so carry w = 1 as well.
VEK_Vec4 ToVec4(const btVector3& v) { return VEK_Vec4(v.x(), v.y(), v.z(), 1.0f); }

// Steps 3 to 6 of the probes: the angle between the normal and the vertical
// gives the flatness and, against maxAngle, the walking factor; ground that
// falls away along the motion never slows.
void SlopeFromNormal(const btVector3& n, float maxAngle, const btVector3& direction, float* flatness, float* factor) {
    // A normal a rounding step longer than 1 must not take acos out of its domain.
    const float horizontal = std::min(1.0f, (float)std::sqrt(n.x() * n.x() + n.z() * n.z()));
    // s is the normal's tilt from vertical in degrees: acos of the horizontal length is the angle
    // to the horizontal plane, and its distance from 90 is the tilt. A normal tilted 30 degrees
    // has horizontal length 0.5, acos gives 60, so s = 30.
    const float s = std::fabs(std::acos(horizontal) / kRadiansPerDegree - 90.0f);
    // A tilt of 30 gives flatness 1 - 30/90, about 0.67; the clamp keeps flatness within 0..1.
    if (flatness) *flatness = 1.0f - std::min(s, 90.0f) / 90.0f;
    // With maxAngle 45 a 30-degree tilt gives 1 - 30/45, about 0.33, and 45 or steeper gives 0; a
    // maxAngle of 0 or below always gives 0 here.
    float f = s < maxAngle ? 1.0f - s / maxAngle : 0.0f;
    // A normal leaning along the horizontal motion means the ground drops away ahead, so the
    // walker keeps full speed; a zero direction never takes this branch.
    if (n.x() * direction.x() + n.z() * direction.z() > 0) f = 1.0f;
    if (factor) *factor = f;
}

// The body's user pointer is read as a VEK_BodyUserRecord; a null body gives null.
VEK_BodyUserRecord* RecordOf(const btRigidBody* body) {
    return body ? static_cast<VEK_BodyUserRecord*>(body->getUserPointer()) : nullptr;
}

bool JointPosition(btRigidBody* body, int32_t joint, VEK_Vec4* out, bool rest) {
    const VEK_BodyUserRecord* record = RecordOf(body);
    if (!record || !record->model || !out) return false;
    float p[3];
    // The joint position comes in the model's own space and is then carried into the world by the
    // body matrix; a failed lookup leaves out untouched.
    if (!(rest ? VEK_GetJointRestPosition(record->model, joint, p) : VEK_GetJointPosition(record->model, joint, p)))
        return false;
    const VEK_Matrix m = BodyMatrix(body);
    const VEK_Vec4 local(p[0], p[1], p[2], 1.0f);
    *out = VEK_TransformPoint(&m, &local);
    // Forced to 1 so the result is a point whatever w the transform helper leaves.
    out->w = 1.0f;
    return true;
}

// The length of normal times applied impulse; with a unit normal this is the impulse's magnitude,
// e.g. 12 for an applied impulse of -12.
float ContactImpulse(const btManifoldPoint& pt) { return (pt.m_normalWorldOnB * pt.m_appliedImpulse).length(); }

}  // namespace

float VEK_GetGroundSlope(btDynamicsWorld* world, btVector3 from, btVector3 to, float maxAngle, btVector3 direction,
                         float* flatness) {
    // Outputs start at level-ground values so every early return leaves a consistent answer.
    if (flatness) *flatness = 1.0f;
    if (!world) return 1.0f;
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    // Group 1 with mask -1 lets the ray test against objects of every filter group that accept
    // group 1.
    ray.m_collisionFilterGroup = 1;
    ray.m_collisionFilterMask = -1;
    world->rayTest(from, to, ray);
    // A hit on an object that is no rigid body, such as a soft body, counts as a miss.
    if (!ray.hasHit() || !btRigidBody::upcast(ray.m_collisionObject)) return 1.0f;
    float factor = 1.0f;
    SlopeFromNormal(ray.m_hitNormalWorld, maxAngle, direction, flatness, &factor);
    return factor;
}

float VEK_GetGroundSlopeSkipping(btDynamicsWorld* world, btVector3 from, btVector3 to, float maxAngle,
                                 btVector3 direction, const btCollisionObject* skip, float* flatness) {
    if (flatness) *flatness = 1.0f;
    if (!world) return 1.0f;
    // Only the given object is passed through; 0 excludes no flags.
    VEK_PhysicClosestRayResultCallback ray(from, to, skip, 0);
    world->rayTest(from, to, ray);
    if (!ray.hasHit() || !btRigidBody::upcast(ray.m_collisionObject)) return 1.0f;
    float factor = 1.0f;
    SlopeFromNormal(ray.m_hitNormalWorld, maxAngle, direction, flatness, &factor);
    return factor;
}

btRigidBody* VEK_GetBodyGroundSlope(btDynamicsWorld* world, btRigidBody* body, btVector3 from, btVector3 to,
                                    float maxAngle, float* flatness, float* factor, VEK_Vec4* hitPoint,
                                    VEK_Vec4* hitNormal) {
    if (flatness) *flatness = 1.0f;
    if (factor) *factor = 1.0f;
    if (!world) return nullptr;
    // The uphill/downhill sense comes from the body's current linear velocity; without a body the
    // direction is zero and no slope counts as downhill.
    const btVector3 direction = body ? body->getLinearVelocity() : btVector3(0, 0, 0);
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    world->rayTest(from, to, ray);
    if (!ray.hasHit()) return nullptr;
    // Written before the rigid-body check, so a soft-body hit fills point and normal yet returns
    // null with the level-ground slope values.
    if (hitPoint) *hitPoint = ToVec4(ray.m_hitPointWorld);
    if (hitNormal) *hitNormal = ToVec4(ray.m_hitNormalWorld);
    btRigidBody* hit = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
    if (!hit) return nullptr;
    SlopeFromNormal(ray.m_hitNormalWorld, maxAngle, direction, flatness, factor);
    return hit;
}

btRigidBody* VEK_GetBodyGroundSlopeFiltered(btDynamicsWorld* world, btRigidBody* body, btVector3 from, btVector3 to,
                                            uint32_t excludeFlags, float maxAngle, float* flatness, float* factor,
                                            VEK_Vec4* hitPoint, VEK_Vec4* hitNormal) {
    if (flatness) *flatness = 1.0f;
    if (factor) *factor = 1.0f;
    if (!world) return nullptr;
    const btVector3 direction = body ? body->getLinearVelocity() : btVector3(0, 0, 0);
    // The probing body itself is skipped, and so are objects whose flags share a bit with
    // excludeFlags.
    VEK_PhysicClosestRayResultCallback ray(from, to, body, (int32_t)excludeFlags);
    world->rayTest(from, to, ray);
    if (!ray.hasHit()) return nullptr;
    if (hitPoint) *hitPoint = ToVec4(ray.m_hitPointWorld);
    if (hitNormal) *hitNormal = ToVec4(ray.m_hitNormalWorld);
    btRigidBody* hit = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
    if (!hit) return nullptr;
    btVector3 up(0, 0, 0);
    if (body) {
        const VEK_Matrix m = BodyMatrix(body);
        // Entries 4..6 of the body matrix are taken as its up axis; for an unrotated body this is
        // (0,1,0), so a flat floor normal becomes (0,0,0) and reads as level.
        up = btVector3(m[4], m[5], m[6]);
    }
    SlopeFromNormal(ray.m_hitNormalWorld - up, maxAngle, direction, flatness, factor);
    return hit;
}

bool VEK_GetBodyJointPosition(btRigidBody* body, int32_t joint, VEK_Vec4* out) {
    return JointPosition(body, joint, out, false);
}

bool VEK_GetBodyJointRestPosition(btRigidBody* body, int32_t joint, VEK_Vec4* out) {
    return JointPosition(body, joint, out, true);
}

bool VEK_CollectBodyImpacts(btDynamicsWorld* world, btRigidBody* body, float minImpulse) {
    // Cleared first, so every false return leaves the list empty rather than holding the previous
    // call's impacts.
    VEK_BODY_IMPACTS.clear();
    if (!world || !body) return false;
    btDispatcher* dispatcher = world->getDispatcher();
    const int manifolds = dispatcher->getNumManifolds();
    if (manifolds == 0) return false;
    const VEK_Matrix m = BodyMatrix(body);
    for (int i = 0; i < manifolds; i++) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        // The body may sit on either side of a manifold; manifolds that do not touch it are
        // skipped.
        const bool first = manifold->getBody0() == body;
        if (!first && manifold->getBody1() != body) continue;
        for (int c = 0; c < manifold->getNumContacts(); c++) {
            const btManifoldPoint& pt = manifold->getContactPoint(c);
            const float impulse = ContactImpulse(pt);
            // Written as a negated comparison so an impulse equal to minImpulse, or a NaN, is
            // dropped.
            if (!(impulse > minImpulse)) continue;
            // Bullet gives the normal on B; it is negated when the body is B, so the stored normal
            // has the same sense relative to the body whichever side it is on.
            const btVector3 normal = first ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
            const VEK_Vec4 point = ToVec4(pt.getPositionWorldOnB());
            const VEK_Vec4 n = ToVec4(normal);
            VEK_BodyImpact impact;
            impact.impulse = impulse;
            // Points go into the body's frame through the inverse transform, normals through the
            // inverse rotation only, so the impacts stay meaningful as the body moves.
            impact.point = VEK_InverseTransformPoint(&m, &point);
            impact.normal = VEK_InverseRotateVector(&m, &n);
            VEK_BODY_IMPACTS.push_back(impact);
        }
    }
    return !VEK_BODY_IMPACTS.empty();
}

bool VEK_DentBodyModelFromContacts(btDynamicsWorld* world, btRigidBody* body, float radius, float depth,
                                   float minImpulse, float scale) {
    if (!world || !body) return false;
    btDispatcher* dispatcher = world->getDispatcher();
    const VEK_BodyUserRecord* record = RecordOf(body);
    const VEK_Matrix m = BodyMatrix(body);
    bool any = false;
    for (int i = 0; i < dispatcher->getNumManifolds(); i++) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        if (manifold->getBody0() != body && manifold->getBody1() != body) continue;
        // best stays -1 only for a manifold with no contacts.
        int best = -1;
        float strongest = 0.0f;
        for (int c = 0; c < manifold->getNumContacts(); c++) {
            const float impulse = ContactImpulse(manifold->getContactPoint(c));
            // The first contact is always taken, then any stronger one replaces it; impulses 3, 9,
            // 9 pick index 1, since a tie keeps the earlier.
            if (best < 0 || impulse > strongest) best = c, strongest = impulse;
        }
        // Only the strongest contact of each manifold counts, and it must exceed minImpulse.
        if (best < 0 || !(strongest > minImpulse)) continue;
        any = true;
        // any is set before the model check, so a body without a model still reports a hit.
        if (record && record->model) {
            const btManifoldPoint& pt = manifold->getContactPoint(best);
            const VEK_Vec4 p = ToVec4(pt.getPositionWorldOnB()), n = ToVec4(pt.m_normalWorldOnB);
            // The dent uses the contact's point and normal on B, unflipped, at strength strongest
            // * scale, e.g. 20 * 0.5 = 10.
            VEK_DeformModel(record->model, VEK_InverseTransformPoint(&m, &p), VEK_InverseRotateVector(&m, &n), depth,
                            strongest * scale, radius);
        }
    }
    return any;
}

btHingeConstraint* VEK_CreateHingeJoint(btRigidBody* a, btRigidBody* b, btVector3 axis, bool useReferenceFrameA) {
    if (!a || !b) return nullptr;
    const VEK_Matrix ma = BodyMatrix(a), mb = BodyMatrix(b);
    // The translation entries of b's matrix, b's origin in the world.
    const VEK_Vec4 originB(mb[12], mb[13], mb[14], 1.0f);
    const VEK_Vec4 pivotA = VEK_InverseTransformPoint(&ma, &originB);
    // The pivot is b's origin seen from a, and b's own origin in b, so both pin the same world
    // point; the caller receives a new constraint to add to a world and later delete.
    return new btHingeConstraint(*a, *b, btVector3(pivotA.x, pivotA.y, pivotA.z), btVector3(0, 0, 0), axis, axis,
                                 useReferenceFrameA);
}
