// Flight-parameter text from memory: any bytes, any line length.
#include "vek_flight_params.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT32_MAX) return 0;
    VEK_FlightParams params;
    VEK_LoadFlightParamsMemory(&params, data, static_cast<int32_t>(size));
    // No bytes may leave a NaN or inf in a slot: the flight model feeds them
    // into the body.
    for (float v : params.slot)
        if (!std::isfinite(v)) __builtin_trap();
    return 0;
}
