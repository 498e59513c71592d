/*
 * Holds the fixed table of program actors and the model and clip slots they draw from, reads and
 * writes the line-based program files that fill an actor record, and loads those files into slots.
 * LoadPrograms puts the global programs at gFirstProgramSlot and upward, and LoadMissionPrograms
 * puts the mission's programs below that slot. Each slot goes through InitActorRecord, the line
 * parser, a clone of its actor model and its walk clip, and is then placed at point 0. The parser
 * writes only the fields a recognised key names, so a record keeps whatever it held for keys a
 * file leaves out. The release functions free what a record owns outside itself, and
 * InstallActorListLoaders hands the listed-entry loaders to the model list.
 */
#include "actor_record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "actor_walkers.h"
#include "buoys.h"
#include "car_instance.h"
#include "level_loader.h"
#include "line_tokens.h"
#include "log.h"
#include "mission_block.h"
#include "model_lists.h"
#include "profile.h"
#include "vek_physic_object.h"
#include "vek_ragdoll.h"
#include "vek_textfile.h"
#include "vek_utils.h"
#include "vehicle_physics.h"

// Mission programs sit below gFirstProgramSlot and global ones from it upward; gProgramActorCount
// marks the end of the used range, and every loop over it in this file is also capped at 100.
ProgramActor gProgramActors[100];
int32_t gProgramActorCount = 0;
// The boundary between mission and global slots, and also the cap on mission program files,
// because LoadMissionPrograms stops at this file index.
int32_t gFirstProgramSlot = FIRST_PROGRAM_SLOT;
int32_t gGlobalProgramCount = 0;
// Set by LoadMissionPrograms to one past the highest mission file index it read, or 0 when none
// was read.
int32_t gMissionProgramCount = 0;
ProgramActor gListedActorPrograms[100];
VEK_Ms3d_model gActorModels[ACTOR_MODEL_SLOTS];
VEK_Ms3d_model gActorAnimations[ACTOR_ANIMATION_SLOTS];
// LoadMissionPrograms clamps gMission.missionNumber down to this value before it builds folder
// paths.
int32_t gProgramSetNumber = 1;

const char* const gActorModelNames[ACTOR_MODEL_SLOTS] = {
    "lifeguard", "fireman",    "policeman", "doctor",   "woman1",  "woman2",      "woman3",
    "man1",      "man2",       "man3",      "mechanic", "lifeguard2", "fireman2", "policeman2",
    "!EMPTY",    "!EMPTY",     "!EMPTY",    "!EMPTY",   "premier", "!EMPTY",      "transport",
    "transport_e", "dcar",     "veh1",      "veh2",     "veh3",    "veh4"};
const char* const gActorAnimationNames[ACTOR_ANIMATION_SLOTS] = {
    "idle",         "help",         "walk",         "run",         "rope",           "cure",
    "swim",         "work",         "down",         "down-up",     "help2",          "help-flare",
    "idle2",        "phone crouch", "phone talk",   "rescue2",     "walk2",          "walk to heli",
    "walk-b",       "walk-b to heli", "run2",       "run to heli", "idle_heli",      "signal start",
    "signal stop",  "signal done",  "transport down", "transport up", "transport wait", "transport walk"};

// Sets the defaults a program file may override: active, path looping, action and collision on,
// walk clip 2, run clip 3, a walk speed of 0.025 per 1/60 s, and colour, carry joint and vehicle
// links at -1. Other fields are left as they were, including pointCount, height, point positions,
// next/prev links and chances; the program file supplies them.
void InitActorRecord(ProgramActor* a)
{
    a->active = 1;
    a->isVehicle = 0;
    a->vehicleSpeed = 0.0f;
    a->driveState = 0;
    a->body = nullptr;
    a->ragdoll = nullptr;
    a->loopPath = 1;
    a->actionActive = a->action = 1;
    a->lookAt = a->repeatPath = a->raycast = 0;
    a->collision = 1;
    a->seen = 1;
    a->pausePending = 0;
    a->turnedBack = 0;
    a->vanishAtGoal = a->gotoActive = 0;
    a->ignoreControlledVehicle = 0;
    a->finished = 0;
    // Each point's entry table is zeroed, so an entry that a file leaves out reads as loop 0, clip
    // 0 and delays 0.
    for (ProgramPoint& p : a->points) {
        p.repeatPause = p.run = 0;
        p.animationCount = 0;
        memset(p.animations, 0, sizeof p.animations);
    }
    a->person.visible = 1;
    a->person.walkAnimation = 2;
    a->person.runAnimation = 3;
    a->modelIndex = 0;
    a->currentPoint = a->targetPoint = 0;
    a->desiredHeading = 0.0f;
    a->moving = 1;
    a->reverseDirection = 0;
    a->walkSpeed = 0.025f;
    a->timerStart = 0;
    a->timerDuration = 0;
    a->colourIndex = -1;
    a->carryJoint = -1;
    a->carriedModel = nullptr;
    a->linkedHeli = a->linkedCar = a->linkedShip = -1;
}

namespace {

void SkipLine(const char* path, const std::string& line)
{
    // A null path is logged as an empty name.
    LogText(("program line skipped: " + std::string(path ? path : "") + ": " + PrintableExcerpt(line)).c_str());
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// Handles one definition line. Lines under 2 characters are ignored, and longer lines are cut to
// 254. The first token is matched case-insensitively against the actor, point and pause-entry
// keys, and only the fields of the first match are written. A line with too few values, or with an
// index or count outside the record, is logged and changes nothing. For example, "#run 3 1" sets
// points[3].run to 1, while "#run 100 1" is skipped because point indices run from 0 to 99.
void ParseProgramLine(ProgramActor* a, const char* path, const std::string& raw)
{
    if (raw.size() < 2)
        return;
    // Lines are read to 254 characters; the rest is lost as it always was.
    const std::string line = raw.size() > 254 ? raw.substr(0, 254) : raw;
    LineTokens t(line.c_str());
    if (t.count < 1)
        return;
    const char* key = t[0];
    auto is = [key](const char* k) { return strcasecmp(key, k) == 0; };
    // atoi reads a non-numeric token as 0, so "#actor_loop x" clears the flag instead of being
    // skipped.
    auto i = [&t](int32_t n) { return (int32_t)atoi(t[n]); };
    auto f = [&t](int32_t n) { return (float)atof(t[n]); };
    // need(n) requires the key plus n values; for example, "#actor_run" needs t.count of at least
    // 2.
    auto need = [&](int32_t values) {
        if (t.count >= values + 1)
            return true;
        SkipLine(path, line);
        return false;
    };

    struct ActorInt {
        const char* key;
        int32_t kind;  // 0 model index, 1 run, 2 walk, 3 loop, 4 repeat, 5 lookat, 6 action, 7 raycast, 8 collision, 9 point max
    };
    static const ActorInt kActor[] = {{"#actor_index", 0},  {"#actor_run", 1},    {"#actor_walk", 2},
                                      {"#actor_loop", 3},   {"#actor_repeat", 4}, {"#actor_lookat", 5},
                                      {"#actor_action", 6}, {"#actor_raycast", 7}, {"#actor_collision", 8},
                                      {"#point_max", 9}};
    for (const ActorInt& k : kActor) {
        if (!is(k.key))
            continue;
        if (!need(1))
            return;
        const int32_t v = i(1);
        // Any nonzero value becomes flag 1.
        const uint8_t flag = v != 0;
        switch (k.kind) {
            case 0:
                // Only the model index and the point count are range-checked here. Run and walk
                // clip numbers are stored as given, and the clip loaders ignore values outside
                // 0..ACTOR_ANIMATION_SLOTS-1.
                if (!InRange(v, 0, ACTOR_MODEL_SLOTS - 1))
                    return SkipLine(path, line);
                a->modelIndex = v;
                break;
            case 1: a->person.runAnimation = v; break;
            case 2: a->person.walkAnimation = v; break;
            case 3: a->loopPath = flag; break;
            case 4: a->repeatPath = flag; break;
            case 5: a->lookAt = flag; break;
            // "#actor_action" sets both action and actionActive.
            case 6: a->action = a->actionActive = flag; break;
            case 7: a->raycast = flag; break;
            case 8: a->collision = flag; break;
            default:
                // A count may equal the capacity of 100, unlike a point index, whose limit is 99.
                if (!InRange(v, 0, PROGRAM_POINT_CAPACITY))
                    return SkipLine(path, line);
                a->pointCount = v;
                break;
        }
        return;
    }
    if (is("#actor_y")) {
        // Both the placement height and the fixed height take the value; SaveActorProgram writes
        // back only height.
        if (need(1))
            a->height = a->fixedHeight = f(1);
        return;
    }

    // Point keys: the point index first.
    static const char* const kPoint[] = {"#rad", "#run", "#idle", "#repeat", "#reverse",
                                         "#next", "#prev", "#posit", "#point_anim_max"};
    for (int32_t k = 0; k < 9; ++k) {
        if (!is(kPoint[k]))
            continue;
        // "#posit" (k == 7) needs the point index and three coordinates; every other point key
        // needs the point index and one value.
        if (!need(k == 7 ? 4 : 2))
            return;
        const int32_t p = i(1);
        if (!InRange(p, 0, PROGRAM_POINT_CAPACITY - 1))
            return SkipLine(path, line);
        ProgramPoint& pt = a->points[p];
        switch (k) {
            case 0: pt.radius = f(2); break;
            case 1: pt.run = i(2) != 0; break;
            case 2: pt.idleChance = i(2); break;
            case 3: pt.repeatPause = i(2) != 0; break;
            case 4: pt.reverseChance = i(2); break;
            case 5: pt.next = i(2); break;
            case 6: pt.prev = i(2); break;
            case 7:
                for (int32_t c = 0; c < 3; ++c)
                    pt.position[c] = f(2 + c);
                break;
            default:
                // The entry count may be anything from 0 to 10; an entry index later must be below
                // it.
                if (!InRange(i(2), 0, POINT_ANIMATION_CAPACITY))
                    return SkipLine(path, line);
                pt.animationCount = i(2);
                break;
        }
        return;
    }

    // Pause-entry keys: point, entry, value.
    static const char* const kEntry[] = {"#point_anim_data_loop", "#point_anim_data_index",
                                         "#point_anim_data_delay_min", "#point_anim_data_delay_max"};
    for (int32_t k = 0; k < 4; ++k) {
        if (!is(kEntry[k]))
            continue;
        if (!need(3))
            return;
        const int32_t p = i(1), e = i(2), v = i(3);
        if (!InRange(p, 0, PROGRAM_POINT_CAPACITY - 1) || !InRange(e, 0, POINT_ANIMATION_CAPACITY - 1))
            return SkipLine(path, line);
        PointAnimation& entry = a->points[p].animations[e];
        switch (k) {
            // A loop line also sets the actor's pauseLoops, so the last loop line read decides
            // that flag for the whole actor.
            case 0: entry.loop = a->pauseLoops = v != 0; break;
            case 1: entry.animation = v; break;
            case 2: entry.delayMin = v; break;
            default: entry.delayMax = v; break;
        }
        return;
    }
}

}  // namespace

void ParseActorProgram(ProgramActor* a, const char* text, size_t length)
{
    // Log lines from this path name the source as "memory".
    VEK_ForEachDefinitionLine((const unsigned char*)text, (int)length,
                              [a](const std::string& line) { ParseProgramLine(a, "memory", line); });
}

// Returns false only on a null path or a file that does not open, and then the record is
// untouched. Otherwise it returns true even when every line was skipped.
bool LoadActorProgram(ProgramActor* a, const char* path)
{
    FILE* file = path ? VEK_OpenTextFile(path, "r") : nullptr;
    if (!file)
        return false;
    VEK_ForEachDefinitionLine(file, [a, path](const std::string& line) { ParseProgramLine(a, path, line); });
    fclose(file);
    return true;
}

// Writes the record in the keys ParseProgramLine reads: the actor keys first, then for each point
// its keys followed by its pause entries. The result is fclose's, so a failing final flush also
// returns false.
bool SaveActorProgram(const ProgramActor* a, const char* path)
{
    FILE* f = path ? VEK_OpenTextFile(path, "w") : nullptr;
    if (!f)
        return false;
    fprintf(f, "%s %d\n", "#actor_index    ", a->modelIndex);
    fprintf(f, "%s %d\n", "#actor_run      ", a->person.runAnimation);
    fprintf(f, "%s %d\n", "#actor_walk     ", a->person.walkAnimation);
    fprintf(f, "%s %f\n", "#actor_y        ", a->height);
    fprintf(f, "%s %d\n", "#actor_loop     ", a->loopPath);
    fprintf(f, "%s %d\n", "#actor_repeat   ", a->repeatPath);
    fprintf(f, "%s %d\n", "#actor_lookat   ", a->lookAt);
    // actionActive is written under "#actor_action", which sets both action and actionActive when
    // the file is read back.
    fprintf(f, "%s %d\n", "#actor_action   ", a->actionActive);
    fprintf(f, "%s %d\n", "#actor_raycast  ", a->raycast);
    fprintf(f, "%s %d\n", "#actor_collision", a->collision);
    fprintf(f, "\n%s %d\n", "#point_max", a->pointCount);
    // The loop count is clamped to 0..100 so it never reads past points, while the "#point_max"
    // line above carries the raw value.
    const int32_t points = a->pointCount < 0 ? 0 : a->pointCount > PROGRAM_POINT_CAPACITY ? PROGRAM_POINT_CAPACITY
                                                                                           : a->pointCount;
    for (int32_t p = 0; p < points; ++p) {
        const ProgramPoint& pt = a->points[p];
        fprintf(f, "\n%s %d %f\n", "#rad    ", p, pt.radius);
        fprintf(f, "%s %d %d\n", "#run    ", p, pt.run);
        fprintf(f, "%s %d %d\n", "#idle   ", p, pt.idleChance);
        fprintf(f, "%s %d %d\n", "#repeat ", p, pt.repeatPause);
        fprintf(f, "%s %d %d\n", "#reverse", p, pt.reverseChance);
        fprintf(f, "%s %d %d\n", "#next   ", p, pt.next);
        fprintf(f, "%s %d %d\n", "#prev   ", p, pt.prev);
        fprintf(f, "%s %d %f %f %f\n\n", "#posit  ", p, pt.position[0], pt.position[1], pt.position[2]);
        fprintf(f, "%s %d %d\n", "#point_anim_max", p, pt.animationCount);
        // The entries are clamped to 0..10 in the same way.
        const int32_t entries = pt.animationCount < 0 ? 0
                                : pt.animationCount > POINT_ANIMATION_CAPACITY ? POINT_ANIMATION_CAPACITY
                                                                                : pt.animationCount;
        for (int32_t e = 0; e < entries; ++e) {
            const PointAnimation& an = pt.animations[e];
            fprintf(f, "\n%s %d %d %d\n", "#point_anim_data_loop     ", p, e, an.loop);
            fprintf(f, "%s %d %d %d\n", "#point_anim_data_index    ", p, e, an.animation);
            fprintf(f, "%s %d %d %d\n", "#point_anim_data_delay_min", p, e, an.delayMin);
            fprintf(f, "%s %d %d %d\n", "#point_anim_data_delay_max", p, e, an.delayMax);
        }
    }
    return fclose(f) == 0;
}

// ---- Models and clips ---------------------------------------------------------

static void TakeActorAnimation(MissionPerson* person, int32_t a, uint8_t loop, bool randomStart)
{
    // Takes clip a from gActorAnimations into the person's model, with the given loop flag and an
    // optional random start frame.
    if (a < 0 || a >= ACTOR_ANIMATION_SLOTS)
        return;
    VEK_Ms3d_model* clip = &gActorAnimations[a];
    // The loop flag is written on the shared clip slot itself, so it stays set for later copies
    // from that slot.
    VEK_SetAnimationLoop(clip, loop);
    const int32_t frames = VEK_GetTotalFrames(clip);
    // -1 is passed when no random frame is wanted or the clip reports no frames.
    const float current = randomStart && frames > 0 ? (float)VEK_RandomInt(0, frames - 1) : -1.0f;
    VEK_CopyAnimationFrom(&person->model, clip, 1, current, -1.0f, -1.0f);
}

void CopyActorAnimation(MissionPerson* person, int32_t a, bool randomStart)
{
    if (a < 0 || a >= ACTOR_ANIMATION_SLOTS)
        return;
    // Keeps the loop flag the clip slot already carries.
    TakeActorAnimation(person, a, VEK_GetAnimationLoop(&gActorAnimations[a]), randomStart);
}

bool CreateActorModel(MissionPerson* person, const VEK_Ms3d_model* source)
{
    // Resetting animation to -1 means the next SetActorAnimation call with any clip really
    // switches instead of treating the clone as already playing it.
    person->animation = -1;
    VEK_ReleaseModel(&person->model, 0);
    return VEK_CloneModel(&person->model, source);
}

// Clips 1, 10 and 11 start at a random frame; the runner uses the same set.
static bool IsRandomStart(int32_t a) { return a == 1 || a == 10 || a == 11; }

void SetProgramActorAnimation(ProgramActor* a, int32_t animation)
{
    // A modelIndex outside the model slots falls back to slot 0.
    const int32_t m = InRange(a->modelIndex, 0, ACTOR_MODEL_SLOTS - 1) ? a->modelIndex : 0;
    CreateActorModel(&a->person, &gActorModels[m]);
    // A negative or out-of-range animation leaves the fresh clone with no clip and animation at
    // -1.
    if (animation < 0 || animation >= ACTOR_ANIMATION_SLOTS)
        return;
    TakeActorAnimation(&a->person, animation, 1, IsRandomStart(animation));
    a->person.animation = animation;
}

// One program file into a slot: read, model, walk clip, placed at point 0.
static void LoadProgramSlot(ProgramActor* a, const char* path)
{
    // The order matters: defaults, then the file, then a clone with no clip, and only then the
    // walk clip, which is read after the file has set it.
    InitActorRecord(a);
    LoadActorProgram(a, path);
    const int32_t walk = a->person.walkAnimation;
    SetProgramActorAnimation(a, -1);
    // After the clone, person.animation is -1, so this branch runs for walk clips outside 0..29,
    // and then the model is only restarted.
    if (walk < 0 || walk >= ACTOR_ANIMATION_SLOTS || walk == a->person.animation)
        VEK_RestartAnimation(&a->person.model);
    else {
        TakeActorAnimation(&a->person, walk, 1, IsRandomStart(walk));
        a->person.animation = walk;
    }
    // The actor starts at point 0, at the height the file gave.
    PlaceWalkerFlares(a, 0, a->height);
}

// ---- Release ----------------------------------------------------------------------

void DestroyProgramActorBody(ProgramActor* a)
{
    DestroyVehicleBody(&a->body);
}

void ReleaseProgramActor(ProgramActor* a)
{
    // Only owned resources are freed; the record's other fields keep their values until
    // InitActorRecord runs.
    a->active = 0;
    VEK_ReleaseModel(&a->person.model, 0);
    DestroyProgramActorBody(a);
    // A struck person's ragdoll goes with it, or its bodies stay in the world.
    if (a->ragdoll) {
        VEK_DestroyRagdoll(a->ragdoll);
        delete a->ragdoll;
        a->ragdoll = nullptr;
    }
}

void ReleaseProgramActors()
{
    // Covers every used slot, mission slots included, and then empties the range.
    for (int32_t i = 0; i < gProgramActorCount && i < 100; ++i)
        ReleaseProgramActor(&gProgramActors[i]);
    gProgramActorCount = 0;
}

void ReleaseMissionProgramActors()
{
    // Frees the mission slots only; gProgramActorCount is left as it is.
    for (int32_t i = 0; i < gMissionProgramCount && i < 100; ++i)
        ReleaseProgramActor(&gProgramActors[i]);
}

// Releases every used slot, then reads program0.txt, program1.txt and so on from data/program into
// consecutive slots from gFirstProgramSlot, stopping at the first missing number. For example,
// with a first slot of 20 and three files, slots 20 to 22 are filled and the count becomes 23.
void LoadPrograms()
{
    for (int32_t i = 0; i < gProgramActorCount && i < 100; ++i)
        ReleaseProgramActor(&gProgramActors[i]);
    gProgramActorCount = gFirstProgramSlot;
    for (;;) {
        // The file number is the slot minus the first program slot.
        const std::string path = "data/program/program" + std::to_string(gProgramActorCount - gFirstProgramSlot) + ".txt";
        if (!VEK_FileExists(path.c_str()))
            break;
        if (gProgramActorCount >= 100) {
            LogText(("program table full: " + path + " and later files are not loaded").c_str());
            break;
        }
        LoadProgramSlot(&gProgramActors[gProgramActorCount], path.c_str());
        ++gProgramActorCount;
    }
    gGlobalProgramCount = gProgramActorCount;
}

void LoadMissionPrograms()
{
    ReleaseMissionProgramActors();
    const int32_t kept = gProgramActorCount;
    // The count is held at 0 while the mission slots load and then restored, so the global range's
    // end is unchanged.
    gProgramActorCount = 0;
    int32_t loaded = 0;
    if (!gFreeFlightMode) {
        if (gMission.missionNumber > gProgramSetNumber)
            gMission.missionNumber = gProgramSetNumber;
        // Files are read from the current level's mission folder, from program0.txt upward, until
        // the first missing number.
        for (int32_t d = 0;; ++d) {
            const std::string path = "data/level" + std::to_string(gCurrentLevel) + "/mission" +
                                     std::to_string(gMission.missionNumber) + "/program/program" +
                                     std::to_string(d) + ".txt";
            if (!VEK_FileExists(path.c_str()))
                break;
            // With a first slot of 20, program20.txt and later files are refused, so mission files
            // never overwrite global slots.
            if (d >= gFirstProgramSlot) {
                LogText(("mission programs full: " + path + " and later files are not loaded").c_str());
                break;
            }
            LoadProgramSlot(&gProgramActors[d], path.c_str());
            loaded = d + 1;
        }
    }
    gMissionProgramCount = loaded;
    gProgramActorCount = kept;
}

// ---- Support operations --------------------------------------------------------------

void RandomizeActorTimers()
{
    // Gives each vehicle actor a random colourIndex between 0 and gListColorIndex, and each car
    // instance one as well, except fire trucks, which always get colour 0.
    const int32_t highest = gListColorIndex;
    for (int32_t i = 0; i < gProgramActorCount && i < 100; ++i)
        if (gProgramActors[i].isVehicle)
            gProgramActors[i].colourIndex = VEK_RandomInt(0, highest);
    for (int32_t i = 0; gCarInstances && i < gCarInstanceCount; ++i)
        gCarInstances[i].colourIndex = gCarInstances[i].fireTruck ? 0 : VEK_RandomInt(0, highest);
}

void ClearBuoyBodies()
{
    // Each non-null body is destroyed and deleted, then the list is emptied.
    for (VEK_PhysicObject*& buoy : gBuoyBodies) {
        if (!buoy)
            continue;
        VEK_DestroyPhysicObject(buoy);
        delete buoy;
        buoy = nullptr;
    }
    gBuoyBodies.clear();
}

// ---- The model list's entries ----------------------------------------------------------

// The model loader answers whether LODs came with it: a model that did not
// load is one that has no geometry afterwards.
static bool LoadActorSlotModel(VEK_Ms3d_model* model, const char* path)
{
    VEK_LoadModel(model, path, 0);
    // Success is judged by the model having geometry after the load.
    return VEK_GetModelGeometryState(model) != 0;
}

void LoadListedActorModel(int32_t index, const char* path)
{
    if (!InRange(index, 0, ACTOR_MODEL_SLOTS - 1) || !path)
        return;
    // The slot is released before loading. On failure it stays released and its textures are not
    // loaded.
    VEK_ReleaseModel(&gActorModels[index], 0);
    if (!LoadActorSlotModel(&gActorModels[index], path)) {
        LogText((std::string("actor model not loaded: ") + path).c_str());
        return;
    }
    VEK_LoadModelTextures(&gActorModels[index]);
}

void LoadListedActorAnimation(int32_t index, const char* path)
{
    if (!InRange(index, 0, ACTOR_ANIMATION_SLOTS - 1) || !path)
        return;
    // Clip slots load no textures.
    VEK_ReleaseModel(&gActorAnimations[index], 0);
    if (!LoadActorSlotModel(&gActorAnimations[index], path))
        LogText((std::string("actor animation not loaded: ") + path).c_str());
}

void LoadListedActorProgram(int32_t index, const char* path)
{
    if (!InRange(index, 0, 99) || !path)
        return;
    // The record is reset first, so a file that fails to open leaves the listed program at the
    // defaults.
    InitActorRecord(&gListedActorPrograms[index]);
    if (!LoadActorProgram(&gListedActorPrograms[index], path))
        LogText((std::string("exit program not loaded: ") + path).c_str());
}

void LoadListedActorModelTextures(int32_t index)
{
    if (InRange(index, 0, ACTOR_MODEL_SLOTS - 1))
        VEK_LoadModelTextures(&gActorModels[index]);
}

void InstallActorListLoaders()
{
    // The model list calls these when it meets actor model, clip, program and texture entries.
    gModelListLoaders.loadActorModel = LoadListedActorModel;
    gModelListLoaders.loadActorAnimation = LoadListedActorAnimation;
    gModelListLoaders.loadActorProgram = LoadListedActorProgram;
    gModelListLoaders.loadActorModelTextures = LoadListedActorModelTextures;
}
