// Skeleton posing against hand-computed matrices, skinning on the processor,
// draw preparation's corner arrays and the joint operations in world space.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model_fixture.h"
#include "test_util.h"
#include "vek_model.h"

namespace {

void ExpectVec(const float* got, float x, float y, float z, float eps = 1e-5f) {
    EXPECT_NEAR(got[0], x, eps);
    EXPECT_NEAR(got[1], y, eps);
    EXPECT_NEAR(got[2], z, eps);
}

// A one-joint model; the joint's keys are given.
void OneJoint(VEK_Ms3d_model* m, const std::vector<VEK_JointKey>& rot, const std::vector<VEK_JointKey>& pos) {
    VEK_AllocateModel(m, 1, 0, 0, 0, 1);
    VEK_SetJointNames(m, 0, "j", "");
    VEK_SetJointKeys(m, 0, rot.data(), (uint16_t)rot.size(), pos.data(), (uint16_t)pos.size());
    VEK_FinishModel(m);
}

}  // namespace

TEST(Skeleton, PosesMatchHandComputedMatrices) {
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);  // root; arm (z 0.5 at (1,0,0)); tip (x 0.25 at (0,1,0))
    float p[3];
    // Rest: the tip sits one unit along the arm's turned y axis.
    ASSERT_TRUE(VEK_GetJointPosition(&m, 2, p));
    ExpectVec(p, 1 - std::sin(0.5f), std::cos(0.5f), 0);

    m.transitionsEnabled = 1;  // keeps the pose for transitions
    // Frame 10: arm key rotation z 1.0 (interval starting at the key, s = 0)
    // and the last position key (0, 2, 0).
    VEK_SetAnimationFrame(&m, 10.0f);
    EXPECT_EQ(m.currentFrame, 10.0f);
    const float ax = 1 - 2 * std::sin(0.5f), ay = 2 * std::cos(0.5f);
    ASSERT_TRUE(VEK_GetJointPosition(&m, 1, p));
    ExpectVec(p, ax, ay, 0);
    EXPECT_NEAR(m.joints[1].absoluteAnimated[0][0], std::cos(1.5f), 1e-5);
    EXPECT_NEAR(m.joints[1].absoluteAnimated[1][0], std::sin(1.5f), 1e-5);
    ASSERT_TRUE(VEK_GetJointPosition(&m, 2, p));
    ExpectVec(p, ax - std::sin(1.5f), ay + std::cos(1.5f), 0);
    ExpectVec(m.joints[1].poseRotation, 0, 0, 1.0f);
    ExpectVec(m.joints[1].posePosition, 0, 2, 0);

    // Frame 5: half way: slerp to z 0.5, and with two keys the spline is a
    // smooth step: s = 0.5 gives the middle.
    VEK_SetAnimationFrame(&m, 5.0f);
    ASSERT_TRUE(VEK_GetJointPosition(&m, 1, p));
    ExpectVec(p, 1 - std::sin(0.5f), std::cos(0.5f), 0);
    EXPECT_NEAR(m.joints[1].absoluteAnimated[0][0], std::cos(1.0f), 1e-5);

    // A negative frame restores the rest pose.
    VEK_SetAnimationFrame(&m, -1.0f);
    EXPECT_EQ(0, std::memcmp(m.joints[2].absoluteAnimated, m.joints[2].absoluteRest, 48));
}

TEST(Skeleton, FrameZeroIsInterpolatedAndKeysAtOneTimeAreSafe) {
    VEK_Ms3d_model m;
    OneJoint(&m, {{2, {0, 0, 0.3f}}, {4, {0, 0, 0.6f}}}, {{2, {0, 0, 1}}, {2, {0, 0, 5}}, {2, {0, 0, 9}}});
    // Keys at one time: tangents stay zero, nothing divides by zero.
    for (int i = 0; i < 18; i++) EXPECT_EQ(m.joints[0].keyTrack->trackTangents[i], 0.0f);
    VEK_SetAnimationFrame(&m, 0.0f);  // before the first key: its values
    EXPECT_NEAR(m.joints[0].absoluteAnimated[1][0], std::sin(0.3f), 1e-5);
    EXPECT_NEAR(m.joints[0].absoluteAnimated[2][3], 1.0f, 1e-6);
    VEK_SetAnimationFrame(&m, 2.0f);  // at the common time: the last key
    EXPECT_NEAR(m.joints[0].absoluteAnimated[2][3], 9.0f, 1e-6);
    VEK_SetAnimationFrame(&m, 4.0f);  // the last rotation key's time: the last key
    EXPECT_NEAR(m.joints[0].absoluteAnimated[1][0], std::sin(0.6f), 1e-5);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) EXPECT_TRUE(std::isfinite(m.joints[0].absoluteAnimated[r][c]));
}

TEST(Skeleton, ClosedTrackTangentsAndSlerpRules) {
    VEK_Ms3d_model m;
    OneJoint(&m, {}, {{0, {0, 0, 0}}, {1, {1, 0, 0}}, {3, {3, 0, 0}}});
    const float* t = m.joints[0].keyTrack->trackTangents;
    // Key 0 takes keys 2 and 1 as neighbours: d = 1 - 3 = -2, dt1 = 0 - 3, dt2 = 1, T = -2.
    EXPECT_FLOAT_EQ(t[0], -2 * -3.0f / -2.0f);
    EXPECT_FLOAT_EQ(t[3], -2 * 1.0f / -2.0f);
    // Key 1: d = 3, dt1 = 1, dt2 = 2.
    EXPECT_FLOAT_EQ(t[6], 1.0f);
    EXPECT_FLOAT_EQ(t[9], 2.0f);

    float q0[4] = {0, 0, 0, 1}, q1[4] = {0, 0, 0, -1}, out[4];
    VEK_SlerpQuaternion(q0, q1, 0.5f, out);
    EXPECT_EQ(q1[3], 1.0f);  // negated in place for the short way
    ExpectVec(out, 0, 0, 0);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
    float a[4], b[4];
    const float za[3] = {0, 0, 0}, zb[3] = {0, 0, 2.0f};
    VEK_EulerToQuaternion(za, a);
    VEK_EulerToQuaternion(zb, b);
    VEK_SlerpQuaternion(a, b, 0.25f, out);
    EXPECT_NEAR(out[2], std::sin(0.25f), 1e-5);
    EXPECT_NEAR(out[3], std::cos(0.25f), 1e-5);
}

TEST(Skeleton, ChildBeforeParentUsesThePreviousParentPose) {
    VEK_Ms3d_model m;
    VEK_AllocateModel(&m, 0, 0, 0, 0, 2);
    VEK_SetJointNames(&m, 0, "child", "parent");
    VEK_SetJointNames(&m, 1, "parent", "");
    m.joints[0].position[0] = 1;
    const VEK_JointKey pk[] = {{0, {0, 5, 0}}};
    VEK_SetJointKeys(&m, 1, nullptr, 0, pk, 1);
    VEK_FinishModel(&m);
    EXPECT_EQ(m.joints[0].parentIndex, 1);
    VEK_SetAnimationFrame(&m, 0.0f);
    float p[3];
    VEK_GetJointPosition(&m, 0, p);
    ExpectVec(p, 1, 0, 0);  // parent's pose of the previous call (rest)
    VEK_SetAnimationFrame(&m, 0.0f);
    VEK_GetJointPosition(&m, 0, p);
    ExpectVec(p, 1, 5, 0);
}

TEST(Skinning, VerticesFollowTheirBones) {
    VEK_InitModelSettings(0);
    VEK_SetLodLoading(0);
    vektest::TempDir dir;
    VEK_Ms3d_model built;
    modeltest::BuildSample(&built);
    // Vertex 1 sits at the arm's rest origin; vertex 4 one unit along the arm's x axis.
    built.vertices[4].position[0] = 1 + std::cos(0.5f);
    built.vertices[4].position[1] = std::sin(0.5f);
    built.vertices[4].position[2] = 0;
    built.vertices[0].boneIndex = -1;
    ASSERT_TRUE(VEK_SaveMs3dFile(&built, dir.file("s.ms3d").c_str()));
    VEK_Ms3d_model m;
    VEK_LoadModel(&m, dir.file("s.ms3d").c_str(), 0);
    ASSERT_EQ(m.geometryState, 1);
    ASSERT_NE(m.groups[0].positions, nullptr);
    // Corner k = 3i + (2 - c): corner 0 is triangle 0's vertex 2.
    ExpectVec(m.groups[0].positions, 1, 1, 0);
    ExpectVec(m.groups[0].positions + 6, 0, 0, 0);

    VEK_SetAnimationFrame(&m, 10.0f);
    VEK_UpdateSkinnedVertices(&m);
    EXPECT_EQ(m.busy.load(), 0);
    const float ax = 1 - 2 * std::sin(0.5f), ay = 2 * std::cos(0.5f);
    ExpectVec(m.groups[0].positions + 3, ax, ay, 0);  // triangle 0, corner 1 = vertex 1
    ExpectVec(m.groups[0].positions + 6, 0, 0, 0);    // vertex 0 has no bone
    // Group 1 holds triangle (3, 2, 4): its corner 0 is vertex 4.
    ExpectVec(m.groups[1].positions, ax + std::cos(1.5f), ay + std::sin(1.5f), 0);
    // Normals turn with the bone: (0, 0, 1) about z stays.
    ExpectVec(m.groups[0].normals + 3, 0, 0, 1);

    float out[3];
    m.currentFrame = -1.0f;  // rest without reading the joints
    VEK_SkinVertexPosition(&m, &m.vertices[1], out);
    ExpectVec(out, 1, 0, 0);
}

TEST(Skinning, WeightRules) {
    VEK_Ms3d_model m;
    OneJoint(&m, {}, {{0, {0, 0, 1}}});
    VEK_SetAnimationFrame(&m, 0.0f);
    struct Case {
        uint8_t weights[3];
        int8_t extra[3];
        int expected[4];
        float z;  // skinned z of a vertex at the origin
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {100, 0, 0, 0}, 1.0f},
        {{0, 50, 0}, {0, 0, 0}, {0, 50, 0, 50}, 1.0f},   // n = 0: the main bone with weight 1
        {{60, 60, 10}, {0, 0, 0}, {60, 60, 10, -30}, 1.3f},  // three joints, weights adding to 1.3
        {{50, 30, 0}, {5, 0, 0}, {50, 30, 0, 20}, 0.5f},  // the second joint is bad: only the first counts
    };
    for (const Case& c : cases) {
        VEK_ModelVertex v = {};
        v.boneIndex = 0;
        std::memcpy(v.extraWeights, c.weights, 3);
        std::memcpy(v.extraBones, c.extra, 3);
        int32_t J[4], W[4];
        VEK_GetVertexBoneWeights(&m, &v, J, W);
        for (int k = 0; k < 4; k++) EXPECT_EQ(W[k], c.expected[k]);
        float out[3];
        VEK_SkinVertexPositionWeighted(&m, &v, out);
        EXPECT_NEAR(out[2], c.z, 1e-6);
    }
    VEK_ModelVertex none = {};
    none.boneIndex = -1;
    none.position[0] = 3;
    float out[3];
    VEK_SkinVertexPositionWeighted(&m, &none, out);
    ExpectVec(out, 3, 0, 0);
}

TEST(Skinning, ShaderPathBuildsJointMatricesOnly) {
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    m.shaderSkinning = 1;
    VEK_SetAnimationFrame(&m, 10.0f);
    VEK_UpdateSkinnedVertices(&m);  // no matrices: nothing happens
    EXPECT_EQ(m.jointMatrices, nullptr);
    m.jointMatrices = new VEK_Matrix[3];
    m.ownsJointMatrices = 1;
    VEK_UpdateSkinnedVertices(&m);
    // The arm's skin matrix takes its rest origin to its posed origin.
    const VEK_Vec4 origin(1, 0, 0, 1);
    const VEK_Vec4 moved = VEK_TransformPoint(&m.jointMatrices[1], &origin);
    EXPECT_NEAR(moved.x, 1 - 2 * std::sin(0.5f), 1e-5);
    EXPECT_NEAR(moved.y, 2 * std::cos(0.5f), 1e-5);
    // Whole matrix, by hand: the rest inverse first (turn -0.5 about z round
    // (1, 0, 0)), then the pose (turn 1.5, at the posed origin): a turn of
    // 1.0 about z that moves (1, 0, 0) to the posed origin.
    const float c = std::cos(1.0f), s = std::sin(1.0f);
    const float ax = 1 - 2 * std::sin(0.5f), ay = 2 * std::cos(0.5f);
    const float want[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, ax - c, ay - s, 0, 1};
    const VEK_Matrix direct = VEK_GetJointSkinMatrix(&m, 1);
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(m.jointMatrices[1][i], want[i], 1e-5) << i;
        EXPECT_NEAR(direct[i], want[i], 1e-5) << i;
    }
    // The root does not move between rest and frame 10: identity.
    for (int i = 0; i < 16; i++) EXPECT_NEAR(m.jointMatrices[0][i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5) << i;
}

TEST(JointsInWorld, PositionsThroughTheObjectMatrix) {
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    VEK_SetAnimationFrame(&m, 10.0f);
    VEK_Matrix object = VEK_SetMatrixIdentity();
    object[12] = 10;
    object[14] = -2;
    VEK_Vec4 out(7, 7, 7, 7);
    EXPECT_FALSE(VEK_GetJointPositionWorld(&m, 3, object, &out));
    EXPECT_EQ(out.x, 7.0f);
    ASSERT_TRUE(VEK_GetJointPositionWorld(&m, 1, object, &out));
    EXPECT_NEAR(out.x, 10 + 1 - 2 * std::sin(0.5f), 1e-5);
    EXPECT_NEAR(out.z, -2, 1e-6);
    ASSERT_TRUE(VEK_GetJointRestPositionWorld(&m, 2, object, &out));
    EXPECT_NEAR(out.y, 1, 1e-6);  // the stored rest position, relative to the parent
    EXPECT_NEAR(out.x, 10, 1e-6);
}

TEST(DrawPreparation, TangentsAndBoneArrays) {
    VEK_InitModelSettings(0);
    VEK_SetBoneIndexArrays(1);
    VEK_SetBoneWeightArrays(1);
    VEK_Ms3d_model m;
    modeltest::BuildSample(&m);
    m.triangles[2].s[0] = m.triangles[2].s[1] = m.triangles[2].s[2] = 0.5f;  // degenerate coordinates
    m.useVbo = 0;
    m.deferUpload = 0;
    VEK_PrepareModelDraw(&m);
    const VEK_ModelGroup& g = m.groups[0];
    ASSERT_EQ(g.cornerCount, 6u);
    // Triangle 0 (0,1,2) with s = x, t = y: the tangent is +x.
    ExpectVec(g.tangents, 1, 0, 0);
    ExpectVec(m.groups[1].tangents, 0, 0, 0);  // zero, not NaN
    // Corner 0 is vertex 2: bone 2, extra bones (1, -1, -1), weight 20 %.
    EXPECT_EQ(g.boneIndices[0], 2.0f);
    EXPECT_EQ(g.boneIndices[2], -1.0f);
    EXPECT_FLOAT_EQ(g.boneWeights[0], 0.2f);
    EXPECT_FLOAT_EQ(g.boneWeights[3], 0.8f);
    for (uint32_t k = 0; k < g.cornerCount; k++) EXPECT_EQ(g.cornerIndices[k], k);
    VEK_DeleteModelDrawData(&m);
    EXPECT_EQ(m.groups[0].positions, nullptr);
    EXPECT_EQ(m.geometryState, 1);
    VEK_InitModelSettings(0);
    VEK_SetBoneIndexArrays(0);
    VEK_SetBoneWeightArrays(0);
}
