// Collision shapes from models: the tag table, "#cf" groups, group and joint
// builders, and the box that stands in for a tag with no builder.
#include "physics_fixture.h"

#include <cstring>
#include <memory>

#include "model_fixture.h"

using namespace phystest;

namespace {

// Owns what a shape builder hands back, so leaving a test scope frees it: compound children first,
// then the shape, then every mesh the builder added to the list, with the shape going before the
// meshes it may point into.
struct ShapeHolder {
    VEK_ChildShapeList meshes;
    btCollisionShape* shape = nullptr;
    ~ShapeHolder() { Release(); }
    void Release() {
        // Bullet's compound shape does not delete its children, so each child is deleted here
        // before the compound itself.
        if (shape && shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            btCompoundShape* c = (btCompoundShape*)shape;
            for (int i = 0; i < c->getNumChildShapes(); i++) delete c->getChildShape(i);
        }
        delete shape;
        shape = nullptr;
        // Clearing the list and nulling the shape lets Release run again from the destructor
        // without freeing anything twice.
        for (int i = 0; i < meshes.size(); i++) delete meshes[i];
        meshes.clear();
    }
};

// Takes the AABB under an identity transform, so sizes and centres are in the shape's own
// coordinates and include any collision margin; for example, min (0,0,0) and max (11,1,1) give
// size x 11 and centre x 5.5.
btVector3 AabbSize(const btCollisionShape* s, btVector3* centre = nullptr) {
    btTransform t;
    t.setIdentity();
    btVector3 mn, mx;
    s->getAabb(t, mn, mx);
    if (centre) *centre = (mn + mx) * 0.5f;
    return mx - mn;
}

// Every list entry is taken to be a btTriangleMesh; the counts add up, and each box from
// BuildBoxes adds 12 triangles, two per face.
int MeshTriangles(const VEK_ChildShapeList& meshes) {
    int n = 0;
    for (int i = 0; i < meshes.size(); i++) n += ((btTriangleMesh*)meshes[i])->getNumTriangles();
    return n;
}

// One box from (0,0,0) to (2,4,6), so its bounds have half extents 1, 2 and 3 and a largest half
// extent of 3.
class ShapesTest : public ::testing::Test {
protected:
    void SetUp() override { BuildBoxes(&box246, {{0, 0, 0, 2, 4, 6}}); }
    void TearDown() override { VEK_FreeModel(&box246); }
    VEK_Ms3d_model box246;
};

}  // namespace

TEST_F(ShapesTest, PrimitivesFromTheBoundsFollowTheTagTable) {
    btTransform id;
    id.setIdentity();
    {
        ShapeHolder h;
        h.shape = VEK_CreateCollisionShape(&box246, 0, id, h.meshes);
        // Tag 0 is a box of the half extents, 2 x 4 x 6 giving 1, 2, 3.
        ASSERT_EQ(h.shape->getShapeType(), BOX_SHAPE_PROXYTYPE);
        EXPECT_XYZ_EQ(((btBoxShape*)h.shape)->getHalfExtentsWithMargin(), btVector3(1, 2, 3));
    }
    {
        ShapeHolder h;
        h.shape = VEK_CreateCollisionShape(&box246, 1, id, h.meshes);
        // Tag 1 is a sphere whose radius is 3, the largest half extent (z).
        ASSERT_EQ(h.shape->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
        EXPECT_FLOAT_EQ(((btSphereShape*)h.shape)->getRadius(), 3.0f);
    }
    {
        ShapeHolder h;
        h.shape = VEK_CreateCollisionShape(&box246, 2, id, h.meshes);
        // Tag 2 is a capsule along y (up axis 1), radius 3, with a cylinder part 2 tall.
        ASSERT_EQ(h.shape->getShapeType(), CAPSULE_SHAPE_PROXYTYPE);
        btCapsuleShape* c = (btCapsuleShape*)h.shape;
        EXPECT_FLOAT_EQ(c->getRadius(), 3.0f);
        EXPECT_FLOAT_EQ(c->getHalfHeight() * 2, 2.0f);
        EXPECT_EQ(c->getUpAxis(), 1);
    }
    {
        ShapeHolder h;
        h.shape = VEK_CreateCollisionShape(&box246, 4, id, h.meshes);
        // Tag 4 is a cone of radius 3 whose height is the full y size, 4.
        ASSERT_EQ(h.shape->getShapeType(), CONE_SHAPE_PROXYTYPE);
        EXPECT_FLOAT_EQ(((btConeShape*)h.shape)->getRadius(), 3.0f);
        EXPECT_FLOAT_EQ(((btConeShape*)h.shape)->getHeight(), 4.0f);
    }
    {
        ShapeHolder h;
        h.shape = VEK_CreateCollisionShape(&box246, 5, id, h.meshes);
        ASSERT_EQ(h.shape->getShapeType(), CYLINDER_SHAPE_PROXYTYPE);
        EXPECT_XYZ_EQ(((btCylinderShape*)h.shape)->getHalfExtentsWithMargin(), btVector3(1, 2, 3));
        // Primitive builders add nothing to the mesh list.
        EXPECT_TRUE(h.meshes.size() == 0);
    }
    // The same box from one group: the part capsule rule (radius 6, height 4).
    {
        ShapeHolder h;
        // The single-group builder with tag 2 uses other numbers: radius 6, the full z size, and
        // height 4, the full y size.
        h.shape = VEK_CreateCollisionShapeFromGroup(&box246, 0, 2, h.meshes);
        ASSERT_EQ(h.shape->getShapeType(), CAPSULE_SHAPE_PROXYTYPE);
        EXPECT_FLOAT_EQ(((btCapsuleShape*)h.shape)->getRadius(), 6.0f);
        EXPECT_FLOAT_EQ(((btCapsuleShape*)h.shape)->getHalfHeight() * 2, 4.0f);
    }
}

TEST_F(ShapesTest, TagsWithoutABuilderGetABoxOfTheBoundsNeverNull) {
    btTransform id;
    id.setIdentity();
    // Whole model: the ellipse tag, a word outside the table (-1), any other number.
    for (int tag : {3, -1, 10, 1000}) {
        ShapeHolder h;
        h.shape = VEK_CreateCollisionShape(&box246, tag, id, h.meshes);
        ASSERT_NE(h.shape, nullptr) << tag;
        ASSERT_EQ(h.shape->getShapeType(), BOX_SHAPE_PROXYTYPE) << tag;
        EXPECT_XYZ_EQ(((btBoxShape*)h.shape)->getHalfExtentsWithMargin(), btVector3(1, 2, 3));
    }
    // Single group, named group and joint: 3, 7, 9 and -1 have no builder there.
    VEK_Ms3d_model sample;
    // The model fixture's sample supplies a joint, which box246 lacks.
    modeltest::BuildSample(&sample);
    const char* joint = VEK_GetJointName(&sample, 0);
    for (int tag : {3, 7, 9, -1}) {
        ShapeHolder a, b, c;
        // Receives the shape's centre from the group and joint builders; it is not checked here.
        float centre[4];
        a.shape = VEK_CreateCollisionShapeFromGroup(&box246, 0, tag, a.meshes);
        b.shape = VEK_CreateGroupCollisionShape(&box246, VEK_GetGroupName(&box246, 0), tag, centre, b.meshes);
        c.shape = VEK_CreateJointCollisionShape(&sample, joint, 0, tag, centre, c.meshes);
        for (ShapeHolder* h : {&a, &b, &c}) {
            ASSERT_NE(h->shape, nullptr) << tag;
            EXPECT_EQ(h->shape->getShapeType(), BOX_SHAPE_PROXYTYPE) << tag;
        }
        // Only the single-group box is checked against the bounds; the other two builders are
        // checked for type alone.
        EXPECT_XYZ_EQ(((btBoxShape*)a.shape)->getHalfExtentsWithMargin(), btVector3(1, 2, 3));
    }
    // The group-list builder has no primitives: a box of the listed groups.
    {
        ShapeHolder h;
        const int32_t list[] = {0};
        // One listed group (group 0) with tag 0 gives the same 1, 2, 3 box as the whole model.
        h.shape = VEK_CreateCollisionShapeFromGroups(&box246, list, 1, 0, id, h.meshes);
        ASSERT_NE(h.shape, nullptr);
        EXPECT_XYZ_EQ(((btBoxShape*)h.shape)->getHalfExtentsWithMargin(), btVector3(1, 2, 3));
    }
    VEK_FreeModel(&sample);
}

TEST(Shapes, CollisionFreeGroupsAndUnlistedGroupsGiveNoTriangles) {
    VEK_Ms3d_model m;
    // Three boxes: group 0 spans x 0..1, group 1 x 5..6, and group 2 x 10..11 and y 0..3.
    BuildBoxes(&m, {{0, 0, 0, 1, 1, 1}, {5, 0, 0, 6, 1, 1}, {10, 0, 0, 11, 3, 1}});
    // The "#cf" comment sets VEK_GROUP_CF on group 1, which the assert confirms before the
    // builders run.
    VEK_SetGroupComment(&m, 1, "#cf");
    ASSERT_EQ(m.groups[1].commentFlags & VEK_GROUP_CF, (uint32_t)VEK_GROUP_CF);
    btTransform id;
    id.setIdentity();
    {
        ShapeHolder h;
        // Tag 6 makes one triangle mesh of groups 0 and 2 only: 2 x 12 = 24 triangles, with the
        // "#cf" group left out.
        h.shape = VEK_CreateCollisionShape(&m, 6, id, h.meshes);
        ASSERT_EQ(h.shape->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);
        ASSERT_EQ(h.meshes.size(), 1);
        EXPECT_EQ(MeshTriangles(h.meshes), 24);
    }
    {
        ShapeHolder h;
        h.shape = VEK_CreateCollisionShape(&m, 9, id, h.meshes);
        // Tag 9 makes one compound child and one mesh for each of the two non-"#cf" groups;
        // together they span x 0..11, so the width is about 11.
        ASSERT_EQ(h.shape->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
        EXPECT_EQ(((btCompoundShape*)h.shape)->getNumChildShapes(), 2);
        EXPECT_EQ(h.meshes.size(), 2);
        btVector3 centre;
        EXPECT_NEAR(AabbSize(h.shape, &centre).x(), 11.0f, 0.3f);  // hulls carry their margin
    }
    {
        ShapeHolder h;
        h.shape = VEK_CreateCollisionShape(&m, 7, id, h.meshes);
        // Tag 7 makes a convex triangle mesh shape of the same 24 triangles.
        EXPECT_EQ(h.shape->getShapeType(), CONVEX_TRIANGLEMESH_SHAPE_PROXYTYPE);
        EXPECT_EQ(MeshTriangles(h.meshes), 24);
    }
    // Listed groups: the "#cf" group and a group not listed add nothing; a
    // group listed twice counts once.
    {
        ShapeHolder h;
        const int32_t list[] = {2, 1, 2};
        // In {2, 1, 2}, group 1 is "#cf" and group 2 counts once, so only group 2's 12 triangles
        // remain; its box gives centre x 10.5 and height 3.
        h.shape = VEK_CreateCollisionShapeFromGroups(&m, list, 3, 6, id, h.meshes);
        ASSERT_NE(h.shape, nullptr);
        EXPECT_EQ(MeshTriangles(h.meshes), 12);
        btVector3 centre;
        btVector3 size = AabbSize(h.shape, &centre);
        EXPECT_NEAR(centre.x(), 10.5f, 0.1f);
        EXPECT_NEAR(size.y(), 3.0f, 0.1f);
    }
    {
        ShapeHolder h;
        // Indices 7 and -3 are outside the three groups, so tag 8 builds a hull of groups 0 and 2,
        // about 11 wide.
        const int32_t list[] = {0, 2, 7, -3};  // bad indices are skipped
        h.shape = VEK_CreateCollisionShapeFromGroups(&m, list, 4, 8, id, h.meshes);
        ASSERT_EQ(h.shape->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
        EXPECT_NEAR(AabbSize(h.shape).x(), 11.0f, 0.3f);
    }
    // Nothing selected: no triangles, so no mesh shape (never an empty BVH).
    {
        ShapeHolder h;
        const int32_t list[] = {1};
        // Listing only the "#cf" group, or giving a count of 0, selects no triangles, and both
        // calls return null.
        EXPECT_EQ(VEK_CreateCollisionShapeFromGroups(&m, list, 1, 6, id, h.meshes), nullptr);
        EXPECT_EQ(VEK_CreateCollisionShapeFromGroups(&m, list, 0, 9, id, h.meshes), nullptr);
    }
    // The single-group builder takes a "#cf" group whatever its flags.
    {
        ShapeHolder h;
        // The single-group builder takes group 1 despite its "#cf" flag: 12 triangles.
        h.shape = VEK_CreateCollisionShapeFromGroup(&m, 1, 6, h.meshes);
        ASSERT_NE(h.shape, nullptr);
        EXPECT_EQ(MeshTriangles(h.meshes), 12);
    }
    VEK_FreeModel(&m);
}

TEST(Shapes, NamedGroupIsCentredOnItsBoxAndReportsTheCentre) {
    VEK_Ms3d_model m;
    // Group 1 spans (10,0,-1) to (14,2,1), so its centre is (12,1,0) and its half extents are 2,
    // 1, 1.
    BuildBoxes(&m, {{0, 0, 0, 1, 1, 1}, {10, 0, -1, 14, 2, 1}});
    const char* name = VEK_GetGroupName(&m, 1);
    {
        ShapeHolder h;
        float centre[4] = {0, 0, 0, 0};
        h.shape = VEK_CreateGroupCollisionShape(&m, name, 0, centre, h.meshes);
        EXPECT_FLOAT_EQ(centre[0], 12);
        EXPECT_FLOAT_EQ(centre[1], 1);
        EXPECT_FLOAT_EQ(centre[2], 0);
        // The fourth centre element is written as 1.
        EXPECT_FLOAT_EQ(centre[3], 1);
        EXPECT_XYZ_EQ(((btBoxShape*)h.shape)->getHalfExtentsWithMargin(), btVector3(2, 1, 1));
    }
    {
        ShapeHolder h;
        float centre[4];
        // Tag 8 re-centres the hull on the group's box, so its AABB centre x is about 0 and its
        // width about 4 plus margin.
        h.shape = VEK_CreateGroupCollisionShape(&m, name, 8, centre, h.meshes);
        btVector3 c;
        btVector3 size = AabbSize(h.shape, &c);
        EXPECT_NEAR(c.x(), 0, 0.05f);
        EXPECT_NEAR(size.x(), 4.0f, 0.3f);
    }
    // The single-group builder keeps model coordinates.
    {
        ShapeHolder h;
        // The single-group mesh stays where the group lies in the model, with centre x 12.
        h.shape = VEK_CreateCollisionShapeFromGroup(&m, 1, 6, h.meshes);
        btVector3 c;
        AabbSize(h.shape, &c);
        EXPECT_NEAR(c.x(), 12, 0.05f);
    }
    float centre[4];
    VEK_ChildShapeList none;
    // An unknown group name and a group index past the end both give null and leave the mesh list
    // empty.
    EXPECT_EQ(VEK_CreateGroupCollisionShape(&m, "no such group", 0, centre, none), nullptr);
    EXPECT_EQ(VEK_CreateCollisionShapeFromGroup(&m, 9, 0, none), nullptr);
    EXPECT_EQ(none.size(), 0);
    VEK_FreeModel(&m);
}

TEST(Shapes, JointShapesAreCentredAndMeshesScaledByPointThree) {
    // The fixture's sample with its vertices moved onto corners of the unit
    // cube and bound to joint 0 alone.
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    // Vertex v takes corner v % 6; the 12 bytes copied are the three position floats.
    const float cube[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {1, 1, 1}, {0, 1, 0}, {1, 0, 1}};
    for (uint32_t v = 0; v < m.vertexCount; v++) {
        std::memcpy(m.vertices[v].position, cube[v % 6], 12);
        m.vertices[v].boneIndex = 0;
        // All three extra bone slots are set to -1, so every vertex belongs to joint 0 alone.
        m.vertices[v].extraBones[0] = m.vertices[v].extraBones[1] = m.vertices[v].extraBones[2] = -1;
    }
    const char* joint = VEK_GetJointName(&m, 0);
    // The joint must own at least three vertices before the builders below run.
    ASSERT_GE(VEK_CountJointVertices(&m, joint, 0), 3);
    {
        ShapeHolder h;
        float centre[4];
        // Tag 0 gives a box around the unit cube: centre 0.5 on each axis, a fourth element of 1,
        // and half extents 0.5.
        h.shape = VEK_CreateJointCollisionShape(&m, joint, 0, 0, centre, h.meshes);
        EXPECT_FLOAT_EQ(centre[0], 0.5f);
        EXPECT_FLOAT_EQ(centre[1], 0.5f);
        EXPECT_FLOAT_EQ(centre[2], 0.5f);
        EXPECT_FLOAT_EQ(centre[3], 1.0f);
        EXPECT_XYZ_EQ(((btBoxShape*)h.shape)->getHalfExtentsWithMargin(), btVector3(0.5f, 0.5f, 0.5f));
    }
    {
        ShapeHolder h;
        float centre[4];
        // Tag 6 gives a joint mesh scaled by 0.3 and centred: the unit width becomes 0.3 and the y
        // centre moves to 0.
        h.shape = VEK_CreateJointCollisionShape(&m, joint, 0, 6, centre, h.meshes);
        ASSERT_EQ(h.shape->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);
        btVector3 c;
        btVector3 size = AabbSize(h.shape, &c);
        EXPECT_NEAR(size.x(), 0.3f, 0.01f);
        EXPECT_NEAR(c.y(), 0.0f, 0.01f);
    }
    float centre[4];
    VEK_ChildShapeList none;
    EXPECT_EQ(VEK_CreateJointCollisionShape(&m, "no such joint", 0, 0, centre, none), nullptr);
    VEK_FreeModel(&m);
}

TEST(Shapes, TransformedMeshesFollowThePoseOnlyForAnimatedModels) {
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    ASSERT_EQ(m.hasAnimation, 1);
    btTransform id;
    id.setIdentity();
    ShapeHolder rest;
    // The first mesh is built before any pose is set, and serves as the reference size.
    rest.shape = VEK_CreateCollisionShape(&m, 6, id, rest.meshes);
    const btVector3 restSize = AabbSize(rest.shape);

    // Halfway through the animation; with the global switch on, tag 6 builds from posed vertices.
    VEK_SetAnimationFrame(&m, (float)VEK_GetTotalFrames(&m) * 0.5f);
    VEK_SetUseTransformedMeshes(1);
    ShapeHolder posed, posedBox;
    posed.shape = VEK_CreateCollisionShape(&m, 6, id, posed.meshes);
    posedBox.shape = VEK_CreateCollisionShape(&m, 0, id, posedBox.meshes);
    // With hasAnimation cleared, the same call builds from the rest vertices even though the
    // switch is on; the flag is restored right after.
    m.hasAnimation = 0;
    ShapeHolder still;
    still.shape = VEK_CreateCollisionShape(&m, 6, id, still.meshes);
    m.hasAnimation = 1;
    // The switch is global, so it is turned off again before anything else builds shapes.
    VEK_SetUseTransformedMeshes(0);

    EXPECT_GT((AabbSize(posed.shape) - restSize).length(), 1e-3f) << "the pose should move the mesh";
    EXPECT_LT((AabbSize(still.shape) - restSize).length(), 1e-5f);
    // Primitives keep the stored bounds.
    const btVector3 half((m.boundMax[0] - m.boundMin[0]) * 0.5f, (m.boundMax[1] - m.boundMin[1]) * 0.5f,
                         (m.boundMax[2] - m.boundMin[2]) * 0.5f);
    EXPECT_LT((((btBoxShape*)posedBox.shape)->getHalfExtentsWithMargin() - half).length(), 1e-5f);
    VEK_FreeModel(&m);
}
