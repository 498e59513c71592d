/*
 * Draws building models group by group in one of four variants, and draws the sphere and disk
 * marker models at a given scale. The four public draws pass their variant to one shared routine,
 * which picks the model or one of its levels of detail, binds each group's textures, sets the
 * alpha-zero uniform of the variant's shader and draws the group. Only variant A honours the
 * wireframe toggle, binds the own model's slot-6 texture on unit 9 and draws through the group
 * call; the other three draw the group's vertex array.
 */
#include "model_draw.h"

#include "asset_lists.h"
#include "building_models.h"
#include "shader_bank.h"

#include <GL/glew.h>

uint8_t gModelWireframe = 0;

namespace {

// The variants differ in the texture units bound, the uniform set (kB sets none) and the draw call
// used.
enum Variant { kA, kB, kC, kD };

// Gives 0 when the lookup finds no material, so binding the result unbinds that unit.
uint32_t MaterialTexture(VEK_Ms3d_model* model, int32_t material, int slot)
{
    VEK_ModelMaterial* m = VEK_GetMaterial(model, material);
    return m ? m->textures[slot] : 0;
}

void DrawShadedGroups(int32_t index, int32_t lod, Variant variant)
{
    if (index < 0 || index >= BUILDING_MODEL_COUNT)
        return;
    VEK_Ms3d_model* own = &gBuildingModels[index];
    // A negative lod draws the model itself; the settings and the slot-6 textures always come from
    // the own model.
    VEK_Ms3d_model* drawn = lod >= 0 ? VEK_GetModelLod(own, lod) : own;
    if (!drawn)
        return;
    const BuildingModelInfo& info = gBuildingModelInfos[index];
    const bool wire = variant == kA && info.shaderTags && gModelWireframe;
    if (wire)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    const int32_t groups = VEK_GetGroupCount(drawn);
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t m = VEK_GetGroupMaterialIndex(drawn, g);
        if (m >= 0) {
            // The group's material index is checked against the own model's count before its
            // slot-6 texture is read.
            if (variant == kA && m < VEK_GetMaterialCount(own)) {
                glActiveTexture(GL_TEXTURE9);
                glBindTexture(GL_TEXTURE_2D, MaterialTexture(own, m, 6));
            }
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, MaterialTexture(drawn, m, 5));
            if (variant != kA) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, MaterialTexture(drawn, m, 0));
            }
        }
        // A level of detail may have more groups than the settings list.
        const float alphaZero =
            g < (int32_t)info.groupSettings.size() && info.groupSettings[g].alphaZero ? 1.0f : 0.0f;
        if (variant == kA || variant == kC)
            glUniform1f(gBuildingLocAlphazero, alphaZero);
        else if (variant == kD)
            glUniform1f(gSbuildingLocAlphazero, alphaZero);
        if (variant == kA)
            VEK_DrawModelGroups(drawn, g);
        else
            VEK_DrawModelVao(drawn, g);
    }
    // Fill mode is put back so the draws after this one are not left in line mode.
    if (wire)
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Variant A last selected unit 1 or 9, so unit 0 is made active again for later binds.
    if (variant == kA)
        glActiveTexture(GL_TEXTURE0);
}

}  // namespace

void DrawModelShaded(int32_t index, int32_t lod) { DrawShadedGroups(index, lod, kA); }
void DrawModelShadedB(int32_t index, int32_t lod) { DrawShadedGroups(index, lod, kB); }
void DrawModelShadedC(int32_t index, int32_t lod) { DrawShadedGroups(index, lod, kC); }
void DrawModelShadedD(int32_t index, int32_t lod) { DrawShadedGroups(index, lod, kD); }

void DrawScaledModelA(float scale)
{
    glPushMatrix();
    glScalef(scale, scale, scale);
    VEK_DrawModelGeometry(&gSphereModel);
    glPopMatrix();
}

void DrawScaledModelB(float scale)
{
    glPushMatrix();
    // The disk is scaled in x and y only; its z extent stays as modelled.
    glScalef(scale, scale, 1.0f);
    VEK_DrawModelGeometry(&gDiskModel);
    glPopMatrix();
}
