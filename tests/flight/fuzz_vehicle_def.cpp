// Wheeled-vehicle definitions from memory: any bytes, any line length, any
// counts and indices.
#include "vek_vehicle_def.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT32_MAX) return 0;
    VEK_WheeledVehicle def;
    VEK_LoadWheeledVehicleMemory(&def, data, static_cast<int32_t>(size));
    VEK_DestroyVehicleDef(&def);
    return 0;
}
