#pragma once
// Closest-hit ray tests and sphere sweeps against a world, filtered by the
// program's collision flags and one ignored object.
//
// "mask excludes": an object whose collision flags share a bit with the mask
// is passed through (game rays pass 0x404). "mask requires": only objects
// sharing a bit count (ground rays pass 0x800). A rejected object never hides
// an accepted one behind it.
#include <btBulletDynamicsCommon.h>
#include <cstdint>

class VEK_PhysicClosestRayResultCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    VEK_PhysicClosestRayResultCallback(const btVector3& from, const btVector3& to,
                                       const btCollisionObject* ignored, int32_t flagMask);
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;
    const btCollisionObject* ignoredObject;
    int32_t flagMask;
};

class VEK_PhysicClosestRayRequiredResultCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    VEK_PhysicClosestRayRequiredResultCallback(const btVector3& from, const btVector3& to,
                                               const btCollisionObject* ignored, int32_t flagMask);
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;
    const btCollisionObject* ignoredObject;
    int32_t flagMask;
};

class VEK_PhysicClosestConvexResultCallback : public btCollisionWorld::ClosestConvexResultCallback {
public:
    VEK_PhysicClosestConvexResultCallback(const btVector3& from, const btVector3& to,
                                          const btCollisionObject* ignored, int32_t flagMask);
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override;
    const btCollisionObject* ignoredObject;
    int32_t flagMask;
};

class VEK_PhysicClosestConvexRequiredResultCallback : public btCollisionWorld::ClosestConvexResultCallback {
public:
    VEK_PhysicClosestConvexRequiredResultCallback(const btVector3& from, const btVector3& to,
                                                  const btCollisionObject* ignored, int32_t flagMask);
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override;
    const btCollisionObject* ignoredObject;
    int32_t flagMask;
};

// Rays: on a hit the point and normal are written (also when the object is
// not a rigid body, e.g. a soft body); the result is the object when it is a
// rigid body, else null. No hit: outputs untouched, null.
btRigidBody* VEK_CastRay(btCollisionWorld* world, const btVector3& from, const btVector3& to, int32_t flagMask,
                         const btCollisionObject* ignored, btVector3* hitPoint, btVector3* hitNormal);
btRigidBody* VEK_CastRayRequired(btCollisionWorld* world, const btVector3& from, const btVector3& to,
                                 int32_t flagMask, const btCollisionObject* ignored, btVector3* hitPoint,
                                 btVector3* hitNormal);
btRigidBody* VEK_CastRayAny(btCollisionWorld* world, const btVector3& from, const btVector3& to,
                            btVector3* hitPoint, btVector3* hitNormal);
btRigidBody* VEK_CastRayAnyBody(btCollisionWorld* world, const btVector3& from, const btVector3& to);

// Sphere sweeps: on a hit (fraction below 1) the result is the object and
// out the sphere's centre at contact, from (1 - f) + to f; on a miss null and
// out = to. out's w is 1.
const btCollisionObject* VEK_SweepSphere(btCollisionWorld* world, const btVector3& from, const btVector3& to,
                                         float radius, int32_t flagMask, const btCollisionObject* ignored,
                                         btVector3* out);
const btCollisionObject* VEK_SweepSphereRequired(btCollisionWorld* world, const btVector3& from,
                                                 const btVector3& to, float radius, int32_t flagMask,
                                                 const btCollisionObject* ignored, btVector3* out);
// Bullet's filter only: group 1 and the given 16-bit filter mask (2 = static objects).
const btCollisionObject* VEK_SweepSphereAny(btCollisionWorld* world, const btVector3& from, const btVector3& to,
                                            float radius, int16_t filterMask, btVector3* out);

// The object's swept bounds (current and interpolation transform), widened
// by Bullet's contact-breaking threshold; w = 0. False for a null object or
// one that is not a rigid body.
bool VEK_GetSweptBoundsCorners(const btCollisionObject* object, btVector3 out[8]);
bool VEK_GetSweptBoundsRect(const btCollisionObject* object, btVector3 out[4]);
