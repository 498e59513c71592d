// The event file reader on arbitrary files: the model index stays a building
// model, nothing is read past the tokens of a line.
#include "building_models.h"
#include "vek_textfile.h"
#include "world_events.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WorldEvent e = {};
    VEK_ForEachDefinitionLine(data, (int)size,
                              [&e](const std::string& line) { ParseEventLine(&e, line.c_str(), (int32_t)line.size()); });
    if (e.animationModel < 0 || e.animationModel >= BUILDING_MODEL_COUNT)
        abort();
    return 0;
}
