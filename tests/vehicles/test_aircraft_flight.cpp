// The aircraft's frame step in a real physics world: the engine and its
// fuel, the throttle keys, the height fade, braking, mouse steering, the
// autohover, the parts, the ground clamp, the crash and the smoke. Action
// values are set directly through a reader of their own; contacts are
// manifolds made by hand, with the impulse the solver would have written.
#include "aircraft_camera.h"
#include "aircraft_def.h"
#include "aircraft_fixture.h"
#include "aircraft_flight.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "game_clock.h"
#include "input_manager.h"
#include "player_state.h"
#include "settings.h"
#include "vek_flight_model.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vehicle_instance.h"
#include "vek_window.h"
#include "water_particles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Values the test reader hands out. SetUp binds action a to binding a + 1, and ReadTestAction
// indexes by binding - 1, so sActions[a] is what action a reads in the next frame step. The tests
// use 0 and 1 for throttle up and down, 5 to 8 for the steering keys, 9 for the engine key and 10
// for mouse steering.
float sActions[INPUT_ACTION_COUNT];
void ReadTestAction(VEK_ActionCell* cell) { cell->value = sActions[cell->binding - 1]; }

// Mouse movement handed out through the seam. ReadMouse copies it out and returns sMouseOn, which
// SetUp sets to true.
float sMouse[2];
bool sMouseOn;
bool ReadMouse(float out[2])
{
    out[0] = sMouse[0];
    out[1] = sMouse[1];
    return sMouseOn;
}

// Key codes that index VEK_KEY_DOWN: Page Up and Page Down change the throttle, and B brakes.
enum { VK_PAGE_UP = 0x21, VK_PAGE_DOWN = 0x22, VK_B = 0x42 };

class AircraftFlight : public aircrafttest::AircraftTest {
protected:
    // Each test starts from the same globals: a fresh action map with one reader per action, and
    // no key, button, action or mouse input. Every toggle latch is cleared, so the first press in
    // a test counts as new. A frame factor of 1 makes each step change values by exactly one
    // frame's amount. The flyable aircraft is loaded with autohover off, so the steering tests see
    // only their own input.
    void SetUp() override
    {
        AircraftTest::SetUp();
        // Any manager already in place is freed before the test's own map replaces it.
        delete gInputManager;
        gInputManager = new VEK_ActionMap(INPUT_ACTION_COUNT, 1);
        for (int32_t a = 0; a < INPUT_ACTION_COUNT; ++a) {
            VEK_SetActionReader(gInputManager, a, 0, ReadTestAction);
            VEK_SetActionBinding(gInputManager, a, 0, a + 1);
        }
        std::memset(sActions, 0, sizeof sActions);
        std::memset(VEK_KEY_DOWN, 0, sizeof VEK_KEY_DOWN);
        std::memset(VEK_MOUSE_BUTTONS, 0, sizeof VEK_MOUSE_BUTTONS);
        sMouse[0] = sMouse[1] = 0.0f;
        sMouseOn = true;
        gAircraftMouseInputSeam = ReadMouse;
        gAircraftMouseSteer = 0;
        gAircraftEngineLatch = gAircraftAutohoverLatch = gAircraftMouseLatch = 0;
        gFrameFactor = 1.0f;
        // A fixed game clock; the smoke test moves it forward by hand to check the spacing of
        // puffs.
        gGameTimeMs = 100000;
        gPlayerOnFoot = 0;
        gPlayerBody = nullptr;
        gAircraftView = 0;
        ClearWaterParticles();
        Load(Flyable());
        // A fatal failure here ends SetUp before the body pointer is taken, and gtest then skips
        // the test body.
        ASSERT_NE(gAircraft.body, nullptr);
        a = &gAircraft;
        a->autohover = 0;
        body = a->body->body;
    }
    // Manifolds made by Contact go back to the dispatcher before the base TearDown. The mouse seam
    // is unhooked so that no later code calls the test reader.
    void TearDown() override
    {
        for (btPersistentManifold* m : manifolds)
            VEK_PHYSICS_WORLD->getDispatcher()->releaseManifold(m);
        gAircraftMouseInputSeam = nullptr;
        delete gInputManager;
        gInputManager = nullptr;
        AircraftTest::TearDown();
    }
    // The body level at (0, y, 0) moving with (0, vy, 0).
    void Place(float y, float vy)
    {
        VEK_Matrix m = VEK_SetMatrixIdentity();
        // Entry 13 is the y translation, as in every matrix these tests read back.
        m[13] = y;
        VEK_SetBodyTransform(body, m);
        VEK_SetBodyLinearVelocity(body, 0, vy, 0);
    }
    // The body at y, turned by degrees about the given real axis.
    void Turn(int axis, float degrees)
    {
        // Degrees are turned into radians. Axis 0 turns about z, 1 about y, and anything else
        // about x. The body always sits at height 50 and at rest, so calling Turn every frame
        // holds the attitude fixed while the controls move.
        const float r = degrees * 0.017453292f;
        VEK_Matrix m = axis == 0 ? VEK_MakeRotationZ(r) : axis == 1 ? VEK_MakeRotationY(r) : VEK_MakeRotationX(r);
        m[13] = 50.0f;
        VEK_SetBodyTransform(body, m);
        VEK_SetBodyLinearVelocity(body, 0, 0, 0);
    }
    // A touching point between two objects with the solver's impulse.
    void Contact(const btCollisionObject* x, const btCollisionObject* y, float impulse, float distance = -0.01f)
    {
        // The point sits at the origin with an upward normal, and a negative distance marks it as
        // touching. The impulse is written by hand in place of a solver step. The manifold stays
        // in the dispatcher until TearDown or a test releases it, so it counts in every later
        // frame.
        btPersistentManifold* m = VEK_PHYSICS_WORLD->getDispatcher()->getNewManifold(x, y);
        btManifoldPoint p(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 1, 0), distance);
        p.m_appliedImpulse = impulse;
        m->addManifoldPoint(p);
        manifolds.push_back(m);
    }
    btCollisionObject* Ground()
    {
        // The ground object is never added to the world. It only serves as the other side of
        // hand-made manifolds, and its box has half extents 10, 1, 10.
        ground.setCollisionShape(&groundShape);
        return &ground;
    }
    Aircraft* a = nullptr;
    btRigidBody* body = nullptr;
    std::vector<btPersistentManifold*> manifolds;
    btBoxShape groundShape{btVector3(10, 1, 10)};
    btCollisionObject ground;
};

TEST_F(AircraftFlight, EngineNeedsFuelWhichNeverRunsOut)
{
    // With no fuel the press is refused. The release frame after it clears the latch, so the next
    // press counts as new.
    a->fuel = 0.0f;
    sActions[9] = 1.0f;
    UpdateAircraft(a);
    EXPECT_EQ(a->engineOn, 0);
    sActions[9] = 0.0f;
    UpdateAircraft(a);
    a->fuel = 10.0f;
    sActions[9] = 1.0f;
    UpdateAircraft(a);
    EXPECT_EQ(a->engineOn, 1);
    EXPECT_EQ(a->flightModel->linearAxisY, 1) << "the vertical damping goes with the engine";
    UpdateAircraft(a);
    EXPECT_EQ(a->engineOn, 1) << "held, the key acts once";
    // Holding the throttle for 100 frames leaves the fuel where it was.
    sActions[0] = 1.0f;
    for (int i = 0; i < 100; ++i)
        UpdateAircraft(a);
    EXPECT_EQ(a->fuel, 10.0f);
    // A release followed by a fresh press switches the engine off, and the vertical damping with
    // it.
    sActions[9] = 0.0f;
    UpdateAircraft(a);
    sActions[9] = 1.0f;
    UpdateAircraft(a);
    EXPECT_EQ(a->engineOn, 0);
    EXPECT_EQ(a->flightModel->linearAxisY, 0);
}

TEST_F(AircraftFlight, ThrottleKeysAndActions)
{
    // With engineAccelerate 0.1, Page Up adds the full 0.1 when the throttle action reads 0, and
    // 0.1 times the action otherwise, so 0.5 gives 0.55 from 0.5. The throttle action alone does
    // the same without the key. Page Down and the other action mirror this downward. Both keys
    // together count as Page Up, and the throttle stays within 0 and 1. With the engine off it
    // drops by 0.1 whatever is pressed.
    a->engineAccelerate = 0.1f;
    struct Case {
        bool on, pageUp, pageDown;
        float w, b, from, to;
    } cases[] = {
        {true, true, false, 0.5f, 0.0f, 0.5f, 0.55f},  // Page Up scaled by the throttle action
        {true, true, false, 0.0f, 0.0f, 0.5f, 0.6f},
        {true, false, false, 0.5f, 0.0f, 0.5f, 0.55f},
        {true, false, true, 0.0f, 0.5f, 0.5f, 0.45f},
        {true, false, true, 0.0f, 0.0f, 0.5f, 0.4f},
        {true, false, false, 0.0f, 0.25f, 0.5f, 0.475f},
        {true, true, true, 0.0f, 0.0f, 0.5f, 0.6f},  // Page Up first
        {true, true, false, 0.0f, 0.0f, 0.95f, 1.0f},
        {true, false, true, 0.0f, 0.0f, 0.05f, 0.0f},
        {false, true, false, 1.0f, 0.0f, 0.5f, 0.4f},  // engine off: it winds down
    };
    // Each case sets the engine, the throttle, both keys and both actions afresh, so no case
    // depends on the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << c.pageUp << c.pageDown << " " << c.w << " " << c.b << " " << c.from);
        a->engineOn = c.on;
        a->throttle = c.from;
        VEK_KEY_DOWN[VK_PAGE_UP] = c.pageUp;
        VEK_KEY_DOWN[VK_PAGE_DOWN] = c.pageDown;
        sActions[0] = c.w;
        sActions[1] = c.b;
        UpdateAircraft(a);
        EXPECT_NEAR(a->throttle, c.to, 1e-6f);
    }
}

TEST_F(AircraftFlight, ClimbingFadesTheThrustBuildUp)
{
    // The thrust build-up fades between maxHeightBegin and maxHeightEnd, and only while climbing.
    // At y 150, halfway between the two, the gain is 0.5: thrust goes from 10 to 10.5, and
    // sideForce to -10.5 x 0.5 = -5.25. At 200 and above the gain is 0, and at vy 0 or below it is
    // 1. Zero air resistance and a speed cap of 1000 keep other terms out of the sums.
    a->maxHeightBegin = 100.0f;
    a->maxHeightEnd = 200.0f;
    a->linearFrontMultiplier = 1.0f;
    a->speedMax = 1000.0f;
    a->airResistance = 0.0f;
    a->engineOn = 1;
    struct Case {
        float y, vy, gain;
    } cases[] = {{50, 1, 1}, {150, 1, 0.5f}, {200, 1, 0}, {250, 1, 0}, {150, -1, 1}, {150, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << " " << c.vy);
        Place(c.y, c.vy);
        a->throttle = 1.0f;
        a->thrust = 10.0f;
        UpdateAircraft(a);
        EXPECT_NEAR(a->thrust, 10.0f + c.gain, 1e-5f);
        EXPECT_NEAR(a->sideForce, -(10.0f + c.gain) * c.gain, 1e-4f);
    }
}

TEST_F(AircraftFlight, BrakeActsOnlyWhileAHingedPartTouches)
{
    // In the air, only the air resistance of 0.125 comes off the thrust (5 to 4.875). Once the
    // wheel touches and B is held, the frame takes 1.0 off (4.875 to 3.875). With the contact but
    // no B it takes 0.375, the contact brake plus the air resistance.
    a->manualBrake = 0.5f;
    a->contactBrake = 0.25f;
    a->airResistance = 0.125f;
    VEK_KEY_DOWN[VK_B] = 1;
    Place(50, 0);
    a->thrust = 5.0f;
    UpdateAircraft(a);
    EXPECT_EQ(gAircraftPartContact, 0);
    EXPECT_EQ(a->braking, 0);
    EXPECT_FLOAT_EQ(a->thrust, 4.875f);
    // The main body touching does not count; the jointed wheel does.
    Contact(body, Ground(), 1.0f);
    // This manifold and the wheel's stay registered for the rest of the test, so every later frame
    // still sees both contacts.
    UpdateAircraft(a);
    EXPECT_EQ(a->braking, 0);
    Contact(Ground(), a->parts[3].body->body, 1.0f);
    UpdateAircraft(a);
    EXPECT_EQ(gAircraftPartContact, 1);
    EXPECT_EQ(a->braking, 1);
    EXPECT_FLOAT_EQ(a->thrust, 4.75f - 0.875f);
    VEK_KEY_DOWN[VK_B] = 0;
    UpdateAircraft(a);
    EXPECT_EQ(a->braking, 0);
    EXPECT_FLOAT_EQ(a->thrust, 3.875f - 0.375f) << "the contact alone still drags";
}

TEST_F(AircraftFlight, MouseSteeringWithoutSidewaysMovementLevelsTheBankOnly)
{
    // Action 10 turns mouse steering on. With no movement only the bank eases back, by
    // rudderAngularUp, from 0.5 to 0.4, while the yaw keeps its 0.5.
    a->rudderAngularUp = 0.1f;
    gControlSensitivity = 5;
    gInvertMouseY = 0;
    VEK_WIN_WIDTH = 200;
    VEK_WIN_HEIGHT = 100;
    sActions[10] = 1.0f;
    Place(50, 0);
    a->bankControl = 0.5f;
    a->yawControl = 0.5f;
    UpdateAircraft(a);
    EXPECT_EQ(gAircraftMouseSteer, 1);
    EXPECT_FLOAT_EQ(a->bankControl, 0.4f);
    EXPECT_FLOAT_EQ(a->yawControl, 0.5f);
    // Sideways: both by x * 0.5 * 20 / width; up: pitch by y * 0.5 * 20 / height.
    sMouse[0] = 4.0f;
    sMouse[1] = -2.0f;
    // Here 4 x 0.5 x 20 / 200 = 0.2 lifts the bank to 0.6 and the yaw to 0.7, and -2 x 0.5 x 20 /
    // 100 = -0.2 sets the pitch.
    UpdateAircraft(a);
    EXPECT_FLOAT_EQ(a->bankControl, 0.6f);
    EXPECT_FLOAT_EQ(a->yawControl, 0.7f);
    EXPECT_FLOAT_EQ(a->pitchControl, -0.2f);
    // With the y axis inverted, the same -2 adds 0.2 instead and brings the pitch back to 0. An x
    // of 100 would add 5, so the bank and yaw stop at their limit of 1.
    gInvertMouseY = 1;
    sMouse[0] = 100.0f;
    UpdateAircraft(a);
    EXPECT_FLOAT_EQ(a->pitchControl, 0.0f);
    EXPECT_EQ(a->bankControl, 1.0f);
    EXPECT_EQ(a->yawControl, 1.0f);
    // SetUp does not reset gInvertMouseY, gControlSensitivity or the window size, so the inversion
    // is put back here.
    gInvertMouseY = 0;
}

TEST_F(AircraftFlight, KeysSteerAndPartsFollowTheirControls)
{
    // One frame of full right moves the bank and the yaw by rudderAngularUp, 0.1 each. The half
    // nose-up action moves the pitch by rudderAngularRight x 0.5 = 0.1.
    a->rudderAngularUp = 0.1f;
    a->rudderAngularRight = 0.2f;
    a->engineOn = 1;
    Place(50, 0);
    sActions[8] = 1.0f;  // right
    sActions[6] = 0.5f;  // nose up
    UpdateAircraft(a);
    EXPECT_FLOAT_EQ(a->bankControl, 0.1f);
    EXPECT_FLOAT_EQ(a->yawControl, 0.1f);
    EXPECT_FLOAT_EQ(a->pitchControl, 0.1f);
    EXPECT_FLOAT_EQ(a->parts[0].rotation[0], 2.0f * 0.1f) << "the propeller spins by factor x speed";
    EXPECT_FLOAT_EQ(a->parts[1].rotation[1], 30.0f * 0.1f) << "the rudder's range x yaw";
    EXPECT_FLOAT_EQ(a->parts[2].rotation[2], 20.0f * 0.1f) << "the elevator's range x pitch";
    // Without input the bank returns, the yaw and pitch stay, and the
    // surfaces keep their angles: no mark is set.
    sActions[8] = sActions[6] = 0.0f;
    a->yawControl = 0.8f;
    a->pitchControl = -0.5f;
    UpdateAircraft(a);
    EXPECT_FLOAT_EQ(a->bankControl, 0.0f);
    EXPECT_FLOAT_EQ(a->yawControl, 0.8f);
    EXPECT_FLOAT_EQ(a->parts[1].rotation[1], 3.0f);
    EXPECT_FLOAT_EQ(a->parts[2].rotation[2], 2.0f);
    // Left and nose down, at their limits.
    sActions[7] = sActions[5] = 1.0f;
    // From yaw 0.8, bank 0 and pitch -0.5, steps of 0.1, 0.1 and 0.2 reach -1 within 18, 10 and 3
    // frames, so 30 frames leave all three at the limit.
    for (int i = 0; i < 30; ++i)
        UpdateAircraft(a);
    EXPECT_EQ(a->yawControl, -1.0f);
    EXPECT_EQ(a->bankControl, -1.0f);
    EXPECT_EQ(a->pitchControl, -1.0f);
}

TEST_F(AircraftFlight, AutohoverLevelsBankAndPitchAlsoWithNobodyAboard)
{
    // A set gPlayerOnFoot means nobody is aboard. Autohover still moves the bank and the pitch by
    // 0.05 a frame toward a settled value. In this table that value is the tilt over 90 degrees,
    // with a sign set by the direction of the tilt.
    a->autohover = 1;
    a->autohoverSpeedAngularUp = 0.05f;
    a->autohoverSpeedAngularRight = 0.05f;
    a->rudderAngularUp = 0.1f;
    gPlayerOnFoot = 1;
    struct Case {
        int axis;
        float degrees;
        float bankTo, pitchTo;  // where the controls settle
    } cases[] = {
        {0, -18.0f, 0.2f, 0.0f},   // right wing up: a bank angle of +18
        {0, 18.0f, -0.2f, 0.0f},
        {2, 27.0f, 0.0f, -0.3f},   // nose up 27 degrees
        {2, -27.0f, 0.0f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis << " " << c.degrees);
        a->bankControl = a->pitchControl = a->yawControl = 0.0f;
        Turn(c.axis, c.degrees);
        UpdateAircraft(a);
        // After one frame the bank has moved only a single step of 0.05 toward its settled value,
        // in that value's direction.
        EXPECT_NEAR(a->bankControl, c.bankTo > 0 ? 0.05f : c.bankTo < 0 ? -0.05f : 0.0f, 1e-5f);
        // Turning again each frame keeps the tilt the controls work against the same. 21 frames of
        // 0.05 are more than the 6 needed to reach 0.3.
        for (int i = 0; i < 20; ++i) {
            Turn(c.axis, c.degrees);
            UpdateAircraft(a);
        }
        EXPECT_NEAR(a->bankControl, c.bankTo, 1e-4f);
        EXPECT_NEAR(a->pitchControl, c.pitchTo, 1e-4f);
    }
    // A yaw left over winds down with the bank, neither past 0.
    Turn(0, 0.0f);
    a->yawControl = 0.15f;
    a->bankControl = 0.05f;
    // In the first frame both drop by 0.015, the bank by the same amount as the yaw.
    UpdateAircraft(a);
    EXPECT_FLOAT_EQ(a->yawControl, 0.15f - 0.015f);
    EXPECT_FLOAT_EQ(a->bankControl, 0.05f - 0.015f);
    for (int i = 0; i < 100; ++i)
        UpdateAircraft(a);
    EXPECT_NEAR(a->yawControl, 0.0f, 1e-4f) << "a tenth of what is left each frame";
    EXPECT_GE(a->yawControl, 0.0f);
    EXPECT_EQ(a->bankControl, 0.0f);
}

TEST_F(AircraftFlight, GroundHoldsTheBodyAtItsOriginAndThePartsAtTheirFoot)
{
    Place(-3.0f, 0.0f);
    // One frame from y -3 lifts the body to 1, which puts its lowest point at ground level 0.
    UpdateAircraft(a);
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    EXPECT_FLOAT_EQ(m[13], 1.0f) << "the box's lowest point is 1 below its origin";
    btRigidBody* wheel = a->parts[3].body->body;
    // The wheel placed at 0.1 is lifted to 0.25 by the same rule, applied to the part's own foot.
    VEK_Matrix w = VEK_SetMatrixIdentity();
    w[13] = 0.1f;
    VEK_SetBodyTransform(wheel, w);
    UpdateAircraft(a);
    VEK_GetBodyTransform(&w, wheel);
    EXPECT_FLOAT_EQ(w[13], 0.25f);
}

TEST_F(AircraftFlight, HardContactsWreckIt)
{
    btCollisionObject* ground = Ground();
    // The walker is a separate sphere at (30, 5, 0), away from the aircraft. It serves as the
    // player's body in the on-foot cases.
    VEK_PhysicObject* walker = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btSphereShape(0.5f), 50.0f,
                                                               phystest::Translation(30, 5, 0));
    struct Case {
        const char* what;
        bool onFoot;
        bool withWalker;
        float impulse, distance;
        bool wrecked;
    } cases[] = {
        {"ground 400", false, false, 400.0f, -0.01f, false},
        {"ground 400.1", false, false, 400.1f, -0.01f, true},
        {"ground 500 with the player aboard", false, false, 500.0f, -0.01f, true},
        {"ground 500 with the player on foot", true, false, 500.0f, -0.01f, true},
        {"the walking player 500", true, true, 500.0f, -0.01f, false},
        {"a point not touching", false, false, 500.0f, 0.0f, false},
    };
    // A contact wrecks the aircraft when its impulse is above 400 (400 does not, 400.1 does) and
    // its distance is below 0. A wreck switches gAircraftView to 5 and adds 30 water particles.
    // Ground contacts wreck it whether the player is aboard or on foot, but the walking player's
    // own body does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reloads the aircraft, which clears an earlier wreck. It then takes the body
        // pointer again from the reloaded aircraft before placing it.
        ReloadAircraft(&gAircraft);
        a->autohover = 0;
        body = a->body->body;
        ClearWaterParticles();
        gAircraftView = 0;
        gPlayerOnFoot = c.onFoot;
        gPlayerBody = c.onFoot ? walker : nullptr;
        Place(50, 0);
        Contact(c.withWalker ? walker->body : ground, body, c.impulse, c.distance);
        UpdateAircraft(a);
        EXPECT_EQ(a->wrecked, c.wrecked);
        EXPECT_EQ(gAircraftView, c.wrecked ? 5 : 0);
        EXPECT_EQ(CountAliveWaterParticles(), c.wrecked ? 30 : 0);
        // This case's manifold is released now, so it does not count in the next case.
        for (btPersistentManifold* m : manifolds)
            VEK_PHYSICS_WORLD->getDispatcher()->releaseManifold(m);
        manifolds.clear();
    }
    // The player pointer is cleared before the walker it points to is destroyed.
    gPlayerBody = nullptr;
    VEK_DestroyPhysicObject(walker);
    delete walker;
}

TEST_F(AircraftFlight, AWreckIgnoresThePilotAndSmokesAboveTheSea)
{
    // Wrecked above the sea at y 10, the frame ignores the engine and throttle actions set below.
    // It lays one smoke puff and stamps lastSmokeTime with the game time.
    a->engineOn = 1;
    a->propellerSpeed = 5.0f;
    a->throttle = 1.0f;
    SetAircraftWrecked(a);
    ClearWaterParticles();
    Place(10, 0);
    sActions[9] = 1.0f;
    sActions[0] = 1.0f;
    a->thrust = 2.0f;
    UpdateAircraft(a);
    EXPECT_EQ(a->engineOn, 1) << "the engine key does nothing";
    EXPECT_FLOAT_EQ(a->propellerSpeed, 4.99f) << "the propeller winds down";
    EXPECT_EQ(a->thrust, 2.0f);
    EXPECT_EQ(CountAliveWaterParticles(), 1);
    EXPECT_EQ(a->lastSmokeTime, gGameTimeMs);
    // 25 ms after a puff none is added. One more millisecond makes 26 and the second puff appears,
    // so the gap has to exceed 25 ms.
    gGameTimeMs += 25;
    UpdateAircraft(a);
    EXPECT_EQ(CountAliveWaterParticles(), 1) << "a puff at most every 25 ms";
    gGameTimeMs += 1;
    UpdateAircraft(a);
    EXPECT_EQ(CountAliveWaterParticles(), 2);
    // Under the ground the clamp lifts it, wrecked or not.
    Place(-5, 0);
    gGameTimeMs += 100;
    UpdateAircraft(a);
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    EXPECT_FLOAT_EQ(m[13], 1.0f) << "the ground clamp goes on";
}

TEST_F(AircraftFlight, TheLevelHelicopterAtTheSameStartIsPassedThrough)
{
    // The seat-marker helicopter's hull right where the aircraft stands.
    AllocVehicleInstances(1);
    // The slot is reserved and the count makes it visible to the frame step. The hull box stands
    // at (0, 50, 0), where Place puts the aircraft.
    gVehicleInstanceCount = 1;
    VEK_PhysicObject* hull = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(1, 1, 1)),
                                                             100.0f, phystest::Translation(0, 50, 0));
    gVehicleInstances[0].hullBody = hull;
    Place(50, 0);
    // The two bodies overlap through ten aircraft frames, each followed by a physics step. They
    // must neither wreck the aircraft nor form a contact: checkCollideWith is false between the
    // hull and both the body and part 3, and no dispatcher manifold pairs the body with the hull.
    for (int i = 0; i < 10; ++i) {
        UpdateAircraft(a);
        Step(1);
    }
    EXPECT_EQ(a->wrecked, 0);
    EXPECT_FALSE(body->checkCollideWith(hull->body));
    EXPECT_FALSE(a->parts[3].body->body->checkCollideWith(hull->body));
    btDispatcher* d = VEK_PHYSICS_WORLD->getDispatcher();
    for (int i = 0; i < d->getNumManifolds(); ++i) {
        const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        EXPECT_FALSE((m->getBody0() == body && m->getBody1() == hull->body) ||
                     (m->getBody1() == body && m->getBody0() == hull->body));
    }
    // The slot is unhooked and the count set back to 0 before the hull is destroyed, so no global
    // points at the freed object.
    gVehicleInstances[0].hullBody = nullptr;
    gVehicleInstanceCount = 0;
    VEK_DestroyPhysicObject(hull);
    delete hull;
}

// Turned a quarter about y and raised, so that the nose (x) and up (y)
// axes of the get-out place are not the world's.
TEST_F(AircraftFlight, GettingOutStandsAtTheFirstDoorOrBehindTheNose)
{
    VEK_Matrix turned = VEK_MakeRotationY(1.5707964f);
    turned[12] = 10.0f, turned[13] = 30.0f, turned[14] = -5.0f;
    VEK_SetBodyTransform(body, turned);
    VEK_Matrix at;
    VEK_Matrix expected;
    // The reference is read back from the body rather than taken from turned. Any change the
    // physics made on setting it is therefore part of the reference.
    VEK_GetBodyTransform(&expected, body);

    // Door 0 sits at (0, 0, -1) of the model; door 1 at (0, 0, 1).
    struct Case {
        int32_t door0, door1;
        float local[3];  // the expected place in the body's frame
    };
    // The cases are built from the door joints as loaded, so the first case restores them, and -1
    // marks a door as absent. With door 0 the exit is at its point, without it at door 1's. With
    // neither door, the exit is a point behind the nose, at a quarter of the model's bound radius
    // and 0.25 up.
    const float r = a->model.boundRadius;
    const Case cases[] = {{a->doorJoints[0], a->doorJoints[1], {0, 0, -1}},
                          {-1, a->doorJoints[1], {0, 0, 1}},
                          {-1, -1, {-0.25f * r, 0.25f, 0}}};
    for (const Case& c : cases) {
        a->doorJoints[0] = c.door0;
        a->doorJoints[1] = c.door1;
        ASSERT_TRUE(AircraftExitTransform(a, &at));
        // The exit transform keeps the body's turn in entries 0 to 11. Only its translation moves,
        // to the local point carried through the body's matrix.
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(at[i], expected[i], 1e-5f) << "the body's turn, entry " << i;
        const VEK_Vec4 want = VEK_MulMatrixVector(expected, VEK_Vec4(c.local[0], c.local[1], c.local[2]));
        EXPECT_NEAR(at[12], want.x, 1e-4f) << c.door0 << " " << c.door1;
        EXPECT_NEAR(at[13], want.y, 1e-4f);
        EXPECT_NEAR(at[14], want.z, 1e-4f);
    }
    ReleaseAircraft(a);
    EXPECT_FALSE(AircraftExitTransform(a, &at)) << "no body";
    EXPECT_FALSE(AircraftExitTransform(nullptr, &at));
}

TEST_F(AircraftFlight, NothingRunsWithoutABody)
{
    // With the body released, UpdateAircraft and UpdateAircraftCamera return without touching the
    // aircraft or the camera, even with the engine on. The propeller keeps its 3 and the camera
    // its six values.
    ReleaseAircraft(a);
    a->engineOn = 1;
    a->propellerSpeed = 3.0f;
    gCamera = {1, 2, 3, 4, 5, 6};
    UpdateAircraft(a);
    UpdateAircraftCamera();
    EXPECT_EQ(a->propellerSpeed, 3.0f);
    EXPECT_EQ(gCamera.x, 1.0f);
    EXPECT_EQ(gCamera.heading, 4.0f);
}

}  // namespace
