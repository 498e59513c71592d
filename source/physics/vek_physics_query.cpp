// Filtered closest-hit rays and sphere sweeps.
#include "vek_physics.h"

namespace {

// Bullet's closest-result rule, once the program's filter has accepted the object.
btScalar TakeRay(btCollisionWorld::ClosestRayResultCallback& cb, btCollisionWorld::LocalRayResult& r,
                 bool normalInWorldSpace) {
    // Records the hit as the current best. Bullet compares later hits against
    // m_closestHitFraction, so writing it here makes any farther object lose to this one.
    cb.m_closestHitFraction = r.m_hitFraction;
    cb.m_collisionObject = r.m_collisionObject;
    // Some shapes report their normal already in world space. The others are rotated by the
    // object's basis only, with no translation, because a normal is a direction.
    if (normalInWorldSpace)
        cb.m_hitNormalWorld = r.m_hitNormalLocal;
    else
        cb.m_hitNormalWorld = cb.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // w = 0 marks the normal as a direction.
    cb.m_hitNormalWorld[3] = 0;
    // The hit point is interpolated along the ray. From (0,0,0) to (10,0,0) at fraction 0.25 it is
    // (2.5,0,0).
    cb.m_hitPointWorld.setInterpolate3(cb.m_rayFromWorld, cb.m_rayToWorld, r.m_hitFraction);
    // Returning the fraction matches Bullet's own closest-result rule.
    return r.m_hitFraction;
}

btScalar TakeConvex(btCollisionWorld::ClosestConvexResultCallback& cb, btCollisionWorld::LocalConvexResult& r,
                    bool normalInWorldSpace) {
    cb.m_closestHitFraction = r.m_hitFraction;
    cb.m_hitCollisionObject = r.m_hitCollisionObject;
    if (normalInWorldSpace)
        cb.m_hitNormalWorld = r.m_hitNormalLocal;
    else
        cb.m_hitNormalWorld = cb.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    cb.m_hitNormalWorld[3] = 0;
    // For convex results Bullet already gives this point in world space. It is the contact on the
    // hit surface, not the sphere's centre; RunSweep derives the centre from the fraction.
    cb.m_hitPointWorld = r.m_hitPointLocal;
    return r.m_hitFraction;
}

// Rejects the ignored object and any object whose flags share a bit with mask. With mask 0x404, an
// object flagged 0x4 or 0x400 is skipped. Mask 0 skips only the ignored object.
bool Excluded(const btCollisionObject* o, const btCollisionObject* ignored, int32_t mask) {
    return o == ignored || (o->getCollisionFlags() & mask) != 0;
}
// Rejects the ignored object and any object carrying no bit of mask. With mask 0x800, only objects
// flagged 0x800 pass. Mask 0 rejects every object.
bool NotRequired(const btCollisionObject* o, const btCollisionObject* ignored, int32_t mask) {
    return o == ignored || (o->getCollisionFlags() & mask) == 0;
}

template <class Callback>
void SetGroupAll(Callback& cb) {
    // Group 1 with an all-bits mask lets Bullet's own group test pass every object whose mask
    // includes bit 1. That leaves the choice to the flag tests above.
    cb.m_collisionFilterGroup = 1;
    cb.m_collisionFilterMask = -1;
}

}  // namespace

VEK_PhysicClosestRayResultCallback::VEK_PhysicClosestRayResultCallback(const btVector3& from, const btVector3& to,
                                                                       const btCollisionObject* ignored,
                                                                       int32_t mask)
    : ClosestRayResultCallback(from, to), ignoredObject(ignored), flagMask(mask) {
    // Replaces the base constructor's default group and mask, so only the flag rule and the
    // ignored object decide.
    SetGroupAll(*this);
}
btScalar VEK_PhysicClosestRayResultCallback::addSingleResult(btCollisionWorld::LocalRayResult& r, bool world) {
    // Returning 1 without touching m_closestHitFraction leaves the whole ray open. An accepted
    // object behind a rejected one is still found.
    if (Excluded(r.m_collisionObject, ignoredObject, flagMask)) return 1.0f;
    return TakeRay(*this, r, world);
}

VEK_PhysicClosestRayRequiredResultCallback::VEK_PhysicClosestRayRequiredResultCallback(
    const btVector3& from, const btVector3& to, const btCollisionObject* ignored, int32_t mask)
    : ClosestRayResultCallback(from, to), ignoredObject(ignored), flagMask(mask) {
    SetGroupAll(*this);
}
btScalar VEK_PhysicClosestRayRequiredResultCallback::addSingleResult(btCollisionWorld::LocalRayResult& r,
                                                                     bool world) {
    // As in the excluding ray, but an object counts only if it carries one of the mask's flags.
    if (NotRequired(r.m_collisionObject, ignoredObject, flagMask)) return 1.0f;
    return TakeRay(*this, r, world);
}

VEK_PhysicClosestConvexResultCallback::VEK_PhysicClosestConvexResultCallback(const btVector3& from,
                                                                             const btVector3& to,
                                                                             const btCollisionObject* ignored,
                                                                             int32_t mask)
    : ClosestConvexResultCallback(from, to), ignoredObject(ignored), flagMask(mask) {
    SetGroupAll(*this);
}
btScalar VEK_PhysicClosestConvexResultCallback::addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                                                bool world) {
    // A rejected object leaves the sweep's closest fraction unchanged, so the sphere keeps
    // travelling past it.
    if (Excluded(r.m_hitCollisionObject, ignoredObject, flagMask)) return 1.0f;
    return TakeConvex(*this, r, world);
}

VEK_PhysicClosestConvexRequiredResultCallback::VEK_PhysicClosestConvexRequiredResultCallback(
    const btVector3& from, const btVector3& to, const btCollisionObject* ignored, int32_t mask)
    : ClosestConvexResultCallback(from, to), ignoredObject(ignored), flagMask(mask) {
    SetGroupAll(*this);
}
btScalar VEK_PhysicClosestConvexRequiredResultCallback::addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                                                        bool world) {
    // An object without a required flag is passed through, like the ignored object.
    if (NotRequired(r.m_hitCollisionObject, ignoredObject, flagMask)) return 1.0f;
    return TakeConvex(*this, r, world);
}

namespace {

// Shared tail of the filtered and unfiltered ray casts.
btRigidBody* FinishRay(btCollisionWorld::ClosestRayResultCallback& cb, btVector3* hitPoint, btVector3* hitNormal) {
    // With no accepted hit, the point and normal outputs keep whatever the caller had in them.
    if (!cb.m_collisionObject) return nullptr;
    *hitPoint = cb.m_hitPointWorld;
    *hitNormal = cb.m_hitNormalWorld;
    // The point and normal are already written when upcast yields null for an object that is not a
    // rigid body. The cast drops the const that Bullet's result keeps.
    return (btRigidBody*)btRigidBody::upcast(cb.m_collisionObject);
}

const btCollisionObject* RunSweep(btCollisionWorld* world, const btVector3& from, const btVector3& to, float radius,
                                  btCollisionWorld::ClosestConvexResultCallback& cb, btVector3* out) {
    // The sphere is a local, so it exists only for this one sweep.
    btSphereShape sphere(radius);
    btTransform start, end;
    // Identity rotations are enough because a sphere is the same under any rotation; only the
    // origins move it from `from` to `to`.
    start.setIdentity();
    end.setIdentity();
    start.setOrigin(from);
    end.setOrigin(to);
    // The last argument, 0, is Bullet's allowed CCD penetration.
    world->convexSweepTest(&sphere, start, end, cb, 0.0f);
    // The centre at contact comes from the fraction. From (0,10,0) to (0,0,0) with f = 0.3 it is
    // (0,7,0).
    const btScalar f = cb.m_closestHitFraction;
    if (f < 1.0f) {
        *out = from * (1.0f - f) + to * f;
        (*out)[3] = 1;
        return cb.m_hitCollisionObject;
    }
    *out = to;
    (*out)[3] = 1;
    // On a miss, out holds the end point, so out is always where the sphere ends up.
    return nullptr;
}

}  // namespace

btRigidBody* VEK_CastRay(btCollisionWorld* world, const btVector3& from, const btVector3& to, int32_t flagMask,
                         const btCollisionObject* ignored, btVector3* hitPoint, btVector3* hitNormal) {
    VEK_PhysicClosestRayResultCallback cb(from, to, ignored, flagMask);
    world->rayTest(from, to, cb);
    return FinishRay(cb, hitPoint, hitNormal);
}

btRigidBody* VEK_CastRayRequired(btCollisionWorld* world, const btVector3& from, const btVector3& to,
                                 int32_t flagMask, const btCollisionObject* ignored, btVector3* hitPoint,
                                 btVector3* hitNormal) {
    VEK_PhysicClosestRayRequiredResultCallback cb(from, to, ignored, flagMask);
    world->rayTest(from, to, cb);
    return FinishRay(cb, hitPoint, hitNormal);
}

btRigidBody* VEK_CastRayAny(btCollisionWorld* world, const btVector3& from, const btVector3& to,
                            btVector3* hitPoint, btVector3* hitNormal) {
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    SetGroupAll(cb);
    world->rayTest(from, to, cb);
    return FinishRay(cb, hitPoint, hitNormal);
}

// Same test as VEK_CastRayAny, but it writes neither a point nor a normal.
btRigidBody* VEK_CastRayAnyBody(btCollisionWorld* world, const btVector3& from, const btVector3& to) {
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    SetGroupAll(cb);
    world->rayTest(from, to, cb);
    // Null when nothing is hit, and also when the hit object is not a rigid body.
    return cb.m_collisionObject ? (btRigidBody*)btRigidBody::upcast(cb.m_collisionObject) : nullptr;
}

const btCollisionObject* VEK_SweepSphere(btCollisionWorld* world, const btVector3& from, const btVector3& to,
                                         float radius, int32_t flagMask, const btCollisionObject* ignored,
                                         btVector3* out) {
    VEK_PhysicClosestConvexResultCallback cb(from, to, ignored, flagMask);
    return RunSweep(world, from, to, radius, cb, out);
}

const btCollisionObject* VEK_SweepSphereRequired(btCollisionWorld* world, const btVector3& from,
                                                 const btVector3& to, float radius, int32_t flagMask,
                                                 const btCollisionObject* ignored, btVector3* out) {
    VEK_PhysicClosestConvexRequiredResultCallback cb(from, to, ignored, flagMask);
    return RunSweep(world, from, to, radius, cb, out);
}

const btCollisionObject* VEK_SweepSphereAny(btCollisionWorld* world, const btVector3& from, const btVector3& to,
                                            float radius, int16_t filterMask, btVector3* out) {
    btCollisionWorld::ClosestConvexResultCallback cb(from, to);
    // Only Bullet's group masks decide here: an object passes when its group shares a bit with
    // filterMask and its mask includes group 1. There is no flag test and no ignored object. The
    // int16_t is widened into the int field, so a negative value keeps its sign bits.
    cb.m_collisionFilterGroup = 1;
    cb.m_collisionFilterMask = filterMask;
    return RunSweep(world, from, to, radius, cb, out);
}

namespace {

// Takes the union of the object's box at its world transform and at its interpolation transform,
// each padded by gContactBreakingThreshold. With x spanning [0,1] now and [2,3] at the
// interpolation transform, and padding p, x spans [-p, 3+p].
void SweptBox(const btCollisionObject* object, btVector3& mn, btVector3& mx) {
    const btCollisionShape* shape = object->getCollisionShape();
    shape->getAabb(object->getWorldTransform(), mn, mx);
    const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    mn -= pad;
    mx += pad;
    btVector3 mn2, mx2;
    shape->getAabb(object->getInterpolationWorldTransform(), mn2, mx2);
    mn.setMin(mn2 - pad);
    mx.setMax(mx2 + pad);
}

}  // namespace

bool VEK_GetSweptBoundsCorners(const btCollisionObject* object, btVector3 out[8]) {
    // Only rigid bodies get bounds; upcast yields null for any other object.
    if (!object || !btRigidBody::upcast(object)) return false;
    btVector3 mn, mx;
    SweptBox(object, mn, mx);
    // Corner 0 is the max corner and corner 3 is the min corner. The other six follow the fixed
    // order listed here.
    const btVector3 c[8] = {{mx.x(), mx.y(), mx.z()}, {mn.x(), mx.y(), mx.z()}, {mx.x(), mn.y(), mn.z()},
                            {mn.x(), mn.y(), mn.z()}, {mn.x(), mx.y(), mn.z()}, {mx.x(), mx.y(), mn.z()},
                            {mn.x(), mn.y(), mx.z()}, {mx.x(), mn.y(), mx.z()}};
    // All eight entries of out are overwritten.
    for (int i = 0; i < 8; i++) {
        out[i] = c[i];
        out[i][3] = 0;
    }
    return true;
}

bool VEK_GetSweptBoundsRect(const btCollisionObject* object, btVector3 out[4]) {
    if (!object || !btRigidBody::upcast(object)) return false;
    btVector3 mn, mx;
    SweptBox(object, mn, mx);
    // The rectangle lies flat at the box's mid height: y from 0 to 4 gives 2.
    const float cy = (mn.y() + mx.y()) * 0.5f;
    // The corners go round the rectangle: (max x, max z), (min x, max z), (min x, min z), (max x,
    // min z). Consecutive entries share an edge.
    const btVector3 c[4] = {{mx.x(), cy, mx.z()}, {mn.x(), cy, mx.z()}, {mn.x(), cy, mn.z()}, {mx.x(), cy, mn.z()}};
    for (int i = 0; i < 4; i++) {
        out[i] = c[i];
        out[i][3] = 0;
    }
    return true;
}
