// The real program on a copy of the generated content with damaged files,
// through the briefing's mission load and the Start button's level load, as
// a player meets them: "map.ini" whose helicopter x is nan, and the
// first helicopter's "vehicle.ini" and "vehicle_phy.ini" with a bad line
// each. Start-up, the briefing and the level load read "map.ini" three times
// and the helicopter's files three times (the menu helicopter, the list's
// definition, the level's helicopter): each fault is said once, and the
// helicopter stands on its pad, upright over the ground.
#include "flight_start.h"
#include "map_description.h"
#include "mission_load.h"
#include "model_lists.h"
#include "preflight_room.h"
#include "program_start.h"
#include "stepped_flight.h"
#include "terrain_grid.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

int CountLines(const std::string& log, const std::string& line)
{
    int n = 0;
    const std::string text = "\n" + log, needle = "\n" + line + "\n";
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

bool Append(const std::string& path, const std::string& text)
{
    return vektest::WriteBytes(path, vektest::ReadText(path) + text);
}

TEST(DamagedFilesProgram, TheHelicopterStandsOnItsPadAndEachFaultIsSaidOnce)
{
    vektest::TempDir home, run;
    fs::copy(vektest::RunDir(), run.path(), fs::copy_options::recursive);
    const std::string map = "localization/en/data/map.ini", heli = "models/vehicles/vehicle00/";
    std::string text = vektest::ReadText(run.file(map));
    const size_t label = text.find("heli x\r\n");
    ASSERT_NE(label, std::string::npos);
    const size_t at = label + 8;
    text.replace(at, text.find("\r\n", at) - at, "nan");
    ASSERT_TRUE(vektest::WriteBytes(run.file(map), text));
    ASSERT_TRUE(Append(run.file(heli + "vehicle.ini"), "#door_child 3 8\r\n"));
    ASSERT_TRUE(Append(run.file(heli + "vehicle_phy.ini"), "#linear_speed nan\r\n"));

    steppedflight::UseSmallSettings();
    std::string why;
    ASSERT_TRUE(vektest::StartProgramInProcess(home.path(), run.path(), &why)) << why;
    srand(1);
    gCurrentLevel = 1;
    gFreeFlightMode = 0;
    ASSERT_TRUE(LoadMissionAndMap(1));
    StartLevel(PREFLIGHT_MISSION);
    steppedflight::StartSteppedClock();
    for (int i = 0; i < 20; ++i)
        steppedflight::StepFrame();

    // The pad is the middle of its four lights.
    ASSERT_EQ(gHelipadLightCount, 4);
    float padX = 0, padZ = 0;
    for (int i = 0; i < 4; ++i)
        padX += gHelipadLights[i][0] / 4, padZ += gHelipadLights[i][2] / 4;
    ASSERT_GT(gVehicleInstanceCount, 0);
    VEK_Matrix hull;
    VEK_GetBodyTransform(&hull, gVehicleInstances[0].hullBody->body);
    EXPECT_LT(std::hypot(hull[12] - padX, hull[14] - padZ), 1.0f);
    EXPECT_NEAR(hull[13], GetTerrainHeight(hull[12], hull[14]), 5.0f);
    EXPECT_GT(hull[5], 0.95f) << "upright";

    const std::string log = vektest::ReadText(home.file("RFL/debug.txt"));
    EXPECT_EQ(CountLines(log, map + ": helicopter start x nan is not usable, the helicopter starts on the pad"), 1) << log;
    EXPECT_EQ(CountLines(log, heli + "vehicle.ini: no such door: #door_child 3 8"), 1);
    EXPECT_EQ(CountLines(log, heli + "vehicle_phy.ini: #linear_speed value nan is not a finite number, 1 kept"), 1);
}

}  // namespace
