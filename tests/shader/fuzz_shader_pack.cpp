// The packed shader reader on arbitrary bytes: as a decompressed stream, and
// as a gzip file image decompressed first.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vek_shader_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VEK_PackedShaderSources sources;
    std::string why;
    VEK_ParsePackedShaders(data, size, &sources, &why);

    std::string inflated;
    if (VEK_InflatePackedShaders(data, size, 1u << 20, &inflated))
        VEK_ParsePackedShaders((const uint8_t*)inflated.data(), inflated.size(), &sources, &why);
    return 0;
}
