/*
 * Declares the shared option, hook and override state and the accessor API defined in
 * vek_model_options.cpp. Each option has a matching set/get pair. The colour, cube-map and counter
 * state have their own calls.
 */
#pragma once
// Global switches of the model module. Loaders copy some of them into each
// model at load time; the draw and material code reads the rest when it runs.
#include <cstdint>

struct VEK_ModelGroup;
// Receives the group being drawn.
typedef void (*VEK_MaterialHook)(VEK_ModelGroup* group);

// VEK_InitModelSettings fills every field except boneIndexArrays and boneWeightArrays.
// VEK_ResetModelSettings changes only useVbo, alwaysCallDrawHooks, secondUvAdd and texturingMode.
struct VEK_ModelOptions {
    uint8_t lodLoading;
    uint8_t useVbo;
    uint8_t alwaysCallDrawHooks;
    uint8_t secondUvAdd;
    uint8_t hookMaskEnabled;
    uint8_t forceBlend;
    uint8_t stopTextureLoading;
    uint8_t silhouetteData;
    uint8_t silhouetteCache;
    uint8_t silhouetteBuffers;
    uint8_t boneIndexArrays;
    uint8_t boneWeightArrays;
    uint8_t shaderSkinning;
    uint8_t transitionsEnabled;
    // Defaults to 0.075 after VEK_InitModelSettings.
    float transitionSpeed;
    uint8_t texturingMode;
    uint8_t blending;
};

struct VEK_ModelDrawHooks {
    VEK_MaterialHook preDrawHook;
    VEK_MaterialHook postDrawHook;
    // No function in this header sets it, and VEK_InitModelSettings leaves it unchanged.
    uint32_t hookMask;
};

// color applies only while enabled is 1. multiply 1 tints the material colours and 0 replaces
// them.
struct VEK_ModelColorOverride {
    uint8_t enabled;
    uint8_t multiply;
    float color[4];
};

extern VEK_ModelOptions VEK_MODEL_OPTIONS;
extern VEK_ModelDrawHooks VEK_MODEL_DRAW_HOOKS;
extern VEK_ModelColorOverride VEK_MODEL_COLOR_OVERRIDE;
extern uint32_t VEK_MODEL_PRIMITIVE_MODE;  // GL_TRIANGLES until changed
// Only reset and read through the API below.
extern uint32_t VEK_MODEL_TRIANGLE_COUNTER;
// A 16-float matrix written only by VEK_SetCubeMapMatrices.
extern float VEK_MODEL_CUBE_MAP_MATRIX[16];
extern float VEK_MODEL_CUBE_MAP_RESTORE_MATRIX[16];

void VEK_InitModelSettings(uint8_t useBuffers);
void VEK_ResetModelSettings();

void VEK_SetLodLoading(uint8_t v);
uint8_t VEK_GetLodLoading();
void VEK_SetAlwaysCallDrawHooks(uint8_t v);
uint8_t VEK_GetAlwaysCallDrawHooks();
void VEK_SetSecondUvAdd(uint8_t v);
uint8_t VEK_GetSecondUvAdd();
void VEK_SetForceBlend(uint8_t v);
uint8_t VEK_GetForceBlend();
void VEK_SetStopTextureLoading(uint8_t v);
uint8_t VEK_GetStopTextureLoading();
void VEK_SetSilhouetteData(uint8_t v);
uint8_t VEK_GetSilhouetteData();
void VEK_SetSilhouetteCache(uint8_t v);
uint8_t VEK_GetSilhouetteCache();
void VEK_SetSilhouetteBuffers(uint8_t v);
uint8_t VEK_GetSilhouetteBuffers();
void VEK_SetBoneIndexArrays(uint8_t v);
uint8_t VEK_GetBoneIndexArrays();
void VEK_SetBoneWeightArrays(uint8_t v);
uint8_t VEK_GetBoneWeightArrays();
void VEK_SetShaderSkinning(uint8_t v);
uint8_t VEK_GetShaderSkinning();
void VEK_SetTransitionsEnabled(uint8_t v);
uint8_t VEK_GetTransitionsEnabled();
void VEK_SetTransitionSpeed(float v);
float VEK_GetTransitionSpeed();
void VEK_SetModelTexturing(uint8_t v);
uint8_t VEK_GetModelTexturing();
void VEK_SetModelBlending(uint8_t v);
uint8_t VEK_GetModelBlending();
void VEK_SetPrimitiveMode(uint32_t mode);
uint32_t VEK_GetPrimitiveMode();
void VEK_SetPreDrawHook(VEK_MaterialHook hook);
void VEK_SetPostDrawHook(VEK_MaterialHook hook);

void VEK_ClearColorOverride();
void VEK_SetColorTint(const float rgba[4]);      // multiply with the material colours
void VEK_SetColorOverride(const float rgba[4]);  // replace them
void VEK_SetCubeMapMatrices(const float restore[16], const float apply[16]);
void VEK_ResetTriangleCounter();
uint32_t VEK_GetTriangleCounter();
// These only store a value; neither has a getter.
void VEK_SetModelSpareWord1(uint32_t v);
void VEK_SetModelSpareWord2(uint32_t v);
