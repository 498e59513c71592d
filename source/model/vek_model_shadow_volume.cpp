// Stencil shadow-volume geometry for one point light in model space: which
// triangles face the light, the edges between lit and unlit triangles pushed
// to infinity as quads, and the caps; plus the silhouette records as a mesh.
#include <GL/glew.h>

#include <cstring>
#include <vector>

#include "vek_model_internal.h"

namespace {

// A homogeneous vertex: w = 1 places it at x, y, z, while w = 0 makes it a direction, which is how
// extruded corners reach infinity.
struct ShadowVertex {
    float x, y, z, w;
};

// A corner function writes one vertex position into out; the choice decides whether the volume
// follows the rest pose or the skinned pose.
typedef void (*CornerFunction)(const VEK_Ms3d_model*, uint32_t vertex, float out[3]);

void RestCorner(const VEK_Ms3d_model* m, uint32_t v, float out[3]) { std::memcpy(out, m->vertices[v].position, 12); }

// Follows the model's weightedSkinning switch, unlike WeightedCorner, which always uses the
// weighted form.
void SkinnedCorner(const VEK_Ms3d_model* m, uint32_t v, float out[3]) {
    if (m->weightedSkinning)
        VEK_SkinVertexPositionWeighted(m, &m->vertices[v], out);
    else
        VEK_SkinVertexPosition(m, &m->vertices[v], out);
}

void WeightedCorner(const VEK_Ms3d_model* m, uint32_t v, float out[3]) {
    VEK_SkinVertexPositionWeighted(m, &m->vertices[v], out);
}

// Triangles are reached only through the groups, so a triangle in no group is never visited and
// one listed by two groups is visited twice. Indices at or past triangleCount are skipped.
template <typename PerTriangle>
void ForGroupedTriangles(VEK_Ms3d_model* m, PerTriangle perTriangle) {
    for (uint16_t g = 0; m->groups && g < m->groupCount; g++) {
        const VEK_ModelGroup& group = m->groups[g];
        for (uint32_t i = 0; i < group.triangleCount; i++) {
            const uint32_t t = group.triangleIndices[i];
            if (t < m->triangleCount) perTriangle(m->triangles[t]);
        }
    }
}

// Without skinning the stored plane is used as it is, so planes must already be filled. The
// skinned form rebuilds each plane from weighted corners as (P1 - P0) x (P2 - P0). The full
// four-term dot product treats L with w = 1 as a point and w = 0 as a direction. Example: plane
// (0, 0, 1, 0) and light (0, 0, 5, 1) give d = 5, so the triangle faces the light; d = 0 counts as
// not facing.
void Facing(VEK_Ms3d_model* m, const float L[4], bool skinned) {
    if (m->triangleCount == 0 || VEK_MODEL_OPTIONS.silhouetteData != 1) return;
    ForGroupedTriangles(m, [&](VEK_ModelTriangle& t) {
        if (skinned) {
            float P[3][3];
            for (int c = 0; c < 3; c++) WeightedCorner(m, t.vertexIndices[c], P[c]);
            const float u[3] = {P[1][0] - P[0][0], P[1][1] - P[0][1], P[1][2] - P[0][2]};
            const float v[3] = {P[2][0] - P[0][0], P[2][1] - P[0][1], P[2][2] - P[0][2]};
            t.plane[0] = u[1] * v[2] - u[2] * v[1];
            t.plane[1] = u[2] * v[0] - u[0] * v[2];
            t.plane[2] = u[0] * v[1] - u[1] * v[0];
            t.plane[3] = -(t.plane[0] * P[0][0] + t.plane[1] * P[0][1] + t.plane[2] * P[0][2]);
        }
        const float d = t.plane[0] * L[0] + t.plane[1] * L[1] + t.plane[2] * L[2] + t.plane[3] * L[3];
        t.facesLight = d > 0.0f ? 1 : 0;
    });
}

void Fill(GLuint& buffer, const std::vector<ShadowVertex>& data) {
    // A model without silhouette buffers gets its shadow buffers here.
    if (!buffer) glGenBuffers(1, &buffer);
    const GLsizeiptr bytes = (GLsizeiptr)(data.size() * sizeof(ShadowVertex));
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The store is first reallocated empty and then filled, so its size always matches this call's
    // vertices; an empty vector leaves a zero-size store.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    glBufferData(GL_ARRAY_BUFFER, bytes, data.empty() ? nullptr : data.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void BuildVolume(VEK_Ms3d_model* m, CornerFunction corner) {
    // Only L's x, y and z are used below, so each extrusion direction is the corner minus the
    // light position.
    const float* L = m->shadowLightPos;
    // A lit triangle with three silhouette edges adds 12 edge vertices; the
    // scratch room covers that worst case for every triangle.
    std::vector<ShadowVertex> edges, caps;
    edges.reserve((size_t)m->triangleCount * 12);
    caps.reserve((size_t)m->triangleCount * 3);
    ForGroupedTriangles(m, [&](VEK_ModelTriangle& t) {
        float P[3][3];
        for (int c = 0; c < 3; c++) corner(m, t.vertexIndices[c], P[c]);
        // An edge of a lit triangle is a silhouette edge when it has no neighbour, a neighbour
        // index out of range, or a neighbour that is not lit.
        if (t.facesLight) {
            for (int k = 0; k < 3; k++) {
                const int32_t nb = t.neighbours[k];
                if (nb >= 0 && (uint32_t)nb < m->triangleCount && m->triangles[nb].facesLight == 1) continue;
                const float* P0 = P[k];
                const float* P1 = P[(k + 1) % 3];
                // The quad runs P1, P0, then the two far corners, reversing the triangle's edge
                // winding. The far corners carry w = 0 and point from the light through the
                // corner; for example, a light at (0, 10, 0) and P0 = (1, 0, 0) give the far
                // corner (1, -10, 0, 0).
                edges.push_back({P1[0], P1[1], P1[2], 1.0f});
                edges.push_back({P0[0], P0[1], P0[2], 1.0f});
                edges.push_back({P0[0] - L[0], P0[1] - L[1], P0[2] - L[2], 0.0f});
                edges.push_back({P1[0] - L[0], P1[1] - L[1], P1[2] - L[2], 0.0f});
            }
        }
        // Lit triangles form the near cap at their own corners, and unlit ones form the far cap
        // pushed to infinity, three vertices each.
        for (int c = 0; c < 3; c++) {
            if (t.facesLight)
                caps.push_back({P[c][0], P[c][1], P[c][2], 1.0f});
            else
                caps.push_back({P[c][0] - L[0], P[c][1] - L[1], P[c][2] - L[2], 0.0f});
        }
    });
    // The vertex counts are recorded even when no buffer is filled.
    if (m->useVbo) {
        Fill(m->shadowEdgeBuffer, edges);
        Fill(m->shadowCapBuffer, caps);
    }
    m->shadowEdgeVertexCount = (uint32_t)edges.size();
    m->shadowCapVertexCount = (uint32_t)caps.size();
}

}  // namespace

void VEK_ComputeTrianglesFacingLight(VEK_Ms3d_model* m, const float light[4]) { Facing(m, light, false); }

void VEK_ComputeSkinnedTrianglesFacingLight(VEK_Ms3d_model* m, const float light[4]) { Facing(m, light, true); }

void VEK_SetShadowLightPosition(VEK_Ms3d_model* m, const float light[4]) {
    std::memcpy(m->shadowLightPos, light, sizeof(m->shadowLightPos));
}

// Builds the rest-pose volume: facing comes from the stored planes against the light given to
// VEK_SetShadowLightPosition, which must be called first. The geometry itself is built only when
// silhouette buffers are enabled.
void VEK_BuildShadowVolume(VEK_Ms3d_model* m) {
    if (!VEK_MODEL_OPTIONS.silhouetteData) return;
    VEK_ComputeTrianglesFacingLight(m, m->shadowLightPos);
    if (!VEK_MODEL_OPTIONS.silhouetteBuffers) return;
    BuildVolume(m, RestCorner);
}

void VEK_UpdateSkinnedShadowVolume(VEK_Ms3d_model* m) {
    if (!VEK_MODEL_OPTIONS.silhouetteData) return;
    VEK_ComputeSkinnedTrianglesFacingLight(m, m->shadowLightPos);
    if (!VEK_MODEL_OPTIONS.silhouetteBuffers) return;
    BuildVolume(m, SkinnedCorner);
    // The drawn corners follow the same pose, as the processor skinning writes them.
    const uint8_t shaderSkinning = m->shaderSkinning;
    // shaderSkinning is cleared only for this call and restored afterwards, and busy is written
    // back to its value from before the call, so the update leaves neither changed.
    m->shaderSkinning = 0;
    const uint8_t busy = m->busy.load();
    VEK_UpdateSkinnedVertices(m);
    m->busy.store(busy);
    m->shaderSkinning = shaderSkinning;
}

void VEK_DrawSilhouetteMesh(VEK_Ms3d_model* m) {
    // The immediate-mode path draws rest positions from the vertex array with each record's stored
    // normals. It is used whenever buffers are off or either buffer is missing.
    if (m->triangleCount == 0 || VEK_MODEL_OPTIONS.silhouetteData != 1 || !m->silhouettes) return;
    if (m->useVbo == 0 || !VEK_MODEL_OPTIONS.silhouetteBuffers || !m->silhouettePositionBuffer ||
        !m->silhouetteNormalBuffer) {
        glBegin(VEK_MODEL_PRIMITIVE_MODE);
        for (uint32_t r = 0; r < m->silhouetteCount; r++) {
            const VEK_SilhouetteRecord& rec = m->silhouettes[r];
            for (int c = 0; c < 3; c++) {
                glNormal3fv(rec.normals[c]);
                glVertex3fv(m->vertices[rec.vertexIndices[c]].position);
            }
        }
        glEnd();
        return;
    }
    glEnableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, m->silhouetteNormalBuffer);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, m->silhouettePositionBuffer);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    const GLsizei corners = (GLsizei)(m->silhouetteCount * 3);
    if (m->silhouetteIndexBuffer) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->silhouetteIndexBuffer);
        glDrawElements(VEK_MODEL_PRIMITIVE_MODE, corners, GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    } else {
        // Too many corners for 16-bit indices: the corners are in order, so draw them as they are.
        glDrawArrays(VEK_MODEL_PRIMITIVE_MODE, 0, corners);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
