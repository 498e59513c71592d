// A ship's "vehicle_data.ini" from any bytes: only the two keys may change.
#include "fuzz_stream.h"
#include "ship_def.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ShipDef def;
    ReadFuzzStream(data, size, [&](FILE* file) { ReadShipDataStream(&def, file); });
    if (def.doorCount != 0 || def.seatCount != 0 || def.flightParams)
        __builtin_trap();
    return 0;
}
