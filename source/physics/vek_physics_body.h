#pragma once
// Body transforms as GL matrices, body Euler angles and the few body
// properties the game touches; cylinder placement for drawing along a segment.
//
// A GL matrix holds basis element R[r][c] at float 4c + r and the origin in
// floats 12-14. Every body here has a default motion state without
// centre-of-mass offset, so motion state and body describe the same pose.
// Angles are degrees.
#include "vek_math.h"

#include <btBulletDynamicsCommon.h>
#include <cstdint>

struct GLUquadric;

// The motion state's graphics transform (the pose after the last step).
VEK_Matrix* VEK_GetBodyTransform(VEK_Matrix* out, btRigidBody* body);
// Writes the motion state's graphics transform and the body's world
// transform; velocities, activation and interpolation transform stay.
void VEK_SetBodyTransform(btRigidBody* body, VEK_Matrix matrix);
void VEK_PlaceBodyAt(btRigidBody* body, const btVector3& position);
void VEK_SetBodyPosition(btRigidBody* body, const btVector3& position);

// (heading about y, y-angle, z-angle) in degrees; w is not written.
btVector3* VEK_GetBodyEuler(btVector3* out, btRigidBody* body);
btVector3* VEK_MatrixToBodyEuler(btVector3* out, const VEK_Matrix* matrix);

// The body's local axes in world space (w = 0).
btVector3 VEK_GetBodyAxisX(btRigidBody* body);
btVector3 VEK_GetBodyAxisY(btRigidBody* body);
btVector3 VEK_GetBodyAxisZ(btRigidBody* body);
btVector3 VEK_GetBodyLinearVelocity(btRigidBody* body);
btVector3 VEK_GetBodyAngularVelocity(btRigidBody* body);
// Written directly, without waking the body.
void VEK_SetBodyLinearVelocity(btRigidBody* body, float x, float y, float z);
void VEK_SetBodyAngularVelocity(btRigidBody* body, float x, float y, float z);
btVector3 VEK_GetBodyAngularFactor(btRigidBody* body);
btVector3 VEK_GetBodyGravity(btRigidBody* body);
void VEK_SetBodyGravity(btRigidBody* body, const btVector3& gravity);
// Mass 0 skips the inertia and makes the body static by Bullet's rule.
void VEK_SetBodyMass(btRigidBody* body, float mass);
btCollisionShape* VEK_GetBodyShape(btCollisionObject* object);
btBroadphaseProxy* VEK_GetBodyProxy(btCollisionObject* object);
void* VEK_GetBodyHandle(void* pointer);
// Bullet's impulse rule at a world point; the body is not woken.
void VEK_ApplyImpulseAtPoint(btRigidBody* body, float px, float py, float pz, float ix, float iy, float iz);

// Placement of a cylinder (laid along z by GLU) from a to b, and its length;
// the identity and 0 for a == b.
VEK_Matrix* VEK_MakeCylinderBetween(VEK_Matrix* out, const btVector3& a, const btVector3& b, float* length);
void VEK_DrawCylinder(GLUquadric* quadric, VEK_Matrix matrix, float length, float diameter, int32_t slices,
                      int32_t stacks);
void VEK_DrawCylinderBetween(GLUquadric* quadric, const btVector3& a, const btVector3& b, float diameter,
                             int32_t slices, int32_t stacks);
void VEK_DrawTaperedCylinderBetween(GLUquadric* quadric, const btVector3& a, const btVector3& b,
                                    float baseDiameter, float topDiameter, int32_t slices, int32_t stacks);

// Keeps the points that stand out along a grid of directions over three cube
// faces; null for fewer than 4 points in or out. The caller owns the result.
btConvexHullShape* VEK_SimplifyConvexHull(btConvexHullShape* hull, int32_t resolution, float tolerance);
