// Fuzz entry: the animation clip reader over the decompressed stream, then
// playing what it accepted on a model with the same joint count.
#include <cstddef>
#include <cstdint>

#include "vek_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VEK_InitModelSettings(0);
    VEK_AnimationClip clip;
    if (!VEK_LoadAnimationClipMemory(&clip, data, size) || clip.jointCount == 0 || clip.jointCount > 64) return 0;
    VEK_Ms3d_model model;
    VEK_AllocateModel(&model, 0, 0, 0, 0, clip.jointCount);
    VEK_FinishModel(&model);
    model.transitionsEnabled = 1;
    if (VEK_ApplyAnimationClip(&model, &clip, 0, 1.5f, -1, -1)) {
        for (int i = 0; i < 20; i++) VEK_UpdateAnimationStep(&model, 1.0f, 1.0f);
        model.playMode = (uint8_t)(size % 3);
        for (int i = 0; i < 5; i++) VEK_UpdateAnimationStep(&model, 3.0f, 1.0f);
        VEK_UpdateAnimation(&model, 1.0f);
        VEK_IsAnimationAtEnd(&model, 1);
        VEK_CopyAnimationFrom(&model, &model, 0, clip.fps, -1, -1);
    }
    return 0;
}
