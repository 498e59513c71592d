// Levels of detail, child models and models attached at joints; the draws
// that pick a level of detail; the shader skinning switches and the screen
// rectangle of a model.
#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>

#include "vek_model_internal.h"

using namespace vekmodel;

// ---- Levels of detail and children ---------------------------------------------

// Both blocks belong to the model: a block allocated over an older one
// releases the older records first instead of losing them.
static bool AllocBlock(VEK_Ms3d_model*& block, int32_t& count, uint32_t n) {
    FreeModelArray(block, count);
    block = nullptr;
    count = 0;
    if (n == 0 || n > 0x7FFFFFFFu) return false;
    block = AllocateModelArray((int32_t)n);
    if (!block) return false;
    count = (int32_t)n;
    return true;
}

bool VEK_AllocModelLods(VEK_Ms3d_model* m, uint32_t n) { return AllocBlock(m->lods, m->lodCount, n); }

void VEK_FreeModelLods(VEK_Ms3d_model* m) {
    FreeModelArray(m->lods, m->lodCount);
    m->lods = nullptr;
    m->lodCount = 0;
}

int32_t VEK_GetModelLodCount(const VEK_Ms3d_model* m) { return m->lodCount; }

VEK_Ms3d_model* VEK_GetModelLod(VEK_Ms3d_model* m, int32_t i) {
    if (!m->lods || i < 0 || i >= m->lodCount) return nullptr;
    return &m->lods[i];
}

bool VEK_AllocChildModels(VEK_Ms3d_model* m, uint32_t n) { return AllocBlock(m->children, m->childCount, n); }

void VEK_FreeChildModels(VEK_Ms3d_model* m) {
    FreeModelArray(m->children, m->childCount);
    m->children = nullptr;
    m->childCount = 0;
}

int32_t VEK_GetChildModelCount(const VEK_Ms3d_model* m) { return m->childCount; }

VEK_Ms3d_model* VEK_GetChildModel(VEK_Ms3d_model* m, int32_t i) {
    if (!m->children || i < 0 || i >= m->childCount) return nullptr;
    return &m->children[i];
}

// ---- Attachments -------------------------------------------------------------------
// A slot only points at a model that somebody else owns (a global model, a
// vehicle's part): freeing the slots never frees the models in them, so no
// model can be freed twice, by its owner and by the model it hangs on.

bool VEK_AllocAttachments(VEK_Ms3d_model* m, uint32_t n) {
    VEK_FreeAttachments(m);
    if (n == 0 || n > 0x7FFFFFFFu) return false;
    int32_t* joints = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * n));
    VEK_Ms3d_model** models = static_cast<VEK_Ms3d_model**>(std::calloc(n, sizeof(VEK_Ms3d_model*)));
    if (!joints || !models) {
        std::free(joints);
        std::free(models);
        return false;
    }
    for (uint32_t i = 0; i < n; i++) joints[i] = -1;
    m->attachmentJoints = joints;
    m->attachmentModels = models;
    m->attachmentCount = (int32_t)n;
    return true;
}

void VEK_FreeAttachments(VEK_Ms3d_model* m) {
    std::free(m->attachmentJoints);
    std::free(m->attachmentModels);
    m->attachmentJoints = nullptr;
    m->attachmentModels = nullptr;
    m->attachmentCount = 0;
}

int32_t VEK_GetAttachmentCount(const VEK_Ms3d_model* m) { return m->attachmentCount; }

static bool SlotOk(const VEK_Ms3d_model* m, int32_t slot) {
    return m->attachmentJoints && m->attachmentModels && slot >= 0 && slot < m->attachmentCount;
}

bool VEK_AttachModelToJoint(VEK_Ms3d_model* m, int32_t slot, int32_t joint, VEK_Ms3d_model* attached) {
    if (!SlotOk(m, slot) || joint < 0 || joint >= (int32_t)m->jointCount) return false;
    m->attachmentJoints[slot] = joint;
    m->attachmentModels[slot] = attached;
    return true;
}

bool VEK_AttachModelToJointName(VEK_Ms3d_model* m, int32_t slot, const char* jointName, VEK_Ms3d_model* attached) {
    if (!SlotOk(m, slot) || !jointName) return false;
    const int32_t joint = VEK_FindJoint(m, jointName);
    if (joint < 0) return false;
    return VEK_AttachModelToJoint(m, slot, joint, attached);
}

bool VEK_ClearAttachment(VEK_Ms3d_model* m, int32_t slot) {
    if (!SlotOk(m, slot)) return false;
    m->attachmentModels[slot] = nullptr;
    m->attachmentJoints[slot] = -1;
    return true;
}

int32_t VEK_GetAttachmentJoint(const VEK_Ms3d_model* m, int32_t slot) {
    return SlotOk(m, slot) ? m->attachmentJoints[slot] : -1;
}

VEK_Ms3d_model* VEK_GetAttachmentModel(const VEK_Ms3d_model* m, int32_t slot) {
    return SlotOk(m, slot) ? m->attachmentModels[slot] : nullptr;
}

// ---- Draws by level of detail --------------------------------------------------------

// n counts from 1 (0 or less: the model itself); numbers past the last LOD take the last.
static VEK_Ms3d_model* ChooseLod(VEK_Ms3d_model* m, int32_t n) {
    if (m->lodCount <= 0 || !m->lods) return nullptr;
    if (n > m->lodCount) n = m->lodCount;
    return n - 1 >= 0 ? &m->lods[n - 1] : nullptr;
}

// The parent's busy byte is held for the whole draw so that a release waits
// for it; a model that is already busy is left alone.
template <typename DrawLod, typename DrawSelf>
static void WithLod(VEK_Ms3d_model* m, int32_t n, DrawLod drawLod, DrawSelf drawSelf) {
    uint8_t expected = 0;
    if (!m->busy.compare_exchange_strong(expected, 1)) return;
    if (VEK_Ms3d_model* lod = ChooseLod(m, n))
        drawLod(lod);
    else
        drawSelf(m);
    m->busy.store(0);
}

void VEK_DrawModelLodGeometry(VEK_Ms3d_model* m, int32_t n) {
    WithLod(m, n, VEK_DrawModelGeometry, DrawGeometryHeld);
}

void VEK_DrawModelLod(VEK_Ms3d_model* m, int32_t n) { WithLod(m, n, VEK_DrawModel, DrawModelHeld); }

void VEK_DrawModelLodGroup(VEK_Ms3d_model* m, int32_t group, int32_t n) {
    WithLod(m, n, [group](VEK_Ms3d_model* lod) { VEK_DrawModelGroups(lod, group); },
            [group](VEK_Ms3d_model* self) { DrawGroupHeld(self, group); });
}

// ---- Shader skinning and small accessors ------------------------------------------

float* VEK_GetJointMatrixArray(VEK_Ms3d_model* m) {
    return m->jointMatrices ? VEK_MatrixColumn(&m->jointMatrices[0], 0) : nullptr;
}

void VEK_SetModelShaderSkinning(VEK_Ms3d_model* m, uint8_t value) { m->shaderSkinning = value; }
uint8_t VEK_GetModelShaderSkinning(const VEK_Ms3d_model* m) { return m->shaderSkinning; }
void VEK_SetGeometryStateCpu(VEK_Ms3d_model* m) { m->geometryState = 1; }

void VEK_ProjectModelBounds(VEK_Ms3d_model* m, VEK_Matrix matrix, int32_t* minX, int32_t* minY, int32_t* maxX,
                            int32_t* maxY) {
    if (!m->vertices || m->vertexCount == 0) return;
    GLint viewport[4];
    GLdouble modelview[16], projection[16];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    bool first = true;
    for (uint32_t i = 0; i < m->vertexCount; i++) {
        // Each vertex placed by the matrix, then projected as GL would.
        const float* v = m->vertices[i].position;
        const VEK_Vec4 rest(v[0], v[1], v[2], 1.0f);
        const VEK_Vec4 p = VEK_TransformPoint(&matrix, &rest);
        GLdouble wx, wy, wz;
        if (gluProject(p.x, p.y, p.z, modelview, projection, viewport, &wx, &wy, &wz) != GL_TRUE) continue;
        const int32_t x = (int32_t)std::lround(wx), y = (int32_t)std::lround(wy);
        if (first) {
            *minX = *maxX = x;
            *minY = *maxY = y;
            first = false;
            continue;
        }
        if (x < *minX) *minX = x;
        if (y < *minY) *minY = y;
        if (x > *maxX) *maxX = x;
        if (y > *maxY) *maxY = y;
    }
}
