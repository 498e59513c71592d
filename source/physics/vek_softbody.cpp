/*
 * Keeps a per-face table of texture coordinates in step with a Bullet soft body's faces, and draws
 * the body with the material of its model's first group. When faces change, the sync gives new
 * faces coordinates taken from the old face they lie in. Buffer creation and drawing both call the
 * sync first. Drawing uses three GL array buffers when they exist and fit the face count, and
 * immediate mode otherwise. Both paths emit corners through ForEachCorner, so their order and
 * defaults agree.
 */
#include "vek_softbody.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "vek_model.h"

namespace {

// Pointer distance into m_nodes, so n must belong to sb.
int32_t NodeIndex(const btSoftBody* sb, const btSoftBody::Node* n) { return (int32_t)(n - &sb->m_nodes[0]); }

// Matches the stored node indices against the face's current nodes corner by corner.
bool SameNodes(const btSoftBody* sb, const btSoftBody::Face& f, const VEK_SoftBodyFaceCoords& c) {
    for (int k = 0; k < 3; k++)
        if (NodeIndex(sb, f.m_n[k]) != c.nodes[k]) return false;
    return true;
}

// Barycentric weights of p in triangle (a, b, c), and how far p lies off the
// triangle (outside its edges or off its plane, relative to its size).
bool Barycentric(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& p, btScalar w[3],
                 btScalar& off) {
    // Weights of p in the basis (b - a, c - a) from the normal equations; den is near zero for
    // slivers or repeated corners, which fail.
    const btVector3 v0 = b - a, v1 = c - a, v2 = p - a;
    const btScalar d00 = v0.dot(v0), d01 = v0.dot(v1), d11 = v1.dot(v1);
    const btScalar d20 = v2.dot(v0), d21 = v2.dot(v1);
    const btScalar den = d00 * d11 - d01 * d01;
    if (!(den > SIMD_EPSILON)) return false;
    w[1] = (d11 * d20 - d01 * d21) / den;
    w[2] = (d00 * d21 - d01 * d20) / den;
    w[0] = 1 - w[1] - w[2];
    const btVector3 n = v0.cross(v1);
    // The cross length is twice the area, so its square root scales like a length and makes the
    // plane distance relative to triangle size.
    const btScalar size = btSqrt(n.length());
    // For a = (0,0,0), b = (1,0,0), c = (0,1,0): p = (0.25,0.25,0) gives weights (0.5,0.25,0.25)
    // and off 0, while p = (1,1,0) gives (-1,1,1) and off 1.
    off = btMax(btScalar(0), -btMin(w[0], btMin(w[1], w[2]))) + btFabs(n.normalized().dot(v2)) / size;
    return true;
}

template <typename Emit>
void ForEachCorner(VEK_SoftBodyDrawable* d, Emit emit) {
    btSoftBody* sb = d->softBody;
    for (int i = 0; i < sb->m_faces.size(); i++) {
        const btSoftBody::Face& f = sb->m_faces[i];
        // Faces past the end of the table get coordinates (0, 0).
        const VEK_SoftBodyFaceCoords* c = (size_t)i < d->faceCoords.size() ? &d->faceCoords[i] : nullptr;
        for (int k = 2; k >= 0; k--) {
            static const float none[2] = {0, 0};
            emit(f.m_n[k], c ? c->uv[k] : none);
        }
    }
}

void FillArrays(VEK_SoftBodyDrawable* d, std::vector<float>* positions, std::vector<float>* normals,
                std::vector<float>* coords) {
    const size_t corners = (size_t)d->softBody->m_faces.size() * 3;
    if (positions) positions->reserve(corners * 3);
    if (normals) normals->reserve(corners * 3);
    if (coords) coords->reserve(corners * 2);
    // Each output is optional, so the update can refill positions and normals without coordinates.
    ForEachCorner(d, [&](const btSoftBody::Node* n, const float* uv) {
        if (positions) positions->insert(positions->end(), {n->m_x.x(), n->m_x.y(), n->m_x.z()});
        if (normals) normals->insert(normals->end(), {n->m_n.x(), n->m_n.y(), n->m_n.z()});
        if (coords) coords->insert(coords->end(), {uv[0], uv[1]});
    });
}

void DeleteBuffers(VEK_SoftBodyDrawable* d) {
    for (uint32_t* name : {&d->positionBuffer, &d->normalBuffer, &d->texCoordBuffer}) {
        // Name 0 is never passed to GL, and each name is reset so a second call does nothing.
        if (*name) glDeleteBuffers(1, name);
        *name = 0;
    }
    d->buffersCreated = 0;
    d->bufferVertexCount = 0;
}

bool BuffersFitFaces(const VEK_SoftBodyDrawable* d) {
    // Fits only while the buffers hold three vertices per current face; a refine that adds faces
    // breaks this.
    return d->bufferVertexCount == (uint32_t)d->softBody->m_faces.size() * 3;
}

bool HooksApply(VEK_ModelGroup* group) {
    // Always-call wins; otherwise masking must be on and the material's text flags must share a
    // bit with the hook mask.
    if (VEK_MODEL_OPTIONS.alwaysCallDrawHooks) return true;
    return VEK_MODEL_OPTIONS.hookMaskEnabled && group->material &&
           (VEK_MODEL_DRAW_HOOKS.hookMask & group->material->textFlags) != 0;
}

}  // namespace

VEK_SoftBodyDrawable::~VEK_SoftBodyDrawable() { VEK_DestroySoftBodyDrawable(this); }

void VEK_SyncSoftBodyFaceCoords(VEK_SoftBodyDrawable* d) {
    if (!d || !d->softBody) return;
    btSoftBody* sb = d->softBody;
    const int faces = sb->m_faces.size();
    std::vector<VEK_SoftBodyFaceCoords>& old = d->faceCoords;
    // Fast path: same face count and unchanged nodes on every face mean nothing to do.
    bool same = old.size() == (size_t)faces;
    for (int i = 0; same && i < faces; i++) same = SameNodes(sb, sb->m_faces[i], old[i]);
    if (same) return;

    // Old faces by node, to find the face a changed one came from.
    std::unordered_map<int32_t, std::vector<int32_t>> byNode;
    // Old faces indexed by each node they use, so faces sharing a node with a new face are tried
    // as parents.
    for (size_t j = 0; j < old.size(); j++)
        for (int k = 0; k < 3; k++) byNode[old[j].nodes[k]].push_back((int32_t)j);
    const int nodeCount = sb->m_nodes.size();
    // Old node indices outside the current node array are skipped instead of read.
    auto valid = [&](const VEK_SoftBodyFaceCoords& c) {
        for (int k = 0; k < 3; k++)
            if (c.nodes[k] < 0 || c.nodes[k] >= nodeCount) return false;
        return true;
    };

    std::vector<VEK_SoftBodyFaceCoords> out((size_t)faces);
    std::vector<int32_t> candidates;
    for (int i = 0; i < faces; i++) {
        const btSoftBody::Face& f = sb->m_faces[i];
        VEK_SoftBodyFaceCoords& c = out[i];
        for (int k = 0; k < 3; k++) c.nodes[k] = NodeIndex(sb, f.m_n[k]);
        // A face whose nodes are unchanged at the same index keeps its coordinates exactly.
        if ((size_t)i < old.size() && SameNodes(sb, f, old[i])) {
            c = old[i];
            continue;
        }
        // Coordinates stay zero when no parent is found.
        std::memset(c.uv, 0, sizeof(c.uv));
        candidates.clear();
        // The old face at the same index comes first, then every old face sharing a node;
        // duplicates only repeat a test.
        if ((size_t)i < old.size()) candidates.push_back(i);
        for (int k = 0; k < 3; k++) {
            auto it = byNode.find(c.nodes[k]);
            if (it != byNode.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
        }
        // With no shared node at all, every old face is tried.
        if (candidates.empty())
            for (size_t j = 0; j < old.size(); j++) candidates.push_back((int32_t)j);
        // The parent: the old face the new corners lie in best.
        int32_t parent = -1;
        btScalar best = BT_LARGE_FLOAT;
        btScalar bestWeights[3][3] = {};
        // Scored with current node positions: the summed off of the three new corners in the old
        // face; the lowest total wins and ties keep the earlier candidate.
        for (int32_t j : candidates) {
            const VEK_SoftBodyFaceCoords& p = old[j];
            if (!valid(p)) continue;
            const btVector3& a = sb->m_nodes[p.nodes[0]].m_x;
            const btVector3& b = sb->m_nodes[p.nodes[1]].m_x;
            const btVector3& cc = sb->m_nodes[p.nodes[2]].m_x;
            btScalar score = 0, weights[3][3];
            bool ok = true;
            for (int k = 0; k < 3 && ok; k++) {
                btScalar off;
                ok = Barycentric(a, b, cc, f.m_n[k]->m_x, weights[k], off);
                score += off;
            }
            if (ok && score < best) {
                best = score;
                parent = j;
                std::memcpy(bestWeights, weights, sizeof(weights));
            }
        }
        if (parent < 0) continue;
        const VEK_SoftBodyFaceCoords& p = old[parent];
        for (int k = 0; k < 3; k++) {
            // A corner that is one of the parent's nodes copies that node's coordinates; others
            // interpolate, e.g. weights (0.5, 0.25, 0.25) on uvs (0,0), (1,0), (0,1) give (0.25,
            // 0.25).
            int same = -1;
            for (int m = 0; m < 3; m++)
                if (p.nodes[m] == c.nodes[k]) same = m;
            for (int t = 0; t < 2; t++) {
                c.uv[k][t] = same >= 0 ? p.uv[same][t]
                                       : (float)(bestWeights[k][0] * p.uv[0][t] + bestWeights[k][1] * p.uv[1][t] +
                                                 bestWeights[k][2] * p.uv[2][t]);
            }
        }
    }
    // Swapped in only at the end, because old is read for every new face.
    old.swap(out);
}

void VEK_CreateSoftBodyBuffers(VEK_SoftBodyDrawable* d, bool enable) {
    if (!d || !d->softBody) return;
    // Existing buffers are always deleted, so calling again rebuilds them and enable false leaves
    // them gone.
    if (d->buffersCreated) DeleteBuffers(d);
    d->buffersCreated = enable ? 1 : 0;
    if (!enable) return;
    // Synced first so the coordinate buffer matches the current faces.
    VEK_SyncSoftBodyFaceCoords(d);
    std::vector<float> positions, normals, coords;
    FillArrays(d, &positions, &normals, &coords);
    struct {
        uint32_t* name;
        const std::vector<float>* data;
    } buffers[] = {{&d->positionBuffer, &positions}, {&d->normalBuffer, &normals}, {&d->texCoordBuffer, &coords}};
    for (auto& b : buffers) {
        glGenBuffers(1, b.name);
        glBindBuffer(GL_ARRAY_BUFFER, *b.name);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(b.data->size() * sizeof(float)), b.data->data(), GL_STREAM_DRAW);
    }
    // Recorded so BuffersFitFaces can tell when the face count has changed.
    d->bufferVertexCount = (uint32_t)(positions.size() / 3);
}

void VEK_UpdateSoftBodyBuffers(VEK_SoftBodyDrawable* d) {
    if (!d || !d->softBody || !d->buffersCreated) return;
    // A new face count needs new buffer sizes and coordinates, so the full rebuild runs instead.
    if (!BuffersFitFaces(d)) {
        VEK_CreateSoftBodyBuffers(d, true);
        return;
    }
    std::vector<float> positions, normals;
    // Coordinates are not rewritten; they change only with the faces, which the check above
    // covers.
    FillArrays(d, &positions, &normals, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, d->positionBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)(positions.size() * sizeof(float)), positions.data());
    glBindBuffer(GL_ARRAY_BUFFER, d->normalBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)(normals.size() * sizeof(float)), normals.data());
}

void VEK_ReleaseSoftBodyBuffers(VEK_SoftBodyDrawable* d) {
    if (!d || !d->buffersCreated) return;
    DeleteBuffers(d);
}

void VEK_DrawSoftBody(VEK_SoftBodyDrawable* d) {
    if (!d || !d->softBody) return;
    // The prior blend and lighting states go to the material and environment pass.
    const bool blendWasOn = glIsEnabled(GL_BLEND) == GL_TRUE;
    const bool lightingWasOn = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    VEK_ModelGroup* group = d->model ? VEK_GetGroup(d->model, 0) : nullptr;
    const int32_t material = group ? group->materialIndex : -1;
    // If the material cannot be applied, nothing is drawn and no hook runs.
    if (d->model && !VEK_ApplyMaterial(d->model, material, blendWasOn, lightingWasOn)) return;
    const bool hooks = group && HooksApply(group);
    if (hooks) VEK_CallPreDrawHook(d->model, group);
    VEK_SyncSoftBodyFaceCoords(d);
    btSoftBody* sb = d->softBody;
    // Rebuilt before drawing so glDrawArrays never reads past buffers made for fewer faces.
    if (d->buffersCreated && !BuffersFitFaces(d)) VEK_CreateSoftBodyBuffers(d, true);
    if (!d->buffersCreated) {
        glBegin(GL_TRIANGLES);
        ForEachCorner(d, [](const btSoftBody::Node* n, const float* uv) {
            glTexCoord2fv(uv);
            const float normal[3] = {n->m_n.x(), n->m_n.y(), n->m_n.z()};
            const float position[3] = {n->m_x.x(), n->m_x.y(), n->m_x.z()};
            glNormal3fv(normal);
            glVertex3fv(position);
        });
        glEnd();
    } else {
        // Each pointer call uses the buffer bound at that moment, hence a bind before each of the
        // three.
        glEnableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, d->positionBuffer);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glEnableClientState(GL_NORMAL_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, d->normalBuffer);
        glNormalPointer(GL_FLOAT, 0, nullptr);
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, d->texCoordBuffer);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        glDrawArrays(GL_TRIANGLES, 0, 3 * sb->m_faces.size());
    }
    if (hooks) VEK_CallPostDrawHook(d->model, group);
    // Runs after the post hook, and only when group 0 has a material.
    if (group && group->material) VEK_ApplyEnvironmentPass(d->model, group->material, blendWasOn);
}

void VEK_DrawSoftBodyWireframe(VEK_SoftBodyDrawable* d) {
    if (!d || !d->softBody || d->softBody->m_faces.size() == 0) return;
    btSoftBody* sb = d->softBody;
    for (int i = 0; i < sb->m_faces.size(); i++) {
        // One closed outline per face, so a shared edge is drawn once for each face that has it.
        glBegin(GL_LINE_LOOP);
        for (int k = 2; k >= 0; k--) {
            const btVector3& x = sb->m_faces[i].m_n[k]->m_x;
            glVertex3f(x.x(), x.y(), x.z());
        }
        glEnd();
    }
}

void VEK_UpdateSoftBodyBounds(VEK_SoftBodyDrawable* d) {
    if (!d || !d->softBody) return;
    btVector3 lo, hi;
    d->softBody->getAabb(lo, hi);
    // Bounds (-1, 0, -3) to (3, 2, 1) give half extents (2, 1, 2), centre (1, 1, -1) and radius 2;
    // Y is never compared.
    const btVector3 half = (hi - lo) * btScalar(0.5);
    const btVector3 centre = lo + half;
    d->matrix[12] = centre.x();
    d->matrix[13] = centre.y();
    d->matrix[14] = centre.z();
    d->radius = half.x();
    if (half.z() > d->radius) d->radius = half.z();
}

void VEK_ScaleSoftBody(VEK_SoftBodyDrawable* d, float x, float y, float z) {
    if (!d || !d->softBody) return;
    d->softBody->scale(btVector3(x, y, z));
}

void VEK_DetachSoftBody(VEK_SoftBodyDrawable* d, btRigidBody* body) {
    if (!d || !d->softBody) return;
    btAlignedObjectArray<btSoftBody::Anchor>& anchors = d->softBody->m_anchors;
    // Backwards, because removal moves the last anchor into slot i, which has already been
    // checked; anchor order is not kept.
    for (int i = anchors.size() - 1; i >= 0; i--) {
        if (anchors[i].m_body != body) continue;
        // The node is marked unattached before its anchor is dropped.
        anchors[i].m_node->m_battach = 0;
        anchors[i] = anchors[anchors.size() - 1];
        anchors.pop_back();
    }
}

btSoftBody* VEK_GetDrawableSoftBody(const VEK_SoftBodyDrawable* d) { return d ? d->softBody : nullptr; }
VEK_Ms3d_model* VEK_GetDrawableModel(const VEK_SoftBodyDrawable* d) { return d ? d->model : nullptr; }
float VEK_GetDrawableRadius(const VEK_SoftBodyDrawable* d) { return d ? d->radius : 0; }

VEK_Matrix VEK_GetDrawableMatrix(const VEK_SoftBodyDrawable* d) {
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    VEK_Matrix m;
    // A null drawable yields the identity.
    std::memcpy(m.m, d ? d->matrix : identity, sizeof(m.m));
    return m;
}
