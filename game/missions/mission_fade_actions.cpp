/*
 * Carries out the numbered actions that RunMissionFadeAction receives: hooking and releasing
 * cargo, lowering and raising the rescuer's rope, ending a part or a target, and stepping the
 * stretcher landing. Rope work shares gCargoHookBody, gRopeJoint and gCargoHookJoint.
 * BuildCargoHookBody makes the hook body hanging under the helicopter's rope joint and must
 * succeed before any cargo joint is made. The landing is a state machine in gMission.landingState:
 * action 18 acts on states 1, 3 and 5 and leaves 2, 4 and 0 behind, with sLandingTarget and
 * sLandingHeli carrying its data from SendCarriers to CarriersAboard.
 */
#include "mission_fade_actions.h"

#include <cmath>

#include "active_vehicle.h"
#include "actor_record.h"
#include "actor_runner.h"
#include "actor_walkers.h"
#include "bucket_rope.h"
#include "building_models.h"
#include "buildings.h"
#include "car_instance.h"
#include "game_clock.h"
#include "heli_update.h"
#include "log.h"
#include "mission_actors.h"
#include "mission_block.h"
#include "mission_load.h"
#include "mission_run.h"
#include "mission_world.h"
#include "placed_buildings.h"
#include "player_state.h"
#include "player_on_foot.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_glutil.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_utils.h"

namespace {

enum {
    ANIMATION_ROPE = 4,
    ANIMATION_DOWN = 8,
    ANIMATION_TRANSPORT_DOWN = 26,
    ANIMATION_TRANSPORT_UP = 27,
    ANIMATION_TRANSPORT_WALK = 29,
    CARRIERS_MODEL = 21,
};

// Degrees-to-radians factor (pi / 180) for headings.
const float kRadians = 0.017453292f;

// Set by SendCarriers and read by CarriersAboard, so that the carriers' return still finds the
// target and helicopter they were sent for.
int32_t sLandingTarget = -1;  // the target the carried person came from
int32_t sLandingHeli = -1;    // the helicopter the carriers load

btRigidBody* BodyOf(const VEK_PhysicObject* o) { return o ? o->body : nullptr; }

// Null outside 0..PROGRAM_ACTOR_CAPACITY-1, so callers can pass unset slots such as -1.
ProgramActor* ActorAt(int32_t i) { return i >= 0 && i < PROGRAM_ACTOR_CAPACITY ? &gProgramActors[i] : nullptr; }

// The program actor the rope person belongs to; -1 when it is none of theirs.
int32_t RopePersonActor()
{
    // Compares addresses: the rope person counts only if it is the person record embedded in a
    // program actor.
    for (int32_t i = 0; gMission.ropePerson && i < PROGRAM_ACTOR_CAPACITY; ++i)
        if (gMission.ropePerson == &gProgramActors[i].person)
            return i;
    return -1;
}

// Identity rotation with the given origin, used as a constraint frame in body-local coordinates.
btTransform FrameAt(const float origin[3])
{
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(origin[0], origin[1], origin[2]));
    return t;
}

// The building a target of the current part names; -1 when it names none.
int32_t TargetBuilding(int32_t target)
{
    const MissionPart* part = CurrentMissionPart();
    if (!part || target < 0 || target >= part->targetCount || target >= MISSION_TARGET_CAPACITY)
        return -1;
    const int32_t i = part->targets[target].objectIndex;
    return IsBuildingIndex(i) ? i : -1;
}

// Hooking needs a real building with a body and mass above 0, a model with at least one joint, no
// cargo joint already in place, and a hook body. The object's joint 0 rest position is joined to
// the hook's bottom attach point. Rotation about y is locked (limits 0 to 0), and x and z may
// swing 1 radian each way. While hooked the object's mass is set to 100; ReleaseObject puts back
// the mass from gBuildingBodyInfos.
void HookTargetObject(VehicleInstance* heli)
{
    const int32_t i = TargetBuilding(gRopeReachTarget);
    const int32_t model = i >= 0 ? gBuildings[i].modelIndex : -1;
    btRigidBody* object = i >= 0 ? gBuildingBodies[i].body : nullptr;
    if (!object || gCargoHookJoint || !gCargoHookBody || !gCargoHookBody->body || model < 0 ||
        model >= BUILDING_MODEL_COUNT || gBuildingBodyInfos[i].mass <= 0.0f || gBuildingModels[model].jointCount < 1)
        return;
    VEK_Vec4 joint;
    float rest[3];
    if (!VEK_GetBodyJointPosition(object, 0, &joint) || !VEK_GetJointRestPosition(&gBuildingModels[model], 0, rest))
        return;
    auto* hook = new btGeneric6DofConstraint(*object, *gCargoHookBody->body, FrameAt(rest),
                                             FrameAt(gRopeAttachBottom), true);
    hook->setAngularLowerLimit(btVector3(-1.0f, 0.0f, -1.0f));
    hook->setAngularUpperLimit(btVector3(1.0f, 0.0f, 1.0f));
    VEK_PHYSICS_WORLD->addConstraint(hook, true);
    gCargoHookJoint = hook;
    VEK_SetBodyMass(object, 100.0f);
    gMission.hookedTarget = gRopeReachTarget;
    heli->lastImpactTime = static_cast<int32_t>(gGameTimeMs);
}

// Only from the controlled helicopter with a rope joint, while the player is not on foot, no rope
// is hung yet and a target is in reach. A failed hook body ends the action with nothing joined.
void HookObject()
{
    VehicleInstance* heli = ControlledHeliInstance();
    if (gPlayerOnFoot || gRopeJoint || !heli || heli->ropeJoint < 0 || gRopeReachTarget < 0)
        return;
    if (BuildCargoHookBody() && gMission.parts)
        HookTargetObject(heli);
}

// Restores the mass of the current part's current target object, not necessarily hookedTarget, and
// then lets DetachHoistRope take the rope off.
void ReleaseObject()
{
    if (!gCargoHookJoint || !gMission.parts)
        return;
    const int32_t i = CurrentTargetObject();
    if (IsBuildingIndex(i) && gBuildingBodies[i].body)
        VEK_SetBodyMass(gBuildingBodies[i].body, gBuildingBodyInfos[i].mass);
    if (VehicleInstance* heli = ControlledHeliInstance())
        DetachHoistRope(heli);
}

// Does nothing once a hook body exists. The rider's old model is released before the hero's model
// is made; a hero index outside the actor model slots leaves the rider inactive. ropeLength 0 lets
// the rope start from zero length.
void LowerRescuer()
{
    VehicleInstance* heli = ControlledHeliInstance();
    if (!heli || heli->ropeJoint < 0 || gCargoHookBody)
        return;
    BuildCargoHookBody();
    MissionPerson& rider = heli->ropeRider;
    if (rider.active)
        VEK_ReleaseModel(&rider.model, 0);
    const MissionPart* part = CurrentMissionPart();
    const int32_t hero = part ? part->heroIndex : -1;
    if (hero >= 0 && hero < ACTOR_MODEL_SLOTS) {
        CreateActorModel(&rider, &gActorModels[hero]);
        rider.active = 1;
        rider.visible = 1;
        SetPersonAnimation(&rider, ANIMATION_ROPE);
    } else {
        rider.active = 0;
        LogTextInt("rope rider model outside the actor models:", hero);
    }
    heli->ropeLength = 0.0f;
}

// Removes the rope joint before the hook body it ties. A hooked person is seated as a passenger
// when the rope person belongs to a program actor, and partStartMs restarts the part's clock.
void TakeRopeUp()
{
    VehicleInstance* heli = ControlledHeliInstance();
    if (!heli)
        return;
    RemoveVehicleConstraint(&gRopeJoint);
    DestroyVehicleBody(&gCargoHookBody);
    if (heli->ropeRider.active) {
        VEK_ReleaseModel(&heli->ropeRider.model, 0);
        heli->ropeRider = {};
    }
    if (heli->hookedPerson.active) {
        gMission.partStartMs = gGameTimeMs;
        heli->hookedPerson.active = 0;
        heli->hookedPerson.visible = 0;
        const int32_t who = RopePersonActor();
        if (ProgramActor* a = ActorAt(who))
            SeatPassengerIn(heli, who, &a->person.model);
        gMission.ropePerson = nullptr;
    }
    heli->ropeLength = 0.0f;
    heli->hookedSlot = -1;
}

void RemoveRopeIfAsked(const MissionPart* part)
{
    if (part && part->removeRope)
        if (VehicleInstance* heli = ControlledHeliInstance())
            DetachHoistRope(heli);
}

// The rope person was taken aboard in the current part (a full helicopter
// ends the part without taking anybody).
bool RopePersonCarried()
{
    const MissionPart* part = CurrentMissionPart();
    const int32_t who = RopePersonActor();
    // Gives false when there is no part or the rope person belongs to no program actor.
    for (int32_t k = 0; part && who >= 0 && k < part->carriedCount && k < MISSION_CARRIED_CAPACITY; ++k)
        if (part->carriedActors[k] == who)
            return true;
    return false;
}

// The person held on the hook goes up on the rope in the helicopter's figure.
void HangHookedPerson(bool carried)
{
    MissionPerson* person = gMission.ropePerson;
    VehicleInstance* heli = gActiveHeli;
    // Acts only when the part carried the rope person, and uses gActiveHeli rather than the
    // controlled helicopter.
    if (!person || !heli || !carried)
        return;
    person->visible = 0;
    MissionPerson& hooked = heli->hookedPerson;
    VEK_ReleaseModel(&hooked.model, 0);
    hooked = {};
    CreateActorModel(&hooked, &person->model);
    hooked.active = 1;
    hooked.visible = 1;
    SetPersonAnimation(&hooked, ANIMATION_ROPE);
}

// RopePersonCarried is read before advanceMissionPart because it looks at the current part's
// carried list, which changes once the part moves on. Afterwards the new part, if it names a rope
// kind, gets its rope group.
void PartDone()
{
    MissionPart* part = CurrentMissionPart();
    const bool carried = RopePersonCarried();
    RemoveRopeIfAsked(part);
    if (part && part->removeObjects && gMission.createdObjectCount > 0)
        RemoveMissionObjects();
    if (part && part->unreplaceIndex >= 0) {
        if (part->unreplaceIndex < gMission.replacementCount && part->unreplaceIndex < MISSION_OBJECT_CAPACITY)
            RestoreReplacedObject(&gMission.replacements[part->unreplaceIndex]);
        else
            LogTextInt("object to restore outside the replacements:", part->unreplaceIndex);
    }
    if (gMissionActorSeams.advanceMissionPart)
        gMissionActorSeams.advanceMissionPart();
    HangHookedPerson(carried);
    if (VehicleInstance* heli = ControlledHeliInstance())
        CloseVehicleDoors(heli);
    else if (gActiveCar)
        ResetCarDoorAnimations(gActiveCar);
    gMission.partStartMs = gGameTimeMs;
    if (gMission.active)
        if (const MissionPart* now = CurrentMissionPart())
            if (now->ropeKind >= 0)
                FindRopeGroup(now->ropeKind);
}

// Like PartDone without advancing, but the reached target's placed people are picked up first.
void TargetDone()
{
    const bool carried = RopePersonCarried();
    RemoveRopeIfAsked(CurrentMissionPart());
    PickUpTargetPeople();
    HangHookedPerson(carried);
    gMission.partStartMs = gGameTimeMs;
}

void NextRopePerson()
{
    HangHookedPerson(RopePersonCarried());
    gMission.partStartMs = gGameTimeMs;
}

// ---- the stretcher carriers -------------------------------------------------------------

void SetPoint(ProgramPoint& p, const float at[3], int32_t idle, int32_t next, int32_t prev, bool pause)
{
    // Every point gets radius 2. A pausing point gets one animation, which the carriers play
    // there.
    p = {};
    p.radius = 2.0f;
    for (int i = 0; i < 3; ++i)
        p.position[i] = at[i];
    p.idleChance = idle;
    p.next = next;
    p.prev = prev;
    if (pause) {
        p.animationCount = 1;
        p.animations[0].animation = ANIMATION_TRANSPORT_DOWN;
    }
}

// The carriers walk a loop of three points: S beside the hull, the lying person's first point,
// then back to S. S lies reach away from the hull towards the person; for example, heading 90 with
// reach 5 gives S at hull x + 5 and the same z. The new actor takes slot gProgramActorCount, which
// must stay below the capacity. Success leaves landingState at 2.
void SendCarriers()
{
    VehicleInstance* heli = ControlledHeliInstance();
    ProgramActor* person = ActorAt(gMission.landingActor);
    btRigidBody* hull = heli ? BodyOf(heli->hullBody) : nullptr;
    if (!hull) {
        // The pilot is no longer in it: the landing starts again once he is.
        gMission.landingState = 0;
        return;
    }
    if (!person || gProgramActorCount < 0 || gProgramActorCount >= PROGRAM_ACTOR_CAPACITY)
        return;
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, hull);
    const float h = VEK_GetHeadingDegrees(m[12], m[14], person->person.x, person->person.z);
    const float reach = (heli->defValues ? heli->defValues->cameraDistance : 0.0f) * 0.25f;
    const float S[3] = {m[12] + std::sin(h * kRadians) * reach, m[13], m[14] + std::cos(h * kRadians) * reach};
    // The carriers are appended after the last used actor; CarriersAboard shrinks the count again
    // only if they are still last.
    const int32_t slot = gProgramActorCount;
    ProgramActor* c = &gProgramActors[slot];
    InitActorRecord(c);
    c->pointCount = 3;
    SetPoint(c->points[0], S, 0, 1, 2, false);
    SetPoint(c->points[1], person->points[0].position, 100, 2, 0, true);
    SetPoint(c->points[2], S, 100, 0, 1, true);
    c->loopPath = 0;
    c->moving = 1;
    c->ignoreControlledVehicle = 1;
    c->height = c->fixedHeight = m[13];
    c->modelIndex = CARRIERS_MODEL;
    c->person.walkAnimation = ANIMATION_TRANSPORT_WALK;
    SetProgramActorAnimation(c, ANIMATION_TRANSPORT_WALK);
    c->person.active = 1;
    c->person.visible = 1;
    c->raycast = 1;
    c->person.heading = c->desiredHeading = h;
    c->matrix = VEK_MakeRotationY(h * kRadians);
    c->person.x = S[0];
    c->person.y = S[1];
    c->person.z = S[2];
    PlaceWalkerFlares(c, 0, m[13]);
    const int32_t carry = VEK_FindJoint(&c->person.model, "wieloryb");
    if (carry >= 0)
        c->carryJoint = carry;
    c->active = 1;
    gMission.landingActorSlot = slot;
    sLandingTarget = gMission.reachedTarget;
    sLandingHeli = heli->index;
    ++gProgramActorCount;
    gMission.landingState = 2;
}

// The carriers take the person's model along while the person is parked at its own position (w 1),
// loses its body and is hidden. Leaves landingState at 4.
void LiftOntoStretcher()
{
    ProgramActor* carriers = ActorAt(gMission.landingActorSlot);
    ProgramActor* person = ActorAt(gMission.landingActor);
    if (!carriers || !person)
        return;
    carriers->carriedModel = &person->person.model;
    person->gotoActive = 1;
    for (int i = 0; i < 3; ++i)
        person->gotoPoint[i] = (&person->person.x)[i];
    person->gotoPoint[3] = 1.0f;
    SetActorAnimation(&person->person, ANIMATION_DOWN, 1);
    person->actionActive = 0;
    DestroyProgramActorBody(person);
    person->person.visible = 0;
    SetActorAnimation(&carriers->person, ANIMATION_TRANSPORT_UP, 0);
    gMission.landingState = 4;
}

void CarriersAboard()
{
    ProgramActor* carriers = ActorAt(gMission.landingActorSlot);
    const int32_t who = gMission.landingActor;
    ProgramActor* person = ActorAt(who);
    MissionPart* part = CurrentMissionPart();
    if (!carriers || !person || !part)
        return;
    if (gMission.landingActorSlot == gProgramActorCount - 1)
        --gProgramActorCount;
    VEK_ReleaseModel(&carriers->person.model, 0);
    DestroyProgramActorBody(carriers);
    carriers->person.visible = 0;
    carriers->person.active = 0;
    carriers->active = 0;
    carriers->carriedModel = nullptr;
    if (part->carriedCount < MISSION_CARRIED_CAPACITY)
        part->carriedActors[part->carriedCount++] = who;
    // Entry 0 of the landing target is marked on board (state 2).
    if (sLandingTarget >= 0 && sLandingTarget < part->targetCount && sLandingTarget < MISSION_TARGET_CAPACITY &&
        part->targets[sLandingTarget].actorCount > 0)
        part->targets[sLandingTarget].entries[0].state = 2;
    // Into the helicopter they were sent to, with or without its pilot aboard.
    VehicleInstance* heli = ControlledHeliInstance();
    if (!heli && gVehicleInstances && sLandingHeli >= 0 && sLandingHeli < gVehicleInstanceCount)
        heli = &gVehicleInstances[sLandingHeli];
    if (heli)
        SeatPassengerIn(heli, who, &person->person.model);
    gMission.landingState = 0;
    // The last part ends the mission as any finished last part does.
    if (gMission.currentPart >= gMission.partCount - 1) {
        if (gMissionActorSeams.advanceMissionPart)
            gMissionActorSeams.advanceMissionPart();
        return;
    }
    // For a part that is not the last, the next part starts here: message timer, pending start and
    // voice are set directly.
    ++gMission.currentPart;
    gMission.messageTimer = 100.0f;
    gMission.partStartPending = 1;
    PlayMissionVoice(false);
}

// Landing states not listed here are left to other code; each stage moves the state on by one.
void NextLandingStage()
{
    switch (gMission.landingState) {
    case 1: SendCarriers(); break;
    case 3: LiftOntoStretcher(); break;
    case 5: CarriersAboard(); break;
    default: break;
    }
}

}  // namespace

// P is the rope joint's rest position in the hull model, and L is the distance between the two
// attach points. The hook is a 0.1 x L x 0.1 box of mass 10 placed at (P.x, -(P.y + L), P.z) in
// the hull's frame; P.y 1 with L 3 gives y -4. The game's queries skip it. The old rope joint is
// removed before the new one joins the hook's top to P. On failure there is no hook body and the
// result is false.
bool BuildCargoHookBody()
{
    VehicleInstance* heli = ControlledHeliInstance();
    btRigidBody* hull = heli ? BodyOf(heli->hullBody) : nullptr;
    float P[3];
    if (!hull || !VEK_PHYSICS_WORLD || !VEK_GetJointRestPosition(&heli->hullModel, heli->ropeJoint, P))
        return false;
    VEK_Matrix M;
    VEK_GetBodyTransform(&M, hull);
    const VEK_Vec4 top(gRopeAttachTop[0], gRopeAttachTop[1], gRopeAttachTop[2]);
    const VEK_Vec4 bottom(gRopeAttachBottom[0], gRopeAttachBottom[1], gRopeAttachBottom[2]);
    const float L = VecDistance3D(top, bottom);
    const VEK_Vec4 at = VEK_MulMatrixVector(M, VEK_Vec4(P[0], -(P[1] + L), P[2]));
    VEK_Matrix place = M;
    place[12] = at.x;
    place[13] = at.y;
    place[14] = at.z;
    DestroyVehicleBody(&gCargoHookBody);
    gCargoHookBody = VEK_CreatePhysicObjectFromShape(VEK_PHYSICS_WORLD, new btBoxShape(btVector3(0.05f, 0.5f * L, 0.05f)),
                                                     10.0f, place);
    if (!gCargoHookBody || !gCargoHookBody->body) {
        DestroyVehicleBody(&gCargoHookBody);
        return false;
    }
    btRigidBody* hook = gCargoHookBody->body;
    hook->setCollisionFlags(hook->getCollisionFlags() | VEK_CF_GAME_QUERY_SKIP);
    if (auto* record = static_cast<VEK_BodyUserRecord*>(hook->getUserPointer()))
        record->model = nullptr;
    RemoveVehicleConstraint(&gRopeJoint);
    auto* joint = new btGeneric6DofConstraint(*hook, *hull, FrameAt(gRopeAttachTop), FrameAt(P), true);
    VEK_PHYSICS_WORLD->addConstraint(joint, true);
    gRopeJoint = joint;
    return true;
}

// Numbers without a case do nothing.
void RunMissionFadeAction(int32_t action)
{
    switch (action) {
    case 3: HookObject(); break;
    case 4: ReleaseObject(); break;
    case 5: LowerRescuer(); break;
    case 6: TakeRopeUp(); break;
    case 8: PartDone(); break;
    case 10: TargetDone(); break;
    case 13: NextRopePerson(); break;
    case 18: NextLandingStage(); break;
    default: break;
    }
}
