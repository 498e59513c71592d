// Hardware instancing: a model keeps an array of instance matrices in one GL
// buffer whose four columns its VAOs expose as per-instance attributes, and
// draws each group once for all instances.
#include <GL/glew.h>

#include <cstring>
#include <new>

#include "vek_model_internal.h"

void VEK_AllocInstanceMatrices(VEK_Ms3d_model* m, uint32_t n) {
    VEK_Matrix* matrices = new (std::nothrow) VEK_Matrix[n];
    if (!matrices) return;
    // A second allocation replaces the first; the older array is not kept.
    delete[] m->instanceMatrices;
    m->instanceMatrices = matrices;
    m->instanceCapacity = m->instanceCount = n;
}

void VEK_FreeInstanceMatrices(VEK_Ms3d_model* m) {
    if (!m->instanceMatrices) return;
    delete[] m->instanceMatrices;
    m->instanceMatrices = nullptr;
    m->instanceCapacity = m->instanceCount = 0;
}

void VEK_SetInstanceCount(VEK_Ms3d_model* m, uint32_t n) {
    if (n < m->instanceCapacity) m->instanceCount = n;
}

uint32_t VEK_GetInstanceCount(const VEK_Ms3d_model* m) { return m->instanceCount; }
uint32_t VEK_GetInstanceCapacity(const VEK_Ms3d_model* m) { return m->instanceCapacity; }

void VEK_SetInstanceMatrix(VEK_Ms3d_model* m, uint32_t i, const float matrix[16]) {
    if (!m->instanceMatrices || i >= m->instanceCapacity) return;
    std::memcpy(VEK_MatrixColumn(&m->instanceMatrices[i], 0), matrix, 64);
}

VEK_Matrix VEK_GetInstanceMatrix(const VEK_Ms3d_model* m, uint32_t i) {
    if (!m->instanceMatrices || i >= m->instanceCapacity) return VEK_SetMatrixIdentity();
    return m->instanceMatrices[i];
}

void VEK_CreateInstanceBuffer(VEK_Ms3d_model* m) {
    if (m->useVbo != 1 || m->instanceCount == 0 || !m->instanceMatrices) return;
    vekmodel::DeleteInstanceBuffer(m);
    glGenBuffers(1, &m->instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m->instanceBuffer);
    // Room for every matrix, not just the count: the count may be raised again
    // up to the capacity, and each draw reads that many matrices.
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)m->instanceCapacity * 64, m->instanceMatrices, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VEK_UpdateInstanceBuffer(VEK_Ms3d_model* m) {
    if (!m->instanceBuffer || !m->instanceMatrices) return;
    glBindBuffer(GL_ARRAY_BUFFER, m->instanceBuffer);
    // Matrices allocated again since the buffer was made may outnumber it.
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    GLsizeiptr bytes = (GLsizeiptr)m->instanceCount * 64;
    if (bytes > size) bytes = size;
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, m->instanceMatrices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VEK_DeleteInstanceBuffer(VEK_Ms3d_model* m) {
    if (m->useVbo == 1) vekmodel::DeleteInstanceBuffer(m);
}

static bool Ready(const VEK_Ms3d_model* m) { return m->useVbo == 1 && m->geometryState == m->useVbo + 1; }

static void DrawGroupInstanced(const VEK_Ms3d_model* m, uint16_t group, bool textured) {
    const VEK_ModelGroup& g = m->groups[group];
    if (textured && m->materials && g.materialIndex >= 0 && g.materialIndex < (int32_t)m->materialCount) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m->materials[g.materialIndex].textures[5]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m->materials[g.materialIndex].textures[0]);
    }
    glBindVertexArray(g.vao);
    glDrawElementsInstanced(VEK_MODEL_PRIMITIVE_MODE, (GLsizei)g.cornerCount, GL_UNSIGNED_INT, nullptr,
                            (GLsizei)m->instanceCount);
    glBindVertexArray(0);
}

void VEK_DrawModelGroupInstanced(VEK_Ms3d_model* m, int32_t group) {
    if (!Ready(m) || !m->groups || group < 0 || group >= (int32_t)m->groupCount) return;
    uint8_t expected = 0;
    if (!m->busy.compare_exchange_strong(expected, 1)) return;
    DrawGroupInstanced(m, (uint16_t)group, false);
    m->busy.store(0);
}

// A model without its buffers yet has no VAOs to draw from: skipped.
void VEK_DrawModelTexturedInstanced(VEK_Ms3d_model* m) {
    if (!Ready(m)) return;
    for (uint16_t i = 0; m->groups && i < m->groupCount; i++) DrawGroupInstanced(m, i, true);
}

void VEK_DrawModelGroupTexturedInstanced(VEK_Ms3d_model* m, int32_t group) {
    if (!Ready(m) || !m->groups || group < 0 || group >= (int32_t)m->groupCount) return;
    DrawGroupInstanced(m, (uint16_t)group, true);
}
