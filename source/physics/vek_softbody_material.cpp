/*
 * Passes the soft-body drawable's two material calls on to the model module when
 * VEK_HAVE_MATERIAL_STATE is defined; otherwise both do nothing and the apply call reports
 * success.
 */
#include "vek_softbody_material.h"

#include "vek_model.h"

bool VEK_SoftBodyApplyMaterial(VEK_Ms3d_model* model, int32_t materialIndex, bool blendWasOn, bool lightingWasOn) {
#ifdef VEK_HAVE_MATERIAL_STATE
    if (model) return VEK_ApplyMaterial(model, materialIndex, blendWasOn, lightingWasOn);
#else
    (void)materialIndex, (void)blendWasOn, (void)lightingWasOn;
#endif
    (void)model;
    // True when the model is null or the macro is undefined, so the caller goes on to draw.
    return true;
}

void VEK_SoftBodyEnvironmentPass(VEK_Ms3d_model* model, VEK_ModelMaterial* material, bool blendWasOn) {
#ifdef VEK_HAVE_MATERIAL_STATE
    if (model && material) VEK_ApplyEnvironmentPass(model, material, blendWasOn);
#else
    (void)model, (void)material, (void)blendWasOn;
#endif
}
