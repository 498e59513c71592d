// The mission state machine: a goal test for every part type, the mission and
// part clocks, the hold on a target, the engine rule of a landing part, the
// explosions, the part and failure texts, and a mission with no current part,
// with the clock in the test's hands and sphere bodies as movers.
#include "buildings.h"
#include "car_instance.h"
#include "game_texts.h"
#include "input_manager.h"
#include "mission_actors.h"
#include "mission_run_fixture.h"
#include "ship_instance.h"
#include "terrain_grid.h"
#include "vek_actionmap.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include <cstdlib>
#include <cstring>

namespace {

using missiontest::MissionRunTest;

class MissionLogic : public MissionRunTest {
public:
    void SetUp() override
    {
        MissionRunTest::SetUp();
        gCopyPersonAnimationSeam = nullptr;  // people switch clips by number only
        gBuildingCount = 0;
        gPlayerModel.boundRadius = 1.0f;
        Heli().hullModel.boundRadius = 2.0f;
    }
    void TearDown() override
    {
        for (int i = 0; i < gBuildingCount; ++i)
            gBuildingBodies[i].body = nullptr;
        gBuildingCount = 0;
        objects_.clear();
        gCarInstances = nullptr;
        gCarInstanceCount = 0;
        gShipInstances = nullptr;
        gShipInstanceCount = 0;
        gCargoHookJoint = nullptr;
        gCargoHookBody = nullptr;
        gTerrain.Clear();
        gCopyPersonAnimationSeam = CopyActorAnimation;
        gInputManager = nullptr;
        gGameTexts.clear();
        MissionRunTest::TearDown();
    }
    // A placed object with a body at (x, y, z); its placement index.
    int Placed(float x, float y, float z)
    {
        objects_.emplace_back(Sphere(x, y, z));
        gBuildingBodies[gBuildingCount].body = objects_.back()->body;
        return gBuildingCount++;
    }
    // Placed object i hangs on the cargo hook as the load of target 1.
    void HookLoad(MissionPart& p, int i)
    {
        p.targets[1].objectIndex = i;
        gMission.hookedTarget = 1;
        objects_.emplace_back(Sphere(0, 500, 0));
        gCargoHookBody = objects_.back().get();
        gCargoHookJoint = someJoint_;
    }
    // The ground everywhere at height h (below 0: the sea bed).
    static void SeaBed(float h)
    {
        gTerrain.Create(200.0f, 200.0f, 10, 10);
        for (int c = 0; c < gTerrain.columns; ++c)
            for (int r = 0; r < gTerrain.rows + 2; ++r)
                gTerrain.cells[c][r].height = h;
    }
    // A fresh world with two parts, the first of the type, its goal on the
    // vehicle, with one target of radius 3 at the origin.
    MissionPart& FreshPartOfType(int type)
    {
        TearDown();
        SetUp();
        Parts(2);
        MissionPart& p = Part(0);
        p.type = type;
        p.actorGoal = 1;
        Target(p, 0, 0, 0, 0, 3);
        return p;
    }
    void WalkerAt(float x, float y, float z)
    {
        gPlayerOnFoot = 1;
        gPlayerBody = Sphere(x, y, z);
    }
    std::vector<std::unique_ptr<VEK_PhysicObject>> objects_;
    CarInstance car_[1];
    ShipInstance ship_[1];
    btTypedConstraint* const someJoint_ = reinterpret_cast<btTypedConstraint*>(&car_[0]);
};

TEST_F(MissionLogic, EveryGoalTypeCompletesOnItsCondition)
{
    struct Case {
        const char* what;
        int type;
        std::function<void(MissionLogic*, MissionPart&)> setup;
        int fade;  // the fade's action after the first check, 0 none
        int part;  // the current part after it
    };
    const Case cases[] = {
        {"1 reach, at the target", 1, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(0, 1, 0, true); }, 8, 0},
        {"1 reach, far from it", 1, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(40, 1, 0, true); }, 0, 0},
        {"2 land, engine off", 2, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(0, 1, 0, false); }, 8, 0},
        {"2 land, engine on", 2, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(0, 1, 0, true); }, 0, 0},
        {"3 an object hangs on the hook", 3,
         [](MissionLogic* t, MissionPart& p) { gCargoHookJoint = t->someJoint_; }, 8, 0},
        {"3 the hook is empty", 3, [](MissionLogic* t, MissionPart& p) {}, 0, 0},
        {"4 the object set down in the target", 4,
         [](MissionLogic* t, MissionPart& p) {
             p.targets[1].objectIndex = t->Placed(0, 0.5f, 0);
             gMission.hookedTarget = 1;
             t->Target(p, 1, 300, 0, 0, 2);
         },
         8, 0},
        {"4 the object still on the hook", 4,
         [](MissionLogic* t, MissionPart& p) {
             p.targets[1].objectIndex = t->Placed(0, 0.5f, 0);
             gMission.hookedTarget = 1;
             t->Target(p, 1, 300, 0, 0, 2);
             gCargoHookJoint = t->someJoint_;
         },
         0, 0},
        {"5 water already loaded: straight on", 5, [](MissionLogic* t, MissionPart& p) { gBucketReady = 1; }, 0, 1},
        {"5 the object under water", 5,
         [](MissionLogic* t, MissionPart& p) {
             p.targets[0].objectIndex = t->Placed(50, -2, 0);
             gMission.hookedTarget = 0;
         },
         0, 1},
        {"6 dousing started, nothing burns", 6, [](MissionLogic* t, MissionPart& p) { gDousingStarted = 1; }, 8, 0},
        {"6 dousing not started", 6, [](MissionLogic* t, MissionPart& p) {}, 0, 0},
        {"9 the hooked object (none: the origin) at the target", 9,
         [](MissionLogic* t, MissionPart& p) { t->FlyHeli(50, 1, 0, true); }, 8, 0},
        {"9 the load on the hook carried into the target", 9,
         [](MissionLogic* t, MissionPart& p) {
             t->HookLoad(p, t->Placed(0, 2, 0));
             t->FlyHeli(0, 12, 0, true);
         },
         8, 0},
        {"9 the load on the hook short of the target", 9,
         [](MissionLogic* t, MissionPart& p) {
             t->HookLoad(p, t->Placed(30, 2, 0));
             t->FlyHeli(30, 12, 0, true);
         },
         0, 0},
        {"1 reach with the hook down: the rope's half decides", 1,
         [](MissionLogic* t, MissionPart& p) {
             t->HookLoad(p, t->Placed(90, 2, 0));
             t->FlyHeli(0, 1, 0, true);
         },
         0, 0},
        {"10 the object sank", 10,
         [](MissionLogic* t, MissionPart& p) {
             p.targets[0].objectIndex = t->Placed(50, -2, 0);
             gMission.hookedTarget = 0;
         },
         0, 1},
        {"10 the object floats", 10,
         [](MissionLogic* t, MissionPart& p) {
             p.targets[0].objectIndex = t->Placed(50, 1, 0);
             gMission.hookedTarget = 0;
         },
         0, 0},
        {"11 the walker at a helicopter", 11,
         [](MissionLogic* t, MissionPart& p) {
             t->MoveTo(t->Heli().hullBody, 100, 1, 0);
             t->WalkerAt(102, 1, 0);
         },
         8, 0},
        {"11 the walker far from it", 11,
         [](MissionLogic* t, MissionPart& p) {
             t->MoveTo(t->Heli().hullBody, 100, 1, 0);
             t->WalkerAt(110, 1, 0);
         },
         0, 0},
        {"14 in a helicopter", 14, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(50, 1, 0, false); }, 8, 0},
        {"14 on foot", 14, [](MissionLogic* t, MissionPart& p) {}, 0, 0},
        {"15 in a ground vehicle", 15,
         [](MissionLogic* t, MissionPart& p) {
             gCarInstances = t->car_;
             gCarInstanceCount = 1;
             gControlledCar = 0;
         },
         8, 0},
        {"16 in a ship", 16,
         [](MissionLogic* t, MissionPart& p) {
             gShipInstances = t->ship_;
             gShipInstanceCount = 1;
             gControlledShip = 0;
         },
         8, 0},
        {"16 in a helicopter", 16, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(50, 1, 0, false); }, 0, 0},
        {"17 out of the helicopter", 17, [](MissionLogic* t, MissionPart& p) {}, 8, 0},
        {"17 still in it", 17, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(50, 1, 0, false); }, 0, 0},
        {"20 engine on", 20, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(50, 1, 0, true); }, 8, 0},
        {"20 engine off", 20, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(50, 1, 0, false); }, 0, 0},
        {"21 engine off", 21, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(50, 1, 0, false); }, 8, 0},
        {"22 above 50", 22, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(50, 51, 0, true); }, 8, 0},
        {"22 at 49", 22, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(50, 49, 0, true); }, 0, 0},
        {"22 above 50 over the sea", 22,
         [](MissionLogic* t, MissionPart& p) {
             t->SeaBed(-30.0f);
             t->FlyHeli(50, 51, 0, true);
         },
         8, 0},
        {"22 at 49 over the sea: the water is the ground", 22,
         [](MissionLogic* t, MissionPart& p) {
             t->SeaBed(-30.0f);
             t->FlyHeli(50, 49, 0, true);
         },
         0, 0},
        {"23 hovering", 23,
         [](MissionLogic* t, MissionPart& p) { t->FlyHeli(50, 10, 0, true).hoverMode = 1; }, 8, 0},
        {"23 not hovering", 23, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(50, 10, 0, true); }, 0, 0},
        {"25 landed at the reached target", 25,
         [](MissionLogic* t, MissionPart& p) {
             t->FlyHeli(0, 1, 0, false);
             gMission.reachedTarget = 0;
         },
         18, 0},
        {"25 landed with the engine on", 25,
         [](MissionLogic* t, MissionPart& p) {
             t->FlyHeli(0, 1, 0, true);
             gMission.reachedTarget = 0;
         },
         0, 0},
        {"30 a part without targets", 30, [](MissionLogic* t, MissionPart& p) { p.targetCount = 0; }, 8, 0},
        {"7 has no goal", 7, [](MissionLogic* t, MissionPart& p) { t->FlyHeli(0, 1, 0, false); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MissionPart& p = FreshPartOfType(c.type);
        c.setup(this, p);
        After(1001);
        EXPECT_EQ(c.fade, TakeFade());
        EXPECT_EQ(c.part, gMission.currentPart);
        EXPECT_EQ(0, gMission.failed);
    }
}

TEST_F(MissionLogic, TheLandingTargetStartsTheSequenceWithTheFirstPerson)
{
    Parts(1);
    MissionPart& p = Part(0);
    p.type = 25;
    Target(p, 0, 0, 0, 0, 3);
    p.targets[0].entries[0].actor = 7;
    FlyHeli(0, 1, 0, false);
    gMission.reachedTarget = 0;
    After(1001);
    EXPECT_EQ(18, TakeFade());
    EXPECT_EQ(1, gMission.landingState);
    EXPECT_EQ(7, gMission.landingActor);
    After(1001);  // once running, it does not start again
    EXPECT_EQ(0, TakeFade());
}

// A person lands where the field looks right, and the reach test of the part
// before may have left no target: the landing finds the one it stands in.
TEST_F(MissionLogic, ALandingFindsTheTargetItStandsInWhateverTheLastReachLeft)
{
    for (int32_t left : {-1, 0}) {
        SCOPED_TRACE(left);
        FreeMissionParts();
        gMission.landingState = 0;
        Parts(1);
        MissionPart& p = Part(0);
        p.type = 25;
        p.actorGoal = 1;
        Target(p, 0, 0, 0, 0, 3);
        Target(p, 1, 40, 0, 0, 30);
        p.targets[1].entries[0].actor = 5;
        // 22 m from the second target's centre, well inside it.
        FlyHeli(62, 1, 0, true);
        gMission.reachedTarget = left;
        After(1001);
        EXPECT_EQ(0, TakeFade()) << "the engine still runs";
        Heli().engineOn = 0;
        After(1001);
        EXPECT_EQ(18, TakeFade());
        EXPECT_EQ(1, gMission.landingState);
        EXPECT_EQ(1, gMission.reachedTarget);
        EXPECT_EQ(5, gMission.landingActor);
    }
    // Outside every target nothing starts.
    FreeMissionParts();
    gMission.landingState = 0;
    Parts(1);
    Target(Part(0), 0, 0, 0, 0, 30);
    Part(0).type = 25;
    Part(0).actorGoal = 1;
    FlyHeli(36, 1, 0, false);
    After(1001);
    EXPECT_EQ(0, TakeFade());
    EXPECT_EQ(0, gMission.landingState);
}

// The goal test runs once a second: a ring flown through at speed between
// two checks still counts for a part that asks only to get there, not for one
// that asks to stay.
TEST_F(MissionLogic, ARingFlownThroughBetweenTwoChecksCountsUnlessThePartAsksToStay)
{
    for (uint32_t hold : {0u, 5000u}) {
        SCOPED_TRACE(hold);
        FreeMissionParts();
        Parts(1);
        MissionPart& p = Part(0);
        p.type = 1;
        p.actorGoal = 1;
        p.pointTimeMs = hold;
        // The checks fall at x = -80, -38, 4 and 46: none inside the ring.
        Target(p, 0, 25, 20, 0, 10);
        FlyHeli(-120, 20, 50, true);
        After(1001);
        ASSERT_EQ(0, TakeFade());
        // 40 m/s across the ring's edge, 12 m off its centre, in 50 ms frames.
        for (float x = -120.0f; x <= 120.0f; x += 2.0f) {
            MoveTo(Heli().hullBody, x, 20, 12);
            After(50);
        }
        EXPECT_EQ(hold == 0 ? 8 : 0, TakeFade());
        EXPECT_EQ(hold == 0 ? 1 : 0, p.targets[0].done);
    }
}

TEST_F(MissionLogic, TheMissionClockRunsFromTheStartOfPartZeroOrOne)
{
    Parts(3);
    gMission.missionTimeMs = 60000;
    gMission.partStartPending = 1;
    Part(0).type = 7;
    Part(1).type = 7;
    Part(2).type = 7;
    After(0);  // part 0 starts: the mission clock with it
    After(30000);
    gMission.currentPart = 1;  // part 1 starts 30 s in: the clock starts again
    gMission.partStartPending = 1;
    After(0);
    After(31000);  // 61 s from part 0, 31 s from part 1
    EXPECT_EQ(0, gMission.failed);
    gMission.currentPart = 2;  // a part 2 start leaves it alone
    gMission.partStartPending = 1;
    After(0);
    After(29000);  // 60 s since part 1: not more than the limit
    EXPECT_EQ(0, gMission.failed);
    After(1001);
    EXPECT_EQ(1, gMission.failed);
    EXPECT_EQ(100.0f, gMission.messageTimer);
}

TEST_F(MissionLogic, APartTimeLimitFailsAtTheFirstCheckPastIt)
{
    Parts(1);
    Part(0).type = 7;
    Part(0).timeLimitMs = 5000;
    gMission.partStartPending = 1;
    After(0);
    After(5000);
    EXPECT_EQ(0, gMission.failed);
    After(1001);
    EXPECT_EQ(1, gMission.failed);
    FlyHeli(0, 1, 0, true);
    Part(0).type = 20;  // once failed, no goal is tested
    After(1001);
    EXPECT_EQ(0, TakeFade());
}

TEST_F(MissionLogic, AHoldCompletesAfterItsTimeAndRestartsWhenTheMoverLeaves)
{
    Parts(1);
    MissionPart& p = Part(0);
    p.type = 1;
    p.actorGoal = 1;
    p.pointTimeMs = 5000;
    Target(p, 0, 0, 0, 0, 3);
    FlyHeli(0, 1, 0, true);
    After(1001);  // the hold starts
    for (int s = 0; s < 3; ++s)
        After(1001);
    MoveTo(Heli().hullBody, 40, 1, 0);  // out: the hold restarts
    After(1001);
    EXPECT_EQ(0, gMission.holding);
    MoveTo(Heli().hullBody, 0, 1, 0);
    After(1001);
    for (int s = 0; s < 4; ++s) {
        After(1001);
        ASSERT_EQ(0, TakeFade()) << s;
    }
    After(1001);  // 5005 ms in the sphere
    EXPECT_EQ(8, TakeFade());
    EXPECT_EQ(1, p.targets[0].done);
}

TEST_F(MissionLogic, ALandingPartHoldsOnlyWithTheEngineOff)
{
    Parts(1);
    MissionPart& p = Part(0);
    p.type = 2;
    p.actorGoal = 1;
    p.pointTimeMs = 3000;
    Target(p, 0, 0, 0, 0, 3);
    p.targets[0].actorCount = 1;
    auto* options = (TargetActorOptions*)calloc(1, sizeof(TargetActorOptions));
    options[0].person = 4;
    p.targets[0].options = options;
    MissionPerson& person = gMissionPeople[4];
    person = {};
    person.active = 1;
    person.animation = -1;
    person.baseAnimation = 1;
    VehicleInstance& h = FlyHeli(0, 1, 0, false);
    After(1001);
    EXPECT_EQ(1, gMission.holding);
    EXPECT_EQ(2, person.animation);  // walking
    After(1001);
    h.engineOn = 1;  // the engine starts during the hold
    After(1001);
    EXPECT_EQ(0, gMission.holding);
    EXPECT_EQ(1, person.animation);  // back to its own clip
    h.engineOn = 0;
    After(1001);
    After(3001);
    EXPECT_EQ(8, TakeFade());
}

TEST_F(MissionLogic, SeveralTargetsCompleteOnOneOrEachWithTargetOnce)
{
    for (const bool once : {false, true}) {
        SCOPED_TRACE(once ? "target once" : "any target");
        TearDown();
        SetUp();
        Parts(1);
        MissionPart& p = Part(0);
        p.type = 1;
        p.actorGoal = 1;
        p.targetOnce = once;
        for (int t = 0; t < 3; ++t)
            Target(p, t, 100.0f * t, 0, 0, 3);
        FlyHeli(100, 1, 0, true);
        After(1001);
        EXPECT_EQ(once ? 10 : 8, TakeFade());
        if (!once)
            continue;
        FlyHeli(0, 1, 0, true);
        After(1001);
        EXPECT_EQ(10, TakeFade());
        FlyHeli(200, 1, 0, true);
        After(1001);
        EXPECT_EQ(8, TakeFade());
    }
}

TEST_F(MissionLogic, TheMoverSphereHasRadiusFive)
{
    Parts(1);
    MissionPart& p = Part(0);
    p.type = 1;
    p.actorGoal = 1;
    Target(p, 0, 5.9f, 1, 0, 1);
    FlyHeli(0, 1, 0, true);
    After(1001);
    EXPECT_EQ(8, TakeFade());
    EXPECT_EQ(0, gMission.reachedTarget);
}

// The ring the map draws round a target: a helicopter just inside its edge
// reaches the target at every height within the ring's height of the
// target's middle, and one just outside that ring or above that height,
// at the same edge, does not (the farm's 60 m, a buoy's 15 m, a crate's 6 m
// and the lighthouse's 45 m over the meadow).
TEST_F(MissionLogic, EveryHeightOverATargetsRingReachesIt)
{
    for (float radius : {60.0f, 15.0f, 6.0f, 45.0f}) {
        const float ring = TargetRingRadius(radius), up = TargetRingHeight(radius);
        SCOPED_TRACE("radius " + std::to_string(radius) + ", ring " + std::to_string(ring));
        EXPECT_GT(ring, 0.6f * (radius + 5.0f)) << "most of the target's width";
        const struct {
            float out, height;
            bool reaches;
        } cases[] = {{ring - 0.1f, up - 0.1f, true},  {ring - 0.1f, 0.0f, true},    {ring - 0.1f, -up + 0.1f, true},
                     {0.0f, up, true},                {ring + 1.0f, up, false},     {ring - 0.1f, up + 1.0f, false}};
        for (const auto& c : cases) {
            Parts(1);
            MissionPart& p = Part(0);
            p.type = 1;
            p.actorGoal = 1;
            Target(p, 0, 0, 100, 0, radius);
            FlyHeli(c.out, 100 + c.height, 0, true);
            After(1001);
            EXPECT_EQ(c.reaches ? 8 : 0, TakeFade()) << c.out << " m out, " << c.height << " m up";
            FreeMissionParts();
        }
    }
    EXPECT_EQ(TargetRingRadius(-5.0f), 0.0f);
    EXPECT_EQ(TargetRingRadius(NAN), 0.0f);
}

TEST_F(MissionLogic, AnArmedExplosionGoesOffOnceWhenTheMoverComesNear)
{
    Parts(1);
    MissionPart& p = Part(0);
    p.type = 7;
    p.actorGoal = 1;
    Target(p, 0, 500, 0, 0, 1);
    p.targets[0].explosion = VEK_Vec4(20, 1, 0, 2);
    p.targets[0].explosionArmed = 1;
    FlyHeli(0, 1, 0, true);
    After(1001);
    EXPECT_EQ(1, p.targets[0].explosionArmed);
    FlyHeli(12.9f, 1, 0, true);  // 5 + 2 reaches 7: not 7.1
    After(1001);
    EXPECT_EQ(1, p.targets[0].explosionArmed);
    FlyHeli(13.5f, 1, 0, true);
    After(1001);
    EXPECT_EQ(0, p.targets[0].explosionArmed);
}

TEST_F(MissionLogic, PuttingTheFireOutGoesBackWhileItBurnsAndPartZeroStartsAgain)
{
    Parts(3);
    gDousingStarted = 1;
    gAnyCellBurning = 1;
    Part(1).type = 6;
    Part(0).targets[0].done = 1;
    gMission.currentPart = 1;
    gMission.messageTimer = 0;
    After(1001);
    EXPECT_EQ(0, gMission.currentPart);  // back to fetch water
    EXPECT_EQ(0, Part(0).targets[0].done);
    EXPECT_EQ(100.0f, gMission.messageTimer);
    // A fire part at part 0 has no part before it: part 0 starts again.
    Part(0).type = 6;
    gMission.messageTimer = 0;
    gMission.partStartPending = 0;
    After(1001);
    EXPECT_EQ(0, gMission.currentPart);
    EXPECT_EQ(1, gMission.partStartPending);
    EXPECT_EQ(100.0f, gMission.messageTimer);
}

TEST_F(MissionLogic, ASinkingObjectOnTheLastPartEndsTheMission)
{
    Parts(1);
    Part(0).type = 10;
    Part(0).targets[0].objectIndex = Placed(50, -2, 0);
    gMission.hookedTarget = 0;
    After(1001);
    EXPECT_EQ(1, gMission.currentPart);
    EXPECT_EQ(0, gMission.active);
    EXPECT_EQ(8, TakeFade());
    EXPECT_EQ(nullptr, CurrentMissionPart());
    // Nothing of a part runs any more.
    gMission.active = 1;
    After(1001);
    EXPECT_EQ(0, TakeFade());
    EXPECT_EQ(0, gMission.failed);
}

TEST_F(MissionLogic, AHookedTargetOutsideTheTargetsNamesNothing)
{
    Parts(2);
    for (int hooked : {-1, 20, 25}) {
        SCOPED_TRACE(hooked);
        gMission.currentPart = 0;
        Part(0).type = 3;
        gMission.hookedTarget = hooked;
        gCargoHookJoint = someJoint_;
        After(1001);
        EXPECT_EQ(8, TakeFade());
        Part(0).type = 10;  // no object to sink
        gCargoHookJoint = nullptr;
        After(1001);
        EXPECT_EQ(0, gMission.currentPart);
    }
}

TEST_F(MissionLogic, PartTextsFillOnlyTheirStringMarks)
{
    std::unique_ptr<VEK_ActionMap> map(new VEK_ActionMap(INPUT_ACTION_COUNT, 1));
    gInputManager = map.get();
    gControllerMode = 0;
    VEK_SetActionBinding(map.get(), 9, 0, 82);
    VEK_SetActionBinding(map.get(), 19, 0, 84);
    snprintf(gKeyNames[82], KEY_NAME_SIZE, "R");
    snprintf(gKeyNames[84], KEY_NAME_SIZE, "T");
    gGameTexts.assign(30, std::string());
    gGameTexts[24] = "Hold %s to retry, %s to leave (%d%%)\n";
    Parts(1);
    MissionPart& p = Part(0);
    p.text = strdup("Start with %s, 100% sure, %d left, %x");
    p.textInputCount = 1;
    p.textInputs[0] = 9;
    EXPECT_EQ("Start with R, 100% sure, %d left, %x", MissionMessageText());
    p.textInputCount = 0;
    EXPECT_EQ("Start with %s, 100% sure, %d left, %x", MissionMessageText());
    gMission.failed = 1;
    EXPECT_EQ("Hold T to retry, ESCAPE to leave (%d%%)\n", MissionMessageText());
    // The part's own failure text takes the same two key names.
    p.failText = strdup("Lost: %s again, %s out, %s");
    EXPECT_EQ("Lost: T again, ESCAPE out, %s", MissionMessageText());
}

TEST_F(MissionLogic, TheOverlayRunsTheLogicWhileActiveAndTheEndTextAfter)
{
    static std::vector<std::pair<std::string, float>> shown;
    shown.clear();
    gMissionRunSeams.drawMissionText = [](const char* text, float timer, int32_t) { shown.emplace_back(text, timer); };
    Parts(1);
    Part(0).text = strdup("Fly to the farm");
    Part(0).type = 7;
    gMission.messageTimer = 0.1f;
    gFrameFactor = 2.0f;
    UpdateMissionOverlay();  // the timer falls to 0 first: nothing shows
    EXPECT_EQ(0.0f, gMission.messageTimer);
    EXPECT_TRUE(shown.empty());
    gMission.messageTimer = 10.0f;
    UpdateMissionOverlay();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("Fly to the farm", shown[0].first);
    EXPECT_FLOAT_EQ(9.6f, shown[0].second);
    gMission.active = 0;
    snprintf(gMission.messageText, sizeof gMission.messageText, "All done");
    UpdateMissionOverlay();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ("All done", shown[1].first);
}

// A failure for a reason the player could not see coming says it: the time
// ran out, or the helicopter was wrecked; others keep the plain failure text.
TEST_F(MissionLogic, AFailureSaysWhyItFailed)
{
    gGameTexts.assign(30, std::string());
    gGameTexts[24] = "Mission failed.\n";
    gGameTexts[26] = "Time is up.\n";
    gGameTexts[27] = "The helicopter crashed.\n";
    struct Case {
        const char* what;
        std::function<void(MissionLogic*)> fail;
        const char* text;  // null: not failed
    };
    const Case cases[] = {
        {"the part's time ran out",
         [](MissionLogic* t) {
             t->Part(0).timeLimitMs = 5000;
             t->After(6001);
         },
         "Time is up. Mission failed."},
        {"the mission's time ran out",
         [](MissionLogic*) {
             gMission.missionTimeMs = 5000;
             After(6001);
         },
         "Time is up. Mission failed."},
        {"the controlled helicopter wrecked",
         [](MissionLogic* t) { FailMissionHelicopterWrecked(&t->FlyHeli(0, 1, 0, true)); },
         "The helicopter crashed. Mission failed."},
        {"wrecked, then the crash's own failure call keeps the reason",
         [](MissionLogic* t) {
             FailMissionHelicopterWrecked(&t->FlyHeli(0, 1, 0, true));
             TriggerMissionFail();
         },
         "The helicopter crashed. Mission failed."},
        {"the time ran out, then the wreck: the latest reason",
         [](MissionLogic* t) {
             t->Part(0).timeLimitMs = 5000;
             t->After(6001);
             FailMissionHelicopterWrecked(&t->FlyHeli(0, 1, 0, true));
         },
         "The helicopter crashed. Mission failed."},
        {"a helicopter nobody flies", [](MissionLogic* t) { FailMissionHelicopterWrecked(&t->Heli()); }, nullptr},
        {"any other failure", [](MissionLogic*) { TriggerMissionFail(); }, "Mission failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parts(1);
        ClearControlledVehicles();
        gMission.failed = 0;
        gMission.failReason = MISSION_FAIL_OTHER;
        gMission.missionTimeMs = 0;
        Part(0).type = 7;
        gMission.partStartPending = 1;
        After(0);
        c.fail(this);
        EXPECT_EQ(gMission.failed, c.text ? 1 : 0);
        if (c.text)
            EXPECT_EQ(MissionMessageText(), std::string(c.text) + "\n");
    }
    // A restart forgets the reason.
    SetupMissionParts();
    EXPECT_EQ(MISSION_FAIL_OTHER, gMission.failReason);
}

// A failed mission only waits for the restart or the menu: its text stays on
// the screen at full strength, not for some seconds only.
TEST_F(MissionLogic, TheFailureTextStaysUpUntilTheRestart)
{
    static int shown;
    static float lastTimer;
    shown = 0;
    gMissionRunSeams.drawMissionText = [](const char*, float timer, int32_t) {
        ++shown;
        lastTimer = timer;
    };
    gGameTexts.assign(30, std::string());
    gGameTexts[24] = "Mission failed.\n";
    Parts(1);
    Part(0).type = 7;
    TriggerMissionFail();
    gFrameFactor = 3.0f;  // 20 frames a second
    for (int frame = 0; frame < 20 * 60; ++frame)  // a minute
        UpdateMissionOverlay();
    EXPECT_EQ(shown, 20 * 60);
    EXPECT_GE(0.05f * lastTimer, 1.0f) << "drawn at full strength";
    gMission.failed = 0;  // a respawn takes the failure back: the timer runs down again
    for (int frame = 0; frame < 100; ++frame)
        UpdateMissionOverlay();
    EXPECT_EQ(0.0f, gMission.messageTimer);
}

// The end of a part that changes nothing in view (an engine started, a
// height reached, the hover on, the pilot in or out) is not hidden behind a
// black screen: the pilot flying at that moment keeps the view. A part that
// boards people or removes objects still goes through black.
TEST_F(MissionLogic, OnlyAPartWhoseEndChangesTheViewFadesToBlack)
{
    static int advanced;
    gMissionActorSeams.advanceMissionPart = [] { ++advanced; };
    struct Case {
        const char* what;
        int type;
        std::function<void(MissionLogic*, MissionPart&)> setup;
        bool black;
    };
    const Case cases[] = {
        {"20 engine on", 20, [](MissionLogic* t, MissionPart&) { t->FlyHeli(50, 1, 0, true); }, false},
        {"22 above 50", 22, [](MissionLogic* t, MissionPart&) { t->FlyHeli(50, 51, 0, true); }, false},
        {"23 hovering", 23, [](MissionLogic* t, MissionPart&) { t->FlyHeli(50, 10, 0, true).hoverMode = 1; }, false},
        {"14 in a helicopter", 14, [](MissionLogic* t, MissionPart&) { t->FlyHeli(50, 1, 0, false); }, false},
        {"1 in the ring", 1, [](MissionLogic* t, MissionPart&) { t->FlyHeli(0, 1, 0, true); }, false},
        {"1 in the ring, people board", 1,
         [](MissionLogic* t, MissionPart& p) {
             t->FlyHeli(0, 1, 0, true);
             p.targetActorAction = 1;
         },
         true},
        {"22 above 50, objects removed", 22,
         [](MissionLogic* t, MissionPart& p) {
             t->FlyHeli(50, 51, 0, true);
             p.removeObjects = 1;
         },
         true},
        {"22 above 50, a replaced object put back", 22,
         [](MissionLogic* t, MissionPart& p) {
             t->FlyHeli(50, 51, 0, true);
             p.unreplaceIndex = 0;
         },
         true},
        {"3 a load on the hook", 3, [](MissionLogic* t, MissionPart&) { gCargoHookJoint = t->someJoint_; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MissionPart& p = FreshPartOfType(c.type);
        gMissionActorSeams.advanceMissionPart = [] { ++advanced; };
        advanced = 0;
        c.setup(this, p);
        After(1001);
        ASSERT_EQ(gScreenFade.state, 1);
        ASSERT_EQ(gScreenFade.action, 8);
        gCargoHookJoint = nullptr;
        float darkest = 0.0f;
        for (int frame = 0; frame < 100 && gScreenFade.state != 0; ++frame) {
            UpdateMissionActors(1.0f / 60.0f, false);
            darkest = std::max(darkest, gScreenFade.level);
        }
        EXPECT_EQ(gScreenFade.state, 0) << "the fade ends";
        EXPECT_EQ(advanced, 1) << "the part is done either way";
        EXPECT_EQ(darkest, c.black ? 1.0f : 0.0f);
    }
    gMissionActorSeams.advanceMissionPart = nullptr;
}

}  // namespace
