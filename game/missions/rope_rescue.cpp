/*
 * Runs one frame of the rope rescue. UpdateRopeRescue picks the person to hook and works out where
 * the rope end is. ControlRope then pays the rope out or reels it in and shows a HUD reason. While
 * the person is within reach the hold runs, and once the hold time has passed HoistAboard takes
 * over. State shared across frames lives in gMission (ropePerson, holding, holdStartMs) and on the
 * helicopter (hookedSlot, ropeLatch, ropeLength). The visible transitions are asked of the screen
 * fade by number, and the choosing, hooking and hoisting steps wait until no fade is running.
 */
#include "rope_rescue.h"

#include <cmath>

#include "active_vehicle.h"
#include "actor_record.h"
#include "bucket_rope.h"
#include "game_clock.h"
#include "game_texts.h"
#include "day_lighting.h"
#include "mission_block.h"
#include "player_state.h"
#include "screen_fade.h"
#include "text_tables.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "vek_physics_utils.h"

namespace {

// The failure texts are offsets from these bases: a check's code is added to TEXT_CANNOT_LOWER or
// to TEXT_REELING_IN.
enum {
    TEXT_ROPE_GOING = 11,
    TEXT_CANNOT_LOWER = 16,  // 17 too high above the person, 18 too fast
    TEXT_REELING_IN = 19,    // 20 too high above the person, 21 too fast
    FADE_LOWER_ROPE = 5,
    FADE_ROPE_UP = 6,
    FADE_PART_DONE = 8,
    FADE_NEXT_PERSON = 13,
};

// The rope joint may be at most 30 above the person's head point, which is the person's y plus
// kPersonHeight. The hull must move slower than 15. The person holds on within 4 of the rope end.
const float kMaxHeightAbovePerson = 30.0f;
const float kMaxSpeed = 15.0f;
const float kHookReach = 4.0f;
const float kPersonHeight = 2.0f;

void ShowText(int32_t line)
{
    if (const char* text = GameText(line))
        PushHudMessage(text);
}

// Only a fade level of exactly 0 counts. A fade at any other level pauses the choosing, the
// hooking and the hoisting.
bool NoFade() { return gScreenFade.level == 0.0f; }

btRigidBody* HullBody(const VehicleInstance* heli)
{
    return heli && heli->hullBody ? heli->hullBody->body : nullptr;
}

// Bounded by both the part's count and the array, so an oversized targetCount can never index past
// targets.
bool ValidTarget(const MissionPart* part, int32_t t)
{
    return t >= 0 && t < part->targetCount && t < MISSION_TARGET_CAPACITY;
}

ProgramActor* ActorOf(int32_t index)
{
    return index >= 0 && index < PROGRAM_ACTOR_CAPACITY ? &gProgramActors[index] : nullptr;
}

// The hold restarts only in a part that has a hold time.
void ResetHold(const MissionPart* part)
{
    // With pointTimeMs 0 nothing is touched, so a part without a hold time neither unmarks the
    // person nor restarts the clock.
    if (part->pointTimeMs == 0)
        return;
    if (gMission.ropePerson)
        gMission.ropePerson->marked = 0;
    gMission.holding = 0;
    gMission.holdStartMs = gGameTimeMs;
}

// Something under the rope end, straight down from the rope joint; game
// objects do not count.
bool SomethingUnderRope(const VEK_Vec4& from, float length)
{
    if (!VEK_PHYSICS_WORLD)
        return false;
    btVector3 hit, normal;
    // The hit point and the normal are thrown away; only whether the ray hit anything matters.
    return VEK_CastRay(VEK_PHYSICS_WORLD, btVector3(from.x, from.y, from.z),
                       btVector3(from.x, from.y - length, from.z), VEK_CF_GAME_QUERY_SKIP, nullptr, &hit,
                       &normal) != nullptr;
}

// Reels in at the danger speed; at length 0 the rope is taken up. Without
// hoist data the length stays, so a rope at 0 goes up at once.
void ReelIn(VehicleInstance* heli)
{
    // Example: length 5, ropeSpeedDanger 2 and gFrameFactor 1 give 3. fmax keeps the length from
    // going below 0, so the exact-zero check that follows can fire.
    if (heli->ropeLength > 0.0f && heli->hoistDef)
        heli->ropeLength = std::fmax(0.0f, heli->ropeLength - heli->hoistDef->ropeSpeedDanger * gFrameFactor);
    if (heli->ropeLength == 0.0f)
        StartScreenFade(FADE_ROPE_UP);
}

void PayOut(VehicleInstance* heli, float length)
{
    // Pay-out stops 2 short of the full length. With L = 20 the rope grows to 18 and no further,
    // and the going text is shown every frame.
    const float most = length - 2.0f;
    if (heli->hoistDef && heli->ropeLength < most)
        heli->ropeLength = std::fmin(most, heli->ropeLength + heli->hoistDef->ropeSpeedDown * gFrameFactor);
    ShowText(TEXT_ROPE_GOING);
}

// The person of target t nearest the helicopter in the x-z plane; a later
// slot wins only when strictly nearer.
void ChooseRopePerson(VehicleInstance* heli, const MissionTarget& target, const VEK_Vec4& H)
{
    // Entries in state 2 or above (already aboard) and entries without an actor are skipped. When
    // none is left, hookedSlot and ropePerson keep their previous values.
    int32_t chosen = -1;
    float best = 0.0f;
    for (int32_t j = 0; j < target.actorCount && j < TARGET_ACTOR_CAPACITY; ++j) {
        const TargetActorEntry& e = target.entries[j];
        const ProgramActor* a = ActorOf(e.actor);
        if (e.state > 1 || !a)
            continue;
        const float dx = a->person.x - H.x, dz = a->person.z - H.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (chosen < 0 || d < best) {
            chosen = j;
            best = d;
        }
    }
    if (chosen < 0)
        return;
    heli->hookedSlot = chosen;
    gMission.ropePerson = &gProgramActors[target.entries[chosen].actor].person;
}

void ControlRope(VehicleInstance* heli, const MissionPart* part, const MissionTarget& target,
                 const VEK_Matrix& hull)
{
    // L is the full rope length used by every check. above is how far the rope joint sits over the
    // person's head point; a negative value means the joint is below it.
    const float L = gRopeLength;
    VEK_Vec4 W;
    if (!VEK_GetJointRestPositionWorld(&heli->hullModel, heli->ropeJoint, hull, &W))
        return;
    const float P = gMission.ropePerson->y + kPersonHeight;
    const float dx = W.x - target.point.x, dz = W.z - target.point.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const float s = VEK_GetBodyLinearVelocity(HullBody(heli)).length();
    const float above = W.y - P;
    VEK_Vec4 V;
    // While the player is on foot the rope is left exactly as it is.
    if (gPlayerOnFoot)
        return;
    // Outside the target's radius (point.w), a hanging rope is reeled in with no message.
    if (d >= target.point.w) {
        if (gRopeJoint)
            ReelIn(heli);
        return;
    }
    if (gRopeJoint) {
        if (heli->hookedPerson.active) {
            ShowText(TEXT_ROPE_GOING);
            return;
        }
        int32_t code = 0;  // 0 pays out; 3 blocked or low, 4 too high, 5 too fast
        if (VEK_GetBodyJointPosition(HullBody(heli), heli->ropeJoint, &V)) {
            // A rope end that would reach below height 0 counts the same as something in the way.
            if (SomethingUnderRope(V, L) || V.y - L < 0.0f)
                code = 3;
            else if (above > kMaxHeightAbovePerson)
                code = 4;
            else if (s > kMaxSpeed)
                code = 5;
        }
        if (code == 0) {
            PayOut(heli, L);
            return;
        }
        ReelIn(heli);
        ShowText(TEXT_REELING_IN + code - 3);
        ResetHold(part);
        return;
    }
    // Codes are set only while there is no cargo hook body. With a hook body the going text shows
    // unless the check below stops it.
    int32_t code = -1;  // -1 free; 0 low or blocked, 1 too high, 2 too fast
    if (!gCargoHookBody) {
        if (W.y - L < 0.0f)
            code = 0;
        else if (above > kMaxHeightAbovePerson)
            code = 1;
        else if (s > kMaxSpeed)
            code = 2;
    }
    // Lowering needs both limits to hold strictly. Something under the rope cancels it and resets
    // the hold. A rope end that would still be above 0 starts the lowering fade.
    if (above < kMaxHeightAbovePerson && s < kMaxSpeed && VEK_GetBodyJointPosition(HullBody(heli), heli->ropeJoint, &V)) {
        if (SomethingUnderRope(V, L)) {
            ShowText(TEXT_CANNOT_LOWER);
            ResetHold(part);
            return;
        }
        if (V.y - L > 0.0f)
            StartScreenFade(FADE_LOWER_ROPE);
    }
    ShowText(code < 0 ? TEXT_ROPE_GOING : TEXT_CANNOT_LOWER + code);
    if (code >= 0)
        ResetHold(part);
}

// An entry still waiting (state 0 or 1) that names an actor.
bool OpenSlot(const TargetActorEntry& e) { return e.state <= 1 && e.actor >= 0; }

// A full helicopter ends the part by fade without taking the person. Otherwise the slot becomes
// state 2, the actor is recorded as carried while the array has room, and the actor loses its
// body.
void HoistAboard(VehicleInstance* heli, MissionPart* part, MissionTarget& target)
{
    // Without definition values the capacity is 0, so the part ends at once.
    const int32_t capacity = heli->defValues ? heli->defValues->capacity : 0;
    if (capacity <= part->carriedCount) {
        StartScreenFade(FADE_PART_DONE);
        return;
    }
    TargetActorEntry& slot = target.entries[heli->hookedSlot];
    gMission.ropePerson->marked = 0;
    gMission.holding = 0;
    gMission.holdStartMs = gGameTimeMs;
    slot.state = 2;
    if (part->carriedCount < MISSION_CARRIED_CAPACITY)
        part->carriedActors[part->carriedCount++] = slot.actor;
    // The seat itself is taken, with its pose, when the rope comes up.
    if (ProgramActor* a = ActorOf(slot.actor))
        DestroyProgramActorBody(a);
    // The target counts as done once none of its entries is still waiting.
    bool open = false;
    for (int32_t j = 0; j < target.actorCount && j < TARGET_ACTOR_CAPACITY; ++j)
        open = open || target.entries[j].state <= 1;
    if (!open)
        target.done = 1;
    bool allDone = true;
    for (int32_t k = 0; k < part->targetCount && k < MISSION_TARGET_CAPACITY; ++k)
        allDone = allDone && part->targets[k].done;
    // The part ends when it has no targets, when every target is done, or when the seats have just
    // filled. Otherwise the fade to the next person runs. Example: capacity 4, the third person
    // aboard and one target still open give FADE_NEXT_PERSON.
    StartScreenFade(part->targetCount == 0 || allDone || part->carriedCount == capacity ? FADE_PART_DONE
                                                                                          : FADE_NEXT_PERSON);
}

}  // namespace

void UpdateRopeRescue(int32_t t)
{
    MissionPart* part = CurrentMissionPart();
    VehicleInstance* heli = gActiveHeli;
    if (!part)
        return;
    const bool validTarget = ValidTarget(part, t);
    VEK_Matrix hull;
    // H stays at the origin without a hull. Every later use of H or R is behind haveHull or
    // ropeReady.
    const bool haveHull = heli && HullBody(heli) && VEK_GetBodyTransform(&hull, HullBody(heli));
    VEK_Vec4 H(0.0f, 0.0f, 0.0f);
    if (haveHull)
        H = VEK_Vec4(hull[12], hull[13], hull[14]);

    // 7: the person for the rope follows the helicopter.
    if (haveHull && validTarget && !heli->hookedPerson.visible && NoFade() && part->ropeKind == 0)
        ChooseRopePerson(heli, part->targets[t], H);
    // Without a chosen person nothing else runs this frame, not even pay-out or reel-in.
    if (!gMission.ropePerson)
        return;

    // 9: the rope's lower end once it hangs, else the helicopter.
    VEK_Vec4 R = H;
    // With a hook body, the rope end is gRopeAttachBottom carried into the hook's frame. Otherwise
    // reach is measured from the hull's origin.
    if (part->rescueType && gCargoHookBody && gCargoHookBody->body) {
        VEK_Matrix hook;
        VEK_GetBodyTransform(&hook, gCargoHookBody->body);
        R = VEK_MulMatrixVector(hook, VEK_Vec4(gRopeAttachBottom[0], gRopeAttachBottom[1], gRopeAttachBottom[2]));
    }
    // A rope rescue needs the part's rescueType set and a rope joint on the hull model.
    const bool ropeReady = haveHull && part->rescueType && heli->ropeJoint >= 0;

    // 10: paying out and reeling in.
    if (ropeReady && validTarget)
        ControlRope(heli, part, part->targets[t], hull);

    // 11: the person within reach of the rope end holds on.
    if (ropeReady && !heli->hookedPerson.visible && NoFade()) {
        MissionPerson* p = gMission.ropePerson;
        const float dx = p->x - R.x, dy = p->y - R.y, dz = p->z - R.z;
        // Within 4 in three dimensions, the hold clock starts on the first frame only, and the
        // latch and the mark are set on every frame. Leaving reach resets the hold when the part
        // has a hold time.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < kHookReach) {
            if (!gMission.holding) {
                gMission.holdStartMs = gGameTimeMs;
                gMission.holding = 1;
            }
            heli->ropeLatch = 1;
            p->marked = 1;
        } else {
            ResetHold(part);
        }
    }

    // 12: held long enough, the person goes aboard.
    if (!gRopeJoint || !ropeReady || !validTarget || heli->hookedSlot < 0 ||
        heli->hookedSlot >= TARGET_ACTOR_CAPACITY || !gMission.holding || heli->hookedPerson.visible || !NoFade() ||
        static_cast<uint32_t>(gGameTimeMs - gMission.holdStartMs) <= part->pointTimeMs)
        return;
    // Reached only after the hold has lasted strictly longer than pointTimeMs. The unsigned
    // difference keeps the comparison valid across a clock wrap. With 1500, the hoist happens on
    // the first frame more than 1500 ms after the hold began.
    MissionTarget& target = part->targets[t];
    // A slot already aboard, or one without an actor, is never hoisted a second time.
    if (!OpenSlot(target.entries[heli->hookedSlot]))
        return;
    HoistAboard(heli, part, target);
}
