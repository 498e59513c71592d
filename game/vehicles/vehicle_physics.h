#pragma once
// Helicopters in the physics world: the spawn of an instance with its hull,
// flight model and rotor bodies on hinges; taking rotors off and putting them
// back; the rope and load release; the level and mission reset.
#include <cstdint>

#include "vehicle_instance.h"

class btTypedConstraint;
class VEK_Ragdoll;
class VEK_PhysicObject;

// 1 once the helicopter hit something hard enough to crash; back to 0 only
// by the reset of every helicopter and the mission's own resets.
extern int32_t gCrashState;

// The hoist rope and the hanging load, owned by the rescue code; the
// helicopter code only removes them. Null while there is none.
extern VEK_Ragdoll* gRopeChain;
extern btTypedConstraint* gRopeJoint;       // hull to load
extern btTypedConstraint* gCargoHookJoint;  // load to the hooked object
extern VEK_PhysicObject* gCargoHookBody;    // the load

// Fills the record at the pool's count from the definition at the matrix
// (column-major) and raises the count; nothing when the pool is full.
void SpawnVehicleInstance(VehicleDef* def, VEK_Matrix matrix);

// Takes both rotors off their hinges (they fall as free parts), stops the
// engine and turns the camera; false when no hinge was left.
bool DetachVehicleRotors(VehicleInstance* heli);
// Rebuilds the rotor bodies still, hinged, at the hull's current place; a
// loose tail rotor of a helicopter without a lifting second rotor goes.
// True when a rotor was rebuilt.
bool CreateVehicleBodies(VehicleInstance* heli);
// The developer's rebuild: hinges off, then the rotors rebuilt as above.
bool RebuildVehicleRotors(VehicleInstance* heli);
// The tail rotor of a helicopter without a lifting second rotor falls off as
// a part; false when there is one already or the rotor is a lifting one.
bool BreakOffTailRotor(VehicleInstance* heli);
// Removes the rope chain with its hull joint, the load joints and body, and
// the rope's rider. With null only the rope's own objects go.
void DetachHoistRope(VehicleInstance* heli);
// The same on the helicopter the rope hangs from: the active one, else the
// one holding the chain or the rider (the player walked away with the rope
// down); the rope's objects alone when none does.
void DetachAnyHoistRope();
// Set: every body of the helicopter woken; clear: kept from sleeping.
void SetVehicleBodiesActivation(VehicleInstance* heli, uint8_t flag);
// Destroys the loose pieces of the main rotor.
void FreeVehicleExtraBodies(VehicleInstance* heli);

// Removes the constraint from the world, deletes it and clears the pointer;
// nothing for null.
void RemoveVehicleConstraint(btTypedConstraint** constraint);
// Destroys and frees the object and clears the pointer; nothing for null.
void DestroyVehicleBody(VEK_PhysicObject** object);
// Frees a flight model and clears the pointer; null is left alone.
void DestroyFlightModel(VEK_FlightModel** model);

// Parks one helicopter intact at its spawn: engine off, seats and doors
// empty and shut, the rope in with nobody on it, dents gone, rotors re-seated.
void AddVehiclePhysics(VehicleInstance* heli);
// Dents and torn-off doors gone, the hull at the matrix at rest with its
// gravity, the rotors re-seated; nothing without a hull body.
void RepairVehicleAt(VehicleInstance* heli, const VEK_Matrix& at);
// Every helicopter, after clearing the crash and cockpit-look state.
void AddVehiclesPhysics();
