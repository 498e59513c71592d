// The material-comment tag parser on arbitrary comment text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "shader_bank.h"
#include "vek_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string comment((const char*)data, size);  // cut at the first NUL, as a comment is
    VEK_ModelMaterial material;
    memset(&material, 0, sizeof material);
    const bool tagged = ApplyGroupShaderTag(&material, comment.c_str());
    if (tagged != (material.preDrawHook == RunPreDrawHook))
        __builtin_trap();
    return 0;
}
