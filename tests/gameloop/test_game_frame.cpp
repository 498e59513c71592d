// The game frame step with the input actions and the game clock faked:
// restart and respawn on the restart action, the toggles while paused, the
// mouse spike filter and the look limits, and long frames split into 60ths.
#include "active_vehicle.h"
#include "camera_state.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "editor_mode.h"
#include "frame_rate.h"
#include "frame_view.h"
#include "game_clock.h"
#include "game_frame.h"
#include "game_loop.h"
#include "game_hooks.h"
#include "game_texts.h"
#include "heli_controls.h"
#include "input_manager.h"
#include "level_loader.h"
#include "mission_actors.h"
#include "mission_block.h"
#include "music_cues.h"
#include "player_on_foot.h"
#include "player_state.h"
#include "profile.h"
#include "screen_fade.h"
#include "screen_overlays.h"
#include "settings.h"
#include "sound_layer.h"
#include "sound_list.h"
#include "text_tables.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_actionmap.h"
#include "vek_flight_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Indexed by action. SetUp binds each action to the binding of the same number, so sActions[a] is
// the value action a reads.
float sActions[INPUT_ACTION_COUNT];
void ReadTestAction(VEK_ActionCell* cell) { cell->value = sActions[cell->binding]; }

// Counts of the four seams and of music-track plays. The tests reset them when they need fresh
// counts.
int sStarts, sRespawns, sCounterClears, sAircraftReloads, sMusicPlays;

class GameFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One binding slot per action, each read through ReadTestAction.
        map_ = new VEK_ActionMap(INPUT_ACTION_COUNT, 1);
        for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
            VEK_SetActionBinding(map_, a, 0, a);
            VEK_SetActionReader(map_, a, 0, ReadTestAction);
            sActions[a] = 0.0f;
        }
        gInputManager = map_;
        sStarts = sRespawns = sCounterClears = sAircraftReloads = sMusicPlays = 0;
        // Cleared first so that seams the tests leave unset are empty rather than left over from a
        // previous test.
        gGameFrameSeams = {};
        gGameFrameSeams.startMission = [] { ++sStarts; };
        gGameFrameSeams.respawnPlayer = [] { ++sRespawns; };
        gGameFrameSeams.clearProgressCounters = [] { ++sCounterClears; };
        gGameFrameSeams.reloadAircraft = [] { ++sAircraftReloads; };
        // Counts only plays of the first through the last music track; other sounds pass silently.
        gSoundLayer.play2D = [](VEK_Sound* s) {
            if (s >= &gMusic[MUSIC_FIRST_TRACK] && s <= &gMusic[MUSIC_LAST_TRACK])
                ++sMusicPlays;
            return -1;
        };
        gSoundLayer.stop = [](VEK_Sound*) {};
        ResetGameFrame();
        ResetMissionActors();
        gScreenFade = {0, 0, 0.0f, 0.05f, 0, 0};
        ResetGameLoop();
        // Puts the frame tick at 50000 ms. The hold timing starts from gResetStartMs, which is set
        // to that tick.
        StepGameClock(50000, false);
        gResetStartMs = gFrameTickMs;
        gFrameFactor = 1.0f;
        gFps = gFpsAverage = 60.0f;
        gPaused = 0;
        gEditorMode = 0;
        gFreeFlightMode = 0;
        gAircraftMode = 0;
        gPlayerOnFoot = 0;
        gCrashState = 0;
        gRestartCount = 0;
        gTutorialStep = 0;
        gMusicTrack = 1;
        ClearControlledVehicles();
    }
    void TearDown() override
    {
        gHeliFlightOps = kEngineHeliFlightOps;
        // This must run before FreeVehicleInstances below, while the instances still exist.
        for (int32_t i = 0; gVehicleInstances && i < gVehicleInstanceCount; ++i)
            if (gVehicleInstances[i].flightModel == &flightModel_)
                gVehicleInstances[i].flightModel = nullptr;  // the fixture's, not the pool's to free
        gSoundLayer = kEngineSoundLayer;
        gGameFrameSeams = {};
        gInputManager = nullptr;
        delete map_;
        FreeVehicleInstances();
        ClearControlledVehicles();
        gGameTexts.clear();
        gHeliSpinUpHook = nullptr;
        gPaused = 0;
    }
    // Frames of 100 ms with the restart action at value; the clocks step as
    // the game loop steps them (the game clock stands while paused).
    static void HoldRestart(float value, int frames)
    {
        // Action 19 is the restart action. Each frame advances the frame tick by 100 ms and runs
        // one full game frame.
        sActions[19] = value;
        for (int i = 0; i < frames; ++i) {
            StepGameClock(gFrameTickMs + 100, false);
            UpdateGameFrame();
        }
    }
    // One helicopter, controlled, engine running; no physics.
    static VehicleInstance* ControlledHelicopter()
    {
        // Room for two instances, with only the first in use.
        AllocVehicleInstances(2);
        gVehicleInstanceCount = 1;
        VehicleInstance* h = &gVehicleInstances[0];
        h->engineOn = 1;
        h->pilot = 0;
        gControlledHeli = 0;
        gActiveHeli = h;
        return h;
    }
    // The helicopter's flight model, whose step is `update` (no physics).
    void StepsThrough(VehicleInstance* h, void (*update)(VEK_FlightModel*))
    {
        flightParams_ = {};
        VEK_InitFlightModel(&flightModel_, nullptr, &flightParams_);
        h->flightModel = &flightModel_;
        // Reset to the engine's operations first, so only update is replaced and no stub from an
        // earlier test remains.
        gHeliFlightOps = kEngineHeliFlightOps;
        gHeliFlightOps.update = update;
    }
    VEK_ActionMap* map_ = nullptr;
    VEK_FlightParams flightParams_ = {};
    VEK_FlightModel flightModel_;
};

TEST_F(GameFrame, TheRestartActionRespawnsOnAShortPressAndRestartsPastThreeSeconds)
{
    struct Case {
        const char* name;
        int heldFrames;  // of 100 ms
        int starts;
        int respawns;
    };
    const Case cases[] = {
        {"held 2.9 s", 29, 0, 1},
        {"held 3.5 s", 35, 1, 0},
        {"held 10 s", 100, 1, 0},
    };
    // Running, the helicopter steps through a flight model that does nothing.
    StepsThrough(ControlledHelicopter(), [](VEK_FlightModel*) {});
    // The restart works the same while paused, when the game clock stands.
    for (uint8_t paused : {1, 0}) {
        gPaused = paused;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (paused ? ", paused" : ", running"));
            // The counters are reset per case, because the loop runs every case twice.
            sStarts = sRespawns = gRestartCount = 0;
            // One released frame first, so the following hold begins with a fresh press.
            HoldRestart(0.0f, 1);
            const uint32_t gameTime = gGameTimeMs;
            HoldRestart(1.0f, 15);
            // 15 frames of 100 ms are 1.5 s, half the 3 s hold, so the ring shows 180 of 360
            // degrees.
            EXPECT_FLOAT_EQ(CurrentResetRingSweep(), 180.0f) << "the ring shows half the hold";
            HoldRestart(1.0f, c.heldFrames - 15);
            // The game clock moves only while running. The hold is timed from the frame tick, so
            // it works while paused too.
            EXPECT_EQ(gGameTimeMs != gameTime, !paused);
            EXPECT_EQ(sStarts, c.starts) << "while held";
            // 29 frames (2.9 s) never reach 3 s, so the release respawns. 35 and 100 frames passed
            // 3 s while held and started the mission, and their release does nothing more.
            HoldRestart(0.0f, 2);
            EXPECT_EQ(sStarts, c.starts) << "the release adds nothing";
            EXPECT_EQ(sRespawns, c.respawns);
            EXPECT_EQ(gRestartCount, c.respawns);
        }
    }
}

TEST_F(GameFrame, ARestartDropsTheActionOfAFadeStillRunning)
{
    StepsThrough(ControlledHelicopter(), [](VEK_FlightModel*) {});
    // A part's goal met just before the hold ends: its fade is on its way to black.
    for (uint8_t state : {1, 2}) {
        SCOPED_TRACE(state == 1 ? "fading to black" : "fading back");
        sStarts = 0;
        HoldRestart(0.0f, 1);
        // 30 frames are exactly 3.0 s, not past it, so no start yet; the next two frames pass it.
        HoldRestart(1.0f, 30);
        ASSERT_EQ(sStarts, 0);
        gScreenFade.state = state;
        gScreenFade.level = 0.5f;
        gScreenFade.action = 8;
        HoldRestart(1.0f, 2);
        EXPECT_EQ(sStarts, 1);
        EXPECT_EQ(gScreenFade.action, 0) << "the old flight's part must not be completed in the new one";
    }
}

TEST_F(GameFrame, InFreeFlightATapRespawnsNobodyAndWithoutAHelicopterItRestartsTheMusicAtOnce)
{
    gFreeFlightMode = 1;
    gTutorialStep = 2;
    gPaused = 1;
    // Free flight, paused and with no helicopter: the press itself restarts the music, clears the
    // counters and sets the tutorial step to 0.
    HoldRestart(1.0f, 1);
    EXPECT_EQ(sMusicPlays, 1) << "the press itself";
    EXPECT_EQ(sCounterClears, 1);
    EXPECT_EQ(gTutorialStep, 0);
    HoldRestart(1.0f, 3);
    EXPECT_EQ(sMusicPlays, 1) << "once per press";
    HoldRestart(0.0f, 1);
    EXPECT_EQ(sRespawns, 0);
    EXPECT_EQ(sStarts, 0);

    // With a helicopter controlled only the long hold reacts.
    ControlledHelicopter();
    sMusicPlays = 0;
    // Once a helicopter is controlled, a one-frame tap neither plays music nor respawns.
    HoldRestart(1.0f, 1);
    HoldRestart(0.0f, 1);
    EXPECT_EQ(sMusicPlays, 0);
    EXPECT_EQ(sRespawns, 0);
}

TEST_F(GameFrame, InAircraftModeTheRestartReloadsTheAircraftFirst)
{
    gAircraftMode = 1;
    gPaused = 1;
    // The press reloads the aircraft at once. Holding 31 more frames (3.2 s) restarts the mission,
    // which reloads it a second time.
    HoldRestart(1.0f, 1);
    EXPECT_EQ(sAircraftReloads, 1);
    HoldRestart(1.0f, 31);
    EXPECT_EQ(sStarts, 1);
    EXPECT_EQ(sAircraftReloads, 2);
}

TEST_F(GameFrame, WhilePausedTheTogglesActButNothingMoves)
{
    VehicleInstance* h = ControlledHelicopter();
    gGameTexts.assign(20, "");
    gGameTexts[15] = "searchlight";
    // Reports a spin-up level of 20 and returns true.
    gHeliSpinUpHook = [](float* level) {
        *level = 20.0f;
        return true;
    };
    ClearHudMessages();
    gHudMessageRepeatTimer = 0.0f;
    gHeliToggleEnabled = 1;
    gZoomView = 0;
    gMission.messageTimer = 40.0f;
    StartScreenFade(19);
    gPaused = 1;
    // Actions 14, 10 and 18 are held together over two frames. Each acts once: searchlight with
    // HUD text 15, zoom to a field of view of 45, and the message timer from 40 to 0.
    sActions[14] = sActions[10] = sActions[18] = 1.0f;
    UpdateGameFrame();
    UpdateGameFrame();
    EXPECT_EQ(h->searchlightOn, 1) << "once per press";
    EXPECT_EQ(std::string(gHudMessages[0].text), "searchlight");
    EXPECT_EQ(gZoomView, 1);
    EXPECT_EQ(gTargetFieldOfView, 45.0f);
    EXPECT_EQ(gMission.messageTimer, 0.0f);
    sActions[14] = sActions[10] = sActions[18] = 0.0f;
    UpdateGameFrame();
    sActions[18] = 1.0f;
    UpdateGameFrame();
    EXPECT_EQ(gMission.messageTimer, 100.0f) << "pressed again the message shows";
    // The fade started above still stands at level 0, so paused frames toggle without stepping the
    // simulation.
    EXPECT_EQ(gScreenFade.level, 0.0f) << "no simulation while paused";

    // With the engine off, or in free flight, these keys do nothing.
    h->engineOn = 0;
    gFreeFlightMode = 1;
    sActions[14] = sActions[18] = 0.0f;
    UpdateGameFrame();
    sActions[14] = sActions[18] = 1.0f;
    UpdateGameFrame();
    EXPECT_EQ(h->searchlightOn, 1);
    EXPECT_EQ(gMission.messageTimer, 100.0f);
    // These globals are not reset by the fixture, so they are put back here.
    gHeliToggleEnabled = 0;
    gZoomView = 0;
    gTargetFieldOfView = 60.0f;
}

TEST_F(GameFrame, TheMouseSpikeFilterCutsAJumpToTwiceTheLastPlusAHundredthOfTheWindow)
{
    struct Step {
        int32_t in;
        int32_t out;
    };
    struct Case {
        const char* name;
        int32_t window;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"3 then 400 on 1024", 1024, {{3, 3}, {400, 16}, {16, 16}}},
        {"the sign stays", 1024, {{3, 3}, {-400, -16}}},
        {"growth within the limit passes", 1024, {{3, 3}, {12, 12}, {30, 30}}},
        {"from rest", 800, {{0, 0}, {50, 8}}},
    };
    // The filter's state starts at 0 for each case. Window 1024 adds 10.24 to twice the last
    // value: after 3 the limit is 16.24, so 400 becomes 16. From rest on 800 the limit is 8, so 50
    // becomes 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float last = 0.0f;
        for (const Step& s : c.steps)
            EXPECT_EQ(FilterMouseSpike(s.in, &last, c.window), s.out);
    }
}

TEST_F(GameFrame, TheWalkingPitchSkipsTheUpsideDownHalfAndTheVehiclePitchStopsAt89)
{
    struct Case {
        const char* name;
        bool onFoot;
        float pitch;
        int action;  // 27 up, 28 down
        float value;
        float expected;
    };
    // A look action of value v moves the walking pitch by 0.06 x 80 x v.
    const Case cases[] = {
        {"walking, pushed to 100", true, 95.2f, 28, 1.0f, 90.0f},
        {"walking, pushed to 200", true, 195.2f, 28, 1.0f, 270.0f},
        {"walking, below 0 wraps", true, 2.0f, 27, 1.0f, 357.2f},
        {"in a vehicle, past 89", false, 88.0f, 28, 5.0f, 89.0f},
        {"in a vehicle, past -89", false, -88.0f, 27, 5.0f, -89.0f},
    };
    // One frame of action value 1 moves the walking pitch by 4.8. 95.2 reaches 100 and is put back
    // to 90; 195.2 reaches 200 and goes to 270; 2.0 reaches -2.8 and wraps to 357.2. In a vehicle,
    // value 5 takes the pitch past ±89, where it stops.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGameFrame();
        gPlayerOnFoot = c.onFoot;
        gLookPitch = c.pitch;
        sActions[27] = sActions[28] = 0.0f;
        sActions[c.action] = c.value;
        UpdateGameFrame();
        EXPECT_NEAR(gLookPitch, c.expected, 1e-3f);
    }
    sActions[27] = sActions[28] = 0.0f;
}

TEST_F(GameFrame, TheFieldOfViewApproachesItsTargetAndStopsOnIt)
{
    // Paused, still the view moves: 60 to 59, then 58, then it stops on 57.5 rather than passing
    // it.
    gPaused = 1;
    gViewProjection.fieldOfView = 60.0f;
    gTargetFieldOfView = 57.5f;
    UpdateGameFrame();
    EXPECT_EQ(gViewProjection.fieldOfView, 59.0f);
    UpdateGameFrame();
    UpdateGameFrame();
    EXPECT_EQ(gViewProjection.fieldOfView, 57.5f);
    gTargetFieldOfView = 60.0f;
    gViewProjection.fieldOfView = 60.0f;
}

TEST_F(GameFrame, TheUseRopeKeyPutsStuckCarsBackOnlyWithoutAHelicopter)
{
    struct Case {
        const char* name;
        bool stuck;
        bool helicopter;
        int32_t action;
    };
    const Case cases[] = {
        {"a stuck car", true, false, 19},
        {"no car needs it", false, false, 0},
        {"a helicopter is controlled", true, true, 0},
    };
    // One car in use, whose stuck flag each case sets.
    AllocCarInstances(2);
    gCarInstanceCount = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fade is reset each case so the action read afterwards comes only from this press.
        gScreenFade = {0, 0, 0.0f, 0.05f, 0, 0};
        gCarInstances[0].stuck = c.stuck;
        if (c.helicopter)
            ControlledHelicopter();
        // Action 12 held for one frame, then released for one, so each case gets a new press. A
        // stuck car with no helicopter gives fade action 19; otherwise the action stays 0.
        sActions[12] = 1.0f;
        UpdateGameFrame();
        EXPECT_EQ(gScreenFade.action, c.action);
        sActions[12] = 0.0f;
        UpdateGameFrame();
    }
    gCarInstanceCount = 0;
    FreeCarInstances();
}

TEST(SubFrames, LongFramesSplitIntoWholeSixtiethsAndCarryTheRest)
{
    struct Case {
        const char* name;
        std::vector<float> factors;
        std::vector<int32_t> counts;
    };
    const Case cases[] = {
        {"60 a second or faster: one pass at the frame's own factor", {1.0f, 0.5f, 0.01f}, {0, 0, 0}},
        {"10 a second: six 60ths each frame", {6.0f, 6.0f}, {6, 6}},
        {"40 a second: the half 60ths add up", {1.5f, 1.5f, 1.5f, 1.5f}, {1, 2, 1, 2}},
        {"a stall beyond the limit runs slowed down, nothing carried", {40.0f, 1.5f}, {SUB_FRAME_LIMIT, 1}},
        {"a frame at 60 drops the carry", {1.7f, 1.0f, 1.7f}, {1, 0, 1}},
        {"no rate measured", {NAN}, {0}},
    };
    // The carry starts at 0 per case. Factor 1.5 gives 1 with 0.5 carried, then 2. 40 is capped at
    // SUB_FRAME_LIMIT with the carry dropped. A factor of 1.0 also drops it, so the 0.7 left from
    // 1.7 is lost. NaN gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float carry = 0.0f;
        for (size_t i = 0; i < c.factors.size(); ++i)
            EXPECT_EQ(TakeSubFrames(c.factors[i], &carry), c.counts[i]) << "frame " << i;
    }
}

// Accumulated by the stub flight update over every step of a frame.
int sFlightSteps;
float sStepFactors;

TEST_F(GameFrame, ALongFrameStepsTheHelicopterOnceEverySixtiethAtTheFactorOfASixtieth)
{
    StepsThrough(ControlledHelicopter(), [](VEK_FlightModel*) {
        ++sFlightSteps;
        sStepFactors += gFrameFactor;
    });
    struct Case {
        float fps;
        int steps;
        float factorSum;  // the frame factors the steps saw: the frame's time in 60ths
    };
    // At 10 fps the factor is 6, giving six steps at factor 1 (sum 6). At 120 fps the factor is
    // 0.5, giving one step at 0.5.
    const Case cases[] = {{10.0f, 6, 6.0f}, {5.0f, 12, 12.0f}, {60.0f, 1, 1.0f}, {120.0f, 1, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        ResetGameFrame();
        gFps = gFpsAverage = c.fps;
        gFrameFactor = 60.0f / c.fps;
        sFlightSteps = 0;
        sStepFactors = 0.0f;
        UpdateGameFrame();
        EXPECT_EQ(sFlightSteps, c.steps);
        EXPECT_FLOAT_EQ(sStepFactors, c.factorSum);
        EXPECT_FLOAT_EQ(gFrameFactor, 60.0f / c.fps) << "the rest of the frame runs at its own factor";
    }
}

}  // namespace
