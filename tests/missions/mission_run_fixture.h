#pragma once
// A running mission in a real physics world: a mission block of n parts, the
// player's helicopter as a sphere body that stands where a test puts it, the
// walking player, the game clock in the test's hands and the fades recorded.
#include "active_vehicle.h"
#include "actor_record.h"
#include "bucket_rope.h"
#include "day_lighting.h"
#include "fire_dousing.h"
#include "game_clock.h"
#include "mission_block.h"
#include "mission_run.h"
#include "physics_fixture.h"
#include "player_state.h"
#include "screen_fade.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <gtest/gtest.h>

namespace missiontest {

class MissionRunTest : public phystest::WorldTest {
public:
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        FreeMissionParts();
        gMission = {};
        gMission.reachedTarget = -1;
        gMission.hookedTarget = -1;
        gMission.missionNumber = 1;
        gMission.logic = RunMissionLogic;
        gGameTimeMs = 100000;
        gFrameFactor = 1.0f;
        gScreenFade = {};
        gCargoHookBody = nullptr;
        gCargoHookJoint = nullptr;
        gBucketReady = 0;
        gDousingStarted = 0;
        gAnyCellBurning = 0;
        gPlayerOnFoot = 0;
        gPlayerBody = nullptr;
        ClearControlledVehicles();
        gMissionRunSeams = {};
        AllocVehicleInstances(2);
        gVehicleInstanceCount = 1;
        VehicleInstance& h = gVehicleInstances[0];
        def_.cameraDistance = 8.0f;  // the helicopter's mover radius is 2
        def_.capacity = 4;
        h.defValues = &def_;
        h.defIndex = -1;
        h.seatCount = 4;
        for (PassengerSeat& s : h.seats)
            s.actor = -1;
        h.hullBody = Sphere(0.0f, 1.0f, 0.0f);
    }
    void TearDown() override
    {
        if (gPlayerBody) {
            VEK_DestroyPhysicObject(gPlayerBody);
            delete gPlayerBody;
            gPlayerBody = nullptr;
        }
        ClearControlledVehicles();
        FreeVehicleInstances();
        FreeMissionParts();
        gMission = {};
        gMissionRunSeams = {};
        phystest::WorldTest::TearDown();
    }

    static VEK_PhysicObject* Sphere(float x, float y, float z)
    {
        return VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btSphereShape(0.5f), 0.0f,
                                               phystest::Translation(x, y, z));
    }
    static void MoveTo(VEK_PhysicObject* o, float x, float y, float z)
    {
        VEK_SetBodyTransform(o->body, phystest::Translation(x, y, z));
    }
    VehicleInstance& Heli() { return gVehicleInstances[0]; }
    // The player in the helicopter, which stands at (x, y, z).
    VehicleInstance& FlyHeli(float x, float y, float z, bool engineOn)
    {
        VehicleInstance& h = Heli();
        gControlledHeli = 0;
        gActiveHeli = &h;
        h.engineOn = engineOn ? 1 : 0;
        MoveTo(h.hullBody, x, y, z);
        return h;
    }
    // n parts at their defaults, mission active, part 0 current and started.
    void Parts(int n)
    {
        ASSERT_TRUE(AllocateMissionParts(n));
        gMission.active = 1;
        gMission.currentPart = 0;
    }
    MissionPart& Part(int p) { return gMission.parts[p]; }
    static void Target(MissionPart& part, int t, float x, float y, float z, float r)
    {
        part.targets[t].point = VEK_Vec4(x, y, z, r);
        if (part.targetCount <= t)
            part.targetCount = t + 1;
    }
    // ms later, one frame of the mission logic.
    static void After(uint32_t ms)
    {
        gGameTimeMs += ms;
        RunMissionLogic();
    }
    // The fade started since the last call (its action, 0 for none).
    static int32_t TakeFade()
    {
        const int32_t action = gScreenFade.state == 1 ? gScreenFade.action : 0;
        gScreenFade = {};
        return action;
    }

    VehicleDef def_;
};

}  // namespace missiontest
