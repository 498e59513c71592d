// Skinning: corners follow their joints from the rest pose to the current
// pose, on the processor, or as joint matrices for a vertex shader.
#include <GL/glew.h>

#include <cstring>

#include "vek_model_internal.h"

using namespace vekmodel;

// Same rule as the skeleton's ValidJoint: the model has joints and j lies in [0, jointCount).
static bool JointOk(const VEK_Ms3d_model* m, int32_t j) { return m->joints && j >= 0 && j < m->jointCount; }

// Takes a model-space rest point into the joint's rest frame, then out through the animated
// matrix. With identity rotations, rest translation (0, 1, 0) and animated translation (0, 2, 0),
// the point (1, 1, 0) becomes local (1, 0, 0) and then (1, 2, 0).
static void SkinPoint(const VEK_ModelJoint& j, const float p[3], float out[3]) {
    float local[3];
    VEK_InverseTransformByJoint(p, j.absoluteRest, local);
    VEK_TransformByJoint(local, j.absoluteAnimated, out);
}

// Works like SkinPoint but with rotation only, so normals ignore translation; the transpose step
// assumes the rest rotation is orthonormal.
static void SkinDirection(const VEK_ModelJoint& j, const float n[3], float out[3]) {
    float local[3];
    VEK_InverseRotateByJoint(n, j.absoluteRest, local);
    VEK_RotateByJoint(local, j.absoluteAnimated, out);
}

void VEK_SkinVertexPosition(const VEK_Ms3d_model* m, const VEK_ModelVertex* v, float out[3]) {
    // An invalid bone index or a negative currentFrame (rest pose) returns the stored position
    // unchanged.
    if (JointOk(m, v->boneIndex) && m->currentFrame >= 0.0f)
        SkinPoint(m->joints[v->boneIndex], v->position, out);
    else
        std::memcpy(out, v->position, sizeof(float) * 3);
}

void VEK_SkinVertexNormal(const VEK_Ms3d_model* m, const VEK_ModelVertex* v, const float normal[3], float out[3]) {
    // The fallback uses memmove, so out may be the same array as normal.
    if (JointOk(m, v->boneIndex) && m->currentFrame >= 0.0f)
        SkinDirection(m->joints[v->boneIndex], normal, out);
    else
        std::memmove(out, normal, sizeof(float) * 3);
}

// Weights are percentages. When the three extra weights are all zero, the primary joint takes 100.
// Otherwise the primary takes extraWeights[0] and the fourth joint takes the remainder, so 40, 30,
// 20 become 40, 30, 20, 10.
void VEK_GetVertexBoneWeights(const VEK_Ms3d_model* m, const VEK_ModelVertex* v, int32_t joints[4],
                              int32_t weights[4]) {
    (void)m;
    joints[0] = v->boneIndex;
    joints[1] = v->extraBones[0];
    joints[2] = v->extraBones[1];
    joints[3] = v->extraBones[2];
    const int32_t w0 = v->extraWeights[0], w1 = v->extraWeights[1], w2 = v->extraWeights[2];
    if (w0 == 0 && w1 == 0 && w2 == 0) {
        weights[0] = 100;
        weights[1] = weights[2] = weights[3] = 0;
    } else {
        weights[0] = w0;
        weights[1] = w1;
        weights[2] = w2;
        weights[3] = 100 - (w0 + w1 + w2);
    }
}

// Weighted sum of the one-joint transforms; false when the rest data applies.
template <typename Transform>
static bool SkinWeighted(const VEK_Ms3d_model* m, const VEK_ModelVertex* v, const float in[3], float out[3],
                         Transform transform) {
    int32_t J[4], W[4];
    VEK_GetVertexBoneWeights(m, v, J, W);
    // The primary joint must be valid and the model must not be in the rest pose; otherwise the
    // caller copies the input.
    if (!JointOk(m, J[0]) || m->currentFrame < 0.0f) return false;
    int n = 0;
    // Counts the leading joints that have a positive weight and a valid index. The first zero
    // weight or bad index ends the list, and later joints are ignored even when they carry weight.
    for (int k = 0; k < 4 && W[k] > 0; k++) {
        if (!JointOk(m, J[k])) break;
        n++;
    }
    float w[4] = {W[0] / 100.0f, W[1] / 100.0f, W[2] / 100.0f, W[3] / 100.0f};
    // If the primary weight is zero, no joint counts, so the primary joint is used alone at full
    // weight.
    if (n == 0) {
        n = 1;
        w[0] = 1.0f;
    }
    float sum[3] = {0.0f, 0.0f, 0.0f};
    // The result is the weighted sum of each joint's one-joint transform, with each percentage
    // divided by 100.
    for (int k = 0; k < n; k++) {
        float r[3];
        transform(m->joints[J[k]], in, r);
        for (int a = 0; a < 3; a++) sum[a] += w[k] * r[a];
    }
    std::memcpy(out, sum, sizeof(sum));
    return true;
}

void VEK_SkinVertexPositionWeighted(const VEK_Ms3d_model* m, const VEK_ModelVertex* v, float out[3]) {
    if (!SkinWeighted(m, v, v->position, out, SkinPoint)) std::memcpy(out, v->position, sizeof(float) * 3);
}

void VEK_SkinVertexNormalWeighted(const VEK_Ms3d_model* m, const VEK_ModelVertex* v, const float normal[3],
                                  float out[3]) {
    float n[3];
    // The local copy keeps the fallback memcpy valid when out and normal are the same array.
    std::memcpy(n, normal, sizeof(n));
    if (!SkinWeighted(m, v, n, out, SkinDirection)) std::memcpy(out, n, sizeof(n));
}

void VEK_UpdateJointMatrices(VEK_Ms3d_model* m) {
    // Without an allocated matrix array nothing is written; otherwise each joint's skin matrix
    // goes to its own index.
    if (!m->jointMatrices) return;
    for (uint16_t j = 0; m->joints && j < m->jointCount; j++) m->jointMatrices[j] = VEK_GetJointSkinMatrix(m, j);
}

static void SkinGroupCorners(VEK_Ms3d_model* m, const VEK_ModelGroup& g, float* positions, float* normals) {
    const bool weighted = m->weightedSkinning != 0;
    size_t k = 0;
    for (uint32_t i = 0; i < g.triangleCount; i++) {
        const VEK_ModelTriangle& t = m->triangles[g.triangleIndices[i]];
        // Corners are written in the order 2, 1, 0, so the output winding is flipped. k runs
        // across the whole group, so each output array needs three floats for each of
        // triangleCount * 3 corners.
        for (int c = 2; c >= 0; c--, k++) {
            const VEK_ModelVertex* v = &m->vertices[t.vertexIndices[c]];
            if (weighted) {
                VEK_SkinVertexNormalWeighted(m, v, t.normals[c], normals + k * 3);
                VEK_SkinVertexPositionWeighted(m, v, positions + k * 3);
            } else {
                VEK_SkinVertexNormal(m, v, t.normals[c], normals + k * 3);
                VEK_SkinVertexPosition(m, v, positions + k * 3);
            }
        }
    }
}

void VEK_UpdateSkinnedVertices(VEK_Ms3d_model* m) {
    // busy stays 1 for the whole update, and every return path clears it.
    m->busy.store(1);
    // With shader skinning, only the joint matrices are refreshed, and only when the model owns
    // that array; vertex data is left alone.
    if (m->shaderSkinning != 0) {
        if (m->ownsJointMatrices != 0) VEK_UpdateJointMatrices(m);
        m->busy.store(0);
        return;
    }
    for (uint16_t gi = 0; m->groups && gi < m->groupCount; gi++) {
        VEK_ModelGroup& g = m->groups[gi];
        if (m->useVbo) {
            // A deferred model keeps its prepared arrays and has no buffers to write.
            if (!g.positionBuffer || !g.normalBuffer) continue;
            // Skinned corners go to temporary arrays, which are then copied into the group's
            // buffers; 12 bytes is three floats per corner. This path needs a current GL context.
            float* positions = new float[(size_t)g.cornerCount * 3];
            float* normals = new float[(size_t)g.cornerCount * 3];
            SkinGroupCorners(m, g, positions, normals);
            glBindBuffer(GL_ARRAY_BUFFER, g.positionBuffer);
            glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)g.cornerCount * 12, positions);
            glBindBuffer(GL_ARRAY_BUFFER, g.normalBuffer);
            glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)g.cornerCount * 12, normals);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            delete[] positions;
            delete[] normals;
        } else {
            // Without buffers, the group's own arrays are overwritten in place; a group missing
            // either array is skipped.
            if (!g.positions || !g.normals) continue;
            SkinGroupCorners(m, g, g.positions, g.normals);
        }
    }
    m->busy.store(0);
}

void VEK_UpdateSkinnedVerticesCopy(VEK_Ms3d_model* m) { VEK_UpdateSkinnedVertices(m); }

float VEK_GetAnimationFps(const VEK_Ms3d_model* m) { return m->fps; }
int32_t VEK_GetTotalFrames(const VEK_Ms3d_model* m) { return m->totalFrames; }
// Returns a negative value after VEK_SetAnimationFrame was given a negative frame, which means the
// rest pose.
float VEK_GetAnimationFrame(const VEK_Ms3d_model* m) { return m->currentFrame; }
