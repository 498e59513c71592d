// "vehicle_data.ini" lines from any bytes: any length, any numbers. The door
// links and walking-path flags must stay within the eight doors.
#include "car_def.h"
#include "fuzz_stream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CarDef def;
    ReadFuzzStream(data, size, [&](FILE* file) { ReadCarDataStream(&def, file); });
    for (const VehicleDoor& door : def.doors)
        if (door.childDoor < -1 || door.childDoor >= VEHICLE_DOOR_CAPACITY || door.usesPath > 1 ||
            door.childLink != nullptr)
            abort();
    return 0;
}
