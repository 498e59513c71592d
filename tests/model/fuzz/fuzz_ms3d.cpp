// Fuzz entry: the MilkShape 3D reader over arbitrary bytes, with the
// silhouette build on so that its neighbour search sees the damaged data too.
#include <cstddef>
#include <cstdint>

#include "vek_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VEK_InitModelSettings(0);
    VEK_SetLodLoading(0);
    VEK_SetSilhouetteData(1);
    VEK_Ms3d_model model;
    if (VEK_LoadMs3dMemory(&model, data, size, nullptr, 1)) {
        VEK_SetAnimationFrame(&model, 3.5f);
        model.weightedSkinning = size & 1;
        VEK_UpdateSkinnedVertices(&model);
    }
    return 0;
}
