/*
 * Runs the program actors each frame. UpdateProgramsFrame first updates the mission people and the
 * hoist, then steps every used actor slot through UpdatePrograms. For an actor without a ragdoll,
 * one update scans for obstacles into a Frame, reacts to a block or to rotor wash, and turns
 * toward a goal. It then drives the path (vehicles) or walks it with pauses (people), and for
 * people it makes or drops a blocking physics box. Every visible update then sets the actor on the
 * ground by a downward ray and advances its skeleton within camera range. RagdollStruckActor
 * replaces a struck actor's box with a ragdoll that then drives its position.
 */
#include "actor_runner.h"

#include <cmath>
#include <cstdlib>

#include <btBulletDynamicsCommon.h>

#include "active_vehicle.h"
#include "actor_record.h"
#include "actor_walkers.h"
#include "asset_lists.h"
#include "buildings.h"
#include "car_instance.h"
#include "building_models.h"
#include "camera_state.h"
#include "contact_scan.h"
#include "day_lighting.h"
#include "dev_mode.h"
#include "editor_mode.h"
#include "game_clock.h"
#include "log.h"
#include "mission_block.h"
#include "overlap_tests.h"
#include "player_state.h"
#include "render_state.h"
#include "screen_fade.h"
#include "ship_instance.h"
#include "vehicle_def.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_glutil.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_query.h"
#include "vek_ragdoll.h"
#include "vek_utils.h"
#include "water_surface.h"

// Zero-initialised, so every hook is null until set; each hook is called only when set, and Now
// falls back to the game clock.
ProgramRunnerSeams gProgramRunnerSeams = {};

namespace {

// Converts degrees to radians.
const float kDegrees = 0.017453292f;
// Beyond this distance from the camera, skeletons are not advanced.
const float kAnimationRange = 125.0f;

// Every timer in the runner compares against this value, so a clock hook changes all waits
// together.
uint32_t Now() { return gProgramRunnerSeams.now ? gProgramRunnerSeams.now() : gGameTimeMs; }

bool IsRandomStart(int32_t a) { return a == 1 || a == 10 || a == 11; }

// Clip a taken into the person's model and made current.
void SwitchAnimation(MissionPerson* person, int32_t a, uint8_t loop)
{
    // The loop flag is set on the shared clip before copying it. The clip is copied again even
    // when it is already current; SetActorAnimation is the variant that skips a repeat.
    if (a < 0 || a >= ACTOR_ANIMATION_SLOTS)
        return;
    VEK_SetAnimationLoop(&gActorAnimations[a], loop);
    CopyActorAnimation(person, a, IsRandomStart(a));
    person->animation = a;
}

float CameraDistance(float x, float y, float z)
{
    const float dx = x - gCamera.x, dy = y - gCamera.y, dz = z - gCamera.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void AdvanceModel(VEK_Ms3d_model* model)
{
    VEK_UpdateAnimationStep(model, 1.0f, gFrameFactor);
    VEK_UpdateSkinnedVertices(model);
}

bool RotorLost(int32_t heli)
{
    // True only for a valid helicopter index whose main rotor hinge is gone; a link of -1 never
    // counts as lost.
    return heli >= 0 && heli < gVehicleInstanceCount && gVehicleInstances && !gVehicleInstances[heli].mainRotorHinge;
}

// A point must lie inside both the actor's pointCount and the array's capacity.
bool IsPoint(const ProgramActor* a, int32_t p) { return p >= 0 && p < a->pointCount && p < PROGRAM_POINT_CAPACITY; }

void DestroyBody(ProgramActor* a) { DestroyProgramActorBody(a); }

void Vanish(ProgramActor* a)
{
    // A vanished actor stays active and keeps being updated; only its body and its drawing go.
    DestroyBody(a);
    a->person.visible = 0;
}

float HeadingTo(const ProgramActor* a, float x, float z)
{
    return VEK_GetHeadingDegrees(a->person.x, a->person.z, x, z);
}

// Per-frame values of one actor's update.
struct Frame {
    // Set by Block; block holds the centre of the last overlapping sphere found.
    bool blocked = false;
    float block[3] = {0, 0, 0};
    // The look target is the player on foot or, when nothing blocks, the controlled vehicle.
    bool haveLook = false;
    float look[3] = {0, 0, 0};
    bool inWash = false;
    // The heading error clamped to 45 degrees, filled in by Turn; it slows forward motion and
    // animation.
    float turn = 0.0f;
    // Lowered by WalkPerson while the person turns.
    float animationSpeed = 1.0f;
    uint32_t now = 0;
};

bool Overlaps(const ProgramActor* a, float r, const float sphere[4], float scale)
{
    const MissionPerson& p = a->person;
    // Only the other sphere's radius is scaled; ScanObstacles passes 0.75 for vehicles and
    // buildings, so they block at three quarters of their bound radius.
    return SpheresOverlap(p.x, p.y, p.z, r, sphere[0], sphere[1], sphere[2], sphere[3] * scale);
}

void Block(Frame* f, const float at[3])
{
    f->blocked = true;
    for (int i = 0; i < 3; ++i)
        f->block[i] = at[i];
}

bool BodySphere(const btRigidBody* body, float radius, float sphere[4])
{
    if (!body)
        return false;
    // The sphere's centre is the body's origin and its radius is the one given.
    const btVector3& o = body->getWorldTransform().getOrigin();
    sphere[0] = o.x(), sphere[1] = o.y(), sphere[2] = o.z(), sphere[3] = radius;
    return true;
}

// A ground vehicle's sphere: its chassis body and the radius of its shape.
bool ShipSphere(int32_t c, float sphere[4])
{
    // Uses the hull body's origin and the hull model's bound radius.
    if (!gShipInstances || c < 0 || c >= gShipInstanceCount)
        return false;
    const ShipInstance& ship = gShipInstances[c];
    return ship.body && BodySphere(ship.body->body, ship.hullModel.boundRadius, sphere);
}

bool CarSphere(int32_t c, float sphere[4])
{
    if (!gCarInstances || c < 0 || c >= gCarInstanceCount)
        return false;
    const btRigidBody* body = CarBody(&gCarInstances[c]);
    if (!body || !body->getCollisionShape())
        return false;
    btVector3 centre;
    btScalar radius = 0;
    // Only the radius of the shape's bounding sphere is used; the centre is the body's origin.
    body->getCollisionShape()->getBoundingSphere(centre, radius);
    return BodySphere(body, radius, sphere);
}

bool HeliSphere(int32_t h, float sphere[4])
{
    if (!gVehicleInstances || h < 0 || h >= gVehicleInstanceCount)
        return false;
    VehicleInstance& v = gVehicleInstances[h];
    return v.hullBody && BodySphere(v.hullBody->body, v.hullModel.boundRadius, sphere);
}

void ScanObstacles(ProgramActor* a, Frame* f)
{
    const ProgramRunnerSeams& s = gProgramRunnerSeams;
    // The actor's own radius is twice its model's bound radius.
    const float r = 2.0f * a->person.model.boundRadius;
    // Obstacles are checked in order: the player on foot, then one controlled vehicle, then target
    // buildings, cars, ships and helicopters. A later overlap overwrites block, so the last one
    // found is where the actor turns.
    if (gPlayerOnFoot && gPlayerBody && gPlayerBody->body) {
        const btVector3& o = gPlayerBody->body->getWorldTransform().getOrigin();
        const float player[4] = {o.x(), o.y(), o.z(), 1.0f};
        for (int i = 0; i < 3; ++i)
            f->look[i] = player[i];
        f->haveLook = true;
        if (Overlaps(a, r, player, 1.0f))
            Block(f, player);
    }
    const int32_t controlledCar = gControlledCar;
    const int32_t controlledShip = gControlledShip;
    float vehicle[4];
    bool haveVehicle = false;
    if (!a->ignoreControlledVehicle) {
        // Only one controlled vehicle is considered, preferring an aircraft from the seam, then a
        // helicopter, car or ship. A controlled vehicle linked to this actor never blocks it.
        if (s.controlledAircraft && s.controlledAircraft(vehicle))
            haveVehicle = true;
        else if (gControlledHeli >= 0)
            haveVehicle = gControlledHeli != a->linkedHeli && HeliSphere(gControlledHeli, vehicle);
        else if (controlledCar >= 0)
            haveVehicle = controlledCar != a->linkedCar && CarSphere(controlledCar, vehicle);
        else if (controlledShip >= 0)
            haveVehicle = controlledShip != a->linkedShip && ShipSphere(controlledShip, vehicle);
        if (haveVehicle && Overlaps(a, r, vehicle, 0.75f))
            Block(f, vehicle);
    }
    // A block by the player or the controlled vehicle ends the scan early, and then the look
    // target is not replaced.
    if (f->blocked)
        return;
    if (!gPlayerOnFoot && haveVehicle) {
        for (int i = 0; i < 3; ++i)
            f->look[i] = vehicle[i];
        f->haveLook = true;
    }
    float sphere[4];
    for (int32_t p = 0; gMission.parts && p < gMission.partCount; ++p) {
        const MissionPart& part = gMission.parts[p];
        for (int32_t t = 0; t < part.targetCount && t < MISSION_TARGET_CAPACITY; ++t) {
            const MissionTarget& target = part.targets[t];
            const int32_t b = target.objectIndex;
            // Targets already done, or not naming a building with a body, are skipped.
            if (target.done || !IsBuildingIndex(b) || !gBuildingBodies[b].body)
                continue;
            const int32_t m = gBuildings[b].modelIndex;
            const btVector3& o = gBuildingBodies[b].body->getWorldTransform().getOrigin();
            sphere[0] = o.x(), sphere[1] = o.y(), sphere[2] = o.z();
            // A building model index out of range gives a radius of 0.
            sphere[3] = m >= 0 && m < BUILDING_MODEL_COUNT ? gBuildingModels[m].boundRadius : 0.0f;
            if (Overlaps(a, r, sphere, 0.75f))
                Block(f, sphere);
        }
    }
    for (int32_t c = 0; c < gCarInstanceCount; ++c)
        if (c != controlledCar && c != a->linkedCar && CarSphere(c, sphere) && Overlaps(a, r, sphere, 0.75f))
            Block(f, sphere);
    for (int32_t c = 0; c < gShipInstanceCount; ++c)
        if (c != controlledShip && c != a->linkedShip && ShipSphere(c, sphere) && Overlaps(a, r, sphere, 0.75f))
            Block(f, sphere);
    // The stretcher carriers walk up to the helicopter they load whether its
    // pilot sits in it or stands outside waiting: it never blocks them.
    if (a->ignoreControlledVehicle)
        return;
    for (int32_t h = 0; h < gVehicleInstanceCount; ++h)
        if (h != gControlledHeli && h != a->linkedHeli && HeliSphere(h, sphere) && Overlaps(a, r, sphere, 0.75f))
            Block(f, sphere);
}

void StartWait(ProgramActor* a, const Frame& f)
{
    a->timerStart = f.now;
    // The wait is between 5 and 10 seconds of game time.
    a->timerDuration = VEK_RandomInt(5000, 10000);
}

void ReactToBlockAndWash(ProgramActor* a, Frame* f)
{
    MissionPerson& p = a->person;
    // A moving person who is blocked stops. A free-handed one plays clip 0 looping; a carrier
    // plays clip 26 once unless it is already in clip 27 or 28.
    if (!a->isVehicle && a->moving && f->blocked) {
        a->moving = 0;
        if (a->carryJoint < 0) {
            SetPersonAnimation(&p, 0);
            a->pauseLoops = 1;
        } else if (p.animation != 27 && p.animation != 28) {
            SetActorAnimation(&p, 26, 0);
            a->pauseLoops = 0;
        }
        StartWait(a, *f);
    }
    // A driving vehicle that is blocked starts braking and waiting.
    if (a->isVehicle && a->driveState == 2 && f->blocked) {
        a->driveState = 1;
        StartWait(a, *f);
    }
    f->inWash = IsInRotorWash(p.x, p.y, p.z);
    if (a->isVehicle)
        return;
    if (a->moving) {
        UpdateApproachAnimation(&p, f->inWash);
    } else {
        // Stretcher carriers keep their pose in the wash of a rotor still
        // turning after the engine stopped: the landing waits for their
        // set-down and wait clips, which the wash clip would replace for good.
        const bool ducks = a->carryJoint < 0;
        if (ducks && f->inWash && p.animation != 22)
            SetActorAnimation(&p, 22, 1);
        else if (ducks && !f->inWash && p.animation == 22)
            SetActorAnimation(&p, 0, 1);
        // When a carrier's clip 26 reaches its end, clip 28 loops and a fresh wait starts.
        if (p.animation == 26 && VEK_IsAnimationAtEnd(&p.model, 0)) {
            SetActorAnimation(&p, 28, 1);
            a->pauseLoops = 1;
            StartWait(a, *f);
        }
    }
    // When clip 27 ends, the carrier walks again with its walk clip.
    if (p.animation == 27 && VEK_IsAnimationAtEnd(&p.model, 0)) {
        a->moving = 1;
        SetActorAnimation(&p, p.walkAnimation, 1);
    }
}

void Turn(ProgramActor* a, Frame* f)
{
    MissionPerson& p = a->person;
    bool turn = false;
    // The goal's priority is the block position, then the look target (only when lookAt is set and
    // the actor stands), then the goto point, then the target position.
    if (!a->isVehicle && (a->moving || f->blocked || a->lookAt)) {
        const float* goal = a->targetPosition;
        if (f->blocked)
            goal = f->block;
        else if (a->lookAt && !a->moving && f->haveLook)
            goal = f->look;
        else if (a->gotoActive)
            goal = a->gotoPoint;
        a->desiredHeading = HeadingTo(a, goal[0], goal[2]);
        turn = true;
    } else if (a->isVehicle && (a->driveState == 1 || a->driveState == 2)) {
        a->desiredHeading = HeadingTo(a, a->targetPosition[0], a->targetPosition[2]);
        turn = true;
    }
    const int32_t an = p.animation;
    // People in clips 8, 26, 27 and 28 keep their heading.
    if (!turn || (!a->isVehicle && (an == 8 || an == 26 || an == 27 || an == 28)))
        return;
    // Heading is brought within 180 degrees of the goal so the turn takes the short way. For
    // example, heading 350 and desired 10 becomes -10, and the step is then positive.
    if (p.heading > a->desiredHeading + 180.0f)
        p.heading -= 360.0f;
    if (p.heading < a->desiredHeading - 180.0f)
        p.heading += 360.0f;
    // The step is 7.5% of the capped error times the frame factor. For example, a 90-degree error
    // turns 45 * 0.075 = 3.375 degrees at a factor of 1.
    f->turn = std::fmin(std::fabs(p.heading - a->desiredHeading), 45.0f);
    const float step = f->turn * 0.075f * gFrameFactor;
    p.heading += p.heading < a->desiredHeading ? step : -step;
    // The heading is returned to the 0..360 range.
    p.heading = std::fmod(p.heading, 360.0f);
    if (p.heading < 0.0f)
        p.heading += 360.0f;
}

// A link outside the path ends the actor's walk where it stands.
bool FollowLink(ProgramActor* a)
{
    // Moves the target to the next point along the current direction. A link that is not a valid
    // point stops the actor and marks it finished.
    const ProgramPoint& pt = a->points[a->currentPoint];
    // Reversed actors follow prev, others follow next.
    const int32_t next = a->reverseDirection ? pt.prev : pt.next;
    if (!IsPoint(a, next)) {
        LogTextInt("program link outside the path, actor finished:", next);
        a->moving = 0;
        a->finished = 1;
        return false;
    }
    a->targetPoint = next;
    ScatterAroundPoint(a, next, &a->targetPosition[0], &a->targetPosition[2]);
    return true;
}

void DriveVehicle(ProgramActor* a, Frame* f)
{
    MissionPerson& p = a->person;
    if (a->driveState == 2) {
        // Driving accelerates by 0.001 per frame up to walkSpeed; braking slows by 0.01 per frame.
        a->vehicleSpeed = std::fmin(a->vehicleSpeed + 0.001f, a->walkSpeed);
    } else if (a->driveState == 1) {
        a->vehicleSpeed -= 0.01f;
        if (a->vehicleSpeed < 0.0f) {
            // At a standstill the vehicle stops and its body is rebuilt from the model at its
            // current matrix.
            a->vehicleSpeed = 0.0f;
            a->driveState = 0;
            DestroyBody(a);
            if (VEK_PHYSICS_WORLD)
                a->body = VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &p.model, 0.0f, 6, a->matrix);
        }
    }
    if (a->driveState == 1 || a->driveState == 2) {
        // Speed is scaled by 1 - turn/180. Since turn is capped at 45, this is at most a 25%
        // slowdown (k = 0.75).
        const float k = 1.0f - InverseLerpClamped(0.0f, 180.0f, f->turn);
        p.x += std::sin(p.heading * kDegrees) * a->vehicleSpeed * k * gFrameFactor;
        p.z += std::cos(p.heading * kDegrees) * a->vehicleSpeed * k * gFrameFactor;
        // A point counts as reached within 1 unit in x and z.
        if (PointWithinRadius2D(p.x, p.z, a->targetPosition[0], a->targetPosition[2], 1.0f) && IsPoint(a, a->targetPoint)) {
            a->currentPoint = a->targetPoint;
            const ProgramPoint& pt = a->points[a->currentPoint];
            // A point with entries pauses the vehicle when the roll is below idleChance, by
            // braking with pausePending set.
            if (pt.animationCount > 0 && VEK_RandomInt(0, 100) < pt.idleChance) {
                a->pausePending = 1;
                a->moving = 0;
                a->driveState = 1;
            }
            FollowLink(a);
        }
        return;
    }
    // Stopped: wait out the timer, or take the pause of the point reached.
    if (!a->pausePending) {
        // The unsigned subtraction keeps the elapsed time correct across clock wraparound. The
        // vehicle starts again only after the timer has run out and nothing blocks it, and its
        // body is dropped while it drives.
        if (f->now - a->timerStart <= (uint32_t)a->timerDuration || f->blocked)
            return;
        a->desiredHeading = HeadingTo(a, a->targetPosition[0], a->targetPosition[2]);
        a->driveState = 2;
        a->moving = 1;
        DestroyBody(a);
        return;
    }
    const ProgramPoint& pt = a->points[a->currentPoint];
    // A pending pause takes the first entry's delay range as the next wait. Without a positive
    // delayMax, pausePending stays set and the vehicle stays stopped.
    if (pt.animationCount > 0 && pt.animations[0].delayMax > 0) {
        a->timerDuration = VEK_RandomInt(pt.animations[0].delayMin, pt.animations[0].delayMax);
        a->timerStart = f->now;
        a->pausePending = 0;
        a->moving = 0;
    }
}

bool RunFlag(const ProgramActor* a)
{
    const ProgramPoint& pt = a->points[a->currentPoint];
    // The current point's run flag is used when it has entries, otherwise point 0's.
    return pt.animationCount > 0 ? pt.run : a->points[0].run;
}

void ResumeWalking(ProgramActor* a, Frame* f)
{
    MissionPerson& p = a->person;
    // Paths of fewer than two points, and blocked actors, only clear the pending pause and keep
    // standing.
    if (a->pointCount < 2 || f->blocked) {
        a->pausePending = 0;
        return;
    }
    if (a->carryJoint >= 0) {
        // Carriers play clip 27 once. WalkPerson does not move them during it, and
        // ReactToBlockAndWash switches them to the walk clip when it ends.
        a->moving = 1;
        SetActorAnimation(&p, 27, 0);
    } else if (RotorLost(a->linkedHeli)) {
        a->moving = 0;
    } else {
        a->moving = 1;
        SetActorAnimation(&p, RunFlag(a) ? p.runAnimation : p.walkAnimation, 1);
    }
    a->pausePending = 0;
    a->desiredHeading = HeadingTo(a, a->targetPosition[0], a->targetPosition[2]);
}

void ChooseEntry(ProgramActor* a, Frame* f)
{
    MissionPerson& p = a->person;
    // Callers pass only points with at least one entry. A single entry is always index 0,
    // otherwise one is picked at random.
    const ProgramPoint& pt = a->points[a->currentPoint];
    const int32_t count = pt.animationCount;
    const PointAnimation& e = pt.animations[count == 1 ? 0 : VEK_RandomInt(0, count - 1)];
    a->pauseLoops = e.loop;
    a->pauseAnimation = e.animation;
    SetActorAnimation(&p, e.animation, e.loop);
    // Walk or run clips, by the person's own numbers or by 2 and 3, keep the actor moving. Any
    // other clip stops it only when the point has more than one entry.
    if (e.animation == p.walkAnimation || e.animation == 2 || e.animation == p.runAnimation || e.animation == 3)
        a->moving = 1;
    else if (count > 1)
        a->moving = 0;
    // pauseDelay changes only for entries with a positive delayMax; otherwise the previous delay
    // stays in force.
    if (e.delayMax > 0) {
        a->pauseDelay = VEK_RandomInt(e.delayMin, e.delayMax);
        a->timerStart = f->now;
    }
    a->pausePending = 0;
    if (!f->blocked)
        a->desiredHeading = HeadingTo(a, a->targetPosition[0], a->targetPosition[2]);
}

void Finish(ProgramActor* a)
{
    // Ends the path for good: the actor stops, may vanish, opens its linked helicopter or car door
    // and drops that link, then plays the goal point's first entry or its base clip.
    MissionPerson& p = a->person;
    a->moving = 0;
    a->finished = 1;
    a->turnedBack = 0;
    if (a->vanishAtGoal)
        Vanish(a);
    if (a->linkedDoor >= 0) {
        if (a->linkedHeli >= 0 && a->linkedHeli < gVehicleInstanceCount && gVehicleInstances) {
            VehicleInstance* heli = &gVehicleInstances[a->linkedHeli];
            // The door is asked to open only when it is not already requested open.
            if (a->linkedDoor < VEHICLE_DOOR_CAPACITY && heli->doors[a->linkedDoor].request != 1)
                SetVehicleDoorOpen(heli, a->linkedDoor, 1);
            a->linkedHeli = a->linkedDoor = -1;
        } else if (a->linkedCar >= 0 && a->linkedCar < gCarInstanceCount && gCarInstances) {
            CarInstance* car = &gCarInstances[a->linkedCar];
            if (a->linkedDoor < VEHICLE_DOOR_CAPACITY && car->doors[a->linkedDoor].request != 1)
                SetCarDoorOpen(car, a->linkedDoor, 1);
            a->linkedCar = a->linkedDoor = -1;
        }
    }
    // The target point is used when it is valid, else the current one.
    const ProgramPoint& target = a->points[IsPoint(a, a->targetPoint) ? a->targetPoint : a->currentPoint];
    SetActorAnimation(&p, target.animationCount > 0 ? target.animations[0].animation : p.baseAnimation,
                      a->pauseLoops);
}

void WalkPerson(ProgramActor* a, Frame* f)
{
    MissionPerson& p = a->person;
    if (a->moving) {
        if (RotorLost(a->linkedHeli)) {
            a->moving = 0;
            SetActorAnimation(&p, p.baseAnimation, a->pauseLoops);
        } else if (!f->blocked && p.animation != 27) {
            const int32_t an = p.animation;
            // Clips 18 and 19 move at 0.75 times walkSpeed, and clips 3, 20 and 21 at 2.5 times.
            // For example, a walkSpeed of 0.025 while running gives 0.0625 per frame factor.
            const float m = an == 18 || an == 19 ? 0.75f : an == 3 || an == 20 || an == 21 ? 2.5f : 1.0f;
            p.x += std::sin(p.heading * kDegrees) * a->walkSpeed * m * gFrameFactor;
            p.z += std::cos(p.heading * kDegrees) * a->walkSpeed * m * gFrameFactor;
            f->animationSpeed = 1.0f - InverseLerpClamped(0.0f, 180.0f, f->turn);
        }
    }
    // An active goto point replaces the path entirely. Reaching it within 1 unit clears it (and
    // may vanish the actor); otherwise a standing, unblocked actor starts moving toward it.
    if (a->gotoActive) {
        if (PointWithinRadius2D(p.x, p.z, a->gotoPoint[0], a->gotoPoint[2], 1.0f)) {
            a->gotoActive = 0;
            if (a->vanishAtGoal)
                Vanish(a);
        } else if (!a->moving && !f->blocked && !RotorLost(a->linkedHeli)) {
            a->moving = 1;
            if (a->carryJoint >= 0)
                SetActorAnimation(&p, 27, 0);
            else
                SetActorAnimation(&p, RunFlag(a) ? p.runAnimation : p.walkAnimation, 1);
        }
        return;
    }
    if (a->moving) {
        if (!PointWithinRadius2D(p.x, p.z, a->targetPosition[0], a->targetPosition[2], 1.0f))
            return;
        // The end is the last point going forward, or point 0 going in reverse.
        const bool end = a->reverseDirection ? a->targetPoint == 0 : a->targetPoint == a->pointCount - 1;
        if (end) {
            // A looping path goes on through the end's link and, with repeatPath, reverses at
            // every end. A non-looping path with repeatPath reverses once and then finishes.
            if (a->loopPath) {
                if (a->repeatPath)
                    a->reverseDirection ^= 1;
            } else if (a->repeatPath && !a->turnedBack) {
                a->turnedBack = 1;
                a->reverseDirection ^= 1;
            } else {
                Finish(a);
                return;
            }
        }
        if (!IsPoint(a, a->targetPoint)) {
            LogTextInt("program link outside the path, actor finished:", a->targetPoint);
            a->moving = 0;
            a->finished = 1;
            return;
        }
        const uint8_t wasRun = a->points[a->currentPoint].run;
        a->currentPoint = a->targetPoint;
        const ProgramPoint& pt = a->points[a->currentPoint];
        // Reaching a point with entries pauses the person when the roll is at most idleChance.
        if (pt.animationCount > 0 && VEK_RandomInt(0, 100) <= pt.idleChance) {
            a->pausePending = 1;
            a->moving = 0;
        }
        // Only paths of two or more points roll for reversal and follow a link; a one-point actor
        // stays on its point.
        if (a->pointCount >= 2) {
            if (VEK_RandomInt(1, 100) <= pt.reverseChance)
                a->reverseDirection ^= 1;
            if (!FollowLink(a))
                return;
        }
        // The clip changes between walk and run only when the run flag differs from the previous
        // point's, and only while still moving.
        if (a->moving && pt.run != wasRun)
            SetActorAnimation(&p, pt.run ? p.runAnimation : p.walkAnimation, 1);
        return;
    }
    // Standing: the pause entries.
    const ProgramPoint& pt = a->points[a->currentPoint];
    if (!a->pausePending) {
        // A pause ends when a non-looping clip reaches its end, or when a looping clip's timer
        // passes pauseDelay (or timerDuration when pauseDelay is 0). A negative pauseDelay never
        // ends a looping pause.
        bool ended;
        if (!a->pauseLoops)
            ended = VEK_IsAnimationAtEnd(&p.model, 0);
        else if (a->pauseDelay < 0)
            ended = false;
        else
            ended = f->now - a->timerStart > (uint32_t)(a->pauseDelay != 0 ? a->pauseDelay : a->timerDuration);
        if (!ended)
            return;
        // With repeatPause set, another idle roll may choose a new entry instead of walking on.
        if (pt.repeatPause && pt.animationCount > 0 && VEK_RandomInt(0, 100) < pt.idleChance)
            ChooseEntry(a, f);
        else
            ResumeWalking(a, f);
        return;
    }
    // A pending pause becomes walking straight away for a carrier in clip 27, for an actor in
    // rotor wash, or at a point with no entries.
    if (p.animation == 27 || f->inWash || pt.animationCount <= 0)
        ResumeWalking(a, f);
    else
        ChooseEntry(a, f);
}

// Any hit counts, soft bodies too (the cast then names no rigid body).
bool RayHits(const btVector3& from, const btVector3& to, int32_t mask, const btCollisionObject* ignored, btVector3* hit,
             btVector3* normal)
{
    if (!VEK_PHYSICS_WORLD)
        return false;
    // hit is preset to a far sentinel, so a cast that moves hit counts as a hit even when it
    // reports none.
    const btVector3 none(0.0f, 1e30f, 0.0f);
    *hit = none;
    return VEK_CastRay(VEK_PHYSICS_WORLD, from, to, mask, ignored, hit, normal) || *hit != none;
}

VEK_Matrix UprightMatrix(const ProgramActor* a)
{
    VEK_Matrix m = VEK_MakeRotationY(a->person.heading * kDegrees);
    m[12] = a->person.x, m[13] = a->person.y, m[14] = a->person.z;
    return m;
}

void PersonBody(ProgramActor* a, const Frame& f)
{
    MissionPerson& p = a->person;
    // A standing person who is blocked gets a box with half extents 0.2, 0.9 and 0.2 and a mass of
    // 150, raised 0.6, with friction 2 and no rotation. The box goes once nothing blocks.
    if (f.blocked && !a->moving && !a->body && VEK_PHYSICS_WORLD) {
        VEK_Matrix at = UprightMatrix(a);
        at[13] += 0.6f;
        a->body = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.2f, 0.9f, 0.2f)), 150.0f, at);
        if (btRigidBody* b = a->body->body) {
            b->setCollisionFlags(b->getCollisionFlags() | VEK_CF_ACTOR);
            b->setFriction(2.0f);
            b->setAngularFactor(0.0f);
        }
    } else if (!f.blocked) {
        DestroyBody(a);
    }
    // While the box exists, the person's position follows it.
    if (a->body && a->body->body) {
        const btVector3& o = a->body->body->getWorldTransform().getOrigin();
        p.x = o.x(), p.y = o.y(), p.z = o.z();
    }
    a->matrix = UprightMatrix(a);
}

void StandOnGround(ProgramActor* a)
{
    MissionPerson& p = a->person;
    bool aligned = false;  // a vehicle's matrix laid on the ground it stands on
    // With raycast on, a ray from 0.5 above the actor down 1000 units, ignoring its own body,
    // gives the ground height.
    if (a->collision && a->raycast) {
        const float x = a->matrix[12], y = a->matrix[13], z = a->matrix[14];
        btVector3 hit, normal;
        const btCollisionObject* own = a->body ? a->body->body : nullptr;
        const bool got = RayHits(btVector3(x, y + 0.5f, z), btVector3(x, y - 1000.0f, z), 0, own, &hit, &normal);
        if (got) {
            if (!a->isVehicle) {
                p.y = hit.y();
                a->matrix = UprightMatrix(a);
            } else {
                const VEK_Vec4 n(normal.x() * 0.5f, normal.y() * 0.5f, normal.z() * 0.5f, 0.0f);
                // The normal is halved first, so the alignment needs a normal longer than 0.2; a
                // vehicle then gets a matrix built from heading, a -90 degree tilt and that
                // normal.
                if (n.x * n.x + n.y * n.y + n.z * n.z > 0.01f) {
                    const VEK_Matrix heading = VEK_MakeRotationY(p.heading * kDegrees);
                    const VEK_Matrix tilt = VEK_MakeRotationZ(-90.0f * kDegrees);
                    const VEK_Matrix basis = VEK_MakeBasisFromDirection(&n);
                    const VEK_Matrix t = VEK_MultiplyMatrices(&heading, &tilt);
                    a->matrix = VEK_MultiplyMatrices(&t, &basis);
                    a->matrix[12] = hit.x(), a->matrix[13] = hit.y(), a->matrix[14] = hit.z();
                    p.y = hit.y();
                    aligned = true;
                }
            }
        }
    } else if (a->collision && a->body) {
        p.y = a->fixedHeight;
    }
    if (!a->isVehicle) {
        // In clip 6 the person floats at the water height (at least -0.1) plus height. Otherwise a
        // colliding person never goes below -0.8.
        if (p.animation == 6)
            p.y = std::fmax(GetWaterHeight(p.x, p.z), -0.1f) + a->height;
        else if (a->collision && p.y < -0.8f)
            p.y = -0.8f;
    }
    // An unaligned matrix only takes the new height.
    if (!aligned)
        a->matrix[13] = p.y;
}

void AnimatePerson(ProgramActor* a, const Frame& f)
{
    MissionPerson& p = a->person;
    if (a->isVehicle || !a->seen)
        return;
    btVector3 hit, normal;
    // A free person whose chest-to-camera ray hits something is treated as hidden and not animated
    // this frame.
    if (!a->body && !a->ragdoll && a->collision &&
        RayHits(btVector3(p.x, p.y + 0.3f, p.z), btVector3(gCamera.x, gCamera.y, gCamera.z), VEK_CF_GAME_QUERY_SKIP,
                nullptr, &hit, &normal))
        return;
    const float d = CameraDistance(p.x, p.y, p.z);
    const int32_t lods = VEK_GetModelLodCount(&p.model);
    // The LOD is distance / 5, capped at the LOD count, minus 1. For example, at distance 12 with
    // 3 LODs, min(2, 3) - 1 = 1; under 5 units it is -1, the base model.
    p.lodIndex = lods > 0 ? std::min((int32_t)(d / 5.0f), lods) - 1 : -1;
    if (d < kAnimationRange) {
        // A ragdoll replaces the clip, and its bone 0 sets the matrix and the position.
        if (a->ragdoll) {
            VEK_UpdateRagdoll(a->ragdoll);
            if (btRigidBody* bone = VEK_GetRagdollBoneBody(a->ragdoll, 0)) {
                VEK_GetBodyTransform(&a->matrix, bone);
                p.x = a->matrix[12], p.y = a->matrix[13], p.z = a->matrix[14];
            }
        } else {
            VEK_UpdateAnimationStep(&p.model, f.animationSpeed, gFrameFactor);
        }
        VEK_Ms3d_model* lod = p.lodIndex >= 0 ? VEK_GetModelLod(&p.model, p.lodIndex) : nullptr;
        VEK_UpdateSkinnedVerticesCopy(lod ? lod : &p.model);
    }
    // A carried model advances only when the stretcher hook reports it carried.
    if (a->carriedModel && gProgramRunnerSeams.stretcherCarried && gProgramRunnerSeams.stretcherCarried())
        AdvanceModel(a->carriedModel);
}

void UpdateMissionPeople()
{
    // Moving mission people swap between their approach clips. Standing people in wash switch to
    // clip 22 unless they are in clip 22, 6, 5, 4, 15 or 13, and they return to their base clip
    // once the wash has passed.
    for (MissionPerson& p : gMissionPeople) {
        const bool inWash = IsInRotorWash(p.x, p.y, p.z);
        if (p.moveMode > 0) {
            UpdateApproachAnimation(&p, inWash);
        } else if (inWash) {
            const int32_t an = p.animation;
            if (an != 22 && an != 6 && an != 5 && an != 4 && an != 15 && an != 13)
                SwitchAnimation(&p, 22, 1);
        } else if (p.animation == 22 && p.baseAnimation >= 0 && p.baseAnimation != 22) {
            SwitchAnimation(&p, p.baseAnimation, 1);
        }
        if (gProgramRunnerSeams.updateMissionPersonModel)
            gProgramRunnerSeams.updateMissionPersonModel(&p);
    }
}

void ReelInHoist()
{
    // Runs only while a hook body hangs free of a joint under an active helicopter.
    if (!gCargoHookBody || gCargoHookJoint || !gActiveHeli)
        return;
    VehicleInstance* heli = gActiveHeli;
    if (heli->hoistDef)
        AdvanceModel(&heli->hoistDef->hoistModel);
    // Only a person hanging on the hook is reeled up; the rescuer rides the
    // rope down and stays while the rope pays out.
    if (!heli->hookedPerson.active)
        return;
    AdvanceModel(&heli->hookedPerson.model);
    // The rope shortens by ropeSpeedUp per frame factor and stops at 0. While it is at 0, fade 6
    // is started on every frame this runs.
    if (heli->ropeLength > 0.0f && heli->hoistDef)
        heli->ropeLength = std::fmax(0.0f, heli->ropeLength - heli->hoistDef->ropeSpeedUp * gFrameFactor);
    if (heli->ropeLength == 0.0f)
        StartScreenFade(6);
}

}  // namespace

void SetActorAnimation(MissionPerson* person, int32_t a, uint8_t loop)
{
    // A negative clip, or the one already current, restarts the model from its start instead of
    // switching.
    if (a < 0 || a == person->animation) {
        VEK_RestartAnimation(&person->model);
        return;
    }
    SwitchAnimation(person, a, loop);
}

void UpdateApproachAnimation(MissionPerson* person, bool inWash)
{
    const int32_t an = person->animation;
    // In wash, clips 2 and 16 become 17, clips 3 and 20 become 21, and clip 18 becomes 19; outside
    // wash, these swaps are undone using the person's own walk and run clips.
    if (inWash) {
        if (an == 2 || an == 16)
            SwitchAnimation(person, 17, 1);
        else if (an == 3 || an == 20)
            SetActorAnimation(person, 21, 1);
        else if (an == 18)
            SetActorAnimation(person, 19, 1);
    } else {
        if (an == 17)
            SetActorAnimation(person, person->walkAnimation, 1);
        else if (an == 21)
            SetActorAnimation(person, person->runAnimation, 1);
        else if (an == 19)
            SetActorAnimation(person, 18, 1);
    }
}

void SetActorCarryMode(MissionPerson* person, int32_t animation)
{
    // Walk-family clips give moveMode 1, run-family clips give 2, and anything else gives 0;
    // UpdateMissionPeople uses moveMode above 0 to choose the approach swaps.
    switch (animation) {
        case 2: case 16: case 17: case 18: case 19: person->moveMode = 1; break;
        case 3: case 20: case 21: person->moveMode = 2; break;
        default: person->moveMode = 0; break;
    }
}

void UpdatePrograms(ProgramActor* a)
{
    if (!a->active)
        return;
    MissionPerson& p = a->person;
    // Hidden or frozen actors skip everything, except that the rope person's model still advances
    // within animation range.
    if (!p.visible || !a->actionActive) {
        if (&p == gMission.ropePerson && CameraDistance(p.x, p.y, p.z) < kAnimationRange)
            AdvanceModel(&p.model);
        return;
    }
    Frame f;
    f.now = Now();
    // With a ragdoll, the scan, turn and path steps are skipped; only grounding and animation run.
    if (!a->ragdoll) {
        if (a->collision)
            ScanObstacles(a, &f);
        ReactToBlockAndWash(a, &f);
        Turn(a, &f);
        // A finished vehicle no longer drives, but its matrix is still rebuilt from the person's
        // position.
        if (a->isVehicle) {
            // A vehicle finished by a broken link stays where it stopped.
            if (!a->finished)
                DriveVehicle(a, &f);
            a->matrix = UprightMatrix(a);
        } else {
            if (!a->finished)
                WalkPerson(a, &f);
            PersonBody(a, f);
        }
    }
    StandOnGround(a);
    AnimatePerson(a, f);
}

void UpdateProgramsFrame()
{
    // Rescue, mission people, hoist and editor hooks run before the actors are stepped in slot
    // order.
    if (gProgramRunnerSeams.updateRescue)
        gProgramRunnerSeams.updateRescue();
    UpdateMissionPeople();
    ReelInHoist();
    if (gDevMode && gEditorMode && gProgramRunnerSeams.editorPointHook)
        gProgramRunnerSeams.editorPointHook();
    for (int32_t i = 0; i < gProgramActorCount && i < 100; ++i)
        UpdatePrograms(&gProgramActors[i]);
}

void RagdollStruckActor(btRigidBody* struck, const btRigidBody* striker, bool struckIsFirst)
{
    (void)striker;
    if (!VEK_PHYSICS_WORLD)
        return;
    for (int32_t i = 0; i < gProgramActorCount && i < 100; ++i) {
        ProgramActor* a = &gProgramActors[i];
        // Only the actor whose box is the struck body, and that has no ragdoll yet, is turned into
        // one.
        if (!a->body || a->body->body != struck || a->ragdoll)
            continue;
        const btVector3 v = struck->getLinearVelocity();
        a->ragdoll = new VEK_Ragdoll;
        // The ragdoll's bones take the box's velocity, a gravity of -7.5, the game-object flag
        // and, when the struck body came first, friction 2.
        if (VEK_CreateRagdoll(a->ragdoll, VEK_PHYSICS_WORLD, &a->person.model, gRagdollDef, a->matrix, 0)) {
            for (int32_t b = 0; b < VEK_GetRagdollBoneCount(a->ragdoll); ++b) {
                btRigidBody* bone = VEK_GetRagdollBoneBody(a->ragdoll, b);
                VEK_SetBodyLinearVelocity(bone, v.x(), v.y(), v.z());
                VEK_SetBodyGravity(bone, btVector3(0, -7.5f, 0));
                bone->setCollisionFlags(bone->getCollisionFlags() | VEK_CF_GAME_OBJECT);
                if (struckIsFirst)
                    bone->setFriction(2.0f);
            }
        } else {
            // A model the definition does not fit stays standing.
            delete a->ragdoll;
            a->ragdoll = nullptr;
            continue;
        }
        // The box goes only after the ragdoll has taken its velocity.
        DestroyBody(a);
    }
}
