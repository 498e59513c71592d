// The five generated helicopter types, each loaded as the level helicopter
// onto a start in a real physics world: hull and rotors where the type puts
// them, one hinge per rotor body, standing upright at rest after settling,
// and parked intact at the start again after losing its rotors.
#include "contentgen.h"
#include "gen_helicopters.h"
#include "gl_test_window.h"
#include "level_fixture.h"
#include "level_loader.h"
#include "physics_fixture.h"
#include "test_util.h"
#include "vehicle_crash.h"
#include "vehicle_level.h"
#include "vehicle_physics.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"
#include "vek_physics_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class GeneratedHelicopters : public phystest::WorldTest {
protected:
    static void SetUpTestSuite()
    {
        content_ = new vektest::TempDir();
        ASSERT_TRUE(contentgen::RunSteps(content_->path(), {"helicopters"}));
    }
    static void TearDownTestSuite()
    {
        delete content_;
        content_ = nullptr;
    }
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        ASSERT_TRUE(window_.ok());
        ASSERT_TRUE(VEK_CreateTextureCache());
        VEK_TEXTURE_OPTIONS.options[VEK_TEXOPT_LOAD_BY_NAME] = 1;
        for (const contentgen::HelicopterType& t : contentgen::HelicopterTypes()) {
            fs::create_directories(run_.file(t.folder));
            fs::copy(content_->file(t.folder), run_.file(t.folder),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
        gVehicleInstanceCount = 0;
        gVehicleDefCount = 0;
        gLevelHeliLoaded = 0;
        ground_ = phystest::GroundBox(100, 1, 100, 0, 2, 0, 0);
    }
    void TearDown() override
    {
        FreeVehicleInstances();
        FreeVehicleDefs();
        gLevelHeliLoaded = 0;
        delete ground_;
        VEK_DestroyTextureCache();
        phystest::WorldTest::TearDown();
    }
    static vektest::TempDir* content_;
    vektest::GlTestWindow window_{32, 32};
    leveltest::RunFolder run_;
    VEK_PhysicObject* ground_ = nullptr;
};
vektest::TempDir* GeneratedHelicopters::content_ = nullptr;

TEST_F(GeneratedHelicopters, EachTypeStandsOnItsStartAndIsParkedIntactAgain)
{
    const float start[3] = {10, 30, 30};  // x, z, heading
    const int types = (int)contentgen::HelicopterTypes().size();
    ASSERT_GT(types, 0);
    for (int n = 0; n < types; n++) {
        SCOPED_TRACE(n);
        // A new level: the previous helicopter released, then its record.
        ReleaseLevelHelicopters();
        LoadLevelHelicopter(n, start);
        ASSERT_EQ(gVehicleDefCount, 1) << "the previous level's record is reused";
        ASSERT_EQ(gVehicleInstanceCount, 1);
        VehicleInstance* h = &gVehicleInstances[0];
        const VehicleDef& d = gVehicleDefs[0];
        ASSERT_NE(h->hullBody, nullptr);
        ASSERT_NE(h->mainRotorBody, nullptr);
        EXPECT_EQ(h->tailRotorBody != nullptr, d.secondRotorVertical != 0);
        EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), d.secondRotorVertical ? 2 : 1);

        // The hull's up and forward axes turned 30 degrees about y.
        const btTransform hull = h->hullBody->body->getWorldTransform();
        const btVector3 up = hull.getBasis().getColumn(1), forward = hull.getBasis().getColumn(2);
        EXPECT_NEAR(forward.x(), std::sin(30 * SIMD_RADS_PER_DEG), 1e-4f);
        const btVector3 rotorAt = hull.getOrigin() + up * d.mainRotorY + forward * d.mainRotorZ;
        EXPECT_LT((h->mainRotorBody->body->getWorldTransform().getOrigin() - rotorAt).length(), 1e-3f);
        EXPECT_NEAR(hull.getOrigin().y(), 2 + std::fabs(d.hullModel.boundMin[1]) + 0.25f, 0.01f);

        AddVehiclesPhysics();
        SetVehicleBodiesActivation(h, 0);
        Step(240);
        const btTransform rest = h->hullBody->body->getWorldTransform();
        EXPECT_GT(rest.getBasis().getColumn(1).y(), 0.99f) << "upright";
        EXPECT_LT(VEK_GetBodyLinearVelocity(h->hullBody->body).length(), 0.1f) << "at rest";
        EXPECT_LT(std::fabs(rest.getOrigin().x() - 10) + std::fabs(rest.getOrigin().z() - 30), 0.5f);

        ASSERT_TRUE(DetachVehicleRotors(h));
        Step(60);
        AddVehiclesPhysics();
        EXPECT_NE(h->mainRotorHinge, nullptr);
        VEK_Matrix at;
        VEK_GetBodyTransform(&at, h->hullBody->body);
        for (int i = 0; i < 16; i++) EXPECT_NEAR(at[i], h->spawnMatrix[i], 1e-4f) << i;
    }
    ReleaseLevelHelicopters();
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 0);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), 1) << "only the ground";
}

TEST_F(GeneratedHelicopters, EachTypeBreaksApartOnItsDoorGroupsAndBladeElementAndIsRebuilt)
{
    const float start[3] = {-20, 10, 0};
    for (int n = 0; n < (int)contentgen::HelicopterTypes().size(); n++) {
        SCOPED_TRACE(n);
        ReleaseLevelHelicopters();
        LoadLevelHelicopter(n, start);
        ASSERT_EQ(gVehicleInstanceCount, 1);
        VehicleInstance* h = &gVehicleInstances[0];
        ASSERT_GT(VEK_GetChildModelCount(&h->addModels[0]), 0) << "blade elements";
        ASSERT_GT(h->doorCount, 0);
        ASSERT_TRUE(DetachVehicleRotors(h));
        btRigidBody* hinged = h->mainRotorBody->body;
        BreakVehicleApart(h, 1);
        ASSERT_NE(h->mainRotorBody, nullptr);
        EXPECT_NE(h->mainRotorBody->body, hinged);
        EXPECT_NEAR(1.0f / h->mainRotorBody->body->getInvMass(), 60.0f, 1e-3f);
        const btVector3 hull = h->hullBody->body->getWorldTransform().getOrigin();
        for (int32_t d = 0; d < h->doorCount; d++) {
            ASSERT_NE(h->doors[d].looseBody, nullptr) << "door " << d << " has its door group";
            // The loose door starts where the door sits on the hull.
            const btVector3 at = h->doors[d].looseBody->body->getWorldTransform().getOrigin();
            EXPECT_LT((at - hull).length(), h->hullModel.boundRadius + 0.5f) << d;
            EXPECT_GT((at - hull).length(), 0.3f) << d;
        }
        Step(30);
        AddVehiclesPhysics();
        EXPECT_NE(h->mainRotorHinge, nullptr);
        for (int32_t d = 0; d < h->doorCount; d++) EXPECT_EQ(h->doors[d].looseBody, nullptr);
    }
    ReleaseLevelHelicopters();
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumConstraints(), 0);
    EXPECT_EQ(VEK_PHYSICS_WORLD->getNumCollisionObjects(), 1) << "only the ground";
}

}  // namespace
