#pragma once
// Crashes and explosions of the player's vehicles: a helicopter breaks
// apart, a destroyed helicopter or car explodes, burns and shakes the camera;
// the burning ground destroys what the player controls inside it. The
// helicopter frame update runs the crash steps below.
#include <cstdint>

#include "vehicle_instance.h"

#include <LinearMath/btVector3.h>

struct CarInstance;

// The contact bytes of the contact scan, in the order of the call.
enum { CONTACT_ROTOR_FREE, CONTACT_HULL, CONTACT_TARGET, CONTACT_WALKER, CONTACT_ROTOR, CONTACT_COUNT };

// Crash state: 0 normal, 1 a spinning rotor touched something (set by the
// contact scan), 2 the crash was handled. gCrashState itself lives with the
// helicopters in the physics world.
enum { CRASH_NONE = 0, CRASH_ROTOR_HIT = 1, CRASH_HANDLED = 2 };

// Rotors off, the helicopter in pieces and blown up: what a rotor strike, a
// hard touchdown, the lava, the burning ground and the self-destruct key do;
// the missions hear of the wreck.
void DestroyHelicopter(VehicleInstance* heli);
// Loose main rotor, broken-off tail rotor, torn-off doors and sometimes the
// player thrown out. With all set every chance is taken.
void BreakVehicleApart(VehicleInstance* heli, uint8_t all);
// A free, heavier main rotor in place of the hinged one; nothing without
// blade elements or a rotor body.
void BreakOffMainRotor(VehicleInstance* heli);
// A free body for one attached door, built on its "door" group.
void TearOffVehicleDoor(VehicleInstance* heli, int32_t door, VEK_Matrix hull);
// The body of a torn-off door: a convex hull of the door model's "door"
// group (skinned as posed) at the vehicle frame moved to the group's centre,
// which the model keeps for the drawing. With poseAtOpening the model is
// first posed at its opening frame. Null when no shape could be built.
VEK_PhysicObject* TearOffDoorBody(VehicleDoor* door, VEK_Matrix frame, float mass, bool poseAtOpening);
// The door model's frame for its opening amount: 1 closed, the last open.
float DoorFrame(const VehicleDoor* door);
// The player thrown out at m as a ragdoll with the vehicle's speed; nothing
// when there is no walking player model or no ragdoll definition.
void ThrowOutPlayer(const VEK_Matrix& m, const btVector3& velocity);

// The destruction of a helicopter whose rotors are already off (in aircraft
// mode: of the wrecked aircraft), and of a car (once). Sounds, the engine
// sounds silent and the failure jingle, smoke, debris, an object fire, the
// crash statistic and the camera shake.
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
