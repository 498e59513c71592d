/*
 * Starts a flight, either from the menu through the preflight room and a loading screen or
 * directly through StartFlight, and installs the flight's camera, key and HUD hooks.
 * RunFlightStart runs the preflight screen and, for a mission or a free flight, hands over to
 * StartLevel. StartLevel reads the map only the first time and afterwards just rebuilds the level,
 * then sets up the fade hand-over, the silent world loops, a mission's intro and the music. Its
 * heavy steps go through gFlightStartCalls, which can be replaced. FlightWarnings, installed as a
 * game loop hook, raises the roll warning and the low, fast flight warning.
 */
#include "flight_start.h"

#include "actor_runner.h"
#include "camera_shake.h"
#include "fire_effects.h"
#include "game_hooks.h"
#include "game_keys.h"
#include "game_texts.h"
#include "map_editor.h"
#include "menu.h"
#include "object_fires.h"
#include "player_on_foot.h"
#include "rope_chain.h"
#include "startup.h"
#include "test_panel.h"
#include "text_tables.h"

#include <cmath>

#include "active_vehicle.h"
#include "aircraft_def.h"
#include "aircraft_flight.h"
#include "camera_state.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "editor_mode.h"
#include "effect_textures.h"
#include "fast_math.h"
#include "flares.h"
#include "frame_rate.h"
#include "frame_renderer.h"
#include "game_camera.h"
#include "game_hooks.h"
#include "game_keys.h"
#include "game_frame.h"
#include "game_loop.h"
#include "heli_camera.h"
#include "heli_controls.h"
#include "heli_sounds.h"
#include "heli_update.h"
#include "level_loader.h"
#include "loading_screen.h"
#include "log.h"
#include "map_description.h"
#include "player_state.h"
#include "profiler.h"
#include "settings.h"
#include "shadow_cascade_config.h"
#include "sound_list.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "buoys.h"
#include "ship_instance.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "vek_shadow_cascades.h"
#include "vek_sound.h"

#include "asset_lists.h"
#include "bitmap_font.h"
#include "profile.h"
#include "menu_frame.h"
#include "mission_block.h"
#include "mission_load.h"
#include "mission_run.h"
#include "mission_world.h"
#include "music_cues.h"
#include "preflight_room.h"
#include "render_state.h"
#include "screen_fade.h"
#include "screen_texts.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "sound_layer.h"
#include "weather_state.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdio>
#include <string>


void FlightWarnings()
{
    // Nothing is checked without an active helicopter that has a rotor hinge, a running engine and
    // a hull body, or while gFlightWarningTimer is still positive; each warning sets the timer to
    // 300, which holds off both checks until it is back to zero or below.
    VehicleInstance* heli = gActiveHeli;
    if (!heli || !heli->mainRotorHinge || !heli->engineOn || gFlightWarningTimer > 0.0f || !heli->hullBody ||
        !heli->hullBody->body)
        return;
    btRigidBody* body = heli->hullBody->body;
    btVector3 e;
    VEK_GetBodyEuler(&e, body);
    // A z Euler angle beyond ±35 plays sound 20; at 40 the warning fires, at 30 it does not.
    if (e.z() > 35.0f || e.z() < -35.0f) {
        gFlightWarningTimer = 300.0f;
        VEK_PlaySound2D(&gSoundEffects[20]);
    }
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    const btVector3 v = VEK_GetBodyLinearVelocity(body);
    // Velocity is projected onto the first and third columns of the body matrix, and m[12..14] is
    // its position, so m[13] minus the ground height is the height above ground. For example, side
    // 10 and forward 25 sum to 35 > 30, so at 20 above the ground sound 21 plays.
    const float side = v.x() * m[0] + v.y() * m[1] + v.z() * m[2];
    const float forward = v.x() * m[8] + v.y() * m[9] + v.z() * m[10];
    if (side + forward > 30.0f && m[13] - GetGroundHeight(m[12], m[14]) < 30.0f) {
        gFlightWarningTimer = 300.0f;
        VEK_PlaySound2D(&gSoundEffects[21]);
    }
}

void InstallFlightControls()
{
    // Every hook is simply assigned, so a repeated call writes the same values again; StartLevel
    // and StartFlight both call it once the level is built.
    gApplyCameraViewSeam = UpdateCamera;
    gIntroCameraOnSeam = [] { return gIntroCamera != 0; };
    // Both intro-camera hooks read gIntroCamera, which StartLevel sets only for a mission.
    gGameLoopSeams.introCameraRunning = [] { return gIntroCamera != 0; };
    gGameLoopSeams.cameraKeys = CameraKeys;
    gGameLoopSeams.gameKeys = GameKeys;
    gGameLoopSeams.flightWarnings = FlightWarnings;
    gGameLoopSeams.updateGameFrame = UpdateGameFrame;
    gProgramRunnerSeams.now = [] { return gFrameTickMs; };
    // A line with no text gives null, and then nothing is pushed or withdrawn.
    gGameKeySeams.pushHudGameText = [](int32_t line) {
        if (const char* text = GameText(line))
            PushHudMessage(text);
    };
    gGameKeySeams.withdrawHudGameText = [](int32_t line) {
        if (const char* text = GameText(line))
            WithdrawHudMessage(text);
    };
    gGameKeySeams.showTestPanel = [](bool show) {
        ShowTestPanel(show);
        // The lists are refilled only when the panel is being shown.
        if (show)
            CallFrameSeam(gRefillTestPanelListsHook);
    };
    gGameKeySeams.runMenu = [](int32_t inGame) {
        // A true result from RunMenu ends the program through gQuit, and gRunMenuHook is given the
        // same lambda.
        if (RunMenu(inGame != 0))
            gQuit = 1;
    };
    gRunMenuHook = gGameKeySeams.runMenu;
    gGameKeySeams.saveMatrixBackup = SaveMatrixBackup;
    gGameKeySeams.restoreMatrixBackup = RestoreMatrixBackup;
}

// ---- The flight start from the menu.

namespace {

void PlayWorldLoopsSilent()
{
    // Fifteen loop slots are stopped, five are muted and four of those are restarted at the
    // origin, so 3, 0, 1 and 4 play at volume zero while 17 stays stopped and muted.
    static const int32_t kStopped[] = {3, 17, 12, 2, 18, 13, 19, 0, 1, 4, 29, 30, 31, 32, 33};
    for (int32_t slot : kStopped)
        gSoundLayer.stop(&gSoundEffects[slot]);
    for (int32_t slot : {3, 17, 0, 1, 4})
        gSoundLayer.setVolume(&gSoundEffects[slot], 0.0f);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    for (int32_t slot : {3, 0, 1, 4})
        gFlightStartCalls.playAt(&gSoundEffects[slot], origin);
}

// The last loading picture into row 8, which the hand-over fade shows over
// the first flight frames; then the scene framebuffer is bound.
void TakeLoadingPicture()
{
    // The copy reads whatever framebuffer is bound now, at window size, into the existing texture,
    // so the scene framebuffer is bound only afterwards, and gScreenTexture8 must already be at
    // least window-sized.
    glBindTexture(GL_TEXTURE_2D, gScreenTexture8);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, gScreenWidth, gScreenHeight);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, gSceneFramebuffers.screen);
}

void LoadOpeningVoice(const char* path)
{
    // The previous voice is freed before the new one takes its place.
    VEK_FreeSound(&gMissionVoice);
    gMissionVoice = VEK_LoadSound(path);
}

void MenuPerspective()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A zero height is replaced by 1 so that the aspect division stays finite.
    gluPerspective(65.0, (double)gScreenWidth / (double)(gScreenHeight > 0 ? gScreenHeight : 1), 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void LoadingOrtho()
{
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The origin is at the bottom left, with one unit per window pixel.
    glOrtho(0.0, gScreenWidth, 0.0, gScreenHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Progress() { gLoadingProgress = gLoadingProgress.load() + 1.0; }

void Status(const char* text)
{
    SetLoadingStatus(text);
    // The loading screen is redrawn at once so the new status shows before the next slow step.
    gFlightStartCalls.refreshLoadingScreen();
}

}  // namespace

// Set after the first full map load, so later starts take the shorter rebuild branch in
// StartLevel.
uint8_t gMapDataLoaded;

// Aggregate order must match the fields of FlightStartCalls; the inline lambda plays a sound at a
// point with zero velocity, and the last one binds the window framebuffer.
FlightStartCalls gFlightStartCalls = {
    RunPreflightScreen, ClearMissionWorld, StartLoadingScreen, StopLoadingScreen, RefreshLoadingScreen,
    ReadMapDescription, LoadMapBuildings, ReleaseLevelBodies, LoadMap, BuildLevel, StartMission,
    SetupMissionWorld, AimMenuCamera, TakeLoadingPicture, LoadOpeningVoice,
    [](VEK_Sound* s, const float at[3]) {
        const float still[3] = {0.0f, 0.0f, 0.0f};
        VEK_PlaySoundAt(s, at, still);
    },
    MenuPerspective, LoadingOrtho, [] { glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0); },
};

void ApplyFreeFlightWeather(int32_t w)
{
    gCloudiness = 0.0f;
    gRainAmount = 0.0f;
    // Values 1, 3 and 5 give cloudiness 0.5 and values 2, 4 and 6 give 1.0; 3 and 5 add rain 0.3,
    // and 4 and 6 add rain 0.8. Any other value, 0 included, leaves both at zero.
    if (w == 1 || w == 3 || w == 5)
        gCloudiness = 0.5f;
    else if (w == 2 || w == 4 || w == 6)
        gCloudiness = 1.0f;
    if (w == 3 || w == 5)
        gRainAmount = 0.3f;
    else if (w == 4 || w == 6)
        gRainAmount = 0.8f;
}

void StartLevel(int32_t result)
{
    const FlightStartCalls& c = gFlightStartCalls;
    // The flight music flag and the menu tune are both off for the whole load; the flag is set
    // again near the end.
    gFlightMusicOn = 0;
    StopMenuMusic();
    gMenuMusicPlaying = 0;
    c.loadingProjection();
    gLoadingProgress = 0.0;
    gLoadingBarFill = 0.0;
    c.startLoadingScreen();
    Status("loading map data");
    // The first start reads the description, the buildings and the map and then sets
    // gMapDataLoaded; later starts only rebuild the level, with a smaller progress total.
    if (!gMapDataLoaded) {
        gLoadingProgressTotal = 39.0;
        Progress();
        c.readMapDescription();
        LogText("map data loaded");
        Status("loading map textures");
        LogText("tab");
        Progress();
        c.loadMapBuildings();
        LogText("free:");
        Progress();
        c.releaseLevelBodies();
        LogText("free level done");
        c.refreshLoadingScreen();
        Progress();
        c.loadMap(gCurrentLevel);
        LogText("generated");
        Progress();
        c.startMission();
        LogText("reset level");
        gMapDataLoaded = 1;
    } else {
        gLoadingProgressTotal = 9.0;
        Progress();
        c.buildLevel(gCurrentLevel);
        LogText("generated");
        Progress();
        c.startMission();
        LogText("reset level");
    }
    InstallFlightControls();
    // The hand-over: the last loading picture fades out over the first
    // flight frames; once faded, action 7 updates the terrain fires once.
    c.refreshLoadingScreen();
    // The picture is taken after the final refresh, so the fade starts from that loading frame.
    c.takeLoadingPicture();
    StartScreenFadeBack(gScreenTexture8, 7);

    PlayWorldLoopsSilent();
    // The engine sound state is reset to 0 so the new flight's engine sound starts from its first
    // state.
    gEngineSoundState = 0;
    Progress();
    // A mission alone gets the world setup, the intro camera with its timer at 1500, the menu
    // camera aim and the opening voice for monitor text index plus one.
    if (result == PREFLIGHT_MISSION) {
        c.setupMissionWorld();
        c.refreshLoadingScreen();
        gIntroCamera = 1;
        gIntroCameraTimer = 1500.0f;
        c.aimMenuCamera();
        // The opening voice is the monitor text's.
        c.loadOpeningVoice(MissionVoicePath(gMission.monitorTextIndex + 1).c_str());
    }
    gFlightMusicOn = 1;
    PickRandomMusicTrack();
    PlayMusicTrack();
    LogText("go to game");
    // The next flight's load says its files' faults again.
    LogNewLoad();
    c.stopLoadingScreen();
    ClearMapLoadedFlag();
    // Free flight applies the chosen weather and copies the two time-of-day values into
    // gStartPoint after the loading screen has stopped.
    if (result == PREFLIGHT_FREE_FLIGHT) {
        ApplyFreeFlightWeather(gFreeFlightWeather);
        gStartPoint[0] = (double)gChosenTimeOfDay[0];
        gStartPoint[1] = (double)gChosenTimeOfDay[1];
    }
    // Cleared only for a mission; a free flight leaves the flag as it was.
    if (result == PREFLIGHT_MISSION)
        gIntroVoiceStarted = 0;
}

bool RunFlightStart()
{
    const FlightStartCalls& c = gFlightStartCalls;
    // The menu has played its hit sound and cleared the automatic start.
    c.bindWindow();
    // The window framebuffer is bound before the preflight room, and the menu projection is
    // restored after it whatever the result.
    const int32_t result = c.runPreflight();
    c.menuProjection();
    // Any other result returns false with nothing loaded.
    if (result != PREFLIGHT_MISSION && result != PREFLIGHT_FREE_FLIGHT)
        return false;
    // Free flight clears the mission world first, and gLastFlightWasMission records which of the
    // two was chosen.
    if (result == PREFLIGHT_FREE_FLIGHT)
        c.clearMissionWorld();
    SelectMenuFont(1);
    gLastFlightWasMission = result == PREFLIGHT_MISSION ? 1 : 0;
    StartLevel(result);
    return true;
}

void StartFlight()
{
    // The loaders are called directly, not through gFlightStartCalls, with no loading screen and
    // no progress steps.
    LoadMapBuildings();
    ReadMapDescription();
    LoadMap(gCurrentLevel);
    StartMission();
    // What start-up and the room otherwise leave in place: the level's flare
    // groups exist only now, and the world casts the shadows again.
    ApplyFlareGroupPresets(gLightDistFlareTexture);
    RestoreWorldShadows();
    InstallFlightControls();
    PlayWorldLoopsSilent();
    LogText("flight started");
    LogNewLoad();
}
