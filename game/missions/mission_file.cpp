/*
 * Reads a mission definition file line by line and writes each recognised key's values into
 * gMission, its parts and their targets. ParseMissionLine splits a line into tokens, looks up the
 * first token without regard to case in three tables (mission, part and target keys) and calls the
 * key's handler only when the line holds more tokens than the key takes. Part keys act on the part
 * chosen by the last "#set_part", and target keys on the target chosen by "#set_target" inside
 * that part, so those lines must come first. ReadMissionFile resets the mission state and weather
 * defaults, feeds every line to ParseMissionLine, then lets ApplyMissionWeather draw random values
 * for each weather key the file left at -1.
 */
#include "mission_file.h"

#include "explosions.h"
#include "fire_dousing.h"
#include "line_tokens.h"
#include "log.h"
#include "mission_block.h"
#include "mission_seams.h"
#include "mission_world.h"
#include "terrain_fires.h"
#include "terrain_grid.h"
#include "text_tables.h"
#include "vek_textfile.h"
#include "vek_utils.h"
#include "weather_state.h"
#include "wind.h"
#include "world_extent.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Null for an index outside 0 .. gMissionTextCount - 1 or when no text list is loaded; index 0 is
// the list's first text.
const char* MissionTextAt(int32_t index)
{
    return index >= 0 && index < gMissionTextCount && gMissionTexts ? gMissionTexts[index] : nullptr;
}
void SetFireSpreadInterval(uint32_t ms) { gFireSpreadIntervalMs = ms; }
}  // namespace

// The text list and the burning ground lie on floors below, so they are there
// from the start; tests swap them.
MissionDataSeams gMissionDataSeams = {LoadMissionTexts, MissionTextAt, ClearBurningCells, SetFireSpreadInterval};
// Counts SkipLine calls; ReadMissionFile sets it to 0 before reading, so after a read it holds
// that file's skips.
int32_t gMissionSkippedLines = 0;

namespace {

// In milliseconds (120 s); ReadMissionFile hands it to the seam before each read.
enum { DEFAULT_FIRE_SPREAD_MS = 120000 };

// The numeric readers use atoi/atof, so a token that is not a number reads as 0. Index k must be
// below tokens.count; ParseMissionLine ensures this by checking the count against the key's value
// count before a handler runs.
struct Line {
    const LineTokens& tokens;
    const char* text;  // the whole line, for a skip
    int32_t I(int32_t k) const { return atoi(tokens[k]); }
    float F(int32_t k) const { return (float)atof(tokens[k]); }
    bool B(int32_t k) const { return atoi(tokens[k]) != 0; }
    // Reads four consecutive tokens k .. k + 3, so a key using V4(1) must declare 4 values.
    VEK_Vec4 V4(int32_t k) const { return VEK_Vec4(F(k), F(k + 1), F(k + 2), F(k + 3)); }
};

// The file being read, for the log lines; tests hand lines in without one.
const char* sMissionPath = "mission file";

// A skipped line is logged with its file and reason, printable and cut, so a
// damaged file cannot write raw bytes into the log.
void SkipLine(const char* line, const char* why)
{
    // The count rises before the log call, so it includes lines whose log write fails.
    ++gMissionSkippedLines;
    LogFileFault(sMissionPath, std::string("line skipped (") + why + "): " + PrintableExcerpt(line));
}

// Clamp(-3, 0, 8) gives 0, Clamp(12, 0, 8) gives 8 and Clamp(5, 0, 8) gives 5.
int32_t Clamp(int32_t n, int32_t lo, int32_t hi) { return n < lo ? lo : (n > hi ? hi : n); }
// Token 1 in seconds turned into milliseconds: "#time 90" gives 90000.
uint32_t Seconds(const Line& l) { return (uint32_t)l.I(1) * 1000u; }

// The text of "key #LTXT n": null unless the second token is "#LTXT" and n is
// a line of the mission's texts. *index receives n - 1.
const char* LineText(const Line& l, int32_t* index)
{
    // The marker is compared without case, so "#ltxt" works as well.
    if (strcasecmp(l.tokens[1], "#LTXT") != 0)
        return nullptr;
    const int32_t n = l.I(2);
    // Text numbers in the file count from 1: "#text #LTXT 3" asks for index 2. *index is written
    // only past this check, and callers read it only when a text comes back.
    if (n < 1 || !gMissionDataSeams.missionText)
        return nullptr;
    *index = n - 1;
    return gMissionDataSeams.missionText(n - 1);
}

// The slot owns a heap copy; the old copy is freed first, and free on a null slot does nothing, so
// the first text needs no special case.
void ReplaceText(char** slot, const char* text)
{
    free(*slot);
    *slot = strdup(text);
}

// Null until a "#set_part" selects a part in range: ReadMissionFile sets parsePart to -1, and a
// part index past partCount or parts not yet allocated also give null.
MissionPart* ParsePart()
{
    const int32_t p = gMission.parsePart;
    return gMission.parts && p >= 0 && p < gMission.partCount ? &gMission.parts[p] : nullptr;
}

// Checked against the array's capacity only. SetTarget already clamps to the part's count, and
// with a count of 0 and a non-negative n it stores -1, which lands here as null.
MissionTarget* ParseTarget(MissionPart* part)
{
    const int32_t t = gMission.parseTarget;
    return t >= 0 && t < MISSION_TARGET_CAPACITY ? &part->targets[t] : nullptr;
}

// ---- Mission keys ----------------------------------------------------------

void MissionTime(const Line& l) { gMission.missionTimeMs = Seconds(l); }
void Reputation(const Line& l) { gMission.reputation = l.I(1); }
void FireTimeStep(const Line& l) { gMission.fireTimeStepMs = Seconds(l); }
// How many createdObjects slots ObjectCreate may fill: a count of 500 is clamped to the capacity
// and a negative one to 0.
void ObjectMax(const Line& l) { gMission.createdObjectCount = Clamp(l.I(1), 0, MISSION_OBJECT_CAPACITY); }

// "#object_create i kind model x y z rx ry rz". Slots at or past the "#object_max" count are
// ignored, so that line must come earlier.
void ObjectCreate(const Line& l)
{
    const int32_t i = l.I(1);
    if (i < 0 || i >= gMission.createdObjectCount)
        return;
    CreatedObject& o = gMission.createdObjects[i];
    // The kind words are compared with case: any other spelling keeps the kind.
    if (strcmp(l.tokens[2], "#m_model") == 0)
        o.kind = 0;
    else if (strcmp(l.tokens[2], "#b_model") == 0)
        o.kind = 1;
    // Tokens 4-6 are the position and 7-9 the rotation.
    o.model = l.I(3);
    for (int32_t k = 0; k < 3; ++k) {
        o.position[k] = l.F(4 + k);
        o.rotation[k] = l.F(7 + k);
    }
}

void ObjectReplaceMax(const Line& l) { gMission.replacementCount = Clamp(l.I(1), 0, MISSION_OBJECT_CAPACITY); }

// Only the slot index is checked against "#object_replace_max"; objectIndex and model are stored
// as given.
void ObjectReplace(const Line& l)
{
    const int32_t i = l.I(1);
    if (i < 0 || i >= gMission.replacementCount)
        return;
    gMission.replacements[i].objectIndex = l.I(2);
    gMission.replacements[i].model = l.I(3);
}

void ForcePoleFireMax(const Line& l) { gMission.forcedFireCount = Clamp(l.I(1), 0, MISSION_OBJECT_CAPACITY); }

// Pair i holds tokens 2 and 3; slots at or past the "#force_pole_fire_max" count are ignored.
void ForcePoleFire(const Line& l)
{
    const int32_t i = l.I(1);
    if (i < 0 || i >= gMission.forcedFireCount)
        return;
    gMission.forcedFires[i][0] = l.I(2);
    gMission.forcedFires[i][1] = l.I(3);
}

// A start off the world or not finite would put the camera and the player
// nowhere (a white screen): the line is skipped and the map's start stays.
void ManualStart(const Line& l)
{
    const float x = l.F(1), z = l.F(2), heading = l.F(3);
    // Each coordinate goes through CoordinateInWorld; the heading must be finite and no larger
    // than 360000 in magnitude.
    if (!CoordinateInWorld(x) || !CoordinateInWorld(z) || !std::isfinite(heading) || std::fabs(heading) > 360000.0f) {
        SkipLine(l.text, "start point outside the world");
        return;
    }
    // The flag is set only after every check passes, so a rejected line leaves the values
    // ReadMissionFile zeroed.
    gMission.manualStart = 1;
    gMission.manualStartPos[0] = x;
    gMission.manualStartPos[1] = z;
    gMission.manualStartPos[2] = heading;
}

// The index is stored 0-based and the copy stays in gMission.monitorText until the next
// ReadMissionFile frees it.
void TextMonitor(const Line& l)
{
    int32_t index = 0;
    if (const char* text = LineText(l, &index)) {
        gMission.monitorTextIndex = index;
        ReplaceText(&gMission.monitorText, text);
    }
}

// The text is cut to the size of messageText; passing it through "%s" keeps any % in it from
// acting as a format.
void MissionTextEnd(const Line& l)
{
    int32_t index = 0;
    if (const char* text = LineText(l, &index)) {
        gMission.endTextIndex = index;
        snprintf(gMission.messageText, sizeof gMission.messageText, "%s", text);
    }
}

// The bits are ORed, so lines add up: "#heli_support 1" then "#heli_support 4" leave 5.
void HeliSupport(const Line& l) { gMission.heliSupport |= (uint32_t)l.I(1); }

// Buoys past the capacity are dropped without a log line; w is set to 1.
void AddBuoy(const Line& l)
{
    if (gMission.buoyCount >= MISSION_OBJECT_CAPACITY)
        return;
    gMission.buoys[gMission.buoyCount++] = VEK_Vec4(l.F(1), l.F(2), l.F(3), 1.0f);
}

// A count over MISSION_PART_LIMIT is logged; any count of 0 or more, that one included, goes to
// AllocateMissionParts, and negative counts are ignored.
void PartMax(const Line& l)
{
    const int32_t n = l.I(1);
    if (n > MISSION_PART_LIMIT)
        LogTextInt("Mission file: too many parts in #part_max, none kept: ", n);
    if (n >= 0)
        AllocateMissionParts(n);
}

// Each selection sets ropeKind to -1, so the "#type", "#rescue_type" and "#target_actor_assign"
// lines that follow decide the part's rope kind afresh.
void SetPart(const Line& l)
{
    gMission.parsePart = l.I(1);
    if (MissionPart* part = ParsePart())
        part->ropeKind = -1;
}

// -1 is the "not set" value ReadMissionFile stores; ApplyMissionWeather draws a random value for
// each weather key still at -1.
void Rain(const Line& l) { gMission.rainKey = l.F(1); }
void Clouds(const Line& l) { gMission.cloudsKey = l.F(1); }
void TimeOfDay(const Line& l) { gMission.timeOfDayKey = l.F(1); }
void WindSpeed(const Line& l) { gMission.windKey = l.F(1); }

// Ignored without a selected part. The index is clamped into the part's targets: with targetCount
// 3, n = -2 gives 0 and n = 7 gives 2.
void SetTarget(const Line& l)
{
    MissionPart* part = ParsePart();
    if (!part)
        return;
    const int32_t n = l.I(1);
    gMission.parseTarget = n < 0 ? 0 : (n >= part->targetCount ? part->targetCount - 1 : n);
}

// ---- Part keys --------------------------------------------------------------

void PoleFireMax(MissionPart* p, const Line& l)
{
    // A count of 0 or below keeps any array already there.
    const int32_t n = l.I(1);
    if (n <= 0)
        return;
    // Two ints per fire, zeroed, so a pair never filled by "#pole_fire_add" reads as column 0, row
    // 0.
    int32_t* pairs = (int32_t*)calloc((size_t)n, 2 * sizeof(int32_t));
    if (!pairs)
        return;
    free(p->poleFires);  // a repeated count replaces the array
    p->poleFires = pairs;
    p->poleFireCount = n;
}

// Pairs are stored flat: pair i at [2i] and [2i + 1]. The slot must lie below the "#pole_fire_max"
// count and the cell inside the terrain grid, or the line does nothing.
void PoleFireAdd(MissionPart* p, const Line& l)
{
    const int32_t i = l.I(1), column = l.I(2), row = l.I(3);
    if (!p->poleFires || i < 0 || i >= p->poleFireCount)
        return;
    if (column < 0 || column >= gTerrain.columns || row < 0 || row >= gTerrain.rows)
        return;
    p->poleFires[2 * i] = column;
    p->poleFires[2 * i + 1] = row;
}

void RemoveRope(MissionPart* p, const Line& l) { p->removeRope = l.B(1); }
void RemoveObject(MissionPart* p, const Line& l) { p->removeObjects = l.B(1); }
void ObjectUnreplace(MissionPart* p, const Line& l) { p->unreplaceIndex = l.I(1); }
void TargetActorAction(MissionPart* p, const Line& l) { p->targetActorAction = l.I(1); }
void OutProgramIndex(MissionPart* p, const Line& l) { p->outProgramIndex = l.I(1); }
void ActorOutPartIndex(MissionPart* p, const Line& l) { p->actorOutPartIndex = l.I(1); }

// The flag tells readers the point was given; only x and z are read.
void SearchPoint(MissionPart* p, const Line& l)
{
    p->searchPointSet = 1;
    p->searchPoint[0] = l.F(1);
    p->searchPoint[1] = l.F(2);
}

void Actor(MissionPart* p, const Line& l) { p->actorGoal = l.B(1); }
void ActorHeroIndex(MissionPart* p, const Line& l) { p->heroIndex = l.I(1); }

// Types above 2 set ropeKind to 1; lower types leave it as it was, and a later "#rescue_type 1"
// line sets it back to 0.
void Type(MissionPart* p, const Line& l)
{
    p->type = l.I(1);
    if (p->type > 2)
        p->ropeKind = 1;
}

void Time(MissionPart* p, const Line& l) { p->timeLimitMs = Seconds(l); }
void PointTime(MissionPart* p, const Line& l) { p->pointTimeMs = Seconds(l); }
void RopeLen(MissionPart* p, const Line& l) { p->partRopeLength = l.F(1); }

// The later of "#type" and "#rescue_type" wins for ropeKind when both change it.
void RescueType(MissionPart* p, const Line& l)
{
    p->rescueType = l.B(1);
    if (p->rescueType)
        p->ropeKind = 0;
}

void TargetOnce(MissionPart* p, const Line& l) { p->targetOnce = l.B(1); }
void TargetCopy(MissionPart* p, const Line& l) { p->targetCopy = l.I(1); }

// Resets every slot of the targets array, not only the first targetCount, releasing its options;
// fields not named here, such as point and explosion, keep their values.
void TargetMax(MissionPart* p, const Line& l)
{
    p->targetCount = Clamp(l.I(1), 0, MISSION_TARGET_LIMIT);
    for (MissionTarget& t : p->targets) {
        t.actorCount = 0;
        ReleaseTargetOptions(&t);
        t.objectIndex = -1;
        t.pointType = 0;
        t.actorTargetPoint.w = 0.0f;
    }
}

// The consumers read textInputs[0 .. count - 1]: the count stays inside the array.
void TextInputMax(MissionPart* p, const Line& l) { p->textInputCount = Clamp(l.I(1), 0, MISSION_TEXT_INPUT_CAPACITY); }

void TextInputIndex(MissionPart* p, const Line& l)
{
    // The unsigned cast turns a negative index into a large one, so one comparison rejects both
    // ends.
    const uint32_t i = (uint32_t)l.I(1);
    if (i < MISSION_TEXT_INPUT_CAPACITY)
        p->textInputs[i] = l.I(2);
}

void Text(MissionPart* p, const Line& l)
{
    int32_t index = 0;
    if (const char* text = LineText(l, &index)) {
        p->textIndex = index;
        ReplaceText(&p->text, text);
    }
}

void TextPartBack(MissionPart* p, const Line& l)
{
    int32_t index = 0;
    if (const char* text = LineText(l, &index)) {
        p->partBackTextIndex = index;
        ReplaceText(&p->partBackText, text);
    }
}

// Unlike the other text keys, no index is stored.
void TextFail(MissionPart* p, const Line& l)
{
    int32_t index = 0;
    if (const char* text = LineText(l, &index))
        ReplaceText(&p->failText, text);
}

// ---- Target keys ------------------------------------------------------------

void TargetActorMax(MissionPart*, MissionTarget* t, const Line& l)
{
    // Each people slot pairs with an entry: there are TARGET_ACTOR_CAPACITY.
    const int32_t n = Clamp(l.I(1), 0, TARGET_ACTOR_CAPACITY);
    // A count of 0 or below after clamping keeps the existing options.
    if (n <= 0)
        return;
    // calloc clears every flag; person starts at -1 in each slot.
    auto* options = (TargetActorOptions*)calloc((size_t)n, sizeof(TargetActorOptions));
    if (!options)
        return;
    for (int32_t i = 0; i < n; ++i)
        options[i].person = -1;
    ReleaseTargetOptions(t);  // a repeated count replaces the array
    t->options = options;
    t->actorCount = n;
}

// The options array exists only after "#target_actor_max", so every slot key before it is ignored.
bool ValidSlot(const MissionTarget* t, int32_t i) { return t->options && i >= 0 && i < t->actorCount; }

void TargetActorAssign(MissionPart* p, MissionTarget* t, const Line& l)
{
    const int32_t i = l.I(1);
    // The unsigned cast rejects negative actor numbers with the same comparison as too-large ones.
    const uint32_t actor = (uint32_t)l.I(2);
    if (!ValidSlot(t, i) || actor >= PROGRAM_ACTOR_CAPACITY)
        return;
    // entries is indexed by the same slot as options; its state starts again at 0.
    t->entries[i].actor = (int32_t)actor;
    t->entries[i].state = 0;
    // For a rescue part this sets ropeKind back to 0 even after a "#type" above 2 moved it to 1.
    if (p->rescueType)
        p->ropeKind = 0;
}

void TargetActorZombie(MissionPart*, MissionTarget* t, const Line& l)
{
    if (ValidSlot(t, l.I(1)))
        t->options[l.I(1)].zombie = l.B(2);
}

void TargetActorStopMove(MissionPart*, MissionTarget* t, const Line& l)
{
    if (ValidSlot(t, l.I(1)))
        t->options[l.I(1)].stopMove = l.B(2);
}

void TargetActorFlareHelp(MissionPart*, MissionTarget* t, const Line& l)
{
    if (ValidSlot(t, l.I(1)))
        t->options[l.I(1)].flareHelp = l.B(2);
}

void TargetPointType(MissionPart*, MissionTarget* t, const Line& l) { t->pointType = l.I(1); }

// Only indices below the "#object_max" count at this point are taken; otherwise the -1 from
// "#target_max" stays.
void TargetObjectIndex(MissionPart*, MissionTarget* t, const Line& l)
{
    const int32_t k = l.I(1);
    if (k >= 0 && k < gMission.createdObjectCount)
        t->objectIndex = k;
}

// Four floats from tokens 1-4; the armed flag is set whatever the values are.
void EventExplosion(MissionPart*, MissionTarget* t, const Line& l)
{
    t->explosion = l.V4(1);
    t->explosionArmed = 1;
}

void TargetPoint(MissionPart*, MissionTarget* t, const Line& l) { t->point = l.V4(1); }
void ActorTargetPoint(MissionPart*, MissionTarget* t, const Line& l) { t->actorTargetPoint = l.V4(1); }

// ---- Key tables ---------------------------------------------------------------

struct MissionKey {
    // values is the number of tokens after the key that apply reads; ParseMissionLine calls apply
    // only when tokens.count is greater than it.
    const char* key;
    int32_t values;
    void (*apply)(const Line&);
};
struct PartKey {
    const char* key;
    int32_t values;
    void (*apply)(MissionPart*, const Line&);
};
struct TargetKey {
    const char* key;
    int32_t values;
    void (*apply)(MissionPart*, MissionTarget*, const Line&);
};

// The tables are searched in the order mission, part, target, so a name in an earlier table would
// hide the same name in a later one.
const MissionKey kMissionKeys[] = {
    {"#mission_time", 1, MissionTime},
    {"#reputation", 1, Reputation},
    {"#fire_time_step", 1, FireTimeStep},
    {"#object_max", 1, ObjectMax},
    {"#object_create", 9, ObjectCreate},
    {"#object_replace_max", 1, ObjectReplaceMax},
    {"#object_replace", 3, ObjectReplace},
    {"#force_pole_fire_max", 1, ForcePoleFireMax},
    {"#force_pole_fire", 3, ForcePoleFire},
    {"#manual_mapstartg", 3, ManualStart},
    {"#text_monitor", 2, TextMonitor},
    {"#mission_text_end", 2, MissionTextEnd},
    {"#heli_support", 1, HeliSupport},
    {"#add_buoy", 3, AddBuoy},
    {"#part_max", 1, PartMax},
    {"#set_part", 1, SetPart},
    {"#rain", 1, Rain},
    {"#clouds", 1, Clouds},
    {"#timeofday", 1, TimeOfDay},
    {"#wind_speed", 1, WindSpeed},
    {"#set_target", 1, SetTarget},
};

const PartKey kPartKeys[] = {
    {"#pole_fire_max", 1, PoleFireMax},
    {"#pole_fire_add", 3, PoleFireAdd},
    {"#remove_rope", 1, RemoveRope},
    {"#remove_object", 1, RemoveObject},
    {"#object_unreplace", 1, ObjectUnreplace},
    {"#target_actor_action", 1, TargetActorAction},
    {"#out_program_index", 1, OutProgramIndex},
    {"#actor_out_part_index", 1, ActorOutPartIndex},
    {"#search_point", 2, SearchPoint},
    {"#actor", 1, Actor},
    {"#actor_hero_index", 1, ActorHeroIndex},
    {"#type", 1, Type},
    {"#time", 1, Time},
    {"#point_time", 1, PointTime},
    {"#rope_len", 1, RopeLen},
    {"#rescue_type", 1, RescueType},
    {"#target_once", 1, TargetOnce},
    {"#target_copy", 1, TargetCopy},
    {"#target_max", 1, TargetMax},
    {"#text_input_max", 1, TextInputMax},
    {"#text_input_index", 2, TextInputIndex},
    {"#text", 2, Text},
    {"#text_part_back", 2, TextPartBack},
    {"#text_fail", 2, TextFail},
};

const TargetKey kTargetKeys[] = {
    {"#target_actor_max", 1, TargetActorMax},
    {"#target_actor_assign", 2, TargetActorAssign},
    {"#target_actor_zombie", 2, TargetActorZombie},
    {"#target_actor_stop_move", 2, TargetActorStopMove},
    {"#target_actor_flare_help", 2, TargetActorFlareHelp},
    {"#target_point_type", 1, TargetPointType},
    {"#target_object_index", 1, TargetObjectIndex},
    {"#event_explosion", 4, EventExplosion},
    {"#target_point", 4, TargetPoint},
    {"#actor_target_point", 4, ActorTargetPoint},
};

// Linear search without case; the first matching entry is returned.
template <typename Key, size_t N>
const Key* FindKey(const Key (&table)[N], const char* key)
{
    for (const Key& k : table)
        if (strcasecmp(k.key, key) == 0)
            return &k;
    return nullptr;
}

}  // namespace

void ParseMissionLine(const char* line, int32_t length)
{
    if (length < 1)
        return;  // the empty piece after the last line end
    LineTokens tokens(line);
    // A single-character line counts as too short even when it holds a token.
    if (length < 2 || tokens.count < 1) {
        SkipLine(line, "too short");
        return;
    }
    const Line l{tokens, line};
    const char* key = tokens[0];
    int32_t values = -1;
    // "#object_create 2 #m_model 5 1 2 3 0 90 0" has 10 tokens, more than 9, so it is applied;
    // "#target_point 1 2 3" has 4 tokens, not more than 4, so it is logged as values missing.
    if (const MissionKey* k = FindKey(kMissionKeys, key)) {
        values = k->values;
        if (tokens.count > values)
            k->apply(l);
    } else if (const PartKey* k = FindKey(kPartKeys, key)) {
        values = k->values;
        // A part or target key with no part or target selected is dropped without a log line.
        if (tokens.count > values)
            if (MissionPart* part = ParsePart())
                k->apply(part, l);
    } else if (const TargetKey* k = FindKey(kTargetKeys, key)) {
        values = k->values;
        if (tokens.count > values)
            if (MissionPart* part = ParsePart())
                if (MissionTarget* target = ParseTarget(part))
                    k->apply(part, target, l);
    } else {
        SkipLine(line, "unknown key");
        return;
    }
    // This check runs after dispatch and only logs; short lines have not reached a handler.
    if (tokens.count <= values)
        SkipLine(line, "values missing");
}

void ApplyMissionWeather()
{
    bool cloudsDone = false;
    // A key the file set is left as it is; only -1 draws.
    if (gMission.rainKey == -1.0f) {
        // Rain is drawn on a roll of 9 or less; when clouds are also unset they take the same
        // value and are not drawn again below.
        if (VEK_RandomInt(0, 100) <= 9) {
            const float v = (float)VEK_RandomInt(0, 100) * 0.01f;
            gMission.rainDrawn = v;
            gRainAmount = v;
            if (gMission.cloudsKey == -1.0f) {
                gMission.cloudsDrawn = v;
                gCloudiness = v;
                cloudsDone = true;
            }
        }
    }
    if (gMission.cloudsKey == -1.0f && !cloudsDone) {
        if (VEK_RandomInt(0, 100) <= 29) {
            const float v = (float)VEK_RandomInt(0, 100) * 0.01f;
            gMission.cloudsDrawn = v;
            gCloudiness = v;
        }
    }
    if (gMission.timeOfDayKey == -1.0f) {
        // The draw is scaled by 0.01: 18000 gives 180.0 for gStartPoint[0] and 183.0 for
        // gStartPoint[1].
        const float v = (float)VEK_RandomInt(17892, 18270) * 0.01f;
        gMission.timeOfDayDrawn = v;
        gStartPoint[0] = v;
        gStartPoint[1] = (double)v + 3.0;
    }
    if (gMission.windKey == -1.0f) {
        // Scaled by 0.005: a draw of 400 gives a strength of 2.0.
        const float v = (float)VEK_RandomInt(0, 1000) * 0.005f;
        gMission.windDrawn = v;
        gWind.strength = v;
    }
}

bool ReadMissionFile(const char* path)
{
    // These resets happen before the open result is checked, so a failed open still leaves the
    // defaults in place.
    gFireSourceCount = 0;
    FILE* f = VEK_OpenTextFile(path, "r");
    free(gMission.monitorText);
    gMission.monitorText = nullptr;
    gMission.manualStart = 0;
    gMission.manualStartPos[0] = gMission.manualStartPos[1] = gMission.manualStartPos[2] = 0.0f;
    gMission.fireTimeStepMs = 0;
    if (gMissionDataSeams.setFireSpreadInterval)
        gMissionDataSeams.setFireSpreadInterval(DEFAULT_FIRE_SPREAD_MS);
    gMission.replacementCount = gMission.forcedFireCount = gMission.buoyCount = 0;
    if (gMissionDataSeams.clearBurningCells)
        gMissionDataSeams.clearBurningCells();
    // The -1 values mark the weather keys as unset for ApplyMissionWeather; the globals below are
    // what stays when no draw succeeds.
    gMission.rainKey = gMission.cloudsKey = gMission.timeOfDayKey = gMission.windKey = -1.0f;
    gRainAmount = 0.0f;
    gCloudiness = 0.0f;
    gStartPoint[0] = 179.6;
    gWind.strength = 0.00005f;
    if (!f)
        return false;
    // Only reached when the file opened, so a failed read keeps the previous mission world.
    ClearMissionWorld();
    // Part keys before the file's first "#set_part" must not reach a part
    // selected by the mission read before.
    gMission.parsePart = gMission.parseTarget = -1;
    gMissionSkippedLines = 0;
    // The path is borrowed only while reading; the reset afterwards keeps later SkipLine calls
    // from logging with a pointer the caller may have freed.
    sMissionPath = path;
    // Each line is passed with its own length, which ParseMissionLine uses for its short-line
    // checks.
    VEK_ForEachDefinitionLine(f, [](const std::string& line) { ParseMissionLine(line.c_str(), (int32_t)line.size()); });
    sMissionPath = "mission file";
    fclose(f);
    // Drawn after every line so a weather key anywhere in the file counts.
    ApplyMissionWeather();
    return true;
}

std::string MissionFilePath(int32_t level, int32_t mission)
{
    char path[96];
    // Level 2, mission 5 gives "data/level2/mission5/mission.txt"; longer results are cut to the
    // buffer.
    snprintf(path, sizeof path, "data/level%d/mission%d/mission.txt", level, mission);
    return path;
}

bool MissionFileExists(int32_t level, int32_t mission) { return VEK_FileExists(MissionFilePath(level, mission).c_str()); }
