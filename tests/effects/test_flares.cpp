// Flare groups: the joint collector, the group setters and their bounds, the
// blink clock on the game clock, and the sprite batch's room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flare_model.h"
#include "flares.h"
#include "game_clock.h"

namespace {

class Flares : public ::testing::Test {
protected:
    // Groups, the clock and the sprite batch counts are zeroed so each test starts with no group
    // in use.
    void SetUp() override
    {
        gFlareGroups = {};
        gGameTimeMs = 0;
        ResetFlareSpriteCounts();
    }
};

TEST_F(Flares, CollectorFindsEveryGroupAndRaisesTheCount)
{
    VEK_Ms3d_model m;
    // Pairs hold {joint, group}: joint 1 is group 0 num 0, joint 3 is group 0 num 1 and joint 2 is
    // group 3, sorted by group then number; the count becomes the highest group plus one, 4.
    effectstest::BuildJointModel(&m, {"body", "#flare_group0_num0", "tail #flare_group3_num2 red", "#flare_group0_num1"});
    FlareJointList list;
    // Set to 99 to show that the collector overwrites it.
    list.count = 99;
    CollectFlareGroups(&list, &m);
    ASSERT_EQ(list.count, 3);
    const int expected[3][2] = {{1, 0}, {3, 0}, {2, 3}};  // by group, then by number
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.pairs[i][0], expected[i][0]) << i;
        EXPECT_EQ(list.pairs[i][1], expected[i][1]) << i;
    }
    EXPECT_EQ(gFlareGroups.count, 4);

    // A model without flares empties the list and leaves the count.
    VEK_Ms3d_model bare;
    effectstest::BuildJointModel(&bare, {"root"});
    CollectFlareGroups(&list, &bare);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(gFlareGroups.count, 4);
}

TEST_F(Flares, CommentContainmentCanListOneJointTwice)
{
    VEK_Ms3d_model m;
    effectstest::BuildJointModel(&m, {"#flare_group0_num10", "#flare_group0_num1"});
    FlareJointList list;
    CollectFlareGroups(&list, &m);
    // "num1" is found in the first joint's "num10"; "num10" finds it again.
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.pairs[0][0], 0);
    EXPECT_EQ(list.pairs[1][0], 0);
}

TEST_F(Flares, TheListKeepsAtMost300Pairs)
{
    std::vector<std::string> comments;
    // Three hundred group-0 joints fill the list; the five group-2 pairs are dropped.
    for (int n = 0; n < 300; ++n) comments.push_back("#flare_group0_num" + std::to_string(n) + " ");
    for (int n = 0; n < 5; ++n) comments.push_back("#flare_group2_num" + std::to_string(n) + " ");
    VEK_Ms3d_model m;
    effectstest::BuildJointModel(&m, comments);
    FlareJointList list;
    CollectFlareGroups(&list, &m);
    EXPECT_EQ(list.count, FLARE_JOINT_CAPACITY);
    EXPECT_EQ(list.pairs[299][0], 299);
    EXPECT_EQ(gFlareGroups.count, 3) << "groups past the list's room still count";
}

// The groups in use are those of the loaded models' flare joints: presets
// applied before any model is in change nothing; after the level's models
// every group in use takes its preset, and only group 0 blinks.
TEST_F(Flares, PresetsTakeHoldOnlyForGroupsTheLoadedModelsUse)
{
    // Before any model is collected the count is 0, so the presets touch nothing.
    ApplyFlareGroupPresets(77);
    for (const FlareGroup& g : gFlareGroups.groups) {
        EXPECT_EQ(g.on, 0);
        EXPECT_EQ(g.size, 0.0f);
        EXPECT_EQ(g.texture, 0u);
    }

    std::vector<std::string> comments;
    // One joint per group puts every group in use.
    for (int g = 0; g < FLARE_GROUP_COUNT; ++g) comments.push_back("#flare_group" + std::to_string(g) + "_num0");
    VEK_Ms3d_model m;
    effectstest::BuildJointModel(&m, comments);
    FlareJointList list;
    CollectFlareGroups(&list, &m);
    ASSERT_EQ(gFlareGroups.count, FLARE_GROUP_COUNT);
    ApplyFlareGroupPresets(77);
    // Only group 0 has periods, dark 1000 ms and lit 250 ms; its red of 2.0 runs above 1, and
    // every texture is the argument given.
    const struct {
        float size, r, g, b;
        uint32_t off, on;
    } want[FLARE_GROUP_COUNT] = {
        {0.3f, 2.0f, 0.2f, 0.2f, 1000, 250}, {0.1f, 0.2f, 1.0f, 0.2f, 0, 0}, {0.1f, 1.0f, 0.5f, 0.1f, 0, 0},
        {0.2f, 1.0f, 1.0f, 0.0f, 0, 0},      {0.2f, 1.0f, 0.0f, 0.0f, 0, 0}, {0.3f, 1.0f, 1.0f, 1.0f, 0, 0},
        {10.0f, 0.25f, 1.0f, 0.3f, 0, 0},    {10.0f, 1.0f, 1.0f, 1.0f, 0, 0}};
    for (int i = 0; i < FLARE_GROUP_COUNT; ++i) {
        SCOPED_TRACE(i);
        const FlareGroup& g = gFlareGroups.groups[i];
        EXPECT_EQ(g.on, 1);
        EXPECT_FLOAT_EQ(g.size, want[i].size);
        EXPECT_FLOAT_EQ(g.colour[0], want[i].r);
        EXPECT_FLOAT_EQ(g.colour[1], want[i].g);
        EXPECT_FLOAT_EQ(g.colour[2], want[i].b);
        EXPECT_FLOAT_EQ(g.colour[3], 1.0f);
        EXPECT_EQ(g.offPeriod, want[i].off);
        EXPECT_EQ(g.onPeriod, want[i].on);
        EXPECT_EQ(g.texture, 77u);
    }
}

TEST_F(Flares, SettersIgnoreGroupsNotInUse)
{
    VEK_Ms3d_model m;
    // Groups 4 and 0 are in use, which gives a count of 5; groups 5 to 7 stay untouched.
    effectstest::BuildJointModel(&m, {"#flare_group4_num0", "#flare_group0_num0"});
    FlareJointList list;
    CollectFlareGroups(&list, &m);
    ASSERT_EQ(gFlareGroups.count, 5);
    ApplyFlareGroupPresets(77);
    EXPECT_FLOAT_EQ(gFlareGroups.groups[0].size, 0.3f);
    EXPECT_EQ(gFlareGroups.groups[4].texture, 77u);
    EXPECT_FLOAT_EQ(gFlareGroups.groups[4].colour[1], 0.0f);
    for (int g : {5, 6, 7}) {
        EXPECT_EQ(gFlareGroups.groups[g].on, 0) << g;
        EXPECT_EQ(gFlareGroups.groups[g].size, 0.0f) << g;
        EXPECT_EQ(gFlareGroups.groups[g].texture, 0u) << g;
    }
    // Indexes -1 and 8 and the unused group 5 are all ignored.
    SetFlareGroupParam(-1, 5.0f);
    SetFlareGroupColor(8, 1, 1, 1, 1);
    SetFlareGroupEnabled(5, 1);
    EXPECT_EQ(gFlareGroups.groups[5].on, 0);

    // The reset turns groups off and zeroes their periods but keeps the count, size and colour.
    ResetFlareGroups();
    EXPECT_EQ(gFlareGroups.count, 5);
    EXPECT_EQ(gFlareGroups.groups[0].on, 0);
    EXPECT_EQ(gFlareGroups.groups[0].offPeriod, 0u);
    EXPECT_FLOAT_EQ(gFlareGroups.groups[0].size, 0.3f) << "size and colour stay";
}

TEST_F(Flares, GroupZeroBlinks250LitAnd1000Dark)
{
    VEK_Ms3d_model m;
    effectstest::BuildJointModel(&m, {"#flare_group0_num0", "#flare_group1_num0"});
    FlareJointList list;
    CollectFlareGroups(&list, &m);
    ASSERT_EQ(gFlareGroups.count, 2);
    ApplyFlareGroupPresets(1);
    // The loop starts at 10000 so the first toggle, measured from a last toggle at 0, comes at
    // once.
    gGameTimeMs = 10000;
    std::vector<uint32_t> toggles;
    uint8_t on = gFlareGroups.groups[0].on;
    for (uint32_t t = 10000; t <= 16000; ++t) {
        gGameTimeMs = t;
        UpdateFlareGroupBlink();
        if (gFlareGroups.groups[0].on != on) {
            toggles.push_back(t);
            on = gFlareGroups.groups[0].on;
        }
        // Group 1 has no periods, so it never blinks.
        ASSERT_EQ(gFlareGroups.groups[1].on, 1) << "no periods: the state stays";
    }
    ASSERT_GE(toggles.size(), 6u);
    // The first toggle comes at once (last toggle 0); then lit 251 ms, dark 1001 ms.
    for (size_t i = 1; i < toggles.size(); ++i) {
        const bool wasDark = (i % 2) == 1;  // the first toggle put the group out
        const uint32_t gap = toggles[i] - toggles[i - 1];
        EXPECT_EQ(gap, wasDark ? 1001u : 251u) << i;
    }
}

TEST_F(Flares, BatchTakesOneQuadPast140000FloatsThenRefuses)
{
    // Positions and texture coordinates take 4 floats per vertex (16 per quad) and normals 3 per
    // vertex (12 per quad); the last vertex's normal is (7, -8, 9).
    AddFlareSprite(0.5f, 3, 4, 5, 2, 6, 1.5f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.25f, 0.75f, 7, -8, 9);
    const float pos[16] = {3, -1, 3, 4, -3, -1, 3, 4, -3, 1, 3, 4, 3, 1, 3, 4};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(gFlareSprites.positions[i], pos[i]) << i;
    const float tex[16] = {0.25f, -0.5f, 5, 6, 0.75f, -0.5f, 5, 6, 0.75f, 0.5f, 5, 6, 0.25f, 0.5f, 5, 6};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(gFlareSprites.texCoords[i], tex[i]) << i;
    EXPECT_FLOAT_EQ(gFlareSprites.colours[15], 0.4f);
    EXPECT_FLOAT_EQ(gFlareSprites.normals[9], 7.0f);
    EXPECT_FLOAT_EQ(gFlareSprites.normals[10], -8.0f);
    EXPECT_FLOAT_EQ(gFlareSprites.normals[11], 9.0f);
    EXPECT_EQ(gFlareSprites.normalCount, 12);

    // Adds quads until positionCount stops growing; the 20000 limit ends the loop if it never
    // does.
    int accepted = 1;
    while (accepted < 20000) {
        const int before = gFlareSprites.positionCount;
        AddFlareSprite(0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0);
        if (gFlareSprites.positionCount == before) break;
        ++accepted;
    }
    // One quad beyond the room fits, yet the count stays within FLARE_SPRITE_FLOATS.
    EXPECT_EQ(accepted, FLARE_SPRITE_ROOM / 16 + 1);
    EXPECT_LE(gFlareSprites.positionCount, FLARE_SPRITE_FLOATS);
    ResetFlareSpriteCounts();
    EXPECT_EQ(gFlareSprites.positionCount, 0);
    EXPECT_EQ(gFlareSprites.colourCount, 0);
}

}  // namespace
