/*
 * Defines the model module's global state: options, draw hooks, a colour override, cube-map
 * matrices, the primitive mode and a triangle counter. It also defines the plain accessors over
 * that state. Every object starts zeroed, except the primitive mode, until VEK_InitModelSettings
 * writes a full default set. VEK_ResetModelSettings later restores only a few fields.
 */
#include "vek_model_options.h"

#include <cstring>

namespace {
// Equals GL_TRIANGLES.
const uint32_t kGlTriangles = 0x0004;
// Only stored by the two spare-word setters; nothing in this file reads them.
uint32_t gSpareWord1 = 0;
uint32_t gSpareWord2 = 0;
}  // namespace

// Stays all zero until VEK_InitModelSettings runs; before then, transitionSpeed and blending are
// both 0.
VEK_ModelOptions VEK_MODEL_OPTIONS = {};
VEK_ModelDrawHooks VEK_MODEL_DRAW_HOOKS = {};
VEK_ModelColorOverride VEK_MODEL_COLOR_OVERRIDE = {};
uint32_t VEK_MODEL_PRIMITIVE_MODE = kGlTriangles;
uint32_t VEK_MODEL_TRIANGLE_COUNTER = 0;
float VEK_MODEL_CUBE_MAP_MATRIX[16] = {};
float VEK_MODEL_CUBE_MAP_RESTORE_MATRIX[16] = {};

// Turns the override off and resets the colour to 1, 1, 1, 1.
void VEK_ClearColorOverride() {
    VEK_MODEL_COLOR_OVERRIDE.enabled = 0;
    VEK_MODEL_COLOR_OVERRIDE.multiply = 0;
    for (float& c : VEK_MODEL_COLOR_OVERRIDE.color) c = 1.0f;
}

// useBuffers drives both useVbo and silhouetteBuffers. boneIndexArrays, boneWeightArrays and the
// hook mask are not touched and keep their earlier values.
void VEK_InitModelSettings(uint8_t useBuffers) {
    VEK_ModelOptions& o = VEK_MODEL_OPTIONS;
    o.lodLoading = 1;
    o.useVbo = useBuffers;
    o.alwaysCallDrawHooks = 0;
    o.secondUvAdd = 0;
    o.hookMaskEnabled = 0;
    o.forceBlend = 0;
    o.stopTextureLoading = 0;
    o.silhouetteData = 0;
    o.silhouetteCache = 0;
    o.silhouetteBuffers = useBuffers;
    o.shaderSkinning = 0;
    o.transitionsEnabled = 1;
    o.transitionSpeed = 0.075f;
    o.texturingMode = 1;
    o.blending = 1;
    VEK_ClearColorOverride();
    VEK_MODEL_DRAW_HOOKS.preDrawHook = nullptr;
    VEK_MODEL_DRAW_HOOKS.postDrawHook = nullptr;
}

// Changes only these four options plus the override; the hooks and all other options keep their
// values.
void VEK_ResetModelSettings() {
    VEK_MODEL_OPTIONS.useVbo = 0;
    VEK_MODEL_OPTIONS.alwaysCallDrawHooks = 0;
    VEK_MODEL_OPTIONS.texturingMode = 1;
    VEK_MODEL_OPTIONS.secondUvAdd = 0;
    VEK_ClearColorOverride();
}

// Expands to a setter and a getter that copy the value straight into or out of VEK_MODEL_OPTIONS,
// with no range check.
#define VEK_OPTION_ACCESSORS(Name, field, type)                 \
    void VEK_Set##Name(type v) { VEK_MODEL_OPTIONS.field = v; } \
    type VEK_Get##Name() { return VEK_MODEL_OPTIONS.field; }

VEK_OPTION_ACCESSORS(LodLoading, lodLoading, uint8_t)
VEK_OPTION_ACCESSORS(AlwaysCallDrawHooks, alwaysCallDrawHooks, uint8_t)
VEK_OPTION_ACCESSORS(SecondUvAdd, secondUvAdd, uint8_t)
VEK_OPTION_ACCESSORS(ForceBlend, forceBlend, uint8_t)
VEK_OPTION_ACCESSORS(StopTextureLoading, stopTextureLoading, uint8_t)
VEK_OPTION_ACCESSORS(SilhouetteData, silhouetteData, uint8_t)
VEK_OPTION_ACCESSORS(SilhouetteCache, silhouetteCache, uint8_t)
VEK_OPTION_ACCESSORS(SilhouetteBuffers, silhouetteBuffers, uint8_t)
VEK_OPTION_ACCESSORS(BoneIndexArrays, boneIndexArrays, uint8_t)
VEK_OPTION_ACCESSORS(BoneWeightArrays, boneWeightArrays, uint8_t)
VEK_OPTION_ACCESSORS(ShaderSkinning, shaderSkinning, uint8_t)
VEK_OPTION_ACCESSORS(TransitionsEnabled, transitionsEnabled, uint8_t)
VEK_OPTION_ACCESSORS(TransitionSpeed, transitionSpeed, float)
VEK_OPTION_ACCESSORS(ModelTexturing, texturingMode, uint8_t)
VEK_OPTION_ACCESSORS(ModelBlending, blending, uint8_t)
#undef VEK_OPTION_ACCESSORS

void VEK_SetPrimitiveMode(uint32_t mode) { VEK_MODEL_PRIMITIVE_MODE = mode; }
uint32_t VEK_GetPrimitiveMode() { return VEK_MODEL_PRIMITIVE_MODE; }
void VEK_SetPreDrawHook(VEK_MaterialHook hook) { VEK_MODEL_DRAW_HOOKS.preDrawHook = hook; }
void VEK_SetPostDrawHook(VEK_MaterialHook hook) { VEK_MODEL_DRAW_HOOKS.postDrawHook = hook; }

// Differs from VEK_SetColorOverride only in the multiply flag. rgba must hold 4 floats.
void VEK_SetColorTint(const float rgba[4]) {
    VEK_MODEL_COLOR_OVERRIDE.enabled = 1;
    VEK_MODEL_COLOR_OVERRIDE.multiply = 1;
    std::memcpy(VEK_MODEL_COLOR_OVERRIDE.color, rgba, sizeof(float) * 4);
}

void VEK_SetColorOverride(const float rgba[4]) {
    VEK_MODEL_COLOR_OVERRIDE.enabled = 1;
    VEK_MODEL_COLOR_OVERRIDE.multiply = 0;
    std::memcpy(VEK_MODEL_COLOR_OVERRIDE.color, rgba, sizeof(float) * 4);
}

// The restore matrix comes first and the applied matrix second; each must hold 16 floats.
void VEK_SetCubeMapMatrices(const float restore[16], const float apply[16]) {
    std::memcpy(VEK_MODEL_CUBE_MAP_RESTORE_MATRIX, restore, sizeof(float) * 16);
    std::memcpy(VEK_MODEL_CUBE_MAP_MATRIX, apply, sizeof(float) * 16);
}

// Only reset and read here; nothing in this file increments it.
void VEK_ResetTriangleCounter() { VEK_MODEL_TRIANGLE_COUNTER = 0; }
uint32_t VEK_GetTriangleCounter() { return VEK_MODEL_TRIANGLE_COUNTER; }
void VEK_SetModelSpareWord1(uint32_t v) { gSpareWord1 = v; }
void VEK_SetModelSpareWord2(uint32_t v) { gSpareWord2 = v; }
