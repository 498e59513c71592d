// Fixed-function state of a group's material: colours, culling, lighting,
// up to three texture units with sphere or cube reflection maps, the alpha
// test and blending; and the reset after the group that switches off what the
// material switched on.
#include <GL/glew.h>

#include "vek_model_internal.h"
#include "vek_texture.h"

namespace {

// Scales all four components, alpha included.
void Scaled(const float* in, float s, float out[4]) {
    for (int i = 0; i < 4; i++) out[i] = in[i] * s;
}

// Component-wise product of two colours, then scaled by s.
void Product(const float* a, const float* b, float s, float out[4]) {
    for (int i = 0; i < 4; i++) out[i] = a[i] * b[i] * s;
}

// State for a group without a valid material: depth writes on; alpha test, sphere-map generation
// and 2D texturing off; grey 0.2 ambient and 0.8 diffuse unless the global colour override is on.
void ApplyNoMaterial() {
    glDepthMask(GL_TRUE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const VEK_ModelColorOverride& o = VEK_MODEL_COLOR_OVERRIDE;
    // A replacing override puts the colour in ambient and half of it in diffuse. A multiplying
    // override tints the grey defaults instead: colour (1, 0.5, 0, 1) gives ambient (0.2, 0.1, 0,
    // 1) and diffuse (0.4, 0.2, 0, 0.5).
    if (o.enabled && !o.multiply) {
        Scaled(o.color, 1.0f, ambient);
        Scaled(o.color, 0.5f, diffuse);
    } else if (o.enabled) {
        for (int i = 0; i < 3; i++) {
            ambient[i] = 0.2f * o.color[i];
            diffuse[i] = 0.8f * 0.5f * o.color[i];
        }
        ambient[3] = o.color[3];
        diffuse[3] = 0.5f * o.color[3];
    }
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
}

// Uses the same three override cases as the no-material state, but multiplies by the material's
// own colours. Specular, emission and shininess always come from the material.
void ApplyColours(const VEK_Ms3d_model* model, const VEK_ModelMaterial& m) {
    const VEK_ModelColorOverride& o = VEK_MODEL_COLOR_OVERRIDE;
    float ambient[4], diffuse[4];
    if (!o.enabled) {
        Scaled(m.ambient, 1.0f, ambient);
        Scaled(m.diffuse, 1.0f, diffuse);
    } else if (!o.multiply) {
        Scaled(o.color, 1.0f, ambient);
        Scaled(o.color, 0.5f, diffuse);
    } else {
        Product(o.color, m.ambient, 1.0f, ambient);
        Product(o.color, m.diffuse, 0.5f, diffuse);
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    // An alpha override of 0 means none. Any other value sets the current colour to the material
    // diffuse with that alpha.
    if (model->alphaOverride != 0.0f) glColor4f(m.diffuse[0], m.diffuse[1], m.diffuse[2], model->alphaOverride);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, m.emissive);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
}

// Acts on whichever texture unit is active when called.
void SphereMapOnBoundUnit() {
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

// Texturing mode 0 turns 2D textures off and does nothing else. Mode 2 leaves unit 1 alone, and
// mode 3 binds no texture on unit 0. Unit 0 is active on return from every path.
void ApplyTextures(const VEK_Ms3d_model* model, const VEK_ModelMaterial& m) {
    const uint8_t mode = VEK_MODEL_OPTIONS.texturingMode;
    if (mode == 0) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    // Models with an extra UV set draw textures[2] on unit 1, added or modulated according to the
    // option.
    if (model->extraUvSets != 0 && mode != 2) {
        glActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
        if (VEK_MODEL_OPTIONS.secondUvAdd) {
            glTexEnvf(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD);
            glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        } else {
            glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        glBindTexture(GL_TEXTURE_2D, m.textures[2]);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    // Masked materials get the alpha test at their own reference value, and further down they
    // never get the textures[1] unit.
    if (m.textFlags & VEK_MATERIAL_MASK) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, m.alphaRefValue);
    }
    glBindTexture(GL_TEXTURE_2D, mode == 3 ? 0 : m.textures[0]);
    if (m.envMapMode == 1) {
        SphereMapOnBoundUnit();
    } else if (m.envMapMode == 2) {
        // Cube reflection runs on unit 2. Its texture matrix is loaded and scaled by envScale,
        // then the matrix mode and active unit are put back.
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_CUBE_MAP, m.textures[7]);
        glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
        glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
        glTexGenf(GL_R, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glEnable(GL_TEXTURE_GEN_R);
        glEnable(GL_TEXTURE_CUBE_MAP);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(VEK_MODEL_CUBE_MAP_MATRIX);
        glScalef(m.envScale, m.envScale, m.envScale);
        glMatrixMode(GL_MODELVIEW);
        glActiveTexture(GL_TEXTURE0);
    }
    // When an extra UV set already bound unit 1 above, this later binding replaces it.
    if (mode != 2 && m.textures[1] != 0 && !(m.textFlags & VEK_MATERIAL_MASK)) {
        glActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m.textures[1]);
        if (m.textFlags & VEK_MATERIAL_ENV) SphereMapOnBoundUnit();
        glActiveTexture(GL_TEXTURE0);
    }
}

// Turns on the color key when ForceAlpha is set and takes the blend factors from the material
// codes. The current colour gets the override colour, or else the material ambient, with the
// material transparency as alpha.
void ApplyBlend(const VEK_ModelMaterial& m) {
    if (m.textFlags & VEK_MATERIAL_FORCE_ALPHA) {
        VEK_EnableTextureOption(VEK_TEXOPT_COLOR_KEY);
        VEK_SetColorKey(m.colorKey[0], m.colorKey[1], m.colorKey[2]);
    }
    glEnable(GL_BLEND);
    glBlendFunc((GLenum)(int)m.blendSrc, (GLenum)(int)m.blendDst);
    const VEK_ModelColorOverride& o = VEK_MODEL_COLOR_OVERRIDE;
    const float* rgb = o.enabled ? o.color : m.ambient;
    glColor4f(rgb[0], rgb[1], rgb[2], m.transparency);
}

// False for a model without materials and for any index out of range, including the -1 of a group
// with no material.
bool HasMaterial(const VEK_Ms3d_model* model, int32_t index) {
    return model->materials && index >= 0 && index < (int32_t)model->materialCount;
}

}  // namespace

// Sets up fixed-function state for one group. Blending starts off unless it was already on and the
// option allows it. The cull flag makes faces two-sided and the no-light flag turns lighting off;
// otherwise lighting is turned back on only if it was on before. Returns false only when blending
// applies, the material is not blended and its transparency is exactly 0; every other path,
// including no material, returns true.
bool VEK_ApplyMaterial(VEK_Ms3d_model* model, int32_t index, bool blendWasOn, bool lightingWasOn) {
    const VEK_ModelOptions& opt = VEK_MODEL_OPTIONS;
    if (!blendWasOn || !opt.blending) {
        glDisable(GL_BLEND);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (!HasMaterial(model, index)) {
        ApplyNoMaterial();
        return true;
    }
    const VEK_ModelMaterial& m = model->materials[index];
    ApplyColours(model, m);
    if (m.textFlags & VEK_MATERIAL_CULL)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    if (m.textFlags & VEK_MATERIAL_NO_LIGHT)
        glDisable(GL_LIGHTING);
    else if (lightingWasOn)
        glEnable(GL_LIGHTING);
    ApplyTextures(model, m);
    // This condition must stay in step with the one in VEK_ApplyEnvironmentPass, which undoes only
    // what was switched on here.
    if ((!blendWasOn || opt.forceBlend) && opt.blending) {
        if (m.blended != 0 || opt.forceBlend)
            ApplyBlend(m);
        else if (m.transparency == 0.0f)
            return false;
    }
    return true;
}

// A shorter setup that touches neither culling nor lighting and decides blending by the blending
// option alone. It returns false under the same rule as VEK_ApplyMaterial.
bool VEK_ApplyMaterialBasic(VEK_Ms3d_model* model, int32_t index) {
    if (!HasMaterial(model, index)) {
        ApplyNoMaterial();
        return true;
    }
    const VEK_ModelMaterial& m = model->materials[index];
    ApplyColours(model, m);
    ApplyTextures(model, m);
    if (VEK_MODEL_OPTIONS.blending) {
        if (m.blended != 0)
            ApplyBlend(m);
        else if (m.transparency == 0.0f)
            return false;
    }
    return true;
}

// Undoes what VEK_ApplyMaterial switched on for material m. That covers texture generation, the
// cube map and its texture matrix on unit 2, the sphere map on unit 1, 2D texturing on units 1 to
// 5 and the alpha test. It leaves unit 0 active with 2D texturing on. A null material does
// nothing.
void VEK_ApplyEnvironmentPass(VEK_Ms3d_model* model, VEK_ModelMaterial* m, bool blendWasOn) {
    (void)model;
    if (!m) return;
    const VEK_ModelOptions& opt = VEK_MODEL_OPTIONS;
    if (m->envMapMode == 1) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    } else if (m->envMapMode == 2) {
        glActiveTexture(GL_TEXTURE2);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(VEK_MODEL_CUBE_MAP_RESTORE_MATRIX);
        glScalef(1.0f, 1.0f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_CUBE_MAP);
    }
    if (m->textFlags & VEK_MATERIAL_ENV) {
        glActiveTexture(GL_TEXTURE1);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    const GLenum units[] = {GL_TEXTURE5, GL_TEXTURE4, GL_TEXTURE3, GL_TEXTURE2, GL_TEXTURE1};
    for (GLenum unit : units) {
        glActiveTexture(unit);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    if (m->textFlags & VEK_MATERIAL_MASK) glDisable(GL_ALPHA_TEST);
    // Blending and the color key are switched off only under the same condition that switched them
    // on.
    if ((!blendWasOn || opt.forceBlend) && opt.blending && (m->blended != 0 || opt.forceBlend)) {
        glDisable(GL_BLEND);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        if (m->textFlags & VEK_MATERIAL_FORCE_ALPHA) VEK_DisableTextureOption(VEK_TEXOPT_COLOR_KEY);
    }
}

// Turns the material into a cube reflection: textures[7] holds the cube texture used on unit 2,
// and scale feeds the texture matrix. An out-of-range index is ignored.
void VEK_SetMaterialCubeMap(VEK_Ms3d_model* model, uint32_t cubeTexture, int32_t index, float scale) {
    if (!HasMaterial(model, index)) return;
    VEK_ModelMaterial& m = model->materials[index];
    m.envMapMode = 2;
    m.envScale = scale;
    m.textures[7] = cubeTexture;
}

// 0 switches the override off; see ApplyColours.
void VEK_SetAlphaOverride(VEK_Ms3d_model* model, float alpha) { model->alphaOverride = alpha; }
float VEK_GetAlphaOverride(const VEK_Ms3d_model* model) { return model->alphaOverride; }
