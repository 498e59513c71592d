// The ground rescue: who walks to the stopped vehicle and who waits, the
// boarding at the part's end with its seats and carried list, the failure on
// a fallen person; and the boarding walk round the vehicle's path ring.
#include "boarding_path.h"
#include "car_def.h"
#include "car_instance.h"
#include "ground_rescue.h"
#include "mission_run_fixture.h"
#include "ship_instance.h"
#include "vehicle_def.h"
#include "vehicles_fixture.h"
#include "vek_ragdoll.h"
#include "vek_vehicle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using missiontest::MissionRunTest;

// The rope rescue seam that SetUp installs counts its calls here and keeps the last target it was
// given. Tests check that the count stays 0 where no rope rescue may start. The first test expects
// the target to end at 0, so there the seam ran for target 0.
int gRopeCalls = 0;
int gRopeTarget = -1;

// Each test gets one mission part of type 2 with actorGoal 1, whose target 0 is set through
// Target. It also gets 30 visible actor records with no animation. The person animation seam
// starts empty and the rope seam only records its calls. TearDown puts back the real
// CopyActorAnimation and clears the active car and ship, so later suites start from the normal
// state.
class GroundRescue : public MissionRunTest {
public:
    void SetUp() override
    {
        MissionRunTest::SetUp();
        gCopyPersonAnimationSeam = nullptr;
        gRopeCalls = 0;
        gRopeTarget = -1;
        gRopeRescueSeam = [](int32_t t) {
            ++gRopeCalls;
            gRopeTarget = t;
        };
        // Thirty records cover the largest target used here, which is 21 people. They also cover
        // record 29, whose address the fallen-person test borrows as a non-null ragdoll.
        for (int a = 0; a < 30; ++a) {
            InitActorRecord(&gProgramActors[a]);
            gProgramActors[a].person.visible = 1;
            gProgramActors[a].person.animation = -1;
        }
        Parts(1);
        // Single tests change these two fields: the landing test switches the type to 25, and the
        // ground vehicle test sets actorGoal 0.
        Part(0).type = 2;
        Part(0).actorGoal = 1;
        Target(Part(0), 0, 0, 0, 0, 10);
    }
    void TearDown() override
    {
        gRopeRescueSeam = nullptr;
        gCopyPersonAnimationSeam = CopyActorAnimation;
        gActiveCar = nullptr;
        gActiveShip = nullptr;
        for (int a = 0; a < 30; ++a)
            InitActorRecord(&gProgramActors[a]);
        MissionRunTest::TearDown();
    }
    // n people (actors 0..n-1) waiting at target 0, with walk modes.
    MissionTarget& Waiting(int n, std::vector<int> walkModes = {})
    {
        // The options array is calloc'd for each call. Every loop that calls this again frees it
        // with ReleaseTargetOptions first, and resets actorCount.
        MissionTarget& t = Part(0).targets[0];
        t.actorCount = n;
        t.options = (TargetActorOptions*)calloc((size_t)n, sizeof(TargetActorOptions));
        for (int j = 0; j < n; ++j) {
            t.options[j].person = -1;
            // Slots past the given walk modes default to 0. In the fourth case of the first test,
            // walk mode 1 marks a slot that never walks.
            t.options[j].walkMode = j < (int)walkModes.size() ? walkModes[j] : 0;
            t.entries[j].actor = j;
            t.entries[j].state = 0;
        }
        return t;
    }
    static std::vector<int> States(const MissionTarget& t)
    {
        // In these tests an entry state of 0 means waiting, 1 walking, 2 aboard and 3 delivered.
        std::vector<int> s;
        for (int j = 0; j < t.actorCount; ++j)
            s.push_back(t.entries[j].state);
        return s;
    }
};

TEST_F(GroundRescue, PeopleWalkToAStoppedHelicopterWhileItHasFreeSeats)
{
    struct Case {
        const char* what;
        bool engineOn;
        std::vector<int> before, walkModes, after;
    } cases[] = {
        {"4 seats, 1 taken, 5 waiting", false, {0, 0, 0, 0, 0}, {}, {1, 1, 1, 0, 0}},
        {"the engine runs", true, {1, 0, 0, 0, 0}, {}, {1, 0, 0, 0, 0}},
        {"walkers count against the seats", false, {1, 1, 0, 0, 0}, {}, {1, 1, 1, 0, 0}},
        {"a slot that never walks does not count", false, {0, 0, 0, 0, 0}, {1, 0, 1}, {0, 1, 0, 1, 1}},
        {"people aboard no longer count", false, {2, 2, 2, 0, 0}, {}, {2, 2, 2, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MissionTarget& t = Waiting(5, c.walkModes);
        for (int j = 0; j < 5; ++j)
            t.entries[j].state = (uint8_t)c.before[j];
        // The helicopter stands near target 0 with one passenger. With the four seats named in the
        // first case, that leaves 3 free. For "walkers count against the seats", two people
        // already walk, so exactly one more starts. For "people aboard no longer count", the three
        // aboard are already covered by passengerCount, so both remaining people walk.
        VehicleInstance& h = FlyHeli(0, 1, 0, c.engineOn);
        h.passengerCount = 1;
        UpdateRescue();
        EXPECT_EQ(c.after, States(t));
        // Every person who changes from waiting to walking must also have the moving flag set on
        // their actor.
        for (int j = 0; j < 5; ++j)
            if (c.before[j] == 0 && c.after[j] == 1)
                EXPECT_EQ(1, gProgramActors[j].moving);
        ReleaseTargetOptions(&t);
        t.actorCount = 0;
    }
    // This is checked after all cases. It holds only if the rope seam was called with target 0 in
    // at least one case.
    EXPECT_EQ(0, gRopeTarget);
}

TEST_F(GroundRescue, AGroundVehicleCountsOnlyThePeopleWalking)
{
    CarDef def;
    def.camDistance = 8.0f;
    def.capacity = 2;
    CarInstance car;
    // The car reads its definition through this float pointer, which starts at camDistance.
    car.defValues = &def.camDistance;
    car.seatCount = 4;
    car.passengerCount = 2;  // two already seated
    gActiveCar = &car;
    gPlayerOnFoot = 1;
    gPlayerBody = Sphere(0, 1, 0);
    Part(0).actorGoal = 0;  // the walker finds the target
    MissionTarget& t = Waiting(4);
    UpdateRescue();
    // Of the four people waiting, only the first two start walking and the other two keep waiting.
    EXPECT_EQ(std::vector<int>({1, 1, 0, 0}), States(t));
}

TEST_F(GroundRescue, AtAShipPeopleWalkStraightAtIt)
{
    ShipInstance ship;
    const int32_t values[2] = {0, 3};
    float shipValues[2];
    shipValues[0] = 8.0f;
    // The ship's definition values are read as floats. The second slot is filled with the integer
    // 3's bytes through memcpy, so no float conversion changes them.
    memcpy(&shipValues[1], &values[1], sizeof(int32_t));
    ship.defValues = shipValues;
    ship.body = Sphere(3, 0.5f, 4);
    gActiveShip = &ship;
    MissionTarget& t = Waiting(1);
    UpdateRescue();
    EXPECT_EQ(1, t.entries[0].state);
    const ProgramActor& a = gProgramActors[0];
    EXPECT_EQ(1, a.gotoActive);
    // The goto point is the ship body's position (3, 0.5, 4). The person walks straight there
    // rather than along a path.
    EXPECT_EQ(3.0f, a.gotoPoint[0]);
    EXPECT_EQ(0.5f, a.gotoPoint[1]);
    EXPECT_EQ(4.0f, a.gotoPoint[2]);
    // Sphere creates the body, and this test owns it, so it must destroy the physics object and
    // then delete it.
    VEK_DestroyPhysicObject(ship.body);
    delete ship.body;
}

TEST_F(GroundRescue, ALandingPartRunsOnlyThePerFrameClears)
{
    // Type 25 only resets the rope latch and the hooked actor each frame. Nobody starts walking
    // and the rope seam is never called.
    Part(0).type = 25;
    MissionTarget& t = Waiting(2);
    VehicleInstance& h = FlyHeli(0, 1, 0, false);
    h.ropeLatch = 1;
    h.hookedActor = 5;
    UpdateRescue();
    EXPECT_EQ(0, h.ropeLatch);
    EXPECT_EQ(-1, h.hookedActor);
    EXPECT_EQ(std::vector<int>({0, 0}), States(t));
    EXPECT_EQ(0, gRopeCalls);
}

TEST_F(GroundRescue, AFallenPersonAtTheReachedTargetFailsTheMission)
{
    Waiting(2);
    FlyHeli(0, 1, 0, false);
    // Only the fact that the ragdoll pointer is set matters here. It borrows another record's
    // address and is cleared again before the checks.
    gProgramActors[1].ragdoll = reinterpret_cast<VEK_Ragdoll*>(&gProgramActors[29]);
    UpdateRescue();
    gProgramActors[1].ragdoll = nullptr;
    EXPECT_EQ(1, gMission.failed);
    EXPECT_EQ(0, gRopeCalls);
    // The failure comes before any walking starts, so person 0 is still waiting.
    EXPECT_EQ(0, Part(0).targets[0].entries[0].state);
}

TEST_F(GroundRescue, BoardingSeatsThoseWhoWalked)
{
    struct Case {
        const char* what;
        int seats, passengers;
        std::vector<int> before, after;
        int passengersAfter;
    } cases[] = {
        {"two walked, one waits", 4, 1, {1, 0, 1}, {2, 0, 2}, 3},
        {"a full helicopter seats nobody", 2, 2, {1, 1}, {2, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MissionTarget& t = Waiting((int)c.before.size());
        for (size_t j = 0; j < c.before.size(); ++j) {
            t.entries[j].state = (uint8_t)c.before[j];
            gProgramActors[j].person.visible = 1;
            // People stand 5 units apart along z. Boarding takes away the body of everyone who
            // boards. Loop cleanup frees the bodies that are left, so the next case starts with
            // none.
            gProgramActors[j].body = Sphere(0, 1, 5.0f * j);
        }
        VehicleInstance& h = FlyHeli(0, 1, 0, false);
        h.seatCount = c.seats;
        h.passengerCount = c.passengers;
        for (int s = 0; s < 8; ++s)
            h.seats[s].actor = s < c.passengers ? 20 + s : -1;
        // The carried list is reset for each case, so one case's boarding never fills the next
        // one's list.
        Part(0).carriedCount = 0;
        BoardTargetActors(0);
        EXPECT_EQ(c.after, States(t));
        EXPECT_EQ(c.passengersAfter, h.passengerCount);
        for (size_t j = 0; j < c.before.size(); ++j) {
            const bool boarded = c.after[j] == 2;
            EXPECT_EQ(boarded ? 0 : 1, gProgramActors[j].person.visible) << j;
            EXPECT_EQ(boarded, gProgramActors[j].body == nullptr) << j;
            if (gProgramActors[j].body) {
                VEK_DestroyPhysicObject(gProgramActors[j].body);
                delete gProgramActors[j].body;
                gProgramActors[j].body = nullptr;
            }
        }
        ReleaseTargetOptions(&t);
        t.actorCount = 0;
    }
}

TEST_F(GroundRescue, BoardingFillsAnEmptiedMiddleSeatFirst)
{
    MissionTarget& t = Waiting(1);
    t.entries[0].state = 1;
    VehicleInstance& h = FlyHeli(0, 1, 0, false);
    h.seatCount = 3;
    h.passengerCount = 2;
    h.seats[0].actor = 11;
    h.seats[1].actor = -1;  // its person got out
    h.seats[2].actor = 12;
    BoardTargetActors(0);
    // Seat 1 is the first free seat, so actor 0 takes it. Seat 2 keeps its person and the count
    // rises from 2 to 3.
    EXPECT_EQ(0, h.seats[1].actor);
    EXPECT_EQ(12, h.seats[2].actor);
    EXPECT_EQ(3, h.passengerCount);
}

TEST_F(GroundRescue, TheCarriedListKeepsTheFirstTwenty)
{
    MissionTarget& t = Waiting(21);
    for (int j = 0; j < 21; ++j)
        t.entries[j].state = 1;
    FlyHeli(0, 1, 0, false);
    BoardTargetActors(0);
    for (int j = 0; j < 21; ++j)
        ASSERT_EQ(2, t.entries[j].state) << j;
    EXPECT_EQ(20, Part(0).carriedCount);
    // The list stops at 20 entries and records people in boarding order, so entry 19 is actor 19.
    EXPECT_EQ(19, Part(0).carriedActors[19]);
}

TEST_F(GroundRescue, DeliveryTakesOnlyThePeopleAboard)
{
    MissionTarget& t = Waiting(3);
    t.entries[0].state = 2;
    t.entries[1].state = 1;
    t.entries[2].state = 2;
    gProgramActors[2].person.visible = 0;
    DeliverTargetActors(0);
    // Only entries aboard (state 2) become delivered (3) and are hidden. The walker at state 1
    // keeps walking and stays visible.
    EXPECT_EQ(std::vector<int>({3, 1, 3}), States(t));
    EXPECT_EQ(0, gProgramActors[0].person.visible);
    EXPECT_EQ(1, gProgramActors[1].person.visible);
}

// ---- The boarding walk ------------------------------------------------------------

// A ring of n joints on a circle of radius r round the origin, joint i at
// angle i * 360 / n (x = r sin, z = r cos).
std::vector<float> Ring(int n, float r)
{
    std::vector<float> xz;
    for (int i = 0; i < n; ++i) {
        // 6.2831853 is 2π. For n = 8 and r = 5, joint 1 sits at 45°, at about (3.54, 3.54).
        const float a = 6.2831853f * (float)i / (float)n;
        xz.push_back(r * std::sin(a));
        xz.push_back(r * std::cos(a));
    }
    return xz;
}

TEST(BoardingRing, TheShorterWayRoundEndsAtTheDoor)
{
    struct Case {
        const char* what;
        std::vector<float> ring;
        int from, door;
        std::vector<int> walk;
    } cases[] = {
        {"8 joints, 1 to 6: back over 0 and 7", Ring(8, 5), 1, 6, {0, 7, 6}},
        {"8 joints, 6 to 1: forward over 7 and 0", Ring(8, 5), 6, 1, {7, 0, 1}},
        {"the same length both ways: backward", {0, 5, 5, 0, 0, -5, -5, 0}, 0, 2, {3, 2}},
        {"at the door's joint: the whole ring", {0, 5, 5, 0, 0, -5, -5, 0}, 2, 2, {1, 0, 3, 2}},
        {"a door joint off the ring: no walk", Ring(4, 5), 0, 4, {}},
        {"a longer way with fewer joints wins by length", {0, 0, 1, 0, 2, 0, 3, 0, 30, 0}, 1, 3, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = (int)c.ring.size() / 2;
        // The output buffer has room for 100 entries, which is more than any walk these rings can
        // produce.
        int out[100];
        const int steps = PlanRingWalk(c.ring.data(), n, c.from, c.door, out);
        EXPECT_EQ(c.walk, std::vector<int>(out, out + steps));
    }
}

class BoardingWalk : public MissionRunTest {
public:
    void SetUp() override
    {
        MissionRunTest::SetUp();
        InitActorRecord(&gProgramActors[0]);
    }
    void TearDown() override
    {
        VEK_ReleaseModel(&gVehicleDefs[0].pathModel, 0);
        InitActorRecord(&gProgramActors[0]);
        MissionRunTest::TearDown();
    }
    // The helicopter's path model: n joints on a circle of radius 6.
    void PathRing(int n)
    {
        std::vector<vehiclestest::JointSpec> joints;
        const std::vector<float> xz = Ring(n, 6.0f);
        for (int i = 0; i < n; ++i)
            joints.push_back({"p" + std::to_string(i), "", {xz[2 * i], 0.0f, xz[2 * i + 1]}});
        vehiclestest::BuildJointBox(&gVehicleDefs[0].pathModel, 0.5f, joints);
        Heli().defIndex = 0;
        Heli().index = 0;
    }
    ProgramActor& PersonNear(float x, float z)
    {
        ProgramActor& a = gProgramActors[0];
        a.person.x = x;
        a.person.z = z;
        a.linkedHeli = a.linkedCar = -1;
        // Seven points stand in for a path left over from before. A count of 7 after the run shows
        // no walk replaced it.
        a.pointCount = 7;
        return a;
    }
};

TEST_F(BoardingWalk, ThePersonWalksRoundToTheNearestDoorAndWaits)
{
    PathRing(8);
    VehicleInstance& h = FlyHeli(100, 0, 0, false);
    h.doors[2].usesPath = 1;
    h.doors[2].pathJoint = 6;
    h.doors[5].usesPath = 1;  // as near as door 2: the lower number is taken
    h.doors[5].pathJoint = 6;
    // Seven units out at 45°, the person is closest to joint 1 of the radius-6 ring around the
    // helicopter at x = 100.
    ProgramActor& a = PersonNear(100 + 7.0f * std::sin(0.785398f), 7.0f * std::cos(0.785398f));  // by joint 1
    a.loopPath = a.repeatPath = a.gotoActive = a.isVehicle = 1;
    // Both doors map to joint 6, so the walk is 1, 0, 7, 6, the same as in the ring test.
    EXPECT_EQ(1, FindNearestVehiclePathJoint(0));
    RunActorProgram(0);
    EXPECT_EQ(0, h.index);
    EXPECT_EQ(0, a.linkedHeli);
    EXPECT_EQ(-1, a.linkedCar);
    EXPECT_EQ(2, a.linkedDoor);
    EXPECT_EQ(0, a.loopPath + a.repeatPath + a.gotoActive + a.isVehicle + a.currentPoint);
    // Point 0 is where the person stands. Points 1 to 3 are joints 0, 7 and 6, moved by the
    // helicopter's x of 100 and chained through prev.
    ASSERT_EQ(4, a.pointCount);
    const std::vector<float> ring = Ring(8, 6.0f);
    const int joints[3] = {0, 7, 6};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NEAR(100.0f + ring[2 * joints[k - 1]], a.points[k].position[0], 1e-3f) << k;
        EXPECT_NEAR(ring[2 * joints[k - 1] + 1], a.points[k].position[2], 1e-3f) << k;
        EXPECT_EQ(k - 1, a.points[k].prev);
    }
    EXPECT_EQ(1, a.points[0].next);
    // The last point links back to point 0. Only the door point has a 100% idle chance, with one
    // animation whose minimum delay is 2000.
    EXPECT_EQ(0, a.points[3].next);
    EXPECT_EQ(0, a.points[2].idleChance);
    EXPECT_EQ(100, a.points[3].idleChance);
    EXPECT_EQ(1, a.points[3].animationCount);
    EXPECT_EQ(2000, a.points[3].animations[0].delayMin);
}

TEST_F(BoardingWalk, AtAGroundVehicleThePersonIsLinkedToTheCar)
{
    const std::vector<float> xz = Ring(6, 4.0f);
    std::vector<vehiclestest::JointSpec> joints;
    for (int i = 0; i < 6; ++i)
        joints.push_back({"p" + std::to_string(i), "", {xz[2 * i], 0.0f, xz[2 * i + 1]}});
    vehiclestest::BuildJointBox(&gCarDefs[0].pathModel, 0.5f, joints);
    VEK_PhysicObject* chassis = Sphere(50, 0, 0);
    VEK_WheeledVehicleInstance wheels;
    wheels.chassisBody = chassis->body;
    CarInstance car;
    car.defIndex = 0;
    car.index = 3;
    car.vehicle = &wheels;
    car.doors[1].usesPath = 1;
    car.doors[1].pathJoint = 3;
    gActiveCar = &car;
    // The chassis is at x = 50 on a six-joint ring. From joint 0 to door joint 3 is three steps
    // either way, so the backward way over 5 and 4 is taken.
    ProgramActor& a = PersonNear(50 + xz[0], xz[1] + 1.0f);  // by joint 0
    a.linkedHeli = 7;
    RunActorProgram(0);
    // linkedCar takes the car's index, 3, not its definition index.
    EXPECT_EQ(3, a.linkedCar);
    EXPECT_EQ(7, a.linkedHeli) << "left as it was";
    EXPECT_EQ(1, a.linkedDoor);
    ASSERT_EQ(4, a.pointCount);  // 0 to 3 the short way, backward on a tie
    EXPECT_NEAR(50 + xz[2 * 3], a.points[3].position[0], 1e-3f);
    // The car and wheels are unlinked from the chassis before it is destroyed, so nothing still
    // points at a freed body.
    gActiveCar = nullptr;
    car.vehicle = nullptr;
    wheels.chassisBody = nullptr;
    VEK_DestroyPhysicObject(chassis);
    delete chassis;
    VEK_ReleaseModel(&gCarDefs[0].pathModel, 0);
}

TEST_F(BoardingWalk, NoWalkWithoutAUsableDoorOrOnAHugeRing)
{
    struct Case {
        const char* what;
        int joints;
        int pathJoint;
    } cases[] = {
        {"no door has a path", 8, -1},
        {"the door's joint is off the ring", 8, 9},
        {"a ring of 100 joints", 100, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the ring, so the previous model is released first.
        VEK_ReleaseModel(&gVehicleDefs[0].pathModel, 0);
        PathRing(c.joints);
        VehicleInstance& h = FlyHeli(0, 0, 0, false);
        // Every door is cleared so that only door 0, when a case sets it, can offer a path.
        for (VehicleDoor& d : h.doors)
            d.usesPath = 0;
        if (c.pathJoint >= 0) {
            h.doors[0].usesPath = 1;
            h.doors[0].pathJoint = c.pathJoint;
        }
        ProgramActor& a = PersonNear(0, 8);
        a.loopPath = 1;
        RunActorProgram(0);
        EXPECT_EQ(7, a.pointCount);
        EXPECT_EQ(-1, a.linkedHeli);
        // Even when no walk is planned, the loop flag is cleared, while the old seven points stay.
        EXPECT_EQ(0, a.loopPath);  // the flags are cleared all the same
    }
}

}  // namespace
