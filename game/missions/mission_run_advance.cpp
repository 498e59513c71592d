/*
 * Completes the current part once the part-done fade reaches full black. It first clears released
 * people. Then, by the part's targetActorAction, it either boards the reached target's people or
 * unloads the people carried in earlier parts around the vehicle or walker. Boarded people may
 * keep the player in the same part. Unloaded people are sent along a stored exit program or walked
 * to the part's point. After an unload, if people still wait one part back, the mission returns to
 * that part. Otherwise it stays in the part, moves to the next part (copying targets when asked),
 * or ends in success.
 */
#include "mission_run.h"

#include "active_vehicle.h"
#include "actor_record.h"
#include "actor_runner.h"
#include "car_instance.h"
#include "ground_rescue.h"
#include "log.h"
#include "mission_block.h"
#include "mission_file.h"
#include "mission_load.h"
#include "music_cues.h"
#include "player_state.h"
#include "profile.h"
#include "ship_instance.h"
#include "vehicle_instance.h"
#include "vek_glutil.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_utils.h"

#include <cmath>

namespace {

// In this mission number an exiting actor starts at its exit program's first point instead of
// where it stands.
enum { EXIT_FROM_POINT_ONE_MISSION = 11 };

// Clamps a stored count into 0..capacity: -3 gives 0, and 7 with capacity 4 gives 4.
int32_t Count(int32_t n, int32_t capacity) { return n < 0 ? 0 : n < capacity ? n : capacity; }

// True when any listed entry of part p is still in state 0 or 1. A part number out of range, such
// as -1 after an unload at part 0, gives false.
bool AnyoneWaiting(int32_t p)
{
    if (!gMission.parts || p < 0 || p >= gMission.partCount)
        return false;
    const MissionPart& part = gMission.parts[p];
    for (int32_t t = 0; t < Count(part.targetCount, MISSION_TARGET_CAPACITY); ++t) {
        const MissionTarget& target = part.targets[t];
        for (int32_t j = 0; j < Count(target.actorCount, TARGET_ACTOR_CAPACITY); ++j)
            if (target.entries[j].state <= 1)
                return true;
    }
    return false;
}

bool TargetWaiting(const MissionTarget& target)
{
    for (int32_t j = 0; j < Count(target.actorCount, TARGET_ACTOR_CAPACITY); ++j)
        if (target.entries[j].state <= 1)
            return true;
    return false;
}

// Shows the current part's text again and plays its voice.
void RestartPart()
{
    gMission.messageTimer = 100.0f;
    gMission.partStartPending = 1;
    PlayMissionVoice(false);
}

// Where the unloaded people stand round: the vehicle in use with a quarter
// of its camera distance, or, on foot, the walking player with 2.0.
void UnloadCentre(VEK_Vec4* centre, float* spread)
{
    // With a vehicle, the spread is a quarter of its camera distance: a "#camdist" of 20 gives 5.
    // With neither a vehicle nor a walker body, the centre is the origin.
    float cameraDistance = 0.0f;
    if (ControlledVehiclePosition(centre, &cameraDistance)) {
        *spread = 0.25f * cameraDistance;
        return;
    }
    *spread = 2.0f;
    if (!ObjectPosition(gPlayerBody, centre))
        *centre = VEK_Vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

void TakeOffVehicle(int32_t actor)
{
    // Only the first controlled kind found (helicopter, then car, then ship) gives up the
    // passenger.
    if (VehicleInstance* heli = ControlledHeliInstance())
        DeliverPassengerFrom(heli, actor);
    else if (CarInstance* car = ControlledCarInstance())
        DeliverPassengerFrom(car, actor);
    else if (ShipInstance* ship = ControlledShipInstance())
        DeliverPassengerFrom(ship, actor);
}

void StartWalkClip(ProgramActor& a, bool run)
{
    SetActorAnimation(&a.person, run ? a.person.runAnimation : a.person.walkAnimation, 1);
}

// Actor a follows stored exit program e from where it stands; false when e
// names no stored program.
bool FollowExitProgram(ProgramActor& a, int32_t e)
{
    // An invalid exit index is logged, and the caller leaves the actor standing.
    if (e < 0 || e >= PROGRAM_ACTOR_CAPACITY || gListedActorPrograms[e].pointCount <= 0) {
        LogTextInt("unload: the exit program names no stored program:", e);
        return false;
    }
    const ProgramActor& stored = gListedActorPrograms[e];
    // At most capacity-1 stored points are taken, so they fit after slot 0.
    const int32_t m = Count(stored.pointCount, PROGRAM_POINT_CAPACITY - 1);
    const float here[3] = {a.person.x, a.person.y, a.person.z};
    a.pointCount = m + 1;
    // Stored point k-1 goes to slot k, and the links run forward with the last one wrapping to 0.
    // For example, with m = 3 the chain is 1→2→3→0, and the prev links are 0, 1 and 2.
    for (int32_t k = 1; k <= m; ++k) {
        a.points[k] = stored.points[k - 1];
        a.points[k].next = k == m ? 0 : k + 1;
        a.points[k].prev = k - 1;
    }
    ProgramPoint& p0 = a.points[0];
    // Here slot 0 copies point 1 and links to point 2 (or to 0 when there is only one point), and
    // the actor jumps to point 1.
    if (gMission.missionNumber == EXIT_FROM_POINT_ONE_MISSION) {
        p0 = a.points[1];
        p0.next = m >= 2 ? 2 : 0;
        p0.prev = 1;
        a.person.x = a.points[1].position[0];
        a.person.y = a.points[1].position[1];
        a.person.z = a.points[1].position[2];
    } else {
        // Slot 0 becomes where the actor stands, leading to point 1 and back to the last point.
        for (int k = 0; k < 3; ++k)
            p0.position[k] = here[k];
        p0.next = 1;
        p0.prev = m;
    }
    // The start slot gets a 1-unit radius, point 1's run flag, and no chance to idle or turn back.
    p0.radius = 1.0f;
    p0.run = a.points[1].run;
    p0.idleChance = 0;
    p0.reverseChance = 0;
    a.actionActive = 1;
    a.raycast = stored.raycast;
    a.collision = stored.collision;
    a.finished = 0;
    a.moving = 1;
    a.person.visible = 1;
    a.vanishAtGoal = 1;
    a.isVehicle = 0;
    a.gotoActive = 0;
    a.reverseDirection = 0;
    a.loopPath = 0;
    a.repeatPath = 0;
    a.currentPoint = 0;
    // The first goal is point 1 in the usual case, and point 2 or 0 in the special mission.
    a.targetPoint = p0.next;
    const ProgramPoint& goal = a.points[a.targetPoint];
    for (int k = 0; k < 3; ++k)
        a.targetPosition[k] = goal.position[k];
    a.desiredHeading = VEK_GetHeadingDegrees(a.person.x, a.person.z, goal.position[0], goal.position[2]);
    StartWalkClip(a, goal.run != 0);
    return true;
}

void UnloadActor(int32_t actor, const VEK_Vec4& point, const MissionPart& part)
{
    // An actor index outside the actor array unloads nothing.
    if (actor < 0 || actor >= PROGRAM_ACTOR_CAPACITY)
        return;
    ProgramActor& a = gProgramActors[actor];
    VEK_Vec4 centre;
    float spread = 0.0f;
    UnloadCentre(&centre, &spread);
    float direction;
    // A point with w > 0 sets the side of the centre the actor lands on. The heading from the
    // point to the centre, turned by 180 degrees, faces from the centre toward the point, and a
    // random turn of up to 90 degrees either way is added.
    if (point.w > 0.0f) {
        direction = VEK_GetHeadingDegrees(point.x, point.z, centre.x, centre.z) + 180.0f;
        const float turn = VEK_RandomFloat(0.0f, 90.0f);
        direction += VEK_RandomInt(0, 100) >= 50 ? turn : -turn;
    } else {
        direction = VEK_RandomFloat(0.0f, 360.0f);
    }
    // The reached target's own point radius, when set, replaces the spread.
    float distance = spread;
    const int32_t r = gMission.reachedTarget;
    if (r >= 0 && r < MISSION_TARGET_CAPACITY && part.targets[r].point.w > 0.0f)
        distance = part.targets[r].point.w;

    TakeOffVehicle(actor);
    DestroyProgramActorBody(&a);
    // Degrees go to radians with x along sin and z along cos: a direction of 0 puts the actor
    // distance units along +z from the centre, and 90 puts it along +x.
    const float rad = direction * 0.017453292f;
    a.person.x = centre.x + distance * std::sin(rad);
    a.person.z = centre.z + distance * std::cos(rad);
    // Raycasting actors take the centre's height, and the others take the point's height.
    a.person.y = a.raycast ? centre.y : point.y;
    a.fixedHeight = a.person.y;

    // With no exit program the actor walks (not runs) to the point and vanishes there.
    if (part.outProgramIndex < 0) {
        a.gotoActive = 1;
        a.gotoPoint[0] = point.x;
        a.gotoPoint[1] = point.y;
        a.gotoPoint[2] = point.z;
        a.gotoPoint[3] = 1.0f;
        StartWalkClip(a, false);
        a.finished = 0;
        a.moving = 1;
        a.person.visible = 1;
        a.vanishAtGoal = 1;
        return;
    }
    if (!FollowExitProgram(a, part.outProgramIndex)) {
        a.person.visible = 1;  // stands where it got out
        a.moving = 0;
    }
}

void Unload(int32_t c, int32_t o)
{
    MissionPart& current = gMission.parts[c];
    VEK_Vec4 point(0.0f, 0.0f, 0.0f, 0.0f);
    if (current.targets[0].actorTargetPoint.w > 0.0f)
        point = current.targets[0].actorTargetPoint;
    // Parts o up to c-1 are emptied, or parts 0 to c-1 when o equals c. For example, c=4 and o=2
    // unload parts 2 and 3.
    for (int32_t p = o == c ? 0 : o; p < c && p < gMission.partCount; ++p) {
        MissionPart& part = gMission.parts[p];
        for (int32_t k = 0; k < Count(part.carriedCount, MISSION_CARRIED_CAPACITY); ++k)
            UnloadActor(part.carriedActors[k], point, current);
        part.carriedCount = 0;
    }
}

// Reached only when someone waits in part c-1, so c is at least 1.
void GoBackOnePart(int32_t c)
{
    ++gMission.partBackCount;
    for (MissionTarget& t : gMission.parts[c].targets)
        t.done = 0;
    gMission.currentPart = c - 1;
    RestartPart();
    MissionPart& back = gMission.parts[c - 1];
    // A part marked targetOnce keeps its targets' done flags.
    if (back.targetOnce)
        return;
    for (MissionTarget& t : back.targets)
        t.done = 0;
    // Targets with no people, or with nobody still waiting, are marked done, so only targets with
    // waiting people stay open.
    for (int32_t t = 0; t < Count(back.targetCount, MISSION_TARGET_CAPACITY); ++t)
        if (back.targets[t].actorCount < 1 || !TargetWaiting(back.targets[t]))
            back.targets[t].done = 1;
}

void CopyTargets(MissionPart& part)
{
    const int32_t s = part.targetCopy;
    if (s < 0)
        return;
    // A source index at or beyond the part count is logged and nothing is copied.
    if (s >= gMission.partCount) {
        LogTextInt("part advance: the target copy names no part:", s);
        return;
    }
    const MissionPart& source = gMission.parts[s];
    part.targetCount = source.targetCount;
    for (int32_t t = 0; t < Count(source.targetCount, MISSION_TARGET_CAPACITY); ++t) {
        MissionTarget& target = part.targets[t];
        // After the copy the target shares the source's option records, so its own records are
        // released only when they differ from the source's.
        if (target.options != source.targets[t].options)
            ReleaseTargetOptions(&target);
        // The explosion and its armed flag belong to this part and survive the copy.
        const VEK_Vec4 explosion = target.explosion;
        const uint8_t armed = target.explosionArmed;
        target = source.targets[t];
        target.explosion = explosion;
        target.explosionArmed = armed;
    }
}

void NextPart(int32_t c)
{
    gMission.currentPart = c + 1;
    RestartPart();
    if (MissionPart* part = CurrentMissionPart())
        CopyTargets(*part);
}

void MissionSuccess()
{
    CueMissionSuccessMusic();
    PlayMissionVoice(true);
    ++gMissionsCompleted;
    gCareerPoints += gMission.reputation;
    // The mission number moves on only when the next mission's file exists, otherwise it wraps to
    // 1. Level progress grows only while the progress level is the one being played.
    if (MissionFileExists(gCurrentLevel, gMission.missionNumber + 1)) {
        ++gMission.missionNumber;
        if (gProgressLevel == gCurrentLevel)
            ++gProgressMissions;
    } else {
        gMission.missionNumber = 1;
    }
    SaveStats(gProfile);
    gFlightMusicOn = 0;
    gMission.active = 0;
    gMission.endPointReached = 0;
    // A longer message time than a part start's 100, for the success text.
    gMission.messageTimer = 150.0f;
}

}  // namespace

void AdvanceMissionPart()
{
    const int32_t c = gMission.currentPart;
    ClearReleasedPeople();
    MissionPart* part = CurrentMissionPart();
    if (!part) {
        // Past the last part (a sinking object's direct advance): nothing of a
        // part to board or unload, the mission ends.
        MissionSuccess();
        return;
    }
    bool unloaded = false, stays = false;
    const int32_t r = gMission.reachedTarget;
    // The reached target's people board. The part stays open while it has more than one target and
    // the helicopter has a free seat: for example, 2 of 4 seats taken with 3 targets stays.
    if (part->targetActorAction == 1 && part->rescueType == 0) {
        if (r >= 0)
            BoardTargetActors(r);
        VehicleInstance* heli = ControlledHeliInstance();
        stays = part->targetCount > 1 && heli && heli->passengerCount < heli->seatCount;
    } else if (part->targetActorAction == 2 && part->actorOutPartIndex >= 0) {
        Unload(c, part->actorOutPartIndex);
        unloaded = true;
    }
    if (unloaded || stays) {
        // After an unload at part 0 there is no part before it: nobody waits.
        const bool waiting = AnyoneWaiting(unloaded ? c - 1 : c);
        // With nobody waiting, the back count is reset and a stay is cancelled.
        if (!waiting) {
            gMission.partBackCount = 0;
            stays = false;
        }
        // An unload with people still waiting in the part before goes back to that part. An unload
        // with nobody waiting falls through to the next part or to success.
        if (unloaded && waiting) {
            GoBackOnePart(c);
            return;
        }
    }
    if (stays) {
        // Staying marks the reached target done and shows the part again.
        if (r >= 0 && r < MISSION_TARGET_CAPACITY)
            part->targets[r].done = 1;
        RestartPart();
        return;
    }
    // Finishing the last part ends the mission in success.
    if (c >= gMission.partCount - 1)
        MissionSuccess();
    else
        NextPart(c);
}
