/*
 * Builds the world event table from event files, one key line at a time into a WorldEvent.
 * LoadGlobalEvents fills the front of the table and records how many entries it loaded.
 * LoadLevelEvents then writes the current level and mission folder after those entries, so the
 * global events survive level changes. Both loaders end by handing the table to the optional
 * fillEventList seam. ResetEvents restarts each event's timer and undoes what fired events
 * changed.
 */
#include "world_events.h"

#include "building_models.h"
#include "game_clock.h"
#include "line_tokens.h"
#include "log.h"
#include "mission_seams.h"
#include "mission_world.h"
#include "profile.h"
#include "vek_textfile.h"
#include "vek_utils.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

WorldEvent gEvents[EVENT_CAPACITY] = {};
int32_t gEventCount = 0;
// The number of leading entries that came from the global folder; level loads start writing at
// this slot.
int32_t gGlobalEventCount = 0;
// Set when any loaded entry, global or level, carries the timed-fire flag.
uint8_t gLevelHasTimedEvents = 0;

namespace {

// The file being read, for the log lines; tests hand lines in without one.
const char* sEventPath = "event file";

// Printable and cut: a damaged file must not write raw bytes into the log.
void SkipEventLine(const char* line, const char* why)
{
    LogFileFault(sEventPath, std::string("line skipped (") + why + "): " + PrintableExcerpt(line));
}

// Takes the four values after the key. atof stops at the first character that is not part of a
// number, so the commas SaveEvent writes are ignored.
void ReadVector(const LineTokens& t, float out[4])
{
    for (int32_t k = 0; k < 4; ++k)
        out[k] = (float)atof(t[1 + k]);
}

// Loads event files path(0), path(1) ... into the slots from gEventCount on
// while they exist and the table has room.
template <typename PathFn>
void LoadEventFiles(PathFn path)
{
    // Stops at the first missing number, so event0, event1, event3 loads only the first two. A
    // file that exists but does not open is passed over without taking a slot.
    for (int32_t d = 0;; ++d) {
        const std::string p = path(d);
        if (!VEK_FileExists(p.c_str()))
            break;
        if (gEventCount >= EVENT_CAPACITY) {
            LogText(("event table full, left out: " + p).c_str());
            break;
        }
        if (LoadEvent(&gEvents[gEventCount], p.c_str()))
            ++gEventCount;
    }
}

void FillEventList()
{
    if (gMissionDataSeams.fillEventList)
        gMissionDataSeams.fillEventList();
}

}  // namespace

bool ParseEventLine(WorldEvent* e, const char* line, int32_t length)
{
    if (length < 1)
        return true;  // the empty piece after the last line end
    LineTokens t(line);
    // A one-character line is refused even if it splits into a token.
    if (length < 2 || t.count < 1) {
        SkipEventLine(line, "too short");
        return false;
    }
    const char* key = t[0];
    // Vector keys need the key plus four values; every other key needs one.
    const bool vector = strcasecmp(key, "#position") == 0 || strcasecmp(key, "#target_pos") == 0;
    if (t.count < (vector ? 5 : 2)) {
        SkipEventLine(line, "values missing");
        return false;
    }
    // Both readings are taken up front and each key uses the one it needs; text that is not a
    // number reads as 0.
    const int32_t n = atoi(t[1]);
    const float f = (float)atof(t[1]);
    // Keys match regardless of case, and an unknown key leaves e unchanged.
    if (strcasecmp(key, "#flag") == 0) e->flags = n;
    else if (strcasecmp(key, "#part") == 0) e->part = n;
    else if (strcasecmp(key, "#required") == 0) e->required = (int8_t)n;
    else if (strcasecmp(key, "#position") == 0) ReadVector(t, e->position);
    else if (strcasecmp(key, "#target_pos") == 0) ReadVector(t, e->targetPosition);
    else if (strcasecmp(key, "#target_index") == 0) e->targetIndex = n;
    else if (strcasecmp(key, "#replace_index") == 0) e->replacement.objectIndex = n;
    else if (strcasecmp(key, "#replace_model_id") == 0) e->replacement.model = n;
    else if (strcasecmp(key, "#animation_model_id") == 0) {
        // It indexes the building models.
        if (n < 0 || n >= BUILDING_MODEL_COUNT) {
            SkipEventLine(line, "model outside 0..299");
            return false;
        }
        e->animationModel = n;
    } else if (strcasecmp(key, "#animation_loop") == 0) e->animationLoop = n != 0;
    else if (strcasecmp(key, "#animation_speed") == 0) e->animationSpeed = f;
    else if (strcasecmp(key, "#animation_frame_beg") == 0) e->frameBegin = f;
    else if (strcasecmp(key, "#animation_frame_end") == 0) e->frameEnd = f;
    else if (strcasecmp(key, "#time1") == 0) e->time1 = WholeNumber(t[1]);
    else if (strcasecmp(key, "#time2") == 0) e->time2 = WholeNumber(t[1]);
    else {
        SkipEventLine(line, "unknown key");
        return false;
    }
    return true;
}

bool LoadEvent(WorldEvent* e, const char* path)
{
    FILE* f = VEK_OpenTextFile(path, "r");
    if (!f)
        return false;
    // Only flags and part get defaults. Any key the file leaves out keeps the value the slot
    // already held.
    e->flags = 0;
    e->part = -1;
    // Skip lines name this file during the read; the neutral name is put back afterwards.
    sEventPath = path;
    // Skipped lines are logged but do not fail the load; the result only tells whether the file
    // opened.
    VEK_ForEachDefinitionLine(f, [e](const std::string& line) { ParseEventLine(e, line.c_str(), (int32_t)line.size()); });
    sEventPath = "event file";
    fclose(f);
    return true;
}

bool SaveEvent(const WorldEvent* e, const char* path)
{
    // The text stream writes beside the target and renames at fclose.
    FILE* f = VEK_OpenTextFile(path, "w");
    if (!f)
        return false;
    const float* p = e->position;
    const float* t = e->targetPosition;
    // Each line is a key padded to one width, a space, then the value, which is the form
    // ParseEventLine reads back.
    fprintf(f, "%s %d\n", "#flag               ", e->flags);
    fprintf(f, "%s %d\n", "#part               ", e->part);
    fprintf(f, "%s %d\n", "#required           ", e->required);
    fprintf(f, "%s %f, %f, %f, %f\n", "#position           ", p[0], p[1], p[2], p[3]);
    fprintf(f, "%s %f, %f, %f, %f\n", "#target_pos         ", t[0], t[1], t[2], t[3]);
    fprintf(f, "%s %d\n", "#target_index       ", e->targetIndex);
    fprintf(f, "%s %d\n", "#replace_index      ", e->replacement.objectIndex);
    fprintf(f, "%s %d\n", "#replace_model_id   ", e->replacement.model);
    fprintf(f, "%s %d\n", "#animation_model_id ", e->animationModel);
    fprintf(f, "%s %d\n", "#animation_loop     ", e->animationLoop);
    fprintf(f, "%s %f\n", "#animation_speed    ", e->animationSpeed);
    fprintf(f, "%s %f\n", "#animation_frame_beg", e->frameBegin);
    fprintf(f, "%s %f\n", "#animation_frame_end", e->frameEnd);
    fprintf(f, "%s %f\n", "#time1              ", (double)e->time1);
    fprintf(f, "%s %f\n", "#time2              ", (double)e->time2);
    // The fclose result is the result of the write, since the rename happens there.
    return fclose(f) == 0;
}

void LoadGlobalEvents()
{
    // The whole table is rewound, so global events always start at slot 0.
    gEventCount = 0;
    LoadEventFiles([](int32_t d) { return "data/global event/event" + std::to_string(d) + ".txt"; });
    gGlobalEventCount = gEventCount;
    FillEventList();
}

void LoadLevelEvents()
{
    gLevelHasTimedEvents = 0;
    // Rewinds past any previous level's entries to the end of the global ones; those slots are
    // overwritten.
    gEventCount = gGlobalEventCount;
    const std::string folder =
        "data/level" + std::to_string(gCurrentLevel) + "/mission" + std::to_string(gMission.missionNumber) + "/event/event";
    LoadEventFiles([&folder](int32_t d) { return folder + std::to_string(d) + ".txt"; });
    for (int32_t i = 0; i < gEventCount; ++i)
        if (gEvents[i].flags & EVENT_FLAG_TIMED_FIRE)
            gLevelHasTimedEvents = 1;
    FillEventList();
}

void ResetEvents()
{
    for (int32_t i = 0; i < gEventCount; ++i) {
        WorldEvent& e = gEvents[i];
        // Every event's timer base moves to now, whether it fired or not.
        e.timeBase = gGameTimeMs;
        if (!e.fired)
            continue;
        // Bit 4 restores the object the event replaced.
        if (e.flags & 4)
            RestoreReplacedObject(&e.replacement);
        const int32_t m = e.animationModel;
        // Bit 32 returns the event's animated building model to frame 0. Each LOD is then set to
        // the main model's current frame so all levels match.
        if ((e.flags & 32) && m >= 0 && m < BUILDING_MODEL_COUNT && VEK_HasAnimation(&gBuildingModels[m])) {
            VEK_Ms3d_model& model = gBuildingModels[m];
            VEK_RestartAnimation(&model);
            VEK_SetAnimationFrame(&model, 0.0f);
            VEK_UpdateSkinnedVertices(&model);
            // The lods pointer is checked on every pass, so a model with a LOD count but no array
            // skips the loop.
            for (int32_t k = 0; k < model.lodCount && model.lods; ++k) {
                VEK_SetAnimationFrame(&model.lods[k], VEK_GetCurrentFrame(&model));
                VEK_UpdateSkinnedVertices(&model.lods[k]);
            }
        }
        e.fired = 0;
    }
}
