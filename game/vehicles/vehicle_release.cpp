/*
 * Releases one vehicle instance: its hull, glass, extra and seat models, door bodies, rotor and
 * rope constraints, hull and rotor bodies, and flight model. A null instance is ignored.
 */
#include "vehicle_physics.h"
#include "vek_flight_model.h"
#include "vek_physics.h"

void ReleaseVehiclePhysics(VehicleInstance* heli)
{
    if (!heli)
        return;
    heli->defValues = nullptr;
    VEK_ReleaseModel(&heli->hullModel, 0);
    VEK_ReleaseModel(&heli->glassModel, 0);
    for (VEK_Ms3d_model& m : heli->addModels)
        VEK_ReleaseModel(&m, 0);
    // Both bounds hold, so a doorCount above the array's capacity releases only the first
    // VEHICLE_DOOR_CAPACITY doors.
    for (int32_t d = 0; d < heli->doorCount && d < VEHICLE_DOOR_CAPACITY; d++) {
        ReleaseVehicleDoor(&heli->doors[d]);
        DestroyVehicleBody(&heli->doors[d].looseBody);
    }
    for (int32_t i = 0; i < heli->seatCount && i < PASSENGER_SEAT_CAPACITY; i++) {
        // Set to -1, the same value the reset uses, so no seat keeps an actor after release.
        heli->seats[i].actor = -1;
        VEK_ReleaseModel(&heli->seats[i].seatAnimation, 0);
    }
    // Constraints before the bodies they hold.
    RemoveVehicleConstraint(&heli->mainRotorHinge);
    RemoveVehicleConstraint(&heli->tailRotorHinge);
    RemoveVehicleConstraint(&heli->ropeConstraint);
    DestroyVehicleBody(&heli->hullBody);
    DestroyVehicleBody(&heli->mainRotorBody);
    DestroyVehicleBody(&heli->tailRotorBody);
    DestroyFlightModel(&heli->flightModel);
}
