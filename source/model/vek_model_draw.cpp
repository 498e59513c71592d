// Putting a model on screen: the full draw with material state and the
// models attached at joints, lighter entry points for passes with their own
// state, the per-group draw, an immediate-mode skinned draw and a group's
// buffers as client arrays.
#include <GL/glew.h>

#include "vek_model_internal.h"

namespace {

// A model is drawable when geometryState equals useVbo + 1: 1 for CPU arrays (useVbo 0), and 2
// once buffers are uploaded (useVbo 1).
bool Ready(const VEK_Ms3d_model* m) { return m->geometryState == m->useVbo + 1; }

bool GroupOk(const VEK_Ms3d_model* m, int32_t group) {
    return m->groups && group >= 0 && group < (int32_t)m->groupCount;
}

// Takes the busy byte when it is free. A model that another thread is loading
// or skinning is not drawn, and neither is one whose draw is already running
// further up the stack: that is how a model attached to itself, or a loop of
// attachments, ends after one round instead of recursing without end.
bool TakeBusy(VEK_Ms3d_model* m) {
    uint8_t expected = 0;
    return m->busy.compare_exchange_strong(expected, 1);
}

// Draws cornerCount indices from the group's VAO, which VEK_CreateModelVaos must have built,
// starting at offset 0 of the element buffer recorded in it.
void DrawCorners(const VEK_Ms3d_model* m, const VEK_ModelGroup& g) {
    (void)m;
    glBindVertexArray(g.vao);
    glDrawElements(VEK_MODEL_PRIMITIVE_MODE, (GLsizei)g.cornerCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

// The global option forces hooks on. Otherwise the mask must be enabled and the material's
// textFlags must share at least one bit with hookMask: mask 4 with textFlags 6 qualifies. In that
// case a group with no material never gets hooks.
bool HooksApply(const VEK_ModelGroup& g) {
    if (VEK_MODEL_OPTIONS.alwaysCallDrawHooks) return true;
    return VEK_MODEL_OPTIONS.hookMaskEnabled && g.material &&
           (VEK_MODEL_DRAW_HOOKS.hookMask & g.material->textFlags) != 0;
}

// Slot 5 goes to unit 1 and slot 0 to unit 0, leaving unit 0 active for later binds. A bad
// material index binds nothing, so the previous textures stay bound.
void BindGroupTextures(const VEK_Ms3d_model* m, const VEK_ModelGroup& g) {
    const int32_t mi = g.materialIndex;
    if (!m->materials || mi < 0 || mi >= (int32_t)m->materialCount) return;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m->materials[mi].textures[5]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m->materials[mi].textures[0]);
}

// Each attached model is drawn under the current matrix multiplied by its joint's matrix. The push
// and pop leave the host's matrix unchanged. Entries with a bad joint or a null model are skipped.
// Attached models go through the busy-guarded entry points, so one whose draw is already running
// is skipped.
void DrawAttachments(VEK_Ms3d_model* m, bool immediate) {
    for (int32_t k = 0; m->attachmentJoints && k < m->attachmentCount; k++) {
        const int32_t joint = m->attachmentJoints[k];
        VEK_Ms3d_model* attached = m->attachmentModels ? m->attachmentModels[k] : nullptr;
        if (joint < 0 || joint >= (int32_t)m->jointCount || !attached) continue;
        float matrix[16];
        VEK_GetJointMatrix(m, joint, matrix);
        glPushMatrix();
        glMultMatrixf(matrix);
        if (immediate && attached->hasAnimation != 0)
            VEK_DrawModelImmediate(attached);
        else
            VEK_DrawModel(attached);
        glPopMatrix();
    }
}

// Returns lighting and blending to the state read before the materials changed them.
void RestoreSwitches(bool blendWasOn, bool lightingWasOn) {
    if (lightingWasOn)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    if (blendWasOn)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

}  // namespace

namespace vekmodel {

// The caller holds busy. Depth mode 2 turns depth writes off for the groups only, so attachments
// are drawn with depth writes back on. VEK_ApplyMaterial decides whether a group is drawn, but the
// environment pass runs for every group that has a material.
void DrawModelHeld(VEK_Ms3d_model* m) {
    if (!Ready(m)) return;
    const bool blendWasOn = glIsEnabled(GL_BLEND) == GL_TRUE;
    const bool lightingWasOn = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    if (m->depthWriteMode == 2) glDepthMask(GL_FALSE);
    for (uint16_t i = 0; m->groups && i < m->groupCount; i++) {
        VEK_ModelGroup& g = m->groups[i];
        if (VEK_ApplyMaterial(m, g.materialIndex, blendWasOn, lightingWasOn)) VEK_DrawGroup(m, i);
        if (g.material) VEK_ApplyEnvironmentPass(m, g.material, blendWasOn);
    }
    if (m->depthWriteMode == 2) glDepthMask(GL_TRUE);
    RestoreSwitches(blendWasOn, lightingWasOn);
    DrawAttachments(m, false);
}

void DrawGroupHeld(VEK_Ms3d_model* m, int32_t group) {
    if (Ready(m)) VEK_DrawGroup(m, group);
}

// GPU path only: each group's VAO is drawn as it is, with no material or texture changes.
void DrawGeometryHeld(VEK_Ms3d_model* m) {
    if (m->useVbo != 1 || !Ready(m)) return;
    for (uint16_t i = 0; m->groups && i < m->groupCount; i++) DrawCorners(m, m->groups[i]);
}

}  // namespace vekmodel

void VEK_DrawModel(VEK_Ms3d_model* m) {
    // A model whose upload was deferred has no buffers yet: it is skipped
    // like every other entry point skips it.
    if (!m || !Ready(m) || !TakeBusy(m)) return;
    // busy stays held through the attachments, so a chain of attachments that leads back here
    // stops at this model.
    vekmodel::DrawModelHeld(m);
    m->busy.store(0);
}

// Draws one group. With a bad index VEK_DrawGroup does nothing, but the busy byte is still taken
// and released.
void VEK_DrawModelGroups(VEK_Ms3d_model* m, int32_t group) {
    if (!Ready(m) || !TakeBusy(m)) return;
    VEK_DrawGroup(m, group);
    m->busy.store(0);
}

void VEK_DrawModelVao(VEK_Ms3d_model* m, int32_t group) {
    if (m->useVbo != 1 || !Ready(m) || !GroupOk(m, group) || !TakeBusy(m)) return;
    DrawCorners(m, m->groups[group]);
    m->busy.store(0);
}

void VEK_DrawModelGeometry(VEK_Ms3d_model* m) {
    if (m->useVbo != 1 || !Ready(m) || !TakeBusy(m)) return;
    vekmodel::DrawGeometryHeld(m);
    m->busy.store(0);
}

// Takes no busy byte; callers that need one hold it. Hidden groups (visible 0) return before any
// hook runs. The CPU path draws only when all four arrays exist. It binds the second UV set on
// unit 1 when the model has extra UV sets and the material is not blended.
void VEK_DrawGroup(VEK_Ms3d_model* m, int32_t index) {
    if (!GroupOk(m, index)) return;
    VEK_ModelGroup& g = m->groups[index];
    if (g.visible == 0) return;
    const bool hooks = HooksApply(g);
    if (hooks) VEK_CallPreDrawHook(m, &g);
    if (m->useVbo == 0) {
        if (g.positions && g.normals && g.texCoords && g.cornerIndices) {
            // Binding buffer 0 makes the pointers below read client memory instead of offsets into
            // a bound buffer.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glEnableClientState(GL_VERTEX_ARRAY);
            glVertexPointer(3, GL_FLOAT, 0, g.positions);
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, 0, g.normals);
            glClientActiveTexture(GL_TEXTURE0);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, g.texCoords);
            if (m->extraUvSets != 0 && g.material && g.material->blended != 1 && g.texCoords2) {
                glClientActiveTexture(GL_TEXTURE1);
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(2, GL_FLOAT, 0, g.texCoords2);
                glClientActiveTexture(GL_TEXTURE0);
            }
            // Likewise, the index pointer is read from client memory.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            glDrawElements(VEK_MODEL_PRIMITIVE_MODE, (GLsizei)g.cornerCount, GL_UNSIGNED_INT, g.cornerIndices);
            // The arrays point into the model's memory: left enabled, a later
            // draw of somebody else's arrays would read them after the model is gone.
            glClientActiveTexture(GL_TEXTURE1);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glClientActiveTexture(GL_TEXTURE0);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
        }
    } else if (g.vao) {
        glBindVertexArray(g.vao);
        glDrawElements(VEK_MODEL_PRIMITIVE_MODE, (GLsizei)g.cornerCount, GL_UNSIGNED_INT, nullptr);
    }
    // Runs on both paths, so no VAO stays bound after a group.
    glBindVertexArray(0);
    VEK_MODEL_TRIANGLE_COUNTER += g.triangleCount;
    if (hooks) {
        VEK_CallPostDrawHook(m, &g);
        // When a pre-draw hook exists, program 0 is bound after the post hook, so later draws do
        // not inherit a program the hooks left current.
        if ((g.material && g.material->preDrawHook) || VEK_MODEL_DRAW_HOOKS.preDrawHook) glUseProgram(0);
    }
}

// Skins every corner on the CPU with glBegin/glEnd, using weighted or single-bone skinning for the
// whole model. Corners go in order 2, 1, 0 as in the prepared arrays, so the winding matches the
// buffered path. Attached models with animation are drawn the same way.
void VEK_DrawModelImmediate(VEK_Ms3d_model* m) {
    if (!Ready(m) || !TakeBusy(m)) return;
    const bool blendWasOn = glIsEnabled(GL_BLEND) == GL_TRUE;
    const bool lightingWasOn = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    const bool weighted = m->weightedSkinning != 0;
    for (uint16_t gi = 0; m->groups && gi < m->groupCount; gi++) {
        VEK_ModelGroup& g = m->groups[gi];
        VEK_ApplyMaterial(m, g.materialIndex, blendWasOn, lightingWasOn);
        glBegin(VEK_MODEL_PRIMITIVE_MODE);
        for (uint32_t i = 0; i < g.triangleCount; i++) {
            const VEK_ModelTriangle& t = m->triangles[g.triangleIndices[i]];
            for (int c = 2; c >= 0; c--) {
                const VEK_ModelVertex* v = &m->vertices[t.vertexIndices[c]];
                float n[3], p[3];
                if (weighted) {
                    VEK_SkinVertexNormalWeighted(m, v, t.normals[c], n);
                    VEK_SkinVertexPositionWeighted(m, v, p);
                } else {
                    VEK_SkinVertexNormal(m, v, t.normals[c], n);
                    VEK_SkinVertexPosition(m, v, p);
                }
                glTexCoord2f(t.s[c], t.t[c]);
                glNormal3fv(n);
                glVertex3fv(p);
            }
        }
        glEnd();
        if (g.material) VEK_ApplyEnvironmentPass(m, g.material, blendWasOn);
    }
    RestoreSwitches(blendWasOn, lightingWasOn);
    DrawAttachments(m, true);
    m->busy.store(0);
}

// Binds each group's textures and draws its VAO. No material state is applied and busy is not
// taken.
void VEK_DrawModelTextured(VEK_Ms3d_model* m) {
    if (m->useVbo != 1 || !Ready(m)) return;
    for (uint16_t i = 0; m->groups && i < m->groupCount; i++) {
        BindGroupTextures(m, m->groups[i]);
        DrawCorners(m, m->groups[i]);
    }
}

void VEK_DrawModelGroupTextured(VEK_Ms3d_model* m, int32_t group) {
    if (m->useVbo != 1 || !Ready(m) || !GroupOk(m, group)) return;
    BindGroupTextures(m, m->groups[group]);
    DrawCorners(m, m->groups[group]);
}

// ---- A group's buffers as client arrays ----------------------------------------

static void ArrayFrom(GLuint buffer, GLenum array) {
    glEnableClientState(array);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (array == GL_VERTEX_ARRAY)
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
    else if (array == GL_NORMAL_ARRAY)
        glNormalPointer(GL_FLOAT, 0, nullptr);
    else
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
}

// busy is set unconditionally and stays set until VEK_EndGroupArrays clears it. A bad group index
// sets up no arrays.
void VEK_BeginGroupArrays(VEK_Ms3d_model* m, int32_t group) {
    m->busy.store(1);
    if (!GroupOk(m, group)) return;
    const VEK_ModelGroup& g = m->groups[group];
    ArrayFrom(g.positionBuffer, GL_VERTEX_ARRAY);
    ArrayFrom(g.normalBuffer, GL_NORMAL_ARRAY);
    ArrayFrom(g.texCoordBuffer, GL_TEXTURE_COORD_ARRAY);
}

void VEK_BeginGroupPositions(VEK_Ms3d_model* m, int32_t group) {
    m->busy.store(1);
    if (GroupOk(m, group)) ArrayFrom(m->groups[group].positionBuffer, GL_VERTEX_ARRAY);
}

void VEK_BeginGroupNormals(VEK_Ms3d_model* m, int32_t group) {
    m->busy.store(1);
    if (GroupOk(m, group)) ArrayFrom(m->groups[group].normalBuffer, GL_NORMAL_ARRAY);
}

void VEK_BeginGroupTexCoords(VEK_Ms3d_model* m, int32_t group) {
    m->busy.store(1);
    if (GroupOk(m, group)) ArrayFrom(m->groups[group].texCoordBuffer, GL_TEXTURE_COORD_ARRAY);
}

// Draws cornerCount vertices in order without the element buffer. This matches indexed drawing
// because cornerIndices[k] is k.
void VEK_DrawGroupArrays(VEK_Ms3d_model* m, int32_t group) {
    if (GroupOk(m, group)) glDrawArrays(VEK_MODEL_PRIMITIVE_MODE, 0, (GLsizei)m->groups[group].cornerCount);
}

// Ends a Begin* sequence: disables the three arrays, unbinds the array buffer and releases busy.
void VEK_EndGroupArrays(VEK_Ms3d_model* m) {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m->busy.store(0);
}
