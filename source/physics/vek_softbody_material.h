#pragma once
// The soft-body drawable's way to the model module's material state. The
// build forwards these to VEK_ApplyMaterial and VEK_ApplyEnvironmentPass when
// the model module has them (VEK_HAVE_MATERIAL_STATE); until then they are a
// seam that sets no material and lets the faces draw.
#include <cstdint>

struct VEK_Ms3d_model;
struct VEK_ModelMaterial;

bool VEK_SoftBodyApplyMaterial(VEK_Ms3d_model* model, int32_t materialIndex, bool blendWasOn, bool lightingWasOn);
void VEK_SoftBodyEnvironmentPass(VEK_Ms3d_model* model, VEK_ModelMaterial* material, bool blendWasOn);
