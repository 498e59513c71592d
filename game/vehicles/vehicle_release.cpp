#include "vehicle_instance.h"
#include "vek_flight_model.h"
#include "vek_physics.h"

namespace {

void ReleaseConstraint(btTypedConstraint** c)
{
    if (!*c)
        return;
    if (VEK_PHYSICS_WORLD)
        VEK_PHYSICS_WORLD->removeConstraint(*c);
    delete *c;
    *c = nullptr;
}

void ReleaseBody(VEK_PhysicObject** object)
{
    if (!*object)
        return;
    VEK_DestroyPhysicObject(*object);
    delete *object;
    *object = nullptr;
}

}  // namespace

void ReleaseVehiclePhysics(VehicleInstance* heli)
{
    if (!heli)
        return;
    heli->defValues = nullptr;
    VEK_ReleaseModel(&heli->hullModel, 0);
    VEK_ReleaseModel(&heli->glassModel, 0);
    for (VEK_Ms3d_model& m : heli->addModels)
        VEK_ReleaseModel(&m, 0);
    for (int32_t d = 0; d < heli->doorCount && d < VEHICLE_DOOR_CAPACITY; d++) {
        VehicleDoor& door = heli->doors[d];
        door.childLink = nullptr;
        door.childDoor = -1;
        door.request = 0;
        door.openAmount = 0.0f;
        VEK_ReleaseModel(&door.doorModel, 0);
        VEK_ReleaseModel(&door.boardingAnimation, 0);
        ReleaseBody(&door.looseBody);
    }
    for (int32_t i = 0; i < heli->seatCount && i < PASSENGER_SEAT_CAPACITY; i++) {
        heli->seats[i].actor = -1;
        VEK_ReleaseModel(&heli->seats[i].seatAnimation, 0);
    }
    // Constraints before the bodies they hold.
    ReleaseConstraint(&heli->mainRotorHinge);
    ReleaseConstraint(&heli->tailRotorHinge);
    ReleaseConstraint(&heli->ropeConstraint);
    ReleaseBody(&heli->hullBody);
    ReleaseBody(&heli->mainRotorBody);
    ReleaseBody(&heli->tailRotorBody);
    if (heli->flightModel) {
        VEK_DestroyFlightModel(heli->flightModel);
        delete heli->flightModel;
        heli->flightModel = nullptr;
    }
}
