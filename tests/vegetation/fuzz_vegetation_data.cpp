// The vegetation file reader over arbitrary bytes on a small grid.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "terrain_grid.h"
#include "vegetation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/fuzz_veg_" + std::to_string(getpid()) + ".data";
    if (!gTerrain.cells)
        gTerrain.Create(250.0f, 200.0f, 10, 8);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    ReadVegetationData(path.c_str());
    return 0;
}
