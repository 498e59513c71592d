#pragma once
// The helicopter's frame: UpdateVehicleInstances runs UpdateVehicleInstance
// on every helicopter in array order (instance 0 is the player's). One call is
// the whole per-frame life of a helicopter: rotor speed, use and developer
// keys, doors, hull velocity and wind, rotor bodies, the searchlight, the
// pilot's controls and forces, rotor wash, wreck smoke and engine sounds.
#include <cstdint>

#include "vek_math.h"

struct VehicleInstance;
struct VehicleDoor;
class btSoftBody;

// Steps other parts own; each does nothing while null.
struct HeliUpdateSeams {
    // False while a boarding, leaving or vehicle-change fade is pending; null
    // answers true (no fade pending).
    bool (*isPartCodeActive)();
    // A HUD message with the line of the game texts.
    void (*pushHudGameText)(int32_t line);
    // Crash and damage: contact tests, dents of a wreck, the ground burning
    // under it, the object below and the lava, a door torn off.
    void (*contactTests)(VehicleInstance* heli);
    void (*dents)(VehicleInstance* heli);
    void (*burnGroundUnderWreck)(VehicleInstance* heli);
    void (*objectBelowAndLava)(VehicleInstance* heli);
    void (*tearOffDoor)(VehicleInstance* heli, int32_t door, VEK_Matrix hull);
    // The rescue rope chain let down from the matrix.
    void (*createRopeChain)(int32_t kind, VEK_Matrix matrix);
};
extern HeliUpdateSeams gHeliUpdateSeams;

extern float gOutOfAreaTimer;   // frames until the map-area warning may repeat
extern int16_t gRopeKind;       // 1 rope chain, 2 soft-body rope, else no rope from the use key
extern btSoftBody* gSoftRope;   // null while there is none

void UpdateVehicleInstances();
void UpdateVehicleInstance(VehicleInstance* heli);

// ---- Door requests and the cockpit's textures ----------------------------------
// An open door (null or shut: nothing) shown shut at once, without the
// closing animation.
void ShutVehicleDoor(VehicleDoor* door);
// Every door whose openAmount is above 0 (and its child) snaps shut; a door
// still at 0 keeps its pending request.
void CloseVehicleDoors(VehicleInstance* heli);
// Reloads the cockpit copy's textures; with `reduced` the "_low" names first.
void ReloadVehicleTextures(VehicleInstance* heli, uint8_t reduced);

// Latches and timers back to their start (a new level, tests).
void ResetHeliUpdate();
