/*
 * Puts vehicles back in their spawn state. AddVehiclePhysics clears one instance's engine,
 * controls, rope, searchlight, passengers and open doors, then hands over to RepairVehicleAt.
 * RepairVehicleAt restores the meshes from the definition and sets the hull at rest at the spawn
 * matrix. AddVehiclesPhysics clears the cockpit-view and crash flags and then resets every
 * instance in turn.
 */
#include "camera_state.h"
#include "heli_update.h"
#include "vehicle_physics.h"
#include "vek_flight_model.h"
#include "vek_model.h"
#include "vek_physics.h"

void AddVehiclePhysics(VehicleInstance* heli)
{
    heli->pilot = -1;
    heli->groundEffect = 0.0f;
    heli->engineStartup = 0.0f;
    heli->engineFailure = 0;
    heli->enginePower = 0.0f;
    heli->engineOn = 0;
    for (float& c : heli->controlState)
        c = 0.0f;
    heli->rotorSpeed = 0.0f;
    heli->hoverMode = 0;
    // The rope as at the spawn: nobody on the hook or riding it, none paid
    // out, no latch. A person left on the hook keeps the next rope from
    // paying out and is seated when it comes up.
    heli->ropeLatch = 0;
    heli->ropeLength = 0.0f;
    heli->hookedSlot = -1;
    heli->hookedActor = -1;
    // The model is released before the value-initialisation below, which clears it along with the
    // rest of the struct.
    VEK_ReleaseModel(&heli->hookedPerson.model, 0);
    heli->hookedPerson = {};
    VEK_ReleaseModel(&heli->ropeRider.model, 0);
    heli->ropeRider = {};
    heli->searchlightOn = 0;
    heli->searchlightYaw = 0.0f;
    heli->searchlightPitch = 10.0f;

    DetachHoistRope(heli);
    VEK_ClearFlightInputs(heli->flightModel);
    heli->passengerCount = 0;
    for (int32_t i = 0; i < heli->seatCount && i < PASSENGER_SEAT_CAPACITY; i++)
        heli->seats[i].actor = -1;
    // Clamped to the array capacity, so a doorCount that is too large stops at
    // VEHICLE_DOOR_CAPACITY.
    const int32_t doorCount = heli->doorCount < VEHICLE_DOOR_CAPACITY ? heli->doorCount : VEHICLE_DOOR_CAPACITY;
    for (int32_t d = 0; d < doorCount; d++) {
        // Only doors open by any amount are shut, each together with the door it links to through
        // childLink.
        if (heli->doors[d].openAmount <= 0.0f)
            continue;
        ShutVehicleDoor(&heli->doors[d]);
        ShutVehicleDoor(heli->doors[d].childLink);
    }

    // Repair runs last, after the seats and doors are cleared. It does nothing when the hull has
    // no body.
    RepairVehicleAt(heli, heli->spawnMatrix);
}

void RepairVehicleAt(VehicleInstance* heli, const VEK_Matrix& at)
{
    // Without a hull body the mesh copies and door-body teardown below are skipped as well.
    if (!heli->hullBody || !heli->hullBody->body)
        return;
    const int32_t doorCount = heli->doorCount < VEHICLE_DOOR_CAPACITY ? heli->doorCount : VEHICLE_DOOR_CAPACITY;
    // An index outside 0..VEHICLE_DEF_CAPACITY-1 gives no definition. The vertex copies are then
    // skipped, but the hull is still placed.
    VehicleDef* def = heli->defIndex >= 0 && heli->defIndex < VEHICLE_DEF_CAPACITY ? &gVehicleDefs[heli->defIndex]
                                                                                   : nullptr;
    if (def)
        VEK_CopyVertexPositions(&heli->hullModel, &def->hullModel);
    for (int32_t d = 0; d < doorCount; d++) {
        VehicleDoor& door = heli->doors[d];
        // Each door's loose body is destroyed before CreateVehicleBodies rebuilds the bodies
        // below.
        DestroyVehicleBody(&door.looseBody);
        if (def)
            VEK_CopyVertexPositions(&door.doorModel, &def->doors[d].doorModel);
    }
    btRigidBody* hull = heli->hullBody->body;
    // The transform is set and both velocities are zeroed, so the hull starts at rest at `at`.
    // Gravity is then set to 10 down along y.
    VEK_SetBodyTransform(hull, at);
    VEK_SetBodyLinearVelocity(hull, 0, 0, 0);
    VEK_SetBodyAngularVelocity(hull, 0, 0, 0);
    VEK_SetBodyGravity(hull, btVector3(0, -10, 0));
    DetachVehicleRotors(heli);
    CreateVehicleBodies(heli);
    SetVehicleBodiesActivation(heli, 1);
}

void AddVehiclesPhysics()
{
    gCockpitViewStarted = 0;
    gCrashState = 0;
    for (int32_t i = 0; i < gVehicleInstanceCount; i++)
        AddVehiclePhysics(&gVehicleInstances[i]);
}
