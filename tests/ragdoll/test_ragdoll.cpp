// Ragdolls built from the generated person model and its ragdoll file: no
// jump when a posed person turns into its ragdoll, bones that follow their
// bodies, joints within their limits, springs and limits switched, refused
// definitions and a clean teardown.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "contentgen.h"
#include "physics_fixture.h"
#include "test_util.h"
#include "vek_image.h"
#include "vek_model.h"
#include "vek_ragdoll.h"

namespace {

using phystest::MakeMatrix;

// The generated content, made once for the whole binary.
const std::string& ContentDir() {
    static vektest::TempDir* dir = [] {
        auto* d = new vektest::TempDir();
        EXPECT_TRUE(contentgen::RunSteps(d->path(), {"person"}));
        return d;
    }();
    return dir->path();
}

VEK_Vec4 Apply(const VEK_Matrix& m, const float p[3]) {
    const VEK_Vec4 v(p[0], p[1], p[2], 1);
    return VEK_TransformPoint(&m, &v);
}

float Distance(const VEK_Vec4& a, const VEK_Vec4& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

VEK_Matrix BodyMatrix(btRigidBody* body) {
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    return m;
}

class Ragdoll : public phystest::WorldTest {
protected:
    void SetUp() override {
        phystest::WorldTest::SetUp();
        VEK_InitModelSettings(0);  // no GL buffers: these tests have no context
        VEK_SetLodLoading(0);
        ASSERT_TRUE(VEK_LoadMs3dFile(&person, (ContentDir() + "/models/person.ms3d").c_str(), 0));
        VEK_InitRagdollDef(&def);
        ASSERT_TRUE(VEK_LoadRagdollDefFile(&def, (ContentDir() + "/data/ragdoll.ini").c_str()));
        ground.reset(phystest::GroundBox(20, 1, 20, 0, 0, 0, VEK_CF_GROUND));
    }
    void TearDown() override {
        ground.reset();
        VEK_FreeRagdollDef(&def);
        phystest::WorldTest::TearDown();
    }

    bool Load(VEK_RagdollDef* d, const std::string& text) {
        VEK_InitRagdollDef(d);
        return VEK_LoadRagdollDefFromMemory(d, text.data(), (int32_t)text.size());
    }

    // Skinned vertex positions carried by m.
    std::vector<VEK_Vec4> Skinned(const VEK_Matrix& m) {
        std::vector<VEK_Vec4> out;
        for (uint32_t v = 0; v < person.vertexCount; v++) {
            float p[3];
            VEK_SkinVertexPosition(&person, &person.vertices[v], p);
            out.push_back(Apply(m, p));
        }
        return out;
    }

    // Largest distance between each vertex as its bone body carries it (the
    // body's matrix times the vertex's offset from the shape centre) and as
    // the updated model draws it under bone 0's body.
    float BoneFollowError(const VEK_Ragdoll& r) {
        const std::vector<VEK_Vec4> drawn = Skinned(BodyMatrix(r.bones[0].body));
        float worst = 0;
        for (uint32_t v = 0; v < person.vertexCount; v++) {
            const int joint = person.vertices[v].boneIndex;
            for (int32_t i = 0; i < r.count; i++) {
                if (r.bones[i].jointIndex != joint) continue;
                const float* c = r.bones[i].centre;
                const float* p = person.vertices[v].position;
                const float local[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
                worst = std::max(worst, Distance(Apply(BodyMatrix(r.bones[i].body), local), drawn[v]));
            }
        }
        return worst;
    }

    // Largest excess of any joint angle over the definition's limits, in
    // radians (as the constraint reads its angles).
    static float LimitExcess(const VEK_Ragdoll& r, const VEK_RagdollDef& d) {
        float worst = 0;
        for (int32_t i = 1; i < r.count; i++) {
            btGeneric6DofSpringConstraint* c = r.bones[i].constraint;
            c->calculateTransforms();
            for (int a = 0; a < 3; a++) {
                const float lo = btNormalizeAngle(d.bones[i].lowerLimit[a] * 0.017453292f);
                const float hi = btNormalizeAngle(d.bones[i].upperLimit[a] * 0.017453292f);
                if (lo > hi) continue;  // a free axis
                const float angle = c->getAngle(a);
                worst = std::max(worst, std::max(lo - angle, angle - hi));
            }
        }
        return worst;
    }

    // Falls for n steps, updating the model every step; the largest bone
    // follow error, and the limit excess while falling and over the last
    // second.
    void Fall(VEK_Ragdoll& r, int n, float* follow, float* falling, float* settled) {
        *follow = *falling = *settled = 0;
        for (int s = 0; s < n; s++) {
            Step(1);
            VEK_UpdateRagdoll(&r);
            *follow = std::max(*follow, BoneFollowError(r));
            const float excess = LimitExcess(r, def);
            *falling = std::max(*falling, excess);
            if (s >= n - 60) *settled = std::max(*settled, excess);
        }
    }

    int RigidBodies() const {
        int n = 0;
        for (int i = 0; i < VEK_PHYSICS_WORLD->getNumCollisionObjects(); i++)
            n += btRigidBody::upcast(VEK_PHYSICS_WORLD->getCollisionObjectArray()[i]) != nullptr;
        return n;
    }

    VEK_Ms3d_model person;
    VEK_RagdollDef def;
    std::unique_ptr<VEK_PhysicObject> ground;
};

TEST_F(Ragdoll, GeneratedPersonMatchesItsRagdollFiles) {
    ASSERT_EQ(def.count, 11);
    EXPECT_EQ(person.jointCount, 12);  // one bone per joint but the eyes, which carry no vertices
    EXPECT_TRUE(person.hasAnimation);
    EXPECT_EQ(person.totalFrames, 24);
    for (int32_t i = 0; i < def.count; i++) {
        SCOPED_TRACE(def.bones[i].jointName);
        EXPECT_GE(VEK_FindJoint(&person, def.bones[i].jointName), 0);
        EXPECT_GT(VEK_CountJointVertices(&person, def.bones[i].shapeSource, (int8_t)def.bones[i].weightThreshold), 0);
        EXPECT_GT(def.bones[i].mass, 0.0f);
        if (i > 0) EXPECT_LT(def.bones[i].parent, i);
    }
    EXPECT_EQ(vektest::ReadText(ContentDir() + "/data/ragdoll.ini"),
              vektest::ReadText(ContentDir() + "/models/person_ragdoll.ini"));
    EXPECT_NE(vektest::ReadText(ContentDir() + "/data/ragdoll.ini").find("\r\n"), std::string::npos);

    // Every material is opaque and has its texture beside the model.
    for (int g = 0; g < person.materialCount; g++) {
        const VEK_ModelMaterial& mat = person.materials[g];
        SCOPED_TRACE(mat.name);
        EXPECT_EQ(mat.transparency, 1.0f);
        ASSERT_NE(mat.textureNames[0], nullptr);
        VEK_Image* image = VEK_LoadImage((ContentDir() + "/models/" + mat.textureNames[0]).c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 128);
        VEK_FreeImage(image);
    }

    VEK_Ms3d_model idle;
    ASSERT_TRUE(VEK_LoadMs3dFile(&idle, (ContentDir() + "/models/person_idle.ms3d").c_str(), 0));
    EXPECT_EQ(idle.jointCount, 12);
    EXPECT_EQ(idle.totalFrames, 48);
    // Mid-stride the legs are apart; idle keeps them together.
    VEK_SetAnimationFrame(&person, 6);
    VEK_SetAnimationFrame(&idle, 12);
    float walkL[3], walkR[3], idleL[3], idleR[3];
    const int shinL = VEK_FindJoint(&person, "shin_l"), shinR = VEK_FindJoint(&person, "shin_r");
    VEK_GetJointPosition(&person, shinL, walkL);
    VEK_GetJointPosition(&person, shinR, walkR);
    VEK_GetJointPosition(&idle, shinL, idleL);
    VEK_GetJointPosition(&idle, shinR, idleR);
    EXPECT_GT(std::fabs(walkL[2] - walkR[2]), 0.2f);
    EXPECT_LT(std::fabs(idleL[2] - idleR[2]), 0.01f);
}

// The Done-when case: a walking person turns into a ragdoll that falls
// without a jump, its bones follow the bodies and its joints keep their limits.
TEST_F(Ragdoll, PilotSharesThePersonSkeletonWithTheEyesAtJoint7) {
    VEK_Ms3d_model pilot;
    ASSERT_TRUE(VEK_LoadMs3dFile(&pilot, (ContentDir() + "/models/people/pilot.ms3d").c_str(), 0));
    // The vehicles' boarding and seat animations are made for the person
    // and copied onto the pilot joint by joint.
    ASSERT_EQ(pilot.jointCount, person.jointCount);
    for (int j = 0; j < pilot.jointCount; j++) EXPECT_STREQ(pilot.joints[j].name, person.joints[j].name) << j;
    EXPECT_STREQ(pilot.joints[7].name, "eyes");
    // Above the head joint and in the face, which looks along +z.
    EXPECT_EQ(pilot.joints[7].parentIndex, VEK_FindJoint(&pilot, "head"));
    float eyes[3];
    ASSERT_TRUE(VEK_GetJointRestPosition(&pilot, 7, eyes));
    EXPECT_GT(eyes[1], 0.1f);
    EXPECT_GT(eyes[2], 0.05f);
    // Its flight suit lies beside it.
    for (int g = 0; g < pilot.materialCount; g++) {
        ASSERT_NE(pilot.materials[g].textureNames[0], nullptr);
        VEK_Image* image = VEK_LoadImage((ContentDir() + "/models/people/" + pilot.materials[g].textureNames[0]).c_str());
        ASSERT_NE(image, nullptr) << pilot.materials[g].textureNames[0];
        VEK_FreeImage(image);
    }
    // The people's ragdoll builds on the pilot too (the dead player).
    VEK_Ragdoll r;
    ASSERT_TRUE(VEK_CreateRagdoll(&r, VEK_PHYSICS_WORLD, &pilot, &def, MakeMatrix(0, 1, 0, 0, 0, 1, 0), 0));
    EXPECT_EQ(VEK_GetRagdollBoneCount(&r), def.count);
    VEK_DestroyRagdoll(&r);
    VEK_ReleaseModel(&pilot, 0);
}

TEST_F(Ragdoll, PosedPersonFallsWithoutAJump) {
    VEK_SetAnimationFrame(&person, 6);  // mid-stride
    const VEK_Matrix placement = MakeMatrix(0, 1, 0, 30, 5, 0.3f, -3);
    const std::vector<VEK_Vec4> before = Skinned(placement);

    VEK_Ragdoll r;
    ASSERT_TRUE(VEK_CreateRagdoll(&r, VEK_PHYSICS_WORLD, &person, &def, placement, 0));
    ASSERT_EQ(VEK_GetRagdollBoneCount(&r), 11);
    EXPECT_EQ(person.ragdollDriven, 1);
    EXPECT_EQ(RigidBodies(), 12);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 10);

    // Before any step the update reproduces the pose the model had.
    VEK_UpdateRagdoll(&r);
    const std::vector<VEK_Vec4> after = Skinned(BodyMatrix(r.bones[0].body));
    float worst = 0;
    for (size_t v = 0; v < before.size(); v++) worst = std::max(worst, Distance(before[v], after[v]));
    EXPECT_LT(worst, 1e-4f);
    EXPECT_LT(BoneFollowError(r), 1e-4f);
    EXPECT_LT(LimitExcess(r, def), 1e-3f) << "the pose starts inside every limit";

    // The first step moves every body by about what gravity gives it.
    std::vector<btVector3> start;
    for (int32_t i = 0; i < r.count; i++) start.push_back(r.bones[i].body->getWorldTransform().getOrigin());
    Step(1);
    for (int32_t i = 0; i < r.count; i++) {
        SCOPED_TRACE(def.bones[i].jointName);
        EXPECT_LT((r.bones[i].body->getWorldTransform().getOrigin() - start[i]).length(), 0.01f);
        EXPECT_LT(r.bones[i].body->getAngularVelocity().length(), 0.5f);
    }

    VEK_DestroyRagdoll(&r);
    EXPECT_EQ(RigidBodies(), 1);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 0);

    // Thrown out as the game throws people out of moving vehicles, in a few
    // directions: the model follows the bodies every frame. Bullet's joint
    // limits are soft, so a hard landing bends a joint past its limit for a
    // moment; once the ragdoll lies still every joint is back within a few
    // degrees (the weight of the limbs still leans on the soft limits).
    const btVector3 throws[] = {btVector3(2, 0, 1), btVector3(-1.5f, 0, 0.5f), btVector3(0, 0, -2)};
    for (const btVector3& v : throws) {
        SCOPED_TRACE(testing::Message() << "thrown at " << v.x() << ", " << v.z());
        VEK_SetAnimationFrame(&person, 6);  // the update wrote the last ragdoll's pose into the joints
        VEK_Ragdoll thrown;
        ASSERT_TRUE(VEK_CreateRagdoll(&thrown, VEK_PHYSICS_WORLD, &person, &def, placement, 0));
        for (int32_t i = 0; i < thrown.count; i++) thrown.bones[i].body->setLinearVelocity(v);
        float follow, falling, settled;
        Fall(thrown, 240, &follow, &falling, &settled);
        EXPECT_LT(follow, 1e-3f);
        EXPECT_LT(falling, 0.6f);
        EXPECT_LT(settled, 0.15f);
        // It lies on the ground, nothing sunk through it.
        float top = -1e9f, bottom = 1e9f;
        for (int32_t i = 0; i < thrown.count; i++) {
            const float y = thrown.bones[i].body->getWorldTransform().getOrigin().y();
            top = std::max(top, y);
            bottom = std::min(bottom, y);
        }
        EXPECT_LT(top, 0.7f);
        EXPECT_GT(bottom, -0.05f);
        VEK_DestroyRagdoll(&thrown);
    }
    Step(2);

    // The same fall with the limits off bends the joints far past them.
    VEK_SetAnimationFrame(&person, 6);
    VEK_Ragdoll loose;
    ASSERT_TRUE(VEK_CreateRagdoll(&loose, VEK_PHYSICS_WORLD, &person, &def, placement, 0));
    VEK_EnableRagdollLimits(&loose, 0);
    for (int32_t i = 0; i < loose.count; i++) loose.bones[i].body->setLinearVelocity(throws[0]);
    float follow, falling, settled;
    Fall(loose, 240, &follow, &falling, &settled);
    EXPECT_GT(falling, 1.0f);
    VEK_DestroyRagdoll(&loose);
}

TEST_F(Ragdoll, LimitsSpringsAndFlagsOfASmallDefinition) {
    VEK_RagdollDef small;
    ASSERT_TRUE(Load(&small,
                     "#init_bone 3\n"
                     "#bone 0 chest #V_GROUP jacket 0 #M_WOOD #C_BOX 10 0 0 0 0 0 0 0 1\n"
                     "#bone 1 head #V_JOINT head 0 #M_WOOD #C_SPHERE 4 45 270 -30 60 300 30 0 0\n"
                     "#bone 2 thigh_l #V_JOINT thigh_l 0 #M_WOOD #C_BOX 4 -10 -10 -10 10 10 10 0 1\n"
                     "#spring_bone 1 #Y 20 0.5\n"));
    VEK_Ragdoll r;
    ASSERT_TRUE(VEK_CreateRagdoll(&r, VEK_PHYSICS_WORLD, &person, &small, MakeMatrix(0, 1, 0, 0, 0, 0.2f, 0), 0));

    // Degrees become radians normalised to -pi..pi: 45 -> 0.785398, 270 -> -1.570796.
    btVector3 lo, hi;
    r.bones[1].constraint->getAngularLowerLimit(lo);
    r.bones[1].constraint->getAngularUpperLimit(hi);
    EXPECT_NEAR(lo.x(), 0.785398f, 1e-5f);
    EXPECT_NEAR(lo.y(), -1.570796f, 1e-5f);
    EXPECT_NEAR(lo.z(), -0.523599f, 1e-5f);
    EXPECT_NEAR(hi.y(), -1.047198f, 1e-5f);
    // Only the axis with a spring value has a spring.
    EXPECT_FALSE(r.bones[1].constraint->isSpringEnabled(3));
    EXPECT_TRUE(r.bones[1].constraint->isSpringEnabled(4));
    EXPECT_FALSE(r.bones[1].constraint->isSpringEnabled(5));
    EXPECT_FLOAT_EQ(r.bones[1].constraint->getStiffness(4), 20.0f);
    VEK_EnableRagdollSprings(&r, 0);
    EXPECT_FALSE(r.bones[1].constraint->isSpringEnabled(4));
    VEK_EnableRagdollSprings(&r, 1);
    EXPECT_TRUE(r.bones[1].constraint->isSpringEnabled(4));
    EXPECT_FALSE(r.bones[2].constraint->isSpringEnabled(3));

    VEK_EnableRagdollLimits(&r, 0);
    r.bones[2].constraint->getAngularLowerLimit(lo);
    r.bones[2].constraint->getAngularUpperLimit(hi);
    EXPECT_XYZ_EQ(lo, btVector3(1, 1, 1));
    EXPECT_XYZ_EQ(hi, btVector3(-1, -1, -1));
    VEK_EnableRagdollLimits(&r, 1);
    r.bones[2].constraint->getAngularLowerLimit(lo);
    EXPECT_NEAR(lo.x(), -0.174533f, 1e-5f);

    // noCollide 0 lets the head touch its parent; 1 keeps the thigh apart.
    btRigidBody* chest = VEK_GetRagdollBoneBody(&r, 0);
    EXPECT_TRUE(VEK_GetRagdollBoneBody(&r, 1)->checkCollideWithOverride(chest));
    EXPECT_FALSE(VEK_GetRagdollBoneBody(&r, 2)->checkCollideWithOverride(chest));
    EXPECT_EQ(VEK_GetRagdollBoneBody(&r, 3), nullptr);
    EXPECT_EQ(VEK_GetRagdollBoneBody(&r, -1), nullptr);

    // Each body carries a ragdoll-bone record owned by the ragdoll.
    const VEK_BodyUserRecord* record = static_cast<VEK_BodyUserRecord*>(chest->getUserPointer());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, VEK_BODY_KIND_RAGDOLL_BONE);
    EXPECT_EQ(record->owner, &r);
    EXPECT_EQ(record->model, nullptr);
    EXPECT_EQ(chest->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY, 0);

    // A group bone is centred on its group's box.
    EXPECT_NEAR(r.bones[0].centre[1], (0.9f + 1.55f) * 0.5f, 1e-4f);  // the torso and both arms

    VEK_AddRagdollCollisionFlags(&r, VEK_CF_GAME_OBJECT);
    for (int i = 0; i < 3; i++) EXPECT_TRUE(VEK_GetRagdollBoneBody(&r, i)->getCollisionFlags() & VEK_CF_GAME_OBJECT);
    VEK_RemoveRagdollCollisionFlags(&r, VEK_CF_GAME_OBJECT);
    EXPECT_FALSE(chest->getCollisionFlags() & VEK_CF_GAME_OBJECT);
    VEK_SetRagdollGravity(&r, btVector3(0, -7.5f, 0));
    EXPECT_XYZ_EQ(chest->getGravity(), btVector3(0, -7.5f, 0));
    EXPECT_EQ(chest->getActivationState(), ACTIVE_TAG);

    // Joints no bone drives follow their parents at the update.
    EXPECT_TRUE(VEK_IsRagdollJoint(&r, VEK_FindJoint(&person, "head")));
    const int arm = VEK_FindJoint(&person, "upperarm_l");
    EXPECT_FALSE(VEK_IsRagdollJoint(&r, arm));
    Step(30);
    VEK_UpdateRagdoll(&r);
    float expect[3][4];
    VEK_ConcatJointTransform(person.joints[person.joints[arm].parentIndex].absoluteAnimated,
                             person.joints[arm].localAnimated, expect);
    for (int row = 0; row < 3; row++)
        for (int c = 0; c < 4; c++) EXPECT_FLOAT_EQ(person.joints[arm].absoluteAnimated[row][c], expect[row][c]);

    // Placing from the model puts each body back at its joint's pose in model space.
    VEK_PlaceRagdollFromModel(&r);
    for (int32_t i = 0; i < r.count; i++) {
        const VEK_Matrix body = BodyMatrix(r.bones[i].body);
        const VEK_Matrix bo = VEK_MultiplyMatrices(&r.bones[i].offset, &body);
        float j[16];
        VEK_GetJointMatrix(&person, r.bones[i].jointIndex, j);
        for (int k = 12; k < 15; k++) EXPECT_NEAR(bo[k], j[k], 1e-4f);
    }

    VEK_DestroyRagdoll(&r);
    VEK_FreeRagdollDef(&small);
}

TEST_F(Ragdoll, DefinitionsThatDoNotFitTheModelAreRefused) {
    const char* head = "#init_bone 2\n#bone 0 pelvis #V_JOINT pelvis 0 #M_WOOD #C_BOX 10 0 0 0 0 0 0 0 1\n";
    struct Case {
        const char* name;
        const char* bone1;
    };
    const Case cases[] = {
        {"joint name the model lacks", "#bone 1 tail #V_JOINT chest 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 1\n"},
        {"parent past the bones", "#bone 1 chest #V_JOINT chest 2 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 1\n"},
        {"negative parent", "#bone 1 chest #V_JOINT chest -1 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 1\n"},
        {"its own parent", "#bone 1 chest #V_JOINT chest 1 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 1\n"},
        {"no kind", "#bone 1 chest #V_MESH chest 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 1\n"},
        {"mass not a number", "#bone 1 chest #V_JOINT chest 0 #M_WOOD #C_BOX nan 0 0 0 0 0 0 0 1\n"},
        {"negative mass", "#bone 1 chest #V_JOINT chest 0 #M_WOOD #C_BOX -3 0 0 0 0 0 0 0 1\n"},
        {"shape joint without vertices", "#bone 1 chest #V_JOINT nosuch 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 1\n"},
        {"shape group the model lacks", "#bone 1 chest #V_GROUP wings 0 #M_WOOD #C_BOX 1 0 0 0 0 0 0 0 1\n"},
        {"bone line missing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VEK_RagdollDef bad;
        ASSERT_TRUE(Load(&bad, std::string(head) + c.bone1));
        VEK_Ragdoll r;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(VEK_CreateRagdoll(&r, VEK_PHYSICS_WORLD, &person, &bad, MakeMatrix(0, 1, 0, 0, 0, 0, 0), 0));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("ragdoll refused"), std::string::npos) << log;
        EXPECT_EQ(VEK_GetRagdollBoneCount(&r), 0);
        EXPECT_EQ(VEK_GetRagdollBoneBody(&r, 0), nullptr);
        EXPECT_EQ(RigidBodies(), 1);
        EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 0);
        VEK_UpdateRagdoll(&r);
        VEK_DestroyRagdoll(&r);
        VEK_FreeRagdollDef(&bad);
    }
    // No definition, no bones, no skeleton.
    VEK_Ragdoll r;
    VEK_RagdollDef none;
    VEK_InitRagdollDef(&none);
    EXPECT_FALSE(VEK_CreateRagdoll(&r, VEK_PHYSICS_WORLD, &person, &none, MakeMatrix(0, 1, 0, 0, 0, 0, 0), 0));
    EXPECT_FALSE(VEK_CreateRagdoll(&r, VEK_PHYSICS_WORLD, &person, nullptr, MakeMatrix(0, 1, 0, 0, 0, 0, 0), 0));
    VEK_Ms3d_model bare;
    EXPECT_FALSE(VEK_CreateRagdoll(&r, VEK_PHYSICS_WORLD, &bare, &def, MakeMatrix(0, 1, 0, 0, 0, 0, 0), 0));
    EXPECT_EQ(RigidBodies(), 1);
}

TEST_F(Ragdoll, DestructionRemovesEveryConstraintOnItsBodies) {
    // noCollide 0: Bullet keeps such joints only in the world's list, not in
    // the bodies' references, and they must still leave with the bodies.
    VEK_RagdollDef open;
    ASSERT_TRUE(Load(&open,
                     "#init_bone 2\n"
                     "#bone 0 pelvis #V_JOINT pelvis 0 #M_WOOD #C_BOX 10 0 0 0 0 0 0 0 0\n"
                     "#bone 1 chest #V_JOINT chest 0 #M_WOOD #C_BOX 8 -20 -20 -20 20 20 20 0 0\n"));
    VEK_Ragdoll r;
    ASSERT_TRUE(VEK_CreateRagdoll(&r, VEK_PHYSICS_WORLD, &person, &open, MakeMatrix(0, 1, 0, 0, 0, 0.5f, 0), 0));
    EXPECT_EQ(r.bones[1].body->getNumConstraintRefs(), 0);

    // Other code hangs the pelvis on a hook, with and without collisions between.
    std::unique_ptr<VEK_PhysicObject> hook(
        VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btSphereShape(0.1f), 0, phystest::Translation(0, 3, 0)));
    btPoint2PointConstraint rope(*hook->body, *r.bones[0].body, btVector3(0, 0, 0), btVector3(0, 0.5f, 0));
    btPoint2PointConstraint tether(*hook->body, *r.bones[1].body, btVector3(0, 0, 0), btVector3(0, 0.5f, 0));
    VEK_PHYSICS_WORLD->addConstraint(&rope, true);
    VEK_PHYSICS_WORLD->addConstraint(&tether, false);
    Step(10);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 3);

    VEK_DestroyRagdoll(&r);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 0);
    EXPECT_EQ(hook->body->getNumConstraintRefs(), 0);
    EXPECT_EQ(RigidBodies(), 2);
    Step(10);  // nothing left in the world points at a deleted body
    VEK_FreeRagdollDef(&open);
}

// The world goes first (a shutdown) while ragdolls are alive: it takes their
// bones with it, and their destruction afterwards touches nothing that is gone.
TEST_F(Ragdoll, WorldDestroyedFirstTakesTheRagdollsWithIt) {
    VEK_Ragdoll own, shared;
    ASSERT_TRUE(VEK_CreateRagdoll(&own, VEK_PHYSICS_WORLD, &person, &def, MakeMatrix(0, 1, 0, 0, 0, 1, 0), 1));
    ASSERT_TRUE(VEK_CreateRagdoll(&shared, VEK_PHYSICS_WORLD, &person, &def, MakeMatrix(0, 1, 0, 0, 3, 1, 0), 0));
    ASSERT_EQ(own.ownsModel, 1);
    // A rope of other code between the two, only in the world's list.
    btPoint2PointConstraint rope(*own.bones[0].body, *shared.bones[0].body, btVector3(1, 0, 0), btVector3(-1, 0, 0));
    VEK_PHYSICS_WORLD->addConstraint(&rope, false);
    Step(5);

    VEK_DestroyPhysicsWorld();
    for (VEK_Ragdoll* r : {&own, &shared}) {
        EXPECT_EQ(VEK_GetRagdollBoneCount(r), 0);
        EXPECT_EQ(r->bones, nullptr);
        VEK_DestroyRagdoll(r);
        EXPECT_EQ(VEK_GetRagdollModel(r), nullptr);
    }
    EXPECT_EQ(ground->body, nullptr);
    // The cloned model, bone records, shapes and meshes went with the world
    // (the leak check sees them).
}

}  // namespace
