#include "vek_flight_model.h"

#include "flight_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float kDeg = 0.017453292f;

// A model over a fresh gravity-free box at rest, all parameters 0 but the
// ones a case sets, and the linear and angular scales 1 (so forces equal the
// inputs unless a case sets drag).
struct Rig {
    flighttest::World world;
    btRigidBody* body;
    VEK_FlightParams params;
    VEK_FlightModel model;

    Rig()
    {
        body = world.AddBox(1, 1, 2, 10, 0, 0, 0);
        params.slot[VEK_FLIGHT_LINEAR_SPEED] = 1;
        params.slot[VEK_FLIGHT_LINEAR_FFORCE] = 1;
        params.slot[VEK_FLIGHT_ANGULAR_SPEED] = 1;
        params.slot[VEK_FLIGHT_ANGULAR_FFORCE] = 1;
        VEK_InitFlightModel(&model, body, &params);
    }
    void Set(int slot, float v) { model.params[slot] = v; }
    // Turns the body: Euler (heading about Y, then pitch about X, roll about Z).
    void Turn(const btVector3& axis, float degrees) { flighttest::SetBodyRotation(body, btQuaternion(axis, degrees * kDeg)); }
    void Place(float x, float y, float z)
    {
        btTransform t = body->getWorldTransform();
        t.setOrigin(btVector3(x, y, z));
        body->setWorldTransform(t);
        body->getMotionState()->setWorldTransform(t);
    }
    btVector3 Force()
    {
        body->clearForces();
        VEK_UpdateFlightModel(&model);
        return body->getTotalForce();
    }
    btVector3 Torque()
    {
        body->clearForces();
        VEK_UpdateFlightModel(&model);
        return body->getTotalTorque();
    }
};

void ExpectVec(const btVector3& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x(), x, 1e-3) << what;
    EXPECT_NEAR(v.y(), y, 1e-3) << what;
    EXPECT_NEAR(v.z(), z, 1e-3) << what;
}

}  // namespace

TEST(FlightModel, StartValues)
{
    Rig r;
    VEK_FlightModel& m = r.model;
    EXPECT_EQ(m.body, r.body);
    EXPECT_EQ(m.source, &r.params);
    EXPECT_EQ(m.linearEnabled, 1);
    EXPECT_EQ(m.angularEnabled, 1);
    EXPECT_EQ(VEK_GetFlightLinearDampingX(&m) + VEK_GetFlightLinearDampingY(&m) + VEK_GetFlightLinearDampingZ(&m), 3);
    EXPECT_EQ(VEK_GetFlightForwardLift(&m), 1);
    EXPECT_EQ(VEK_GetFlightSideLift(&m), 1);
    EXPECT_EQ(VEK_GetFlightHoldRangeY(&m), 1.0f);
    EXPECT_EQ(VEK_GetFlightAttitudeRangeRoll(&m), 360.0f);
    VEK_Vec4 t = VEK_GetFlightAttitudeTargets(&m);
    EXPECT_EQ(t.x, 90.0f);
    EXPECT_EQ(t.y, 180.0f);
    EXPECT_EQ(t.z, 180.0f);
    float neg = 1, pos = 1;
    VEK_GetFlightBankLimits(&m, &neg, &pos);
    EXPECT_EQ(neg, 0.0f);
    EXPECT_EQ(pos, 0.0f);
    EXPECT_EQ(VEK_GetFlightHoldTargetY(&m), 0.0f);
    // The model works on its copy: a later change of the record is not seen.
    r.params.slot[VEK_FLIGHT_LINEAR_SPEED] = 5;
    EXPECT_EQ(VEK_GetFlightLinearSpeed(&m), 1.0f);
}

TEST(FlightModel, LinearHalfScalesAndDrags)
{
    struct Case {
        const char* what;
        float s0, s1, s2, s3;
        float lift;
        btVector3 velocity;
        bool yFlag;
        btVector3 linearFactor;
        btVector3 expected;
    } cases[] = {
        // drag -s1 v s0 only: (-0.5 x 4 x 1)
        {"drag", 1, 0.5f, 2, 0, 0, {4, 0, 0}, true, {1, 1, 1}, {-2, 0, 0}},
        {"drag times linear factor", 1, 0.5f, 2, 0, 0, {4, 0, 0}, true, {0.5f, 1, 1}, {-1, 0, 0}},
        // lift: Y x s3 x 1, then x s2 x s0
        {"lift", 1, 0, 3, 10, 1, {0, 0, 0}, true, {1, 1, 1}, {0, 30, 0}},
        {"both scales", 2, 0.25f, 3, 10, 1, {0, -2, 0}, true, {1, 1, 1}, {0, 61, 0}},
        // Y flag clear: vertical input unscaled, no vertical drag
        {"y flag clear", 2, 0.5f, 3, 10, 1, {1, -4, 0}, false, {1, 1, 1}, {-1, 10, 0}},
    };
    for (const Case& c : cases) {
        Rig r;
        r.Set(VEK_FLIGHT_LINEAR_SPEED, c.s0);
        r.Set(VEK_FLIGHT_LINEAR_FDRAG, c.s1);
        r.Set(VEK_FLIGHT_LINEAR_FFORCE, c.s2);
        r.Set(VEK_FLIGHT_LINEAR_SPEED_UP, c.s3);
        VEK_SetFlightLinearDampingY(&r.model, c.yFlag);
        r.body->setLinearVelocity(c.velocity);
        r.body->setLinearFactor(c.linearFactor);
        VEK_ApplyFlightLift(&r.model, c.lift);
        btVector3 f = r.Force();
        ExpectVec(f, c.expected.x(), c.expected.y(), c.expected.z(), c.what);
        EXPECT_EQ(r.model.linearInput.y, 0.0f) << c.what << ": inputs are cleared";
    }
}

TEST(FlightModel, ControlsFollowTheBodyAxes)
{
    struct Case {
        const char* what;
        btVector3 axis;
        float degrees;
        void (*apply)(VEK_FlightModel*, float);
        float amount;
        bool liftFlag;  // forward or side lift
        bool torque;
        btVector3 expected;
    } cases[] = {
        // Turned -30 about X, the Z axis is (0, 0.5, 0.866); s4 = 2
        {"forward", {1, 0, 0}, -30, VEK_ApplyFlightForward, 1, true, false, {0, 1, 1.7320508f}},
        {"forward without lift", {1, 0, 0}, -30, VEK_ApplyFlightForward, 1, false, false, {0, 0, 1.7320508f}},
        // Turned 30 about Z, X is (0.866, 0.5, 0); side pushes along -X x s5 (3)
        {"side", {0, 0, 1}, 30, VEK_ApplyFlightSide, 1, true, false, {-2.5980762f, -1.5f, 0}},
        {"side without lift", {0, 0, 1}, 30, VEK_ApplyFlightSide, -1, false, false, {2.5980762f, 0, 0}},
        // Yawed 90 about Y: X is (0, 0, -1), Z is (1, 0, 0)
        {"lift", {0, 1, 0}, 90, VEK_ApplyFlightLift, 2, true, false, {0, 10, 0}},
        {"pitch", {0, 1, 0}, 90, VEK_ApplyFlightPitch, 1, true, true, {0, 0, -6}},
        {"yaw", {0, 1, 0}, 90, VEK_ApplyFlightYaw, -1, true, true, {0, -7, 0}},
        {"roll", {0, 1, 0}, 90, VEK_ApplyFlightRoll, 0.5f, true, true, {4, 0, 0}},
        {"raw torque x", {0, 1, 0}, 90, VEK_AddFlightTorqueX, 1.5f, true, true, {1.5f, 0, 0}},
        {"raw torque y", {0, 1, 0}, 90, VEK_AddFlightTorqueY, -2, true, true, {0, -2, 0}},
        {"raw torque z", {0, 1, 0}, 90, VEK_AddFlightTorqueZ, 3, true, true, {0, 0, 3}},
    };
    for (const Case& c : cases) {
        Rig r;
        r.Set(VEK_FLIGHT_LINEAR_SPEED_UP, 5);
        r.Set(VEK_FLIGHT_LINEAR_SPEED_FRONT, 2);
        r.Set(VEK_FLIGHT_LINEAR_SPEED_RIGHT, 3);
        r.Set(VEK_FLIGHT_ANGULAR_SPEED_UP, 6);
        r.Set(VEK_FLIGHT_ANGULAR_SPEED_FRONT, 7);
        r.Set(VEK_FLIGHT_ANGULAR_SPEED_RIGHT, 8);
        VEK_SetFlightForwardLift(&r.model, c.liftFlag);
        VEK_SetFlightSideLift(&r.model, c.liftFlag);
        r.Turn(c.axis, c.degrees);
        c.apply(&r.model, c.amount);
        btVector3 v = c.torque ? r.Torque() : r.Force();
        ExpectVec(v, c.expected.x(), c.expected.y(), c.expected.z(), c.what);
    }
}

TEST(FlightModel, PositionHold)
{
    struct Case {
        int axis;  // 0 x, 1 y, 2 z
        float target, range, gain, position;
        float expected;
    } cases[] = {
        {1, 5, 2, 4, 0, 4},    // d = 2, d / range = 1
        {1, 5, 2, 4, 4, 2},    // d = 1
        {1, 5, 2, 4, 5, 0},    // at the target: nothing
        {1, 5, 2, 4, 6, -2},   // above: pulled down
        {0, 3, 1, 7, 0, 7},    // x uses "#linear_stabilise_speed_front"
        {2, -3, 1, 5, 0, -5},  // z uses "#linear_stabilise_speed_right"
        {1, 5, 0, 4, 4.5f, 4},  // range 0: the full force, not a division by zero
        {1, 5, -1, 4, 6, -4},   // a negative range likewise
    };
    const int gainSlot[3] = {VEK_FLIGHT_LINEAR_STABILISE_FRONT, VEK_FLIGHT_LINEAR_STABILISE_UP,
                             VEK_FLIGHT_LINEAR_STABILISE_RIGHT};
    for (const Case& c : cases) {
        Rig r;
        r.Set(gainSlot[c.axis], c.gain);
        // Gains of the other axes would show up if the wrong one were read.
        for (int a = 0; a < 3; a++)
            if (a != c.axis) r.Set(gainSlot[a], 100);
        VEK_SetFlightPositionHold(&r.model, 1);
        float pos[3] = {0, 0, 0};
        pos[c.axis] = c.position;
        r.Place(pos[0], pos[1], pos[2]);
        void (*setAxis[3])(VEK_FlightModel*, uint8_t) = {VEK_SetFlightHoldAxisX, VEK_SetFlightHoldAxisY,
                                                         VEK_SetFlightHoldAxisZ};
        void (*setTarget[3])(VEK_FlightModel*, float) = {VEK_SetFlightHoldTargetX, VEK_SetFlightHoldTargetY,
                                                         VEK_SetFlightHoldTargetZ};
        void (*setRange[3])(VEK_FlightModel*, float) = {VEK_SetFlightHoldRangeX, VEK_SetFlightHoldRangeY,
                                                        VEK_SetFlightHoldRangeZ};
        setAxis[c.axis](&r.model, 1);
        setTarget[c.axis](&r.model, c.target);
        setRange[c.axis](&r.model, c.range);
        btVector3 f = r.Force();
        EXPECT_NEAR(f[c.axis], c.expected, 1e-4) << "axis " << c.axis << " at " << c.position;
        EXPECT_TRUE(std::isfinite(f.x()) && std::isfinite(f.y()) && std::isfinite(f.z()));
        for (int a = 0; a < 3; a++)
            if (a != c.axis) EXPECT_EQ(f[a], 0.0f) << "axis " << a << " has no hold";
    }
    // Position hold off: nothing, whatever the axis flags say.
    Rig r;
    r.Set(VEK_FLIGHT_LINEAR_STABILISE_UP, 4);
    VEK_SetFlightHoldAxisY(&r.model, 1);
    VEK_SetFlightHoldTargetY(&r.model, 5);
    ExpectVec(r.Force(), 0, 0, 0, "hold off");
}

TEST(FlightModel, AttitudeHoldSignsAndWrap)
{
    // Hold angles are Euler + 180. Torques with gains 36 and the model's
    // angular scales 1: +-axis x 36 x min(|E - T|, range) / range.
    struct Case {
        const char* what;
        btVector3 turnAxis;
        float degrees;  // rotation of the body about turnAxis
        int angle;      // 0 heading, 1 pitch, 2 roll
        float target, range;
        btVector3 expected;
    } cases[] = {
        // Turned +30 about X: Euler y = -30, E = 150 < T: -X
        {"pitch below", {1, 0, 0}, 30, 1, 180, 360, {-3, 0, 0}},
        // Turned -30 about X: Euler y = 30, E = 210 > T: +X
        {"pitch above", {1, 0, 0}, -30, 1, 180, 360, {3, 0, 0}},
        {"pitch range clamps", {1, 0, 0}, -30, 1, 180, 10, {36, 0, 0}},
        {"pitch range 0", {1, 0, 0}, -30, 1, 180, 0, {36, 0, 0}},
        // Turned 20 about Z: Euler z = 20, E = 200 > T: -Z
        {"roll above", {0, 0, 1}, 20, 2, 180, 360, {0, 0, -2}},
        {"roll below", {0, 0, 1}, -20, 2, 180, 360, {0, 0, 2}},
        // Turned 170 about Y: E = 350; target 10 becomes 370 > E: +Y x 20 / 360
        {"heading wraps up", {0, 1, 0}, 170, 0, 10, 360, {0, 2, 0}},
        // Turned -170 about Y: E = 10; target 350 becomes -10 < E: -Y
        {"heading wraps down", {0, 1, 0}, -170, 0, 350, 360, {0, -2, 0}},
        // Turned 30 about Y: E = 210, T = 90 < E: -Y x 36 x 120 / 360
        {"heading plain", {0, 1, 0}, 30, 0, 90, 360, {0, -12, 0}},
        {"level: nothing", {1, 0, 0}, 0, 1, 180, 360, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Rig r;
        r.Set(VEK_FLIGHT_ANGULAR_STABILISE_FRONT, 36);
        r.Set(VEK_FLIGHT_ANGULAR_STABILISE_UP, 36);
        r.Set(VEK_FLIGHT_ANGULAR_STABILISE_RIGHT, 36);
        VEK_SetFlightAttitudeHold(&r.model, 1);
        VEK_SetFlightHoldHeading(&r.model, c.angle == 0);
        VEK_SetFlightHoldPitch(&r.model, c.angle == 1);
        VEK_SetFlightHoldRoll(&r.model, c.angle == 2);
        VEK_SetFlightAttitudeTargets(&r.model, c.angle == 0 ? c.target : 180, c.angle == 1 ? c.target : 180,
                                     c.angle == 2 ? c.target : 180, 1);
        void (*setRange[3])(VEK_FlightModel*, float) = {VEK_SetFlightAttitudeRangeHeading,
                                                        VEK_SetFlightAttitudeRangePitch,
                                                        VEK_SetFlightAttitudeRangeRoll};
        setRange[c.angle](&r.model, c.range);
        r.Turn(c.turnAxis, c.degrees);
        btVector3 t = r.Torque();
        // Torques act about the body's axes; for these single-axis turns the
        // held axis is also the world axis.
        ExpectVec(t, c.expected.x(), c.expected.y(), c.expected.z(), c.what);
    }
}

TEST(FlightModel, RollLimiter)
{
    // Limits (-45, 45) from reference 180; r is the roll angle + 180.
    struct Case {
        float amount, r, expected;
    } cases[] = {
        {1, 180, 1},         {1, 202.5f, 0.5f},  {1, 225, 0},           {1, 240, -1.0f / 3},
        {1, 350, -1},        {1, 135, 1},        {-1, 180, 1},          {-1, 157.5f, 0.5f},
        {-1, 135, 0},        {-1, 120, -1.0f / 3}, {-1, 200, 1},        {0, 200, 0},
    };
    for (const Case& c : cases) {
        Rig r;
        VEK_SetFlightBankLimit(&r.model, 1);
        VEK_SetFlightBankLimits(&r.model, -45, 45);
        r.Turn(btVector3(0, 0, 1), c.r - 180);
        EXPECT_NEAR(VEK_GetFlightRollFactor(&r.model, c.amount), c.expected, 1e-4)
            << "amount " << c.amount << " at " << c.r;
        EXPECT_NEAR(r.model.currentAttitude.z, c.r, 1e-3);
    }

    // Limits of 0: any roll past the reference is pushed back fully.
    Rig z;
    VEK_SetFlightBankLimit(&z.model, 1);
    z.Turn(btVector3(0, 0, 1), 10);
    EXPECT_EQ(VEK_GetFlightRollFactor(&z.model, 1), -1.0f);
    EXPECT_EQ(VEK_GetFlightRollFactor(&z.model, -1), 1.0f);

    // The factor scales the roll torque: at 202.5, Z x s8 (8) x 1 x 0.5.
    Rig t;
    t.Set(VEK_FLIGHT_ANGULAR_SPEED_RIGHT, 8);
    VEK_SetFlightBankLimit(&t.model, 1);
    VEK_SetFlightBankLimits(&t.model, -45, 45);
    t.Turn(btVector3(0, 0, 1), 22.5f);
    VEK_ApplyFlightRoll(&t.model, 1);
    ExpectVec(t.Torque(), 0, 0, 4, "limited roll");
}

TEST(FlightModel, AngularHalfScalesAndDrags)
{
    Rig r;
    r.Set(VEK_FLIGHT_ANGULAR_SPEED, 2);
    r.Set(VEK_FLIGHT_ANGULAR_FDRAG, 0.5f);
    r.Set(VEK_FLIGHT_ANGULAR_FFORCE, 3);
    r.body->setAngularVelocity(btVector3(1, -2, 4));
    r.body->setAngularFactor(btVector3(1, 1, 0.5f));
    VEK_AddFlightTorqueY(&r.model, 1);
    VEK_SetFlightAngularDampingX(&r.model, 0);
    // x: flag clear, no drag, nothing input; y: 3 x 2 x 1 - 0.5 x (-2) x 2; z: -0.5 x 4 x 2 x 0.5
    ExpectVec(r.Torque(), 0, 8, -2, "angular");
}

TEST(FlightModel, SwitchedOffHalvesStillClearInputs)
{
    Rig r;
    r.Set(VEK_FLIGHT_LINEAR_SPEED_UP, 10);
    VEK_SetFlightLinearEnabled(&r.model, 0);
    VEK_SetFlightAngularEnabled(&r.model, 0);
    VEK_ApplyFlightLift(&r.model, 1);
    VEK_AddFlightTorqueZ(&r.model, 1);
    ExpectVec(r.Force(), 0, 0, 0, "linear off");
    EXPECT_EQ(r.body->getTotalTorque().length(), 0.0f);
    VEK_SetFlightLinearEnabled(&r.model, 1);
    VEK_SetFlightAngularEnabled(&r.model, 1);
    btVector3 f = r.Force();
    ExpectVec(f, 0, 0, 0, "no old input released");
    ExpectVec(r.body->getTotalTorque(), 0, 0, 0, "no old torque released");
}

TEST(FlightModel, NullBodyDoesNothing)
{
    VEK_FlightParams p;
    p.slot[VEK_FLIGHT_LINEAR_SPEED_UP] = 10;
    VEK_FlightModel m;
    VEK_InitFlightModel(&m, nullptr, &p);
    VEK_ApplyFlightLift(&m, 1);
    VEK_ApplyFlightRoll(&m, 1);
    VEK_AddFlightTorqueX(&m, 1);
    EXPECT_EQ(m.linearInput.y, 0.0f);
    EXPECT_EQ(m.torqueInput.x, 0.0f);
    // An owner's direct input stays for when a body comes.
    m.linearInput.x = 3;
    VEK_UpdateFlightModel(&m);
    EXPECT_EQ(m.linearInput.x, 3.0f);

    // A model without a parameter record has every gain 0.
    VEK_FlightModel bare;
    VEK_InitFlightModel(&bare, nullptr, nullptr);
    EXPECT_EQ(VEK_GetFlightLinearSpeed(&bare), 0.0f);
    EXPECT_EQ(bare.source, nullptr);
}
