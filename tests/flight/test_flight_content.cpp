// The generated flight files, read through the real reader, fly as intended.
#include "contentgen.h"
#include "gen_helicopters.h"
#include "gen_vehicles.h"
#include "vek_flight_model.h"

#include "flight_fixture.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const float kDeg = 0.017453292f;

class GeneratedFlight : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new vektest::TempDir();
        ASSERT_TRUE(contentgen::RunSteps(dir_->path(), {"vehicles", "helicopters"}));
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string File(const char* relative) { return dir_->file(relative); }
    static vektest::TempDir* dir_;
};
vektest::TempDir* GeneratedFlight::dir_ = nullptr;

// The light helicopter: a 1000 kg hull of 2 x 2 x 6 m under gravity, set up
// as the helicopter code sets its model (forward lift off, pitch and roll
// held level, bank limits of 45 degrees).
struct Helicopter {
    flighttest::World world;
    VEK_FlightParams params;
    btRigidBody* body;
    VEK_FlightModel model;

    explicit Helicopter(const std::string& path)
    {
        EXPECT_TRUE(VEK_LoadFlightParamsFile(&params, path.c_str()));
        body = world.AddBox(1, 1, 3, 1000, 0, 100, 0, true);
        VEK_InitFlightModel(&model, body, &params);
        VEK_SetFlightForwardLift(&model, 0);
        VEK_SetFlightAttitudeHold(&model, 1);
        VEK_SetFlightHoldHeading(&model, 0);
        VEK_SetFlightHoldPitch(&model, 1);
        VEK_SetFlightHoldRoll(&model, 1);
        VEK_SetFlightAttitudeTargets(&model, 90, 180, 180, 1);
        VEK_SetFlightBankLimit(&model, 1);
        VEK_SetFlightBankLimits(&model, -45, 45);
    }
    // Frames of 1/60 s with a control fed before each update.
    template <typename Control>
    void Fly(float seconds, Control control)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60); i++) {
            control();
            VEK_UpdateFlightModel(&model);
            world.StepFrame();
        }
    }
    float Height() const { return body->getWorldTransform().getOrigin().y(); }
};

}  // namespace

TEST_F(GeneratedFlight, FilesHoldEveryKeyAndTheGeneratorsValues)
{
    struct FileCase {
        const char* path;
        void (*expected)(VEK_FlightParams*);
    } files[] = {
        {contentgen::kHelicopterFlightFile,
         [](VEK_FlightParams* p) { contentgen::HelicopterFlightParamsFor(contentgen::HelicopterTypes()[0], p); }},
        {contentgen::kPlayerFlightFile, contentgen::PlayerFlightParams},
    };
    for (const FileCase& f : files) {
        const std::string text = vektest::ReadText(File(f.path));
        for (int s = 0; s < VEK_FLIGHT_SLOT_COUNT; s++)
            EXPECT_NE(text.find(std::string(VEK_GetFlightParamKey(s)) + " "), std::string::npos)
                << f.path << " lacks " << VEK_GetFlightParamKey(s);
        EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1) << "CR LF line ends";
        VEK_FlightParams read, want;
        for (float& v : read.slot) v = -1;
        ASSERT_TRUE(VEK_LoadFlightParamsFile(&read, File(f.path).c_str()));
        f.expected(&want);
        for (int s = 0; s < VEK_FLIGHT_SLOT_COUNT; s++)
            EXPECT_NEAR(read.slot[s], want.slot[s], 1e-5f * (1 + std::fabs(want.slot[s]))) << f.path << " slot " << s;
    }
}

// The pilot's lift at a collective and engine power with the rotor at full
// speed (spin 0.9986): a world force straight into the accumulator.
void Lift(VEK_FlightModel* model, float collective, float power)
{
    model->linearForce.y += (collective * power + 50.0f) * 0.14f * 3.0f * 0.9986f;
}

// The pedal's yaw torque while the left pedal key is held at engine power 1:
// the pedal settles where the key's step and the decay balance.
// Collective that hovers at engine power 1: collective 0 lifts 0.95 of the weight.
const float kHoverCollective = 50.0f / 0.95f - 50.0f;

const float kHeldPedalTorque = 0.5f * (0.9f * 0.004f * 50.0f / (1.0f - 0.9f + 0.9f * 0.004f));

TEST_F(GeneratedFlight, HelicopterSitsAtCollectiveZeroHoversJustAboveAndClimbsAsTheParametersSay)
{
    Helicopter h(File(contentgen::kHelicopterFlightFile));
    const float* s = h.params.slot;
    // Lift acts in the first half step only, gravity in both: collective 0
    // carries 0.95 of twice the weight, so the helicopter stays on its pad;
    // at power 1 it hovers at collective 50 / 0.95 - 50.
    const float weight2 = 2 * 1000 * 10;
    const float liftAtZero = 50 * 0.14f * 3 * 0.9986f * s[VEK_FLIGHT_LINEAR_SPEED] * s[VEK_FLIGHT_LINEAR_FFORCE];
    EXPECT_NEAR(liftAtZero / weight2, 0.95f, 0.01f) << "a twentieth to spare on the pad at collective 0";

    // Collective 0 sinks.
    const float start = h.Height();
    h.Fly(4, [&] { Lift(&h.model, 0, 1); });
    EXPECT_LT(h.body->getLinearVelocity().y(), -1.0f);

    // Within a frame the lift half step rises and the gravity half step
    // falls back (about 0.7 mm per frame), so a steady hover drifts by less
    // than 5 cm/s.
    h.Fly(6, [&] { Lift(&h.model, kHoverCollective, 1); });
    const float held = h.Height();
    h.Fly(6, [&] { Lift(&h.model, kHoverCollective, 1); });
    EXPECT_LT(std::fabs(h.Height() - held) / 6, 0.05f);
    EXPECT_NEAR(h.body->getLinearVelocity().y(), 0.0f, 0.02f);

    // Full collective at power 1 doubles the lift of collective 0; the drag takes the rest.
    h.Fly(16, [&] { Lift(&h.model, 50, 1); });
    const float climb = (2 * liftAtZero - weight2) / (s[VEK_FLIGHT_LINEAR_FDRAG] * s[VEK_FLIGHT_LINEAR_SPEED]);
    EXPECT_GT(climb, 5.0f);
    EXPECT_NEAR(h.body->getLinearVelocity().y(), climb, 0.03f * climb);
    EXPECT_GT(h.Height(), start + 30);

    // A light touch down sinks gently.
    h.Fly(8, [&] { Lift(&h.model, -5, 1); });
    EXPECT_LT(h.body->getLinearVelocity().y(), -1.0f);
    EXPECT_GT(h.body->getLinearVelocity().y(), -6.0f);
}

TEST_F(GeneratedFlight, HelicopterYawsAtTheRateTheParametersSay)
{
    Helicopter h(File(contentgen::kHelicopterFlightFile));
    const float* s = h.params.slot;
    const float rate = kHeldPedalTorque * s[VEK_FLIGHT_ANGULAR_FFORCE] / s[VEK_FLIGHT_ANGULAR_FDRAG];
    EXPECT_GT(rate, 0.3f) << "a held pedal turns at least 17 degrees a second";
    h.Fly(5, [&] {
        Lift(&h.model, kHoverCollective, 1);
        VEK_AddFlightTorqueY(&h.model, kHeldPedalTorque);
    });
    EXPECT_NEAR(h.body->getAngularVelocity().y(), rate, 0.03f * rate);
    // Still level while turning: the holds keep pitch and roll.
    const btVector3 up = h.body->getWorldTransform().getBasis().getColumn(1);
    EXPECT_GT(up.y(), std::cos(2 * kDeg));

    // The opposite pedal turns the other way.
    h.Fly(5, [&] {
        Lift(&h.model, kHoverCollective, 1);
        VEK_AddFlightTorqueY(&h.model, -kHeldPedalTorque);
    });
    EXPECT_NEAR(h.body->getAngularVelocity().y(), -rate, 0.03f * rate);
}

TEST_F(GeneratedFlight, HelicopterLevelsItselfAndHoldsItsAltitude)
{
    struct Case {
        float pitch, roll;  // start tilt, degrees
    } cases[] = {{20, 0}, {-25, 0}, {0, 30}, {0, -30}, {15, -20}};
    for (const Case& c : cases) {
        Helicopter h(File(contentgen::kHelicopterFlightFile));
        btQuaternion q;
        q.setEulerZYX(c.roll * kDeg, 0, c.pitch * kDeg);
        flighttest::SetBodyRotation(h.body, q);
        // Altitude hold 5 m above the start, at collective 0 (the hover
        // hold's collective): the hold makes up the twentieth it lacks.
        const float target = h.Height() + 5;
        VEK_SetFlightPositionHold(&h.model, 1);
        VEK_SetFlightHoldAxisY(&h.model, 1);
        VEK_SetFlightHoldTargetY(&h.model, target);
        h.Fly(20, [&] { Lift(&h.model, 0, 1); });
        const btVector3 up = h.body->getWorldTransform().getBasis().getColumn(1);
        EXPECT_GT(up.y(), std::cos(1 * kDeg)) << "pitch " << c.pitch << " roll " << c.roll;
        EXPECT_NEAR(h.Height(), target, 0.8f) << "pitch " << c.pitch << " roll " << c.roll;
        EXPECT_NEAR(h.model.currentAttitude.y, 180.0f, 1.0f);
        EXPECT_NEAR(h.model.currentAttitude.z, 180.0f, 1.0f);
    }
}

TEST_F(GeneratedFlight, PlayerWalksAtTheParametersSpeed)
{
    flighttest::World world;
    VEK_FlightParams params;
    ASSERT_TRUE(VEK_LoadFlightParamsFile(&params, File(contentgen::kPlayerFlightFile).c_str()));
    btRigidBody* body = world.AddBox(0.4f, 0.9f, 0.4f, 50, 0, 1, 0);
    VEK_FlightModel model;
    VEK_InitFlightModel(&model, body, &params);
    VEK_SetFlightAngularEnabled(&model, 0);
    VEK_SetFlightLinearDampingY(&model, 0);
    const float* s = params.slot;
    const float speed = s[VEK_FLIGHT_LINEAR_SPEED_FRONT] * s[VEK_FLIGHT_LINEAR_FFORCE] / s[VEK_FLIGHT_LINEAR_FDRAG];
    EXPECT_NEAR(speed, 3.0f, 0.01f);
    for (int i = 0; i < 6 * 60; i++) {
        VEK_ApplyFlightForward(&model, -1);  // the walker's forward key pushes along -Z
        VEK_ApplyFlightSide(&model, -1);     // and its right key along +X
        VEK_UpdateFlightModel(&model);
        world.StepFrame();
    }
    EXPECT_NEAR(body->getLinearVelocity().z(), -speed, 0.03f * speed);
    EXPECT_NEAR(body->getLinearVelocity().x(), speed, 0.03f * speed);
    EXPECT_EQ(body->getLinearVelocity().y(), 0.0f);
}
