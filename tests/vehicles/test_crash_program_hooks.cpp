// The helicopter crash with the hooks the program installs at start-up (the
// frame's InstallFrameSeams), not fakes: the mission's contact scan, its
// hooked target with the target model's "#strength", and its failure. An
// object hanging on the cargo hook is dropped onto the ground in a real
// physics world.
#include "active_vehicle.h"
#include "building_models.h"
#include "buildings.h"
#include "frame_seams.h"
#include "game_clock.h"
#include "game_hooks.h"
#include "heli_fixture.h"
#include "heli_update.h"
#include "mission_block.h"
#include "music_cues.h"
#include "vehicle_crash.h"
#include "vehicle_physics.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <memory>

namespace {

using phystest::Translation;

const int32_t kTargetModel = 7;

class CrashProgramHooks : public helitest::HeliTest {
protected:
    void SetUp() override
    {
        helitest::HeliTest::SetUp();
        InstallFrameSeams();
        ResetMissionState();
        ASSERT_TRUE(AllocateMissionParts(1));
        gMission.active = 1;
        gMission.currentPart = 0;
        gMission.parts[0].targetCount = 1;
        gMission.parts[0].targets[0].objectIndex = 0;
        gMission.hookedTarget = 0;
        gFlightMusicOn = 0;
        ground_.reset(phystest::GroundBox(50, 1, 50, 0, 0, 0, 0));
        phystest::BuildBoxes(&crateModel_, {{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f}});
        gBuildingCount = 1;
        gBuildings[0].modelIndex = kTargetModel;
        gGameTimeMs = 100000;
    }
    void TearDown() override
    {
        gCargoHookJoint = nullptr;
        gBuildingBodies[0].body = nullptr;
        gBuildingCount = 0;
        gBuildingModelInfos[kTargetModel].strength = 0.0f;
        crate_.reset();
        joint_.reset();
        ground_.reset();
        VEK_ReleaseModel(&crateModel_, 0);
        FreeMissionParts();
        ResetMissionState();
        gCrashHooks = {};
        helitest::HeliTest::TearDown();
    }
    // The hooked crate (50 kg) dropped from the height onto the ground; the
    // helicopter's crash steps run after every physics step.
    void DropHookedCrate(VehicleInstance* heli, float height)
    {
        crate_.reset(new VEK_PhysicObject(VEK_PHYSICS_WORLD, &crateModel_, 50.0f, 8, Translation(0, height, 0)));
        ASSERT_NE(crate_->body, nullptr);
        gBuildingBodies[0].body = crate_->body;
        joint_.reset(new btPoint2PointConstraint(*crate_->body, btVector3(0, 0.5f, 0)));
        gCargoHookJoint = joint_.get();
        for (int i = 0; i < 120; i++) {
            Step(1);
            TestVehicleContacts(heli);
            gGameTimeMs += 17;
        }
    }
    std::unique_ptr<VEK_PhysicObject> ground_, crate_;
    std::unique_ptr<btTypedConstraint> joint_;
    VEK_Ms3d_model crateModel_;
};

TEST_F(CrashProgramHooks, AHookedObjectSlammedHarderThanItsStrengthFailsTheMission)
{
    ASSERT_NE(gCrashHooks.crashTarget, nullptr) << "the program installs the target";
    struct Case {
        const char* what;
        float strength;
        int32_t hookedMsAgo;
        float height;
        bool fails;
    } cases[] = {
        {"slammed down", 40.0f, 10000, 6.0f, true},
        {"strong enough", 1e6f, 10000, 6.0f, false},
        {"just hooked", 40.0f, 1000, 6.0f, false},
        {"set down gently", 40.0f, 10000, 0.51f, false},
    };
    VehicleInstance* h = Spawn(Translation(200, 300, 200));
    Running(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gMission.failed = 0;
        gBuildingModelInfos[kTargetModel].strength = c.strength;
        h->lastImpactTime = (int32_t)(gGameTimeMs - (uint32_t)c.hookedMsAgo);
        DropHookedCrate(h, c.height);
        EXPECT_EQ(gMission.failed != 0, c.fails);
        EXPECT_NE(h->mainRotorHinge, nullptr) << "only the mission fails";
    }
}

}  // namespace
