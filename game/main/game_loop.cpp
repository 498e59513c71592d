/*
 * Runs one whole frame per RunGameFrame call: the frame timer and the game clock, then the camera
 * and game keys through gGameLoopSeams unless the intro camera flies, the game's own step, the
 * camera and its frustum, the terrain sector tracking, the slow-clock world updates, the day
 * lighting and wind, the drawing and the swap. The globals defined here carry state from one frame
 * to the next: the pause bookkeeping, the last camera sector and angle sum, the water grid's last
 * camera position and the two slow clocks. ResetGameLoop sets them back, and a static object calls
 * it at static initialization.
 */
#include "game_loop.h"

#include <GL/glew.h>

#include <cmath>

#include "birds.h"
#include "camera_state.h"
#include "clouds.h"
#include "day_lighting.h"
#include "fog_banks.h"
#include "fast_math.h"
#include "frame_renderer.h"
#include "text_tables.h"
#include "game_hooks.h"
#include "frame_timer.h"
#include "game_clock.h"
#include "input_manager.h"
#include "placed_buildings.h"
#include "profiler.h"
#include "rain.h"
#include "render_state.h"
#include "settings.h"
#include "shader_bank.h"
#include "sky_dome.h"
#include "sound_list.h"
#include "terrain_grid.h"
#include "trees.h"
#include "vegetation.h"
#include "vek_glutil.h"
#include "vek_keys.h"
#include "vek_sound.h"
#include "vek_utils.h"
#include "vek_window.h"
#include "water_surface.h"
#include "weather_state.h"
#include "wind.h"

uint32_t gPausedTotalMs = 0;
uint32_t gPauseStartMs = 0;
uint8_t gEndKeyLatch = 0;
float gSlowClockTrees = 0.666f;
float gSlowClockCulling = 0.1222f;
int32_t gCameraSectorX = 0, gCameraSectorZ = 0;
float gCameraAngleSum = 0.0f;
int32_t gSectorRebuildStep = 0;
int32_t gForceSectorRebuild = 0;
float gWaterGridCameraX = 0.0f, gWaterGridCameraZ = 0.0f;
float gDaylightLevel = 1.3f;
float gSecondLightPosition[4] = {2400.0f, 2100.0f, 200.0f, 1.0f};
float gFlightWarningTimer = 0.0f;
float gNoticeTimer = 0.0f;
GameLoopSeams gGameLoopSeams = {};

namespace {

// Its single instance calls ResetGameLoop during static initialization, so the FPS rings hold 30
// before the first frame runs.
struct RingInit {
    RingInit() { ResetGameLoop(); }
} sRingInit;

// A null seam counts as no intro, so the keys run.
bool IntroCameraRunning()
{
    return gGameLoopSeams.introCameraRunning && gGameLoopSeams.introCameraRunning();
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Positions of the world's sound loops, the listener and their volumes.
void StepWorldSounds()
{
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    const float camera[3] = {gCamera.x, gCamera.y, gCamera.z};
    const float ambient[3] = {gCamera.x, GetTerrainHeight(gCamera.x, gCamera.z), gCamera.z};
    const float waves[3] = {gCamera.x, 0.0f, gCamera.z};
    VEK_SetSoundPositionVelocity(&gSoundEffects[0], ambient, zero);
    VEK_SetSoundPositionVelocity(&gSoundEffects[1], waves, zero);
    VEK_SetSoundPositionVelocity(&gSoundEffects[4], camera, zero);
    VEK_UpdateListener(camera);
    // Loop 4 follows the camera at a volume scaled by gRainAmount; any nonzero gMapWeatherMode
    // mutes it.
    VEK_SetSoundVolume(&gSoundEffects[4], gMapWeatherMode != 0 ? 0.0f : gSoundVolume * gRainAmount);
    VEK_SetSoundVolume(&gSoundEffects[1], 1.0f);
    const float clearance = gCamera.y - GetGroundHeight(gCamera.x, gCamera.z);
    // Loop 0 fades with height above the ground: at 450 units of clearance (500 - 450) * 0.01 =
    // 0.5; at 500 or more it is 0; below 400 it is capped at 1 - gDarkness.
    VEK_SetSoundVolume(&gSoundEffects[0], Clamp((500.0f - clearance) * 0.01f, 0.0f, 1.0f - gDarkness) * gSoundVolume);
}

// Lowers a positive timer by the frame factor and stops at zero; a timer already at or below zero
// is left as it is.
void CountDown(float* timer)
{
    if (*timer > 0.0f) {
        *timer -= gFrameFactor;
        if (*timer < 0.0f)
            *timer = 0.0f;
    }
}

}  // namespace

// Leaves gForceSectorRebuild, gNoticeTimer and the lighting values as they are.
void ResetGameLoop()
{
    for (float& f : gFpsRing)
        f = 30.0f;
    for (float& f : gFpsHistory)
        f = 30.0f;
    gFpsAverage = 60.0f;
    gFpsHistoryClock = 0.0f;
    gPaused = 0;
    gPausedTotalMs = 0;
    gPauseStartMs = 0;
    gEndKeyLatch = 0;
    gSlowClockTrees = 0.666f;
    gSlowClockCulling = 0.1222f;
    gCameraSectorX = gCameraSectorZ = 0;
    gCameraAngleSum = 0.0f;
    gSectorRebuildStep = 0;
    gWaterGridCameraX = gWaterGridCameraZ = 0.0f;
    gFlightWarningTimer = 0.0f;
}

// gGameTimeMs is the tick minus all paused time and stands still while paused. The latch lets a
// held End key toggle only once: a press at 1000 pauses, a release, then a press at 4000 resumes
// and adds 3000 to gPausedTotalMs.
void StepGameClock(uint32_t nowMs, bool endKeyDown)
{
    gFrameTickMs = nowMs;
    if (!gPaused)
        gGameTimeMs = gFrameTickMs - gPausedTotalMs;
    if (endKeyDown) {
        if (!gEndKeyLatch) {
            gEndKeyLatch = 1;
            gPaused = gPaused ? 0 : 1;
            if (gPaused)
                gPauseStartMs = gFrameTickMs;
            else
                gPausedTotalMs += gFrameTickMs - gPauseStartMs;
        }
    } else {
        gEndKeyLatch = 0;
    }
}

void StepDayLighting()
{
    const double a = gStartPoint[0];
    // The distance either side of the thresholds is raised to the fifth power as p. At a =
    // 180.6168, x is 0 and p is 0, which gives daylight 0.8 and darkness 0.
    const double x = a > (double)181.3568f ? a - (double)181.0168f : (double)180.6168f - a;
    const float p = (float)(x * x * x * x * x);
    const float k = 1.0f - 0.1f * gCloudiness;
    gSpecularColor[0] = ClampFloat(1.0f + 0.175f * p, 0.0f, 1.5f) * k;
    gSpecularColor[1] = ClampFloat(1.0f + 0.1f * p, 0.0f, 1.25f) * k;
    gSpecularColor[2] = ClampFloat(0.9f + 0.0084f * p, 0.0f, 1.0f) * k;
    // At a = 183.0168, x = 2 and p = 32, so daylight 0.8 - 1.28 floors at 0, and darkness 0.8
    // clamps to 0.78.
    gDaylightLevel = 0.8f - 0.04f * p;
    if (gDaylightLevel < 0.0f)
        gDaylightLevel = 0.0f;
    gDarkness = ClampFloat(0.8f - gDaylightLevel, 0.0f, 0.78f);
    UpdateSkyShade();
    const double pi = 3.14159265358979323846;
    gLightPosition[0] = (float)(80000.0 * std::cos(a + pi));
    gLightPosition[1] = (float)(80000.0 * std::sin(a + pi) + 28000.0);
    gLightPosition[2] = (float)(27174.0 * std::sin(a + pi));
    gLightPosition[3] = 1.0f;
    // gStartPoint[1] is rewritten on every call as the second light's angle, 3 past the first.
    gStartPoint[1] = a + 3.0;
    const double b = gStartPoint[1];
    gSecondLightPosition[0] = (float)(72000.0 * std::cos(b + pi));
    gSecondLightPosition[1] = (float)(72000.0 * std::sin(b + pi) + 28000.0);
    gSecondLightPosition[2] = (float)(24960.0 * std::sin(b + pi));
    gSecondLightPosition[3] = 1.0f;
    // Only the first light goes to GL here; the second position is only stored.
    glLightfv(GL_LIGHT0, GL_POSITION, gLightPosition);
    gShadowPower = ClampFloat(std::fabs(0.5f * (180.6f - (float)a)), 0.5f, 1.0f) + 0.8f * gCloudiness;
}

void TrackTerrainSector(bool rebuild)
{
    // When a cell size is not positive, the sector keeps its last value.
    int32_t sx = gCameraSectorX, sz = gCameraSectorZ;
    if (gTerrain.cellSizeX > 0.0f && gTerrain.cellSizeZ > 0.0f) {
        const float fx = gCamera.x / gTerrain.cellSizeX, fz = gCamera.z / gTerrain.cellSizeZ;
        // A camera far outside any grid keeps its sector rather than overflow.
        if (std::fabs(fx) < 2.0e9f && std::fabs(fz) < 2.0e9f) {
            sx = (int32_t)fx;
            sz = (int32_t)fz;
        }
    }
    // Entering another sector, or turning the summed heading, pitch and roll more than 10 away
    // from the sum at the last rebuild, forces a rebuild.
    if (sx != gCameraSectorX || sz != gCameraSectorZ)
        rebuild = true;
    const float angles = gCamera.heading + gCamera.pitch + gCamera.roll;
    if (angles > gCameraAngleSum + 10.0f || angles < gCameraAngleSum - 10.0f)
        rebuild = true;
    gCameraSectorX = sx;
    gCameraSectorZ = sz;
    ProfileSection("update2: ");
    // The rebuild takes two frames. This frame refreshes the terrain visibility and leaves step 1.
    // The next frame without a rebuild rebuilds the tree buffer and clears the step. A rebuild in
    // back-to-back frames postpones the tree buffer.
    if (rebuild) {
        gSectorRebuildStep = 2;
        UpdateTerrainVisibility(gCamera.x, gCamera.z, gCamera.heading);
        gCameraAngleSum = angles;
        gSectorRebuildStep = 1;
    } else if (gSectorRebuildStep == 1) {
        RebuildTreeVbo();
        gCameraAngleSum = angles;
        gSectorRebuildStep = 0;
    }
}

void StepSlowClocks()
{
    // With gFrameFactor at 1 each clock gains 1/60, so the 0.2 threshold is passed every 12
    // frames.
    gSlowClockTrees += 0.0166667f * gFrameFactor;
    gSlowClockCulling += 0.0166667f * gFrameFactor;
}

void RunPeriodicWorldUpdates()
{
    ProfileSection("update3: ");
    // Only one 0.2 is taken off per frame, so the remainder carries over, and a clock that fell
    // behind catches up one step each frame.
    if (gSlowClockTrees > 0.2f) {
        UpdateTrees();
        EmitBuildingSmoke(gCamera.x, gCamera.z, gFrameFactor);
        gSlowClockTrees -= 0.2f;
    }
    ProfileSection("update4: ");
    if (gSlowClockCulling > 0.2f) {
        if (gGraphicsLevel > 0)
            UpdateGrass();
        // Clouds and fog puffs are culled only while the game is running; rain is culled even
        // while paused.
        if (!gPaused) {
            CullAndSortClouds();
            CullFogPuffs();
        }
        if (gRainAmount > 0.0f)
            CullRainDrops();
        gSlowClockCulling -= 0.2f;
    }
    ProfileSection("update5: ");
    if (!gPaused) {
        AdvanceGlassShaderTimer();
        UpdateBirds();
    }
    BuildCloudBuffers();
    UpdateFogPuffs();
    if (gRainAmount > 0.0f) {
        MoveRainDrops();
        BuildRainBuffers();
    }
}

void RunGameFrame()
{
    // 1-5: timer, profiler, game clock, pause key, frame factor.
    const float fps = VEK_StepFrameTimer();
    BeginProfilerFrame();
    ProfileSection("start: ");
    // The clock seam, when set, takes the place of VEK_GetTimeMs; the second argument is the End
    // key's state.
    StepGameClock(gGameLoopSeams.clockMs ? gGameLoopSeams.clockMs() : VEK_GetTimeMs(), VEK_IsKeyDown(0x23) != 0);
    StepFrameRate(fps);

    // 6-8: camera keys, the water grid, game keys.
    bool rebuild = false;
    if (!IntroCameraRunning() && gGameLoopSeams.cameraKeys)
        rebuild = gGameLoopSeams.cameraKeys();
    // Forces a rebuild in as many frames as the counter holds.
    if (gForceSectorRebuild > 0) {
        --gForceSectorRebuild;
        rebuild = true;
    }
    // The water grid scrolls by the camera's movement since the previous frame; after a reset, the
    // first movement is measured from 0, 0.
    ScrollWaterGrid(gCamera.x - gWaterGridCameraX, gCamera.z - gWaterGridCameraZ);
    gWaterGridCameraX = gCamera.x;
    gWaterGridCameraZ = gCamera.z;
    UpdateWaterSurface();
    // The game keys run after the water but before PollInput and the game's step.
    if (!IntroCameraRunning() && gGameLoopSeams.gameKeys)
        gGameLoopSeams.gameKeys();

    // 9-10: input and the game's own step.
    PollInput();
    if (gGameLoopSeams.updateGameFrame)
        gGameLoopSeams.updateGameFrame();
    if (gGameLoopSeams.keepWalkerClear)
        gGameLoopSeams.keepWalkerClear();

    // 11: the camera and this frame's frustum.
    ProfileSection("update1: ");
    if (!gPaused)
        AnimateBuildingModels();
    // The camera seam builds the view on an identity model-view, and the frustum is taken from
    // that matrix. The matrix is then reset so that later steps start from identity.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CallFrameSeam(gApplyCameraViewSeam);
    VEK_ExtractFrustum(&gFrustum);
    glLoadIdentity();

    // 12-13: slow clocks and the terrain sectors.
    StepSlowClocks();
    TrackTerrainSector(rebuild);

    RunPeriodicWorldUpdates();

    // 17-19: day-time lighting, wind, the frame.
    ProfileSection("updates: ");
    StepDayLighting();
    // A missing seam or a value of -1 or less uses 1.0, and either way the value is scaled by 0.8:
    // a mission wind of 5 gives 4.0.
    const float wind = gGameLoopSeams.missionWind ? gGameLoopSeams.missionWind() : -1.0f;
    UpdateWind(0.8f * (wind > -1.0f ? wind : 1.0f));
    RenderFrame();

    // 20-24: warnings, sounds, timers, tree sway.
    if (gGameLoopSeams.flightWarnings)
        gGameLoopSeams.flightWarnings();
    CountDown(&gFlightWarningTimer);
    StepWorldSounds();
    CountDown(&gHudMessageRepeatTimer);
    CountDown(&gNoticeTimer);
    // Tree sway stands still while paused.
    if (!gPaused)
        gTreeSwayTime += 0.5f * gFrameFactor;

    VEK_SwapGLBuffers();
}
