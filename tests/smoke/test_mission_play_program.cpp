// The first mission in the real program, in the test process on the
// generated content, every frame drawn: it starts with the pilot on foot and
// a box that names the walk and the door keys, and its first part ends when
// he is aboard. A crash and a tap of the restart key put the helicopter back
// where he got in, upright, at rest, intact and in view with its HUD. A part
// that runs out of time shows its time left while it runs, then fails the
// mission: the box says the time is up and names the keys that start it
// again or leave it, and holding the restart key starts it again. A crash
// fails it too, and its box stays up while the wreck lies there.
//
// VEK_MISSION_SHOTS names a folder for pictures: the start, the crash, the
// respawn, the time left and the failure.
#include "active_vehicle.h"
#include "camera_state.h"
#include "flight_start.h"
#include "game_camera.h"
#include "image_writers.h"
#include "input_manager.h"
#include "mission_block.h"
#include "mission_clocks.h"
#include "mission_run.h"
#include "player_state.h"
#include "program_start.h"
#include "respawn.h"
#include "screen_fade.h"
#include "screen_texts.h"
#include "stepped_flight.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "walk_to.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using steppedflight::Key;

std::vector<std::string> sBoxes;  // the message box's texts of the last frame
std::vector<float> sBoxTimers;
int sHudDrawn = 0;                // frames that drew the HUD
int sTimeLeftDrawn = 0;           // frames that drew the time left of a limit
void (*sDrawTimeLeft)() = nullptr;
void (*sDrawText)(const char*, float, int32_t) = nullptr;
void (*sDrawHud)(uint8_t, int32_t, int32_t, int32_t) = nullptr;

// The real drawing, watched.
void WatchTheScreen()
{
    sDrawText = gScreenTextSeams.drawMissionText;
    sDrawHud = gScreenTextSeams.drawHud;
    gScreenTextSeams.drawMissionText = [](const char* text, float timer, int32_t flags) {
        sBoxes.push_back(text ? text : "");
        sBoxTimers.push_back(timer);
        if (sDrawText)
            sDrawText(text, timer, flags);
    };
    sDrawTimeLeft = gScreenTextSeams.drawMissionTimeLeft;
    gScreenTextSeams.drawMissionTimeLeft = [] {
        ++sTimeLeftDrawn;
        if (sDrawTimeLeft)
            sDrawTimeLeft();
    };
    gScreenTextSeams.drawHud = [](uint8_t cockpit, int32_t h, int32_t m, int32_t s) {
        ++sHudDrawn;
        if (sDrawHud)
            sDrawHud(cockpit, h, m, s);
    };
}

void Frame()
{
    sBoxes.clear();
    sBoxTimers.clear();
    steppedflight::StepFrame();
}

void Frames(int n) { steppedflight::Repeat(n, Frame); }

template <typename Done>
bool Until(Done done, int limit) { return steppedflight::FlyUntil(done, limit, Frame); }

VehicleInstance* Heli() { return gVehicleInstances && gVehicleInstanceCount > 0 ? &gVehicleInstances[0] : nullptr; }
btRigidBody* Hull() { return Heli() && Heli()->hullBody ? Heli()->hullBody->body : nullptr; }

bool BoxSays(const std::string& part)
{
    for (const std::string& b : sBoxes)
        if (b.find(part) != std::string::npos)
            return true;
    return false;
}

std::string Boxes()
{
    std::string all;
    for (const std::string& b : sBoxes)
        all += "[" + b + "]";
    return all;
}

void Shot(const char* name)
{
    const char* dir = getenv("VEK_MISSION_SHOTS");
    if (!dir || !*dir)
        return;
    const std::vector<uint8_t> frame = steppedflight::ReadFrame();
    contentgen::WritePng(std::string(dir) + "/" + name + ".png", frame.data(), gScreenWidth, gScreenHeight, false);
}

void Tap(SDL_Scancode key, int frames = 1)
{
    Key(key, true);
    Frames(frames);
    Key(key, false);
    Frame();
}

TEST(MissionPlayProgram, OnFootToTheDoorThenRespawnAfterACrashAndAFailureThatNamesItsKeys)
{
    vektest::TempDir home;
    steppedflight::UseSmallSettings();
    std::string why;
    ASSERT_TRUE(vektest::StartProgramInProcess(home.path(), vektest::RunDir(), &why))
        << why << "\n" << vektest::ReadText(home.path() + "/RFL/debug.txt");
    WatchTheScreen();
    ASSERT_TRUE(steppedflight::StartSteppedMission(1, 1)) << "the first flight";
    ASSERT_NE(Hull(), nullptr);
    const std::string walk = GetActionBindingName(23), use = GetActionBindingName(11);
    const std::string restart = GetActionBindingName(19);

    // On foot beside the helicopter, told to walk to it and get in; the
    // opening camera ends at a key.
    Frames(3);
    Tap(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(Until([] { return !gIntroCamera && !sBoxes.empty(); }, 400)) << Boxes();
    EXPECT_EQ(gPlayerOnFoot, 1);
    EXPECT_EQ(gMission.currentPart, 0);
    EXPECT_TRUE(BoxSays("Walk to the helicopter with " + walk + " and enter it with " + use + "."))
        << Boxes();
    Shot("on_foot");

    // W to the door, E: aboard, and the part is done.
    float x = 0, z = 0;
    ASSERT_TRUE(vektest::HeliDoorPoint(Heli(), &x, &z));
    ASSERT_TRUE(vektest::WalkTo(x, z, 0.5f, 2.5f, 300, [](bool down) { Key(SDL_SCANCODE_W, down); }, Frame));
    Tap(SDL_SCANCODE_E);
    ASSERT_TRUE(Until([] { return gControlledHeli == 0 && !gPlayerOnFoot; }, 200)) << "the door opens and he gets in";
    ASSERT_TRUE(Until([] { return gMission.currentPart == 1; }, 100)) << "a helicopter is controlled";
    Frames(2);
    EXPECT_TRUE(BoxSays("Start the engine with")) << Boxes();
    ASSERT_EQ(gRespawnSnapshot.valid, 1);
    ASSERT_EQ(gRespawnSnapshot.kind, RESPAWN_HELICOPTER);
    VEK_Matrix aboard;
    VEK_GetBodyTransform(&aboard, Hull());

    // Engine on: the part ends at once, without the screen going dark, and
    // the climb's text tells the pilot to wait for the rotor.
    Tap(SDL_SCANCODE_R);
    static float darkest;
    darkest = 0.0f;
    ASSERT_TRUE(Until(
        [] {
            darkest = std::max(darkest, gScreenFade.level);
            return gMission.currentPart == 2 && gScreenFade.state == 0;
        },
        40))
        << "the engine part ends";
    EXPECT_EQ(darkest, 0.0f) << "no black screen for a part whose end changes nothing in view";
    Frame();
    EXPECT_TRUE(BoxSays("rotor")) << Boxes();
    Frames(5);

    // Then a crash: the helicopter thrown on its side from 25 m.
    VEK_Matrix thrown = VEK_MakeRotationZ(1.6f);
    thrown[12] = aboard[12] + 20.0f, thrown[13] = aboard[13] + 25.0f, thrown[14] = aboard[14];
    VEK_SetBodyTransform(Hull(), thrown);
    VEK_SetBodyLinearVelocity(Hull(), 8.0f, -5.0f, 0.0f);
    CreateVehicleBodies(Heli());
    if (!Until([] { return Heli()->mainRotorHinge == nullptr; }, 150))
        Tap(SDL_SCANCODE_DELETE);  // the self-destruct key, when the fall spared it
    ASSERT_EQ(Heli()->mainRotorHinge, nullptr) << "broken";
    Frames(20);
    sHudDrawn = 0;
    Frames(5);
    EXPECT_EQ(sHudDrawn, 0) << "no HUD for a wreck";
    // The mission failed for the crash, and the box says so for as long as
    // the wreck is left lying (here 15 s, twice the box's own time).
    EXPECT_EQ(gMission.failed, 1);
    int crashShown = 0;
    for (int i = 0; i < 150; ++i) {
        Frame();
        crashShown += BoxSays("The helicopter crashed.") && BoxSays("Hold " + restart);
    }
    EXPECT_EQ(crashShown, 150) << Boxes();
    Shot("crashed");

    // A tap of the restart key: back where he got in, intact, upright, at
    // rest, in view and with the HUD.
    Tap(SDL_SCANCODE_BACKSPACE, 2);
    ASSERT_NE(Heli()->mainRotorHinge, nullptr) << "repaired";
    EXPECT_EQ(gMission.failed, 0);
    EXPECT_EQ(gCrashState, 0);
    EXPECT_EQ(gControlledHeli, 0);
    EXPECT_EQ(gPlayerOnFoot, 0);
    sHudDrawn = 0;
    Frames(10);
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, Hull());
    EXPECT_LT(std::hypot(m[12] - aboard[12], m[14] - aboard[14]), 1.0f) << "where he got in";
    EXPECT_NEAR(m[13], aboard[13], 1.0f);
    EXPECT_GT(m[5], 0.97f) << "upright";
    EXPECT_LT(VEK_GetBodyLinearVelocity(Hull()).length(), 1.0f) << "at rest";
    EXPECT_EQ(sHudDrawn, 10) << "the HUD in every frame";
    const float camDistance = std::hypot(gCamera.x - m[12], gCamera.y - m[13], gCamera.z - m[14]);
    EXPECT_LT(camDistance, 3.0f * gVehicleDefs[Heli()->defIndex].cameraDistance) << "the camera follows it";
    Shot("respawned");

    // The lighthouse part runs out of time: failed, the box names the keys.
    const int lighthouse = 4;
    ASSERT_GT(gMission.parts[lighthouse].timeLimitMs, 0u);
    gMission.currentPart = lighthouse;
    gMission.partStartPending = 1;
    gMission.messageTimer = 100.0f;
    sTimeLeftDrawn = 0;
    Frames(2);
    // While it runs the player sees the time it has left.
    uint32_t left = 0;
    ASSERT_TRUE(MissionTimeLeft(&left));
    EXPECT_GT(left, gMission.parts[lighthouse].timeLimitMs - 1000u);
    EXPECT_EQ(MissionTimeLeftText(gMission.parts[lighthouse].timeLimitMs), "Time left 5:00");
    EXPECT_EQ(sTimeLeftDrawn, 2) << "drawn in every frame";
    Shot("time_left");
    gMission.partStartMs -= gMission.parts[lighthouse].timeLimitMs;
    ASSERT_TRUE(Until([] { return gMission.failed != 0; }, 30));
    Frame();
    EXPECT_TRUE(BoxSays("Time is up. Mission failed.")) << Boxes();
    EXPECT_TRUE(BoxSays("Hold " + restart)) << Boxes();
    EXPECT_TRUE(BoxSays("ESCAPE")) << Boxes();
    Shot("failed");
    // It stays up, fully opaque, past the box's own 8 s.
    int shown = 0;
    for (int i = 0; i < 120; ++i) {
        Frame();
        shown += BoxSays("failed") && !sBoxTimers.empty() && sBoxTimers[0] >= 20.0f;
    }
    EXPECT_EQ(shown, 120) << "12 s of the failure";
    sTimeLeftDrawn = 0;
    Frames(2);
    EXPECT_EQ(sTimeLeftDrawn, 2);
    EXPECT_FALSE(MissionTimeLeft(&left)) << "a failed mission's clock no longer shows";

    // Held for more than three seconds: the mission starts again, on foot.
    Key(SDL_SCANCODE_BACKSPACE, true);
    ASSERT_TRUE(Until([] { return gMission.failed == 0; }, 45)) << "restarted";
    Key(SDL_SCANCODE_BACKSPACE, false);
    Frames(3);
    EXPECT_EQ(gMission.currentPart, 0);
    EXPECT_EQ(gPlayerOnFoot, 1);
}

}  // namespace
