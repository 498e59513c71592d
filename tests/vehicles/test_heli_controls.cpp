// The pilot's control law on a real hull body, with the flight model's calls
// recorded: engine start-up and rotor speed, engine power, the collective's
// modes, double tap and climb lock, cyclic authority, mouse inversion, the
// lift's height gains, precision gain, hover hold and the step rule.
#include "day_lighting.h"
#include "game_clock.h"
#include "heli_controls.h"
#include "heli_fixture.h"
#include "heli_sounds.h"
#include "vehicle_physics.h"
#include "settings.h"
#include "vek_flight_model.h"
#include "vek_physic_object.h"

#include <cmath>

namespace {

using helitest::CallsOf;
using helitest::gCalls;
using phystest::MakeMatrix;
using phystest::Translation;

class HeliControls : public helitest::HeliTest {};

// Both accessors return references into controlState, so a test can set a collective slot before a
// step and read the result back after it.
float& Collective(VehicleInstance* h) { return h->controlState[CONTROL_COLLECTIVE]; }
float& Rate(VehicleInstance* h) { return h->controlState[CONTROL_COLLECTIVE_RATE]; }

TEST_F(HeliControls, StartUpTakes400FramesThenTheRotorAnother400)
{
    VehicleInstance* h = Spawn();
    h->engineOn = 1;
    int frames = 0;
    // The 1000-frame cap makes a start-up that never finishes fail the check below instead of
    // hanging the test.
    while (h->rotorSpeed == 0.0f && frames < 1000) {
        StepRotorSpeed(h);
        ++frames;
    }
    EXPECT_NEAR(frames, 401, 2);  // 400 frames of start-up, the first rotor step after
    EXPECT_EQ(h->engineStartup, 4.0f);
    // gAutoCollective is set before the rotor climbs so the test can see that reaching full speed
    // clears it.
    gAutoCollective = 1;
    // frames keeps counting from the first loop, so 800 is measured from engine-on: about 400
    // frames of start-up plus about 400 of rotor climb, roughly 0.05 of rotor speed a frame.
    while (h->rotorSpeed < 20.0f && frames < 2000) {
        StepRotorSpeed(h);
        ++frames;
    }
    EXPECT_NEAR(frames, 800, 3);
    EXPECT_EQ(h->rotorSpeed, 20.0f);
    EXPECT_EQ(gAutoCollective, 0) << "reaching full speed ends the automatic collective";

    // Without a rotor hinge the engine spins nothing.
    VehicleInstance* broken = Spawn(Translation(0, 50, 0));
    // With the rotors detached, one step with the engine on must leave engineStartup at 0, so the
    // start-up counter never advances.
    DetachVehicleRotors(broken);
    broken->engineOn = 1;
    StepRotorSpeed(broken);
    EXPECT_EQ(broken->engineStartup, 0.0f);
}

TEST_F(HeliControls, RestartWhileTheRotorTurnsSkipsTheStartUp)
{
    VehicleInstance* h = Spawn();
    Running(h);
    h->engineOn = 0;
    // Dropping from full speed 20 to 18 in 100 frames is 0.02 a frame while the engine is off.
    for (int i = 0; i < 100; i++) StepRotorSpeed(h);
    EXPECT_NEAR(h->rotorSpeed, 18.0f, 1e-3f);
    EXPECT_EQ(h->engineStartup, 4.0f);
    h->engineOn = 1;
    // engineStartup is still 4, so the first step with the engine on adds the 0.05 climb at once,
    // with no new start-up wait.
    StepRotorSpeed(h);
    EXPECT_NEAR(h->rotorSpeed, 18.05f, 1e-3f);

    // Run down to rest: the start-up begins again next time.
    h->engineOn = 0;
    // 1000 frames is more than enough: 18.05 / 0.02 is about 903 frames to rest.
    for (int i = 0; i < 1000; i++) StepRotorSpeed(h);
    EXPECT_EQ(h->rotorSpeed, 0.0f);
    EXPECT_EQ(h->engineStartup, 0.0f);
}

TEST_F(HeliControls, EnginePowerRampsToTheCeilingAndRunsDownToSilence)
{
    VehicleInstance* h = Spawn();
    Running(h);
    h->enginePower = 0.0f;
    EXPECT_NEAR(EnginePowerCeiling(h), 61.6f, 1e-3f);
    // From 0, 1000 steps reach only 1.0, so power ramps by about 0.001 a step.
    for (int i = 0; i < 1000; i++) StepPilotControls(h);
    EXPECT_NEAR(h->enginePower, 1.0f, 1e-3f);
    // 0.01 below the ceiling with 20 steps of about 0.001 each would overshoot by 0.01, so the
    // exact equality shows the ramp clamps at the ceiling.
    h->enginePower = 61.59f;
    for (int i = 0; i < 20; i++) StepPilotControls(h);
    EXPECT_EQ(h->enginePower, EnginePowerCeiling(h));

    h->engineOn = 0;
    // At about 0.001 a step, 0.0025 falls to 0.0015, then 0.0005, and only the third step reaches
    // 0, which is when the sound state is cleared.
    h->enginePower = 0.0025f;
    gEngineSoundState = 2;
    StepPilotControls(h);
    StepPilotControls(h);
    EXPECT_EQ(gEngineSoundState, 2);
    StepPilotControls(h);
    EXPECT_EQ(h->enginePower, 0.0f);
    EXPECT_EQ(gEngineSoundState, 0) << "the stop sound ends with the power";
}

// Every input mode against the climb lock (engine failure): no upward step,
// the downward ones still work; mode 3 still drops to 0.
TEST_F(HeliControls, CollectiveModesAndTheClimbLock)
{
    // locked sets engineFailure; start is the collective before the step, and the expectations are
    // the collective and rate after one step.
    struct Case {
        uint8_t mode;
        bool up, down, locked;
        float start, expectCollective, expectRate;
    };
    // In mode 0 the collective moves by 2.5 times the rate; for example, up gives a rate of 0.015,
    // which moves the collective 0.0375, and the rate then decays by a factor of 0.9.
    const Case cases[] = {
        {0, true, false, false, 0, 0.0375f, 0.015f * 0.9f},  // rate grows, moves it, then decays by 0.1
        {0, true, false, true, 0, 0, 0},                     // locked: no rate
        {0, false, true, true, 0, -0.05f, -0.02f * 0.9f},    // down still works
        {1, true, false, false, 0, 1, 0},               // towards +50 by 1
        {1, true, false, true, 0, 0, 0},                // locked: no move up
        {1, false, false, true, 0, -1, 0},              // a = 0: towards -50
        {2, true, false, false, 0, 1, 0},
        {2, true, false, true, 0, 0, 0},
        {2, false, true, true, 0, -1, 0},
        {2, false, false, false, 10, 9, 0},             // springs back to 0
        {3, true, false, false, 0, 50, 0},
        {3, true, false, true, 20, 0, 0},               // locked: held up still jumps to 0
        {3, false, true, true, 0, -50, 0},
    };
    VehicleInstance* h = Spawn();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << (int)c.mode << " up " << c.up << " down " << c.down << " locked "
                                        << c.locked);
        // The same hull serves every case, so the running state, the controls and the keys are
        // reset each time and no case inherits another's state.
        Running(h);
        gHeliControlMode = c.mode;
        h->engineFailure = c.locked ? 1 : 0;
        Collective(h) = c.start;
        Rate(h) = 0.0f;
        ResetHeliControls();
        Key('W', c.up);
        Key('S', c.down);
        StepPilotControls(h);
        ReleaseKeys();
        EXPECT_NEAR(Collective(h), c.expectCollective, 1e-4f);
        EXPECT_NEAR(Rate(h), c.expectRate, 1e-5f);
    }
}

TEST_F(HeliControls, DoubleTapStartsTheAutomaticCollectiveOnlyBelowItsTarget)
{
    VehicleInstance* h = Spawn();
    // The presses are 100 ms of game time apart. Rate is zeroed after each step so the presses
    // themselves do not move the collective.
    auto doubleTap = [&](int key) {
        for (bool down : {true, false, true, false}) {
            Key(key, down);
            StepPilotControls(h);
            Rate(h) = 0.0f;
            gGameTimeMs += 50;
        }
    };
    Running(h);
    Collective(h) = 50.0f;
    doubleTap('W');
    // The target is 0, and a collective already at 50 is not below it, so no automatic collective
    // starts.
    EXPECT_EQ(gAutoCollective, 0) << "at 50 there is nowhere to go";

    Collective(h) = -10.0f;
    doubleTap('W');
    EXPECT_EQ(gAutoCollective, 1);
    EXPECT_EQ(gAutoCollectiveTarget, 0.0f);

    // It moves at 0.5 x power a frame; collective down (S) counters it.
    const float before = Collective(h), power = h->enginePower;
    StepPilotControls(h);
    // The collective moves by 0.5 times engine power in one step while the automatic collective
    // runs.
    EXPECT_NEAR(Collective(h), before + 0.5f * power, 1e-4f);
    Key('S', true);
    StepPilotControls(h);
    EXPECT_EQ(gAutoCollective, 0);

    // Two presses more than 500 ms apart are no double tap.
    ReleaseKeys();
    ResetHeliControls();
    Collective(h) = 10.0f;
    Key('S', true);
    StepPilotControls(h);
    Key('S', false);
    // 600 ms exceeds the 500 ms window, so the first press does not pair with the second. The
    // third press comes at the same game time as the second, so those two form a double tap.
    gGameTimeMs += 600;
    StepPilotControls(h);
    Key('S', true);
    StepPilotControls(h);
    EXPECT_EQ(gAutoCollective, 0);
    Key('S', false);
    StepPilotControls(h);
    Key('S', true);
    StepPilotControls(h);
    EXPECT_EQ(gAutoCollective, 1);
    EXPECT_EQ(gAutoCollectiveTarget, 0.0f);
}

TEST_F(HeliControls, ACyclicNeedsSpeedOrHoverHold)
{
    VehicleInstance* h = Spawn();
    Running(h);
    // With keys 38 and 39 held at speed 0, the pitch and roll calls are still made, but with an
    // amount of 0.
    Key(38, true);  // Up
    Key(39, true);  // Right
    h->speed = 0.0f;
    StepPilotControls(h);
    ASSERT_EQ(CallsOf('P').size(), 1u);
    EXPECT_EQ(CallsOf('P')[0].amount, 0.0f);
    EXPECT_EQ(CallsOf('R')[0].amount, 0.0f);

    gCalls.clear();
    h->hoverMode = 1;
    StepPilotControls(h);
    // In hover hold both axes get 1.25. At speed 0.5, pitch gets 0.3125, a quarter of that, while
    // roll gets 0.625, a half.
    EXPECT_NEAR(CallsOf('P')[0].amount, 0.05f * 25.0f, 1e-4f);
    EXPECT_NEAR(CallsOf('R')[0].amount, 1.25f, 1e-4f);

    gCalls.clear();
    h->hoverMode = 0;
    h->speed = 0.5f;
    StepPilotControls(h);
    EXPECT_NEAR(CallsOf('P')[0].amount, 0.05f * 12.5f * 0.5f, 1e-4f);
    EXPECT_NEAR(CallsOf('R')[0].amount, 1.25f * 0.5f, 1e-4f);
}

TEST_F(HeliControls, InversionTurnsTheMouseNotThePitchKeys)
{
    VehicleInstance* h = Spawn();
    Running(h);
    h->speed = 1.0f;
    auto pitchWith = [&](uint8_t invert, bool key, int32_t mouseY) {
        gInvertMouseY = invert;
        gMouseDelta[1] = mouseY;
        Key(38, key);
        gCalls.clear();
        StepPilotControls(h);
        // gCalls is cleared just before the step, so the first recorded pitch call belongs to this
        // step.
        return CallsOf('P').at(0).amount;
    };
    EXPECT_EQ(pitchWith(0, true, 0), pitchWith(1, true, 0));
    EXPECT_GT(pitchWith(0, true, 0), 0.0f);
    const float plain = pitchWith(0, false, -10);
    EXPECT_NE(plain, 0.0f);
    EXPECT_EQ(pitchWith(1, false, -10), -plain);
}

TEST_F(HeliControls, LiftFadesNearTheCeilingAndClimbingNearTheGround)
{
    struct Case {
        float y;
        float liftGain, climbGain;
    };
    // No terrain: the ground is at 0.
    const Case cases[] = {{3001, 0, 0}, {2950, 0.5f, 0.5f}, {1000, 1, 1}, {3.25f, 1, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        VehicleInstance* h = Spawn(Translation(100, c.y, 100));
        Running(h);
        Collective(h) = 10.0f;
        Rate(h) = 1.0f;
        gCalls.clear();
        StepPilotControls(h);
        // (10 × 1 + 50) × 0.14 = 8.4, so the last force call's y should be 25.2 × liftGain ×
        // rotorSpin.
        const float L = (10.0f * 1.0f + 50.0f) * 0.14f;
        const std::vector<helitest::Call> forces = CallsOf('F');
        ASSERT_FALSE(forces.empty());
        EXPECT_NEAR(forces.back().y, L * 3.0f * c.liftGain * h->rotorSpin, 1e-3f);
        // The collective moves 2.5 times the rate of 1, scaled by the climb gain.
        EXPECT_NEAR(Collective(h), 10.0f + 2.5f * c.climbGain, 1e-3f);
    }
}

TEST_F(HeliControls, PrecisionModeScalesTheFineControls)
{
    // The hull is pitched 20 degrees, so the cyclic produces a tilt force with a z part as well as
    // the pitch call.
    VehicleInstance* h = Spawn(MakeMatrix(1, 0, 0, 20, 100, 50, 100));  // nose down: a pitch tilt force
    auto run = [&](uint8_t precision) {
        Running(h);
        h->speed = 1.0f;
        h->controlState[CONTROL_PEDAL] = 10.0f;
        Rate(h) = 0.0f;
        Collective(h) = 0.0f;
        gZoomView = precision;
        Key(38, true);
        Key('W', true);
        gCalls.clear();
        StepPilotControls(h);
    };
    run(0);
    // The first run's results are copied out because the second run clears gCalls.
    const float yaw = CallsOf('Y')[0].amount, pitch = CallsOf('P')[0].amount;
    const helitest::Call tilt = CallsOf('F')[0];
    const float rate = Rate(h);
    run(1);
    EXPECT_NEAR(CallsOf('Y')[0].amount, 0.25f * yaw, 1e-4f);
    EXPECT_NEAR(CallsOf('P')[0].amount, 0.25f * pitch, 1e-4f);
    EXPECT_NEAR(CallsOf('F')[0].z, 0.25f * tilt.z, 1e-2f);
    EXPECT_NEAR(Rate(h), 0.25f * rate, 1e-5f);
    // This keeps the tilt comparison from passing trivially as 0 against 0.
    EXPECT_NE(tilt.z, 0.0f);
}

TEST_F(HeliControls, HoverHoldDropsAboveEighteenOverOnePointZeroFiveSix)
{
    VehicleInstance* h = Spawn();
    Running(h);
    h->hoverMode = 1;
    // The speed test is (|x| + |z|) × 1.056 against 18: 16.5 gives 17.42 and keeps hover hold,
    // while 17.1 gives 18.06 and drops it.
    SetVelocity(h, 10.0f, 0, 6.5f);  // (10 + 6.5) x 1.056 = 17.4
    StepPilotControls(h);
    EXPECT_EQ(h->hoverMode, 1);
    SetVelocity(h, 10.0f, 0, 7.1f);  // 18.06
    gAutoCollective = 1;
    StepPilotControls(h);
    EXPECT_EQ(h->hoverMode, 0);
    EXPECT_EQ(gAutoCollective, 1) << "dropped by speed, the automatic collective keeps running";

    // The key toggles on its press edge and switching off ends the automatic collective.
    SetVelocity(h, 0, 0, 0);
    Key('H', true);
    StepPilotControls(h);
    // Holding H over two steps toggles hover hold once, so the toggle acts only on the press edge.
    StepPilotControls(h);
    EXPECT_EQ(h->hoverMode, 1);
    Key('H', false);
    StepPilotControls(h);
    Key('H', true);
    StepPilotControls(h);
    EXPECT_EQ(h->hoverMode, 0);
    EXPECT_EQ(gAutoCollective, 0);
}

TEST_F(HeliControls, InvertedLiftPushesPastTheVertical)
{
    struct Case {
        float degrees, lift;  // pitch about the side axis
    };
    // A lift of -1 marks a case where no lift call is expected. At 0 and 60 degrees there is none,
    // and at ±135 degrees the lift is 0.5.
    const Case cases[] = {{0, -1}, {60, -1}, {-135, 0.5f}, {135, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        VehicleInstance* h = Spawn(MakeMatrix(1, 0, 0, c.degrees, 100, 50, 100));
        Running(h);
        gCalls.clear();
        StepInvertedLift(h, 1);
        if (c.lift < 0.0f) {
            EXPECT_TRUE(CallsOf('L').empty());
        } else {
            ASSERT_EQ(CallsOf('L').size(), 1u);
            EXPECT_NEAR(CallsOf('L')[0].amount, c.lift, 1e-3f);
        }
        gCalls.clear();
        StepInvertedLift(h, 0);  // the engine was off when the update began
        EXPECT_TRUE(CallsOf('L').empty());
    }
}

TEST_F(HeliControls, TheModelStepsWhileTheEngineRunsOrTheRotorStillTurns)
{
    struct Case {
        uint8_t wasOn, isOn;
        float spin;
        bool hinge, steps;
    };
    // The model steps if the engine was on at the start of the update, even with no spin. With the
    // engine off, it steps only while the rotor still spins and the hinge remains; a hull just
    // switched on with the rotor spinning does not step.
    const Case cases[] = {
        {1, 1, 1, true, true},  {1, 0, 0, true, true},  // on at the start of the update
        {0, 0, 0, true, false},                         // at rest
        {0, 0, 0.5f, true, true},                       // running down
        {0, 0, 0.5f, false, false},                     // rotors gone
        {0, 1, 0.5f, true, false},                      // just switched on
    };
    for (const Case& c : cases) {
        VehicleInstance* h = Spawn();
        if (!c.hinge)
            DetachVehicleRotors(h);
        h->engineOn = c.isOn;
        h->rotorSpin = c.spin;
        gCalls.clear();
        StepFlightModel(h, c.wasOn);
        EXPECT_EQ(CallsOf('U').size(), c.steps ? 1u : 0u) << (int)c.wasOn << (int)c.isOn << c.spin << c.hinge;
    }
}

TEST_F(HeliControls, EngineOffAndRotorAtRestIgnoresEveryInput)
{
    VehicleInstance* h = Spawn();
    h->enginePower = 1.0f;
    // The hull is spawned without Running, so the engine is off and the rotor at rest. None of
    // these keys may change the collective, pedal or hover hold, or record any flight-model call.
    for (int k : {int('W'), int('A'), 38, 39, int('H')}) Key(k, true);
    h->speed = 1.0f;
    StepPilotControls(h);
    EXPECT_EQ(Collective(h), 0.0f);
    EXPECT_EQ(h->controlState[CONTROL_PEDAL], 0.0f);
    EXPECT_EQ(h->hoverMode, 0);
    EXPECT_TRUE(gCalls.empty());
}

}  // namespace
