// The real program in the test process on the generated content, flying the
// add-on aircraft as the pre-flight room starts it for a free flight at level
// 6 (aircraft mode set before the level loads): the pilot starts on foot at
// the map's start point, walks to the plane standing at the level's vehicle
// start, gets in by its door, out again (standing at the door) and back in;
// R starts the engine, Page Up opens the throttle, it lifts off, the down
// arrow climbs and the right arrow banks it, and the renderer draws it in
// views 0, 4 and 5 (a frame with the plane differs from the same frame
// without it where the plane stands). The game's clocks step a tenth of a
// second a frame.
//
// VEK_AIRCRAFT_SHOTS names a folder for the start on foot, the plane at its
// door and the three views as pictures.
#include "active_vehicle.h"
#include "aircraft_camera.h"
#include "aircraft_def.h"
#include "aircraft_flight.h"
#include "camera_state.h"
#include "event_push.h"
#include "fast_math.h"
#include "flight_start.h"
#include "frame_renderer.h"
#include "frame_timer.h"
#include "game_loop.h"
#include "image_writers.h"
#include "loading_screen.h"
#include "map_description.h"
#include "player_state.h"
#include "program_start.h"
#include "settings.h"
#include "startup.h"
#include "stepped_flight.h"
#include "terrain_grid.h"
#include "test_util.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_hooks.h"
#include "vek_utils.h"
#include "vek_window.h"
#include "vek_physics_utils.h"
#include "walk_to.h"
#include "level_loader.h"
#include "profile.h"
#include "screen_fade.h"
#include "player_state.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

VEK_Matrix Plane()
{
    VEK_Matrix m = VEK_SetMatrixIdentity();
    if (gAircraft.body)
        VEK_GetBodyTransform(&m, gAircraft.body->body);
    return m;
}

void Frame()
{
    steppedflight::StepFrame();
    if (getenv("VEK_AIRCRAFT_TRACE")) {
        const VEK_Matrix m = Plane();
        fprintf(stderr, "y %.1f ground %.1f thrust %.1f pitch %.1f bank %.1f heading %.1f wrecked %d view %d ctl %.2f %.2f %.2f\n", m[13],
                GetTerrainHeight(m[12], m[14]), gAircraft.thrust, gAircraftEuler[2], gAircraftEuler[1],
                gAircraftEuler[0], gAircraft.wrecked, gAircraftView, gAircraft.bankControl, gAircraft.yawControl, gAircraft.pitchControl);
    }
}

void Frames(int n)
{
    for (int i = 0; i < n; ++i)
        Frame();
}

template <typename Fn>
bool FlyUntil(Fn done, int limit)
{
    return steppedflight::FlyUntil(done, limit, Frame);
}

using steppedflight::Key;

void Tap(SDL_Scancode scancode)
{
    Key(scancode, true);
    Frame();
    Key(scancode, false);
    Frame();
}

using steppedflight::ReadFrame;

// The pixels of the middle third that change when the plane is left out of
// the same frame (the world paused, so only the plane's draw differs).
int PlanePixels(const char* shot)
{
    gPaused = 1;
    Frame();
    const std::vector<uint8_t> with = ReadFrame();
    void (*draw)() = gFrameRendererSeams.drawAircraft;
    gFrameRendererSeams.drawAircraft = nullptr;
    Frame();
    const std::vector<uint8_t> without = ReadFrame();
    gFrameRendererSeams.drawAircraft = draw;
    gPaused = 0;
    if (const char* dir = getenv("VEK_AIRCRAFT_SHOTS"))
        contentgen::WritePng(std::string(dir) + "/" + shot + ".png", with.data(), gScreenWidth, gScreenHeight, false);
    int changed = 0;
    const int w = gScreenWidth, h = gScreenHeight;
    for (int y = h / 3; y < 2 * h / 3; ++y)
        for (int x = w / 3; x < 2 * w / 3; ++x) {
            const size_t i = ((size_t)y * w + x) * 4;
            if (std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) +
                    std::abs(with[i + 2] - without[i + 2]) > 30)
                ++changed;
        }
    return changed;
}

void Shot(const char* name)
{
    const char* dir = getenv("VEK_AIRCRAFT_SHOTS");
    if (!dir)
        return;
    const std::vector<uint8_t> frame = ReadFrame();
    contentgen::WritePng(std::string(dir) + "/" + name + ".png", frame.data(), gScreenWidth, gScreenHeight, false);
}

// The world place of the plane's first door joint.
bool DoorPoint(VEK_Vec4* at)
{
    return gAircraft.body && gAircraft.doorJoints[0] >= 0 &&
           VEK_GetBodyJointPosition(gAircraft.body->body, gAircraft.doorJoints[0], at);
}

// Enter, then frames until the fade has run its action and faded back.
void UseTheDoor()
{
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(FlyUntil([] { return gScreenFade.state != 0; }, 5) || gScreenFade.action == 0)
        << "the door use starts the fade";
    ASSERT_TRUE(FlyUntil([] { return gScreenFade.state == 0; }, 100));
}

void StepViewTo(int view)
{
    while (gAircraftView != view)
        Tap(SDL_SCANCODE_F3);
}

TEST(AircraftProgram, TheBushPlaneTakesOffBanksAndIsDrawnInItsViews)
{
    vektest::TempDir home;
    steppedflight::UseSmallSettings();
    std::string why;
    ASSERT_TRUE(vektest::StartProgramInProcess(home.path(), vektest::RunDir(), &why)) << why;
    ASSERT_EQ(gAddonPresent, 1) << "data/dlc1.txt lists the bush plane";
    srand(1);
    // What the pre-flight page and room do for a free flight at level 6 with
    // the add-on present.
    gCurrentLevel = 6;
    gFreeFlightMode = 1;
    gAircraftMode = 1;
    StartFlight();
    steppedflight::StartSteppedClock();
    Frames(25);  // it settles on its wheels

    ASSERT_NE(gAircraft.body, nullptr);
    ASSERT_EQ(gAircraft.wrecked, 0) << "it stands at the start";
    const VEK_Matrix start = Plane();
    EXPECT_LT(std::fabs(start[12] - gMapHeliStart[0]), 2.0f);
    EXPECT_LT(std::fabs(start[14] - gMapHeliStart[1]), 2.0f);
    // On foot at the map's start point, near the plane.
    ASSERT_EQ(gPlayerOnFoot, 1);
    float wx = 0, wz = 0;
    ASSERT_TRUE(vektest::WalkerAt(&wx, &wz));
    EXPECT_LT(std::hypot(wx - gMapPlayerStart[0], wz - gMapPlayerStart[1]), 1.0f);
    EXPECT_LT(std::hypot(wx - start[12], wz - start[14]), 30.0f);
    Shot("start_on_foot");

    // Round the tail to a point under the wing beside the door, then to the door; get in.
    VEK_Vec4 door;
    ASSERT_TRUE(DoorPoint(&door)) << "the plane has a door";
    const auto forward = [](bool down) { Key(SDL_SCANCODE_W, down); };
    const float outX = door.x - start[12], outZ = door.z - start[14], out = std::hypot(outX, outZ);
    vektest::WalkTo(door.x + 3.0f * outX / out, door.z + 3.0f * outZ / out, 0.5f, 1.0f, 300, forward, Frame);
    // Within the door's reach as the game measures it: the walker's 0.6
    // sphere touching the door's; he stops against the plane about there.
    const bool there = vektest::WalkTo(door.x, door.z, 0.3f, gAircraft.doorRadius + 0.6f, 300, forward, Frame);
    ASSERT_TRUE(there) << "the walker stands " << vektest::WalkerDistance(door.x, door.z) << " from the door";
    Shot("at_the_door");
    UseTheDoor();
    ASSERT_EQ(gPlayerOnFoot, 0) << "aboard";
    EXPECT_EQ(gControlledHeli, 0);
    // Out again: he stands at the door; and back in.
    UseTheDoor();
    ASSERT_EQ(gPlayerOnFoot, 1);
    ASSERT_TRUE(DoorPoint(&door));
    EXPECT_LT(vektest::WalkerDistance(door.x, door.z), gAircraft.doorRadius + 0.5f) << "out by the door";
    UseTheDoor();
    ASSERT_EQ(gPlayerOnFoot, 0);
    Frames(5);
    EXPECT_GT(PlanePixels("view0_parked"), 300) << "the plane is drawn";

    Tap(SDL_SCANCODE_R);
    ASSERT_EQ(gAircraft.engineOn, 1);
    Key(SDL_SCANCODE_PAGEUP, true);
    const float ground = start[13];
    const bool lifted = FlyUntil([&] { return Plane()[13] > ground + 5.0f || gAircraft.wrecked; }, 200);
    ASSERT_TRUE(lifted && !gAircraft.wrecked) << "height " << Plane()[13] - ground;
    // Nose up for a moment: it climbs; then, nearly level again, a bank to the right.
    Key(SDL_SCANCODE_DOWN, true);
    Frames(4);
    Key(SDL_SCANCODE_DOWN, false);
    EXPECT_TRUE(FlyUntil([&] { return Plane()[13] > ground + 15.0f || gAircraft.wrecked; }, 200))
        << "climbing, height " << Plane()[13] - ground;
    FlyUntil([] { return std::fabs(gAircraftEuler[2]) < 5.0f; }, 200);
    const float heading = gAircraftEuler[0];
    Key(SDL_SCANCODE_RIGHT, true);
    const bool banked = FlyUntil([] { return gAircraftEuler[1] < -20.0f || gAircraft.wrecked; }, 100);
    Key(SDL_SCANCODE_RIGHT, false);
    EXPECT_TRUE(banked) << "bank " << gAircraftEuler[1];
    // Let go, it comes round to the right while the autohover levels the wings.
    EXPECT_TRUE(FlyUntil([&] { return std::remainder(gAircraftEuler[0] - heading, 360.0f) < -10.0f; }, 60))
        << "turned by " << std::remainder(gAircraftEuler[0] - heading, 360.0f);
    EXPECT_TRUE(FlyUntil([] { return std::fabs(gAircraftEuler[1]) < 5.0f || gAircraft.wrecked; }, 200))
        << "bank " << gAircraftEuler[1];
    ASSERT_EQ(gAircraft.wrecked, 0);

    // The views: behind, above and orbiting, each with the plane in the middle.
    EXPECT_GT(PlanePixels("view0"), 200);
    StepViewTo(4);
    EXPECT_GT(PlanePixels("view4"), 200);
    // The orbit looks from where the look angles point: from above, so the
    // low flight's trees stay below the camera.
    gLookPitch = -45.0f;
    StepViewTo(5);
    EXPECT_GT(PlanePixels("view5"), 200);
    EXPECT_EQ(gAircraft.wrecked, 0);

    Key(SDL_SCANCODE_PAGEUP, false);
    gGameLoopSeams.clockMs = nullptr;
    // The shutdown ends with the process exit: held back, so the failures count.
    VEK_SetExitHook([](int) {});
    ShutdownGame();
    VEK_SetExitHook(nullptr);
}

}  // namespace
