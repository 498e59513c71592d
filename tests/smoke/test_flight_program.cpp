// The real program in the test process on the generated content: start-up,
// the flight start with the pilot on foot at the map's start point beside the
// harbour helipad, and a pilot at the keyboard through SDL key events: he
// walks to the helicopter's door and Enter gets him in; Enter gets out
// through the door and back in, the screen fading to black and back each time. R starts the engine, W lifts off and climbs past
// 30 m, A turns the helicopter by more than 45 degrees, and a recorded
// descent sets it down upright and at rest with the rotors still turning.
// The game's clocks step a tenth of a second a frame, so the run sees the
// same frames on every machine and takes a sixth of the frames.
//
// VEK_FLIGHT_SHOTS names a folder for the pictures: on foot beside the
// helicopter, seated again, on the helipad with the rotor at speed, and in
// the climb.
#include "active_vehicle.h"
#include "day_lighting.h"
#include "event_push.h"
#include "fast_math.h"
#include "flight_start.h"
#include "frame_timer.h"
#include "game_loop.h"
#include "heli_controls.h"
#include "player_state.h"
#include "screen_fade.h"
#include "image_writers.h"
#include "program_start.h"
#include "settings.h"
#include "startup.h"
#include "stepped_flight.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_physics_utils.h"
#include "vek_hooks.h"
#include "vek_utils.h"
#include "vek_window.h"
#include "walk_to.h"
#include "map_description.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

long sFrames = 0;
void Frame()
{
    steppedflight::StepFrame();
    if (getenv("VEK_FLIGHT_TRACE") && ++sFrames % 20 == 0 && gVehicleInstanceCount > 0) {
        const VehicleInstance& h = gVehicleInstances[0];
        btVector3 e;
        VEK_GetBodyEuler(&e, h.hullBody->body);
        fprintf(stderr, "frame %ld t %u y %.2f heading %.1f rotor %.2f spin %.3f collective %.2f power %.3f ff %.2f\n",
                sFrames, VEK_GetTimeMs(), h.position.y, e.x(), h.rotorSpeed, h.rotorSpin, h.controlState[0],
                h.enginePower, gFrameFactor);
    }
}

void Frames(int n)
{
    for (int i = 0; i < n; ++i)
        Frame();
}

using steppedflight::Key;

VehicleInstance* Heli() { return gVehicleInstances && gVehicleInstanceCount > 0 ? &gVehicleInstances[0] : nullptr; }

btRigidBody* Hull() { return Heli() && Heli()->hullBody ? Heli()->hullBody->body : nullptr; }

VEK_Matrix HullMatrix()
{
    VEK_Matrix m = VEK_SetMatrixIdentity();
    VEK_GetBodyTransform(&m, Hull());
    return m;
}

float Heading()
{
    btVector3 e;
    VEK_GetBodyEuler(&e, Hull());
    return e.x();
}

using vektest::HeadingChange;

template <typename Fn>
bool FlyUntil(Fn done, int limit)
{
    return steppedflight::FlyUntil(done, limit, Frame);
}

void Shot(const char* name)
{
    const char* dir = getenv("VEK_FLIGHT_SHOTS");
    if (!dir)
        return;
    const std::vector<uint8_t> frame = steppedflight::ReadFrame();
    contentgen::WritePng(std::string(dir) + "/" + name + ".png", frame.data(), gScreenWidth, gScreenHeight, false);
}

// The mean of the picture's colour channels, 0 to 255.
double Brightness()
{
    const int w = gScreenWidth, h = gScreenHeight;
    std::vector<uint8_t> pixels((size_t)w * h * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    double sum = 0.0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
    return sum / (3.0 * w * h);
}

// Enter opens the door; once open the screen fades to black, the seat
// changes there, and the picture comes back. Returns the darkest and the
// last brightness of the fade.
void UseDoorThroughTheFade(const char* shot, double* darkest, double* after)
{
    Key(SDL_SCANCODE_RETURN, true);
    Frame();
    Key(SDL_SCANCODE_RETURN, false);
    ASSERT_TRUE(FlyUntil([] { return gScreenFade.state == 1; }, 100)) << "the door opens and the fade starts";
    *darkest = 255.0;
    ASSERT_TRUE(FlyUntil(
        [&] {
            *darkest = std::min(*darkest, Brightness());
            return gScreenFade.state == 0;
        },
        100));
    Frames(2);
    *after = Brightness();
    Shot(shot);
}

// On foot at the start point: walk to the door, then Enter through the fade.
void WalkToTheDoorAndGetIn()
{
    float x = 0, z = 0;
    ASSERT_TRUE(vektest::HeliDoorPoint(Heli(), &x, &z)) << "the helicopter has a door joint";
    const bool there = vektest::WalkTo(x, z, 0.5f, 2.5f, 300, [](bool down) { Key(SDL_SCANCODE_W, down); }, Frame);
    ASSERT_TRUE(there) << "the walker stands " << vektest::WalkerDistance(x, z) << " from the door";
    Shot("at_the_door");
    double darkest = 0.0, after = 0.0;
    UseDoorThroughTheFade("seated", &darkest, &after);
    EXPECT_EQ(gPlayerOnFoot, 0);
    EXPECT_EQ(gControlledHeli, 0);
    EXPECT_EQ(Heli()->pilot, 0);
    EXPECT_LT(darkest, 3.0) << "black at the change";
}

void GetOutAndBackIn()
{
    const double seated = Brightness();
    double darkest = 0.0, after = 0.0;
    UseDoorThroughTheFade("on_foot", &darkest, &after);
    EXPECT_EQ(gPlayerOnFoot, 1);
    EXPECT_EQ(gControlledHeli, -1);
    EXPECT_LT(darkest, 3.0) << "black at the change";
    EXPECT_GT(after, 0.5 * seated) << "the picture comes back";

    UseDoorThroughTheFade("seated_again", &darkest, &after);
    EXPECT_EQ(gPlayerOnFoot, 0);
    EXPECT_EQ(gControlledHeli, 0);
    EXPECT_EQ(Heli()->pilot, 0);
    EXPECT_LT(darkest, 3.0);
    EXPECT_GT(after, 0.5 * seated);
}

TEST(FlightProgram, StartsOnThePadFliesTurnsAndLands)
{
    vektest::TempDir home;
    const std::string runDir = vektest::RunDir();
    steppedflight::UseSmallSettings();
    std::string why;
    ASSERT_TRUE(vektest::StartProgramInProcess(home.path(), runDir, &why)) << why << "\n"
                                                                          << vektest::ReadText(home.path() + "/RFL/debug.txt");
    srand(1);
    StartFlight();
    steppedflight::StartSteppedClock();
    Frames(25);  // the frame rate's ring settles at 10

    ASSERT_NE(Hull(), nullptr);
    // The mission start: on foot at the map's start point, nothing controlled.
    EXPECT_EQ(gPlayerOnFoot, 1);
    EXPECT_EQ(gControlledHeli, -1);
    EXPECT_EQ(gActiveHeli, nullptr);
    float wx = 0, wz = 0;
    ASSERT_TRUE(vektest::WalkerAt(&wx, &wz));
    EXPECT_LT(std::hypot(wx - gMapPlayerStart[0], wz - gMapPlayerStart[1]), 1.0f);
    EXPECT_LT(std::hypot(wx - gMapHeliStart[0], wz - gMapHeliStart[1]), 40.0f) << "beside the helipad";
    Shot("start_on_foot");
    const VEK_Matrix pad = HullMatrix();
    EXPECT_EQ(Heli()->engineOn, 0);
    WalkToTheDoorAndGetIn();
    if (HasFatalFailure())
        return;
    GetOutAndBackIn();

    // R: the engine starts; 400 frames of start-up and 400 of spin-up at 60 a second.
    Key(SDL_SCANCODE_R, true);
    Frame();
    Key(SDL_SCANCODE_R, false);
    Frame();
    ASSERT_EQ(Heli()->engineOn, 1) << vektest::ReadText(home.path() + "/RFL/debug.txt");
    ASSERT_TRUE(FlyUntil([] { return Heli()->rotorSpeed >= 20.0f; }, 200)) << Heli()->rotorSpeed;
    Frames(10);
    EXPECT_LT(std::fabs(HullMatrix()[13] - pad[13]), 0.5f) << "at collective 0 it stays on the pad";
    Shot("pad");

    // W: collective up until past 30 m, then S back to about 0.
    Key(SDL_SCANCODE_W, true);
    const bool climbed = FlyUntil([&] { return HullMatrix()[13] > pad[13] + 35.0f; }, 300);
    Key(SDL_SCANCODE_W, false);
    ASSERT_TRUE(climbed) << "height " << HullMatrix()[13] - pad[13] << " collective "
                         << Heli()->controlState[CONTROL_COLLECTIVE] << " power " << Heli()->enginePower;
    Key(SDL_SCANCODE_S, true);
    FlyUntil([] { return Heli()->controlState[CONTROL_COLLECTIVE] <= 2.0f; }, 200);
    Key(SDL_SCANCODE_S, false);
    Frames(5);
    EXPECT_GT(HullMatrix()[13], pad[13] + 30.0f);
    Shot("climb");

    // A: the left pedal turns it by more than 45 degrees.
    const float heading = Heading();
    Key(SDL_SCANCODE_A, true);
    const bool turned = FlyUntil([&] { return std::fabs(HeadingChange(heading, Heading())) > 50.0f; }, 300);
    Key(SDL_SCANCODE_A, false);
    EXPECT_TRUE(turned) << "turned by " << HeadingChange(heading, Heading());
    EXPECT_GT(HeadingChange(heading, Heading()), 0.0f) << "left pedal turns towards +x";

    // The descent as a pilot flies it: the collective is eased so that the
    // sink slows from 6 m/s high up to half a metre a second at the pad. A
    // fixed key sequence sank at 13 m/s and touched down close to the speed
    // that breaks the rotor, so a small change in the air decided the run.
    // Clearance: the hull's height over the ground below it, against its height on the pad.
    const float padClearance = pad[13] - GetGroundHeight(pad[12], pad[14]);
    auto clearance = [&] {
        const VEK_Matrix m = HullMatrix();
        return m[13] - GetGroundHeight(m[12], m[14]) - padClearance;
    };
    // Short taps, one frame each, 0.6 s apart: two taps within half a second
    // would run the collective to its end on their own.
    bool up = false, sinkMore = false;
    auto press = [](SDL_Scancode key, bool want, bool* held) {
        if (want != *held)
            Key(key, want);
        *held = want;
    };
    float touchSink = 0.0f;
    int frame = 0;
    const bool touched = FlyUntil(
        [&] {
            const float c = clearance();
            const float sink = -VEK_GetBodyLinearVelocity(Hull()).y();
            // The hull answers the collective a second or two late: the pilot
            // judges the sink it is heading for, not the sink it has.
            const float ahead = sink + 1.5f * (sink - touchSink) / 0.1f;
            touchSink = sink;
            const float want = std::min(5.0f, std::max(0.5f, 0.15f * c));
            const bool tap = frame++ % 6 == 0;
            press(SDL_SCANCODE_W, tap && ahead > want + 0.3f, &up);
            press(SDL_SCANCODE_S, tap && ahead < want - 0.3f, &sinkMore);
            return c < 1.0f;
        },
        1500);
    press(SDL_SCANCODE_W, false, &up);
    press(SDL_SCANCODE_S, false, &sinkMore);
    EXPECT_TRUE(touched) << "clearance " << clearance();
    EXPECT_LT(touchSink, 2.0f) << "sink at touchdown, m/s";
    EXPECT_NE(Heli()->mainRotorHinge, nullptr) << "the rotor came off in the descent";
    // On the ground the collective goes down, so the weight rests on the skids.
    Key(SDL_SCANCODE_S, true);
    FlyUntil([] { return Heli()->controlState[CONTROL_COLLECTIVE] <= -20.0f; }, 100);
    Key(SDL_SCANCODE_S, false);
    const bool landed = FlyUntil([&] { return VEK_GetBodyLinearVelocity(Hull()).length() < 0.05f; }, 300);
    // At rest: the world's tenth-of-a-second steps leave a little contact
    // jitter in the speed, but the hull stays where it sat down.
    const VEK_Matrix down = HullMatrix();
    Frames(10);
    const VEK_Matrix end = HullMatrix();
    const float moved = std::sqrt((end[12] - down[12]) * (end[12] - down[12]) + (end[13] - down[13]) * (end[13] - down[13]) +
                                  (end[14] - down[14]) * (end[14] - down[14]));
    EXPECT_LT(moved, 0.15f) << "still in the last second";
    EXPECT_TRUE(landed) << "speed " << VEK_GetBodyLinearVelocity(Hull()).length();
    EXPECT_GT(end[5], std::cos(10.0f * 0.017453292f)) << "upright";
    EXPECT_LT(VEK_GetBodyLinearVelocity(Hull()).length(), 0.3f) << "at rest";
    EXPECT_LT(std::fabs(clearance()), 1.0f);
    EXPECT_NE(Heli()->mainRotorHinge, nullptr);
    EXPECT_EQ(Heli()->engineOn, 1);
    EXPECT_EQ(Heli()->rotorSpeed, 20.0f) << "rotors on";

    gGameLoopSeams.clockMs = nullptr;
    // The shutdown ends with the process exit: held back, so the failures count.
    VEK_SetExitHook([](int) {});
    ShutdownGame();
    VEK_SetExitHook(nullptr);
}

}  // namespace
