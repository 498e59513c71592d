// Which buildings each pass draws, at which level of detail, over a table of
// camera distances; buildings without a body or with a model index outside
// the table are never drawn; the view test removes what is out of view.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "building_draw.h"
#include "vek_model.h"
#include "vek_shadow_params.h"
#include "world_render_state.h"

namespace {

struct Body {
    btSphereShape shape{1.0f};
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    explicit Body(float x) {
        motion.reset(new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), btVector3(x, 0, 0))));
        // Mass 0 makes the body static. The rigid body keeps pointers to the motion state and the
        // shape. Members are destroyed in reverse order, so the body goes first and never outlives
        // what it points to.
        body.reset(new btRigidBody(0.0f, motion.get(), &shape));
    }
};

class BuildingPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Model 0 has three levels and model 1 has none. The shadow globals are shared across the
        // process, so every test sets them here.
        models_[0].originRadius = 10.0f;  // three levels of detail
        models_[0].lodCount = 3;
        models_[1].originRadius = 10.0f;  // none
        models_[1].lodCount = 0;
        VEK_SHADOW_AREA_SIZE = 100.0f;
        gShadowDistanceFade = 50.0f;
    }
    void TearDown() override {
        for (VEK_Ms3d_model& m : models_) m.lodCount = 0;
    }
    std::vector<BuildingPassEntry> Run(BuildingPass pass, const std::vector<BuildingDrawSource>& s,
                                       BuildingVisibilityTest visible = nullptr) {
        std::vector<BuildingPassEntry> out;
        // The model count of 2 makes indices 0 and 1 the only valid models. A null view test means
        // nothing is removed for being out of view.
        CollectBuildingPass(pass, s.data(), (int32_t)s.size(), models_, 2, visible, out);
        return out;
    }
    VEK_Ms3d_model models_[2];
    Body body_{0.0f};
};

// With three levels, a distance under 50 gives -1 (the whole model), 50 to 99 gives 0, 100 to 149
// gives 1, and 150 or more stays at the last level, 2. With one level, 120 is held at 0. With no
// levels the result is always -1.
TEST(BuildingLevels, LevelByDistance) {
    struct Case {
        int lods;
        float d;
        int level;
    } cases[] = {{0, 0, -1},    {0, 1000, -1},  {3, 0, -1},    {3, 49.9f, -1}, {3, 50, 0},
                 {3, 99, 0},    {3, 100, 1},    {3, 150, 2},   {3, 5000, 2},   {1, 120, 0}};
    for (const Case& c : cases) EXPECT_EQ(BuildingLevelOfDetail(c.lods, c.d), c.level) << c.lods << " " << c.d;
}

// The level falls as the distance grows but never drops below 1. For a maximum of 8, distance 5
// gives 7, distance 20 gives 4, and 40 or more gives 1. A maximum of 1 stays at 1 at any distance.
TEST(BuildingLevels, TessellationLevelFallsWithDistance) {
    struct Case {
        float d;
        int maxLevel, level;
    } cases[] = {{0, 1, 1}, {1000, 1, 1}, {0, 8, 8}, {20, 8, 4}, {5, 8, 7}, {39.9f, 8, 1}, {40, 8, 1}, {10, 4, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(BuildingTessellationLevel(c.d, c.maxLevel), c.level) << c.d << " " << c.maxLevel;
}

// These distances are those of LevelByDistance, and model 0's radius is 10. So the colour levels
// match BuildingLevelOfDetail(3, d) up to the cut at 500.
TEST_F(BuildingPassTest, PassesOverCameraDistances) {
    // -2: not drawn. Colour reaches 50 x radius, the others 20 x radius,
    // the shadow pass only inside 100 + 50; reflections use the coarsest level.
    struct Case {
        float d;
        int colour, reflected, normalDepth, deferred, shadow;
    } cases[] = {
        {30, -1, 2, -1, -1, -1},   {60, 0, 2, 0, 0, 0},    {120, 1, 2, 1, 1, 1},
        {150, 2, 2, 2, 2, -2},     {199, 2, 2, 2, 2, -2},  {200, 2, -2, -2, -2, -2},
        {499, 2, -2, -2, -2, -2},  {500, -2, -2, -2, -2, -2},
    };
    const BuildingPass passes[5] = {BUILDING_PASS_COLOUR, BUILDING_PASS_REFLECTED, BUILDING_PASS_NORMAL_DEPTH,
                                    BUILDING_PASS_DEFERRED_NORMALS, BUILDING_PASS_SHADOW};
    for (const Case& c : cases) {
        const int expect[5] = {c.colour, c.reflected, c.normalDepth, c.deferred, c.shadow};
        for (int p = 0; p < 5; ++p) {
            const auto out = Run(passes[p], {{0, c.d, body_.body.get(), 0, 0}});
            // -2 stands for "no entry" because -1 is itself a real level, meaning the whole model.
            if (expect[p] == -2) {
                EXPECT_TRUE(out.empty()) << "distance " << c.d << " pass " << p;
            } else {
                ASSERT_EQ(out.size(), 1u) << "distance " << c.d << " pass " << p;
                EXPECT_EQ(out[0].level, expect[p]) << "distance " << c.d << " pass " << p;
            }
        }
    }
    // A model without levels is always drawn whole, also in reflections.
    for (BuildingPass p : passes) {
        // At 120 a model with levels would get level 1, or 2 in reflections. Model 1 still comes
        // out at -1.
        const auto out = Run(p, {{1, 120, body_.body.get(), 0, 0}});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].level, -1);
    }
}

TEST_F(BuildingPassTest, BuildingsWithoutBodyOrValidModelAreSkippedInEveryPass) {
    const std::vector<BuildingDrawSource> list = {
        {0, 10, nullptr, 0, 0},          // no body
        {-1, 10, body_.body.get(), 0, 0},  // model index outside the table
        {7, 10, body_.body.get(), 0, 0},
        {1, 10, body_.body.get(), 0, 0},  // the one that is drawn
    };
    for (BuildingPass p : {BUILDING_PASS_COLOUR, BUILDING_PASS_REFLECTED, BUILDING_PASS_NORMAL_DEPTH,
                           BUILDING_PASS_DEFERRED_NORMALS, BUILDING_PASS_SHADOW}) {
        const auto out = Run(p, list);
        ASSERT_EQ(out.size(), 1u) << p;
        // index is the position in the source list, so only the fourth source survives.
        EXPECT_EQ(out[0].index, 3);
    }
}

bool EastOnly(const VEK_Ms3d_model*, const VEK_Matrix& m) {
    // m[12] holds the x translation, as the check on the east building's matrix below shows.
    return m.m[12] > 0.0f;
}

TEST_F(BuildingPassTest, ViewTestSeesTheBodyTransform) {
    // The building at -40 fails the test, and so does body_ at 0, because it is not greater than
    // 0. Only the east one, source 1, is kept.
    Body west(-40.0f), east(40.0f);
    const auto out = Run(BUILDING_PASS_COLOUR,
                         {{0, 40, west.body.get(), 0, 0}, {0, 40, east.body.get(), 0, 0}, {0, 40, body_.body.get(), 0, 0}},
                         EastOnly);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].index, 1);
    EXPECT_FLOAT_EQ(out[0].matrix.m[12], 40.0f);
    // m[15] of 1 shows that the whole transform is copied from the body, not just its offset.
    EXPECT_FLOAT_EQ(out[0].matrix.m[15], 1.0f);
}

}  // namespace
