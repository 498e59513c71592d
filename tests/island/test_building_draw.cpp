// A building drawn by the colour, normal-depth and shadow passes into a small
// target: its roof appears at its body's place; without a body it is skipped.
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "building_draw.h"
#include "building_models.h"
#include "island_fixture.h"
#include "placed_buildings.h"
#include "vek_model.h"
#include "vek_shadow_params.h"

namespace {

using islandtest::IslandGlTest;

int sColourDraws = 0;
void DrawWhole(int32_t index, int32_t) {
    ++sColourDraws;
    VEK_DrawModelGeometry(&gBuildingModels[index]);
}

class BuildingDrawTest : public IslandGlTest {
protected:
    void SetUp() override {
        IslandGlTest::SetUp();
        // A 20 x 20 m roof 20 m up, placed by its body 30 m east.
        ASSERT_TRUE(islandtest::MakeTileModel("gfx/house.ms3d", {{0, 0, 10, 20, 0}}, "lava.png", &gBuildingModels[5]));
        VEK_LoadModelTextures(&gBuildingModels[5]);
        motion_.reset(new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), btVector3(30, 0, 0))));
        body_.reset(new btRigidBody(0.0f, motion_.get(), &shape_));
        LoadBuildingTextures();
        VEK_SHADOW_AREA_SIZE = 1000.0f;
        gBuildingModelDraws = BuildingModelDraws{nullptr, nullptr, DrawWhole, nullptr};
        sColourDraws = 0;
    }
    void TearDown() override {
        gBuildingDrawSources.clear();
        gBuildingCount = 0;
        gBuildingBodies[0].body = nullptr;
        gBuildingModelDraws = BuildingModelDraws{};
        body_.reset();
        VEK_FreeModel(&gBuildingModels[5]);
        IslandGlTest::TearDown();
    }
    static float WindowDepth(float d) {
        const float n = 1.0f, f = 20000.0f;
        return (f + n) / (2 * (f - n)) - f * n / ((f - n) * d) + 0.5f;
    }
    // The level's one placed building: model 5, 30 m from the camera.
    void PlaceBuilding(btRigidBody* body) {
        gBuildingCount = 1;
        gBuildings[0].modelIndex = 5;
        gBuildingBodies[0].body = body;
        gBuildingPlacementInfos[0].cameraDistance = 30.0f;
    }
    btSphereShape shape_{1.0f};
    std::unique_ptr<btDefaultMotionState> motion_;
    std::unique_ptr<btRigidBody> body_;
};

TEST_F(BuildingDrawTest, PassesDrawTheRoofWhereTheBodyIs) {
    const int east = kSize / 2 + 24;  // 30 m east seen from 80 m above the roof
    const int c = kSize / 2;
    PlaceBuilding(body_.get());
    BeginView(1, 0, 1, 0, 100, 0, 0, 90);
    DrawBuildings(0.5f);
    SavePng("island_building.png");
    EXPECT_EQ(sColourDraws, 1);
    EXPECT_EQ(gBuildingDrawCount, 1);
    EXPECT_NEAR(Depth(east, c), WindowDepth(80.0f), 2e-4f);
    EXPECT_EQ(Depth(c, c), 1.0f);  // nothing at the origin: the body moved it
    const auto roof = Pixel(east, c);
    EXPECT_FALSE(roof[0] > 200 && roof[1] < 50 && roof[2] > 200);

    for (void (*pass)() : {DrawBuildingsNormalDepth, DrawBuildingModels}) {
        BeginView(1, 0, 1, 0, 100, 0, 0, 90);
        pass();
        EXPECT_NEAR(Depth(east, c), WindowDepth(80.0f), 2e-4f);
        EXPECT_EQ(Depth(c, c), 1.0f);
    }
}

TEST_F(BuildingDrawTest, BuildingWithoutBodyIsSkippedByEveryPass) {
    PlaceBuilding(nullptr);
    BeginView(1, 0, 1, 0, 100, 0, 0, 90);
    DrawBuildings(0.5f);
    DrawBuildingsReflected(1.0f);
    DrawBuildingsNormalDepth();
    DrawBuildingsDeferredNormals();
    DrawBuildingModels();
    EXPECT_EQ(sColourDraws, 0);
    EXPECT_EQ(gBuildingDrawCount, 0);
    EXPECT_EQ(Depth(kSize / 2 + 24, kSize / 2), 1.0f);
}

// Every pass lists the placed buildings afresh: their model, distance, body
// and the model's first alpha-zero flag; a model index outside the table
// stays listed (the collection skips it) without reading past the settings.
TEST_F(BuildingDrawTest, PassSourcesFollowThePlacedBuildings) {
    gBuildingModelInfos[5].groupSettings = {{1, 0.0f}, {0, 1.0f}};
    gBuildingModelInfos[7].groupSettings.clear();
    gBuildingCount = 3;
    const struct { int32_t model; float distance; btRigidBody* body; uint8_t alphaZero; } want[] = {
        {5, 30.0f, body_.get(), 1}, {7, 12.5f, nullptr, 0}, {BUILDING_MODEL_COUNT, 8.0f, body_.get(), 0}};
    for (int i = 0; i < 3; ++i) {
        gBuildings[i].modelIndex = want[i].model;
        gBuildingPlacementInfos[i].cameraDistance = want[i].distance;
        gBuildingBodies[i].body = want[i].body;
    }
    gBuildingDrawSources = {{0, 0, nullptr, 0, 0}, {0, 0, nullptr, 0, 0}, {0, 0, nullptr, 0, 0}, {0, 0, nullptr, 0, 0}};
    BeginView(1, 0, 1, 0, 100, 0, 0, 90);
    DrawBuildings(0.5f);
    ASSERT_EQ(gBuildingDrawSources.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const BuildingDrawSource& s = gBuildingDrawSources[i];
        EXPECT_EQ(s.model, want[i].model) << i;
        EXPECT_FLOAT_EQ(s.cameraDistance, want[i].distance) << i;
        EXPECT_EQ(s.body, want[i].body) << i;
        EXPECT_EQ(s.alphaZero, want[i].alphaZero) << i;
    }
    EXPECT_EQ(sColourDraws, 1);  // only the building with a body and a model in the table

    // Buildings removed from the level leave the passes.
    gBuildingCount = 0;
    DrawBuildings(0.5f);
    EXPECT_TRUE(gBuildingDrawSources.empty());
    gBuildingModelInfos[5].groupSettings.clear();
    for (int i = 0; i < 3; ++i) gBuildingBodies[i].body = nullptr;
}

}  // namespace
