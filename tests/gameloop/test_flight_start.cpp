// The flight start from the menu, headless: every loader, screen and GL call
// of the start recorded in place of the real one, and the sound layer
// recorded in place of the device.
#include "flight_start.h"
#include "game_camera.h"
#include "key_latches.h"
#include "language.h"
#include "loading_screen.h"
#include "menu.h"
#include "mission_block.h"
#include "mission_load.h"
#include "music_cues.h"
#include "preflight_room.h"
#include "profile.h"
#include "screen_fade.h"
#include "screen_textures.h"
#include "screen_texts.h"
#include "sound_layer.h"
#include "sound_list.h"
#include "text_tables.h"
#include "day_lighting.h"
#include "weather_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> sCalls;
int32_t sRoomResult;
std::string sVoice;
std::vector<int> sPlayedAt, sStopped, sSilenced;

void Call(const std::string& name) { sCalls.push_back(name); }

class FlightStart : public ::testing::Test {
protected:
    // Copied when the fixture is built, before SetUp replaces the global call table and sound
    // layer, so TearDown can put the engine's own functions back for the tests that follow.
    FlightStartCalls saved = gFlightStartCalls;
    SoundLayer savedSound = gSoundLayer;
    void SetUp() override
    {
        // Every recorder is cleared here because the globals outlive each test.
        sCalls.clear();
        sPlayedAt.clear();
        sStopped.clear();
        sSilenced.clear();
        sVoice.clear();
        // Free flight is the default; a test that wants a mission or a back-out sets this before
        // calling RunFlightStart.
        sRoomResult = PREFLIGHT_FREE_FLIGHT;
        // Zero means no map data yet, so the first start takes the full loading path.
        gMapDataLoaded = 0;
        gCurrentLevel = 1;
        gMission.missionNumber = 3;
        gMission.monitorTextIndex = 4;
        // A value that is neither 0 nor 1, so a test can tell whether the start wrote it at all;
        // backing out must leave it at 7.
        gLastFlightWasMission = 7;
        gFlightMusicOn = 0;
        gMenuMusicPlaying = 1;
        gIntroCamera = 0;
        // Set to 1 so the mission test can see the start clear it.
        gIntroVoiceStarted = 1;
        gScreenFade = ScreenFade{};
        // The fade into flight is expected to carry this texture, so an unusual value makes the
        // check meaningful.
        gScreenTexture8 = 808;
        FlightStartCalls& c = gFlightStartCalls;
        c.runPreflight = [] {
            Call("room");
            return sRoomResult;
        };
        c.clearMissionWorld = [] { Call("clear mission world"); };
        c.startLoadingScreen = [] { Call("start loading"); };
        c.stopLoadingScreen = [] { Call("stop loading"); };
        c.refreshLoadingScreen = [] { Call("refresh"); };
        c.readMapDescription = [] { Call("map description"); };
        c.loadMapBuildings = [] { Call("map buildings"); };
        c.releaseLevelBodies = [] { Call("release bodies"); };
        c.loadMap = [](int32_t level) { Call("load map " + std::to_string(level)); };
        c.buildLevel = [](int32_t level) { Call("build level " + std::to_string(level)); };
        // Records the loading bar's position at the moment the mission starts, without decimals,
        // e.g. "start mission at 5 of 39" on a first flight.
        c.startMission = [] {
            // The loading bar stands where the menu's own steps put it.
            char line[64];
            snprintf(line, sizeof line, "start mission at %.0f of %.0f", gLoadingProgress.load(),
                     gLoadingProgressTotal.load());
            Call(line);
        };
        c.setupMissionWorld = [] { Call("set up mission world"); };
        c.aimMenuCamera = [] { Call("aim camera"); };
        c.takeLoadingPicture = [] { Call("loading picture"); };
        c.loadOpeningVoice = [](const char* path) {
            Call("voice");
            sVoice = path;
        };
        // Only sounds placed at the origin are recorded, as their index in gSoundEffects.
        c.playAt = [](VEK_Sound* s, const float at[3]) {
            if (at[0] == 0.0f && at[1] == 0.0f && at[2] == 0.0f)
                sPlayedAt.push_back((int)(s - gSoundEffects));
        };
        c.menuProjection = [] { Call("menu projection"); };
        c.loadingProjection = [] { Call("loading projection"); };
        c.bindWindow = [] { Call("window"); };
        // Only the first 25 music entries are recorded, as "music N". Steps() folds every track
        // except 0 into "track".
        gSoundLayer.play2D = [](VEK_Sound* s) {
            if (s >= gMusic && s < gMusic + 25)
                Call("music " + std::to_string(s - gMusic));
            return 0;
        };
        // Effects among the first 34 are recorded by index. Stopping the menu music becomes a
        // named step, which places it in the call order.
        gSoundLayer.stop = [](VEK_Sound* s) {
            if (s >= gSoundEffects && s < gSoundEffects + 34)
                sStopped.push_back((int)(s - gSoundEffects));
            else if (s == &gMusic[MUSIC_MENU])
                Call("menu music off");
        };
        // Only effects whose volume is set to exactly zero are recorded.
        gSoundLayer.setVolume = [](VEK_Sound* s, float v) {
            if (v == 0.0f && s >= gSoundEffects && s < gSoundEffects + 34)
                sSilenced.push_back((int)(s - gSoundEffects));
        };
    }
    void TearDown() override
    {
        gFlightStartCalls = saved;
        gSoundLayer = savedSound;
    }
};

// The recorded names without the music track's number (drawn at random).
std::vector<std::string> Steps()
{
    // rfind with position 0 tests for the "music " prefix. Any track other than 0 becomes "track",
    // because the flight track is drawn at random.
    std::vector<std::string> out;
    for (const std::string& s : sCalls)
        out.push_back(s.rfind("music ", 0) == 0 && s != "music 0" ? "track" : s);
    return out;
}

// First in the file: it reads the day time a free flight gets before any room or test chose one.
TEST(FreeFlightDayTime, WithoutTheRoomAFreeFlightGetsTheLevelsDefaultDayTime)
{
    // This test is not a fixture and reads globals untouched since start-up. A later test that
    // sets gChosenTimeOfDay would change what it sees.
    EXPECT_FLOAT_EQ(gChosenTimeOfDay[0], (float)gStartPoint[0]);
    EXPECT_FLOAT_EQ(gChosenTimeOfDay[1], (float)gStartPoint[1]);
    const DayClock c = ClockFromDayAngle(gChosenTimeOfDay[0]);
    EXPECT_GE(c.h, 0);
    EXPECT_LT(c.h, 24) << "an angle of 0 read as 680 hours";
}

TEST_F(FlightStart, FirstFlightLoadsTheWholeMapAndLaterOnesRebuild)
{
    // Map data not loaded: description, buildings, body release and the full map load run with 39
    // steps in all. The bar stands at 5 when the mission starts and at 6 when the start is done.
    ASSERT_TRUE(RunFlightStart());
    const std::vector<std::string> first = {
        "window", "room", "menu projection", "clear mission world", "menu music off", "loading projection",
        "start loading", "refresh", "map description", "refresh", "map buildings", "release bodies", "refresh",
        "load map 1", "start mission at 5 of 39", "refresh", "loading picture", "track", "stop loading"};
    EXPECT_EQ(Steps(), first);
    EXPECT_EQ(gMapDataLoaded, 1);
    EXPECT_EQ(gLoadingProgress.load(), 6.0) << "the menu's own six steps";
    EXPECT_EQ(gLoadingProgressTotal.load(), 39.0);

    // A later flight, on another level: only the rebuild, against 9.
    sCalls.clear();
    // gMapDataLoaded is now 1 from the first run, so only the level is rebuilt: 9 steps in all, 2
    // done at mission start and 3 at the end.
    gCurrentLevel = 2;
    ASSERT_TRUE(RunFlightStart());
    const std::vector<std::string> later = {
        "window", "room", "menu projection", "clear mission world", "menu music off", "loading projection",
        "start loading", "refresh", "build level 2", "start mission at 2 of 9", "refresh", "loading picture",
        "track", "stop loading"};
    EXPECT_EQ(Steps(), later);
    EXPECT_EQ(gLoadingProgress.load(), 3.0);
    EXPECT_EQ(gLoadingProgressTotal.load(), 9.0);
}

TEST_F(FlightStart, MissionFlightSetsUpTheWorldTheIntroAndTheOpeningVoice)
{
    // A mission with the map already loaded. The rebuild path is taken, and no "clear mission
    // world" step appears. The mission world, camera and opening voice follow the loading picture.
    sRoomResult = PREFLIGHT_MISSION;
    gMapDataLoaded = 1;
    ASSERT_TRUE(RunFlightStart());
    const std::vector<std::string> steps = {
        "window", "room", "menu projection", "menu music off", "loading projection", "start loading", "refresh",
        "build level 1", "start mission at 2 of 9", "refresh", "loading picture", "set up mission world", "refresh",
        "aim camera", "voice", "track", "stop loading"};
    EXPECT_EQ(Steps(), steps);
    // Built from level 1, mission 3 and monitor text index 4, which appears in the file name as 5.
    EXPECT_EQ(sVoice, "data/level1/mission3/voices/5.wav");
    EXPECT_EQ(gIntroCamera, 1);
    EXPECT_EQ(gIntroCameraTimer, 1500.0f) << "the opening camera's own timer, not the vantage points'";
    EXPECT_EQ(gIntroVoiceStarted, 0) << "the renderer plays the opening voice again";
    EXPECT_EQ(gLastFlightWasMission, 1);
}

TEST_F(FlightStart, HandOverFadeSoundsAndMusic)
{
    // Weather 5 maps to clouds 0.5 and rain 0.3 (see the weather table test). The two day-time
    // values must reach gStartPoint unchanged.
    gFreeFlightWeather = 5;
    gChosenTimeOfDay[0] = 2.5f;
    gChosenTimeOfDay[1] = 5.5f;
    ASSERT_TRUE(RunFlightStart());
    // The fade into flight: state 2 from full level 1.0, step 0.05, action 7, with the texture
    // preset in SetUp.
    EXPECT_EQ(gScreenFade.state, 2);
    EXPECT_EQ(gScreenFade.level, 1.0f);
    EXPECT_EQ(gScreenFade.phaseDone, 0);
    EXPECT_EQ(gScreenFade.step, 0.05f);
    EXPECT_EQ(gScreenFade.action, 7);
    EXPECT_EQ(gScreenFade.texture, 808u);
    // The order of stop and volume calls is not checked, so both lists are sorted before
    // comparing.
    std::vector<int> stopped = sStopped;
    std::sort(stopped.begin(), stopped.end());
    EXPECT_EQ(stopped, (std::vector<int>{0, 1, 2, 3, 4, 12, 13, 17, 18, 19, 29, 30, 31, 32, 33}));
    std::sort(sSilenced.begin(), sSilenced.end());
    EXPECT_EQ(sSilenced, (std::vector<int>{0, 1, 3, 4, 17}));
    std::sort(sPlayedAt.begin(), sPlayedAt.end());
    EXPECT_EQ(sPlayedAt, (std::vector<int>{0, 1, 3, 4})) << "helilight, ambience, waves and rain at the origin";
    EXPECT_EQ(gFlightMusicOn, 1);
    EXPECT_EQ(gMenuMusicPlaying, 0);
    EXPECT_GE(gMusicTrack, MUSIC_FIRST_TRACK);
    EXPECT_LE(gMusicTrack, MUSIC_LAST_TRACK);
    // The free flight's weather and time of day.
    EXPECT_EQ(gCloudiness, 0.5f);
    EXPECT_EQ(gRainAmount, 0.3f);
    EXPECT_EQ(gStartPoint[0], 2.5);
    EXPECT_EQ(gStartPoint[1], 5.5);
    EXPECT_EQ(gLastFlightWasMission, 0);
}

TEST_F(FlightStart, BackingOutStartsNothing)
{
    // Backing out stops right after the room and its projection. Nothing is loaded, and the
    // last-flight kind keeps its preset 7.
    sRoomResult = PREFLIGHT_BACK;
    EXPECT_FALSE(RunFlightStart());
    EXPECT_EQ(Steps(), (std::vector<std::string>{"window", "room", "menu projection"}));
    EXPECT_EQ(gLastFlightWasMission, 7);
    EXPECT_EQ(gMapDataLoaded, 0);
}

TEST(FreeFlightWeather, IconToCloudsAndRain)
{
    struct Case {
        int32_t w;
        float clouds, rain;
    } cases[] = {{0, 0, 0}, {1, 0.5f, 0}, {2, 1.0f, 0}, {3, 0.5f, 0.3f}, {4, 1.0f, 0.8f},
                 {5, 0.5f, 0.3f}, {6, 1.0f, 0.8f}, {7, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        // Preset to 0.9 so that a case which set nothing would fail.
        gCloudiness = gRainAmount = 0.9f;
        ApplyFreeFlightWeather(c.w);
        EXPECT_EQ(gCloudiness, c.clouds) << c.w;
        EXPECT_EQ(gRainAmount, c.rain) << c.w;
    }
}

TEST(FlightStartMenu, RowCaptionFollowsTheLastKind)
{
    // Each menu text gets a distinct "Tn" so the captions can be told apart.
    for (int n = 0; n < MENU_TEXT_COUNT; ++n)
        snprintf(gMenuTexts[n].longText, MENU_LONG_TEXT_SIZE, "T%d\r\n", n);
    MenuState state;
    OpenMenuState(&state, true, 1280, 720);
    bool waiting = false;
    gLastFlightWasMission = 0;
    // Row 3 reads text 34 after a free flight and text 27 after a mission.
    EXPECT_EQ(MenuRowCaption(state, 3, &waiting), MenuText(34));
    gLastFlightWasMission = 1;
    EXPECT_EQ(MenuRowCaption(state, 3, &waiting), MenuText(27));
    EXPECT_NE(MenuText(27), MenuText(34));
    // Back out of the room: the interrupted flight can no longer be resumed.
    FinishFlightStart(&state, false);
    EXPECT_FALSE(state.inGame);
    EXPECT_EQ(MenuRowCaption(state, 3, &waiting), MenuText(1));
}

}  // namespace
