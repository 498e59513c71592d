// Hoist data files from any bytes.
#include "fuzz_stream.h"
#include "vehicle_def.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HoistAddon hoist;
    ReadFuzzStream(data, size, [&](FILE* file) { ReadHoistDataStream(&hoist, file); });
    return 0;
}
