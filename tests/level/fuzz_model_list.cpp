// The model list parser on arbitrary lines. Paths name no files here, so the
// model loads fail quietly; the global values must stay inside their tables.
#include "model_lists.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> line(data, data + size);
    line.push_back('\0');
    ParseModelListLine(line.data(), (int32_t)size, 0);
    if (gHelipadLightCount < 0 || gHelipadLightCount > HELIPAD_LIGHT_COUNT || gListColorIndex < 0 ||
        gListColorIndex >= LIST_COLOR_COUNT || gListedHeliCount > LISTED_HELI_LIMIT ||
        gBuildingModelCount > BUILDING_MODEL_COUNT)
        abort();
    return 0;
}
