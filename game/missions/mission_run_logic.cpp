/*
 * Runs the current mission part each frame and decides when it ends. RunMissionLogic draws the
 * message, records part and mission start times, and polls the buoy-drop action and pass-through
 * targets on every frame. At most once per second it checks the time limits and armed explosions,
 * then runs GoalTest, which picks a test by the part's type. Most goals end a part by starting a
 * screen fade, either the part-done or the target-done fade; a few call AdvanceDirectly instead.
 * All tests share gMission (hold clock, reached target, passed-target bits, fail reason, message
 * timer) and find the player's vehicle through the controlled indices, always checking helicopter,
 * then car, then ship.
 */
#include "mission_run.h"

#include "active_vehicle.h"
#include "actor_runner.h"
#include "bucket_rope.h"
#include "buildings.h"
#include "buoys.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "explosions.h"
#include "fire_dousing.h"
#include "game_camera.h"
#include "game_clock.h"
#include "game_texts.h"
#include "input_manager.h"
#include "mission_block.h"
#include "mission_load.h"
#include "music_cues.h"
#include "overlap_tests.h"
#include "player_state.h"
#include "screen_fade.h"
#include "ship_instance.h"
#include "terrain_grid.h"
#include "text_tables.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_physics_utils.h"

#include <cmath>

// Null when the array is missing or gControlledHeli lies outside [0, gVehicleInstanceCount); the
// car and ship lookups below check their own arrays the same way.
VehicleInstance* ControlledHeliInstance()
{
    if (!gVehicleInstances || gControlledHeli < 0 || gControlledHeli >= gVehicleInstanceCount)
        return nullptr;
    return &gVehicleInstances[gControlledHeli];
}

CarInstance* ControlledCarInstance()
{
    if (!gCarInstances || gControlledCar < 0 || gControlledCar >= gCarInstanceCount)
        return nullptr;
    return &gCarInstances[gControlledCar];
}

ShipInstance* ControlledShipInstance()
{
    if (!gShipInstances || gControlledShip < 0 || gControlledShip >= gShipInstanceCount)
        return nullptr;
    return &gShipInstances[gControlledShip];
}

// The position is the translation of the body's transform (elements 12-14) with w set to 1. On
// false, at is left untouched, so callers keep whatever default they put there.
bool ObjectPosition(const VEK_PhysicObject* object, VEK_Vec4* at)
{
    if (!object || !object->body)
        return false;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, object->body);
    *at = VEK_Vec4(m.m[12], m.m[13], m.m[14], 1.0f);
    return true;
}

// The first kind of vehicle found decides the result, so a missing body gives false even if
// another kind is also controlled. cameraDistance is written before the body is checked, so it may
// be set when false is returned. For a car or ship it is the first def value, and 0 without def
// values.
bool ControlledVehiclePosition(VEK_Vec4* at, float* cameraDistance)
{
    if (VehicleInstance* heli = ControlledHeliInstance()) {
        *cameraDistance = heli->defValues ? heli->defValues->cameraDistance : 0.0f;
        return ObjectPosition(heli->hullBody, at);
    }
    if (CarInstance* car = ControlledCarInstance()) {
        *cameraDistance = car->defValues ? car->defValues[0] : 0.0f;
        btRigidBody* body = CarBody(car);
        if (!body)
            return false;
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, body);
        *at = VEK_Vec4(m.m[12], m.m[13], m.m[14], 1.0f);
        return true;
    }
    if (ShipInstance* ship = ControlledShipInstance()) {
        *cameraDistance = ship->defValues ? ship->defValues[0] : 0.0f;
        return ObjectPosition(ship->body, at);
    }
    return false;
}

float TargetRingHeight(float targetRadius)
{
    // The reach (target radius plus mover radius, floored at 0) scaled by 0.75.
    return 0.75f * std::fmax(0.0f, targetRadius + kMissionMoverRadius);
}

// The ring's radius at that height on a sphere of radius reach: sqrt(reach² − (0.75·reach)²) ≈
// 0.66·reach. For example, reach 4 gives height 3 and radius sqrt(16 − 9) ≈ 2.65.
float TargetRingRadius(float targetRadius)
{
    const float reach = std::fmax(0.0f, targetRadius + kMissionMoverRadius), up = TargetRingHeight(targetRadius);
    return std::sqrt(std::fmax(0.0f, reach * reach - up * up));
}

namespace {

// Fade ids passed to StartScreenFade, and input action ids read from the input manager.
enum { FADE_PART_DONE = 8, FADE_TARGET_DONE = 10, FADE_LANDING = 18, ACTION_DROP = 11, ACTION_RESTART = 19 };
constexpr float kFailedTextTimer = 20.0f;  // the text box's full strength

// Hold and limit times subtract from this value as uint32_t, so elapsed times stay right across a
// wrap of the counter.
uint32_t Now() { return gGameTimeMs; }

// gMission.hookedTarget picks one of this part's targets. Its objectIndex must be a building index
// that has a body. On false, at is untouched.
bool HookedTargetObject(const MissionPart* part, VEK_Vec4* at)
{
    const int32_t t = gMission.hookedTarget;
    if (t < 0 || t >= MISSION_TARGET_CAPACITY)
        return false;  // names nothing
    const int32_t i = part->targets[t].objectIndex;
    if (!IsBuildingIndex(i) || !gBuildingBodies[i].body)
        return false;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, gBuildingBodies[i].body);
    *at = VEK_Vec4(m.m[12], m.m[13], m.m[14], 1.0f);
    return true;
}

// The object whose position the goal tests use; the origin without one.
VEK_Vec4 FindMover(const MissionPart* part)
{
    VEK_Vec4 at(0.0f, 0.0f, 0.0f, 1.0f);
    // Type 9 follows the hooked building, but only while the cargo hook joint exists; otherwise
    // the origin is used.
    if (part->type == 9) {
        if (!gCargoHookJoint || !HookedTargetObject(part, &at))
            at = VEK_Vec4(0.0f, 0.0f, 0.0f, 1.0f);
        return at;
    }
    // An on-foot goal (actorGoal 0) uses the player's body. If that body is missing, the origin
    // stays in at.
    if (part->actorGoal == 0) {
        ObjectPosition(gPlayerBody, &at);
        return at;
    }
    // Any other part uses the controlled vehicle, and its camera distance is thrown away.
    float unused = 0.0f;
    if (!ControlledVehiclePosition(&at, &unused))
        at = VEK_Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    return at;
}

bool MoverTouches(const VEK_Vec4& mover, float radius, const VEK_Vec4& sphere)
{
    // The sphere's w component serves as its radius.
    return SpheresOverlap(mover.x, mover.y, mover.z, radius, sphere.x, sphere.y, sphere.z, sphere.w);
}

int32_t TargetCount(const MissionPart* part)
{
    // Clamped to [0, MISSION_TARGET_CAPACITY], so every loop over targets stays inside the array
    // even with a negative or oversized count.
    return part->targetCount < 0 ? 0 : part->targetCount < MISSION_TARGET_CAPACITY ? part->targetCount
                                                                                    : MISSION_TARGET_CAPACITY;
}

// Engine state of the controlled vehicle (helicopter, else ground vehicle,
// else ship): 1 on, 0 off, -1 no vehicle.
int32_t ControlledEngine()
{
    if (VehicleInstance* heli = ControlledHeliInstance())
        return heli->engineOn ? 1 : 0;
    if (CarInstance* car = ControlledCarInstance())
        return car->engineOn ? 1 : 0;
    if (ShipInstance* ship = ControlledShipInstance())
        return ship->engineOn ? 1 : 0;
    return -1;
}

// Advances without a fade. partStartPending makes the next RunMissionLogic frame record the new
// part's start time, and the timer of 100 shows its text at full strength.
void AdvanceDirectly()
{
    ++gMission.currentPart;
    gMission.messageTimer = 100.0f;
    gMission.partStartPending = 1;
    PlayMissionVoice(false);
}

// Whether finishing the part changes something the player would see happen:
// people boarding or leaving, objects removed or put back, a rope or a load
// taken off. Only then does the part-done fade go to black; a pilot in the
// middle of a climb or a hover keeps the view.
bool PartDoneNeedsCover(const MissionPart* part)
{
    switch (part->type) {
    case 3: case 4: case 5: case 6: case 9: case 10: case 25: case 30: return true;
    default: break;
    }
    // Even a part of another type needs the black fade when it moves people, removes the rope or
    // objects, restores a replaced object, or while a person hangs on the rope or a load is
    // hooked.
    return part->targetActorAction != 0 || part->removeRope || part->removeObjects || part->unreplaceIndex >= 0 ||
           gMission.ropePerson != nullptr || gCargoHookJoint != nullptr;
}

void StartPartDoneFade(const MissionPart* part)
{
    // Both branches use the FADE_PART_DONE id; only the look of the fade differs.
    if (PartDoneNeedsCover(part))
        StartScreenFade(FADE_PART_DONE);
    else
        StartClearScreenFade(FADE_PART_DONE);
}

// Without targetOnce, one target ends the part. With it, the part ends only when every target is
// done. For example, with three targets and two done, completing one gives the target-done fade,
// and completing the third gives the part-done fade.
void CompleteTarget(MissionPart* part, int32_t t)
{
    part->targets[t].done = 1;
    if (!part->targetOnce) {
        StartPartDoneFade(part);
        return;
    }
    for (int32_t k = 0; k < TargetCount(part); ++k)
        if (!part->targets[k].done) {
            StartScreenFade(FADE_TARGET_DONE);
            return;
        }
    StartPartDoneFade(part);
}

void ResetHold()
{
    gMission.holding = 0;
    gMission.holdStartMs = Now();
}

// True once more than pointTimeMs has passed since holdStartMs.
bool HoldPassed(const MissionPart* part) { return (uint32_t)(Now() - gMission.holdStartMs) > part->pointTimeMs; }

// The first open target the mover touches now; -1 none, or while the
// helicopter carries a person on its hook.
int32_t TouchedTarget(const MissionPart* part, const VEK_Vec4& mover)
{
    VehicleInstance* heli = ControlledHeliInstance();
    // No target counts when no vehicle is controlled on a vehicle goal, or while the helicopter
    // alone carries a hooked person; a car, a ship or an on-foot goal (actorGoal 0) lifts that
    // block.
    if (!(ControlledCarInstance() || ControlledShipInstance() || part->actorGoal == 0 ||
          (heli && !heli->hookedPerson.active)))
        return -1;
    // The lowest-index open target wins.
    for (int32_t t = 0; t < TargetCount(part); ++t)
        if (!part->targets[t].done && MoverTouches(mover, kMissionMoverRadius, part->targets[t].point))
            return t;
    return -1;
}

// A part that ends as soon as its target is touched: flying through counts.
bool PassThroughPart(const MissionPart* part) { return part->type == 1 && part->pointTimeMs == 0; }

// Every frame: the targets of a pass-through part the mover touches, so that
// a pass at speed between two checks is not missed.
void NotePassedTargets(const MissionPart* part)
{
    if (!PassThroughPart(part))
        return;
    const int32_t t = TouchedTarget(part, FindMover(part));
    if (t < 0)
        return;
    // The bits are tagged with currentPart + 1, so 0 means no record; bits left by another part
    // are cleared before new ones are added.
    if (gMission.passedPart != gMission.currentPart + 1)
        gMission.passedTargets = 0;
    gMission.passedPart = gMission.currentPart + 1;
    gMission.passedTargets |= 1u << t;
}

// The open target passed through since the last check; -1 none. The record
// is used up either way.
int32_t TakePassedTarget(const MissionPart* part)
{
    // Bits recorded for another part are ignored. Both fields are cleared before the scan, so one
    // recorded pass serves at most one check.
    const uint32_t bits = gMission.passedPart == gMission.currentPart + 1 ? gMission.passedTargets : 0u;
    gMission.passedTargets = 0;
    gMission.passedPart = 0;
    for (int32_t t = 0; t < TargetCount(part); ++t)
        if ((bits & (1u << t)) && !part->targets[t].done)
            return t;
    return -1;
}

// Goal test for parts of types 1, 2 and 9. A target counts as reached when the mover touches it
// now or, on a pass-through part, passed through it since the last check. The mover must then stay
// there for pointTimeMs before the target completes. Type 2 also needs the engine off; turning it
// back on cancels the hold.
void ReachTarget(MissionPart* part, const VEK_Vec4& mover)
{
    // Kept in gMission so LandingTarget and the people-walking helpers can see it.
    gMission.reachedTarget = TouchedTarget(part, mover);
    VehicleInstance* heli = ControlledHeliInstance();
    // Taken even when a touch already found a target, so the pass record is always used up.
    const int32_t passed = PassThroughPart(part) ? TakePassedTarget(part) : -1;
    if (gMission.reachedTarget < 0)
        gMission.reachedTarget = passed;
    // The rope's own half completes a target while the hook is down; a
    // carried load's part (type 9) needs the hook to move its mover at all.
    if (gCargoHookBody && part->type != 9)
        return;
    const int32_t t = gMission.reachedTarget;
    if (t < 0) {
        // A timed part loses its hold when the mover leaves. A pass-through part (pointTimeMs 0)
        // has no hold to lose.
        if (part->pointTimeMs != 0)
            ResetHold();
        return;
    }
    const int32_t engine = ControlledEngine();
    const bool type2 = part->type == 2;
    // The hold starts the first time a target is reached. For type 2 it starts only when the
    // engine is off (0, not −1 for no vehicle), and the target's people start walking at that
    // moment.
    if (!gMission.holding) {
        if (!type2) {
            gMission.holding = 1;
            gMission.holdStartMs = Now();
        } else if (engine == 0) {
            gMission.holding = 1;
            StartTargetPeopleWalking();
            gMission.holdStartMs = Now();
        }
    }
    // An instant part completes on touch, though type 2 still waits for the engine to be off.
    if (part->pointTimeMs == 0) {
        if (!type2 || engine == 0)
            CompleteTarget(part, t);
        return;
    }
    // An engine started again during a type 2 hold restarts the clock and stops the people.
    if (type2 && engine == 1) {
        gMission.holdStartMs = Now();
        gMission.holding = 0;
        StopTargetPeopleWalking();
        return;
    }
    if (!HoldPassed(part))
        return;
    if (heli) {
        // With a hooked slot, the hold restarts while the rope is shorter than gRopeLength − 2.
        // For example, with a full length of 20, a rope of 17 resets the hold and 18.5 lets it
        // finish.
        if (heli->hookedSlot >= 0 && heli->ropeLength < gRopeLength - 2.0f) {
            ResetHold();
            return;
        }
        if (!type2 || engine == 0)
            CompleteTarget(part, t);
        return;
    }
    if (ControlledCarInstance() || ControlledShipInstance()) {
        if (!type2 || engine == 0)
            CompleteTarget(part, t);
        return;
    }
    // Without any controlled vehicle, only an on-foot goal can complete.
    if (part->actorGoal == 0)
        CompleteTarget(part, t);
}

// Type 4: the hooked building must rest inside an open target, and the last matching target wins.
// While the joint still holds it, the hold clock keeps restarting, so the hold time counts only
// after release.
void DeliverHookedObject(MissionPart* part)
{
    VEK_Vec4 object;
    if (!HookedTargetObject(part, &object))
        return;
    int32_t match = -1;
    for (int32_t t = 0; t < TargetCount(part); ++t)
        if (!part->targets[t].done && MoverTouches(object, kMissionMoverRadius, part->targets[t].point))
            match = t;
    if (match < 0) {
        if (part->pointTimeMs != 0)
            ResetHold();
        return;
    }
    if (gCargoHookJoint) {
        gMission.holdStartMs = Now();
        return;
    }
    if (!gMission.holding) {
        gMission.holding = 1;
        gMission.holdStartMs = Now();
    }
    if (part->pointTimeMs == 0 || HoldPassed(part))
        CompleteTarget(part, match);
}

void SubmergeHookedObject(MissionPart* part)
{
    // Once gBucketReady is set, the part advances on the next check without any test.
    if (gBucketReady) {
        AdvanceDirectly();
        return;
    }
    VEK_Vec4 object;
    if (!HookedTargetObject(part, &object))
        return;
    // In dev mode, a held key counts as submerged whatever the height.
    const bool forced = gDevMode && VEK_IsKeyDown(32);
    // Only an object below height 0 starts or keeps the hold. When the hold ends, it sets
    // gBucketReady and advances.
    if (object.y >= 0.0f && !forced) {
        ResetHold();
        return;
    }
    if (!gMission.holding) {
        gMission.holding = 1;
        gMission.holdStartMs = Now();
    }
    if (part->pointTimeMs == 0 || HoldPassed(part)) {
        gBucketReady = 1;
        AdvanceDirectly();
    }
}

// Type 6 does nothing until dousing has started and while gBucketReady is set. With no cell
// burning, the part ends.
void PutFireOut()
{
    if (gBucketReady || !gDousingStarted)
        return;
    if (!gAnyCellBurning) {
        StartScreenFade(FADE_PART_DONE);
        return;
    }
    // Back to the part that fetches water; at part 0 there is none before
    // it, so part 0 starts again.
    if (gMission.currentPart > 0)
        --gMission.currentPart;
    gMission.messageTimer = 100.0f;
    gMission.partStartPending = 1;
    gMission.holding = 0;
    // Targets of the returned-to part are reopened only when it lacks targetOnce.
    if (MissionPart* back = CurrentMissionPart())
        if (!back->targetOnce)
            for (MissionTarget& t : back->targets)
                t.done = 0;
}

// Type 10: once the joint is gone and the hooked building is below height 0, the part advances. If
// no part follows, the mission stops with the part-done fade.
void HookedObjectSinks(MissionPart* part)
{
    VEK_Vec4 object;
    if (gCargoHookJoint || !HookedTargetObject(part, &object) || object.y >= 0.0f)
        return;
    AdvanceDirectly();
    if (!CurrentMissionPart()) {
        gMission.active = 0;
        StartScreenFade(FADE_PART_DONE);
    }
}

// Any helicopter instance counts, not just the controlled one. The player's sphere is twice the
// model's bound radius, and the hull's is 0.75 of its bound radius.
bool WalkerReachesHelicopter()
{
    if (!gPlayerOnFoot || !gPlayerBody)
        return false;
    VEK_Vec4 player;
    if (!ObjectPosition(gPlayerBody, &player))
        return false;
    const float playerRadius = 2.0f * gPlayerModel.boundRadius;
    for (int32_t i = 0; gVehicleInstances && i < gVehicleInstanceCount; ++i) {
        VehicleInstance& heli = gVehicleInstances[i];
        VEK_Vec4 hull;
        if (!ObjectPosition(heli.hullBody, &hull))
            continue;
        if (SpheresOverlap(player.x, player.y, player.z, playerRadius, hull.x, hull.y, hull.z,
                           0.75f * heli.hullModel.boundRadius))
            return true;
    }
    return false;
}

// The landing finds the target it stands in itself: the one an earlier
// reach test left is gone when a check fell between that part's end and
// its advance, and a helicopter landed in another target of the part
// must count there.
void LandingTarget(MissionPart* part, const VEK_Vec4& mover)
{
    VehicleInstance* heli = ControlledHeliInstance();
    // Another fade running (a get-in or get-out) would take the landing's
    // action: the next check starts it.
    if (gMission.landingState != 0 || !heli || heli->engineOn || gScreenFade.state != 0)
        return;
    // The stored target is reused if it is still open and still touched; otherwise a fresh touch
    // search runs.
    int32_t t = gMission.reachedTarget;
    if (t < 0 || t >= TargetCount(part) || part->targets[t].done ||
        !MoverTouches(mover, kMissionMoverRadius, part->targets[t].point))
        t = TouchedTarget(part, mover);
    if (t < 0)
        return;
    gMission.reachedTarget = t;
    StartScreenFade(FADE_LANDING);
    // A landingState other than 0 keeps later checks from starting the landing again.
    gMission.landingState = 1;
    gMission.landingActor = part->targets[t].entries[0].actor;
}

// Type 30: a buoy touching a target (radius 1) marks it done, and one buoy may mark several
// targets. Count covers only this check, so every target must hold a buoy at once. A part with no
// targets ends at its first check.
void DropBuoysGoal(MissionPart* part)
{
    bool matched[MISSION_TARGET_CAPACITY] = {};
    int32_t count = 0;
    for (VEK_PhysicObject* buoy : gBuoyBodies) {
        VEK_Vec4 at;
        if (!ObjectPosition(buoy, &at))
            continue;
        for (int32_t t = 0; t < TargetCount(part); ++t)
            if (!matched[t] && MoverTouches(at, 1.0f, part->targets[t].point)) {
                matched[t] = true;
                part->targets[t].done = 1;
                ++count;
            }
    }
    if (count == TargetCount(part))
        StartScreenFade(FADE_PART_DONE);
}

bool HeliHighAbove(const VehicleInstance* heli)
{
    VEK_Vec4 at;
    if (!ObjectPosition(heli->hullBody, &at))
        return false;
    // The height is measured above the terrain or height 0, whichever is higher; more than 50
    // counts as high.
    return at.y - std::fmax(GetTerrainHeight(at.x, at.z), 0.0f) > 50.0f;
}

// Types 14 to 17 end when the player is in a helicopter, a car, a ship, or no helicopter. Types 20
// to 23 test the helicopter's engine, height and hover. Unlisted types never end here.
void GoalTest(MissionPart* part)
{
    const VEK_Vec4 mover = FindMover(part);
    VehicleInstance* heli = ControlledHeliInstance();
    switch (part->type) {
    case 1: case 2: case 9: ReachTarget(part, mover); break;
    case 3:
        // Type 3 ends as soon as any load is hooked. The hooked target is marked done only when
        // its index is in range.
        if (gCargoHookJoint) {
            if (gMission.hookedTarget >= 0 && gMission.hookedTarget < MISSION_TARGET_CAPACITY)
                part->targets[gMission.hookedTarget].done = 1;
            StartScreenFade(FADE_PART_DONE);
        }
        break;
    case 4: DeliverHookedObject(part); break;
    case 5: SubmergeHookedObject(part); break;
    case 6: PutFireOut(); break;
    case 10: HookedObjectSinks(part); break;
    case 11: if (WalkerReachesHelicopter()) StartPartDoneFade(part); break;
    case 14: if (heli) StartPartDoneFade(part); break;
    case 15: if (ControlledCarInstance()) StartPartDoneFade(part); break;
    case 16: if (ControlledShipInstance()) StartPartDoneFade(part); break;
    case 17: if (!heli) StartPartDoneFade(part); break;
    case 20: if (heli && heli->engineOn) StartPartDoneFade(part); break;
    case 21: if (heli && !heli->engineOn) StartPartDoneFade(part); break;
    case 22: if (heli && heli->engineOn && HeliHighAbove(heli)) StartPartDoneFade(part); break;
    case 23: if (heli && heli->engineOn && heli->hoverMode) StartPartDoneFade(part); break;
    case 25: LandingTarget(part, mover); break;
    case 30: DropBuoysGoal(part); break;
    default: break;
    }
}

// Each armed explosion sphere goes off once, the first time the mover touches it; clearing
// explosionArmed keeps it from firing again.
void Explosions(MissionPart* part)
{
    const VEK_Vec4 mover = FindMover(part);
    for (int32_t t = 0; t < TargetCount(part); ++t) {
        MissionTarget& target = part->targets[t];
        if (target.explosionArmed && MoverTouches(mover, kMissionMoverRadius, target.explosion)) {
            target.explosionArmed = 0;
            SpawnExplosionBurst(target.explosion);
        }
    }
}

void DropBuoy()
{
    VehicleInstance* heli = ControlledHeliInstance();
    if (!heli || !heli->engineOn || !heli->hullBody || !heli->hullBody->body)
        return;
    const int32_t joint = VEK_FindJointByComment(&heli->hullModel, "#rope");
    VEK_Vec4 at;
    if (joint < 0 || !VEK_GetBodyJointPosition(heli->hullBody->body, joint, &at))
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, heli->hullBody->body);
    for (int k = 0; k < 3; ++k)
        m.m[12 + k] = (&at.x)[k] - 4.0f * m.m[4 + k];
    const float vy = VEK_GetBodyLinearVelocity(heli->hullBody->body).y();
    CreateBuoyBody(m, vy < 0.0f ? vy - 2.5f : -2.5f);
}

// Edge trigger: one buoy per press. The latch clears only when the action value drops to 0 or
// below, and a missing input manager counts as released.
void DropKey()
{
    const float value = gInputManager ? VEK_GetActionValue(gInputManager, ACTION_DROP) : 0.0f;
    if (value <= 0.0f) {
        gMission.dropKeyLatch = 0;
        return;
    }
    if (gMission.dropKeyLatch)
        return;
    gMission.dropKeyLatch = 1;
    DropBuoy();
}

// "Time is up. " before the failure text of a time limit, and the like.
std::string FailReasonLine()
{
    int32_t line = -1;
    const char* fallback = "";
    // Only the time-up and crash reasons have a line; every other reason gives an empty string.
    if (gMission.failReason == MISSION_FAIL_TIME_UP) {
        line = GAME_TEXT_TIME_UP;
        fallback = "Time is up.";
    } else if (gMission.failReason == MISSION_FAIL_CRASHED) {
        line = GAME_TEXT_CRASHED;
        fallback = "The helicopter crashed.";
    }
    if (line < 0)
        return std::string();
    std::string reason = FormatGameText(GameText(line), {});
    // Trailing newlines and spaces are trimmed, so exactly one space joins the reason to the
    // failure text.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    // Content older than these lines still says why.
    return (reason.empty() ? std::string(fallback) : reason) + " ";
}

// Does nothing when the draw seam is not installed or the text is empty. The message timer sets
// how strongly the text shows.
void DrawText(const std::string& text)
{
    if (gMissionRunSeams.drawMissionText && !text.empty())
        gMissionRunSeams.drawMissionText(text.c_str(), gMission.messageTimer, 0);
}

}  // namespace

// Texts take precedence in this order: the failure text, then the part-back text while
// partBackCount > 0, then the intro camera's monitor text, then the part's own text with its key
// names.
std::string MissionMessageText()
{
    const MissionPart* part = CurrentMissionPart();
    if (gMission.failed) {
        // A part's own failure text may name the same keys as the game's prompt.
        const char* text = part && part->failText ? part->failText : GameText(24);
        // The failure text gets the restart binding's name and "ESCAPE" as its two inputs.
        return FailReasonLine() + FormatGameText(text, {GetActionBindingName(ACTION_RESTART), "ESCAPE"});
    }
    if (part && gMission.partBackCount > 0 && part->partBackText)
        return FormatGameText(part->partBackText, {});
    if (gIntroCamera)
        return gMission.monitorText ? FormatGameText(gMission.monitorText, {}) : std::string();
    if (!part || !part->text)
        return std::string();
    const char* names[MISSION_TEXT_INPUT_CAPACITY] = {};
    const int32_t n = part->textInputCount;
    // A textInputCount outside 1 to MISSION_TEXT_INPUT_CAPACITY formats the text without any
    // names. Slots past n stay null.
    if (n < 1 || n > MISSION_TEXT_INPUT_CAPACITY)
        return FormatGameText(part->text, {});
    for (int32_t i = 0; i < n; ++i)
        names[i] = GetActionBindingName(part->textInputs[i]);
    return FormatGameText(part->text, {names[0], names[1], names[2], names[3], names[4], names[5], names[6], names[7]});
}

void UpdateMissionOverlay()
{
    // The timer falls by 0.2 per frame factor. From 100 at factor 1, it reaches 0 after 500
    // frames, and the text starts to fade once it drops below 20.
    if (gMission.messageTimer > 0.0f)
        gMission.messageTimer = std::fmax(0.0f, gMission.messageTimer - 0.2f * gFrameFactor);
    // A failed mission waits for the restart or the menu: its text stays up
    // (at full strength) until then, not for a few seconds only.
    if (gMission.active && gMission.failed)
        gMission.messageTimer = std::fmax(gMission.messageTimer, kFailedTextTimer);
    // An active mission runs the installed logic, which draws its own text. An inactive one still
    // shows the stored messageText until its timer runs out.
    if (gMission.active) {
        if (gMission.logic)
            gMission.logic();
    } else if (gMission.messageTimer > 0.0f && gMissionRunSeams.drawMissionText) {
        gMissionRunSeams.drawMissionText(gMission.messageText, gMission.messageTimer, 0);
    }
}

void RunMissionLogic()
{
    if (gMission.messageTimer > 0.0f)
        DrawText(MissionMessageText());
    MissionPart* part = CurrentMissionPart();
    const uint32_t now = Now();
    if (part && gMission.partStartPending) {
        gMission.partStartPending = 0;
        gMission.partStartMs = now;
        // Starting part 0 or 1 also restarts the whole mission's clock.
        if (gMission.currentPart <= 1)
            gMission.missionStartMs = now;
    }
    if (part && part->type == 30 && !gMission.failed)
        DropKey();
    if (part && !gMission.failed)
        NotePassedTargets(part);
    // Everything below runs only when more than 1000 ms have passed since the last check.
    if ((uint32_t)(now - gMission.lastCheckMs) <= 1000)
        return;
    gMission.lastCheckMs = now;
    if (gMission.failed)
        return;
    if (gMission.missionTimeMs != 0 && (uint32_t)(now - gMission.missionStartMs) > gMission.missionTimeMs)
        FailMissionFor(MISSION_FAIL_TIME_UP);
    if (!part)
        return;  // no current part: nothing of a part runs
    // Both the mission limit and the part limit may fail in the same check.
    if (part->timeLimitMs != 0 && (uint32_t)(now - gMission.partStartMs) > part->timeLimitMs)
        FailMissionFor(MISSION_FAIL_TIME_UP);
    // Explosions still run in the check that just failed on time; the goal test does not.
    Explosions(part);
    if (!gMission.failed)
        GoalTest(part);
}

// An earlier reason is kept when the mission has already failed; otherwise MISSION_FAIL_OTHER is
// used. Either way, the music cue and the full text timer run again.
void TriggerMissionFail() { FailMissionFor(gMission.failed ? gMission.failReason : (uint8_t)MISSION_FAIL_OTHER); }

void FailMissionFor(uint8_t reason)
{
    gMission.failed = 1;
    gMission.failReason = reason;
    gMission.messageTimer = 100.0f;
    CueMissionFailedMusic();
}

// Only the controlled helicopter's wreck fails an active mission.
void FailMissionHelicopterWrecked(const VehicleInstance* heli)
{
    if (gMission.active && heli && heli == ControlledHeliInstance())
        FailMissionFor(MISSION_FAIL_CRASHED);
}

namespace {

// Each active person of the reached target's option records who was not struck.
template <typename Fn>
void ForReachedTargetPeople(Fn fn)
{
    const MissionPart* part = CurrentMissionPart();
    const int32_t r = gMission.reachedTarget;
    if (!part || r < 0 || r >= MISSION_TARGET_CAPACITY)
        return;
    const MissionTarget& t = part->targets[r];
    // Null options mean nobody. People indexes outside MISSION_PEOPLE_CAPACITY are skipped.
    for (int32_t i = 0; t.options && i < t.actorCount; ++i) {
        const int32_t who = t.options[i].person;
        if (who < 0 || who >= MISSION_PEOPLE_CAPACITY)
            continue;
        MissionPerson& p = gMissionPeople[who];
        if (p.active && !p.struck)
            fn(p);
    }
}

}  // namespace

void StartTargetPeopleWalking()
{
    ForReachedTargetPeople([](MissionPerson& p) {
        // The same number serves as both carry mode and animation: 18 for zombies, 2 for everyone
        // else.
        const int32_t walk = p.zombie ? 18 : 2;
        SetActorCarryMode(&p, walk);
        SetPersonAnimation(&p, walk);
    });
}

void StopTargetPeopleWalking()
{
    // Each person goes back to their own baseAnimation.
    ForReachedTargetPeople([](MissionPerson& p) { SetPersonAnimation(&p, p.baseAnimation); });
}
