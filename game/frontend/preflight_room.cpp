// The pre-flight room's state, input and loop.
#include "preflight_room.h"

#include "active_vehicle.h"
#include "asset_lists.h"
#include "building_models.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "frame_rate.h"
#include "frame_timer.h"
#include "game_hooks.h"
#include "input_manager.h"
#include "key_latches.h"
#include "level_loader.h"
#include "loading_screen.h"
#include "mission_block.h"
#include "mission_load.h"
#include "player_on_foot.h"
#include "profile.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "settings.h"
#include "shadow_cascade_config.h"
#include "vek_keys.h"
#include "vek_model.h"
#include "vek_shadow_cascades.h"
#include "vek_utils.h"
#include "vek_window.h"
#include "wind.h"
#include "world_events.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>

// Runs the pre-flight room. RunPreflightScreen calls EnterPreflightScreen once, then each frame
// turns the mouse delta into yaw and pitch, draws and swaps, and only after that reads Esc, Enter
// and the mouse into StepPreflightInput. That step acts on the lookedAt flags in gPreflightSpots,
// the array passed to DrawPreflightFrame every frame. It either queues the weather and statistics
// pages, which RunQueuedPreflightPages runs right after it, or returns a result that
// LeavePreflight turns into the set-up for what follows. Pages are reached only through the
// nullable gPreflightPageSeams, and the Esc and Enter latches are globals shared with other
// screens.
const PreflightSpotDef kPreflightSpots[SPOT_COUNT] = {
    {{-15.37f, 0.83f, 9.12f}, 30, 4},   // monitor
    {{-12.3f, 1.64f, 9.38f}, 57, 6},    // television
    {{-15.6f, 0.85f, 8.69f}, 45, 5},    // tablet
    {{-14.46f, 1.11f, 4.56f}, 48, 10},  // free flight
    {{-12.13f, 1.67f, 6.74f}, 49, 8},   // statistics
};

uint8_t gPreflightEscLatch;
int32_t gFreeFlightWeather;
// The level's default day time until the room or its weather page picks one: a free
// flight started without the room would otherwise fly at angle 0 (a clock of 680 hours).
float gChosenTimeOfDay[2] = {179.6f, 182.6f};
float gWeatherIconPhase;
float gPreflightGlowPhase;
PreflightPageSeams gPreflightPageSeams;
PreflightCamera gPreflightCamera;
PreflightSpotView gPreflightSpots[SPOT_COUNT];

namespace {

const float kDegrees = 0.017453292f;

}  // namespace

void ClearProgressCounters() { gFreeFlightLook = 0.0f; }

// Puts back the world's caster callback and quality level, replacing the room's cascade set-up;
// both ways out of LeavePreflight call it.
void RestoreWorldShadows()
{
    VEK_SetShadowCasterCallback(gWorldShadowCastersHook);
    ApplyShadowQuality(gShadowLevel);
}

// The fixed standpoint every entry starts from; only yaw and pitch change afterwards, so the
// position stays where this sets it.
void ResetPreflightCamera(PreflightCamera* c)
{
    c->position[0] = -16.2f;
    c->position[1] = 1.1f;
    c->position[2] = 9.4f;
    c->yaw = 46.7f;
    c->pitch = 26.1f;
}

// Yaw wraps by a single 360 step, so a frame's dx must stay under 6000 pixels to land in 0..360.
// For example, yaw 359 with dx 50 gives 362, which wraps to 2.
void StepPreflightLook(PreflightCamera* c, int32_t dx, int32_t dy)
{
    c->yaw += 0.06f * (float)dx;
    c->pitch += 0.06f * (float)dy;
    if (c->yaw > 360.0f)
        c->yaw -= 360.0f;
    else if (c->yaw < 0.0f)
        c->yaw += 360.0f;
    if (c->pitch > 70.0f)
        c->pitch = 70.0f;
    if (c->pitch < -70.0f)
        c->pitch = -70.0f;
}

// Builds a column-major matrix, as GL expects. Each row of Rx x Ry is written into a column, and
// the translation column is minus that row dotted with the position. With yaw and pitch 0 the
// rotation is the identity and the last column is simply -position.
VEK_Matrix PreflightViewMatrix(const PreflightCamera& c)
{
    // glRotate(pitch, 1,0,0) then glRotate(yaw, 0,1,0) then glTranslate(-p):
    // M = Rx(pitch) x Ry(yaw) x T(-p).
    const float cp = std::cos(c.pitch * kDegrees), sp = std::sin(c.pitch * kDegrees);
    const float cy = std::cos(c.yaw * kDegrees), sy = std::sin(c.yaw * kDegrees);
    // Rows of Rx x Ry.
    const float r[3][3] = {{cy, 0.0f, sy}, {sp * sy, cp, -sp * cy}, {-cp * sy, sp, cp * cy}};
    VEK_Matrix m = VEK_SetMatrixIdentity();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            m.m[col * 4 + row] = r[row][col];
        m.m[12 + row] = -(r[row][0] * c.position[0] + r[row][1] * c.position[1] + r[row][2] * c.position[2]);
    }
    return m;
}

// Rotates by -pitch about z rather than x. The position goes into the translation slots as is, not
// negated as in PreflightViewMatrix, and the result is then turned half a circle about y.
VEK_Matrix PreflightCascadeViewMatrix(const PreflightCamera& c)
{
    const VEK_Matrix pitch = VEK_MakeRotationZ(c.pitch * -0.017453292f);
    const VEK_Matrix yaw = VEK_MakeRotationY(c.yaw * -0.017453292f);
    VEK_Matrix a = VEK_MultiplyMatrices(&pitch, &yaw);
    a.m[12] = c.position[0];
    a.m[13] = c.position[1];
    a.m[14] = c.position[2];
    a.m[15] = 1.0f;
    const VEK_Matrix turn = VEK_MakeRotationY(3.1415927f);
    return VEK_MultiplyMatrices(&turn, &a);
}

// Each entry of kAbove is the highest point total that keeps a rank, so a rank needs more points
// than the entry to move up. Rank 2 with 300 points exceeds kAbove[2]=219 and becomes 3. Rank 0
// with 1000 points still rises only to 1. A negative rank reads row 0, and rank 7 or above is
// returned unchanged.
int32_t PromotedPilotRank(int32_t rank, int32_t points)
{
    static const int32_t kAbove[7] = {49, 99, 219, 349, 499, 699, 999};
    if (rank >= 7)
        return rank;
    // Clamps negative ranks to row 0 so the table is never read below its start.
    const int32_t row = rank <= 0 ? 0 : rank;
    return points > kAbove[row] ? rank + 1 : rank;
}

bool IsSpotLookedAt(const PreflightCamera& c, const float anchor[3], int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The projected point must fall strictly inside the middle 30 percent of the view on both
    // axes.
    if (!((float)x > 0.35f * w && (float)x < 0.65f * w && (float)y > 0.35f * h && (float)y < 0.65f * h))
        return false;
    const float yaw = c.yaw * kDegrees, pitch = c.pitch * kDegrees;
    // look is one unit from the camera along the view direction; with yaw and pitch 0 it lies at
    // position minus (0,0,1), the usual -z forward of GL.
    const float look[3] = {c.position[0] - std::sin(-yaw) * std::cos(pitch), c.position[1] - std::sin(pitch),
                           c.position[2] - std::cos(-yaw) * std::cos(pitch)};
    float fromCamera = 0.0f, fromLook = 0.0f;
    for (int i = 0; i < 3; ++i) {
        fromCamera += (anchor[i] - c.position[i]) * (anchor[i] - c.position[i]);
        fromLook += (anchor[i] - look[i]) * (anchor[i] - look[i]);
    }
    // The anchor is nearer the look point than the camera exactly when its offset along the view
    // direction exceeds half a unit. This rejects anchors behind the viewer, which the projection
    // would otherwise mirror into the centre box.
    return fromCamera > fromLook;
}

// More than one spot can be flagged in the same frame; HighlightedSpot and StepPreflightInput
// settle which one counts.
void TestPreflightSpots(const PreflightCamera& c, const double modelview[16], const double projection[16],
                        const int32_t viewport[4], PreflightSpotView spots[SPOT_COUNT], int32_t sun[2])
{
    const GLint vp[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    for (int32_t i = 0; i < SPOT_COUNT; ++i) {
        const float* a = kPreflightSpots[i].anchor;
        double wx = 0, wy = 0, wz = 0;
        // gluProject gives window coordinates with y counted from the bottom; they are truncated,
        // not rounded.
        gluProject(a[0], a[1], a[2], modelview, projection, vp, &wx, &wy, &wz);
        spots[i].x = (int32_t)wx;
        spots[i].y = (int32_t)wy;
        spots[i].lookedAt = IsSpotLookedAt(c, a, spots[i].x, spots[i].y, viewport[2], viewport[3]);
    }
    double sx = 0, sy = 0, sz = 0;
    // The sun point is projected with the same matrices but is not tested for being looked at.
    gluProject(0.0, 200.0, 600.0, modelview, projection, vp, &sx, &sy, &sz);
    sun[0] = (int32_t)sx;
    sun[1] = (int32_t)sy;
}

int32_t HighlightedSpot(const PreflightSpotView spots[SPOT_COUNT])
{
    for (int32_t i = 0; i < SPOT_COUNT; ++i)
        if (spots[i].lookedAt)
            return i;
    return -1;
}

// Esc is checked first and leaves at once, ahead of any click in the same frame. The free-flight
// spot outranks every other spot. Television and statistics can both queue in one click, and the
// monitor blocks inside its data-sheet seam until that page returns.
int32_t StepPreflightInput(PreflightFlags* f, const PreflightInput& in, const PreflightSpotView spots[SPOT_COUNT])
{
    if (TakeKeyPress(in.escDown, &gPreflightEscLatch))
        return PREFLIGHT_BACK;
    // The click latch starts set: a button still held on entry does not click.
    const bool click = TakeKeyPress(in.mouseDown, &f->clickLatch);
    // Enter counts only on the frame it goes down. A mouse click also sets gEnterLatch, so Enter
    // held through a click does not fire a second time.
    const bool enter = in.enterDown && !gEnterLatch;
    int32_t result = PREFLIGHT_STAY;
    if (enter || click) {
        gEnterLatch = 1;
        if (spots[SPOT_FREE_FLIGHT].lookedAt) {
            result = PREFLIGHT_FREE_FLIGHT;
        } else {
            if (spots[SPOT_TELEVISION].lookedAt)
                f->weatherPageQueued = 1;
            if (spots[SPOT_STATISTICS].lookedAt)
                f->statsPageQueued = 1;
            // The tablet is tried only when the monitor is not looked at, or its page returns
            // false.
            if (spots[SPOT_MONITOR].lookedAt && gPreflightPageSeams.drawHeliDataSheet &&
                gPreflightPageSeams.drawHeliDataSheet(true))
                result = PREFLIGHT_MISSION;
            else if (spots[SPOT_TABLET].lookedAt)
                result = PREFLIGHT_BACK;
        }
    }
    // The Enter latch opens again only once Enter is released.
    if (!in.enterDown)
        gEnterLatch = 0;
    return result;
}

void RunQueuedPreflightPages(PreflightFlags* f)
{
    // Each queued flag is cleared even when its seam is null, so a missing page is never retried.
    if (f->weatherPageQueued) {
        if (gPreflightPageSeams.runTimeWeatherPage)
            gPreflightPageSeams.runTimeWeatherPage();
        f->weatherPageQueued = 0;
    }
    if (f->statsPageQueued) {
        if (gPreflightPageSeams.drawStatsScreen)
            gPreflightPageSeams.drawStatsScreen();
        f->statsPageQueued = 0;
    }
}

// Copies the standpoint into gCamera, clears free-flight mode, promotes the rank once per entry,
// and arms the click latch so a button still held from the menu is ignored.
void EnterPreflightState(PreflightCamera* camera, PreflightFlags* flags)
{
    ResetPreflightCamera(camera);
    gCamera.x = camera->position[0];
    gCamera.y = camera->position[1];
    gCamera.z = camera->position[2];
    gFreeFlightMode = 0;
    gPilotRank = PromotedPilotRank(gPilotRank, gCareerPoints);
    flags->clickLatch = 1;
    flags->firstFrame = 1;
    flags->weatherPageQueued = 0;
    flags->statsPageQueued = 0;
}

int32_t LeavePreflight(int32_t result)
{
    if (result == PREFLIGHT_FREE_FLIGHT) {
        // The free flight starts at the level's start point; this replaces both the default day
        // time and any pick made on the weather page.
        gChosenTimeOfDay[0] = (float)gStartPoint[0];
        gChosenTimeOfDay[1] = (float)gStartPoint[1];
        gFreeFlightMode = 1;
        ClearProgressCounters();
        gTutorialStep = 0;
        ResetEvents();
        // The mission's own events are dropped: only the global ones stay.
        gEventCount = gGlobalEventCount;
        RestoreWorldShadows();
        // Every level but 6 gets a random wind; VEK_RandomInt(0, 1000) * 0.005 gives up to 5.0,
        // and the same speed goes to the wind, the mission key and the drawn value.
        if (gCurrentLevel != 6) {
            const float speed = (float)VEK_RandomInt(0, 1000) * 0.005f;
            gWind.strength = speed;
            gMission.windKey = speed;
            gMission.windDrawn = speed;
        }
        if (gAddonPresent && gCurrentLevel == 6)
            gAircraftMode = 1;
    } else {
        // A back result leaves gFreeFlightMode at the 0 that EnterPreflightState set.
        if (result == PREFLIGHT_MISSION)
            gFreeFlightMode = 0;
        RestoreWorldShadows();
    }
    // Frees the room's model textures on every way out; DrawMapMeshes loads them again on the next
    // entry.
    FreeMapMeshes();
    return result;
}

namespace {

// The entry steps that draw or load: the cascades, the mission and its map,
// the room's textures and the monitor's first picture.
void EnterPreflightScreen(PreflightCamera* camera, PreflightFlags* flags)
{
    gAircraftMode = 0;
    SetPreflightShadowCascades();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    SaveStats(gProfile);
    glDisable(GL_DEPTH_TEST);
    Begin2D((float)gScreenWidth, (float)gScreenHeight);
    // The load runs in a full-screen 2D projection with depth testing off, and the 3D state is
    // restored straight after.
    LoadMissionAndMap(gMission.missionNumber);  // a mission that fails to load leaves what was there
    End2D();
    glEnable(GL_DEPTH_TEST);
    EnterPreflightState(camera, flags);
    int32_t dx = 0, dy = 0;
    // Reads and discards the mouse movement gathered before entry, so the first frame does not
    // jump the view.
    VEK_GetMouseDelta(&dx, &dy);  // the look starts from rest
    // Frees first so that a second entry loads the room textures fresh instead of on top of the
    // old ones.
    FreeMapMeshes();
    DrawMapMeshes();
    // The non-interactive pass draws one picture of the data sheet and copies it into the monitor
    // texture before the first room frame.
    if (gPreflightPageSeams.drawHeliDataSheet)
        gPreflightPageSeams.drawHeliDataSheet(false);
}

}  // namespace

int32_t RunPreflightScreen()
{
    PreflightCamera& camera = gPreflightCamera;
    PreflightFlags flags;
    EnterPreflightScreen(&camera, &flags);
    PreflightSpotView* spots = gPreflightSpots;
    // Clears the previous run's flags, so nothing counts as looked at until a frame's drawing sets
    // them.
    for (int32_t i = 0; i < SPOT_COUNT; ++i)
        spots[i] = PreflightSpotView{false, 0, 0};
    for (;;) {
        StepFrameRate(VEK_StepFrameTimer());
        PollInput();
        int32_t dx = 0, dy = 0;
        VEK_GetMouseDelta(&dx, &dy);
        StepPreflightLook(&camera, dx, dy);
        if (gPreflightPageSeams.drawTvPicture)
            gPreflightPageSeams.drawTvPicture(false, false);
        if (gDevMode)
            StepDevTuneKeys(VEK_IsKeyDown);
        // The first-frame flag is true only on the first pass of the loop; it is cleared at the
        // bottom.
        DrawPreflightFrame(camera, spots, flags.firstFrame != 0, dx, dy);
        VEK_SwapGLBuffers();

        PreflightInput in;
        in.escDown = VEK_IsKeyDown(27) != 0;
        in.enterDown = VEK_IsKeyDown(13) != 0;
        in.mouseDown = VEK_IsKeyDown(1) != 0;
        // Input is read after the swap, so a click acts on the picture the player has just seen.
        const int32_t result = StepPreflightInput(&flags, in, spots);
        if (result != PREFLIGHT_STAY)
            return LeavePreflight(result);
        // Queued pages run after the input step and block; the room resumes on the next pass.
        RunQueuedPreflightPages(&flags);
        // The icon phase advances by frame-scaled time and wraps at about 2π; it is kept across
        // runs.
        gWeatherIconPhase += 0.05f * gFrameFactor;
        if (gWeatherIconPhase > 6.2831f)
            gWeatherIconPhase -= 6.2831f;
        flags.firstFrame = 0;
    }
}
