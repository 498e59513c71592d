// "vehicle.ini" lines from any bytes: any length, any counts and indices.
// The door links must stay within the eight doors.
#include "fuzz_stream.h"
#include "vehicle_def.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VehicleDef def;
    ReadFuzzStream(data, size, [&](FILE* file) { ReadVehicleIniStream(&def, file); });
    for (const VehicleDoor& door : def.doors)
        if (door.childDoor < -1 || door.childDoor >= VEHICLE_DOOR_CAPACITY)
            abort();
    if (def.name[VEHICLE_NAME_SIZE - 1] != '\0')
        abort();
    return 0;
}
