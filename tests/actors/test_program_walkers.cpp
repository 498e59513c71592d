// Walkers from building joint comments and the placement of actors on their
// points, with the lamps of vehicle actors.
#include "actor_record.h"
#include "actor_walkers.h"
#include "flare_groups.h"
#include "vek_glutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A joint's name, its comment text and its position.
struct Joint {
    const char* name;
    std::string comment;
    float at[3];
};

// A model of bare joints (no parents) with their comments.
void BuildJoints(VEK_Ms3d_model* m, const std::vector<Joint>& joints)
{
    // Only the joint count is non-zero here, so the model holds nothing but joints.
    VEK_AllocateModel(m, 0, 0, 0, 0, (uint16_t)joints.size());
    for (size_t j = 0; j < joints.size(); ++j) {
        VEK_SetJointNames(m, (int32_t)j, joints[j].name, "");
        VEK_SetJointComment(m, (int32_t)j, joints[j].comment.c_str());
        for (int c = 0; c < 3; ++c)
            m->joints[j].position[c] = joints[j].at[c];
    }
    // The model is finished before its joints are set up.
    VEK_FinishModel(m);
    VEK_SetupJoints(m);
}

// The fixed seed makes the model pick, the reverse roll and the radius scatter the same on every
// run.
class Walkers : public ::testing::Test {
protected:
    void SetUp() override
    {
        srand(11);
        InitActorRecord(&a_);
    }
    void TearDown() override { ReleaseProgramActor(&a_); }
    ProgramActor a_{};
};

TEST_F(Walkers, ThreeJointRingFromTheBuildingComments)
{
    VEK_Ms3d_model building;
    // Only "#walker_max 3" on the first joint sets the count. Each "#walker_index k radius [idle
    // [reverse]]" fills point k. Point 0 gives no idle value and gets 20; points 0 and 1 give no
    // reverse value and get 20. The height of every point comes from the door joint's y of 4.
    BuildJoints(&building, {{"#walker", "#walker_max 3", {0, 0, 0}},
                            {"door", "#walker_index 0 2", {10, 4, 0}},
                            {"corner", "#walker_index 1 2 50", {20, 7, 0}},
                            {"yard", "#walker_index 2 2 50 0", {20, 9, 10}}});
    // With the identity matrix, joint positions become point positions unchanged.
    const VEK_Matrix at = VEK_SetMatrixIdentity();
    ASSERT_TRUE(ReadBuildingWalker(&a_, &building, at));
    EXPECT_EQ(a_.pointCount, 3);
    // The points form the ring 0→1→2→0, which makes prev the reverse of next.
    const int next[3] = {1, 2, 0}, prev[3] = {2, 0, 1}, idle[3] = {20, 50, 50}, reverse[3] = {20, 20, 0};
    for (int k = 0; k < 3; ++k) {
        const ProgramPoint& p = a_.points[k];
        EXPECT_EQ(p.next, next[k]) << k;
        EXPECT_EQ(p.prev, prev[k]) << k;
        EXPECT_EQ(p.idleChance, idle[k]) << k;
        EXPECT_EQ(p.reverseChance, reverse[k]) << k;
        EXPECT_FLOAT_EQ(p.radius, 2.0f) << k;
        EXPECT_FLOAT_EQ(p.position[1], 4.0f) << "every point at the height of point 0's joint";
        EXPECT_EQ(p.repeatPause, 1);
        ASSERT_EQ(p.animationCount, 3);
        EXPECT_EQ(p.animations[0].animation, 0);
        EXPECT_EQ(p.animations[1].animation, 14);
        EXPECT_EQ(p.animations[1].loop, 0) << "the phone call plays once";
        EXPECT_EQ(p.animations[2].animation, 12);
        EXPECT_EQ(p.animations[2].delayMin, 3000);
        EXPECT_EQ(p.animations[2].delayMax, 10000);
    }
    EXPECT_FLOAT_EQ(a_.points[2].position[0], 20.0f);
    EXPECT_FLOAT_EQ(a_.points[2].position[2], 10.0f);
    // The model is chosen at random, with the seed, from 4 to 9.
    EXPECT_GE(a_.modelIndex, 4);
    EXPECT_LE(a_.modelIndex, 9);
    EXPECT_FLOAT_EQ(a_.person.y, 4.0f);
    EXPECT_EQ(a_.isVehicle, 0);
}

TEST_F(Walkers, CommentLimits)
{
    struct Case {
        const char* comment;
        int32_t points, actorIndex;
    } cases[] = {
        {"#walker_max 3", 3, -1},
        {"#walker_max 3 #walker_actor_index 12", 3, 12},
        {"#walker_max 3 #walker_actor_index -7", 3, -1},  // below -1: a random person
        {"#walker_max 100", 100, -1},
        {"#walker_max 101", 0, -1},                       // more points than a path holds: none
        {"#walker_max 0", 0, -1},
        {"#walker_max", 0, -1},
        {"", 0, -1},
    };
    for (const Case& c : cases) {
        // Starting at 99 shows that ParseWalkerHeader always writes the index.
        int32_t actorIndex = 99;
        EXPECT_EQ(ParseWalkerHeader(c.comment, &actorIndex), c.points) << c.comment;
        EXPECT_EQ(actorIndex, c.actorIndex) << c.comment;
    }
    float zero = 0;
    bool haveZero = false;
    const float at[3] = {5, 6, 7};
    // The -3 shows whether the point was written.
    a_.points[1].radius = -3;
    ParseWalkerPoints(&a_, 3, "#walker_index 1", at, &zero, &haveZero);
    EXPECT_EQ(a_.points[1].radius, -3) << "a point without its radius is skipped";
    // Indices 3 and -1 fall outside 3 points, so neither is written.
    ParseWalkerPoints(&a_, 3, "#walker_index 3 1 #walker_index -1 1", at, &zero, &haveZero);
    EXPECT_EQ(a_.points[1].animationCount, 0);
    ParseWalkerPoints(&a_, 3, "#walker_index 1 1.5 33.9 7.2", at, &zero, &haveZero);
    EXPECT_FLOAT_EQ(a_.points[1].radius, 1.5f);
    EXPECT_EQ(a_.points[1].idleChance, 33) << "decimals cut to whole numbers";
    EXPECT_EQ(a_.points[1].reverseChance, 7);
    // With haveZero false, y takes the passed zero value of 0.
    EXPECT_FLOAT_EQ(a_.points[1].position[1], 0.0f) << "no point 0 read yet";
}

TEST_F(Walkers, RadiusZeroPlacesExactlyAndTheGoalFollowsTheDirection)
{
    a_.pointCount = 2;
    a_.points[0] = {};
    a_.points[0].position[0] = 3, a_.points[0].position[2] = -4;
    a_.points[0].next = 1, a_.points[0].prev = 1;
    a_.points[1] = {};
    a_.points[1].position[0] = 3, a_.points[1].position[2] = 6;
    // Both links of point 0 lead to point 1, so either direction targets point 1 at z = 6. Only
    // reverseDirection shows the roll: a chance of 0 goes forward and 100 goes back.
    for (int reverse : {0, 100}) {
        a_.points[0].reverseChance = reverse;
        PlaceWalkerFlares(&a_, 0, 1.5f);
        EXPECT_EQ(a_.person.x, 3.0f);
        EXPECT_EQ(a_.person.z, -4.0f);
        EXPECT_EQ(a_.person.y, 1.5f);
        EXPECT_EQ(a_.fixedHeight, 1.5f);
        EXPECT_EQ(a_.reverseDirection, reverse == 100 ? 1 : 0) << "a chance below the roll goes forward";
        EXPECT_EQ(a_.targetPoint, 1);
        EXPECT_EQ(a_.targetPosition[2], 6.0f);
        EXPECT_NEAR(a_.person.heading, VEK_GetHeadingDegrees(3, -4, 3, 6), 1e-4);
    }
    a_.points[0].radius = 2;
    // With a radius of 2, each of 50 placements lies within 2 of (3, -4), a squared distance of at
    // most 4.
    for (int i = 0; i < 50; ++i) {
        PlaceWalkerFlares(&a_, 0, 0);
        const float dx = a_.person.x - 3, dz = a_.person.z + 4;
        EXPECT_LE(dx * dx + dz * dz, 4.0f + 1e-4f);
    }
}

TEST_F(Walkers, VehicleLampsRaiseTheFlareGroupsAndStopAt300)
{
    // Each lamp is stored as {num, group}, so the beacon gives {1, 3}. The group count rises from
    // 1 to 4, one more than the highest group.
    std::vector<Joint> lamps = {{"front", "#walker_flare_group0_num0", {0, 1, 2}},
                                {"beacon", "#walker_flare_group3_num1", {0, 2, 0}}};
    BuildJoints(&gActorModels[22], lamps);
    gFlareGroups.count = 1;
    a_.modelIndex = 22;
    a_.pointCount = 1;
    PlaceWalkerFlares(&a_, 0, 0);
    EXPECT_EQ(a_.isVehicle, 1);
    EXPECT_EQ(a_.driveState, 2);
    EXPECT_FLOAT_EQ(a_.walkSpeed, 0.125f);
    ASSERT_EQ(a_.flareCount, 2);
    EXPECT_EQ(a_.flares[0][0], 0);
    EXPECT_EQ(a_.flares[0][1], 0);
    EXPECT_EQ(a_.flares[1][0], 1);
    EXPECT_EQ(a_.flares[1][1], 3);
    EXPECT_EQ(gFlareGroups.count, 4);

    std::vector<Joint> many;
    static std::vector<std::string> names;
    names.clear();
    // Every name is stored before any c_str() is taken, because growing the vector can move the
    // strings. The vector is static so that the pointers outlive the build.
    for (int n = 0; n < 305; ++n)
        names.push_back("lamp" + std::to_string(n));
    for (int n = 0; n < 305; ++n)
        many.push_back({names[n].c_str(), "#walker_flare_group" + std::to_string(n / 300) + "_num" + std::to_string(n % 300), {0, 0, 0}});
    BuildJoints(&gActorModels[22], many);
    PlaceWalkerFlares(&a_, 0, 0);
    EXPECT_EQ(a_.flareCount, 300);
    // The shared model slot and the group count are reset for later tests.
    VEK_ReleaseModel(&gActorModels[22], 0);
    gFlareGroups.count = 0;
}

}  // namespace
