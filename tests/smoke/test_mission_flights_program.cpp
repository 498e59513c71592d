// Two missions flown one after the other in the real program, in the test
// process on the generated content: each flight begins as the pre-flight
// room leaves it (the room's mission load, then its leave with the mission's
// result) and goes through the program's own flight start, which loads the
// whole map the first time and only rebuilds the level after. Every flight
// must run with its own mission: its number, its programs and its world
// events; winning the second moves the next mission on. Also what start-up
// installs for the mission start and the mission load: the free camera's
// pose and the frame kept around the map picture's drawing.
#include "actor_record.h"
#include "camera_state.h"
#include "dev_mode.h"
#include "flight_start.h"
#include "game_keys.h"
#include "level_loader.h"
#include "loading_screen.h"
#include "mission_block.h"
#include "mission_file.h"
#include "mission_load.h"
#include "mission_run.h"
#include "mission_seams.h"
#include "preflight_room.h"
#include "profile.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "stepped_flight.h"
#include "test_util.h"
#include "vek_hooks.h"
#include "world_events.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int32_t sMission = 0;   // the mission the room stand-in loads
CameraState sCameraAtStart;  // the camera as the mission start left it

// What the room does for a mission flight, without its loop: the mission and
// its map loaded on entry, the mission's result on leaving.
int32_t RoomChoosesMission()
{
    Begin2D((float)gScreenWidth, (float)gScreenHeight);
    const bool loaded = LoadMissionAndMap(sMission);
    End2D();
    gFreeFlightMode = 0;
    return LeavePreflight(loaded ? PREFLIGHT_MISSION : PREFLIGHT_BACK);
}

std::string ProgramPath(int mission, int d)
{
    char path[96];
    snprintf(path, sizeof path, "data/level1/mission%d/program/program%d.txt", mission, d);
    return path;
}

// The mission's program files, each read on its own, against the slots the
// flight start filled.
void ExpectMissionPrograms(int mission)
{
    int files = 0;
    while (VEK_FileExists(ProgramPath(mission, files).c_str()))
        ++files;
    ASSERT_GT(files, 0) << "mission " << mission << " has programs in the content";
    EXPECT_EQ(files, gMissionProgramCount) << "mission " << mission;
    for (int d = 0; d < files && d < gMissionProgramCount; ++d) {
        ProgramActor own;
        InitActorRecord(&own);
        ASSERT_TRUE(LoadActorProgram(&own, ProgramPath(mission, d).c_str()));
        const ProgramActor& slot = gProgramActors[d];
        EXPECT_EQ(own.modelIndex, slot.modelIndex) << "mission " << mission << " program " << d;
        EXPECT_EQ(own.pointCount, slot.pointCount) << "mission " << mission << " program " << d;
        EXPECT_EQ(own.points[0].position[0], slot.points[0].position[0]) << "mission " << mission << " program " << d;
        EXPECT_EQ(own.points[0].position[2], slot.points[0].position[2]) << "mission " << mission << " program " << d;
        ReleaseProgramActor(&own);
    }
}

// The global events and then the mission's own, each file read on its own.
void ExpectMissionEvents(int mission)
{
    std::vector<WorldEvent> own;
    for (int d = 0;; ++d) {
        char path[96];
        snprintf(path, sizeof path, "data/level1/mission%d/event/event%d.txt", mission, d);
        if (!VEK_FileExists(path))
            break;
        WorldEvent e = {};
        ASSERT_TRUE(LoadEvent(&e, path));
        own.push_back(e);
    }
    ASSERT_EQ(gGlobalEventCount + (int32_t)own.size(), gEventCount) << "mission " << mission;
    for (size_t k = 0; k < own.size(); ++k) {
        const WorldEvent& loaded = gEvents[gGlobalEventCount + (int32_t)k];
        EXPECT_EQ(own[k].flags, loaded.flags) << "mission " << mission << " event " << k;
        EXPECT_EQ(own[k].part, loaded.part) << "mission " << mission << " event " << k;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(own[k].position[i], loaded.position[i]) << "mission " << mission << " event " << k;
    }
}

// The pixel at the middle of the back buffer, RGB.
std::vector<uint8_t> MiddlePixel()
{
    uint8_t px[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(gScreenWidth / 2, gScreenHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0], px[1], px[2]};
}

void (*sMapPicture)() = nullptr;

TEST(MissionFlightsProgram, EachFlightRunsItsOwnMissionAndStartUpInstallsTheMissionSeams)
{
    vektest::TempDir home;
    const std::string runDir = vektest::RunDir();
    steppedflight::UseSmallSettings();
    std::string why;
    ASSERT_TRUE(vektest::StartProgramInProcess(home.path(), runDir, &why))
        << why << "\n" << vektest::ReadText(home.path() + "/RFL/debug.txt");
    ASSERT_TRUE(VEK_FileExists(ProgramPath(2, 0).c_str())) << "the generated content in " << runDir;

    // Start-up installs the mission start's free-camera steps and the mission
    // load's backdrop.
    EXPECT_NE(nullptr, gMissionRunSeams.resetFreeCameraLook);
    EXPECT_NE(nullptr, gMissionRunSeams.resetEditorCamera);
    ASSERT_NE(nullptr, gMissionDataSeams.menuBackdropTexture);
    EXPECT_NE(0u, gMissionDataSeams.menuBackdropTexture()) << "a screen-sized texture to copy the frame into";

    // The mission load keeps what the screen showed: a map picture drawn into
    // the frame (green here) is covered again by the frame copied before it.
    gCurrentLevel = 1;
    sMapPicture = gMissionDataSeams.renderMapTexture;
    gMissionDataSeams.renderMapTexture = [] {
        if (sMapPicture)
            sMapPicture();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    Begin2D((float)gScreenWidth, (float)gScreenHeight);
    ASSERT_TRUE(LoadMissionAndMap(1));
    End2D();
    gMissionDataSeams.renderMapTexture = sMapPicture;
    EXPECT_EQ(MiddlePixel(), (std::vector<uint8_t>{255, 0, 0})) << "the frame before the map's drawing, back on screen";
    glEnable(GL_DEPTH_TEST);

    // Each flight through the program's own flight start, with the room's
    // choice; the camera as the mission start leaves it is noted before the
    // flight start aims the opening camera.
    gFlightStartCalls.runPreflight = RoomChoosesMission;
    gFlightStartCalls.startMission = [] {
        StartMission();
        sCameraAtStart = gCamera;
    };
    gMapDataLoaded = 0;

    // Mission 1, the first flight of the run: the whole map.
    sMission = 1;
    ASSERT_TRUE(RunFlightStart());
    EXPECT_EQ(39.0, gLoadingProgressTotal.load()) << "the whole map loaded";
    EXPECT_EQ(0, gFreeFlightMode);
    EXPECT_EQ(1, gMission.missionNumber);
    ASSERT_NO_FATAL_FAILURE(ExpectMissionPrograms(1));
    ASSERT_NO_FATAL_FAILURE(ExpectMissionEvents(1));
    float position[3], angles[2];
    GetFreeCameraPose(position, angles);
    EXPECT_EQ(180.0f, angles[0]) << "every mission start turns the free camera's look";
    EXPECT_EQ(0.0f, angles[1]);

    // Mission 2 in the same run, in developer mode: the level rebuilt, with
    // mission 2's number, programs and events.
    gDevMode = 1;
    sMission = 2;
    ASSERT_TRUE(RunFlightStart());
    EXPECT_EQ(9.0, gLoadingProgressTotal.load()) << "the level rebuilt";
    EXPECT_EQ(2, gMission.missionNumber);
    EXPECT_EQ(2, gProgramSetNumber);
    ASSERT_NO_FATAL_FAILURE(ExpectMissionPrograms(2));
    ASSERT_NO_FATAL_FAILURE(ExpectMissionEvents(2));
    EXPECT_GT(gEventCount, gGlobalEventCount) << "mission 2's \"event0.txt\"";
    GetFreeCameraPose(position, angles);
    EXPECT_EQ(sCameraAtStart.x, position[0]) << "the free camera waits where the mission starts";
    EXPECT_EQ(sCameraAtStart.y, position[1]);
    EXPECT_EQ(sCameraAtStart.z, position[2]);
    EXPECT_EQ(180.0f, angles[0]);
    gDevMode = 0;

    // Winning mission 2 (the last part's advance, as the part-done fade runs
    // it at full black) moves the next mission on to 3.
    ASSERT_EQ(1, gMission.active);
    ASSERT_GT(gMission.partCount, 0);
    ASSERT_TRUE(MissionFileExists(1, 3));
    const int completedBefore = gMissionsCompleted;
    gMission.currentPart = gMission.partCount - 1;
    AdvanceMissionPart();
    EXPECT_EQ(0, gMission.active);
    EXPECT_EQ(completedBefore + 1, gMissionsCompleted);
    EXPECT_EQ(3, gMission.missionNumber) << "the next mission after mission 2";

    gFlightStartCalls.runPreflight = RunPreflightScreen;
    gFlightStartCalls.startMission = StartMission;
    ClearBuoyBodies();
    VEK_SetExitHook([](int) {});
    ShutdownGame();
    VEK_SetExitHook(nullptr);
}

}  // namespace
