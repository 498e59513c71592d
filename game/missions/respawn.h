#pragma once
// The respawn checkpoint: taken after every get-in and get-out and whenever
// a fade ends under a new mission part; a short tap of the restart key puts
// the player, the vehicle the player sat in and the load on the hook back
// there, with the failure, the crash and the fires cleared.
#include <cstdint>

#include "vek_math.h"

struct VehicleInstance;
struct CarInstance;

enum {
    RESPAWN_ON_FOOT = 0,
    RESPAWN_HELICOPTER = 1,
    RESPAWN_CAR = 2,
    RESPAWN_SHIP = 3,
};

struct RespawnSnapshot {
    uint8_t valid;     // 1 once a checkpoint was taken; never cleared
    int32_t kind;      // RESPAWN_*
    int32_t vehicle;   // pool index of the vehicle of kind 1-3, -1 on foot
    int32_t door;      // the door the player sat in by, -1 none known
    VEK_Matrix playerTransform;  // the vehicle's body or the walking body
    uint8_t hookSaved;           // the two transforms below were taken at least once
    VEK_Matrix hookTransform;
    VEK_Matrix cargoTransform;
    int32_t playerMode;
};
extern RespawnSnapshot gRespawnSnapshot;

// Takes the checkpoint from the vehicle in use, or the walking body.
void SaveRespawnPoint();
// Back to the checkpoint; nothing before the first one.
void RespawnPlayer();

// The helicopter repaired, its engine and rotor running, placed at the
// checkpoint (a helicopter without a hull only gets its engine state).
void ResetHelicopterToSnapshot(VehicleInstance* heli);
// The car's chassis at the checkpoint, then the car reset where it stands.
void ResetCarToSnapshot(CarInstance* car);
// Every movable placed object back at its stored placement, at rest.
void ResetMovableObjects();

// The door of a vehicle to pose the seated player with: `wanted` when it is
// one of the doors and has a boarding animation, else the first door that
// has one; -1 when none has.
struct VehicleDoor;
int32_t PickBoardingDoor(const VehicleDoor* doors, int32_t doorCount, int32_t wanted);
