#include "respawn.h"

#include "active_vehicle.h"
#include "buildings.h"
#include "camera_state.h"
#include "car_instance.h"
#include "game_clock.h"
#include "heli_controls.h"
#include "heli_update.h"
#include "mission_block.h"
#include "object_fires.h"
#include "placed_buildings.h"
#include "player_on_foot.h"
#include "player_state.h"
#include "ship_instance.h"
#include "vehicle_instance.h"
#include "vehicle_physics.h"
#include "vek_flight_model.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_ragdoll.h"
#include "water_decals.h"

#include <cmath>
#include <cstring>

// Before the first checkpoint the transforms are the identity, never a
// zero matrix a body could be given.
static RespawnSnapshot FirstSnapshot()
{
    RespawnSnapshot s = {};
    s.vehicle = -1;
    s.door = -1;
    s.playerTransform = s.hookTransform = s.cargoTransform = VEK_SetMatrixIdentity();
    return s;
}

RespawnSnapshot gRespawnSnapshot = FirstSnapshot();

namespace {

btRigidBody* BodyOf(const VEK_PhysicObject* o) { return o ? o->body : nullptr; }

// The body's transform into out; out untouched without a body.
void TakeTransform(btRigidBody* body, VEK_Matrix* out)
{
    if (body)
        VEK_GetBodyTransform(out, body);
}

void PlaceAtRest(btRigidBody* body, const VEK_Matrix& at)
{
    if (!body)
        return;
    VEK_SetBodyTransform(body, at);
    VEK_SetBodyLinearVelocity(body, 0.0f, 0.0f, 0.0f);
    VEK_SetBodyAngularVelocity(body, 0.0f, 0.0f, 0.0f);
}

// The placed object of the current part's hooked target, -1 when none.
int32_t HookedObject()
{
    const int32_t i = CurrentTargetObject();
    return IsBuildingIndex(i) ? i : -1;
}

// The part-change checkpoint is taken with no door use running (the get-in
// action ended it): the door the player got in by stays the one of the
// last checkpoint in the same vehicle.
void TakeVehicle(int32_t kind, int32_t vehicle, btRigidBody* body)
{
    RespawnSnapshot& s = gRespawnSnapshot;
    const bool sameVehicle = s.valid && s.kind == kind && s.vehicle == vehicle;
    if (gDoorUseDoor >= 0)
        s.door = gDoorUseDoor;
    else if (!sameVehicle)
        s.door = -1;
    s.kind = kind;
    s.vehicle = vehicle;
    TakeTransform(body, &s.playerTransform);
}

// The player model takes the boarding pose of the door (frame 1, skinned).
void PoseAtDoor(VehicleDoor* doors, int32_t doorCount, int32_t wanted)
{
    const int32_t d = PickBoardingDoor(doors, doorCount, wanted);
    if (d < 0)
        return;
    VEK_CopyAnimationFrom(&gPlayerModel, &doors[d].boardingAnimation, 0, -1.0f, -1.0f, -1.0f);
    VEK_SetAnimationFrame(&gPlayerModel, 1.0f);
    VEK_UpdateSkinnedVertices(&gPlayerModel);
}

// The checkpoint's place with its heading only: a checkpoint taken in a bank
// or a pitch (a part ending in flight) must not put the helicopter back tilted.
VEK_Matrix Upright(const VEK_Matrix& at)
{
    float fx = at[8], fz = at[10];
    const float length = std::sqrt(fx * fx + fz * fz);
    if (length < 1e-4f) {  // nose straight up or down: the right axis keeps the heading
        fx = -at[2];
        fz = at[0];
    }
    const float n = std::sqrt(fx * fx + fz * fz);
    if (n < 1e-6f)
        return at;
    fx /= n, fz /= n;
    VEK_Matrix m = VEK_SetMatrixIdentity();
    m[0] = fz, m[1] = 0.0f, m[2] = -fx;
    m[4] = 0.0f, m[5] = 1.0f, m[6] = 0.0f;
    m[8] = fx, m[9] = 0.0f, m[10] = fz;
    m[12] = at[12], m[13] = at[13], m[14] = at[14];
    return m;
}

// The figure on the rope and whoever hangs on the hook are let go.
void ReleaseRopeRider(VehicleInstance* heli)
{
    if (!heli->ropeRider.active)
        return;
    RemoveVehicleConstraint(&gRopeJoint);
    DestroyVehicleBody(&gCargoHookBody);
    heli->ropeRider.active = 0;
    VEK_ReleaseModel(&heli->ropeRider.model, 0);
    if (!heli->hookedPerson.active)
        return;
    gMission.ropePerson = nullptr;
    gMission.holdStartMs = gGameTimeMs;
    heli->hookedActor = -1;
    heli->hookedPerson.active = 0;
    heli->hookedPerson.visible = 0;
    heli->ropeLatch = 0;
}

void RespawnInHelicopter(VehicleInstance* heli)
{
    const RespawnSnapshot& s = gRespawnSnapshot;
    ReleaseRopeRider(heli);
    if (gPlayerOnFoot && gPlayerBody) {
        gPlayerOnFoot = 0;
        DestroyPlayerBody();
    }
    ResetHelicopterToSnapshot(heli);
    gDoorUseDoor = s.door;
    PoseAtDoor(heli->doors, heli->doorCount < VEHICLE_DOOR_CAPACITY ? heli->doorCount : VEHICLE_DOOR_CAPACITY,
               s.door);
    const int32_t object = HookedObject();
    if (!gCargoHookBody || object < 0 || !s.hookSaved)
        return;
    PlaceAtRest(gCargoHookBody->body, s.hookTransform);
    PlaceAtRest(gBuildingBodies[object].body, s.cargoTransform);
}

}  // namespace

int32_t PickBoardingDoor(const VehicleDoor* doors, int32_t doorCount, int32_t wanted)
{
    auto boards = [&](int32_t d) { return d >= 0 && d < doorCount && VEK_GetJointCount(&doors[d].boardingAnimation) > 0; };
    if (boards(wanted))
        return wanted;
    for (int32_t d = 0; d < doorCount; ++d)
        if (boards(d))
            return d;
    return -1;
}

void SaveRespawnPoint()
{
    RespawnSnapshot& s = gRespawnSnapshot;
    s.playerMode = gPlayerMode;
    if (VehicleInstance* heli = gActiveHeli) {
        TakeVehicle(RESPAWN_HELICOPTER, heli->index, BodyOf(heli->hullBody));
        const int32_t object = HookedObject();
        if (BodyOf(gCargoHookBody) && object >= 0 && gBuildingBodies[object].body) {
            TakeTransform(gCargoHookBody->body, &s.hookTransform);
            TakeTransform(gBuildingBodies[object].body, &s.cargoTransform);
            s.hookSaved = 1;
        }
    } else if (CarInstance* car = gActiveCar) {
        TakeVehicle(RESPAWN_CAR, car->index, CarBody(car));
    } else if (ShipInstance* ship = gActiveShip) {
        TakeVehicle(RESPAWN_SHIP, ship->index, BodyOf(ship->body));
    } else {
        s.kind = RESPAWN_ON_FOOT;
        s.vehicle = -1;
        TakeTransform(BodyOf(gPlayerBody), &s.playerTransform);
    }
    s.valid = 1;
}

void ResetHelicopterToSnapshot(VehicleInstance* heli)
{
    if (!heli)
        return;
    heli->groundEffect = 0.0f;
    heli->engineFailure = 0;
    for (int32_t i = 1; i < CONTROL_STATE_COUNT; ++i)
        heli->controlState[i] = 0.0f;
    VEK_ClearFlightInputs(heli->flightModel);
    CloseVehicleDoors(heli);
    if (BodyOf(heli->hullBody)) {
        FreeVehicleExtraBodies(heli);
        RepairVehicleAt(heli, Upright(gRespawnSnapshot.playerTransform));
    }
    heli->hoverMode = 1;
    heli->engineOn = 1;
    heli->enginePower = 1.0f;
    heli->engineStartup = 1.0f;
    // The collective that holds the height here is 0: a raised one would
    // lift the helicopter off its checkpoint the moment it comes back.
    heli->controlState[CONTROL_COLLECTIVE] = 0.0f;
    heli->rotorSpeed = 20.0f;
}

void ResetCarToSnapshot(CarInstance* car)
{
    if (!car)
        return;
    if (btRigidBody* body = CarBody(car))
        VEK_SetBodyTransform(body, gRespawnSnapshot.playerTransform);
    ResetCar(car);
}

void ResetMovableObjects()
{
    for (int32_t i = 0; i < BUILDING_CAPACITY; ++i) {
        if (gBuildingBodyInfos[i].mass <= 0.0f || !gBuildingBodies[i].body)
            continue;
        VEK_Matrix placement;
        memcpy(placement.m, gBuildings[i].matrix, sizeof placement.m);
        PlaceAtRest(gBuildingBodies[i].body, placement);
    }
}

void RespawnPlayer()
{
    const RespawnSnapshot& s = gRespawnSnapshot;
    if (!s.valid)
        return;
    gMission.failed = 0;
    gMission.failReason = MISSION_FAIL_OTHER;
    gCrashState = 0;
    ClearWaterDecals();
    RemoveAllObjectFires();
    DestroyPlayerRagdoll();
    // A checkpoint in a vehicle that is no longer in use (a restarted
    // mission) moves nothing.
    switch (s.kind) {
    case RESPAWN_HELICOPTER:
        if (gActiveHeli)
            RespawnInHelicopter(gActiveHeli);
        break;
    case RESPAWN_CAR:
        if (CarInstance* car = gActiveCar) {
            ResetCarToSnapshot(car);
            gDoorUseDoor = s.door;
            PoseAtDoor(car->doors, car->doorCount < VEHICLE_DOOR_CAPACITY ? car->doorCount : VEHICLE_DOOR_CAPACITY,
                       s.door);
        }
        break;
    case RESPAWN_SHIP:
        if (ShipInstance* ship = gActiveShip) {
            // A ship is posed with the door in use now, not the checkpoint's.
            PlaceAtRest(BodyOf(ship->body), s.playerTransform);
            PoseAtDoor(ship->doors, ship->doorCount < SHIP_DOOR_CAPACITY ? ship->doorCount : SHIP_DOOR_CAPACITY,
                       gDoorUseDoor);
        }
        break;
    default:
        PlacePlayerBody(s.playerTransform);
        break;
    }
    gPlayerMode = s.playerMode;
}
