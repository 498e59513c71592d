// The doors of the ground vehicles (requests, opening animation, tearing
// off), the dents and broken lamps of hard knocks, and the break-up.
#include "car_instance.h"

#include "active_vehicle.h"
#include "car_def.h"
#include "day_lighting.h"
#include "player_state.h"
#include "shaderbank/overlap_tests.h"
#include "vehicle_crash.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_utils.h"
#include "vek_utils.h"
#include "vek_vehicle.h"

namespace {

// Poses the door at an animation frame and rebuilds its skinned vertices, so drawing and denting
// see the new shape.
void PoseDoor(VehicleDoor* door, float frame)
{
    VEK_SetAnimationFrame(&door->doorModel, frame);
    VEK_UpdateSkinnedVertices(&door->doorModel);
}

// Does nothing to a door that is already shut. An open door goes to fully shut with its request
// cleared, posed at frame 1.
void ShutDoor(VehicleDoor* door)
{
    if (door->openAmount <= 0.0f)
        return;
    door->openAmount = 0.0f;
    door->request = 0;
    PoseDoor(door, 1.0f);
}

// Clamps doorCount to the capacity, so loops over it never pass the end of the door array.
int32_t DoorsOf(const CarInstance* car)
{
    return car->doorCount < VEHICLE_DOOR_CAPACITY ? car->doorCount : VEHICLE_DOOR_CAPACITY;
}

}  // namespace

// The child door gets the same request, so linked doors move together. AnimateCarDoors opens on
// request 1 and closes on request 2; any other value leaves the door still.
void SetCarDoorOpen(CarInstance* car, int32_t door, uint8_t request)
{
    if (!car || door < 0 || door >= DoorsOf(car))
        return;
    car->doors[door].request = request;
    if (VehicleDoor* child = car->doors[door].childLink)
        child->request = request;
}

// A child shut through its parent is already at 0 when the loop reaches its own record, so it is
// skipped there.
void ResetCarDoorAnimations(CarInstance* car)
{
    for (int32_t d = 0; d < DoorsOf(car); ++d) {
        VehicleDoor& door = car->doors[d];
        if (door.openAmount <= 0.0f)
            continue;
        ShutDoor(&door);
        if (door.childLink)
            ShutDoor(door.childLink);
    }
}

void AnimateCarDoors(CarInstance* car)
{
    // The opening amount moves 0.01 per frame-factor unit, so with gFrameFactor 1 a door takes 100
    // updates to open fully. Torn-off doors and doors without a request are left alone.
    const float step = 0.01f * gFrameFactor;
    for (int32_t d = 0; d < DoorsOf(car); ++d) {
        VehicleDoor& door = car->doors[d];
        if (door.looseBody || (door.request != 1 && door.request != 2))
            continue;
        if (door.request == 1) {
            door.openAmount += step;
            // The amount is clamped at the end and the request cleared, so the door stops there
            // and later updates skip it.
            if (door.openAmount > 1.0f) {
                door.openAmount = 1.0f;
                door.request = 0;
            }
        } else {
            door.openAmount -= step;
            if (door.openAmount < 0.0f) {
                door.openAmount = 0.0f;
                door.request = 0;
            }
        }
        PoseDoor(&door, DoorFrame(&door));
    }
}

// The dent strength grows with the impulse: an impulse of 20000 gives 0.2. Chassis joints whose
// rest position overlaps a sphere of radius 1 around the hit, each tested at radius 0.25, have
// their light points switched off. Fixed doors are dented the same way.
void DentCar(CarInstance* car, const VEK_BodyImpact& impact)
{
    VEK_Ms3d_model* chassis = car->vehicle->chassisModel;
    const float s = impact.impulse * 0.00001f;
    VEK_DeformModel(chassis, impact.point, impact.normal, 0.1f, s, 1.0f);
    const VEK_Vec4& p = impact.point;
    for (int32_t j = 0; j < VEK_GetJointCount(chassis); ++j) {
        float at[3];
        if (VEK_GetJointRestPosition(chassis, j, at) && SpheresOverlap(p.x, p.y, p.z, 1.0f, at[0], at[1], at[2], 0.25f))
            SetCarLightPointOn(car, j, 0);
    }
    for (int32_t d = 0; d < DoorsOf(car); ++d) {
        VehicleDoor& door = car->doors[d];
        if (door.looseBody)
            continue;
        VEK_DeformModel(&door.doorModel, impact.point, impact.normal, 0.1f, s, 1.0f);
        // An open door is posed again, so its deformed vertices show in its current frame.
        if (door.openAmount > 0.0f)
            PoseDoor(&door, DoorFrame(&door));
    }
}

// Returns early when the collector reports no impacts. After denting, crash physics is rebuilt
// only when crashPhysic is set.
void UpdateCarDamage(CarInstance* car)
{
    // Dents go into the car's own chassis copy only.
    if (!car || !car->vehicle || !car->vehicle->crashModel || !car->vehicle->chassisModel)
        return;
    btRigidBody* body = CarBody(car);
    if (!body || !VEK_PHYSICS_WORLD || !VEK_CollectBodyImpacts(VEK_PHYSICS_WORLD, body, 1000.0f))
        return;
    for (const VEK_BodyImpact& impact : VEK_BODY_IMPACTS)
        DentCar(car, impact);
    if (car->vehicle->crashPhysic)
        VEK_CreateVehicleCrashPhysics(car->vehicle);
}

// A door that already has a loose body is left alone, so each door is torn off at most once.
void CreateCarDoorBody(CarInstance* car, int32_t door, float mass, VEK_Matrix chassis)
{
    if (!car || door < 0 || door >= DoorsOf(car) || car->doors[door].looseBody)
        return;
    car->doors[door].looseBody = TearOffDoorBody(&car->doors[door], chassis, mass, true);
}

void BreakOffCarDoor(CarInstance* car, int32_t door, VEK_Matrix chassis)
{
    CreateCarDoorBody(car, door, 50.0f, chassis);
}

// With all set, every attached wheel and every fixed door comes off. Otherwise each one comes off
// only when its own random draw passes the threshold.
void BreakCarApart(CarInstance* car, uint8_t all)
{
    btRigidBody* body = CarBody(car);
    if (!body)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    VEK_WheeledVehicleInstance* v = car->vehicle;
    for (int32_t w = 0; w < v->wheelCount; ++w) {
        const bool chosen = all || VEK_RandomInt(0, 100) <= 84;
        if (chosen && v->wheels[w].attached)
            VEK_DetachVehicleWheel(v, w, true);
    }
    bool openSide = false;  // a door without a walking path came off
    for (int32_t d = 0; d < DoorsOf(car); ++d) {
        VehicleDoor& door = car->doors[d];
        if (door.looseBody)
            continue;
        if (!all && VEK_RandomInt(0, 100) > 74)
            continue;
        BreakOffCarDoor(car, d, m);
        // Only a door without a walking path counts toward throwing the player out.
        if (door.looseBody && !door.usesPath)
            openSide = true;
    }
    // With all set the player is always thrown out. Otherwise it takes both a pathless door coming
    // off and a third passing draw.
    const bool throwOut = all || (VEK_RandomInt(0, 100) <= 84 && openSide);
    // Only the driven car has the player inside.
    if (throwOut && !gPlayerRagdoll && car->driver >= 0)
        ThrowOutPlayer(m, VEK_GetBodyLinearVelocity(body));
}
