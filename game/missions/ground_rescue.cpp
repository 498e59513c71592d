/*
 * Moves the people of a mission target through four entry states: 0 waiting, 1 sent to the
 * vehicle, 2 aboard, 3 delivered. UpdateRescue runs each frame on the target that
 * CheckTargetsReached names. It fails the mission on any ragdoll among that target's people, sends
 * waiting people to the stopped vehicle, then passes the target to gRopeRescueSeam.
 * BoardTargetActors takes only state 1 to 2, and DeliverTargetActors only state 2 to 3, so
 * boarding needs the walk first and delivery needs boarding first.
 */
#include "ground_rescue.h"

#include "active_vehicle.h"
#include "actor_record.h"
#include "actor_runner.h"
#include "boarding_path.h"
#include "car_instance.h"
#include "mission_block.h"
#include "mission_run.h"
#include "screen_fade.h"
#include "ship_instance.h"
#include "target_tests.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

#include <cstring>

RopeRescueSeam gRopeRescueSeam = nullptr;

namespace {

ProgramActor* SlotActor(const TargetActorEntry& e)
{
    return e.actor >= 0 && e.actor < PROGRAM_ACTOR_CAPACITY ? &gProgramActors[e.actor] : nullptr;
}

// A ground vehicle's or ship's "#capacity": the whole number stored after the
// camera distance its defValues point at.
int32_t DefCapacity(const float* defValues)
{
    // defValues points at floats, so memcpy copies the raw bits of slot 1 into the int rather than
    // converting a float value; null defValues gives 0, which lets nobody walk.
    int32_t capacity = 0;
    if (defValues)
        memcpy(&capacity, defValues + 1, sizeof capacity);
    return capacity;
}

int32_t SlotCount(const MissionTarget& t)
{
    // Clamps the stored count to 0..TARGET_ACTOR_CAPACITY, so a count of -1 loops zero times and a
    // count above capacity cannot index past entries.
    return t.actorCount < 0 ? 0 : t.actorCount < TARGET_ACTOR_CAPACITY ? t.actorCount : TARGET_ACTOR_CAPACITY;
}

bool AnyRagdoll(const MissionTarget& t)
{
    for (int32_t j = 0; j < SlotCount(t); ++j)
        if (const ProgramActor* a = SlotActor(t.entries[j]))
            if (a->ragdoll)
                return true;
    return false;
}

// People of target t walk to the stopped vehicle while it has room.
void WalkToVehicle(MissionTarget& t)
{
    // Only the first stopped vehicle in the order heli, car, ship is used, and with none stopped
    // nobody walks. n starts at the heli's passenger count but at 0 for a car or ship.
    int32_t capacity = 0, n = 0;
    ShipInstance* ship = nullptr;
    if (gActiveHeli && !gActiveHeli->engineOn) {
        capacity = gActiveHeli->seatCount;
        n = gActiveHeli->passengerCount;
    } else if (gActiveCar && !gActiveCar->engineOn) {
        capacity = gActiveCar->defValues ? DefCapacity(gActiveCar->defValues) : 0;
    } else if (gActiveShip && !gActiveShip->engineOn) {
        ship = gActiveShip;
        capacity = ship->defValues ? DefCapacity(ship->defValues) : 0;
    } else {
        return;
    }
    for (int32_t j = 0; j < SlotCount(t); ++j) {
        TargetActorEntry& e = t.entries[j];
        ProgramActor* a = SlotActor(e);
        if ((e.state != 0 && e.state != 1) || !a)
            continue;
        // Each person in state 0 or 1 takes a seat from the room left: with capacity 4 and 2
        // passengers aboard, three waiting people give n 3, then 4, and the third stays; walkMode
        // 1 people never walk and take no room.
        if (n >= capacity || (t.options && t.options[j].walkMode == 1))
            continue;
        ++n;
        if (e.state == 1)
            continue;
        // For a heli or car the person's own actor program drives the walk; for a ship it is a
        // plain goto to the ship body's position, and no program is run.
        if (!ship) {
            SetActorAnimation(&a->person, a->person.walkAnimation, 1);
            a->moving = 1;
            RunActorProgram(e.actor);
            a->finished = 0;
            a->turnedBack = 0;
            a->reverseDirection = 0;
            e.state = 1;
            continue;
        }
        e.state = 1;
        a->gotoActive = 1;
        VEK_Vec4 at(0.0f, 0.0f, 0.0f, 1.0f);
        ObjectPosition(ship->body, &at);
        a->gotoPoint[0] = at.x;
        a->gotoPoint[1] = at.y;
        a->gotoPoint[2] = at.z;
        a->gotoPoint[3] = at.w;
        SetActorAnimation(&a->person, a->person.walkAnimation, 1);
        a->moving = 1;
        a->finished = 0;
    }
}

}  // namespace

void UpdateRescue()
{
    if (gActiveHeli) {
        // These hook values are per frame: they are cleared before any early return and stay
        // cleared unless something later in the frame sets them again.
        gActiveHeli->ropeLatch = 0;
        gActiveHeli->hookedActor = -1;
    } else if (gActiveCar) {
        gActiveCar->hookedActor = -1;
    }
    MissionPart* part = CurrentMissionPart();
    if (!gMission.active || !part || part->type == 25 || gMission.failed)
        return;
    const int32_t t = CheckTargetsReached();
    if (t < 0 || t >= MISSION_TARGET_CAPACITY)
        return;
    MissionTarget& target = part->targets[t];
    // A person of the reached target who became a ragdoll fails the mission, and the failed check
    // below then ends this frame's step before the walk and the rope half.
    if (target.actorCount > 0 && AnyRagdoll(target))
        TriggerMissionFail();
    if (gMission.failed)
        return;
    if (GetTargetCheckPoint(t))
        WalkToVehicle(target);
    if (gRopeRescueSeam)
        gRopeRescueSeam(t);
}

void BoardTargetActors(int32_t t)
{
    MissionPart* part = CurrentMissionPart();
    if (!part || t < 0 || t >= MISSION_TARGET_CAPACITY || part->rescueType != 0)
        return;
    MissionTarget& target = part->targets[t];
    for (int32_t j = 0; j < SlotCount(target); ++j) {
        TargetActorEntry& e = target.entries[j];
        ProgramActor* a = SlotActor(e);
        if (e.state != 1 || !a || !a->person.visible)
            continue;
        e.state = 2;
        // Past MISSION_CARRIED_CAPACITY a person is still boarded but not recorded in
        // carriedActors.
        if (part->carriedCount < MISSION_CARRIED_CAPACITY)
            part->carriedActors[part->carriedCount++] = e.actor;
        // A full vehicle (or none) seats nobody; the person still goes aboard.
        if (gActiveHeli)
            SeatPassengerIn(gActiveHeli, e.actor, &a->person.model);
        else if (gActiveCar)
            SeatPassengerIn(gActiveCar, e.actor, &a->person.model);
        else if (gActiveShip)
            SeatPassengerIn(gActiveShip, e.actor, &a->person.model);
        DestroyProgramActorBody(a);
        a->person.visible = 0;
    }
}

void DeliverTargetActors(int32_t t)
{
    MissionPart* part = CurrentMissionPart();
    if (!part || t < 0 || t >= MISSION_TARGET_CAPACITY)
        return;
    MissionTarget& target = part->targets[t];
    for (int32_t j = 0; j < SlotCount(target); ++j) {
        TargetActorEntry& e = target.entries[j];
        if (e.state != 2)
            continue;
        e.state = 3;
        ProgramActor* a = SlotActor(e);
        // People boarded by BoardTargetActors are already hidden, so for them only the state
        // changes; the body removal here only takes anyone still visible.
        if (!a || !a->person.visible)
            continue;
        DestroyProgramActorBody(a);
        a->person.visible = 0;
    }
}
