/*
 * Runs the late, on-screen part of each frame: hints, the message history, key help, clock with
 * HUD and flight statistics, mission texts, the end of the opening camera and free flight's
 * prompts. RunScreenTextsAndGameSteps calls the step helpers in a fixed order, gated by the pause,
 * intro-camera, free-flight and editor flags. Most drawing and game logic sits behind
 * gScreenTextSeams function pointers. The pure helpers (ClockFromDayAngle, HudHistoryLineAt,
 * StepFlightStatistics, ProximityHintText) hold the arithmetic. File-scope globals carry the
 * statistics' last second and position, the intro timer and voice latch, and the restart prompt
 * timer between frames.
 */
#include "screen_texts.h"

#include "hoist_guides.h"  // gGuideShown

#include "active_vehicle.h"
#include "asset_lists.h"
#include "bitmap_font.h"
#include "camera_state.h"
#include "day_lighting.h"
#include "editor_mode.h"
#include "game_hooks.h"
#include "input_manager.h"
#include "language.h"
#include "level_loader.h"
#include "localisation.h"
#include "mission_block.h"
#include "player_state.h"
#include "profile.h"
#include "profiler.h"
#include "quad_draw.h"
#include "screen_size.h"
#include "screen_textures.h"
#include "seam_call.h"
#include "settings.h"
#include "ship_instance.h"
#include "text_tables.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_shadow_cascades.h"
#include "world_render_state.h"

#include <GL/glew.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

int32_t gLastClockSecond = 0;
float gLastFlightPosition[2];
uint8_t gShowKeyHelp = 0;
uint8_t gShowShadowMaps = 0;
float gRestartPromptTimer = 0.0f;
float gIntroCameraTimer = 0.0f;
uint8_t gIntroVoiceStarted = 0;
ScreenTextSeams gScreenTextSeams = {};

namespace {

// Null when no text source is installed; every caller checks before using the result.
const char* GameText(int32_t index)
{
    return gScreenTextSeams.gameText ? gScreenTextSeams.gameText(index) : nullptr;
}

// Truncates; for example 0.025 of 1280 gives 32.
int32_t Px(float fraction, int32_t size) { return (int32_t)(fraction * (float)size); }

// A helicopter counts as intact only while its main rotor hinge exists; ControlledThingLost treats
// a missing hinge as lost.
bool HeliIntact(const VehicleInstance* heli) { return heli && heli->mainRotorHinge; }

btRigidBody* BodyOf(VEK_PhysicObject* object) { return object ? object->body : nullptr; }

// The x Euler angle is what the mission clock receives as the heading.
float FirstEulerAngle(btRigidBody* body)
{
    btVector3 euler;
    VEK_GetBodyEuler(&euler, body);
    return (float)euler.x();
}

// Step 3: the running part's hint near its point.
void ProximityHintStep()
{
    // Runs only during a mission with a helicopter hull body and an installed hint source.
    if (!gMission.active || !gActiveHeli || !gActiveHeli->hullBody || !gScreenTextSeams.proximityHint)
        return;
    ProximityHintInput in = {};
    float point[2] = {0.0f, 0.0f};
    if (!gScreenTextSeams.proximityHint(&in, point))
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, gActiveHeli->hullBody->body);
    const float dx = m.m[12] - point[0], dz = m.m[14] - point[1];
    // The distance is on the ground plane only, with a radius of 100 compared squared; a NaN
    // distance fails and skips.
    if (!(dx * dx + dz * dz < 100.0f * 100.0f))
        return;
    const int32_t k = ProximityHintText(in);
    // Posts on every frame that the helicopter is inside the radius and a text exists.
    if (k >= 0)
        if (const char* text = GameText(k))
            PushHudMessage(text);
}

// Step 4: the message history fading and sliding in.
void MessageHistoryStep(int32_t w, int32_t h, float ff)
{
    // The first two message slots' timers serve as the whole history's slide offset and
    // visibility.
    float& offset = gHudMessages[0].timer;
    float& visibility = gHudMessages[1].timer;
    if (!(visibility > 0.0f))
        return;
    SetTextFont(gFontMini, 2);
    const int32_t lines = HudHistoryLineCount(offset);
    // Capped at HUD_MESSAGE_COUNT, so a nine-line slide never reads past the array.
    for (int32_t i = 0; i < lines && i < HUD_MESSAGE_COUNT; ++i) {
        const HudHistoryLine line = HudHistoryLineAt(i, visibility, offset, h);
        glColor4f(1, 1, 1, line.alpha);
        PrintText(Px(0.02f, w), line.y, gHudMessages[i].text, 0, 0.3f);
    }
    // The offset falls by 5 and the visibility by 0.004 per frame-factor unit, both clamped at 0;
    // a visibility of 1 fades out after 250 units.
    if (offset > 0.0f)
        offset = std::max(0.0f, offset - 5.0f * ff);
    if (visibility > 0.0f)
        visibility = std::max(0.0f, visibility - 0.004f * ff);
    glColor4f(1, 1, 1, 1);
    // Restores the script font that the rest of the frame draws with.
    SetTextFont(gFontScript, 1);
}

// An action name as keys.gam gives it, without its line end.
std::string ActionName(int32_t i)
{
    // Trailing newline and carriage-return characters are stripped.
    std::string name = gMenuTexts[i].actionName;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

// Step 5: the table of actions and their bindings.
void KeyHelpStep(int32_t w, int32_t h)
{
    SetTextFont(gFontMini, 2);
    std::string lines[INPUT_ACTION_COUNT];
    float width = 0.0f;
    for (int32_t i = 0; i < INPUT_ACTION_COUNT; ++i) {
        const char* binding = GetActionBindingName(i);
        lines[i] = ActionName(i) + " - " + (binding ? binding : "");
        // The widest line at scale 0.3 sets the backdrop's width.
        width = std::max(width, 0.3f * (float)MeasureTextWidth(lines[i].c_str(), 2));
    }
    // The backdrop's bottom is sized for 31 rows at 0.013·h each, whatever INPUT_ACTION_COUNT is.
    DrawTexturedQuad2D(StartTextureByPath("gfx/meters/keysback.png"), 0, 1, 1, 0, 0.02f * w, 0.05f * w + width,
                       0.79f * h, 0.72f * h - 0.013f * (31.0f * h));
    for (int32_t i = 0; i < INPUT_ACTION_COUNT; ++i)
        PrintText(Px(0.025f, w), (int32_t)(0.74f * h - 0.013f * (float)(i * h)), lines[i].c_str(), 0, 0.3f);
    SetTextFont(gFontScript, 1);
}

// Step 6: the clock, the HUD, the statistics and the time of day.
void ClockStep(float ff)
{
    const bool heli = HeliIntact(gActiveHeli);
    btRigidBody* car = gActiveCar && gScreenTextSeams.activeCarBody ? gScreenTextSeams.activeCarBody() : nullptr;
    btRigidBody* ship = gActiveShip ? BodyOf(gActiveShip->body) : nullptr;
    // Nothing is drawn unless a helicopter, aircraft, car, ship or walking player is in control.
    if (!(heli || gAircraftMode || gActiveCar || gActiveShip || gPlayerOnFoot))
        return;
    const DayClock c = ClockFromDayAngle(gStartPoint[0]);
    btRigidBody* headingBody = nullptr;
    float turn = 0.0f;
    // The heading body is chosen in priority order: the walking player (turned by 180), then the
    // helicopter, car and ship.
    if (gPlayerOnFoot && BodyOf(gPlayerBody)) {
        headingBody = gPlayerBody->body;
        turn = 180.0f;
    } else if (heli && gActiveHeli->hullBody) {
        headingBody = gActiveHeli->hullBody->body;
    } else if (car) {
        headingBody = car;
    } else if (ship) {
        headingBody = ship;
    }
    if (headingBody)
        Seam(gScreenTextSeams.drawMissionClock, FirstEulerAngle(headingBody) + turn, c.h, c.m, c.s);
    ProfileDetail("E clock: ");
    // The HUD and statistics are skipped in the editor, on foot and during the opening camera.
    if (!gEditorMode && !gPlayerOnFoot && !Ask(gIntroCameraOnSeam)) {
        Seam(gScreenTextSeams.drawHud, (uint8_t)(gPlayerMode != 0), c.h, c.m, c.s);
        ProfileDetail("E hud: ");
        // In aircraft mode the aircraft's body is used, otherwise the helicopter hull; statistics
        // still need gActiveHeli set.
        btRigidBody* flying = gAircraftMode && gScreenTextSeams.aircraftBody
                                  ? gScreenTextSeams.aircraftBody()
                                  : (gActiveHeli && gActiveHeli->hullBody ? gActiveHeli->hullBody->body : nullptr);
        if (gActiveHeli && flying) {
            VEK_Matrix m;
            VEK_GetBodyTransform(&m, flying);
            StepFlightStatistics(c.s, m.m[12], m.m[14]);
        }
    }
    // Lowering the day angle advances the hours that ClockFromDayAngle derives.
    gStartPoint[0] -= 1.2e-6 * ff;
    Seam(gScreenTextSeams.drawMapView, 1);
    ProfileDetail("E map: ");
}

void VehicleHintStep(float ff)
{
    // The timer falls 0.2 per frame-factor unit, clamped at 0, and the text is drawn with the
    // remaining value.
    float* timer = gScreenTextSeams.vehicleHintTimer ? gScreenTextSeams.vehicleHintTimer() : nullptr;
    if (!timer || !(*timer > 0.0f))
        return;
    const std::string text = FormatGameText(GameText(22), {GetActionBindingName(12)});
    Seam(gScreenTextSeams.drawMissionText, text.c_str(), *timer, 0);
    *timer = std::max(0.0f, *timer - 0.2f * ff);
}

// Step 10: the opening camera's caption and its end.
void OpeningCameraStep(int32_t w, int32_t h, float ff)
{
    // Sets blended 2D state for the caption; the depth test is left off.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    SetTextFont(gFontMini, 2);
    PrintText(Px(0.025f, w), Px(0.05f, h), gMenuTexts[33].longText, 0, 0.4f);
    SetTextFont(gFontScript, 1);
    // The timer falls 1.8 per frame-factor unit. Starting from 1500 it reaches 1300 after about
    // 111 units, and the voice then starts once, latched by gIntroVoiceStarted.
    gIntroCameraTimer -= 1.8f * ff;
    if (gIntroCameraTimer < 1300.0f && !gIntroVoiceStarted) {
        Seam(gScreenTextSeams.restartMissionVoice);
        gIntroVoiceStarted = 1;
    }
    Seam(gScreenTextSeams.pickAmbientSpawn);
    // Any input, or the timer going below 0, ends the camera. The current frame is copied into
    // gScreenTexture2 before endOpeningCamera runs.
    if (GetAnyPressedInput() || gIntroCameraTimer < 0.0f) {
        glBindTexture(GL_TEXTURE_2D, gScreenTexture2);  // the fade's copy of this frame
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
        gIntroCameraTimer = 0.0f;
        Seam(gScreenTextSeams.endOpeningCamera);
    }
}

// Checked in order, and the first true wins: a ragdoll while on foot, a wrecked car, then a
// helicopter without its rotor hinge.
bool ControlledThingLost()
{
    if (gPlayerOnFoot && gPlayerBody && Ask(gScreenTextSeams.playerRagdollExists))
        return true;
    if (gActiveCar && Ask(gScreenTextSeams.activeCarWrecked))
        return true;
    return gActiveHeli && !HeliIntact(gActiveHeli);
}

}  // namespace

DayClock ClockFromDayAngle(double angle)
{
    // Example: an angle of 184.5 gives 0:00:00, and about 181.36 gives 12 hours. Only values above
    // 24 wrap, and only once; values below 0 are not wrapped.
    float hours = (float)((184.5 - angle) * 24.0 / 6.2831);
    if (hours > 24.0f)
        hours -= 24.0f;
    DayClock c;
    c.h = (int32_t)hours;
    // Minutes and seconds come from the fractional hour, each truncated; 12.51 hours gives
    // 12:30:36.
    c.m = (int32_t)((hours - (float)c.h) * 60.0f);
    c.s = (int32_t)(((hours - (float)c.h) * 60.0f - (float)c.m) * 60.0f);
    return c;
}

// The ninth line is the message sliding in.
int32_t HudHistoryLineCount(float offset) { return offset > 0.0f ? 9 : 8; }

HudHistoryLine HudHistoryLineAt(int32_t i, float visibility, float offset, int32_t height)
{
    const float a = std::min(visibility, 1.0f);
    const bool sliding = offset > 0.0f;
    HudHistoryLine line;
    // Each index sits 0.02·h lower, and the whole list shifts by 0.0002·offset·h.
    float y = (0.9f - 0.02f * (float)i + 0.0002f * offset) * (float)height;
    if (i == 0) {
        // While sliding, the newest line is pinned at 0.9·h and fades in as the offset drops; an
        // offset of 50 gives half alpha.
        line.alpha = sliding ? (1.0f - 0.01f * offset) * a : a;
        if (sliding)
            y = 0.9f * (float)height;
    } else {
        // Older lines start at half alpha and lose a quarter of that per step, with the index
        // shifted by one while sliding; alpha reaches 0 at i = 4 (5 while sliding).
        line.alpha = 0.5f * a * (1.0f - 0.25f * (float)(sliding ? i - 1 : i));
    }
    line.y = (int32_t)y;
    return line;
}

void StepFlightStatistics(int32_t clockSecond, float x, float z)
{
    // Adds one flight second per change of the clock's second, not per real second.
    if (clockSecond != gLastClockSecond)
        ++gFlightTimeSeconds;
    gLastClockSecond = clockSecond;
    const float dx = x - gLastFlightPosition[0], dz = z - gLastFlightPosition[1];
    gDistanceFlown += std::sqrt(dx * dx + dz * dz) * 0.1f;
    gLastFlightPosition[0] = x;
    gLastFlightPosition[1] = z;
}

int32_t ProximityHintText(const ProximityHintInput& in)
{
    // The text index is the part's type minus one.
    const int32_t k = in.type - 1;
    // Rescue parts whose first target has people give no hint once rescued; otherwise they go on
    // to the search-point test.
    if (in.firstTargetPeople && in.type == 1) {
        if (in.rescued)
            return -1;
    } else {
        // Index 11 never gives a hint; 4, 5 and 9 win over a search point.
        if (k == 11)
            return -1;
        if (k == 4 || k == 5 || k == 9)
            return k;
    }
    // Example: type 3 with a search point gives 13, and without one gives 2; type 0 gives -1.
    if (in.searchPoint && in.type != 10)
        return 13;
    return (k < 0 || k == 11) ? -1 : k;
}

void RunScreenTextsAndGameSteps()
{
    // The screen size and frame factor are read once, so every step this frame uses the same
    // values.
    const int32_t w = gScreenWidth, h = gScreenHeight;
    const float ff = gFrameFactor;
    const bool intro = Ask(gIntroCameraOnSeam);

    // Direction indicators appear only in player mode 2, not on foot, and while the guide is
    // shown.
    if (gPlayerMode == 2 && !gPlayerOnFoot && gGuideShown)
        Seam(gScreenTextSeams.drawDirectionIndicators);
    Seam(gScreenTextSeams.drawPointTimeProgress);
    ProximityHintStep();
    MessageHistoryStep(w, h, ff);
    if (gShowKeyHelp)
        KeyHelpStep(w, h);
    if (!gPaused && !intro)
        ClockStep(ff);
    // A timed part fails when its clock runs out: the player sees it running.
    if (!gPaused && !intro && !gFreeFlightMode)
        Seam(gScreenTextSeams.drawMissionTimeLeft);
    Seam(gScreenTextSeams.updateEvents);
    VehicleHintStep(ff);
    if (!gFreeFlightMode)
        Seam(gScreenTextSeams.updateMissionOverlay);
    if (intro)
        OpeningCameraStep(w, h, ff);
    // The shadow-cascade view is drawn at a quarter of the screen height, in the editor only, with
    // shadows on and the toggle set.
    if (gEditorMode && gShadowsEnabled && gShowShadowMaps)
        VEK_DrawShadowCascadeDebugView((int32_t)(0.25f * (float)h));
    // Free flight starts on foot beside the helicopter: while the pilot walks
    // the box names the keys that take him to it and in.
    if (!gPaused && !intro && gFreeFlightMode && !gAircraftMode && gPlayerOnFoot && gPlayerBody &&
        !ControlledThingLost()) {
        const std::string text =
            FormatGameText(GameText(GAME_TEXT_WALK_TO_HELICOPTER), {GetActionBindingName(23), GetActionBindingName(11)});
        Seam(gScreenTextSeams.drawMissionText, text.c_str(), 100.0f, 0);
    }
    // The restart prompt shows whenever the controlled thing is lost in free flight; in aircraft
    // mode the aircraft must also have crashed. The timer is set to 300 on every frame it shows.
    if (!gPaused && gFreeFlightMode && ControlledThingLost() &&
        (!gAircraftMode || Ask(gScreenTextSeams.aircraftCrashed))) {
        const std::string text = FormatGameText(GameText(23), {GetActionBindingName(19), "ESCAPE"});
        Seam(gScreenTextSeams.drawMissionText, text.c_str(), 150.0f, 0);
        gRestartPromptTimer = 300.0f;
    }
}
