// The skerry of the man-overboard mission in the real program's frame at the
// lowest graphics level: the rock must show above the sea round the sailor,
// not only be counted by the building pass. The frame is drawn with the
// buildings and again without them; the rock is what differs. The building
// pass hands its placement to its program only: with the run folder's
// shaders missing, the rock went to the world's origin and the sea showed.
//
// VEK_SKERRY_SHOTS names a folder for the pictures.
#include "active_vehicle.h"
#include "building_draw.h"
#include "flight_start.h"
#include "frame_renderer.h"
#include "game_loop.h"
#include "image_writers.h"
#include "mission_block.h"
#include "mission_load.h"
#include "mission_run.h"
#include "mission_world.h"
#include "level_loader.h"
#include "player_state.h"
#include "profile.h"
#include "program_start.h"
#include "screen_fade.h"
#include "settings.h"
#include "shader_bank.h"
#include "startup.h"
#include "stepped_flight.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "vek_hooks.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

VehicleInstance* Heli() { return gVehicleInstances && gVehicleInstanceCount > 0 ? &gVehicleInstances[0] : nullptr; }

bool sHolding = false;
VEK_Matrix sHold;

void Frame()
{
    if (sHolding && Heli() && Heli()->hullBody) {
        VEK_SetBodyTransform(Heli()->hullBody->body, sHold);
        VEK_SetBodyLinearVelocity(Heli()->hullBody->body, 0, 0, 0);
        VEK_SetBodyAngularVelocity(Heli()->hullBody->body, 0, 0, 0);
    }
    steppedflight::StepFrame();
}

void Frames(int n)
{
    for (int i = 0; i < n; ++i)
        Frame();
}

void Shot(const char* name, const std::vector<uint8_t>& rows)
{
    const char* dir = getenv("VEK_SKERRY_SHOTS");
    if (dir && *dir)
        contentgen::WritePng(std::string(dir) + "/" + name + ".png", rows.data(), gScreenWidth, gScreenHeight, false);
}

// Pixels whose colour differs by more than 24 in a channel between the frames.
int Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int n = 0;
    for (size_t k = 0; k + 3 < a.size() && k + 3 < b.size(); k += 4)
        if (std::abs(a[k] - b[k]) > 24 || std::abs(a[k + 1] - b[k + 1]) > 24 || std::abs(a[k + 2] - b[k + 2]) > 24)
            ++n;
    return n;
}

TEST(SkerryProgram, TheRockShowsAboveTheSeaAtTheLowestGraphicsLevel)
{
    vektest::TempDir home;
    const std::string runDir = vektest::RunDir();
    steppedflight::UseSmallSettings();
    // Large enough that the HUD and the map leave room for the view.
    gScreenWidth = 1024;
    gScreenHeight = 768;
    std::string why;
    ASSERT_TRUE(vektest::StartProgramInProcess(home.path(), runDir, &why)) << why << "\n"
                                                                          << vektest::ReadText(home.path() + "/RFL/debug.txt");
    ASSERT_EQ(0, gGraphicsLevel);
    ASSERT_NE(0u, gBuildingProgram) << "the run folder holds the shaders";
    ASSERT_TRUE(steppedflight::StartSteppedMission(1, 5)) << "the man-overboard mission of level 1";
    ASSERT_NE(Heli(), nullptr);
    Frames(5);
    if (gPlayerOnFoot || gControlledHeli != 0) {
        gFadeTargetIndex = 0;
        StartScreenFade(1);
        ASSERT_TRUE(steppedflight::FlyUntil([] { return !gPlayerOnFoot && gScreenFade.state == 0; }, 80, Frame));
    }
    ASSERT_EQ(0, gControlledHeli);

    const MissionPart& part = gMission.parts[1];
    ASSERT_EQ(1, part.targets[0].actorCount);
    const VEK_Vec4 rock = part.targets[0].point;
    // Behind the rock and above it, nose down, so that the chase camera looks
    // down on it over the helicopter.
    VEK_Matrix m = VEK_MulMatrices(VEK_MakeRotationZ(0.6f), VEK_MakeRotationY(3.14159f));
    m[12] = rock.x - 12.0f, m[13] = rock.y + 19.0f, m[14] = rock.z + 40.0f;
    sHold = m;
    sHolding = true;
    Frames(12);
    const std::vector<uint8_t> withRock = steppedflight::ReadFrame();
    Shot("skerry_lowest", withRock);
    auto draw = gBuildingModelDraws.shadedC;
    gBuildingModelDraws.shadedC = nullptr;
    RenderFrame();
    const std::vector<uint8_t> withoutRock = steppedflight::ReadFrame();
    gBuildingModelDraws.shadedC = draw;
    Shot("skerry_lowest_without", withoutRock);
    EXPECT_GT(gBuildingDrawCount, 0);
    EXPECT_GT(Changed(withRock, withoutRock), gScreenWidth * gScreenHeight / 100) << "the rock is seen";

    sHolding = false;
    gGameLoopSeams.clockMs = nullptr;
    VEK_SetExitHook([](int) {});
    ShutdownGame();
    VEK_SetExitHook(nullptr);
}

}  // namespace
