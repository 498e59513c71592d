#pragma once
// Small services on top of the physics world: ground slope probes, joint
// positions of a body's model, strong contact impulses on a body and hinge
// joints between two bodies. Body matrices are the motion-state transforms
// (VEK_GetBodyTransform); a body's model is the one in its user record.
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "vek_math.h"

// The ground under the ray from -> to: *flatness is 1 for level ground and
// falls to 0 at 90 degrees; the result slows a walker: 1 on level ground or
// downhill along direction, falling to 0 at maxAngle degrees uphill. A miss
// (or a hit that is no rigid body) gives 1 and flatness 1.
float VEK_GetGroundSlope(btDynamicsWorld* world, btVector3 from, btVector3 to, float maxAngle, btVector3 direction,
                         float* flatness);
// The same with the ray passing through one object (a walker's own body,
// which a ray starting inside it would otherwise meet).
float VEK_GetGroundSlopeSkipping(btDynamicsWorld* world, btVector3 from, btVector3 to, float maxAngle,
                                 btVector3 direction, const btCollisionObject* skip, float* flatness);
// The same along the body's linear velocity; the hit point and normal are
// written on any hit, the slope values only over a rigid body, which is
// returned (else null).
btRigidBody* VEK_GetBodyGroundSlope(btDynamicsWorld* world, btRigidBody* body, btVector3 from, btVector3 to,
                                    float maxAngle, float* flatness, float* factor, VEK_Vec4* hitPoint,
                                    VEK_Vec4* hitNormal);
// The ray skips the body and objects whose flags share a bit with
// excludeFlags; the slope is taken from the normal minus the body's up axis.
btRigidBody* VEK_GetBodyGroundSlopeFiltered(btDynamicsWorld* world, btRigidBody* body, btVector3 from, btVector3 to,
                                            uint32_t excludeFlags, float maxAngle, float* flatness, float* factor,
                                            VEK_Vec4* hitPoint, VEK_Vec4* hitNormal);

// World position of a joint of the body's model in its animated (or rest)
// pose. False, with out untouched, for a null body, a body without a model
// or a joint the model does not have.
bool VEK_GetBodyJointPosition(btRigidBody* body, int32_t joint, VEK_Vec4* out);
bool VEK_GetBodyJointRestPosition(btRigidBody* body, int32_t joint, VEK_Vec4* out);

// Fills VEK_BODY_IMPACTS with the body's contacts whose impulse is above
// minImpulse (points and normals in the body's own frame); true when any.
bool VEK_CollectBodyImpacts(btDynamicsWorld* world, btRigidBody* body, float minImpulse);
// Dents the body's model at the strongest contact of each manifold above
// minImpulse; true when any manifold had one (also without a model).
bool VEK_DentBodyModelFromContacts(btDynamicsWorld* world, btRigidBody* body, float radius, float depth,
                                   float minImpulse, float scale);

// A hinge about axis (in both bodies' frames) through b's origin; not added
// to the world. Null when either body is null.
btHingeConstraint* VEK_CreateHingeJoint(btRigidBody* a, btRigidBody* b, btVector3 axis, bool useReferenceFrameA);
