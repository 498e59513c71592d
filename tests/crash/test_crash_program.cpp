// The real program on the generated content: the player's helicopter is
// destroyed in flight as the developer's Delete key will do it (rotors off,
// broken apart, exploded). Its pieces fall, fire and smoke show in the frames
// read back, and the fire burns out; once by day and once by night. The
// game's step here stands in for the flight's frame step: physics, the
// wreck's crash steps, fires, particles and the shake on a camera that
// watches the wreck. Frames go to VEK_CRASH_SHOT_DIR as PNG files when set.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "active_vehicle.h"
#include "camera_shake.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "flight_start.h"
#include "fire_effects.h"
#include "frame_timer.h"
#include "game_loop.h"
#include "image_writers.h"
#include "object_fires.h"
#include "screen_size.h"
#include "settings.h"
#include "startup.h"
#include "test_util.h"
#include "vehicle_crash.h"
#include "vehicle_physics.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_utils.h"
#include "water_particles.h"

namespace {

const int kWidth = 640, kHeight = 360;

// The clocks step a sixtieth of a second a frame, whatever the frame took.
uint64_t sTicks = 1;
uint32_t sBaseMs = 0;
uint64_t Ticks() { return sTicks; }
uint32_t ClockMs() { return sBaseMs + (uint32_t)(sTicks * 1000 / 60); }

btVector3 sEye, sLookAt;

VehicleInstance* Heli() { return gVehicleInstanceCount > 0 ? &gVehicleInstances[0] : nullptr; }

// The camera from sEye at sLookAt, shaken as the camera update shakes it.
void PlaceWatchingCamera()
{
    const btVector3 d = sLookAt - sEye;
    gCamera.x = sEye.x();
    gCamera.y = sEye.y();
    gCamera.z = sEye.z();
    gCamera.heading = std::atan2(d.x(), -d.z()) * 57.2957795f;
    gCamera.pitch = std::atan2(-d.y(), std::sqrt(d.x() * d.x() + d.z() * d.z())) * 57.2957795f;
    gCamera.roll = 0.0f;
    if (gCameraShake > 0.0f) {
        gCamera.x += gCameraShakeOffset[0];
        gCamera.y += gCameraShakeOffset[1];
        gCamera.z += gCameraShakeOffset[2];
    }
}

// What the flight's frame step does for the wreck, without the flight model.
void CrashStep()
{
    if (VehicleInstance* h = Heli()) {
        VEK_PHYSICS_WORLD->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
        DentVehicleWreck(h);
        TestVehicleSinking(h);
        IgniteGroundUnderWreck(h);
    }
    UpdateParticleEffects();
    UpdateObjectFires();
    UpdateCameraShake();
    PlaceWatchingCamera();
}

// A game step without drawing; the smoke moves on as the frame moves it.
void Step()
{
    ++sTicks;
    CrashStep();
    CollectWaterParticles();
    UpdateWaterParticles();
}

void Frame()
{
    ++sTicks;
    RunGameFrame();
}

std::vector<uint8_t> ReadFrame()
{
    std::vector<uint8_t> pixels((size_t)kWidth * kHeight * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void SaveFrame(const std::vector<uint8_t>& pixels, const std::string& name)
{
    const char* dir = getenv("VEK_CRASH_SHOT_DIR");
    if (!dir)
        return;
    std::vector<uint8_t> flipped(pixels.size());
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(&pixels[(size_t)(kHeight - 1 - y) * kWidth * 4], (size_t)kWidth * 4,
                    &flipped[(size_t)y * kWidth * 4]);
    contentgen::WritePng(std::string(dir) + "/crash_" + name + ".png", flipped.data(), kWidth, kHeight, false);
}

// Pixels whose colour moved by more than 40 in some channel.
int ChangedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        if (std::abs(a[i] - b[i]) > 40 || std::abs(a[i + 1] - b[i + 1]) > 40 || std::abs(a[i + 2] - b[i + 2]) > 40)
            ++n;
    return n;
}

// Pixels that turned fire-coloured: much redder than before and red well
// over blue (orange flames, or yellow ones over the green of the ground).
int WarmedPixels(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after)
{
    int n = 0;
    for (size_t i = 0; i < after.size(); i += 4) {
        const int r = after[i], b = after[i + 2];
        if (r > before[i] + 40 && r > b + 40)
            ++n;
    }
    return n;
}

// Moves the helicopter's hull and rotor bodies up by dy, still.
void Lift(VehicleInstance* h, float dy)
{
    for (VEK_PhysicObject* o : {h->hullBody, h->mainRotorBody, h->tailRotorBody}) {
        if (!o || !o->body)
            continue;
        btTransform t = o->body->getWorldTransform();
        t.setOrigin(t.getOrigin() + btVector3(0, dy, 0));
        o->body->setWorldTransform(t);
        if (o->body->getMotionState())
            o->body->getMotionState()->setWorldTransform(t);
        VEK_SetBodyLinearVelocity(o->body, 0, 0, 0);
        VEK_SetBodyAngularVelocity(o->body, 0, 0, 0);
    }
}

btVector3 HullAt(VehicleInstance* h) { return h->hullBody->body->getWorldTransform().getOrigin(); }

struct Scene {
    const char* name;
    double dayAngle;
    float height;  // above the start
};

class CrashProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home_ = new vektest::TempDir();
        const std::string home = home_->path();
        vektest::MakeDirs(home + "/RFL");
        SetDefaultSettings();
        gScreenWidth = kWidth;
        gScreenHeight = kHeight;
        gWindowMode = 0;
        ASSERT_TRUE(vektest::WriteBytes(home + "/RFL/ini.gam", EncodeSettings()));
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        ASSERT_EQ(chdir(vektest::RunDir().c_str()), 0);
        char name[] = "rotorfall";
        char* argv[] = {name, nullptr};
        // Start-up sends stdout and stderr into the game's log; the test's
        // report goes back to where they pointed.
        const int out = dup(1), err = dup(2);
        started_ = StartGame(1, argv);
        fflush(stdout);
        fflush(stderr);
        dup2(out, 1);
        dup2(err, 2);
        close(out);
        close(err);
        ASSERT_TRUE(started_) << "start-up failed: is the content generated into " << vektest::RunDir() << "?";
        srand(1);
        StartFlight();
        sBaseMs = VEK_GetTimeMs();
        VEK_SetFrameTimerClock(Ticks, 60);
        VEK_InitFrameTimer();
        gGameLoopSeams.clockMs = ClockMs;
        gGameLoopSeams.updateGameFrame = CrashStep;
    }
    static void TearDownTestSuite()
    {
        if (started_)
            ShutdownGame();
        delete home_;
    }

    // The helicopter over its start, watched from 50 m away: frames
    // before, shortly after and well after the destruction; then the fire
    // burns out.
    void DestroyInFlight(const Scene& scene)
    {
        VehicleInstance* h = Heli();
        ASSERT_NE(h, nullptr) << "the level has no helicopter";
        gStartPoint[0] = scene.dayAngle;
        AddVehiclesPhysics();
        gActiveHeli = h;
        Lift(h, scene.height);
        const btVector3 start = HullAt(h);
        const float half = 0.5f * scene.height;
        sLookAt = start - btVector3(0, half, 0);
        sEye = start + btVector3(32, 8.0f - half, 32);
        for (int i = 0; i < 12; i++) Frame();
        const std::vector<uint8_t> before = ReadFrame();
        SaveFrame(before, std::string(scene.name) + "_before");

        // As the Delete key: rotors off, broken apart, exploded.
        ASSERT_TRUE(DetachVehicleRotors(h));
        BreakVehicleApart(h, 0);
        ExplodeHelicopter(h);
        ASSERT_EQ(gObjectFires.size(), 1u);
        EXPECT_EQ(gCameraShake, 0.0f) << "50 m away the shake's share is negative: none, not below 0";

        for (int i = 0; i < 12; i++) Frame();
        const std::vector<uint8_t> burst = ReadFrame();
        SaveFrame(burst, std::string(scene.name) + "_burst");
        // The fall, stepped without drawing (the game's particle pool stands
        // still meanwhile), then a few frames for the picture to catch up.
        for (int i = 0; i < 230; i++) Step();
        for (int i = 0; i < 8; i++) Frame();
        const std::vector<uint8_t> burning = ReadFrame();
        SaveFrame(burning, std::string(scene.name) + "_burning");

        // The pieces fell.
        EXPECT_LT(HullAt(h).y(), start.y() - half);
        for (int32_t d = 0; d < h->doorCount; d++)
            if (h->doors[d].looseBody)
                EXPECT_LT(h->doors[d].looseBody->body->getWorldTransform().getOrigin().y(), start.y() - half);
        ASSERT_NE(h->mainRotorBody, nullptr);
        EXPECT_LT(h->mainRotorBody->body->getWorldTransform().getOrigin().y(), start.y() - half);

        // Fire and smoke show.
        const int changedBurst = ChangedPixels(before, burst), changedBurning = ChangedPixels(before, burning);
        const int fireBurst = WarmedPixels(before, burst), fireBurning = WarmedPixels(before, burning);
        printf("%s: changed %d then %d pixels, fire pixels %d then %d\n", scene.name, changedBurst, changedBurning,
               fireBurst, fireBurning);
        EXPECT_GT(changedBurst, 2000);
        EXPECT_GT(changedBurning, 300);
        EXPECT_GT(fireBurst, 200);
        EXPECT_GT(fireBurning, 20);
        // The flames burn on the ground, not below it.
        ASSERT_EQ(gObjectFires.size(), 1u);
        const float parked = start.y() - scene.height;  // the hull's height on its start
        int resting = 0;
        for (const FlameSource& f : gObjectFires[0]->flames)
            if (f.body && std::fabs(f.body->body->getWorldTransform().getOrigin().y() - parked) < 3.0f)
                ++resting;
        EXPECT_GT(resting, 10);

        // The fire goes out: its sources burn down in 333 to 900 frames.
        ASSERT_EQ(gObjectFires.size(), 1u);
        int frames = 0;
        while (!gObjectFires.empty() && frames < 1200) {
            Step();
            ++frames;
        }
        EXPECT_TRUE(gObjectFires.empty());
        // The last flames and smoke fade on screen.
        for (int i = 0; i < 20; i++) Frame();
        const std::vector<uint8_t> out = ReadFrame();
        SaveFrame(out, std::string(scene.name) + "_out");
        const int fireOut = WarmedPixels(before, out);
        printf("%s: out after %d frames, fire pixels %d\n", scene.name, frames, fireOut);
        EXPECT_LT(fireOut, fireBurning / 10 + 10);
        gActiveHeli = nullptr;
    }

    static vektest::TempDir* home_;
    static bool started_;
};
vektest::TempDir* CrashProgram::home_ = nullptr;
bool CrashProgram::started_ = false;

TEST_F(CrashProgram, ThePlayersHelicopterDestroyedInFlightFallsBurnsAndTheFireGoesOutByDayAndNight)
{
    // Low by night, where the fire's light reaches the ground. (Small flame
    // boxes falling much farther pass through the terrain mesh.)
    DestroyInFlight({"day", 179.6, 12.0f});
    DestroyInFlight({"night", 182.9, 6.0f});
}

}  // namespace
