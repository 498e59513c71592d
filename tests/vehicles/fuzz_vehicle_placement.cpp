// Placement files from any bytes, over a physics world with one ship type
// (a fixed box) and no helicopter or ground-vehicle types: the pools never
// pass their capacity and every record below a count is a ship made here.
#include "physics_fixture.h"
#include "ship_instance.h"
#include "vehicle_instance.h"
#include "vehicle_placement.h"
#include "vehicles_fixture.h"

#include <cstdlib>

namespace {
bool Setup()
{
    if (!CreatePhysicsWorld())
        return false;
    AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
    AllocShipInstances(SHIP_INSTANCE_CAPACITY);
    vehiclestest::BuildJointBox(&gShipDefs[0].hullModel, 1.0f, {});
    gShipDefs[0].mass = 0.0f;
    gShipDefs[0].shapeType = 1;
    gShipDefCount = 1;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Setup();
    if (!ready)
        return 0;
    LoadVehiclePlacementData(data, size);
    if (gShipInstanceCount < 0 || gShipInstanceCount > SHIP_INSTANCE_CAPACITY || gVehicleInstanceCount > 1)
        abort();
    for (int32_t i = 0; i < gShipInstanceCount; ++i)
        if (gShipInstances[i].defIndex != 0 || gShipInstances[i].index != i)
            abort();
    ReleaseShips();
    return 0;
}
