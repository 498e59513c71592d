/*
 * Turns the mission's timers into screen output: the hold bar, the debug clock rows and the
 * time-left line. Each reads gMission and the current part from CurrentMissionPart and measures
 * against gGameTimeMs through Left, so the start stamps set elsewhere (missionStartMs,
 * partStartMs, holdStartMs, gBucketStartMs) decide what is shown. PointTimeFraction chooses
 * between a hold and a water release, and DrawPointTimeProgress draws its result. MissionClockRows
 * feeds DrawMissionClocks, and MissionTimeLeft with MissionTimeLeftText feeds DrawMissionTimeLeft.
 */
#include "mission_clocks.h"

#include <cstdio>

#include "active_vehicle.h"
#include "bucket_rope.h"
#include "bitmap_font.h"
#include "draw_ops.h"
#include "game_texts.h"
#include "game_clock.h"
#include "key_latches.h"
#include "mission_block.h"
#include "mission_run.h"
#include "player_state.h"
#include "screen_size.h"
#include "start_textures.h"
#include "asset_lists.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "text_tables.h"
#include "vek_utils.h"

namespace {

// Time left of a span of total ms started at start, 0 once it has run out.
uint32_t Left(uint32_t total, uint32_t start)
{
    // Unsigned subtraction keeps the elapsed time right across a wrap of gGameTimeMs. Once gone
    // reaches total the result stays 0 rather than wrapping: total 5000 with gone 6000 gives 0.
    const uint32_t gone = gGameTimeMs - start;
    return gone < total ? total - gone : 0u;
}

// No bar shows in three cases: no hold runs, or a helicopter with a hooked slot has its rope more
// than 2 shorter than gRopeLength, or the player is outside every vehicle while the part's goals
// are on a vehicle or there is no player body. Example: pointTimeMs 5000 with 2000 ms since
// holdStartMs gives 3000 / 5000 = 0.6.
bool HoldFraction(const MissionPart& part, float* f)
{
    const uint32_t T = part.pointTimeMs;
    if (!gMission.holding)
        return false;
    if (const VehicleInstance* heli = ControlledHeliInstance()) {
        if (heli->hookedSlot >= 0 && heli->ropeLength < gRopeLength - 2.0f)
            return false;
    } else if (!ControlledCarInstance() && !ControlledShipInstance()) {
        if (part.actorGoal != 0 || !gPlayerBody)
            return false;
    }
    *f = (float)Left(T, gMission.holdStartMs) / (float)T;
    return true;
}

// The release shows only for a part of type 6, flown in the controlled helicopter while its rope
// is joined and gBucketReleasing is set. The milliseconds left are cut to a whole number before
// dividing by liftTime; once the time is past, the share stays 0.
bool ReleaseFraction(const MissionPart& part, float* f)
{
    const VehicleInstance* heli = ControlledHeliInstance();
    if (!heli || !gRopeJoint || !gBucketReleasing || part.type != 6)
        return false;
    // A definition without "#lifting" has no release to show.
    const float D = heli->defValues ? heli->defValues->liftTime : 0.0f;
    if (!(D > 0.0f))
        return false;
    const float left = D - (float)(uint32_t)(gGameTimeMs - gBucketStartMs);
    *f = left > 0.0f ? (float)(int32_t)left / D : 0.0f;
    return true;
}

}  // namespace

bool PointTimeFraction(float* fraction)
{
    if (!gMission.active || gMission.failed)
        return false;
    const MissionPart* part = CurrentMissionPart();
    if (!part)
        return false;
    // A part with a point time can only show the hold; any other part can only show a release.
    return part->pointTimeMs != 0 ? HoldFraction(*part, fraction) : ReleaseFraction(*part, fraction);
}

void DrawPointTimeProgress()
{
    float f = 0.0f;
    if (!PointTimeFraction(&f))
        return;
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    const float a = 0.2f * H, b = 0.025f * H;
    DrawOpPush();
    DrawOpTranslate(0.5f * W, 0.61f * H, 0.0f);
    DrawOpQuad2D(StartTextureByPath("gfx/meters/waittime.png"), 0.0f, 1.0f, 0.0f, 1.0f, -a, a, b, -b);
    // The gradient starts at -0.95a and grows by 1.89a x (1 - f), so it is empty at the start and
    // nearly fills the frame at the end. Its texture coordinate 1 - f picks the colour. Example: f
    // 0.25 gives a length of about 1.42a.
    DrawOpQuad2D(StartTextureByPath("gfx/gradient.png"), 0.5f, 0.5f, 1.0f - f, 1.0f - f, -0.95f * a,
                 -0.95f * a + 1.89f * a * (1.0f - f), 0.63f * b, -0.62f * b);
    DrawOpPop();
}

std::string MissionClockText(char tag, uint32_t ms)
{
    uint32_t h = 0, m = 0, s = 0;
    VEK_SplitMsToHms(ms, &h, &m, &s);
    char text[48];
    std::snprintf(text, sizeof text, "%c %02u:%02u.%02u", tag, h, m, s);
    return text;
}

std::vector<std::string> MissionClockRows()
{
    std::vector<std::string> rows;
    if (!gMission.active)
        return rows;
    // Without a mission limit the clock counts up from missionStartMs; with one it counts down and
    // stops at 0.
    if (gMission.missionTimeMs == 0)
        rows.push_back(MissionClockText('G', gGameTimeMs - gMission.missionStartMs));
    else
        rows.push_back(MissionClockText('M', Left(gMission.missionTimeMs, gMission.missionStartMs)));
    const MissionPart* part = CurrentMissionPart();
    if (!part)
        return rows;
    if (part->timeLimitMs != 0)
        rows.push_back(MissionClockText('T', Left(part->timeLimitMs, gMission.partStartMs)));
    if (part->pointTimeMs != 0 && gMission.holding)
        rows.push_back(MissionClockText('P', Left(part->pointTimeMs, gMission.holdStartMs)));
    return rows;
}

void DrawMissionClocks()
{
    if (!gMission.active || !gShowDebugInfo)
        return;
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    DrawOpColour(0.3f, 0.8f, 0.95f, 0.5f);
    const float rowY[3] = {0.95f, 0.925f, 0.9f};
    const std::vector<std::string> rows = MissionClockRows();
    // MissionClockRows gives at most three rows (mission, part, hold), one for each rowY entry.
    for (size_t i = 0; i < rows.size() && i < 3; ++i)
        DrawOpText(rows[i].c_str(), (int32_t)(0.7f * W), (int32_t)(rowY[i] * H), 0.3f, false);
    DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
}

bool MissionTimeLeft(uint32_t* ms)
{
    if (!gMission.active || gMission.failed)
        return false;
    const MissionPart* part = CurrentMissionPart();
    bool any = false;
    uint32_t least = 0;
    auto take = [&](uint32_t left) {
        least = any ? (left < least ? left : least) : left;
        any = true;
    };
    // A part whose start is still pending has its whole time ahead.
    if (part && part->timeLimitMs != 0)
        take(gMission.partStartPending ? part->timeLimitMs : Left(part->timeLimitMs, gMission.partStartMs));
    if (gMission.missionTimeMs != 0)
        take(gMission.partStartPending && gMission.currentPart <= 1 ? gMission.missionTimeMs
                                                                     : Left(gMission.missionTimeMs, gMission.missionStartMs));
    if (any)
        *ms = least;
    return any;
}

std::string MissionTimeLeftText(uint32_t ms)
{
    // Rounds up to whole seconds: 245001 ms gives 246 s, shown as 4:06, while 245000 ms gives
    // 4:05.
    const uint32_t seconds = ms / 1000u + (ms % 1000u != 0 ? 1u : 0u);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%u:%02u", seconds / 60u, seconds % 60u);
    std::string line = GameText(GAME_TEXT_TIME_LEFT);
    // Trailing line breaks from the text table would otherwise end up in the drawn line.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    // Content older than this line still shows the time.
    if (line.find("%s") == std::string::npos)
        line = "Time left %s";
    return FormatGameText(line.c_str(), {clock});
}

void DrawMissionTimeLeft()
{
    uint32_t ms = 0;
    if (!MissionTimeLeft(&ms))
        return;
    const std::string text = MissionTimeLeftText(ms);
    const float W = (float)gScreenWidth, H = (float)gScreenHeight;
    const float scale = 0.38f;
    // The width is measured at size 1 and scaled, so x centres the text; while gDrawRecording is
    // set the width is taken as 0 and x is the screen centre.
    const float width = gDrawRecording ? 0.0f : (float)MeasureTextWidth(text.c_str(), 1);
    const int32_t x = (int32_t)(0.5f * W - 0.5f * scale * width), y = (int32_t)(0.85f * H);
    // A shadow keeps it readable over a white cloud.
    DrawOpColour(0.0f, 0.0f, 0.0f, 0.6f);
    DrawOpText(text.c_str(), x + 2, y - 2, scale, false);
    // Under 30000 ms the text turns red; the colour is reset to white afterwards so that later
    // draws are not tinted.
    if (ms < 30000u)
        DrawOpColour(1.0f, 0.35f, 0.25f, 1.0f);
    else
        DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
    DrawOpText(text.c_str(), x, y, scale, false);
    DrawOpColour(1.0f, 1.0f, 1.0f, 1.0f);
}
