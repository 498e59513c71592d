// Hoist data files from any bytes.
#include "vehicle_def.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    HoistAddon hoist;
    ReadHoistDataStream(&hoist, file);
    fclose(file);
    return 0;
}
