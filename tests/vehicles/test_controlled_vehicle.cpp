// The vehicle the player is in, on a real physics world: passenger seats,
// the door use that turns a walk to an open door into the get-in fade, the
// ship's chase camera, the cockpit view and the pose queries.
#include "active_vehicle.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "game_hooks.h"
#include "physics_fixture.h"
#include "player_state.h"
#include "screen_fade.h"
#include "ship_instance.h"
#include "vehicle_instance.h"
#include "vehicles_fixture.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_physics_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using phystest::MakeMatrix;
using phystest::Translation;

// ---- Passenger seats ---------------------------------------------------------------

struct Seats {
    // Mirrors the three pieces the seat functions take: the count of seated passengers, the number
    // of usable seats, and the seat array sized to the capacity.
    int32_t passengerCount = 0;
    int32_t seatCount = 0;
    PassengerSeat seats[PASSENGER_SEAT_CAPACITY];
};

// ShownPassengerSeats writes the indices of the occupied seats into `out` and returns how many it
// wrote; only those first `n` entries are copied into the vector.
std::vector<int32_t> Shown(const Seats& s)
{
    int32_t out[PASSENGER_SEAT_CAPACITY];
    const int32_t n = ShownPassengerSeats(s.seatCount, s.seats, out);
    return std::vector<int32_t>(out, out + n);
}

// With eight seats, eight actors (100 to 107) each get a seat in order, and the ninth is refused
// without changing the count.
TEST(PassengerSeats, NinthPersonIsNotSeated)
{
    Seats s;
    s.seatCount = 8;
    for (int32_t actor = 0; actor < 8; actor++) EXPECT_TRUE(SeatPassengerIn(&s, 100 + actor, nullptr));
    EXPECT_FALSE(SeatPassengerIn(&s, 108, nullptr));
    EXPECT_EQ(s.passengerCount, 8);
    for (int i = 0; i < 8; i++) EXPECT_EQ(s.seats[i].actor, 100 + i);
    // seatCount stays 0 here, so there is no seat to take.
    Seats none;  // a vehicle without seat animations seats nobody
    EXPECT_FALSE(SeatPassengerIn(&none, 1, nullptr));
    EXPECT_EQ(none.passengerCount, 0);
}

// Seats actors 10, 11 and 12 in seats 0 to 2, then delivers 11 out of the middle seat.
TEST(PassengerSeats, BoardingAfterAMiddleSeatDeliveryTakesTheEmptySeat)
{
    Seats s;
    s.seatCount = 4;
    for (int32_t actor : {10, 11, 12}) SeatPassengerIn(&s, actor, nullptr);
    DeliverPassengerFrom(&s, 11);
    EXPECT_EQ(s.passengerCount, 2);
    // A delivered seat is marked with actor -1 rather than closing the gap.
    EXPECT_EQ(s.seats[1].actor, -1);
    EXPECT_EQ(s.seats[2].actor, 12) << "the others stay where they sit";
    EXPECT_EQ(Shown(s), (std::vector<int32_t>{0, 2})) << "every occupied seat is shown";

    // The next boarder takes the first empty seat (1), not seat passengerCount (2), which is still
    // occupied by 12.
    ASSERT_TRUE(SeatPassengerIn(&s, 13, nullptr));
    EXPECT_EQ(s.seats[1].actor, 13);
    EXPECT_EQ(s.seats[2].actor, 12) << "seat number passengerCount was taken: nobody is replaced";
    EXPECT_EQ(s.passengerCount, 3);
    EXPECT_EQ(Shown(s), (std::vector<int32_t>{0, 1, 2}));

    // Delivering an actor who is not aboard leaves every seat and the count as they were.
    DeliverPassengerFrom(&s, 77);  // nobody of that name aboard
    EXPECT_EQ(s.passengerCount, 3);
    // Clearing empties all seats, so nothing is shown afterwards.
    ClearPassengers(&s.passengerCount, s.seatCount, s.seats);
    EXPECT_EQ(s.passengerCount, 0);
    EXPECT_TRUE(Shown(s).empty());
}

TEST(PassengerSeats, SeatedPersonTakesTheSeatPose)
{
    Seats s;
    s.seatCount = 1;
    // The seat animation has one joint, "pelvis", at y 1.
    vehiclestest::BuildJointBox(&s.seats[0].seatAnimation, 0.2f, {{"pelvis", "", {0, 1, 0}}});
    const VEK_JointKey keys[2] = {{0, {0, 0, 0}}, {10, {0, 0, 0}}};
    // The pelvis is keyed 0.5 down at both frames, so any frame of the animation puts it at y 0.5.
    const VEK_JointKey moves[2] = {{0, {0, -0.5f, 0}}, {10, {0, -0.5f, 0}}};
    VEK_SetJointKeys(&s.seats[0].seatAnimation, 0, keys, 2, moves, 2);
    s.seats[0].seatAnimation.totalFrames = 10;
    VEK_FinishModel(&s.seats[0].seatAnimation);
    VEK_Ms3d_model person;
    vehiclestest::BuildJointBox(&person, 0.2f, {{"pelvis", "", {0, 1, 0}}});
    // The person's pelvis also starts at y 1; after seating it reads y 0.5, which shows the seat
    // animation's pose was applied to the person's model.
    ASSERT_TRUE(SeatPassengerIn(&s, 5, &person));
    float at[3];
    ASSERT_TRUE(VEK_GetJointPosition(&person, 0, at));
    EXPECT_NEAR(at[1], 0.5f, 1e-4f) << "posed at frame 1 of the seat animation";
}

// ---- A helicopter in the pool on a real world ------------------------------------------

class ControlledVehicle : public phystest::WorldTest {
protected:
    // Resets every global the door, fade and camera code reads, so each test starts with nobody in
    // a vehicle and no door use pending.
    void SetUp() override
    {
        phystest::WorldTest::SetUp();
        AllocVehicleInstances(VEHICLE_INSTANCE_CAPACITY);
        gVehicleInstanceCount = 0;
        ClearControlledVehicles();
        gDoorUseAction = 0;
        gDoorUseHeli = gDoorUseCar = gDoorUseDoor = -1;
        gScreenFade = {};
        gScreenFade.step = 0.05f;
        gFadeTargetIndex = -1;
        gPlayerOnFoot = 1;
        gPlayerMode = 0;
        gBoardedInMode2 = 0;
        gOrbitDistance = 5.0f;
        gCockpitViewStarted = 0;
        gFrameFactor = 1.0f;
        def_.cameraDistance = 12.0f;

        // This first instance keeps the helicopter at index 1, which the tests expect in
        // gDoorUseHeli and gFadeTargetIndex.
        AppendVehicleInstance(&def_);  // instance 0 stands elsewhere
        heli_ = AppendVehicleInstance(&def_);
        // Door joint 0 sits 1.2 to +x and door joint 1 sits 1.2 to -x. With the hull at x 10, they
        // end up at x 11.2 and x 8.8.
        vehiclestest::BuildJointBox(&heli_->hullModel, 1.0f, {{"#door0", "2", {1.2f, 0, 0}}, {"#door1", "", {-1.2f, 0, 0}}});
        heli_->hullBody = VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &heli_->hullModel, 0.0f, 0, Translation(10, 0, 0));
        // The rotor body is hinged to the hull. A door use checks mainRotorHinge, and a null hinge
        // ends it.
        rotor_.reset(VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btSphereShape(0.5f), 1.0f, Translation(10, 2, 0)));
        hinge_.reset(VEK_CreateHingeJoint(heli_->hullBody->body, rotor_->body, btVector3(0, 1, 0), true));
        heli_->mainRotorHinge = hinge_.get();
        heli_->doorJoints[0] = 0;
        heli_->doorJoints[1] = 1;
        heli_->doorReach = 2.0f;
        heli_->doorCount = 2;
        // Door 0 has door 1 as its child, so open and close requests on door 0 also reach door 1.
        heli_->doors[0].childDoor = 1;
        heli_->doors[0].childLink = &heli_->doors[1];
        VEK_Ms3d_model& boarding = heli_->doors[0].boardingAnimation;
        vehiclestest::BuildJointBox(&boarding, 0.1f, {{"a", "", {0, 0, 0}}});
        // The boarding animation runs 5 frames. The get-in test checks that the player model picks
        // up that frame count.
        const VEK_JointKey keys[2] = {{1, {0, 0, 0}}, {5, {0, 1, 0}}};
        VEK_SetJointKeys(&boarding, 0, keys, 2, keys, 2);
        boarding.totalFrames = 5;
        VEK_FinishModel(&boarding);
        // A static sphere at x 12 stands 0.8 from door 0 at x 11.2, inside the door reach of 2.
        player_.reset(VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btSphereShape(0.3f), 0.0f,
                                                      Translation(12, 0, 0)));
        gPlayerBody = player_.get();
    }
    void TearDown() override
    {
        // The order matters: the hinge pointer is cleared before the hinge is destroyed, and the
        // hinge goes before the rotor body it joins. The hull body is deleted by hand because the
        // instance owns a raw pointer.
        heli_->mainRotorHinge = nullptr;
        hinge_.reset();
        rotor_.reset();
        delete heli_->hullBody;
        heli_->hullBody = nullptr;
        gPlayerBody = nullptr;
        player_.reset();
        FreeVehicleInstances();
        ClearControlledVehicles();
        gPickRopeJointHook = nullptr;
        VEK_ReleaseModel(&gPlayerModel, 0);
        phystest::WorldTest::TearDown();
    }
    // Only x and z change; the player stays at height 0.
    void MovePlayer(float x, float z) { VEK_SetBodyTransform(player_->body, Translation(x, 0, z)); }
    void StartGetIn(int32_t door)
    {
        // Action 1 is the get-in use, as opposed to action 2, the get-out.
        gDoorUseAction = 1;
        gDoorUseHeli = heli_->index;
        gDoorUseDoor = door;
    }

    VehicleDef def_;
    VehicleInstance* heli_ = nullptr;
    std::unique_ptr<VEK_PhysicObject> rotor_, player_;
    std::unique_ptr<btHingeConstraint> hinge_;
};

// A door only half open keeps the get-in pending: no fade starts, and the use stays on helicopter
// 1, door 0. The door gets no close request (request stays 0).
TEST_F(ControlledVehicle, HalfOpenDoorKeepsThePlayerWaiting)
{
    StartGetIn(0);
    heli_->doors[0].openAmount = 0.5f;
    UpdateVehicleDoors();
    EXPECT_EQ(gScreenFade.state, 0);
    EXPECT_EQ(gDoorUseHeli, 1);
    EXPECT_EQ(gDoorUseDoor, 0);
    EXPECT_EQ(gActiveHeli, nullptr);
    EXPECT_EQ(heli_->doors[0].request, 0);
}

TEST_F(ControlledVehicle, OpenDoorStartsTheGetIn)
{
    int picks = 0;
    // gPickRopeJointHook takes a lambda without captures, so the counter is reached through a
    // static pointer.
    static int* sPicks;
    sPicks = &picks;
    gPickRopeJointHook = [] { ++*sPicks; };
    vehiclestest::BuildJointBox(&gPlayerModel, 0.2f, {{"a", "", {0, 0, 0}}});
    // Boarding while gPlayerMode is 2 is what sets gBoardedInMode2 below.
    gPlayerMode = 2;
    StartGetIn(0);
    heli_->doors[0].openAmount = 1.0f;
    UpdateVehicleDoors();
    EXPECT_EQ(gScreenFade.state, 1);
    EXPECT_EQ(gScreenFade.action, 1);
    // The fade keeps the step set in SetUp (0.05).
    EXPECT_FLOAT_EQ(gScreenFade.step, 0.05f);
    EXPECT_EQ(gFadeTargetIndex, 1);
    EXPECT_EQ(gActiveHeli, heli_);
    // gActiveHeli is set at once. gControlledHeli stays -1 until the fade reaches black.
    EXPECT_EQ(gControlledHeli, -1) << "the index follows at full black";
    // The orbit distance takes the definition's cameraDistance of 12.
    EXPECT_FLOAT_EQ(gOrbitDistance, 12.0f);
    EXPECT_EQ(heli_->entryDoor, 0);
    EXPECT_EQ(gBoardedInMode2, 1);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(VEK_GetTotalFrames(&gPlayerModel), 5) << "the player sits in the door's boarding animation";
}

// E seated with the engine off opens the door to get out; R pressed while it
// opens started the engine, and the open door then put the pilot out of a
// running helicopter. The pilot stays at the controls, the door closes.
TEST_F(ControlledVehicle, AGetOutCallsItselfOffWhenTheEngineStartsWhileTheDoorOpens)
{
    // With action 2 (get out) and the door fully open, a running engine cancels the use. The fade
    // action stays 0, the use is cleared to -1, and the door is asked to close (request 2). With
    // the engine off, the get-out fade (action 2) starts and the use stays on helicopter 1.
    for (bool engine : {true, false}) {
        SCOPED_TRACE(engine ? "engine started" : "engine off");
        gScreenFade = {};
        gDoorUseAction = 2;
        gDoorUseHeli = heli_->index;
        gDoorUseDoor = 0;
        heli_->doors[0].openAmount = 1.0f;
        heli_->engineOn = engine ? 1 : 0;
        UpdateVehicleDoors();
        EXPECT_EQ(gScreenFade.action, engine ? 0 : 2);
        EXPECT_EQ(gDoorUseHeli, engine ? -1 : 1);
        if (engine)
            EXPECT_EQ(heli_->doors[0].request, 2) << "closed again";
    }
}

// The player at x 8 is 0.8 from door 1 at x 8.8. Door 1 is fully closed (openAmount 0), but a set
// looseBody makes it count as open, so the get-in starts at once through door 1.
TEST_F(ControlledVehicle, TornOffDoorIsOpenAtOnce)
{
    StartGetIn(1);
    heli_->doorReach = 2.0f;
    MovePlayer(8, 0);  // beside door 1 on the other side
    heli_->doors[1].openAmount = 0.0f;
    heli_->doors[1].looseBody = player_.get();  // only tested for being set
    UpdateVehicleDoors();
    heli_->doors[1].looseBody = nullptr;
    EXPECT_EQ(gScreenFade.action, 1);
    EXPECT_EQ(gActiveHeli, heli_);
    EXPECT_EQ(heli_->entryDoor, 1);
}

// Two ways to cancel an open-door get-in. Standing at x 20 puts the player 8.8 from door 0, beyond
// the reach of 2. A null rotor hinge is the other way. Either way, the use is cleared and door 0
// and its child are asked to close.
TEST_F(ControlledVehicle, WalkingAwayOrALostRotorEndsTheDoorUse)
{
    struct Case {
        const char* what;
        float playerX;
        bool rotor;
    } cases[] = {{"walked away", 20, true}, {"rotor gone", 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovePlayer(c.playerX, 0);
        heli_->mainRotorHinge = c.rotor ? hinge_.get() : nullptr;
        heli_->doors[0].openAmount = 1.0f;
        heli_->doors[0].request = heli_->doors[1].request = 1;
        StartGetIn(0);
        UpdateVehicleDoors();
        EXPECT_EQ(gScreenFade.state, 0);
        EXPECT_EQ(gDoorUseHeli, -1);
        EXPECT_EQ(gDoorUseDoor, -1);
        EXPECT_EQ(heli_->doors[0].request, 2) << "closed again";
        EXPECT_EQ(heli_->doors[1].request, 2) << "with its child";
        EXPECT_EQ(gActiveHeli, nullptr);
    }
}

// Getting out needs the door fully open: 0.99 starts nothing. At exactly 1.0 the get-out fade
// starts on helicopter 1 and gBoardedInMode2 is cleared.
TEST_F(ControlledVehicle, GettingOutWaitsForTheDoor)
{
    gPlayerOnFoot = 0;
    gBoardedInMode2 = 1;
    gDoorUseAction = 2;
    gDoorUseHeli = 1;
    gDoorUseDoor = 0;
    heli_->doors[0].openAmount = 0.99f;
    UpdateVehicleDoors();
    EXPECT_EQ(gScreenFade.state, 0);
    heli_->doors[0].openAmount = 1.0f;
    UpdateVehicleDoors();
    EXPECT_EQ(gScreenFade.action, 2);
    EXPECT_EQ(gFadeTargetIndex, 1);
    EXPECT_EQ(gBoardedInMode2, 0);

    // Getting in needs a walking player with a body.
    gScreenFade = {};
    // gPlayerOnFoot is still 0, so this get-in is refused. The use stays pending and no fade
    // starts.
    StartGetIn(0);
    UpdateVehicleDoors();
    EXPECT_EQ(gScreenFade.state, 0);
    EXPECT_EQ(gDoorUseHeli, 1);
}

// A request on door 0 also reaches its child, door 1. Indices -1 and 2 fall outside doorCount 2
// and are ignored. A request on the child does not reach its parent.
TEST_F(ControlledVehicle, DoorRequestsReachTheChildOnly)
{
    SetVehicleDoorOpen(heli_, 0, 1);
    EXPECT_EQ(heli_->doors[0].request, 1);
    EXPECT_EQ(heli_->doors[1].request, 1);
    for (int32_t bad : {-1, 2}) SetVehicleDoorOpen(heli_, bad, 2);
    EXPECT_EQ(heli_->doors[0].request, 1);
    EXPECT_EQ(heli_->doors[1].request, 1);
    SetVehicleDoorOpen(heli_, 1, 2);
    EXPECT_EQ(heli_->doors[0].request, 1);
}

// ---- Cameras and poses -----------------------------------------------------------------

TEST_F(ControlledVehicle, ShipCameraKeepsAboveTheWaterAndSharesItsHeight)
{
    // The low ship sits at y -10 and the high one at y 20. Both ships use the same
    // gShipCameraHeight.
    std::unique_ptr<VEK_PhysicObject> low(VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 3)), 0.0f,
                                                                          Translation(0, -10, 0)));
    std::unique_ptr<VEK_PhysicObject> high(VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 3)), 0.0f,
                                                                           Translation(200, 20, 0)));
    ShipInstance ships[2];
    ships[0].body = low.get();
    ships[1].body = high.get();
    ships[0].driver = ships[1].driver = 0;
    ships[1].camHeading = 180.0f;  // already behind it
    gShipCameraHeightSet = 0;

    // Three above y -10 would be y -7, but the camera height comes out at 0.5 instead.
    UpdateShipCamera(&ships[0]);  // wants 3 above a ship 10 below the water
    EXPECT_FLOAT_EQ(gShipCameraHeight, 0.5f);
    EXPECT_FLOAT_EQ(gCamera.y, 0.5f);

    // The high ship wants y 23. The shared height moves 1% of the gap per call, from 0.5 to 0.5 +
    // 22.5 * 0.01 = 0.725.
    UpdateShipCamera(&ships[1]);  // one height for both: it only starts to climb
    EXPECT_NEAR(gShipCameraHeight, 0.5f + (23.0f - 0.5f) * 0.01f, 1e-4f);
    // Behind the ship at the distance it eases to, looking at it.
    EXPECT_NEAR(gCamera.x, 200.0f, 1e-3f);
    // A camHeading of 180 puts the camera on the ship's -z side.
    EXPECT_LT(gCamera.z, 0.0f);
    EXPECT_NEAR(ships[1].camDistance, 5.0f, 1e-4f);

    // A ship nobody steers, or without a body, moves nothing.
    const CameraState before = gCamera;
    // Each of these three calls returns before changing gCamera or the shared height: a ship with
    // no driver, a ship without a body, and a null ship.
    ships[1].driver = -1;
    UpdateShipCamera(&ships[1]);
    ShipInstance empty;
    empty.driver = 0;
    UpdateShipCamera(&empty);
    UpdateShipCamera(nullptr);
    EXPECT_EQ(gCamera.y, before.y);
    EXPECT_NEAR(gShipCameraHeight, 0.5f + 22.5f * 0.01f, 1e-4f);
}

TEST_F(ControlledVehicle, CockpitViewFromThePilotsEye)
{
    // The hull is turned 90 degrees about y and placed at (10, 5, 3).
    VEK_SetBodyTransform(heli_->hullBody->body, MakeMatrix(0, 1, 0, 90, 10, 5, 3));
    gControlledHeli = 1;
    gPlayerOnFoot = 0;
    std::vector<vehiclestest::JointSpec> joints;
    // The player model needs at least eight joints so that joint 7 exists. Only joint 7 is placed
    // away from the origin.
    for (int j = 0; j < 8; j++) joints.push_back({"j" + std::to_string(j), "", {0, 0, 0}});
    joints[7].at[0] = 0.3f, joints[7].at[1] = 1.2f, joints[7].at[2] = 0.5f;
    vehiclestest::BuildJointBox(&gPlayerModel, 0.2f, joints);

    gLookHeading = 33.0f;
    gLookPitch = 7.0f;
    VEK_Matrix view;
    VEK_Vec4 eye, angles;
    ComputeVehicleCameraMatrix(&view, &eye, &angles);
    // Entering the cockpit view looks ahead.
    EXPECT_EQ(gLookHeading, -180.0f);
    EXPECT_EQ(gLookPitch, 0.0f);
    EXPECT_EQ(gCockpitViewStarted, 1);
    // The eye is joint 7 under the hull: turned 90 degrees, (0.3, 1.2, 0.5) lies at (10.5, 6.2, 2.7).
    EXPECT_NEAR(eye.x, 10.5f, 1e-4f);
    EXPECT_NEAR(eye.y, 6.2f, 1e-4f);
    EXPECT_NEAR(eye.z, 2.7f, 1e-4f);
    // The view matrix maps the eye itself to the origin.
    const VEK_Vec4 atEye = VEK_TransformPoint(&view, &eye);
    EXPECT_NEAR(atEye.x, 0.0f, 1e-4f);
    EXPECT_NEAR(atEye.y, 0.0f, 1e-4f);
    EXPECT_NEAR(atEye.z, 0.0f, 1e-4f);
    // Looking ahead is looking along the hull's forward axis (world +x here), down the view's -z.
    const VEK_Vec4 forward(1, 0, 0, 0);
    const VEK_Vec4 seen = VEK_RotateVector(&view, &forward);
    EXPECT_NEAR(seen.z, -1.0f, 1e-4f);

    // While the view stays the cockpit's, the look angles are the player's.
    gLookHeading = 20.0f;
    // While gCockpitViewStarted stays 1, the player's heading of 20 is kept.
    ComputeVehicleCameraMatrix(&view, &eye, &angles);
    EXPECT_EQ(gLookHeading, 20.0f);
    // Another view in between: the next entry looks ahead again.
    gCockpitViewStarted = 0;
    ComputeVehicleCameraMatrix(&view, &eye, &angles);
    EXPECT_EQ(gLookHeading, -180.0f);

    // A character without joint 7, or a player on foot: the eye is the hull's origin.
    vehiclestest::BuildJointBox(&gPlayerModel, 0.2f, {{"only", "", {1, 1, 1}}});
    ComputeVehicleCameraMatrix(&view, &eye, &angles);
    EXPECT_NEAR(eye.x, 10.0f, 1e-4f);
    EXPECT_NEAR(eye.y, 5.0f, 1e-4f);
    EXPECT_NEAR(eye.z, 3.0f, 1e-4f);

    // Nothing controlled: nothing written.
    gControlledHeli = -1;
    eye = VEK_Vec4(-1, -1, -1, -1);
    ComputeVehicleCameraMatrix(&view, &eye, &angles);
    EXPECT_EQ(eye.x, -1.0f);
}

TEST_F(ControlledVehicle, PoseAndMatrixOfTheControlledVehicle)
{
    // The hull is turned 30 degrees about y and placed at (4, 5, 6).
    VEK_SetBodyTransform(heli_->hullBody->body, MakeMatrix(0, 1, 0, 30, 4, 5, 6));
    VEK_Vec4 at(-1, -1, -1, -1), angles(-1, -1, -1, -1);
    float negated[3] = {-1, -1, -1}, distance = -1;
    GetControlledVehiclePose(&at, &angles);
    GetControlledVehicleMatrix(0, &at, negated, &distance);
    EXPECT_EQ(at.x, -1.0f) << "nothing controlled, nothing written";
    EXPECT_EQ(distance, -1.0f);

    gControlledHeli = 1;
    gControlledCar = 0;  // a ground vehicle index as well: the helicopter is reported
    // gControlledHeli takes precedence over gControlledCar. The position is (4, 5, 6), `negated`
    // holds its negation, and the distance is def_.cameraDistance, 12.
    GetControlledVehicleMatrix(0, &at, negated, &distance);
    EXPECT_NEAR(at.x, 4.0f, 1e-5f);
    EXPECT_NEAR(at.y, 5.0f, 1e-5f);
    EXPECT_NEAR(at.z, 6.0f, 1e-5f);
    EXPECT_NEAR(negated[0], -4.0f, 1e-5f);
    EXPECT_NEAR(negated[2], -6.0f, 1e-5f);
    EXPECT_EQ(distance, 12.0f);

    gControlledCar = -1;
    GetControlledVehiclePose(&at, &angles);
    EXPECT_NEAR(at.z, 6.0f, 1e-5f);
    btVector3 euler;
    // The angles reported for the pose match the body's Euler angles, checked on x.
    VEK_GetBodyEuler(&euler, heli_->hullBody->body);
    EXPECT_NEAR(angles.x, euler.x(), 1e-4f);

    // The ship of the controlled index, with its definition's camera distance.
    std::unique_ptr<VEK_PhysicObject> hull(VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 3)), 0.0f,
                                                                           Translation(-7, 1, 2)));
    ShipInstance ship;
    const float shipValues[2] = {9.0f, 4.0f};
    ship.body = hull.get();
    // The ship's camera distance is read from defValues[0] (9). defValues[1] is not checked.
    ship.defValues = shipValues;
    gShipInstances = &ship;
    gShipInstanceCount = 1;
    gControlledHeli = -1;
    gControlledShip = 0;
    GetControlledVehicleMatrix(0, &at, negated, &distance);
    EXPECT_NEAR(at.x, -7.0f, 1e-5f);
    EXPECT_EQ(distance, 9.0f);
    // The globals are reset because they point at this test's local ship.
    gShipInstances = nullptr;
    gShipInstanceCount = 0;
}

// The chase camera runs for only one kind of controlled vehicle. A set gControlledCar comes before
// gControlledShip, so gCamera stays at 0. Once the car is cleared, the ship camera runs and ends
// at x 50, y 5, three above the hull at y 2.
TEST_F(ControlledVehicle, ChaseCameraOfTheFirstControlledKind)
{
    std::unique_ptr<VEK_PhysicObject> hull(VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 3)), 0.0f,
                                                                           Translation(50, 2, 50)));
    ShipInstance ship;
    ship.body = hull.get();
    ship.driver = 0;
    ship.camHeading = 180.0f;
    gShipInstances = &ship;
    gShipInstanceCount = 1;
    gShipCameraHeightSet = 0;
    gCamera = {};
    gControlledShip = 0;
    gControlledCar = 0;  // a ground vehicle comes first: the ship camera does not run
    UpdateControlledVehicle();
    EXPECT_EQ(gCamera.x, 0.0f);
    gControlledCar = -1;
    UpdateControlledVehicle();
    EXPECT_NEAR(gCamera.x, 50.0f, 1e-3f);
    EXPECT_NEAR(gCamera.y, 5.0f, 1e-3f);
    gShipInstances = nullptr;
    gShipInstanceCount = 0;
}

}  // namespace
