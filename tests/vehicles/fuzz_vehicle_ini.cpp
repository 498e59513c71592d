// "vehicle.ini" lines from any bytes: any length, any counts and indices.
// The door links must stay within the eight doors.
#include "vehicle_def.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    VehicleDef def;
    ReadVehicleIniStream(&def, file);
    fclose(file);
    for (const VehicleDoor& door : def.doors)
        if (door.childDoor < -1 || door.childDoor >= VEHICLE_DOOR_CAPACITY)
            abort();
    if (def.name[VEHICLE_NAME_SIZE - 1] != '\0')
        abort();
    return 0;
}
