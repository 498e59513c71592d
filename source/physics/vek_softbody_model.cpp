// Soft bodies from models: the soft-body drawable's constructor and
// destructor, and Bullet's refine with the texture coordinates kept.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "vek_model.h"
#include "vek_physics.h"
#include "vek_softbody.h"

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Bending links between every two nodes two links apart, as Bullet's
// generateBendingConstraints(2) makes them (same pairs, same order), from
// neighbour lists: Bullet's own keeps an n x n table (400 MB for 10,000 nodes).
int AppendBendingLinks(btSoftBody* sb, btSoftBody::Material* material) {
    const int n = sb->m_nodes.size();
    std::vector<std::vector<int>> neighbours((size_t)n);
    const btSoftBody::Node* first = &sb->m_nodes[0];
    for (int i = 0; i < sb->m_links.size(); i++) {
        const int a = (int)(sb->m_links[i].m_n[0] - first), b = (int)(sb->m_links[i].m_n[1] - first);
        if (a == b) continue;
        neighbours[a].push_back(b);
        neighbours[b].push_back(a);
    }
    for (std::vector<int>& list : neighbours) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    int made = 0;
    std::vector<int> far;
    for (int j = 0; j < n; j++) {
        far.clear();
        for (int k : neighbours[j])
            for (int i : neighbours[k])
                if (i > j && !std::binary_search(neighbours[j].begin(), neighbours[j].end(), i)) far.push_back(i);
        std::sort(far.begin(), far.end());
        far.erase(std::unique(far.begin(), far.end()), far.end());
        for (int i : far) {
            sb->appendLink(i, j, material);
            sb->m_links[sb->m_links.size() - 1].m_bbending = 1;
            made++;
        }
    }
    return made;
}

}  // namespace

void VEK_CreateSoftBodyDrawable(VEK_SoftBodyDrawable* d, btSoftRigidDynamicsWorld* world,
                                btSoftBodyWorldInfo* worldInfo, VEK_Ms3d_model* model, float mass,
                                VEK_Matrix placement, bool randomize, btVector3 scale) {
    if (!d) return;
    // A record that already holds a soft body lets it go first.
    VEK_DestroySoftBodyDrawable(d);
    d->world = world;
    d->model = nullptr;
    std::memcpy(d->matrix, kIdentity, sizeof(kIdentity));
    if (!model || !worldInfo) return;
    const uint32_t triangles = VEK_GetTriangleCount(model);
    const uint32_t vertices = VEK_GetVertexCount(model);
    if (triangles == 0 || vertices == 0) return;

    std::vector<uint32_t> indices((size_t)triangles * 3);
    uint32_t largest = 0;
    for (uint32_t t = 0; t < triangles; t++)
        for (int k = 0; k < 3; k++) {
            indices[t * 3 + k] = VEK_GetTriangleVertexIndex(model, t, k);
            largest = std::max(largest, indices[t * 3 + k]);
        }
    // A triangle naming a vertex the model does not have makes no soft body.
    if (largest >= vertices) return;
    const int nodes = (int)largest + 1;
    std::vector<btVector3> positions((size_t)nodes);
    for (int i = 0; i < nodes; i++) {
        float p[3];
        VEK_GetVertexPosition(model, (uint32_t)i, p);
        positions[i].setValue(p[0], p[1], p[2]);
    }

    btSoftBody* sb = new btSoftBody(worldInfo, nodes, positions.data(), nullptr);
    d->softBody = sb;
    d->model = model;
    VEK_BodyUserRecord* record = new VEK_BodyUserRecord();
    record->kind = VEK_BODY_KIND_SOFT_BODY;
    record->drawClass = 0;
    record->group = (uint32_t)VEK_BODY_GROUP;
    record->mask = (uint32_t)VEK_BODY_MASK;
    record->owner = d;
    record->model = model;
    sb->setUserPointer(record);

    // Edges shared by two triangles get one link: the pairs seen so far, in a
    // hash set (a table of every node pair would take n x n bytes).
    std::unordered_set<uint64_t> linked;
    linked.reserve((size_t)triangles * 2);
    auto link = [&](uint32_t a, uint32_t b) {
        if (a == b) return;
        const uint64_t key = ((uint64_t)std::min(a, b) << 32) | std::max(a, b);
        if (linked.insert(key).second) sb->appendLink((int)a, (int)b);
    };
    d->faceCoords.reserve(triangles);
    for (uint32_t t = 0; t < triangles; t++) {
        const uint32_t i0 = indices[t * 3], i1 = indices[t * 3 + 1], i2 = indices[t * 3 + 2];
        link(i2, i0);
        link(i0, i1);
        link(i1, i2);
        // A triangle with a repeated corner has no area and no normal.
        if (i0 == i1 || i1 == i2 || i2 == i0) continue;
        sb->appendFace((int)i0, (int)i1, (int)i2);
        const VEK_ModelTriangle* tri = VEK_GetTriangle(model, t);
        VEK_SoftBodyFaceCoords c;
        c.nodes[0] = (int32_t)i0;
        c.nodes[1] = (int32_t)i1;
        c.nodes[2] = (int32_t)i2;
        for (int k = 0; k < 3; k++) {
            c.uv[k][0] = tri->s[k];
            c.uv[k][1] = tri->t[k];
        }
        d->faceCoords.push_back(c);
    }

    btSoftBody::Material* material = sb->appendMaterial();
    material->m_kLST = 0.5f;
    material->m_flags -= btSoftBody::fMaterial::DebugDraw;
    AppendBendingLinks(sb, material);
    sb->m_cfg.piterations = 2;
    sb->m_cfg.kDF = 0.5f;
    sb->m_cfg.collisions |= btSoftBody::fCollision::VF_SS;
    if (randomize) sb->randomizeConstraints();
    if (scale.x() != 1 || scale.y() != 1 || scale.z() != 1) sb->scale(scale);
    btTransform transform;
    transform.getBasis().setValue(placement.m[0], placement.m[4], placement.m[8], placement.m[1], placement.m[5],
                                  placement.m[9], placement.m[2], placement.m[6], placement.m[10]);
    transform.setOrigin(btVector3(placement.m[12], placement.m[13], placement.m[14]));
    sb->transform(transform);
    sb->setTotalMass(mass, true);
    if (world) world->addSoftBody(sb, 1, -1);
    VEK_UpdateSoftBodyBounds(d);
}

void VEK_DestroySoftBodyDrawable(VEK_SoftBodyDrawable* d) {
    if (!d) return;
    if (btSoftBody* sb = d->softBody) {
        delete (VEK_BodyUserRecord*)sb->getUserPointer();
        sb->setUserPointer(nullptr);
        if (d->world) d->world->removeSoftBody(sb);
        delete sb;
        d->softBody = nullptr;
    }
    VEK_ReleaseSoftBodyBuffers(d);
    d->faceCoords.clear();
}

VEK_SoftBodyDrawable* VEK_GetSoftBodyDrawable(const btSoftBody* softBody) {
    if (!softBody) return nullptr;
    const VEK_BodyUserRecord* record = (const VEK_BodyUserRecord*)softBody->getUserPointer();
    if (!record || record->kind != VEK_BODY_KIND_SOFT_BODY) return nullptr;
    VEK_SoftBodyDrawable* d = (VEK_SoftBodyDrawable*)record->owner;
    return d && d->softBody == softBody ? d : nullptr;
}

void VEK_RefineSoftBody(btSoftBody* softBody, btSoftBody::ImplicitFn* function, btScalar accuracy, bool cut) {
    if (!softBody || !function) return;
    VEK_SoftBodyDrawable* d = VEK_GetSoftBodyDrawable(softBody);
    // Coordinates in line with the faces before, so that changed faces can
    // be traced to the face they came from, with the nodes not yet moved.
    if (d) VEK_SyncSoftBodyFaceCoords(d);
    softBody->refine(function, accuracy, cut);
    // Bullet's soft-soft vertex-face collision does not come back from a step
    // over the coincident node pairs a cut leaves: it is switched off.
    if (cut) softBody->m_cfg.collisions &= ~btSoftBody::fCollision::VF_SS;
    if (d) VEK_SyncSoftBodyFaceCoords(d);
}
