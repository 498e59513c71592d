/*
 * Holds the global mission record and its table of people, and manages the array of mission parts.
 * It allocates parts with their -1 and rope-length defaults and frees them with their strings and
 * the option arrays targets may share. It also looks up the current part and the hooked target's
 * object. People's animations are set through a replaceable seam, and the reached target's people
 * move into the part's carried list. Targets can share one option array, so each free first clears
 * every other pointer to it, or is skipped while another target still holds it.
 */
#include "mission_block.h"

#include "vek_utils.h"

#include <cstdlib>
#include <cstring>

// Starts with no reached or hooked target, every weather key at -1 and mission number 1.
Mission gMission = [] {
    Mission m = {};
    m.reachedTarget = -1;
    m.windKey = m.rainKey = m.cloudsKey = m.timeOfDayKey = -1.0f;
    m.missionNumber = 1;
    m.hookedTarget = -1;
    return m;
}();
MissionPerson gMissionPeople[MISSION_PEOPLE_CAPACITY] = {};
// If the seam is null, no clip is copied, but the animation number still changes.
CopyPersonAnimationSeam gCopyPersonAnimationSeam = CopyActorAnimation;

MissionPart* CurrentMissionPart()
{
    // Null when there are no parts or the index is out of range.
    if (!gMission.parts || gMission.currentPart < 0 || gMission.currentPart >= gMission.partCount)
        return nullptr;
    return &gMission.parts[gMission.currentPart];
}

void InitMissionPart(MissionPart* part)
{
    // Zeroes the part, then sets the -1 indices, a rope length of 9 and -1 for every target's
    // object.
    memset(part, 0, sizeof *part);
    part->targetCopy = -1;
    part->outProgramIndex = -1;
    part->actorOutPartIndex = -1;
    part->unreplaceIndex = -1;
    part->partRopeLength = 9.0f;
    part->ropeKind = -1;
    for (MissionTarget& t : part->targets)
        t.objectIndex = -1;
}

// A target copied from another shares its option array: free each array once.
static void FreeOptionArrays()
{
    // For each array, every pointer to it from this part on is cleared, t's own included, before
    // the single free. A later sharer then reads null and skips. Sharers in earlier parts were
    // already cleared when their arrays were handled.
    for (int32_t p = 0; p < gMission.partCount; ++p) {
        MissionPart& part = gMission.parts[p];
        for (MissionTarget& t : part.targets) {
            TargetActorOptions* options = t.options;
            if (!options)
                continue;
            for (int32_t q = p; q < gMission.partCount; ++q)
                for (MissionTarget& other : gMission.parts[q].targets)
                    if (other.options == options)
                        other.options = nullptr;
            free(options);
        }
    }
}

void ReleaseTargetOptions(MissionTarget* target)
{
    TargetActorOptions* options = target->options;
    target->options = nullptr;
    if (!options)
        return;
    // The target's own pointer is already null, so only other holders keep the array alive.
    for (int32_t p = 0; p < gMission.partCount && gMission.parts; ++p)
        for (const MissionTarget& other : gMission.parts[p].targets)
            if (other.options == options)
                return;  // still shared by a copied target
    free(options);
}

void FreeMissionParts()
{
    if (gMission.parts) {
        FreeOptionArrays();
        for (int32_t p = 0; p < gMission.partCount; ++p) {
            MissionPart& part = gMission.parts[p];
            free(part.text);
            free(part.partBackText);
            free(part.failText);
            free(part.poleFires);
            part.text = part.partBackText = part.failText = nullptr;
            part.poleFires = nullptr;
            part.poleFireCount = 0;
            // Only the counts are zeroed here; FreeOptionArrays already released the arrays.
            for (MissionTarget& t : part.targets)
                t.actorCount = 0;
            part.targetCount = 0;
        }
        free(gMission.parts);
        gMission.parts = nullptr;
    }
    // The monitor text is freed even when there are no parts.
    free(gMission.monitorText);
    gMission.monitorText = nullptr;
    gMission.partCount = 0;
    gMission.heliSupport = 0;
}

// Example: n of 0 returns true with no array. A negative n or one over the limit returns false,
// with the old parts freed and a count of 0. The monitor text and heliSupport survive the
// replacement.
bool AllocateMissionParts(int32_t n)
{
    // A repeated "#part_max" replaces the parts: what it replaces is freed.
    if (gMission.parts) {
        const uint32_t support = gMission.heliSupport;
        char* monitor = gMission.monitorText;
        gMission.monitorText = nullptr;
        FreeMissionParts();
        gMission.monitorText = monitor;
        gMission.heliSupport = support;
    }
    gMission.partCount = 0;
    if (n < 0 || n > MISSION_PART_LIMIT)
        return false;
    gMission.currentPart = 0;
    if (n == 0)
        return true;
    // calloc zeroes the array, then InitMissionPart sets each part's defaults.
    gMission.parts = (MissionPart*)calloc((size_t)n, sizeof(MissionPart));
    if (!gMission.parts)
        return false;
    for (int32_t i = 0; i < n; ++i)
        InitMissionPart(&gMission.parts[i]);
    gMission.partCount = n;
    return true;
}

// A new flight's start: first part, mission 1, landing stage 0, a part start pending and the
// message timer at 100.
void ResetMissionState()
{
    gMission.messageText[0] = '\0';
    gMission.parts = nullptr;
    gMission.lastCheckMs = 0;
    gMission.missionNumber = 1;
    gMission.landingState = 0;
    gMission.landingActor = 0;
    gMission.currentPart = gMission.partCount = gMission.partBackCount = 0;
    gMission.partStartPending = 1;
    gMission.messageTimer = 100.0f;
    gMission.monitorText = nullptr;
    gMission.heliSupport = 0;
}

void SetPersonAnimation(MissionPerson* person, int32_t a)
{
    // A negative clip or the current one is ignored, so repeating a request does not restart the
    // clip.
    if (a < 0 || a == person->animation)
        return;
    // The idle, wave and call clips start at a random frame so that people
    // standing together do not move in step.
    const bool randomStart = a == 1 || a == 10 || a == 11;
    if (gCopyPersonAnimationSeam)
        gCopyPersonAnimationSeam(person, a, randomStart);
    person->animation = a;
}

void ClearReleasedPeople()
{
    gMission.holding = 0;
    for (MissionPerson& p : gMissionPeople) {
        if (!p.active || !p.released)
            continue;
        // The person stays active, so the slot remains in the table.
        p.visible = p.released = p.marked = p.stopMove = p.flareHelp = p.zombie = 0;
        p.moveMode = 0;
    }
}

// Releases held people first. Then, for the reached target of a part whose targetActorAction is 1,
// hides each active person its options name and appends that option to the carried list. Once the
// list is full, further people are hidden but not recorded.
void PickUpTargetPeople()
{
    ClearReleasedPeople();
    MissionPart* part = CurrentMissionPart();
    const int32_t r = gMission.reachedTarget;
    if (!part || part->targetActorAction != 1 || r < 0 || r >= MISSION_TARGET_CAPACITY)
        return;
    const MissionTarget& t = part->targets[r];
    for (int32_t i = 0; t.options && i < t.actorCount; ++i) {
        const int32_t who = t.options[i].person;
        if (who < 0 || who >= MISSION_PEOPLE_CAPACITY || !gMissionPeople[who].active)
            continue;
        gMissionPeople[who].visible = 0;
        if (part->carriedCount < MISSION_CARRIED_CAPACITY)
            part->carriedOptions[part->carriedCount++] = t.options[i];
    }
}

// Returns -1 without a part or when the hooked target is out of range. A valid target can still
// hold -1 from InitMissionPart.
int32_t CurrentTargetObject()
{
    const MissionPart* part = CurrentMissionPart();
    if (!part) return -1;
    int32_t t = gMission.hookedTarget;
    if (t < 0 || t >= part->targetCount || t >= MISSION_TARGET_CAPACITY) return -1;
    return part->targets[t].objectIndex;
}
