// The five generated helicopter types, each loaded as the level helicopter
// onto a start in a real physics world: hull and rotors where the type puts
// them, one hinge per rotor body, standing upright at rest after settling,
// and parked intact at the start again after losing its rotors.
#include "contentgen.h"
#include "gen_helicopters.h"
#include "day_lighting.h"
#include "game_clock.h"
#include "gl_test_window.h"
#include "heli_controls.h"
#include "heli_fixture.h"
#include "heli_update.h"
#include "input_manager.h"
#include "settings.h"
#include "vek_actionmap.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// ---- Each type flown by the pilot's control law ------------------------------------------

struct Pilot {
    VehicleInstance* h;
    // One frame at 60 a second: the helicopter's update, then the world's two half steps.
    void Frame(int n = 1)
    {
        for (int i = 0; i < n; i++) {
            gGameTimeMs += 17;
            UpdateVehicleInstance(h);
            VEK_PHYSICS_WORLD->stepSimulation(1.0f / 120.0f, 0, 1.0f / 60.0f);
            VEK_PHYSICS_WORLD->stepSimulation(1.0f / 120.0f, 0, 1.0f / 60.0f);
        }
    }
    btRigidBody* Hull() const { return h->hullBody->body; }
    float Height() const { return Hull()->getWorldTransform().getOrigin().y(); }
    float Climb() const { return VEK_GetBodyLinearVelocity(Hull()).y(); }
    float Collective() const { return h->controlState[CONTROL_COLLECTIVE]; }
    static void Key(int vk, bool down) { VEK_KEY_DOWN[vk] = down ? 1 : 0; }
    // Holds W or S until the collective, with what its rate still adds while
    // it decays (x 2.5 x 0.9 / 0.1), passes the value; then lets it settle.
    void CollectiveTo(float value)
    {
        auto ahead = [&] { return Collective() + h->controlState[CONTROL_COLLECTIVE_RATE] * 22.5f; };
        const int key = ahead() < value ? 'W' : 'S';
        Key(key, true);
        for (int i = 0; i < 600 && (key == 'W' ? ahead() < value : ahead() > value); i++) Frame();
        Key(key, false);
        Frame(60);
    }
};

TEST_F(GeneratedHelicopters, EachTypeHoversClimbsSinksTurnsAndLands)
{
    helitest::InstallKeyboardActions();
    SetDefaultSettings();
    gFrameFactor = 1.0f;
    gGroundMarkerFade = 1.0f;
    const float start[3] = {0, 0, 0};
    const int types = (int)contentgen::HelicopterTypes().size();
    for (int n = 0; n < types; n++) {
        SCOPED_TRACE(contentgen::HelicopterTypes()[n].name);
        ReleaseLevelHelicopters();
        LoadLevelHelicopter(n, start);
        ASSERT_EQ(gVehicleInstanceCount, 1);
        Pilot p{&gVehicleInstances[0]};
        EXPECT_NEAR(EnginePowerCeiling(p.h), 1.2f, 0.05f) << "full collective at full power doubles the lift";
        ResetHeliControls();
        ResetHeliUpdate();
        // In the air at full rotor speed with the engine at full power.
        VEK_Matrix m = VEK_SetMatrixIdentity();
        m[13] = 60.0f;
        VEK_SetBodyTransform(p.Hull(), m);
        CreateVehicleBodies(p.h);
        p.h->pilot = 0;
        p.h->engineOn = 1;
        p.h->engineStartup = 4.0f;
        p.h->rotorSpeed = 20.0f;
        p.h->enginePower = EnginePowerCeiling(p.h);
        p.Frame(60);

        // Collective 0 lifts 0.95 of the weight: it sinks. The helicopter
        // hovers where collective x power makes up the twentieth.
        p.Frame(120);
        EXPECT_LT(p.Climb(), -0.3f) << "collective 0 sinks";
        const float hover = (50.0f / 0.95f - 50.0f) / p.h->enginePower;
        p.CollectiveTo(hover);
        p.Frame(180);
        const float hoverFrom = p.Height();
        p.Frame(300);
        EXPECT_LT(std::fabs(p.Height() - hoverFrom), 1.5f) << "hover drift over 5 s";
        EXPECT_LT(std::fabs(p.Climb()), 0.3f);

        // W climbs.
        p.CollectiveTo(20.0f);
        EXPECT_NEAR(p.Collective(), 20.0f, 3.0f);
        p.Frame(180);
        EXPECT_GT(p.Climb(), 3.0f);

        // A light S sinks gently.
        p.CollectiveTo(-5.0f);
        EXPECT_NEAR(p.Collective(), -5.0f, 3.0f);
        p.Frame(180);
        EXPECT_LT(p.Climb(), -0.3f);
        EXPECT_GT(p.Climb(), -5.0f);

        p.CollectiveTo(hover);

        // A and D turn.
        for (int key : {'A', 'D'}) {
            Pilot::Key(key, true);
            p.Frame(120);
            Pilot::Key(key, false);
            const float yaw = VEK_GetBodyAngularVelocity(p.Hull()).y();
            if (key == 'A')
                EXPECT_GT(yaw, 0.2f) << "left pedal";
            else
                EXPECT_LT(yaw, -0.2f) << "right pedal";
            p.Frame(120);
        }

        // Down at the gentle sink, onto the ground: upright and at rest.
        p.CollectiveTo(-5.0f);
        for (int i = 0; i < 60 * 60 && p.Height() > 10.0f; i++) p.Frame();
        // On the ground the collective goes all the way down, so the weight
        // rests on the skids and the tilt forces cannot push it along.
        p.CollectiveTo(-50.0f);
        p.Frame(600);
        const btTransform rest = p.Hull()->getWorldTransform();
        EXPECT_LT(rest.getOrigin().y(), 2.0f + std::fabs(gVehicleDefs[0].hullModel.boundMin[1]) + 0.5f) << "landed";
        EXPECT_GT(rest.getBasis().getColumn(1).y(), 0.98f) << "upright";
        EXPECT_LT(VEK_GetBodyLinearVelocity(p.Hull()).length(), 0.1f) << "at rest";
        EXPECT_NE(p.h->mainRotorHinge, nullptr);
        EXPECT_EQ(p.h->rotorSpeed, 20.0f);
    }
    ReleaseLevelHelicopters();
    delete gInputManager;
    gInputManager = nullptr;
    memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
}

// What a pilot asks of each type, through the keys at 60 frames a second:
// it waits on its pad with the engine running, a second of W lifts it into a
// climb, H holds the height, a held pedal turns it by tens of degrees a
// second without tumbling, and full forward cyclic flies at about its data
// sheet's speed. VEK_HANDLING_REPORT prints the figures.
TEST_F(GeneratedHelicopters, EachTypeFliesAsAPilotExpectsAndAsFastAsItsDataSheetSays)
{
    helitest::InstallKeyboardActions();
    SetDefaultSettings();
    gFrameFactor = 1.0f;
    gGroundMarkerFade = 1.0f;
    const float start[3] = {0, 0, 0};
    const int types = (int)contentgen::HelicopterTypes().size();
    for (int n = 0; n < types; n++) {
        const contentgen::HelicopterType& type = contentgen::HelicopterTypes()[n];
        SCOPED_TRACE(type.name);
        ReleaseLevelHelicopters();
        LoadLevelHelicopter(n, start);
        ASSERT_EQ(gVehicleInstanceCount, 1);
        Pilot p{&gVehicleInstances[0]};
        ResetHeliControls();
        ResetHeliUpdate();
        CreateVehicleBodies(p.h);
        AddVehiclesPhysics();
        p.h->pilot = 0;
        p.h->engineOn = 1;
        p.h->engineStartup = 4.0f;
        p.h->rotorSpeed = 20.0f;
        p.h->enginePower = EnginePowerCeiling(p.h);
        auto up = [&] { return p.Hull()->getWorldTransform().getBasis().getColumn(1).y(); };
        auto heading = [&] {
            const btVector3 f = p.Hull()->getWorldTransform().getBasis().getColumn(2);
            return std::atan2(f.x(), f.z()) / SIMD_RADS_PER_DEG;
        };

        // On the pad at collective 0 for 20 s: it stays there.
        p.Frame(60);
        const float pad = p.Height();
        p.Frame(20 * 60);
        EXPECT_LT(std::fabs(p.Height() - pad), 0.05f) << "it waits on its pad";
        EXPECT_GT(up(), 0.99f);

        // A second of W: it lifts off and settles into a climb.
        Pilot::Key('W', true);
        p.Frame(60);
        Pilot::Key('W', false);
        p.Frame(6 * 60);
        const float climb = p.Climb();
        EXPECT_GT(climb, 0.5f) << "climbing";
        EXPECT_LT(climb, 15.0f);

        // H: the height holds within 2 m for 30 s.
        Pilot::Key('H', true);
        p.Frame();
        Pilot::Key('H', false);
        p.Frame(5 * 60);
        ASSERT_EQ(p.h->hoverMode, 1);
        const float held = p.Height();
        float low = held, high = held;
        for (int i = 0; i < 30 * 60; i++) {
            p.Frame();
            low = std::fmin(low, p.Height());
            high = std::fmax(high, p.Height());
        }
        EXPECT_LT(high - held, 2.0f);
        EXPECT_LT(held - low, 2.0f);

        // The left pedal held 5 s: tens of degrees a second, level all the way.
        const float from = heading();
        float turned = 0.0f, last = from, lowestUp = 1.0f;
        Pilot::Key('A', true);
        for (int i = 0; i < 5 * 60; i++) {
            p.Frame();
            float d = heading() - last;
            d -= 360.0f * std::round(d / 360.0f);
            turned += d;
            last = heading();
            lowestUp = std::fmin(lowestUp, up());
        }
        Pilot::Key('A', false);
        EXPECT_GT(std::fabs(turned), 60.0f);
        EXPECT_GT(lowestUp, 0.95f) << "no tumble";
        p.Frame(3 * 60);

        // Hover hold off (its damping is for hovering), the hover collective,
        // then full forward cyclic for 40 s.
        Pilot::Key('H', true);
        p.Frame();
        Pilot::Key('H', false);
        ASSERT_EQ(p.h->hoverMode, 0);
        p.CollectiveTo((50.0f / 0.95f - 50.0f) / p.h->enginePower);
        Pilot::Key(38, true);  // up arrow
        float top = 0.0f;
        for (int i = 0; i < 40 * 60; i++) {
            p.Frame();
            const btVector3 v = VEK_GetBodyLinearVelocity(p.Hull());
            top = std::fmax(top, std::hypot(v.x(), v.z()));
            if (std::getenv("VEK_HANDLING_TRACE") && i % 120 == 0)
                std::printf("  %s t %d speed %.1f up %.3f y %.1f vy %.1f hover %d coll %.1f\n", type.name.c_str(), i / 60,
                            std::hypot(v.x(), v.z()), up(), p.Height(), v.y(), p.h->hoverMode, p.Collective());
        }
        Pilot::Key(38, false);
        const float sheet = type.speed * 0.5144f;  // knots
        EXPECT_GT(top, 0.85f * sheet);
        EXPECT_LT(top, 1.15f * sheet);
        EXPECT_GT(up(), 0.7f) << "nose down, not over";
        if (std::getenv("VEK_HANDLING_REPORT"))
            std::printf("%-8s hover collective %.1f, climb after 1 s of W %.1f m/s, turn %.0f deg/s, top speed %.1f m/s "
                        "(%.0f kn; sheet %.0f kn)\n",
                        type.name.c_str(), (50.0f / 0.95f - 50.0f) / p.h->enginePower, climb, std::fabs(turned) / 5.0f,
                        top, top / 0.5144f, type.speed);
    }
    ReleaseLevelHelicopters();
    delete gInputManager;
    gInputManager = nullptr;
    memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
}

}  // namespace
