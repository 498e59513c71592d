// Flight-parameter text from memory: any bytes, any line length.
#include "vek_flight_params.h"

#include <cstddef>
#include <cstdint>
#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT32_MAX) return 0;
    VEK_FlightParams params;
    VEK_LoadFlightParamsMemory(&params, data, static_cast<int32_t>(size));
    return 0;
}
