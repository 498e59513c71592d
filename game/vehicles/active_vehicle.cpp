#include "active_vehicle.h"

VehicleInstance* gActiveHeli = nullptr;
uint8_t gModelTintEnabled = 0;
float gModelTintColor[3] = {1.0f, 1.0f, 1.0f};

bool IsSearchlightOn(const VehicleInstance* heli)
{
    // Seam: no helicopter can be controlled yet, so there is no switch to read.
    (void)heli;
    return false;
}
