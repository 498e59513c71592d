#pragma once
// Running wheeled vehicles on Bullet's raycast vehicle: one chassis body, a
// raycaster, the raycast vehicle and one Bullet wheel per attached wheel.
// Wheels can be detached into free bodies and put back.
//
// Invariant: the raycast vehicle's wheels are exactly the attached wheels,
// in increasing wheel order, and each attached wheel's vehicleWheelIndex is
// its place among them. Every Bullet wheel carries its own user record
// (kind 0) in its client info, freed with the wheel.
#include "vek_math.h"
#include "vek_physic_object.h"
#include "vek_vehicle_def.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

// Begins with the definition's fields (copied at creation; name and paths
// point at the definition's strings, the wheel models array holds the
// definition's models, the wheel records are the vehicle's own). Here
// crashModel means the vehicle has its own copy of the chassis model.
struct VEK_WheeledVehicleInstance : VEK_WheeledVehicle {
    VEK_WheeledVehicle* definition;
    btRigidBody* chassisBody;
    btRaycastVehicle::btVehicleTuning tuning;
    btDefaultVehicleRaycaster* raycaster;
    btRaycastVehicle* vehicle;
    btCollisionShape* chassisShape;
    btDynamicsWorld* world;
    VEK_ChildShapeList childShapes;  // meshes of the chassis shapes, owned

    VEK_WheeledVehicleInstance();
    ~VEK_WheeledVehicleInstance();  // VEK_DestroyVehicleInstance
    VEK_WheeledVehicleInstance(const VEK_WheeledVehicleInstance&) = delete;
    VEK_WheeledVehicleInstance& operator=(const VEK_WheeledVehicleInstance&) = delete;
};

// Builds the vehicle on a fresh (or destroyed) record from a loaded
// definition, at the placement matrix. A definition without a chassis model
// gives a vehicle without a body (logged), on which every operation does
// nothing.
void VEK_CreateWheeledVehicle(VEK_WheeledVehicleInstance* vehicle, btDynamicsWorld* world,
                              VEK_WheeledVehicle* definition, VEK_Matrix placement);
// Frees everything the vehicle owns and removes it from its world; the
// record is left empty (a second call does nothing).
void VEK_DestroyVehicleInstance(VEK_WheeledVehicleInstance* vehicle);

// Adds wheel i as Bullet wheel k. False (and a log line) when the wheel's
// model index is outside the model list; the wheel stays off the vehicle.
bool VEK_AddVehicleWheel(VEK_WheeledVehicleInstance* vehicle, int32_t wheel, int32_t vehicleWheelIndex);

// Per-wheel controls; nothing for a wheel out of range or not attached.
void VEK_SetWheelSteering(VEK_WheeledVehicleInstance* vehicle, float value, int32_t wheel);
void VEK_SetWheelEngineForce(VEK_WheeledVehicleInstance* vehicle, float force, int32_t wheel);
void VEK_SetWheelBrake(VEK_WheeledVehicleInstance* vehicle, float brake, int32_t wheel);

// The wheel's world matrix and the model to draw there (loose wheels follow
// their free body); out and model stay untouched for a wheel that is out of
// range or neither attached nor loose.
VEK_Matrix* VEK_GetWheelTransform(VEK_Matrix* out, VEK_WheeledVehicleInstance* vehicle, int32_t wheel,
                                  VEK_Ms3d_model** model);
bool VEK_IsWheelOnGround(VEK_WheeledVehicleInstance* vehicle, int32_t wheel);

// Takes an attached wheel off (into a free body when makeLoose and the wheel
// has a model); the other wheels keep their state. False when the wheel is
// out of range or not attached.
bool VEK_DetachVehicleWheel(VEK_WheeledVehicleInstance* vehicle, int32_t wheel, bool makeLoose);
// Puts a detached wheel back fresh from its definition values, in its place.
// False when it is out of range, attached, or its model index is invalid.
bool VEK_ReattachVehicleWheel(VEK_WheeledVehicleInstance* vehicle, int32_t wheel);

void VEK_SetVehicleOwnModel(VEK_WheeledVehicleInstance* vehicle, bool own);
void VEK_CreateVehicleCrashPhysics(VEK_WheeledVehicleInstance* vehicle);
void VEK_RestoreVehicleModel(VEK_WheeledVehicleInstance* vehicle);
void VEK_SetVehicleCrashPhysic(VEK_WheeledVehicleInstance* vehicle, bool on);
