// Soft bodies from models and the drawable's operations: nodes, links, faces
// with texture coordinates, placement and scale, bounds, anchors, a rope
// hanging from a body, and texture coordinates kept across a cut.
#include <gtest/gtest.h>

#include <BulletSoftBody/btSoftBodyHelpers.h>

#include <sys/resource.h>

#include <cmath>
#include <utility>
#include <vector>

#include "softbody_fixture.h"
#include "vek_softbody.h"

using softtest::BuildCloth;
using softtest::EngineWorld;
using softtest::Translation;

namespace {

// Checks every face corner against the drawable's per-face record. The record must name the same
// node, found by pointer difference into the contiguous node array, and its coordinates must equal
// the node's x and z divided by size. This holds only while the nodes still sit at their flat,
// unplaced, unmoved positions.
void ExpectCoordsFollowPositions(VEK_SoftBodyDrawable& d, float size, float tolerance) {
    btSoftBody* sb = d.softBody;
    ASSERT_EQ(d.faceCoords.size(), (size_t)sb->m_faces.size());
    for (int i = 0; i < sb->m_faces.size(); i++)
        for (int k = 0; k < 3; k++) {
            const btVector3& x = sb->m_faces[i].m_n[k]->m_x;
            ASSERT_EQ(d.faceCoords[i].nodes[k], (int)(sb->m_faces[i].m_n[k] - &sb->m_nodes[0]));
            EXPECT_NEAR(d.faceCoords[i].uv[k][0], x.x() / size, tolerance) << "face " << i << " corner " << k;
            EXPECT_NEAR(d.faceCoords[i].uv[k][1], x.z() / size, tolerance) << "face " << i << " corner " << k;
        }
}

}  // namespace

TEST(SoftBodyModel, TwoTrianglesShareOneLinkAndKeepTheirCoordinates) {
    EngineWorld w;
    VEK_Ms3d_model model;
    // One quad of side 2 gives four vertices and two triangles.
    BuildCloth(&model, 1, 2);
    VEK_SoftBodyDrawable d;
    VEK_CreateSoftBodyDrawable(&d, VEK_PHYSICS_WORLD, &VEK_SOFT_BODY_WORLD_INFO, &model, 1, Translation(0, 0, 0), false,
                               btVector3(1, 1, 1));
    ASSERT_NE(d.softBody, nullptr);
    EXPECT_EQ(d.world, VEK_PHYSICS_WORLD);
    EXPECT_EQ(VEK_GetDrawableModel(&d), &model);
    EXPECT_EQ(d.softBody->m_nodes.size(), 4);
    EXPECT_EQ(d.softBody->m_faces.size(), 2);
    // Four sides and the shared diagonal once; bending links come on top.
    int structural = 0;
    for (int i = 0; i < d.softBody->m_links.size(); i++)
        if (!d.softBody->m_links[i].m_bbending) structural++;
    // The shared diagonal is counted once, so 4 sides + 1 = 5.
    EXPECT_EQ(structural, 5);
    // Identity placement and no step, so the coordinates still equal positions over size 2.
    ExpectCoordsFollowPositions(d, 2, 1e-6f);
    // The soft body's user pointer leads back to its drawable and model.
    const VEK_BodyUserRecord* record = (const VEK_BodyUserRecord*)d.softBody->getUserPointer();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, VEK_BODY_KIND_SOFT_BODY);
    EXPECT_EQ(record->owner, &d);
    EXPECT_EQ(record->model, &model);
    EXPECT_EQ(record->group, 0u);
    EXPECT_EQ(record->mask, 0u);
    EXPECT_EQ(VEK_GetSoftBodyDrawable(d.softBody), &d);
    // The total mass is the mass argument of 1.
    EXPECT_NEAR(d.softBody->getTotalMass(), 1, 1e-5);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getSoftBodyArray().size(), 1);
    VEK_DestroySoftBodyDrawable(&d);
    // Destroying removes the soft body from the world and clears the pointer, which is what makes
    // the second call below do nothing.
    EXPECT_EQ(d.softBody, nullptr);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getSoftBodyArray().size(), 0);
    VEK_DestroySoftBodyDrawable(&d);  // again: nothing left to do
}

TEST(SoftBodyModel, ModelsWithoutTrianglesOrWithBadIndicesMakeNoSoftBody) {
    EngineWorld w;
    VEK_Ms3d_model empty;
    VEK_AllocateModel(&empty, 3, 0, 1, 1, 0);
    VEK_Ms3d_model bad;
    BuildCloth(&bad, 1, 1);
    // The model has only four vertices, so index 99 is out of range and creation is refused.
    bad.triangles[1].vertexIndices[2] = 99;  // past the four vertices
    for (VEK_Ms3d_model* m : {&empty, &bad}) {
        VEK_SoftBodyDrawable d;
        VEK_CreateSoftBodyDrawable(&d, VEK_PHYSICS_WORLD, &VEK_SOFT_BODY_WORLD_INFO, m, 1, Translation(5, 5, 5), false,
                                   btVector3(1, 1, 1));
        EXPECT_EQ(d.softBody, nullptr);
        const VEK_Matrix matrix = VEK_GetDrawableMatrix(&d);
        // A refused model leaves the matrix as identity even though the placement was (5,5,5);
        // indices 0, 5, 10 and 15 form the diagonal of the 4×4.
        for (int i = 0; i < 16; i++) EXPECT_EQ(matrix.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
        VEK_DestroySoftBodyDrawable(&d);
    }
    EXPECT_EQ(VEK_PHYSICS_WORLD->getSoftBodyArray().size(), 0);
}

TEST(SoftBodyModel, ScaleComesBeforeThePlacement) {
    EngineWorld w;
    VEK_Ms3d_model model;
    BuildCloth(&model, 1, 2);
    // Placement: a quarter turn about y (x goes to -z), then up by 10.
    VEK_Matrix placement = Translation(0, 10, 0);
    // Column 0 becomes (0,0,-1) and column 2 becomes (1,0,0), so model x goes to -z and model z
    // goes to x.
    placement.m[0] = 0, placement.m[2] = -1, placement.m[8] = 1, placement.m[10] = 0;
    struct Case {
        btVector3 scale;
        btVector3 node1;  // the model vertex (2, 0, 0)
        btVector3 node3;  // (2, 0, 2)
    };
    // Worked through: scale (2,1,1) turns vertex (2,0,0) into (4,0,0), the turn sends it to
    // (0,0,-4), and the lift gives (0,10,-4). Scale (1,1,3) turns (2,0,2) into (2,0,6), which ends
    // at (6,10,-2). Had placement come first, the scale would act on world axes instead.
    const Case cases[] = {{btVector3(1, 1, 1), btVector3(0, 10, -2), btVector3(2, 10, -2)},
                          {btVector3(2, 1, 1), btVector3(0, 10, -4), btVector3(2, 10, -4)},
                          {btVector3(1, 1, 3), btVector3(0, 10, -2), btVector3(6, 10, -2)}};
    for (const Case& c : cases) {
        VEK_SoftBodyDrawable d;
        VEK_CreateSoftBodyDrawable(&d, VEK_PHYSICS_WORLD, &VEK_SOFT_BODY_WORLD_INFO, &model, 1, placement, false,
                                   c.scale);
        ASSERT_NE(d.softBody, nullptr);
        EXPECT_NEAR((d.softBody->m_nodes[1].m_x - c.node1).length(), 0, 1e-5);
        EXPECT_NEAR((d.softBody->m_nodes[3].m_x - c.node3).length(), 0, 1e-5);
        // Bounds and radius follow the placed nodes.
        btVector3 lo, hi;
        d.softBody->getAabb(lo, hi);
        // The matrix's translation y is the centre of the node bounds.
        EXPECT_NEAR(d.matrix[13], (lo.y() + hi.y()) / 2, 1e-5);
        EXPECT_GE(d.radius, std::max(hi.x() - lo.x(), hi.z() - lo.z()) / 2 - 1e-5);
    }
}

TEST(SoftBodyDrawable, BoundsTakeTheLargerHorizontalHalfExtent) {
    btSoftBodyWorldInfo info;
    struct Case {
        btVector3 extent;
        float radius;
    };
    const Case cases[] = {{btVector3(10, 40, 4), 5}, {btVector3(4, 40, 10), 5}, {btVector3(6, 1, 6), 3}};
    for (const Case& c : cases) {
        const btVector3 corners[2] = {btVector3(1, 2, 3), btVector3(1, 2, 3) + c.extent};
        VEK_SoftBodyDrawable d;
        // Two free nodes at opposite corners, in no world, give a body whose bounds span exactly
        // the extent.
        d.softBody = new btSoftBody(&info, 2, corners, nullptr);
        VEK_UpdateSoftBodyBounds(&d);
        // Bullet widens a soft body's box by its collision margin.
        const float margin = d.softBody->getCollisionShape()->getMargin();
        // The radius is half the larger of the x and z extents, and y is ignored: extent (10, 40,
        // 4) gives 5 despite the 40.
        EXPECT_NEAR(VEK_GetDrawableRadius(&d), c.radius + margin, 1e-4);
        EXPECT_NEAR(d.matrix[12], 1 + c.extent.x() / 2, 1e-4);
        EXPECT_NEAR(d.matrix[13], 2 + c.extent.y() / 2, 1e-4);
        EXPECT_NEAR(d.matrix[14], 3 + c.extent.z() / 2, 1e-4);
        // Scaling multiplies node coordinates about the origin, not about the centre: with extent
        // 10, the node at x = 11 moves to 22.
        VEK_ScaleSoftBody(&d, 2, 1, 1);
        EXPECT_NEAR(d.softBody->m_nodes[1].m_x.x(), 2 * (1 + c.extent.x()), 1e-4);
    }
}

TEST(SoftBodyDrawable, DetachRemovesOnlyTheAnchorsToThatBody) {
    EngineWorld w;
    VEK_Ms3d_model model;
    // Two by two quads give a 3 × 3 grid of nodes, indices 0 to 8.
    BuildCloth(&model, 2, 2);
    VEK_SoftBodyDrawable d;
    VEK_CreateSoftBodyDrawable(&d, VEK_PHYSICS_WORLD, &VEK_SOFT_BODY_WORLD_INFO, &model, 1, Translation(0, 0, 0), false,
                               btVector3(1, 1, 1));
    btSphereShape shape(0.1f);
    btRigidBody a(0, nullptr, &shape), b(0, nullptr, &shape);
    const int nodes[5] = {0, 4, 8, 2, 6};
    btRigidBody* bodies[5] = {&a, &b, &a, &b, &a};
    // Three anchors go to a (nodes 0, 4, 8) and two go to b (nodes 2, 6), interleaved.
    for (int i = 0; i < 5; i++) d.softBody->appendAnchor(nodes[i], bodies[i]);
    VEK_DetachSoftBody(&d, &a);
    ASSERT_EQ(d.softBody->m_anchors.size(), 2);
    // The remaining anchors keep their order and all belong to b.
    for (int i = 0; i < 2; i++) EXPECT_EQ(d.softBody->m_anchors[i].m_body, &b);
    int attached = 0;
    for (int i = 0; i < d.softBody->m_nodes.size(); i++) attached += d.softBody->m_nodes[i].m_battach != 0;
    // Only the detached nodes lose their attach flag.
    EXPECT_EQ(attached, 2);
    EXPECT_EQ(d.softBody->m_nodes[0].m_battach, 0);
    EXPECT_NE(d.softBody->m_nodes[4].m_battach, 0);
}

TEST(SoftBodyDrawable, RopeHangsAndSwingsFromABodyAndFallsWhenDetached) {
    EngineWorld w;
    // The hook: a body that stays where it is.
    btBoxShape box(btVector3(0.2f, 0.2f, 0.2f));
    btRigidBody hook(0, nullptr, &box);
    btTransform at;
    at.setIdentity();
    at.setOrigin(btVector3(0, 10, 0));
    hook.setWorldTransform(at);
    VEK_PHYSICS_WORLD->addRigidBody(&hook);
    // A rope of length 5 held out sideways, its first node hooked on.
    VEK_SoftBodyDrawable d;
    d.world = VEK_PHYSICS_WORLD;
    // Bullet's rope helper is called with fixeds 0, which leaves every node free, so the anchor
    // alone holds node 0.
    d.softBody = btSoftBodyHelpers::CreateRope(VEK_SOFT_BODY_WORLD_INFO, btVector3(0, 10, 0), btVector3(5, 10, 0), 20, 0);
    d.softBody->setTotalMass(1);
    // More position iterations keep the links from stretching far during the swing.
    d.softBody->m_cfg.piterations = 8;
    d.softBody->appendAnchor(0, &hook);
    VEK_PHYSICS_WORLD->addSoftBody(d.softBody);
    btSoftBody::Node& end = d.softBody->m_nodes[d.softBody->m_nodes.size() - 1];
    float lowest = 10, leftmost = 5;
    for (int frame = 0; frame < 180; frame++) {
        w.Step(1);
        lowest = std::min(lowest, end.m_x.y());
        leftmost = std::min(leftmost, end.m_x.x());
        // The end never gets more than 5.6 from the hook: the rope's 5 plus some stretch.
        EXPECT_LT((end.m_x - btVector3(0, 10, 0)).length(), 5.6f) << frame;
    }
    EXPECT_LT(lowest, 6);     // it swings down ...
    EXPECT_LT(leftmost, -1);  // ... and past the hook to the other side
    // The anchored node stays at the hook's height.
    EXPECT_NEAR(d.softBody->m_nodes[0].m_x.y(), 10, 0.2);
    VEK_DetachSoftBody(&d, &hook);
    EXPECT_EQ(d.softBody->m_anchors.size(), 0);
    w.Step(60);
    // Without the anchor, the whole rope falls.
    EXPECT_LT(d.softBody->m_nodes[0].m_x.y(), 7);
    VEK_DestroySoftBodyDrawable(&d);
    // The hook lives on the stack, so it must leave the world before the test returns.
    VEK_PHYSICS_WORLD->removeRigidBody(&hook);
}

TEST(SoftBodyDrawable, CutFacesTakeCoordinatesFromTheirParentFace) {
    EngineWorld w;
    VEK_Ms3d_model model;
    const float size = 4;
    // Four by four quads over side 4 give 25 nodes and 32 faces.
    BuildCloth(&model, 4, size);
    VEK_SoftBodyDrawable d;
    VEK_CreateSoftBodyDrawable(&d, VEK_PHYSICS_WORLD, &VEK_SOFT_BODY_WORLD_INFO, &model, 1, Translation(0, 0, 0), false,
                               btVector3(1, 1, 1));
    const int faces = d.softBody->m_faces.size();
    const int nodes = d.softBody->m_nodes.size();
    VEK_ImplicitSphere sphere(btVector3(1.7f, 0, 2.2f), 1);
    // The cut adds nodes and faces. No step has run, so the new nodes still lie on the flat cloth,
    // and each new face's coordinates must match its corners' positions.
    VEK_RefineSoftBody(d.softBody, &sphere, btScalar(0.0001), true);
    EXPECT_GT(d.softBody->m_faces.size(), faces);
    EXPECT_GT(d.softBody->m_nodes.size(), nodes);
    // The cloth's coordinates are its flat positions scaled, so every corner,
    // old or new, must still read its own position.
    ExpectCoordsFollowPositions(d, size, 1e-4f);
}

TEST(SoftBodyModel, BendingLinksAreBulletsOwn) {
    EngineWorld w;
    VEK_Ms3d_model model;
    BuildCloth(&model, 3, 3);
    VEK_SoftBodyDrawable d;
    VEK_CreateSoftBodyDrawable(&d, VEK_PHYSICS_WORLD, &VEK_SOFT_BODY_WORLD_INFO, &model, 1, Translation(0, 0, 0), false,
                               btVector3(1, 1, 1));
    // The same nodes and structural links through Bullet's own generator.
    btSoftBody* sb = d.softBody;
    std::vector<btVector3> x;
    for (int i = 0; i < sb->m_nodes.size(); i++) x.push_back(sb->m_nodes[i].m_x);
    // A fresh body, outside the world, built with the same node positions.
    btSoftBody reference(&VEK_SOFT_BODY_WORLD_INFO, (int)x.size(), x.data(), nullptr);
    auto pairs = [](btSoftBody* b, bool bending) {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < b->m_links.size(); i++)
            if ((b->m_links[i].m_bbending != 0) == bending)
                out.push_back({(int)(b->m_links[i].m_n[0] - &b->m_nodes[0]), (int)(b->m_links[i].m_n[1] - &b->m_nodes[0])});
        return out;
    };
    for (const auto& p : pairs(sb, false)) reference.appendLink(p.first, p.second);
    // Bullet generates bending links between nodes at most 2 structural links apart. Given the
    // same structural links, its bending pairs must come out in the same order as the drawable's.
    reference.generateBendingConstraints(2, reference.appendMaterial());
    EXPECT_FALSE(pairs(sb, true).empty());
    EXPECT_EQ(pairs(sb, true), pairs(&reference, true));
    for (int i = 0; i < sb->m_links.size(); i++)
        if (sb->m_links[i].m_bbending) EXPECT_FLOAT_EQ(sb->m_links[i].m_material->m_kLST, 0.5f);
}

TEST(SoftBodyModel, TenThousandVerticesBuildWithoutAPairTable) {
    EngineWorld w;
    VEK_Ms3d_model model;
    BuildCloth(&model, 99, 50);  // 100 x 100 vertices
    ASSERT_EQ(VEK_GetVertexCount(&model), 10000u);
    rusage before;
    getrusage(RUSAGE_SELF, &before);
    VEK_SoftBodyDrawable d;
    VEK_CreateSoftBodyDrawable(&d, VEK_PHYSICS_WORLD, &VEK_SOFT_BODY_WORLD_INFO, &model, 10, Translation(0, 0, 0),
                               false, btVector3(1, 1, 1));
    ASSERT_NE(d.softBody, nullptr);
    int structural = 0;
    for (int i = 0; i < d.softBody->m_links.size(); i++)
        if (!d.softBody->m_links[i].m_bbending) structural++;
    // 100 rows of 99 horizontal sides plus 100 columns of 99 vertical ones, plus 99 × 99
    // diagonals: 19800 + 9801 = 29601.
    EXPECT_EQ(structural, 99 * 100 * 2 + 99 * 99);  // sides once each, one diagonal per quad
    EXPECT_EQ(d.softBody->m_faces.size(), 2 * 99 * 99);
    // A table of every node pair would take hundreds of megabytes.
    rusage after;
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is the process's peak resident size, here in kilobytes, so the build may raise
    // that peak by under 100 MB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024);  // kilobytes
}

// The world goes first (a shutdown) while a drawable is alive: it takes the
// soft body with it, and the drawable's destruction afterwards touches nothing
// that is gone.
TEST(SoftBodyDrawable, WorldDestroyedFirstTakesTheSoftBodyWithIt) {
    VEK_Ms3d_model model;
    BuildCloth(&model, 2, 2);
    VEK_SoftBodyDrawable d;
    {
        EngineWorld w;
        VEK_CreateSoftBodyDrawable(&d, VEK_PHYSICS_WORLD, &VEK_SOFT_BODY_WORLD_INFO, &model, 1, Translation(0, 0, 0),
                                   false, btVector3(1, 1, 1));
        ASSERT_NE(d.softBody, nullptr);
        w.Step(2);
    }
    // Destroying the world cleared the drawable's pointer, so the destroy below finds nothing to
    // remove.
    EXPECT_EQ(d.softBody, nullptr);
    VEK_DestroySoftBodyDrawable(&d);
}
