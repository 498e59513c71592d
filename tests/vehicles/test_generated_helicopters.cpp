// The five generated helicopter types, each loaded as the level helicopter
// onto a start in a real physics world: hull and rotors where the type puts
// them, one hinge per rotor body, standing upright at rest after settling,
// and parked intact at the start again after losing its rotors.
#include "active_vehicle.h"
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
#include "player_state.h"
#include "test_util.h"
#include "vehicle_crash.h"
#include "vehicle_level.h"
#include "vehicle_physics.h"
#include "vek_texture.h"
#include "vek_texture_cache.h"
#include "vek_physics_body.h"
#include "active_vehicle.h"
#include "island_layout.h"
#include "terrain_grid.h"
#include "vehicle_def.h"
#include "vehicle_placement.h"
#include "vek_utils.h"
#include "wind.h"

#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

class GeneratedHelicopters : public phystest::WorldTest {
protected:
    static void SetUpTestSuite()
    {
        content_ = new vektest::TempDir();
        ASSERT_TRUE(contentgen::RunSteps(content_->path(), {"helicopters", "ships"}));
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
    // Each type in turn as the level helicopter at the origin, flown and
    // walked with the keyboard's default keys; the keys let go at the end.
    template <typename Fn>
    void ForEachTypeAtTheKeys(Fn fn)
    {
        helitest::InstallKeyboardActions();
        SetDefaultSettings();
        gFrameFactor = 1.0f;
        const float start[3] = {0, 0, 0};
        const int types = (int)contentgen::HelicopterTypes().size();
        for (int n = 0; n < types && !HasFatalFailure(); n++) {
            SCOPED_TRACE(contentgen::HelicopterTypes()[n].name);
            ReleaseLevelHelicopters();
            LoadLevelHelicopter(n, start);
            ASSERT_EQ(gVehicleInstanceCount, 1);
            fn(n, &gVehicleInstances[0]);
        }
        ReleaseLevelHelicopters();
        delete gInputManager;
        gInputManager = nullptr;
        memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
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
    gGroundMarkerFade = 1.0f;
    ForEachTypeAtTheKeys([&](int, VehicleInstance* h) {
        Pilot p{h};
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
    });
}

// A pilot on foot anywhere along a door side of each type, standing beside
// the helicopter at rest on the ground, presses E: a door opens for him to
// get in, and stays his while it opens.
TEST_F(GeneratedHelicopters, EKeyBoardsFromAnywhereAlongEachDoorSide)
{
    ForEachTypeAtTheKeys([&](int n, VehicleInstance* h) {
        AddVehiclesPhysics();
        SetVehicleBodiesActivation(h, 0);
        Step(240);
        const btTransform hull = h->hullBody->body->getWorldTransform();
        const std::vector<std::array<float, 3>> stands = contentgen::HelicopterDoorSideStands(n);
        ASSERT_FALSE(stands.empty());
        // The walking body as the game makes it: a capsule of radius 0.8 and
        // height 0.3, standing still (no gravity, so that it stays put).
        std::unique_ptr<VEK_PhysicObject> walker(
            VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btCapsuleShape(0.8f, 0.3f), 0.0f, VEK_SetMatrixIdentity()));
        gPlayerBody = walker.get();
        gPlayerOnFoot = 1;
        int missed = 0;
        for (const std::array<float, 3>& at : stands) {
            const btVector3 p = hull * btVector3(at[0], at[1], at[2]);
            VEK_Matrix m = VEK_SetMatrixIdentity();
            m[12] = p.x(), m[13] = p.y(), m[14] = p.z();
            VEK_SetBodyTransform(walker->body, m);
            gDoorUseAction = 0;
            gDoorUseHeli = gDoorUseDoor = -1;
            Pilot::Key('E', true);
            UpdateVehicleInstance(h);
            Pilot::Key('E', false);
            UpdateVehicleInstance(h);  // the key up re-arms the use key
            UpdateVehicleDoors();      // the door use stays while the door opens
            const bool boards = gDoorUseAction == 1 && gDoorUseHeli == h->index && gDoorUseDoor >= 0;
            if (!boards && ++missed <= 3)
                ADD_FAILURE() << "no door from (" << at[0] << ", " << at[1] << ", " << at[2] << ") of the hull";
            for (int32_t d = 0; d < h->doorCount; d++)
                SetVehicleDoorOpen(h, d, 0);
        }
        EXPECT_EQ(missed, 0) << "of " << stands.size() << " places";
        gPlayerBody = nullptr;
        gPlayerOnFoot = 0;
        gDoorUseAction = 0;
        gDoorUseHeli = gDoorUseDoor = -1;
    });
}

// ---- The player's helicopter beside the parked one of the content --------------------------

// The content parks the model list's second helicopter type beside the pad.
// The player starts the engine on the pad, lifts off beside it, climbs,
// turns both ways and sets down again, with every helicopter updated each
// frame as the game does: the player's helicopter flies as it does alone,
// and the parked one stays where it stands, still and whole.
class ParkedBeside : public GeneratedHelicopters {
protected:
    void SetUp() override
    {
        GeneratedHelicopters::SetUp();
        delete ground_;
        ground_ = nullptr;
        helitest::InstallKeyboardActions();
        SetDefaultSettings();
        gFrameFactor = 1.0f;
        gWind.strength = 0.0f;
        ASSERT_TRUE(gTerrain.Create(25000.0f, 25000.0f, 10, 10));
        // The model list's types, then the level helicopter's record.
        const int types = (int)contentgen::HelicopterTypes().size();
        ASSERT_GE(types, 2);
        for (int n = 0; n < types; n++) {
            LoadVehicleDef(&gVehicleDefs[n], contentgen::HelicopterTypes()[n].folder.c_str());
            gVehicleDefs[n].index = n;
        }
        gVehicleDefCount = types;
    }
    void TearDown() override
    {
        ClearControlledVehicles();
        delete gInputManager;
        gInputManager = nullptr;
        memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
        gTerrain.Clear();
        GeneratedHelicopters::TearDown();
    }
    // The generated placement's helicopter entries: kind and matrix.
    static std::vector<std::pair<int32_t, VEK_Matrix>> PlacedHelicopters(const std::vector<uint8_t>& file)
    {
        std::vector<std::pair<int32_t, VEK_Matrix>> out;
        int32_t count = 0;
        memcpy(&count, file.data(), 4);
        for (int32_t i = 0; i + 1 < count && 4 + 68 * (size_t)(i + 1) <= file.size(); i++) {
            std::pair<int32_t, VEK_Matrix> e;
            memcpy(&e.first, &file[4 + 68 * (size_t)i], 4);
            memcpy(e.second.m, &file[8 + 68 * (size_t)i], 64);
            out.push_back(e);
        }
        return out;
    }
    // One frame: every helicopter's update, then the world's two half steps.
    static void Frame(int n = 1)
    {
        for (int i = 0; i < n; i++) {
            gGameTimeMs += 17;
            UpdateVehicleInstances();
            VEK_PHYSICS_WORLD->stepSimulation(1.0f / 120.0f, 0, 1.0f / 60.0f);
            VEK_PHYSICS_WORLD->stepSimulation(1.0f / 120.0f, 0, 1.0f / 60.0f);
        }
    }
    static void Hold(int vk, int frames)
    {
        VEK_KEY_DOWN[vk] = 1;
        Frame(frames);
        VEK_KEY_DOWN[vk] = 0;
        Frame(1);
    }
    static btRigidBody* Hull(int i) { return gVehicleInstances[i].hullBody->body; }
    static btVector3 At(int i) { return Hull(i)->getWorldTransform().getOrigin(); }

    // What the flight saw of the player's helicopter.
    struct Flight {
        float climbAfterLiftOff = 0, highest = 0, yawLeft = 0, yawRight = 0;
        float levelledAt = 0, riseWhileTurning = 0;  // heights above the ground
        float lowestRotorSpeedAloft = 20;
        btVector3 end;
    };
    // The pad start, the engine, the lift-off, the climb, both pedals and
    // the descent onto the ground, from a fresh level helicopter.
    static Flight Fly(float ground)
    {
        ResetHeliControls();
        ResetHeliUpdate();
        VehicleInstance* h = &gVehicleInstances[0];
        h->pilot = 0;
        gActiveHeli = h;
        gControlledHeli = 0;
        Flight f;
        auto noteRotor = [&] {
            if (At(0).y() > ground + 5.0f)
                f.lowestRotorSpeedAloft = std::min(f.lowestRotorSpeedAloft, h->rotorSpeed);
            f.highest = std::max(f.highest, At(0).y() - ground);
        };
        Hold('R', 2);
        for (int i = 0; i < 60 * 30 && h->rotorSpeed < 20.0f; i++) Frame();
        EXPECT_EQ(h->rotorSpeed, 20.0f) << "spun up on the pad";
        for (int i = 0; i < 60 * 20 && At(0).y() < ground + 30.0f; i++) {
            VEK_KEY_DOWN['W'] = At(0).y() < ground + 25.0f;
            Frame();
            noteRotor();
            f.climbAfterLiftOff = std::max(f.climbAfterLiftOff, VEK_GetBodyLinearVelocity(Hull(0)).y());
        }
        VEK_KEY_DOWN['W'] = 0;
        // Level off: the collective back down until the climb has stopped.
        for (int i = 0; i < 60 * 10 && VEK_GetBodyLinearVelocity(Hull(0)).y() > 0.3f; i++) {
            VEK_KEY_DOWN['S'] = 1;
            Frame();
            noteRotor();
        }
        VEK_KEY_DOWN['S'] = 0;
        f.levelledAt = At(0).y() - ground;
        for (int key : {'A', 'D'}) {
            VEK_KEY_DOWN[key] = 1;
            for (int i = 0; i < 90; i++) {
                Frame();
                noteRotor();
                f.riseWhileTurning = std::max(f.riseWhileTurning, At(0).y() - ground - f.levelledAt);
            }
            VEK_KEY_DOWN[key] = 0;
            (key == 'A' ? f.yawLeft : f.yawRight) = VEK_GetBodyAngularVelocity(Hull(0)).y();
            Frame(90);
        }
        for (int i = 0; i < 60 * 60 && At(0).y() > ground + 4.0f; i++) {
            VEK_KEY_DOWN['S'] = VEK_GetBodyLinearVelocity(Hull(0)).y() > -2.0f;
            Frame();
            noteRotor();
        }
        VEK_KEY_DOWN['S'] = 0;
        Frame(600);
        f.end = At(0);
        return f;
    }
};

TEST_F(ParkedBeside, ThePlayersHelicopterFliesBesideTheParkedOneAsItDoesAlone)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(VEK_ReadFile(content_->file("data/freefly_vehicles.data").c_str(), file));
    const auto placed = PlacedHelicopters(file);
    ASSERT_EQ(placed.size(), 1u) << "one helicopter parked beside the player's";
    const int32_t kind = placed[0].first;
    const VEK_Matrix parkedAt = placed[0].second;
    EXPECT_EQ(kind, 1) << "the model list's second type";
    const contentgen::IslandLayout isl = contentgen::BuildIslandLayout();
    const float dx = parkedAt[12] - isl.helipad[0], dz = parkedAt[14] - isl.helipad[2];
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 24.0f, 0.5f) << "beside the pad, clear of the rotors";
    const float ground = contentgen::MeshHeight(isl, parkedAt[12], parkedAt[14]);
    EXPECT_NEAR(parkedAt[13] - ground, std::fabs(gVehicleDefs[kind].hullModel.boundMin[1]) + 0.25f, 0.01f)
        << "standing a hand's breadth above the ground";

    // The island's ground here as a flat slab; the pad beside the parked one.
    ground_ = phystest::GroundBox(200, 1, 200, isl.helipad[0], ground, isl.helipad[2], 0);
    const float start[3] = {isl.helipad[0], isl.helipad[2], isl.helipadHeading};

    LoadLevelHelicopter(0, start);
    ASSERT_EQ(gVehicleInstanceCount, 1);
    AddVehiclesPhysics();
    Frame(120);
    const Flight alone = Fly(ground);

    ReleaseLevelHelicopters();
    LoadLevelHelicopter(0, start);
    LoadVehiclePlacementData(file.data(), file.size());
    ASSERT_EQ(gVehicleInstanceCount, 2);
    AddVehiclesPhysics();
    VehicleInstance* parked = &gVehicleInstances[1];
    ASSERT_EQ(parked->defIndex, kind);
    Frame(120);  // settled on its wheels
    const btTransform parkedFrom = Hull(1)->getWorldTransform();
    const Flight beside = Fly(ground);

    for (const Flight* f : {&alone, &beside}) {
        SCOPED_TRACE(f == &alone ? "alone" : "beside the parked one");
        EXPECT_EQ(f->lowestRotorSpeedAloft, 20.0f) << "the rotor keeps turning in flight";
        EXPECT_GT(f->climbAfterLiftOff, 1.0f);
        EXPECT_GT(f->highest, 20.0f);
        EXPECT_LT(f->riseWhileTurning, 5.0f) << "levelled off, it does not climb away";
        EXPECT_GT(f->yawLeft, 0.1f);
        EXPECT_LT(f->yawRight, -0.1f);
        EXPECT_LT(f->end.y() - ground, 8.0f) << "down again";
    }
    EXPECT_LT(beside.end.distance(alone.end), 1.0f) << "the same flight with the parked helicopter there";

    // The parked helicopter: where it stood, upright, engine off, rotor still and on.
    const btTransform parkedTo = Hull(1)->getWorldTransform();
    EXPECT_LT(parkedTo.getOrigin().distance(parkedFrom.getOrigin()), 0.1f);
    EXPECT_GT(parkedTo.getBasis().getColumn(1).y(), 0.99f);
    EXPECT_EQ(parked->engineOn, 0);
    EXPECT_EQ(parked->rotorSpeed, 0.0f);
    EXPECT_NE(parked->mainRotorHinge, nullptr);
    EXPECT_LT(VEK_GetBodyAngularVelocity(parked->mainRotorBody->body).length(), 0.05f);
    EXPECT_EQ(parked->pilot, -1);
    ReleaseLevelHelicopters();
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
