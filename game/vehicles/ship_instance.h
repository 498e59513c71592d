#pragma once
// The ships in the world: one fixed array of ShipInstance records, allocated
// once with the physics world. Each ship is a clone of its definition's
// models, one weightless body and a flight model that holds it level at the
// water's height and takes the player's throttle and steering.
#include <cstdint>

#include "ship_def.h"
#include "vehicle_def.h"
#include "vek_math.h"
#include "vek_model.h"
#include "vek_sound.h"

class VEK_PhysicObject;
struct VEK_FlightModel;
struct VEK_FlightParams;

enum { SHIP_INSTANCE_CAPACITY = 20 };

struct ShipInstance {
    uint8_t engineOn = 0;
    VEK_Ms3d_model hullModel;
    int32_t index = 0;
    int32_t defIndex = 0;  // the kind in placement files
    int32_t driver = -1;   // 0 while the player steers this ship
    float camDistance = 5.0f;
    float camDistanceTarget = 5.0f;
    float camHeading = 0.0f;
    int32_t doorJoints[SHIP_DOOR_CAPACITY] = {};
    float doorReach = 0.0f;
    int32_t doorCount = 0;
    VehicleDoor doors[SHIP_DOOR_CAPACITY];  // boarding animations only: ships draw no doors
    const float* defValues = nullptr;  // the definition's camera distance, then its capacity
    float speed = 0.0f;  // along the ship's forward axis, measured while the engine runs
    float previousSpeed = 0.0f;
    VEK_Matrix spawnMatrix = {};
    VEK_PhysicObject* body = nullptr;
    VEK_FlightModel* flightModel = nullptr;    // owned; null for a ship of mass 0
    VEK_FlightParams* flightParams = nullptr;  // the definition's
    float holdHeight = 0.0f;
    float mass = 0.0f;
    int32_t shapeType = 0;
    float engineVolume = 0.0f;  // fade-in of the engine loop, 0 to 1
    int32_t passengerCount = 0;
    int32_t seatCount = 0;
    PassengerSeat seats[PASSENGER_SEAT_CAPACITY];
    uint32_t lastWakeTime = 0;  // ms of the last wake mark
};

extern ShipInstance* gShipInstances;  // null until the ship pool exists
extern int32_t gShipInstanceCount;
extern int32_t gShipInstanceCapacity;
// Press latches shared by every ship.
extern uint8_t gShipLatchEngine;
extern uint8_t gShipLatchEnter;
// The ship engine sounds (slots 32 and 33 of the sound table).
extern VEK_Sound& gShipEngineStartSound;
extern VEK_Sound& gShipEngineSound;

// n records (n > 0), each owning nothing; the count is not touched.
void AllocShipInstances(int32_t n);
// Appends a ship of the definition at the matrix (column-major); nothing
// when the pool is full, missing or the definition is null.
void CreateShip(ShipDef* def, VEK_Matrix matrix);
// Gives back the models, the body and the flight model. Twice is harmless.
void ReleaseShip(ShipInstance* ship);
// Releases the ship and moves the last one into its slot; 0 for a bad index.
uint8_t RemoveShip(int32_t index);
// Releases every ship, destroys the array, count 0.
void FreeShipInstances();
// Engines off, nobody aboard, every body back at its spawn matrix at rest.
void ResetShipsForMission();
// One frame of every ship: aboard and ashore, engine, steering, wake, float.
void UpdateShips();
void UpdateShip(ShipInstance* ship);
// The throttle and rudder of a running ship in the water, and its wake.
void ApplyShipControls(ShipInstance* ship);
// What a ship floats on at (x, z): the water, or inside the terrain the
// higher of water and ground; never below -0.1.
float ShipFloatHeight(float x, float z);
// Releases every ship and empties the pool (the level builders).
void ReleaseShips();
