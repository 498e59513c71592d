// The world events at run time: who enters an event's sphere, the one-shot
// effects and their reset, the part an event belongs to, the tilting object
// with the player's and a scripted vehicle, the timed fires and the engine
// failure, with sphere bodies as movers and the clock in the test's hands.
#include "building_models.h"
#include "buildings.h"
#include "event_runtime.h"
#include "mission_run_fixture.h"
#include "model_fixture.h"
#include "object_fires.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "world_events.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using missiontest::MissionRunTest;

class EventRuntime : public MissionRunTest {
public:
    void SetUp() override
    {
        MissionRunTest::SetUp();
        gEventCount = 1;
        gEvents[0] = {};
        gEvents[0].part = -1;
        gTerrain.Create(100.0f, 100.0f, 10, 10);
        gFireSourceCount = 0;
        gBuildingCount = 0;
        Parts(3);
        Heli().mainRotorHinge = someHinge_;
    }
    void TearDown() override
    {
        Heli().mainRotorHinge = nullptr;
        RemoveAllObjectFires();
        gTerrain.Clear();
        gFireSourceCount = 0;
        for (int i = 0; i < gBuildingCount; ++i)
            gBuildingBodies[i].body = nullptr;
        gBuildingCount = 0;
        objects_.clear();
        gEventCount = 0;
        InitActorRecord(&gProgramActors[0]);
        gProgramActorCount = 0;
        MissionRunTest::TearDown();
    }
    WorldEvent& Event(int flags, int required, float x, float z, float r)
    {
        WorldEvent& e = gEvents[0];
        e.flags = flags;
        e.required = (int8_t)required;
        e.position[0] = x, e.position[1] = 0, e.position[2] = z, e.position[3] = r;
        return e;
    }
    void WalkerAt(float x, float z)
    {
        gPlayerOnFoot = 1;
        if (!gPlayerBody)
            gPlayerBody = Sphere(x, 0, z);
        MoveTo(gPlayerBody, x, 0, z);
    }
    int Placed(float x, float y, float z)
    {
        objects_.emplace_back(Sphere(x, y, z));
        gBuildingBodies[gBuildingCount].body = objects_.back()->body;
        return gBuildingCount++;
    }
    // The tilt of placed object i about z, in degrees.
    float Tilt(int i)
    {
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, gBuildingBodies[i].body);
        return std::atan2(m.m[1], m.m[0]) * 57.29578f;
    }
    std::vector<std::unique_ptr<VEK_PhysicObject>> objects_;
    int hingeStandIn_ = 0;
    btTypedConstraint* const someHinge_ = reinterpret_cast<btTypedConstraint*>(&hingeStandIn_);
};

TEST_F(EventRuntime, WhoEntersBySphereAndKind)
{
    struct Case {
        const char* what;
        int required;
        bool onFoot;
        float walkerX, heliX;
        bool entered;
    } cases[] = {
        {"the walker at 2.9 of a sphere of 1", 4, true, 12.9f, 500, true},
        {"the walker at 3.1", 4, true, 13.1f, 500, false},
        {"the walker's kind while flying", 4, false, 10, 500, false},
        {"the helicopter, radius 2", 2, false, 500, 12.9f, true},
        {"the helicopter while the player walks", 2, true, 500, 10, false},
        {"anyone: the walker first", 0, true, 10, 500, true},
        {"anyone: the helicopter", 0, false, 500, 10, true},
        {"a ground vehicle: none", 1, false, 10, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldEvent& e = Event(8, c.required, 10, 0, 1);
        e.fired = 0;
        e.targetIndex = 0;
        gProgramActorCount = 1;
        InitActorRecord(&gProgramActors[0]);
        gProgramActors[0].actionActive = 0;
        WalkerAt(c.walkerX, 0);
        gPlayerOnFoot = c.onFoot;
        FlyHeli(c.heliX, 0, 0, true);
        UpdateEvents();
        EXPECT_EQ(c.entered, gProgramActors[0].actionActive == 1);
        EXPECT_EQ(c.entered, e.fired == 1);
    }
}

TEST_F(EventRuntime, FireEventsFireOnceUntilTheReset)
{
    WorldEvent& e = Event(1 | 2, 4, 50, 50, 3);
    e.targetPosition[0] = 55, e.targetPosition[2] = 45;
    WalkerAt(50, 54.5f);  // 4.5 away: within 3 + 2
    for (int frame = 0; frame < 5; ++frame)
        UpdateEvents();
    EXPECT_EQ(1, gFireSourceCount);
    EXPECT_EQ(1u, gObjectFires.size());
    ResetEvents();
    UpdateEvents();
    EXPECT_EQ(2, gFireSourceCount);
    EXPECT_EQ(2u, gObjectFires.size());
}

TEST_F(EventRuntime, AnEventOfAnotherPartDoesNothing)
{
    WorldEvent& e = Event(1, 4, 50, 50, 3);
    e.part = 2;
    e.targetPosition[0] = 50, e.targetPosition[2] = 50;
    WalkerAt(50, 50);
    gMission.currentPart = 1;
    UpdateEvents();
    EXPECT_EQ(0, gFireSourceCount);
    EXPECT_EQ(0, e.fired);
    gMission.currentPart = 2;
    UpdateEvents();
    EXPECT_EQ(1, gFireSourceCount);
}

TEST_F(EventRuntime, ATiltEventTiltsDownWhileEnteredAndBackAfter)
{
    const int gate = Placed(30, 0, 0);
    WorldEvent& e = Event(64, 4, 0, 0, 3);
    e.targetIndex = gate;
    e.animationSpeed = 1.5f;
    WalkerAt(0, 0);
    for (int frame = 0; frame < 50; ++frame)
        UpdateEvents();
    EXPECT_FLOAT_EQ(-75.0f, e.frameEnd);
    EXPECT_NEAR(-75.0f, Tilt(gate), 0.01f);
    UpdateEvents();  // at the limit: no further step
    EXPECT_NEAR(-75.0f, Tilt(gate), 0.01f);
    EXPECT_EQ(0, e.fired);  // a tilt never fires
    WalkerAt(20, 0);
    UpdateEvents();
    EXPECT_FLOAT_EQ(-73.5f, e.frameEnd);
    EXPECT_NEAR(-73.5f, Tilt(gate), 0.01f);
    // Back up while a whole step remains below 0: the last step stays.
    for (int frame = 0; frame < 60; ++frame)
        UpdateEvents();
    EXPECT_NEAR(-1.5f, e.frameEnd, 1e-4f);
    EXPECT_NEAR(-1.5f, Tilt(gate), 0.01f);
    // At speed 0 an entered tilt does not move and the frame goes on.
    e.animationSpeed = 0.0f;
    WalkerAt(0, 0);
    UpdateEvents();
    EXPECT_NEAR(-1.5f, Tilt(gate), 0.01f);
}

TEST_F(EventRuntime, AScriptedVehicleTiltsTheObjectLikeThePlayer)
{
    const int gate = Placed(30, 0, 0);
    WorldEvent& e = Event(64, 4, 0, 0, 3);
    e.targetIndex = gate;
    e.animationSpeed = 1.5f;
    gPlayerOnFoot = 0;  // no mover of the event's kind
    gProgramActorCount = 1;
    ProgramActor& truck = gProgramActors[0];
    InitActorRecord(&truck);
    truck.active = truck.isVehicle = truck.actionActive = 1;
    truck.person.visible = 1;
    truck.person.x = 4.0f;  // 4 away: within 3 + 2
    UpdateEvents();
    UpdateEvents();
    EXPECT_NEAR(-3.0f, Tilt(gate), 0.01f);
    truck.actionActive = 0;  // a parked truck does not count
    UpdateEvents();
    EXPECT_NEAR(-1.5f, Tilt(gate), 0.01f);
    // With the walker inside an event of another part, the truck's step
    // alone turns the object, in step with the event's tilt.
    truck.actionActive = 1;
    e.required = 4;
    e.part = 2;
    gMission.currentPart = 1;
    WalkerAt(0, 0);
    UpdateEvents();
    EXPECT_FLOAT_EQ(-3.0f, e.frameEnd);
    EXPECT_NEAR(-3.0f, Tilt(gate), 0.01f);
}

TEST_F(EventRuntime, AnAnimationLoopLeftSetTurnsTheObjectOnce)
{
    const int gate = Placed(30, 0, 0);
    WorldEvent& e = Event(16, 4, 0, 0, 1);
    e.targetIndex = gate;
    e.animationLoop = 1;
    e.frameBegin = 10.0f;
    gPlayerOnFoot = 0;
    UpdateEvents();
    UpdateEvents();
    EXPECT_NEAR(10.0f, Tilt(gate), 0.01f);
    EXPECT_EQ(0, e.animationLoop);
    // Naming no live placement it turns nothing and clears the flag.
    e.targetIndex = 7;
    e.animationLoop = 1;
    UpdateEvents();
    EXPECT_EQ(0, e.animationLoop);
}

uint32_t sAnimationMs = 0;

TEST_F(EventRuntime, AFiredAnimationKeepsPlayingWithTheMoverGone)
{
    VEK_SetAnimationClock([] { return sAnimationMs; });
    sAnimationMs = 1000;
    VEK_Ms3d_model& mill = gBuildingModels[12];
    modeltest::BuildSample(&mill);  // 20 frames at 24 a second
    WorldEvent& e = Event(32, 4, 0, 0, 3);
    e.animationModel = 12;
    e.animationSpeed = 1.0f;
    WalkerAt(0, 0);
    UpdateEvents();
    EXPECT_EQ(1, e.fired);
    EXPECT_FLOAT_EQ(1.0f, VEK_GetCurrentFrame(&mill));
    WalkerAt(50, 50);  // gone: the animation runs on
    float frame = VEK_GetCurrentFrame(&mill);
    for (int step = 0; step < 3; ++step) {
        sAnimationMs += 96;  // four frames
        UpdateEvents();
        EXPECT_NEAR(frame + 4.0f, VEK_GetCurrentFrame(&mill), 1e-3f) << step;
        frame = VEK_GetCurrentFrame(&mill);
    }
    VEK_ReleaseModel(&mill, 0);
    VEK_SetAnimationClock(nullptr);
}

TEST_F(EventRuntime, TimedFiresComeEveryTwoToFiveSecondsWhileEntered)
{
    srand(7);
    WorldEvent& e = Event(256, 4, 0, 0, 3);
    e.time1 = 2000;
    e.time2 = 5000;
    e.timeBase = gGameTimeMs;
    WalkerAt(0, 0);
    std::vector<uint32_t> fires;
    for (int frame = 0; frame < 600; ++frame) {  // 60 s in frames of 100 ms
        gGameTimeMs += 100;
        const size_t before = gObjectFires.size();
        UpdateEvents();
        if (gObjectFires.size() > before)
            fires.push_back(gGameTimeMs);
    }
    ASSERT_GE(fires.size(), 2u);
    for (size_t k = 1; k < fires.size(); ++k) {
        const uint32_t gap = fires[k] - fires[k - 1];
        EXPECT_GT(gap, 2000u) << k;
        EXPECT_LE(gap, 5100u) << k;
    }
    EXPECT_EQ(0, e.fired);
    WalkerAt(50, 50);  // outside: no more
    const size_t count = gObjectFires.size();
    gGameTimeMs += 10000;
    UpdateEvents();
    EXPECT_EQ(count, gObjectFires.size());
}

TEST_F(EventRuntime, EngineFailureAndActorsNeedWhatTheyName)
{
    WorldEvent& e = Event(128, 0, 0, 0, 3);
    gPlayerOnFoot = 0;
    UpdateEvents();  // nothing controlled: not even entered
    EXPECT_EQ(0, e.fired);
    VehicleInstance& h = FlyHeli(0, 0, 0, true);
    UpdateEvents();
    EXPECT_EQ(1, h.engineFailure);
    EXPECT_EQ(1, e.fired);

    // An actor or placement that is not there: nothing happens, nothing breaks.
    WorldEvent& broken = Event(8 | 4, 0, 0, 0, 3);
    broken.fired = 0;
    broken.targetIndex = 150;
    broken.replacement.objectIndex = 90;
    broken.replacement.model = 3;
    gProgramActorCount = 0;
    UpdateEvents();
    EXPECT_EQ(0, broken.fired);
}

}  // namespace
