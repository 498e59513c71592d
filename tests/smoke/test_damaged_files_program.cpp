// The real program on a copy of the generated content with damaged files,
// through the briefing's mission load and the Start button's level load, as
// a player meets them: "map.ini" whose helicopter x and player x are nan,
// the first helicopter's "vehicle.ini" with a mass of nan and a bad line,
// its "vehicle_phy.ini" with a bad line and its glass model a named pipe.
// Start-up, the briefing and the level load read "map.ini" three times and
// the helicopter's files three times (the menu helicopter, the list's
// definition, the level's helicopter): each fault is said once, the
// helicopter stands on its pad, upright over the ground, with a body that
// moves, and the pilot stands beside the pad. Then "map.ini" becomes a named
// pipe and the mission is loaded again: said once, the pilot and the
// helicopter start at the pad again.
#include "flight_start.h"
#include "map_description.h"
#include "mission_load.h"
#include "model_lists.h"
#include "player_state.h"
#include "preflight_room.h"
#include "program_start.h"
#include "stepped_flight.h"
#include "terrain_grid.h"
#include "test_util.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using vektest::CountLines;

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
    const size_t player = text.find("player x\r\n");
    ASSERT_NE(player, std::string::npos);
    text.replace(player + 10, text.find("\r\n", player + 10) - player - 10, "nan");
    ASSERT_TRUE(vektest::WriteBytes(run.file(map), text));
    // The hull's mass: nan, which a first read used to keep as 0, a body that never moves.
    std::string ini = vektest::ReadText(run.file(heli + "vehicle.ini"));
    const size_t mass = ini.find("#mass ");
    ASSERT_NE(mass, std::string::npos);
    ini.replace(mass, ini.find('\n', mass) - mass, "#mass nan\r");
    ASSERT_TRUE(vektest::WriteBytes(run.file(heli + "vehicle.ini"), ini + "#door_child 3 8\r\n"));
    ASSERT_TRUE(Append(run.file(heli + "vehicle_phy.ini"), "#linear_speed nan\r\n"));
    ASSERT_TRUE(fs::remove(run.file(heli + "vehicle_glass.ms3d")));
    ASSERT_EQ(mkfifo(run.file(heli + "vehicle_glass.ms3d").c_str(), 0600), 0);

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
    auto expectStartsAtThePad = [&] {
        ASSERT_GT(gVehicleInstanceCount, 0);
        VEK_Matrix hull;
        VEK_GetBodyTransform(&hull, gVehicleInstances[0].hullBody->body);
        EXPECT_LT(std::hypot(hull[12] - padX, hull[14] - padZ), 1.0f);
        EXPECT_NEAR(hull[13], GetTerrainHeight(hull[12], hull[14]), 5.0f);
        EXPECT_GT(hull[5], 0.95f) << "upright";
        EXPECT_FLOAT_EQ(gVehicleInstances[0].hullBody->body->getInvMass(), 1.0f / 1000.0f) << "a body that moves";
        // The pilot on foot, 10 m to the pad's -z side.
        ASSERT_EQ(gPlayerOnFoot, 1);
        ASSERT_NE(gPlayerBody, nullptr);
        VEK_Matrix walker;
        VEK_GetBodyTransform(&walker, gPlayerBody->body);
        EXPECT_LT(std::hypot(walker[12] - padX, walker[14] - (padZ - 10.0f)), 1.0f) << walker[12] << " " << walker[14];
    };
    expectStartsAtThePad();

    std::string log = vektest::ReadText(home.file("RFL/debug.txt"));
    EXPECT_EQ(CountLines(log, map + ": helicopter start x nan is not usable, the helicopter starts on the pad"), 1) << log;
    EXPECT_EQ(CountLines(log, map + ": player start x nan is not usable, the player starts beside the pad"), 1);
    EXPECT_EQ(CountLines(log, heli + "vehicle.ini: #mass value nan is not a finite number, 1000 kept"), 1);
    EXPECT_EQ(CountLines(log, heli + "vehicle.ini: no such door: #door_child 3 8"), 1);
    EXPECT_EQ(CountLines(log, heli + "vehicle_phy.ini: #linear_speed value nan is not a finite number, 1 kept"), 1);
    EXPECT_EQ(CountLines(log, heli + "vehicle_glass.ms3d: is a named pipe, not a regular file"), 1);
    const std::string glass = heli + "vehicle_glass.ms3d: ";
    EXPECT_EQ(log.find(glass, log.find(glass) + 1), std::string::npos) << "no read of it counted as a repeat";

    // "map.ini" a named pipe, the mission loaded again (the level rebuilt).
    ASSERT_TRUE(fs::remove(run.file(map)));
    ASSERT_EQ(mkfifo(run.file(map).c_str(), 0600), 0);
    ASSERT_TRUE(LoadMissionAndMap(1));
    StartLevel(PREFLIGHT_MISSION);
    for (int i = 0; i < 20; ++i)
        steppedflight::StepFrame();
    expectStartsAtThePad();
    log = vektest::ReadText(home.file("RFL/debug.txt"));
    EXPECT_EQ(CountLines(log, map + ": is a named pipe, not a regular file, the player and the helicopter start on the pad"),
              1)
        << log;
}

}  // namespace
