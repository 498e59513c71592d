// The target tests of the rescue: which target of the current part the
// mover is at, whether it touches one, and the rotor wash of the active
// helicopter, with the mover's bodies in a real physics world.
#include "active_vehicle.h"
#include "dev_mode.h"
#include "mission_block.h"
#include "physics_fixture.h"
#include "player_state.h"
#include "target_tests.h"
#include "vehicle_instance.h"
#include "vehicles_fixture.h"
#include "vek_keys.h"
#include "vek_physic_object.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using phystest::Translation;

// Fixture for the target checks: one mission part, and a helicopter instance whose hull is a
// static sphere at the origin in phystest::WorldTest's physics world. Each test sets gActiveHeli
// or gPlayerBody to choose what counts as the mover.
class TargetTests : public phystest::WorldTest {
protected:
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        // The parts are freed before gMission is zeroed. Then exactly one part, part 0, is made
        // for Part and the loops below to fill.
        FreeMissionParts();
        gMission = {};
        AllocateMissionParts(1);
        gMission.reachedTarget = -1;
        ClearControlledVehicles();
        def_.cameraDistance = 8.0f;  // a mover radius of 2
        heli_.defValues = &def_;
        hull_.reset(Body(0, 0, 0));
        heli_.hullBody = hull_.get();
        gPlayerBody = nullptr;
        gDevMode = 0;
        VEK_KEY_DOWN[0x48] = 0;
    }
    void TearDown() override
    {
        heli_.hullBody = nullptr;
        gPlayerBody = nullptr;
        ClearControlledVehicles();
        FreeMissionParts();
        phystest::WorldTest::TearDown();
    }
    static VEK_PhysicObject* Body(float x, float y, float z)
    {
        return VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btSphereShape(0.5f), 0.0f, Translation(x, y, z));
    }
    // Fills part 0 with the goal and the targets. Each target is x, y, z and its own radius, which
    // the checks add to the mover's radius: see the 4.5 case below. Callers keep the list within
    // MISSION_TARGET_CAPACITY entries, because t is not bounded here.
    MissionPart& Part(uint8_t actorGoal, std::initializer_list<std::array<float, 4>> targets)
    {
        MissionPart& p = gMission.parts[0];
        InitMissionPart(&p);
        p.actorGoal = actorGoal;
        p.targetCount = (int32_t)targets.size();
        int t = 0;
        for (const auto& s : targets) {
            p.targets[t].point = VEK_Vec4(s[0], s[1], s[2], s[3]);
            ++t;
        }
        return p;
    }
    VehicleDef def_;
    VehicleInstance heli_;
    std::unique_ptr<VEK_PhysicObject> hull_;
};

TEST_F(TargetTests, WhichTargetTheHelicopterIsAt)
{
    gActiveHeli = &heli_;  // at the origin, radius 2
    struct Case {
        const char* what;
        std::vector<std::array<float, 4>> targets;
        int expected;
    } cases[] = {
        {"one target, far away", {{900, 0, 0, 1}}, 0},
        {"overlapping only 1, nearer to the centre of 0", {{2.5f, 0, 0, 0.1f}, {0, 3.0f, 0, 2}}, 0},
        {"overlapping 1 and 2, 2 nearer", {{50, 0, 0, 1}, {0, 3.5f, 0, 2}, {3, 0, 0, 2}}, 2},
        {"overlapping none: 1's surface is nearest", {{20, 0, 0, 1}, {0, 0, 30, 15}}, 1},
        {"overlapping none: 0's surface is nearest", {{20, 0, 0, 5}, {0, 0, 30, 12}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MissionPart& p = gMission.parts[0];
        InitMissionPart(&p);
        p.actorGoal = 1;
        p.targetCount = (int32_t)c.targets.size();
        for (size_t t = 0; t < c.targets.size(); t++) {
            p.targets[t].point = VEK_Vec4(c.targets[t][0], c.targets[t][1], c.targets[t][2], c.targets[t][3]);
        }
        EXPECT_EQ(CheckTargetsReached(), c.expected);
    }
    Part(1, {{0, 3.0f, 0, 2}, {0, 4.5f, 0, 2}});
    EXPECT_TRUE(GetTargetCheckPoint(0));
    EXPECT_FALSE(GetTargetCheckPoint(1)) << "4.5 apart is not below 2 + 2";
    EXPECT_FALSE(GetTargetCheckPoint(-1));
    EXPECT_FALSE(GetTargetCheckPoint(MISSION_TARGET_CAPACITY));
}

// With actorGoal 0 the walking player's body is the mover. CheckTargetsReached gives 0 both for
// nothing reached and for target 0, so each check is paired with GetTargetCheckPoint to tell the
// two apart.
TEST_F(TargetTests, WithoutActorTheWalkingPlayerIsTheMover)
{
    gActiveHeli = &heli_;
    Part(0, {{0, 0, 0, 1}, {10, 0, 0, 1}});
    // No walking body: nothing is reached, although the helicopter sits on target 0.
    EXPECT_FALSE(GetTargetCheckPoint(0));
    EXPECT_FALSE(GetTargetCheckPoint(1));
    EXPECT_EQ(CheckTargetsReached(), 0);

    std::unique_ptr<VEK_PhysicObject> walker(Body(10, 2.5f, 0));  // radius 2
    gPlayerBody = walker.get();
    EXPECT_FALSE(GetTargetCheckPoint(0));
    // The walker is 2.5 from target 1, which is below 2 + 1. Target 0 is about 10.3 away.
    EXPECT_TRUE(GetTargetCheckPoint(1));
    EXPECT_EQ(CheckTargetsReached(), 1);

    // A vehicle part without any vehicle in use has no mover either.
    gActiveHeli = nullptr;
    Part(1, {{0, 0, 0, 1}, {10, 2.5f, 0, 1}});
    EXPECT_FALSE(GetTargetCheckPoint(1));
    EXPECT_EQ(CheckTargetsReached(), 0);
    // SetUp allocated only one part, so part 3 is out of range and the checks give false and 0.
    gMission.currentPart = 3;  // no such part
    EXPECT_FALSE(GetTargetCheckPoint(0));
    EXPECT_EQ(CheckTargetsReached(), 0);
}

TEST_F(TargetTests, RotorWashOfTheActiveHelicopter)
{
    vehiclestest::BuildJointBox(&heli_.addModels[0], 3.0f, {});  // main rotor: bounding radius about 5.2
    vehiclestest::BuildJointBox(&heli_.addModels[1], 0.5f, {});
    std::unique_ptr<VEK_PhysicObject> mainRotor(Body(0, 3, 0)), tailRotor(Body(0, 2, -20));
    heli_.mainRotorBody = mainRotor.get();
    heli_.tailRotorBody = tailRotor.get();
    btTypedConstraint* attached = reinterpret_cast<btTypedConstraint*>(&heli_);  // only tested for being set
    heli_.mainRotorHinge = attached;
    heli_.tailRotorHinge = attached;
    // The test takes the main rotor's wash to reach twice its bounding radius, about 10.4.
    // underMain sits 0.5 inside that, straight below the rotor body at y 3: 3 - 10.4 + 0.5 is
    // about -6.9.
    const float washMain = 2.0f * heli_.addModels[0].boundRadius;
    const VEK_Vec4 underMain(0, 3 - washMain + 0.5f, 0), nearTail(0, 2, -20 + 1.5f);

    EXPECT_FALSE(IsHelicopterAtTarget(underMain, 1.0f)) << "no active helicopter";
    gActiveHeli = &heli_;
    heli_.rotorSpeed = 0.0f;
    EXPECT_FALSE(IsHelicopterAtTarget(underMain, 1.0f)) << "rotors stopped";
    gDevMode = 1;
    VEK_KEY_DOWN[0x48] = 1;
    EXPECT_TRUE(IsHelicopterAtTarget(VEK_Vec4(500, 0, 0), 1.0f)) << "the developer's H";
    VEK_KEY_DOWN[0x48] = 0;

    heli_.rotorSpeed = 5.0f;
    EXPECT_TRUE(IsHelicopterAtTarget(underMain, 1.0f));
    EXPECT_TRUE(IsHelicopterAtTarget(nearTail, 0.5f));
    EXPECT_FALSE(IsHelicopterAtTarget(VEK_Vec4(0, 3, 40), 1.0f));
    // The main rotor broke off: only the tail rotor's wash is left.
    heli_.mainRotorHinge = nullptr;
    EXPECT_FALSE(IsHelicopterAtTarget(underMain, 1.0f));
    EXPECT_TRUE(IsHelicopterAtTarget(nearTail, 0.5f));
    // The instance drops the rotor bodies before the unique_ptrs destroy them at the end of the
    // scope.
    heli_.mainRotorBody = heli_.tailRotorBody = nullptr;
    heli_.tailRotorHinge = nullptr;
}

}  // namespace
