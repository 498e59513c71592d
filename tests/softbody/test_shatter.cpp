// Voronoi shattering: cells clipped to the box, shard volumes and masses,
// shards falling in a world and all of them released.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <memory>
#include <set>

#include "vek_shatter.h"

namespace {

// Owns a complete Bullet dynamics world; the members are declared so that the configuration,
// dispatcher, broadphase and solver are built before the world that takes their addresses, and are
// destroyed after it.
struct World {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    World() { world.setGravity(btVector3(0, -10, 0)); }
    // The destructor body runs before the members are destroyed, so any shards this world still
    // holds are removed while the world and its broadphase still exist.
    ~World() { VEK_ReleaseShatterShards(&world); }
};

// Volume of a convex point set through Bullet's hull computer.
btScalar HullVolume(const btConvexHullShape* shape) {
    // Builds the hull with zero shrink. For each face, fanned from its first corner a, it sums the
    // triple products a·(b×c) of the face's triangles. Each product is six times the signed volume
    // of the tetrahedron from the origin, and over a closed hull these add up to the hull's volume
    // wherever the origin lies.
    btConvexHullComputer hull;
    // A stride of sizeof(btVector3) steps over each point's fourth float, so x, y and z are read
    // from every point.
    hull.compute(&shape->getUnscaledPoints()[0].getX(), sizeof(btVector3), shape->getNumPoints(), 0, 0);
    btScalar v = 0;
    for (int f = 0; f < hull.faces.size(); f++) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        const btVector3& a = hull.vertices[first->getSourceVertex()];
        // e and n walk the face's remaining edges in pairs, so a face with k corners gives k - 2
        // triangles.
        for (const btConvexHullComputer::Edge* n = e->getNextEdgeOfFace(); n != first; e = n, n = n->getNextEdgeOfFace())
            v += a.dot(hull.vertices[e->getSourceVertex()].cross(hull.vertices[n->getSourceVertex()]));
    }
    return v / 6;
}

}  // namespace

TEST(Shatter, VerticesInsidePlanesOfACube) {
    btAlignedObjectArray<btVector3> planes;
    auto plane = [&](float x, float y, float z, float w) {
        btVector3 p(x, y, z);
        p.setW(w);
        planes.push_back(p);
    };
    // The cube -1..1 plus a plane that cuts nothing and one parallel twin.
    plane(1, 0, 0, -1), plane(-1, 0, 0, -1), plane(0, 1, 0, -1), plane(0, -1, 0, -1), plane(0, 0, 1, -1),
        plane(0, 0, -1, -1), plane(1, 0, 0, -5);
    btAlignedObjectArray<btVector3> vertices;
    std::set<int> used;
    // Each plane is a normal plus w, with n·p + w = 0 on the plane. So (1,0,0,-1) is x = 1, and
    // (1,0,0,-5) is x = 5, which lies outside the cube and bounds no corner.
    VEK_GetVerticesInsidePlanes(planes, vertices, used);
    ASSERT_EQ(vertices.size(), 8);
    for (int i = 0; i < vertices.size(); i++)
        for (int a = 0; a < 3; a++) EXPECT_NEAR(btFabs(vertices[i][a]), 1, 1e-6);
    // Index 6, the far plane, meets no corner, so it is absent from the set of planes the corners
    // were found on.
    EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST(Shatter, SortOrdersByDistanceToTheSite) {
    btAlignedObjectArray<btVector3> points;
    // x runs over -20..20 and y over 0..6, so many points share a y and some share a distance.
    for (int i = 0; i < 40; i++) points.push_back(btVector3(float((i * 37) % 41) - 20, float((i * 11) % 7), 0));
    // The comparison measures against the global VEK_VORONOI_POINT, so that point is set before
    // sorting.
    VEK_VORONOI_POINT = btVector3(3, 1, 0);
    // The range is inclusive: the last index passed is size - 1.
    VEK_SortPointsByDistance(points, 0, points.size() - 1);
    // Ties are allowed, so the check is only that no point is strictly nearer than the one before
    // it.
    for (int i = 1; i < points.size(); i++) EXPECT_FALSE(VEK_IsNearerToVoronoiPoint(points[i], points[i - 1])) << i;
    // The comparison is strict: a point is never nearer than itself.
    EXPECT_FALSE(VEK_IsNearerToVoronoiPoint(points[0], points[0]));
}

TEST(Shatter, CellsFillTheTurnedBoxAndFall) {
    struct Case {
        const char* name;
        btQuaternion rotation;
        std::vector<btVector3> sites;
    };
    const btVector3 boxMin(-1, -0.5f, -2), boxMax(1, 0.5f, 2), at(3, 10, -1);
    const btScalar boxVolume = 2 * 1 * 4;
    const Case cases[] = {
        {"two sites", btQuaternion::getIdentity(), {at + btVector3(-0.5f, 0, 0), at + btVector3(0.5f, 0, 0)}},
        {"turned box, five sites", btQuaternion(btVector3(0, 1, 1).normalized(), 0.7f),
         {at, at + btVector3(0.3f, 0.1f, 1), at + btVector3(-0.2f, -0.1f, -1.2f), at + btVector3(0.4f, 0.2f, 0.3f),
          at + btVector3(-0.3f, 0, 0.8f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own world, whose destructor releases whatever the case left behind.
        World w;
        btAlignedObjectArray<btVector3> sites;
        for (const btVector3& s : c.sites) sites.push_back(s);
        const float density = 3;
        // One shard is made per site.
        ASSERT_EQ(VEK_VoronoiShatter(&w.world, sites, boxMin, boxMax, c.rotation, at, density), (int)c.sites.size());
        ASSERT_EQ(VEK_GetShatterShardCount(), (int)c.sites.size());
        btScalar total = 0;
        for (int i = 0; i < VEK_GetShatterShardCount(); i++) {
            btRigidBody* body = VEK_GetShatterShard(i);
            auto* hull = static_cast<btConvexHullShape*>(body->getCollisionShape());
            ASSERT_EQ(hull->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
            // With a zero margin, the collision volume equals the hull volume measured below.
            EXPECT_EQ(hull->getMargin(), 0);
            const btScalar volume = HullVolume(hull);
            // Mass is volume times density; for example, a shard of volume 4 at density 3 weighs
            // 12.
            EXPECT_NEAR(1 / body->getInvMass(), volume * density, 1e-3);
            total += volume;
            // Every corner lies inside the box.
            for (int p = 0; p < hull->getNumPoints(); p++) {
                const btVector3 world = body->getWorldTransform() * hull->getUnscaledPoints()[p];
                // Undoes the placement by subtracting the box centre and then rotating by the
                // inverse turn, which gives coordinates in the box's own frame.
                const btVector3 local = quatRotate(c.rotation.inverse(), world - at);
                for (int a = 0; a < 3; a++) {
                    EXPECT_GE(local[a], boxMin[a] - 1e-3);
                    EXPECT_LE(local[a], boxMax[a] + 1e-3);
                }
            }
        }
        // The cells partition the box, so their volumes sum to 2 × 1 × 4 = 8.
        EXPECT_NEAR(total, boxVolume, 5e-3);
        if (c.sites.size() == 2) {
            // The two cells meet on the bisecting plane x = at.x.
            for (int i = 0; i < 2; i++) {
                btRigidBody* body = VEK_GetShatterShard(i);
                auto* hull = static_cast<btConvexHullShape*>(body->getCollisionShape());
                for (int p = 0; p < hull->getNumPoints(); p++) {
                    const btScalar x = (body->getWorldTransform() * hull->getUnscaledPoints()[p]).x() - at.x();
                    // Shard order follows site order, so shard 0 belongs to the site at at.x - 0.5
                    // and must lie on the low side.
                    if (i == 0) EXPECT_LE(x, 1e-4);
                    if (i == 1) EXPECT_GE(x, -1e-4);
                }
            }
        }
        const btScalar y0 = VEK_GetShatterShard(0)->getWorldTransform().getOrigin().y();
        // With maxSubSteps 0, each call takes one step of the given time, so 30 calls make 0.5 s.
        // Free fall under gravity 10 drops 0.5 × 10 × 0.5² = 1.25, well past 0.5.
        for (int step = 0; step < 30; step++) w.world.stepSimulation(1.0f / 60, 0, 1.0f / 60);
        EXPECT_LT(VEK_GetShatterShard(0)->getWorldTransform().getOrigin().y(), y0 - 0.5f);
        // The release returns how many shards it removed from this world.
        EXPECT_EQ(VEK_ReleaseShatterShards(&w.world), (int)c.sites.size());
        EXPECT_EQ(w.world.getNumCollisionObjects(), 0);
        EXPECT_EQ(VEK_GetShatterShardCount(), 0);
    }
}

TEST(Shatter, OneSiteOrNoWorldMakesNoShard) {
    World w;
    btAlignedObjectArray<btVector3> one;
    one.push_back(btVector3(0, 0, 0));
    // A single site yields zero shards, and nothing enters the world.
    EXPECT_EQ(VEK_VoronoiShatter(&w.world, one, btVector3(-1, -1, -1), btVector3(1, 1, 1),
                                 btQuaternion::getIdentity(), btVector3(0, 0, 0), 1),
              0);
    EXPECT_EQ(w.world.getNumCollisionObjects(), 0);
    one.push_back(btVector3(0.5f, 0, 0));
    // With a null world, no shard is made even with two sites.
    EXPECT_EQ(VEK_VoronoiShatter(nullptr, one, btVector3(-1, -1, -1), btVector3(1, 1, 1),
                                 btQuaternion::getIdentity(), btVector3(0, 0, 0), 1),
              0);
}

TEST(Shatter, ReleaseTouchesOnlyTheGivenWorld) {
    World a, b;
    btAlignedObjectArray<btVector3> sites;
    sites.push_back(btVector3(-0.5f, 0, 0));
    sites.push_back(btVector3(0.5f, 0, 0));
    const btVector3 lo(-1, -1, -1), hi(1, 1, 1);
    ASSERT_EQ(VEK_VoronoiShatter(&a.world, sites, lo, hi, btQuaternion::getIdentity(), btVector3(0, 0, 0), 1), 2);
    ASSERT_EQ(VEK_VoronoiShatter(&b.world, sites, lo, hi, btQuaternion::getIdentity(), btVector3(0, 0, 0), 1), 2);
    // Both worlds' shards share one list, holding four. Releasing a's two leaves b's two both
    // counted and in b, for b's destructor to release.
    EXPECT_EQ(VEK_ReleaseShatterShards(&a.world), 2);
    EXPECT_EQ(a.world.getNumCollisionObjects(), 0);
    EXPECT_EQ(b.world.getNumCollisionObjects(), 2);
    EXPECT_EQ(VEK_GetShatterShardCount(), 2);
}
