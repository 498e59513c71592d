/*
 * Splits an oriented box into convex Voronoi cells, one per site, and turns each non-empty cell
 * into a rigid body kept in a shared shard list. Each cell starts as the box's six faces written
 * relative to its site. It is then cut by bisector planes to the other sites, nearest first, and
 * its corners come from intersecting plane triples. A convex hull of those corners gives the
 * shape, its volume gives the mass and its centroid gives the body origin. The list can then be
 * read by index or released per world.
 */
#include "vek_shatter.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <vector>

#include "vek_physic_object.h"

// Written before each sort, because the sort's comparator reads this global instead of taking the
// site as an argument.
btVector3 VEK_VORONOI_POINT(0, 0, 0);

namespace {

// Each shard is a physic object, so it owns its body, motion state and
// shape, and a world torn down with shards in it leaves them empty (safe to
// delete afterwards).
std::vector<VEK_PhysicObject*>& Shards() {
    // Function-local static, built on first use and shared by shatter, count, lookup and release.
    static std::vector<VEK_PhysicObject*> shards;
    return shards;
}

// Packs a plane as (normal, w = offset); p is on the inner side when normal.dot(p) + offset <= 0.
btVector3 Plane(const btVector3& normal, btScalar offset) {
    btVector3 p(normal.x(), normal.y(), normal.z());
    p.setW(offset);
    return p;
}

// Slack so corners lying on a plane up to rounding still count as inside.
const btScalar kInside = btScalar(0.000001);
// Cut-off for squared cross lengths and the triple product: plane triples nearer to parallel than
// this give no corner.
const btScalar kParallel = btScalar(0.0001);

// Rejects v at the first plane that puts it more than kInside outside; with no planes every point
// passes.
bool InsideAll(const btAlignedObjectArray<btVector3>& planes, const btVector3& v) {
    for (int i = 0; i < planes.size(); i++)
        if (planes[i].dot(v) + planes[i].w() > kInside) return false;
    return true;
}

}  // namespace

bool VEK_IsNearerToVoronoiPoint(const btVector3& a, const btVector3& b) {
    return (a - VEK_VORONOI_POINT).length2() < (b - VEK_VORONOI_POINT).length2();
}

void VEK_GetVerticesInsidePlanes(const btAlignedObjectArray<btVector3>& planes,
                                 btAlignedObjectArray<btVector3>& vertices, std::set<int>& planeIndices) {
    vertices.resize(0);
    planeIndices.clear();
    const int n = planes.size();
    for (int i = 0; i < n; i++) {
        const btVector3& n1 = planes[i];
        for (int j = i + 1; j < n; j++) {
            const btVector3& n2 = planes[j];
            const btVector3 n1n2 = n1.cross(n2);
            if (n1n2.length2() <= kParallel) continue;
            for (int k = j + 1; k < n; k++) {
                const btVector3& n3 = planes[k];
                const btVector3 n2n3 = n2.cross(n3);
                const btVector3 n3n1 = n3.cross(n1);
                if (n2n3.length2() <= kParallel || n3n1.length2() <= kParallel) continue;
                // q is n1.(n2 x n3); near zero means the three normals are nearly coplanar and the
                // planes meet in a line or not at all.
                const btScalar q = n1.dot(n2n3);
                if (btFabs(q) <= kParallel) continue;
                // Solves n.x + w = 0 for all three planes: x = -(w1 (n2 x n3) + w2 (n3 x n1) + w3
                // (n1 x n2)) / q. For the planes x = 1, y = 2, z = 3 (axis normals, w = -1, -2,
                // -3), q = 1 and x = (1, 2, 3).
                btVector3 v = (n2n3 * n1.w() + n3n1 * n2.w() + n1n2 * n3.w()) * (btScalar(-1) / q);
                v.setW(0);
                if (!InsideAll(planes, v)) continue;
                // A corner where more than three planes meet is pushed once for each triple
                // meeting there.
                vertices.push_back(v);
                // Only planes that make a corner are recorded; the caller drops the rest before
                // the next cut.
                planeIndices.insert(i);
                planeIndices.insert(j);
                planeIndices.insert(k);
            }
        }
    }
}

// Hoare-style partition around the middle element; equal distances stop both scans, so neither
// scan runs past the pivot's value.
void VEK_SortPointsByDistance(btAlignedObjectArray<btVector3>& points, int low, int high) {
    while (low < high) {
        const btVector3 pivot = points[low + (high - low) / 2];
        int i = low, j = high;
        while (i <= j) {
            while (VEK_IsNearerToVoronoiPoint(points[i], pivot)) i++;
            while (VEK_IsNearerToVoronoiPoint(pivot, points[j])) j--;
            if (i <= j) {
                points.swap(i, j);
                i++;
                j--;
            }
        }
        // Recurse into the smaller side, loop on the larger: bounded depth.
        if (j - low < high - i) {
            VEK_SortPointsByDistance(points, low, j);
            low = i;
        } else {
            VEK_SortPointsByDistance(points, i, high);
            high = j;
        }
    }
}

int32_t VEK_VoronoiShatter(btDynamicsWorld* world, const btAlignedObjectArray<btVector3>& points,
                           const btVector3& boxMin, const btVector3& boxMax, const btQuaternion& boxRotation,
                           const btVector3& boxTranslation, float density) {
    if (!world) return 0;
    const btVector3 axisX = quatRotate(boxRotation, btVector3(1, 0, 0));
    const btVector3 axisY = quatRotate(boxRotation, btVector3(0, 1, 0));
    const btVector3 axisZ = quatRotate(boxRotation, btVector3(0, 0, 1));
    const btQuaternion inverse = boxRotation.inverse();
    btConvexHullComputer hull;
    btAlignedObjectArray<btVector3> sorted;
    // Copy re-sorted for every site, so points keeps its order for the site loop.
    sorted.copyFromArray(points);
    btAlignedObjectArray<btVector3> planes;
    btAlignedObjectArray<btVector3> vertices;
    std::set<int> used;
    int32_t made = 0;

    for (int s = 0; s < points.size(); s++) {
        const btVector3 site = points[s];
        VEK_VORONOI_POINT = site;
        // Site in the box's own frame, so its distances to boxMin and boxMax give the face
        // offsets.
        const btVector3 p = quatRotate(inverse, site - boxTranslation);
        const btVector3 rbb = p - boxMax;
        const btVector3 nrbb = boxMin - p;
        planes.resize(0);
        // Box faces relative to the site: axisX.v + (p.x - boxMax.x) <= 0 keeps v inside the +x
        // face, and the negated axes do the same against boxMin.
        planes.push_back(Plane(axisX, rbb.x()));
        planes.push_back(Plane(axisY, rbb.y()));
        planes.push_back(Plane(axisZ, rbb.z()));
        planes.push_back(Plane(-axisX, nrbb.x()));
        planes.push_back(Plane(-axisY, nrbb.y()));
        planes.push_back(Plane(-axisZ, nrbb.z()));
        // A site farther than twice the cell's reach has a bisector that cannot cut the cell.
        btScalar maxDistance = btMax(rbb.length(), nrbb.length()) * 2;
        // Nearest first, so sorted[0] is the site itself (sites are distinct) and the cuts start
        // at 1.
        VEK_SortPointsByDistance(sorted, 0, sorted.size() - 1);
        vertices.resize(0);
        used.clear();

        for (int j = 1; j < sorted.size(); j++) {
            const btVector3 n = sorted[j] - site;
            const btScalar length = n.length();
            // Every later site is farther still, so the first one out of range ends the cuts.
            if (length > maxDistance) break;
            // Planes that made no corner last time are dropped; on the first pass used is empty
            // and all six box planes stay.
            if (!used.empty() && (int)used.size() < planes.size()) {
                btAlignedObjectArray<btVector3> kept;
                for (int index : used) kept.push_back(planes[index]);
                planes = kept;
            }
            // Bisector with the site at the origin: points whose projection on the unit direction
            // is at most length/2 are nearer the site.
            planes.push_back(Plane(n / length, -length / 2));
            VEK_GetVerticesInsidePlanes(planes, vertices, used);
            // No corner left means the cell is empty and this site gives no shard.
            if (vertices.size() == 0) break;
            maxDistance = 0;
            // Reach becomes twice the farthest corner; if that corner is 1.5 from the site, sites
            // beyond 3 end the loop.
            for (int v = 0; v < vertices.size(); v++) maxDistance = btMax(maxDistance, vertices[v].length());
            maxDistance *= 2;
        }
        if (vertices.size() == 0) continue;

        hull.compute(&vertices[0].getX(), sizeof(btVector3), vertices.size(), 0, 0);
        btScalar volume = 0;
        btVector3 centre(0, 0, 0);
        // Sums a.(b x c) over fanned triangles, which is six times each origin tetrahedron's
        // signed volume; the centroid (a + b + c) / 4 is weighted the same way.
        for (int f = 0; f < hull.faces.size(); f++) {
            // Fan each face from its first corner.
            const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
            const btVector3& a = hull.vertices[first->getSourceVertex()];
            const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
            int b = edge->getSourceVertex();
            edge = edge->getNextEdgeOfFace();
            // guard caps the walk at the edge count if a face loop does not return to first.
            for (int guard = 0; edge != first && guard < hull.edges.size(); guard++) {
                const int c = edge->getSourceVertex();
                const btScalar t = a.dot(hull.vertices[b].cross(hull.vertices[c]));
                volume += t;
                centre += t * (a + hull.vertices[b] + hull.vertices[c]);
                b = c;
                edge = edge->getNextEdgeOfFace();
            }
        }
        // A flat or inverted hull is skipped before anything divides by its volume.
        if (volume <= SIMD_EPSILON) continue;
        // For a unit cube with the site at a corner, the sums are (12, 12, 12) and 6, so centre =
        // (12, 12, 12) / 24 = (0.5, 0.5, 0.5).
        centre /= volume * 4;
        volume /= 6;
        // Puts the centroid at the shape origin, which Bullet treats as the centre of mass.
        for (int v = 0; v < hull.vertices.size(); v++) hull.vertices[v] -= centre;

        btConvexHullShape* shape =
            new btConvexHullShape(&hull.vertices[0].getX(), hull.vertices.size(), sizeof(btVector3));
        // Zero margin puts collision at the hull faces instead of a margin outside them.
        shape->setMargin(0);
        VEK_Matrix placement;
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::copy(identity, identity + 16, placement.m);
        // Corners were site-relative, so the body sits at the site plus the centroid shift,
        // unrotated.
        const btVector3 origin = site + centre;
        placement.m[12] = origin.x();
        placement.m[13] = origin.y();
        placement.m[14] = origin.z();
        VEK_PhysicObject* shard = new VEK_PhysicObject(world, shape, volume * density, placement);
        // A shard without a body is deleted at once and not counted.
        if (!shard->body) {
            delete shard;
            continue;
        }
        // Bullet's construction defaults: no continuous collision.
        shard->body->setCcdMotionThreshold(0);
        shard->body->setCcdSweptSphereRadius(0);
        Shards().push_back(shard);
        made++;
    }
    return made;
}

int32_t VEK_GetShatterShardCount() { return (int32_t)Shards().size(); }

btRigidBody* VEK_GetShatterShard(int32_t index) {
    // Negative or too-large indices give null.
    if (index < 0 || (size_t)index >= Shards().size()) return nullptr;
    return Shards()[index]->body;
}

int32_t VEK_ReleaseShatterShards(btDynamicsWorld* world) {
    std::vector<VEK_PhysicObject*>& shards = Shards();
    int32_t released = 0;
    // Walks backwards so erase only shifts entries already visited.
    for (size_t i = shards.size(); i-- > 0;) {
        // A null world releases every shard; otherwise only shards recorded with that world go.
        if (world && shards[i]->world != world) continue;
        delete shards[i];
        shards.erase(shards.begin() + i);
        released++;
    }
    return released;
}
