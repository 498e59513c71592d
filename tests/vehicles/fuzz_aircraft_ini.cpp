// "plane.ini" from any bytes, without a physics world: the part table stays
// consistent and everything a load made is given back.
#include "aircraft_def.h"
#include "fuzz_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Aircraft a = Aircraft();
    ReadFuzzStream(data, size, [&](FILE* file) { ReadAircraftKeysStream(file, &a); });
    if (a.usedPartCount < 0 || a.usedPartCount > a.partCount || (a.parts == nullptr) != (a.partCount == 0) ||
        a.body || a.flightModel)
        __builtin_trap();
    ReleaseAircraft(&a);
    return 0;
}
