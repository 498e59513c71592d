#include "active_vehicle.h"

VehicleInstance* gActiveHeli = nullptr;

bool IsSearchlightOn(const VehicleInstance* heli)
{
    // Seam: no helicopter can be controlled yet, so there is no switch to read.
    (void)heli;
    return false;
}
