// Fuzz entry: material texts and group comment flags over arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vek_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    VEK_Ms3d_model model;
    VEK_AllocateModel(&model, 0, 0, 1, 1, 0);
    VEK_ParseMaterialText(&model.materials[0], text.c_str());
    VEK_ParseMaterialText(&model.materials[0], text.c_str());  // a key given twice applies twice
    VEK_SetGroupComment(&model, 0, text.c_str());
    return 0;
}
