// Collision shapes from models.
#include "vek_physics.h"
#include "vek_model.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Chooses capsule sizing. For size (2,4,6), the whole model gets radius 3 and height 2 (half the
// widest of x and z, half of y), while a part gets radius 6 and height 4. Bullet's capsule height
// leaves out the two caps.
enum CapsuleRule { kWholeModelCapsule, kPartCapsule };

// An axis-aligned box; BoxOf fills it from at least one point.
struct Bounds {
    btVector3 min, max;
};

// A corner's position: skinned at the current pose when transformed meshes
// are switched on and the model animates, else the rest position.
void CornerPosition(const VEK_Ms3d_model* m, uint32_t vertex, float out[3]) {
    // A missing vertex array or an out-of-range vertex yields the origin instead of a read past
    // the array.
    out[0] = out[1] = out[2] = 0.0f;
    if (!m->vertices || vertex >= m->vertexCount) return;
    // Skinning applies only when the macro is on and hasAnimation is exactly 1; weightedSkinning
    // picks the weighted variant.
    if (VEK_USE_TRANSFORMED_MESHES && m->hasAnimation == 1) {
        if (m->weightedSkinning)
            VEK_SkinVertexPositionWeighted(m, &m->vertices[vertex], out);
        else
            VEK_SkinVertexPosition(m, &m->vertices[vertex], out);
    } else {
        VEK_GetVertexPosition(m, vertex, out);
    }
}

// The corners of one group, triangle by triangle, corners 0, 1, 2.
void GroupCorners(const VEK_Ms3d_model* m, int32_t group, std::vector<btVector3>& out) {
    const uint32_t n = VEK_GetGroupTriangleCount(m, group);
    for (uint32_t k = 0; k < n; k++) {
        const uint32_t t = VEK_GetGroupTriangleIndex(m, group, k);
        if (t >= m->triangleCount) continue;  // never read past the triangle array
        for (int c = 0; c < 3; c++) {
            float p[3];
            // Each triangle adds exactly three entries, so out grows in multiples of 3 and MeshOf
            // can read triples as triangles.
            CornerPosition(m, VEK_GetTriangleVertexIndex(m, t, c), p);
            out.push_back(btVector3(p[0], p[1], p[2]));
        }
    }
}

// A model without a groups array has no "#cf" flags, so every group counts.
bool GroupIsCollisionFree(const VEK_Ms3d_model* m, int32_t group) {
    return m->groups && (m->groups[group].commentFlags & VEK_GROUP_CF) != 0;
}

// Precondition: points is not empty, because points[0] seeds the box. Every caller checks for
// empty input first.
Bounds BoxOf(const std::vector<btVector3>& points) {
    Bounds b{points[0], points[0]};
    for (const btVector3& p : points) {
        b.min.setMin(p);
        b.max.setMax(p);
    }
    return b;
}

btCollisionShape* PrimitiveFromSizes(int32_t tag, const btVector3& size, CapsuleRule rule) {
    const float largest = std::max(size.x(), std::max(size.y(), size.z()));
    const float widest = std::max(size.x(), size.z());
    // For size (2,4,6): the box has half extents (1,2,3), the sphere radius 3 (half the largest
    // side), the cone radius 3 and height 4, and the cylinder half extents (1,2,3). Any other tag
    // returns null for the caller's fallback.
    switch (tag) {
    case VEK_SHAPE_BOX: return new btBoxShape(size * 0.5f);
    case VEK_SHAPE_SPHERE: return new btSphereShape(largest * 0.5f);
    case VEK_SHAPE_CAPSULE:
        return rule == kWholeModelCapsule ? new btCapsuleShape(widest * 0.5f, size.y() * 0.5f)
                                          : new btCapsuleShape(widest, size.y());
    case VEK_SHAPE_CONE: return new btConeShape(widest * 0.5f, size.y());
    case VEK_SHAPE_CYLINDER: return new btCylinderShape(size * 0.5f);
    default: return nullptr;
    }
}

// A tag the builder makes nothing for: a box of the same bounds, never null.
btCollisionShape* FallbackBox(const char* builder, int32_t tag, const btVector3& size) {
    printf("collision shape %d has no %s builder: box from the bounds\n", (int)tag, builder);
    return new btBoxShape(size * 0.5f);
}

btTriangleMesh* MeshOf(const std::vector<btVector3>& corners, VEK_ChildShapeList& children) {
    // The two flags ask Bullet for 32-bit indices and four-component vertices.
    btTriangleMesh* mesh = new btTriangleMesh(true, true);
    // Consecutive triples become triangles, and up to two leftover corners are dropped. The last
    // argument, false, keeps duplicate vertices unmerged.
    for (size_t i = 0; i + 2 < corners.size(); i += 3) mesh->addTriangle(corners[i], corners[i + 1], corners[i + 2], false);
    // The shapes built on the mesh refer to it without owning it, so it goes into children, which
    // must outlive them.
    children.push_back(mesh);
    return mesh;
}

// The hull of a mesh through Bullet's hull simplification. Points are added
// without recomputing the bounds each time; the bounds are computed once.
btConvexHullShape* HullOf(btTriangleMesh* mesh) {
    // The temporary convex shape only feeds btShapeHull and dies on return. The new hull shape
    // holds its own points, and the mesh itself stays in children.
    btConvexTriangleMeshShape temp(mesh, true);
    btShapeHull hull(&temp);
    hull.buildHull(temp.getMargin());
    btConvexHullShape* shape = new btConvexHullShape();
    for (int i = 0; i < hull.numVertices(); i++) shape->addPoint(hull.getVertexPointer()[i], false);
    shape->recalcLocalAabb();
    return shape;
}

btCollisionShape* MeshShape(int32_t tag, const std::vector<btVector3>& corners, VEK_ChildShapeList& children) {
    btTriangleMesh* mesh = MeshOf(corners, children);
    // The triangle tag gives a BVH (concave) shape, the convex tag a convex shape over all
    // triangles, and any other tag the reduced hull.
    switch (tag) {
    case VEK_SHAPE_TRIANGLE: return new btBvhTriangleMeshShape(mesh, true, true);
    case VEK_SHAPE_CONVEX: return new btConvexTriangleMeshShape(mesh, true);
    default: return HullOf(mesh);
    }
}

// Tags 6-9 over the selected groups (model order, "#cf" groups left out).
btCollisionShape* GroupsShape(VEK_Ms3d_model* m, const std::vector<bool>& selected, int32_t tag,
                              VEK_ChildShapeList& children, const char* builder) {
    // Builds one hull per group. Each hull is added with an identity transform because the corners
    // are already in model coordinates.
    if (tag == VEK_SHAPE_COMPOUND) {
        btCompoundShape* compound = new btCompoundShape(true);
        btTransform identity;
        identity.setIdentity();
        for (int32_t g = 0; g < (int32_t)m->groupCount; g++) {
            if (!selected[(size_t)g] || GroupIsCollisionFree(m, g)) continue;
            std::vector<btVector3> corners;
            GroupCorners(m, g, corners);
            // A group without triangles has no hull to add.
            if (corners.empty()) continue;
            compound->addChildShape(identity, HullOf(MeshOf(corners, children)));
        }
        if (compound->getNumChildShapes() == 0) {
            // An empty compound has inverted bounds that the broadphase cannot take.
            delete compound;
            printf("collision shape %d of %s: no triangles\n", (int)tag, builder);
            return nullptr;
        }
        return compound;
    }
    // Every other tag merges the corners of all selected groups into one mesh.
    std::vector<btVector3> corners;
    for (int32_t g = 0; g < (int32_t)m->groupCount; g++)
        if (selected[(size_t)g] && !GroupIsCollisionFree(m, g)) GroupCorners(m, g, corners);
    if (corners.empty()) {
        printf("collision shape %d of %s: no triangles\n", (int)tag, builder);
        return nullptr;
    }
    return MeshShape(tag, corners, children);
}

// The single-group, named-group and joint builders share this step.
btCollisionShape* PartShape(int32_t tag, std::vector<btVector3>& points, const Bounds& box,
                            VEK_ChildShapeList& children, const char* builder) {
    const btVector3 size = box.max - box.min;
    if (tag == VEK_SHAPE_TRIANGLE || tag == VEK_SHAPE_CONVEXHULL) {
        if (points.size() < 3) {
            printf("collision shape %d of %s: no triangles\n", (int)tag, builder);
            return nullptr;
        }
        return MeshShape(tag, points, children);
    }
    // Primitive tags read their sizes from box, not from points. The joint builder's 0.3 scaling
    // therefore does not reach them.
    btCollisionShape* s = PrimitiveFromSizes(tag, size, kPartCapsule);
    return s ? s : FallbackBox(builder, tag, size);
}

}  // namespace

btCollisionShape* VEK_CreateCollisionShape(VEK_Ms3d_model* m, int32_t tag, const btTransform&,
                                           VEK_ChildShapeList& children) {
    if (!m) return nullptr;
    const btVector3 size(m->boundMax[0] - m->boundMin[0], m->boundMax[1] - m->boundMin[1],
                         m->boundMax[2] - m->boundMin[2]);
    // Tags from VEK_SHAPE_TRIANGLE to VEK_SHAPE_COMPOUND read triangles. If no group has any, the
    // model's bounds give a box instead of null.
    if (tag >= VEK_SHAPE_TRIANGLE && tag <= VEK_SHAPE_COMPOUND) {
        std::vector<bool> all(m->groupCount, true);
        btCollisionShape* s = GroupsShape(m, all, tag, children, "model");
        return s ? s : FallbackBox("model mesh", tag, size);
    }
    // The transform argument is unnamed and never read.
    btCollisionShape* s = PrimitiveFromSizes(tag, size, kWholeModelCapsule);
    return s ? s : FallbackBox("model", tag, size);
}

btCollisionShape* VEK_CreateCollisionShapeFromGroups(VEK_Ms3d_model* m, const int32_t* indices, int32_t count,
                                                     int32_t tag, const btTransform&, VEK_ChildShapeList& children) {
    if (!m) return nullptr;
    // Keeps one bool per group, so a duplicate selects its group once. Negative or too-large
    // indices are skipped, and a null list selects nothing.
    std::vector<bool> selected(m->groupCount, false);
    for (int32_t i = 0; indices && i < count; i++)
        if (indices[i] >= 0 && indices[i] < (int32_t)m->groupCount) selected[(size_t)indices[i]] = true;
    // For these tags, no selected triangles means null, with no box fallback.
    if (tag >= VEK_SHAPE_TRIANGLE && tag <= VEK_SHAPE_COMPOUND)
        return GroupsShape(m, selected, tag, children, "group list");
    // No primitive builder here: a box of the listed groups' corners.
    std::vector<btVector3> corners;
    for (int32_t g = 0; g < (int32_t)m->groupCount; g++)
        if (selected[(size_t)g] && !GroupIsCollisionFree(m, g)) GroupCorners(m, g, corners);
    if (corners.empty()) {
        printf("collision shape %d of group list: no triangles\n", (int)tag);
        return nullptr;
    }
    // Every other tag becomes a box of the listed groups' corner bounds through FallbackBox, which
    // also logs.
    const Bounds box = BoxOf(corners);
    return FallbackBox("group list", tag, box.max - box.min);
}

btCollisionShape* VEK_CreateCollisionShapeFromGroup(VEK_Ms3d_model* m, uint16_t group, int32_t tag,
                                                    VEK_ChildShapeList& children) {
    if (!m || group >= m->groupCount) {
        printf("collision shape %d: no group %d\n", (int)tag, (int)group);
        return nullptr;
    }
    // The "#cf" flag is not consulted here. The group is taken by index alone and stays in model
    // coordinates, not centred.
    std::vector<btVector3> corners;
    GroupCorners(m, group, corners);
    if (corners.empty()) {
        printf("collision shape %d: group %d has no triangles\n", (int)tag, (int)group);
        return nullptr;
    }
    return PartShape(tag, corners, BoxOf(corners), children, "group");
}

btCollisionShape* VEK_CreateGroupCollisionShape(VEK_Ms3d_model* m, const char* name, int32_t tag, float centre[4],
                                                VEK_ChildShapeList& children) {
    const int32_t group = m && name ? VEK_FindGroup(m, name) : -1;
    if (group < 0) {
        printf("collision shape %d: no group %s\n", (int)tag, name ? name : "(null)");
        return nullptr;
    }
    std::vector<btVector3> corners;
    GroupCorners(m, group, corners);
    if (corners.empty()) {
        printf("collision shape %d: group %s has no triangles\n", (int)tag, name);
        return nullptr;
    }
    // The centre is the box midpoint: min (0,0,0) and max (2,4,2) give (1,2,1). The corners are
    // moved so the shape's origin sits there, and the caller places the shape at centreOut.
    const Bounds box = BoxOf(corners);
    const btVector3 c = box.min + (box.max - box.min) * 0.5f;
    centre[0] = c.x();
    centre[1] = c.y();
    centre[2] = c.z();
    centre[3] = 1.0f;
    for (btVector3& p : corners) p -= c;
    // The unshifted box is passed on; PartShape reads only its size, which the shift does not
    // change.
    return PartShape(tag, corners, box, children, "named group");
}

btCollisionShape* VEK_CreateJointCollisionShape(VEK_Ms3d_model* m, const char* jointName, int8_t threshold,
                                                int32_t tag, float centre[4], VEK_ChildShapeList& children) {
    const int32_t count = m && jointName ? VEK_CountJointVertices(m, jointName, threshold) : 0;
    if (count <= 0) {
        printf("collision shape %d: joint %s has no vertices\n", (int)tag, jointName ? jointName : "(null)");
        return nullptr;
    }
    // Uses flat storage of count × 3 floats plus one row pointer per vertex, the layout
    // VEK_GetJointVertices writes into.
    std::vector<float> storage((size_t)count * 3);
    std::vector<float*> rows((size_t)count);
    for (int32_t i = 0; i < count; i++) rows[(size_t)i] = &storage[(size_t)i * 3];
    VEK_GetJointVertices(m, jointName, threshold, rows.data());
    std::vector<btVector3> points;
    for (int32_t i = 0; i < count; i++) points.push_back(btVector3(rows[(size_t)i][0], rows[(size_t)i][1], rows[(size_t)i][2]));
    const Bounds box = BoxOf(points);
    const btVector3 c = box.min + (box.max - box.min) * 0.5f;
    centre[0] = c.x();
    centre[1] = c.y();
    centre[2] = c.z();
    centre[3] = 1.0f;
    // Points are centred and then shrunk. (3,2,1) with centre (1,2,1) becomes (2,0,0), then
    // (0.6,0,0).
    for (btVector3& p : points) p = (p - c) * 0.3f;
    // Consecutive triples make the triangles; a last incomplete one is dropped.
    points.resize(points.size() / 3 * 3);
    // Seven vertices keep six points, two triangles. Two vertices keep none, and PartShape then
    // returns null for the mesh tags.
    return PartShape(tag, points, box, children, "joint");
}
