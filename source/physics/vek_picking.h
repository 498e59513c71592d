#pragma once
// Mouse picking: a window point (pixels, y from the top) becomes a ray from
// the near to the far plane through the current GL matrices and viewport,
// and the body under it is found, grabbed with a point-to-point constraint
// and moved along the ray, or, for a soft body, dragged by its nearest node
// or cut on release.
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "vek_math.h"

struct VEK_PickResult {
    VEK_Vec4 hitPoint;
    VEK_Vec4 hitNormal;
    btSoftBody* softBody;
    btRigidBody* body;
    btSoftBody::Node* node;
    btPoint2PointConstraint* constraint;
};

// The closest object on the ray: a rigid body writes hit point and normal
// (w = 1) and comes back; anything else gives null and leaves the outputs.
// With active false: null at once.
btCollisionObject* VEK_PickBody(btCollisionWorld* world, int32_t x, int32_t y, bool active, VEK_Vec4* hitPoint,
                                VEK_Vec4* hitNormal);
// Objects whose collision flags share a bit with excludeFlags are passed through.
btCollisionObject* VEK_PickBodyExcluding(btCollisionWorld* world, int32_t x, int32_t y, bool active,
                                         uint32_t excludeFlags, VEK_Vec4* hitPoint, VEK_Vec4* hitNormal);
// Only objects whose collision flags share a bit with requiredFlags count.
btCollisionObject* VEK_PickBodyRequired(btCollisionWorld* world, int32_t x, int32_t y, bool active,
                                        uint32_t requiredFlags, VEK_Vec4* hitPoint, VEK_Vec4* hitNormal);

// Called every frame while a grab button is handled: state 1 = button down,
// 0 = up. Returns the picked rigid body (a static one is returned but not
// held). Soft bodies: the nearest node of the hit face is dragged, or with
// cutting on, the body is cut around the hit point on release.
btRigidBody* VEK_UpdateBodyPicker(btSoftRigidDynamicsWorld* world, int32_t x, int32_t y, int32_t state,
                                  float strength, bool cutting, VEK_Vec4* hitPoint, VEK_Vec4* hitNormal);
// A second picker with its own state, reporting through a record; its
// cutting and strength are off and 0.
VEK_PickResult VEK_UpdateBodyPickerRecord(btSoftRigidDynamicsWorld* world, int32_t x, int32_t y, int32_t state);

// Lets go of whatever both pickers hold (constraint out of world and deleted,
// body's activation restored) and clears them; for level changes and shutdown.
void VEK_ResetBodyPickers(btDynamicsWorld* world);
