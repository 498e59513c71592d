#pragma once
// The ship records as far as the controlled-vehicle code reads them: the
// body, who steers, the chase camera and the passenger list. The ship code
// adds the rest of the record and fills the pool.
#include <cstdint>

#include "vehicle_def.h"

class VEK_PhysicObject;

struct ShipInstance {
    int32_t index = 0;
    int32_t driver = -1;  // 0 while the player steers this ship
    float camDistance = 5.0f;
    float camDistanceTarget = 5.0f;
    float camHeading = 0.0f;
    float speed = 0.0f;  // along the ship's forward axis
    const float* defValues = nullptr;  // the definition's camera distance, then its capacity
    VEK_PhysicObject* body = nullptr;
    int32_t passengerCount = 0;
    int32_t seatCount = 0;
    PassengerSeat seats[PASSENGER_SEAT_CAPACITY];
};

extern ShipInstance* gShipInstances;  // null until the ship pool exists
extern int32_t gShipInstanceCount;
