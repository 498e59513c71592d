// The building file reader on arbitrary bytes: never out of bounds, and a
// file it accepts holds only valid model indices.
#include "placed_buildings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "fuzz_bdgs_" + std::to_string(getpid()) + ".ini";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    if (ReadBuildings(path.c_str()))
        for (int32_t i = 0; i < gBuildingCount; ++i)
            if (gBuildings[i].modelIndex < 0 || gBuildings[i].modelIndex >= BUILDING_MODEL_LIMIT)
                abort();
    unlink(path.c_str());
    return 0;
}
