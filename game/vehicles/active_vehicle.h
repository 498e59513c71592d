#pragma once
// The vehicle the player is in: which helicopter, ground vehicle or ship is
// controlled, the one door use in progress, the passenger lists every
// vehicle carries, the cameras of the controlled vehicle and the small
// target tests the rescue asks about it.
#include <cstdint>

#include "vehicle_def.h"
#include "vek_math.h"
#include "world_programs.h"  // the model tint the car and character drawers set

struct VehicleInstance;
struct CarInstance;
struct ShipInstance;

// Indices are written by the get-in and get-out fade actions; the active
// pointer of a helicopter or ground vehicle is set when its get-in fade starts.
extern int32_t gControlledHeli;  // -1 none
extern int32_t gControlledCar;
extern int32_t gControlledShip;
extern VehicleInstance* gActiveHeli;  // passenger list and doors in use, null none
extern CarInstance* gActiveCar;
extern ShipInstance* gActiveShip;
extern uint8_t gAircraftMode;  // the add-on aircraft is flown instead of a helicopter

// The one door use: 0 none, 1 getting in, 2 getting out.
extern int32_t gDoorUseAction;
extern int32_t gDoorUseHeli;
extern int32_t gDoorUseCar;
extern int32_t gDoorUseDoor;
extern int32_t gDoorUseShip;
extern uint8_t gBoardedInMode2;  // got into a helicopter in the cockpit view

// Everything back to "on foot, nothing in use" (mission start).
void ClearControlledVehicles();

// ---- Passenger lists -------------------------------------------------------------
// Seats the actor in the first empty seat below seatCount and poses its model
// (may be null) with the seat's animation; false when the vehicle is full.
bool SeatPassenger(int32_t* passengerCount, int32_t seatCount, PassengerSeat* seats, int32_t actor,
                   VEK_Ms3d_model* actorModel);
// Empties every seat that holds the actor; the others stay where they are.
void DeliverPassenger(int32_t* passengerCount, int32_t seatCount, PassengerSeat* seats, int32_t actor);
// No passengers, every seat empty.
void ClearPassengers(int32_t* passengerCount, int32_t seatCount, PassengerSeat* seats);
// The seats the draw passes show: every seat below seatCount with an actor,
// wherever it sits. Returns how many indices went to out.
int32_t ShownPassengerSeats(int32_t seatCount, const PassengerSeat* seats, int32_t out[PASSENGER_SEAT_CAPACITY]);

template <typename Vehicle>
bool SeatPassengerIn(Vehicle* v, int32_t actor, VEK_Ms3d_model* actorModel)
{
    return SeatPassenger(&v->passengerCount, v->seatCount, v->seats, actor, actorModel);
}
template <typename Vehicle>
void DeliverPassengerFrom(Vehicle* v, int32_t actor)
{
    DeliverPassenger(&v->passengerCount, v->seatCount, v->seats, actor);
}

// ---- Doors --------------------------------------------------------------------------
// Stores the request (1 open, 2 close) in the door and in its child door;
// indices outside the doors do nothing.
void SetVehicleDoorOpen(VehicleInstance* heli, int32_t door, uint8_t request);
// One frame of the door use: waits for the used door to open and starts the
// get-in or get-out fade, or ends the use when the player walked away or the
// helicopter lost its main rotor.
void UpdateVehicleDoors();
// The player's body within reach of a point: spheres of 0.6 and reach.
bool PlayerWithinReach(const VEK_Vec4& point, float reach);

// ---- Cameras ----------------------------------------------------------------------------
// The chase camera of the vehicle the player is in, once per frame.
void UpdateControlledVehicle();
// The ship chase camera (writes gCamera); nothing without a body or a driver.
void UpdateShipCamera(ShipInstance* ship);
extern float gShipCameraHeight;       // one camera height for every ship
extern uint8_t gShipCameraHeightSet;  // taken from the first ship that runs the camera
// The cockpit view of the controlled ground vehicle, ship or helicopter:
// world-to-eye matrix, eye and the eye's Euler angles. The look angles reset
// on each entry into the cockpit view. Outputs untouched with none.
void ComputeVehicleCameraMatrix(VEK_Matrix* view, VEK_Vec4* eye, VEK_Vec4* angles);
// Body position and Euler angles of the controlled vehicle, for the map view.
void GetControlledVehiclePose(VEK_Vec4* position, VEK_Vec4* angles);
// By controlled index (helicopter first): hull position, its negation and the
// camera distance. Nothing written when nothing is controlled.
void GetControlledVehicleMatrix(int32_t unused, VEK_Vec4* position, float negated[3], float* cameraDistance);

// ---- Target tests -----------------------------------------------------------------------
// What a mission part's targets are tested against: with actorGoal the
// vehicle in use (helicopter, ground vehicle, ship; radius a quarter of its
// camera distance), else the walking player's body (radius 2). False for none.
bool GetTargetMover(uint8_t actorGoal, VEK_Vec4* position, float* radius);
// The sphere lies in the wash of the active helicopter's turning rotors (or
// the developer holds H).
bool IsHelicopterAtTarget(VEK_Vec4 centre, float radius);

// The searchlight switch of a helicopter; false for null.
bool IsSearchlightOn(const VehicleInstance* heli);
