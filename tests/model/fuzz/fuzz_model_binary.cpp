// Fuzz entry: the engine model file reader over the decompressed stream, then
// posing and skinning whatever it accepted.
#include <cstddef>
#include <cstdint>

#include "vek_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VEK_InitModelSettings(0);
    VEK_Ms3d_model model;
    if (VEK_LoadModelBinaryMemory(&model, data, size, nullptr, 1)) {
        VEK_SetAnimationFrame(&model, 2.5f);
        model.weightedSkinning = size & 1;
        VEK_UpdateSkinnedVertices(&model);
        VEK_Ms3d_model copy;
        VEK_CloneModel(&copy, &model);
        VEK_DeformModel(&copy, VEK_Vec4(0, 0, 0, 1), VEK_Vec4(0, 1, 0, 0), 0.1f, 1.0f, 2.0f);
        VEK_CopyVertexPositions(&copy, &model);
    }
    return 0;
}
