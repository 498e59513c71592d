// Draw preparation: flat per-corner arrays for every group (corners of each
// triangle in the order 2, 1, 0) and, on the GPU path, one GL buffer per
// attribute plus an element buffer and a vertex array object.
#include <GL/glew.h>

#include <cmath>
#include <cstring>

#include "vek_model_internal.h"

using namespace vekmodel;

// Deletes every CPU-side per-group array and nulls it, so a repeated call only deletes nullptr.
static void FreeGroupArrays(VEK_ModelGroup& g) {
    delete[] g.positions;
    delete[] g.normals;
    delete[] g.tangents;
    delete[] g.texCoords;
    delete[] g.texCoords2;
    delete[] g.cornerIndices;
    delete[] g.boneIndices;
    delete[] g.boneWeights;
    g.positions = g.normals = g.tangents = g.texCoords = g.texCoords2 = nullptr;
    g.cornerIndices = nullptr;
    g.boneIndices = g.boneWeights = nullptr;
}

// Computes one tangent per triangle from its positions and texture coordinates. It writes that
// tangent to three consecutive corners from firstCorner in the group's tangent array. With s,t
// deltas of (1,0) and (0,1), det is 1 and the tangent is the edge p1 - p0, then normalised.
void VEK_ComputeTriangleTangent(VEK_Ms3d_model* m, uint32_t triangle, int32_t groupIndex, uint32_t firstCorner) {
    const VEK_ModelTriangle& t = m->triangles[triangle];
    const float* p0 = m->vertices[t.vertexIndices[0]].position;
    const float* p1 = m->vertices[t.vertexIndices[1]].position;
    const float* p2 = m->vertices[t.vertexIndices[2]].position;
    const float dt1 = t.t[1] - t.t[0], dt2 = t.t[2] - t.t[0];
    const float det = (t.s[1] - t.s[0]) * dt2 - (t.s[2] - t.s[0]) * dt1;
    float T[3] = {0.0f, 0.0f, 0.0f};
    // Degenerate texture coordinates have no tangent direction: keep it zero.
    if (det != 0.0f) {
        const float r = 1.0f / det;
        for (int a = 0; a < 3; a++) T[a] = ((p1[a] - p0[a]) * dt2 - (p2[a] - p0[a]) * dt1) * r;
        const float len = std::sqrt(T[0] * T[0] + T[1] * T[1] + T[2] * T[2]);
        // A zero length keeps the zero vector. An infinite or NaN length is reset to zero so
        // non-finite values do not spread.
        if (len != 0.0f && std::isfinite(len))
            for (float& c : T) c /= len;
        else if (!std::isfinite(len))
            T[0] = T[1] = T[2] = 0.0f;
    }
    float* out = m->groups[groupIndex].tangents + (size_t)firstCorner * 3;
    for (int k = 0; k < 3; k++) std::memcpy(out + k * 3, T, sizeof(T));
}

// Rebuilds each group's flat per-corner arrays: triangleCount × 3 corners, each with position,
// normal, tangent, two texture coordinates and an index equal to its own position. Bone arrays
// exist only when the options ask for them. Each tangent is then made perpendicular to its
// corner's normal. Unless upload is deferred, the arrays then go to the GPU.
void VEK_PrepareModelDraw(VEK_Ms3d_model* m) {
    const bool boneIndices = VEK_MODEL_OPTIONS.boneIndexArrays != 0;
    const bool boneWeights = VEK_MODEL_OPTIONS.boneWeightArrays != 0;
    for (uint16_t gi = 0; m->groups && gi < m->groupCount; gi++) {
        VEK_ModelGroup& g = m->groups[gi];
        FreeGroupArrays(g);
        const size_t corners = (size_t)g.triangleCount * 3;
        g.cornerCount = (uint32_t)corners;
        g.positions = new float[corners * 3];
        g.normals = new float[corners * 3];
        g.tangents = new float[corners * 3]();
        g.texCoords = new float[corners * 2];
        g.cornerIndices = new uint32_t[corners];
        if (boneIndices) g.boneIndices = new float[corners * 4];
        if (boneWeights) g.boneWeights = new float[corners * 4];
        uint32_t k = 0;
        for (uint32_t i = 0; i < g.triangleCount; i++) {
            const uint32_t ti = g.triangleIndices[i];
            // Called with k before the corner loop advances it by 3, so the tangent lands on this
            // triangle's three corners.
            VEK_ComputeTriangleTangent(m, ti, gi, k);
            const VEK_ModelTriangle& t = m->triangles[ti];
            for (int c = 2; c >= 0; c--, k++) {
                const VEK_ModelVertex& v = m->vertices[t.vertexIndices[c]];
                std::memcpy(g.positions + k * 3, v.position, sizeof(float) * 3);
                std::memcpy(g.normals + k * 3, t.normals[c], sizeof(float) * 3);
                g.texCoords[k * 2] = t.s[c];
                g.texCoords[k * 2 + 1] = t.t[c];
                g.cornerIndices[k] = k;
                if (boneIndices) {
                    float* b = g.boneIndices + k * 4;
                    // Bone indices are stored as floats: the vertex's bone first, then the three
                    // extra ones.
                    b[0] = v.boneIndex;
                    b[1] = v.extraBones[0];
                    b[2] = v.extraBones[1];
                    b[3] = v.extraBones[2];
                }
                if (boneWeights) {
                    float* w = g.boneWeights + k * 4;
                    // Weights are read as percentages, and the fourth takes what remains: extra
                    // weights 50, 30 and 0 give 0.5, 0.3, 0 and 0.2.
                    w[0] = v.extraWeights[0] / 100.0f;
                    w[1] = v.extraWeights[1] / 100.0f;
                    w[2] = v.extraWeights[2] / 100.0f;
                    w[3] = 1.0f - (w[0] + w[1] + w[2]);
                }
            }
        }
        // Subtracting the normal's component leaves the tangent perpendicular to it. A zero
        // tangent, or one parallel to the normal, ends at length 0 and stays zero.
        for (size_t c = 0; c < corners; c++) {
            float* n = g.normals + c * 3;
            float* t = g.tangents + c * 3;
            const float d = n[0] * t[0] + n[1] * t[1] + n[2] * t[2];
            for (int a = 0; a < 3; a++) t[a] -= n[a] * d;
            const float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
            if (len != 0.0f)
                for (int a = 0; a < 3; a++) t[a] /= len;
        }
    }
    // VEK_CreateModelBuffers still requires useVbo 1 and geometryState 1 itself.
    if (m->deferUpload != 1) VEK_CreateModelBuffers(m);
}

// Leaves the new buffer bound to target; callers unbind it.
static GLuint Upload(GLenum target, const void* data, size_t bytes, GLenum usage) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, (GLsizeiptr)bytes, data, usage);
    return name;
}

// Uploads each group's arrays to GL buffers and then frees the CPU copies, so afterwards only the
// buffers hold geometry. Sizes are bytes per corner: 12 for three floats, 8 for two, 4 for an
// index and 16 for four bone values. So 10 triangles give 30 corners and a 360-byte position
// buffer. geometryState becomes 2 and the VAOs are built.
void VEK_CreateModelBuffers(VEK_Ms3d_model* m) {
    if (m->useVbo != 1 || m->geometryState != 1) return;
    for (uint16_t gi = 0; m->groups && gi < m->groupCount; gi++) {
        VEK_ModelGroup& g = m->groups[gi];
        const size_t n = g.cornerCount;
        if (VEK_MODEL_OPTIONS.boneIndexArrays && g.boneIndices)
            g.boneIndexBuffer = Upload(GL_ARRAY_BUFFER, g.boneIndices, n * 16, GL_STATIC_DRAW);
        if (VEK_MODEL_OPTIONS.boneWeightArrays && g.boneWeights)
            g.boneWeightBuffer = Upload(GL_ARRAY_BUFFER, g.boneWeights, n * 16, GL_STATIC_DRAW);
        g.positionBuffer = Upload(GL_ARRAY_BUFFER, g.positions, n * 12, GL_STREAM_DRAW);
        g.normalBuffer = Upload(GL_ARRAY_BUFFER, g.normals, n * 12, GL_STREAM_DRAW);
        g.tangentBuffer = Upload(GL_ARRAY_BUFFER, g.tangents, n * 12, GL_STREAM_DRAW);
        g.texCoordBuffer = Upload(GL_ARRAY_BUFFER, g.texCoords, n * 8, GL_STREAM_DRAW);
        g.indexBuffer = Upload(GL_ELEMENT_ARRAY_BUFFER, g.cornerIndices, n * 4, GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        FreeGroupArrays(g);
    }
    glFlush();
    m->geometryState = 2;
    VEK_CreateModelVaos(m);
}

// Deletes any old VAO and leaves the new one bound, so the caller's array setup is recorded in it.
static void ReplaceVao(VEK_ModelGroup& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    g.vao = 0;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
}

// Records each group's fixed-function arrays and element buffer in its VAO. The second UV set goes
// on unit 1 only when extra UV sets exist and the material is not blended, which needs
// texCoord2Buffer from VEK_BuildSecondUvArrays. The element buffer is bound before the VAO is
// unbound, so it stays part of the VAO. Unbinding the array buffer afterwards does not change the
// VAO.
void VEK_CreateModelVaos(VEK_Ms3d_model* m) {
    if (!m->useVbo) return;
    for (uint16_t gi = 0; m->groups && gi < m->groupCount; gi++) {
        VEK_ModelGroup& g = m->groups[gi];
        ReplaceVao(g);
        glEnableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, g.positionBuffer);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glEnableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, g.normalBuffer);
        glNormalPointer(GL_FLOAT, 0, nullptr);
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, g.texCoordBuffer);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        if (m->extraUvSets != 0 && g.material && g.material->blended != 1) {
            glClientActiveTexture(GL_TEXTURE1);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glBindBuffer(GL_ARRAY_BUFFER, g.texCoord2Buffer);
            glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
            glClientActiveTexture(GL_TEXTURE0);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

// Like VEK_CreateModelVaos, but arrayMask selects arrays (1 positions, 2 normals, 4 texture
// coordinates), and a nonzero location adds bone indices or per-instance matrices. The matrix
// takes four locations from instanceAttribute: one 16-byte column each within a 64-byte stride,
// advancing once per instance.
void VEK_CreateModelVaosWithAttributes(VEK_Ms3d_model* m, uint32_t arrayMask, uint32_t instanceAttribute,
                                       uint32_t boneAttribute) {
    if (!m->useVbo) return;
    for (uint16_t gi = 0; m->groups && gi < m->groupCount; gi++) {
        VEK_ModelGroup& g = m->groups[gi];
        ReplaceVao(g);
        if (arrayMask & 1) {
            glEnableClientState(GL_VERTEX_ARRAY);
            glBindBuffer(GL_ARRAY_BUFFER, g.positionBuffer);
            glVertexPointer(3, GL_FLOAT, 0, nullptr);
        }
        if (arrayMask & 2) {
            glEnableClientState(GL_NORMAL_ARRAY);
            glBindBuffer(GL_ARRAY_BUFFER, g.normalBuffer);
            glNormalPointer(GL_FLOAT, 0, nullptr);
        }
        if (arrayMask & 4) {
            glClientActiveTexture(GL_TEXTURE0);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glBindBuffer(GL_ARRAY_BUFFER, g.texCoordBuffer);
            glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        }
        if (boneAttribute) {
            glBindBuffer(GL_ARRAY_BUFFER, g.boneIndexBuffer);
            glEnableVertexAttribArray(boneAttribute);
            glVertexAttribPointer(boneAttribute, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        if (instanceAttribute) {
            glBindBuffer(GL_ARRAY_BUFFER, m->instanceBuffer);
            for (uint32_t c = 0; c < 4; c++) {
                glEnableVertexAttribArray(instanceAttribute + c);
                glVertexAttribPointer(instanceAttribute + c, 4, GL_FLOAT, GL_FALSE, 64,
                                      reinterpret_cast<const void*>((uintptr_t)(c * 16)));
                glVertexAttribDivisor(instanceAttribute + c, 1);
            }
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

// Builds second-UV arrays in corner order 2, 1, 0, six floats per triangle. It must run after
// VEK_PrepareModelDraw, whose FreeGroupArrays deletes texCoords2. On the GPU path the data goes
// into texCoord2Buffer at 24 bytes per triangle and the CPU copy is freed.
void VEK_BuildSecondUvArrays(VEK_Ms3d_model* m, bool force) {
    if (m->extraUvSets == 0 && !force) return;
    for (uint16_t gi = 0; m->groups && gi < m->groupCount; gi++) {
        VEK_ModelGroup& g = m->groups[gi];
        delete[] g.texCoords2;
        g.texCoords2 = new float[(size_t)g.triangleCount * 6];
        size_t k = 0;
        for (uint32_t i = 0; i < g.triangleCount; i++) {
            const VEK_ModelTriangle& t = m->triangles[g.triangleIndices[i]];
            for (int c = 2; c >= 0; c--, k++) {
                g.texCoords2[k * 2] = t.s2[c];
                g.texCoords2[k * 2 + 1] = t.t2[c];
            }
        }
        if (m->useVbo) {
            if (g.texCoord2Buffer) glDeleteBuffers(1, &g.texCoord2Buffer);
            g.texCoord2Buffer = Upload(GL_ARRAY_BUFFER, g.texCoords2, (size_t)g.triangleCount * 24, GL_STATIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            delete[] g.texCoords2;
            g.texCoords2 = nullptr;
        }
    }
}

// Deletes a nonzero name only and then zeroes it.
static void DeleteBuffer(GLuint& name) {
    if (name) glDeleteBuffers(1, &name);
    name = 0;
}

// CPU models only lose their arrays. GPU models lose arrays, every buffer and the VAO, with a
// flush only when GL objects existed. The instance buffer goes too. geometryState drops to 1 when
// triangles remain, so VEK_PrepareModelDraw can rebuild; otherwise it drops to 0.
void VEK_DeleteModelDrawData(VEK_Ms3d_model* m) {
    for (uint16_t gi = 0; m->groups && gi < m->groupCount; gi++) {
        VEK_ModelGroup& g = m->groups[gi];
        if (m->useVbo == 0) {
            FreeGroupArrays(g);
            continue;
        }
        const bool hadGl = g.positionBuffer || g.normalBuffer || g.tangentBuffer || g.texCoordBuffer ||
                           g.texCoord2Buffer || g.indexBuffer || g.boneIndexBuffer || g.boneWeightBuffer || g.vao;
        // A deferred model never reached the GPU: its arrays are still on the CPU side.
        FreeGroupArrays(g);
        DeleteBuffer(g.positionBuffer);
        DeleteBuffer(g.normalBuffer);
        DeleteBuffer(g.tangentBuffer);
        DeleteBuffer(g.texCoordBuffer);
        DeleteBuffer(g.texCoord2Buffer);
        DeleteBuffer(g.indexBuffer);
        DeleteBuffer(g.boneIndexBuffer);
        DeleteBuffer(g.boneWeightBuffer);
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        g.vao = 0;
        if (hadGl) glFlush();
    }
    DeleteInstanceBuffer(m);
    m->geometryState = m->triangleCount != 0 ? 1 : 0;
}
