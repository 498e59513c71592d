#pragma once
// Crashes and explosions of the player's vehicles: a helicopter breaks
// apart, a destroyed helicopter or car explodes, burns and shakes the camera;
// the burning ground destroys what the player controls inside it. The
// helicopter frame update runs the crash steps below.
#include <cstdint>

#include "vehicle_instance.h"

struct CarInstance;

// The contact bytes of the contact scan, in the order of the call.
enum { CONTACT_ROTOR_FREE, CONTACT_HULL, CONTACT_TARGET, CONTACT_WALKER, CONTACT_ROTOR, CONTACT_COUNT };

// Crash state: 0 normal, 1 a spinning rotor touched something (set by the
// contact scan), 2 the crash was handled. gCrashState itself lives with the
// helicopters in the physics world.
enum { CRASH_NONE = 0, CRASH_ROTOR_HIT = 1, CRASH_HANDLED = 2 };

// Loose main rotor, broken-off tail rotor, torn-off doors and sometimes the
// player thrown out. With all set every chance is taken.
void BreakVehicleApart(VehicleInstance* heli, uint8_t all);
// A free, heavier main rotor in place of the hinged one; nothing without
// blade elements or a rotor body.
void BreakOffMainRotor(VehicleInstance* heli);
// A free body for one attached door, built on its "door" group.
void TearOffVehicleDoor(VehicleInstance* heli, int32_t door, VEK_Matrix hull);

// The destruction of a helicopter whose rotors are already off (the gate),
// and of a car (once). Sounds, smoke, debris, an object fire, the crash
// statistic and the camera shake.
void ExplodeHelicopter(VehicleInstance* heli);
void ExplodeCar(CarInstance* car);

// Once per frame from the frame renderer: what the player controls in a
// burning cell is destroyed, and fire spreads through the forest.
void UpdateBurningGround();

// The crash steps of the helicopter frame update, each for one helicopter.
// Contact tests and the crash (with a flight model, before its step).
void TestVehicleContacts(VehicleInstance* heli);
// Dents of the wreck where it hits hard (after the flight-model step,
// without the main-rotor hinge).
void DentVehicleWreck(VehicleInstance* heli);
// The hull under the sea surface loses its rotors.
void TestVehicleSinking(VehicleInstance* heli);
// The wreck sets the forest cell under it burning.
void IgniteGroundUnderWreck(VehicleInstance* heli);
// Low over active lava: the piloted helicopter is destroyed.
void TestVehicleLava(VehicleInstance* heli);

// Seams of this floor's parts not built yet; null does nothing (no aircraft
// explodes).
extern void (*gEngineSoundsSilentSeam)();  // the engine-sound state back to silent
extern bool (*gAircraftExplodingSeam)();   // the aircraft's explosion flag
