#pragma once
// The ground vehicles in the world: one fixed array of CarInstance records,
// allocated once with the physics world. Records below the count are live;
// the rest own nothing. Each live record drives an engine wheeled vehicle
// (its chassis body carries the car) and owns clones of its definition's
// door, seat and glass models and its light points.
#include <cstdint>
#include <vector>

#include "vehicle_def.h"
#include "vek_math.h"
#include "vek_model.h"

struct CarDef;
struct VEK_BodyImpact;
struct VEK_WheeledVehicleInstance;
class btRigidBody;

enum { CAR_INSTANCE_CAPACITY = 20 };
enum { CAR_LIGHT_FRONT = 0, CAR_LIGHT_BACK = 1, CAR_LIGHT_REVERSE = 2, CAR_LIGHT_KINDS = 3 };

struct CarLightPoint {
    uint8_t on = 1;  // the lamp is intact
    float size = 0.5f;
    int32_t joint = 0;  // chassis joint
};

// One kind of light (front, back, reverse) with its lamps.
struct CarLight {
    uint8_t on = 0;
    float intensity = 1.0f;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<CarLightPoint> points;
};

struct CarInstance {
    uint8_t engineOn = 0;
    int32_t index = 0;     // own slot; rewritten when the record moves
    int32_t defIndex = 0;  // into gCarDefs; the kind the placement files store
    int32_t driver = -1;   // 0 while the player drives this car
    VEK_WheeledVehicleInstance* vehicle = nullptr;  // owned; null in a free record
    const float* defValues = nullptr;  // the definition's camDistance, then its capacity
    VEK_Matrix spawnMatrix = {};
    int32_t doorJoints[VEHICLE_DOOR_CAPACITY] = {};
    float doorReach = 0.0f;
    float brakeLight = 1.0f;  // 2 while the throttle works against the motion
    float speed = 0.0f;       // along the chassis's forward axis, while driven
    float steering = 0.0f;    // radians
    float engineForce = 0.0f;
    float engineVolume = 0.0f;  // fade-in of the engine loop, 0 to 1
    float camDistance = 5.0f;
    float camDistanceTarget = 5.0f;
    float camHeading = 0.0f;  // degrees
    int32_t hookedActor = -1;
    int32_t doorCount = 0;
    VehicleDoor doors[VEHICLE_DOOR_CAPACITY];
    int32_t passengerCount = 0;
    int32_t seatCount = 0;
    PassengerSeat seats[PASSENGER_SEAT_CAPACITY];
    float lightLevel = 1.0f;
    CarLight lights[CAR_LIGHT_KINDS];
    int32_t entryDoor = 0;  // the door the player got in by, and leaves by
    VEK_Ms3d_model glassModel;
    int32_t colourIndex = -1;  // into gListColors, -1 none
    uint8_t wrecked = 0;       // exploded or drowned: cannot be driven
    int32_t groundedTime = 0;  // game ms when all attached wheels last touched ground
    uint8_t stuck = 0;         // put back on its wheels at the next screen-fade action
    uint8_t fireTruck = 0;     // "firetruck" in the vehicle's name
};

extern CarInstance* gCarInstances;  // null before allocation and after shutdown
extern int32_t gCarInstanceCount;
extern int32_t gCarInstanceCapacity;

// The chassis body; null without a vehicle.
btRigidBody* CarBody(const CarInstance* car);
// The definition's "#camdist" (0 without one).
float CarDefCamDistance(const CarInstance* car);

// n records (n > 0) in their allocated state; the count is not touched.
void AllocCarInstances(int32_t n);
// Appends a car of the definition at the matrix; nothing when the pool is
// full. A definition without a chassis is refused with a log line.
void CreateCar(CarDef* def, VEK_Matrix matrix);
void SetUpCarLights(CarInstance* car);
// Gives back what one record owns; the count is not touched.
void ReleaseCar(CarInstance* car);
// Releases car index and moves the last live car into its slot; 0 for a bad
// index, else 1.
uint8_t RemoveCar(int32_t index);
// Releases every live car, destroys the array; count 0.
void FreeCarInstances();
// Releases every live car and sets the count to 0 (the level builders).
void ReleaseAllCars();

// Undamaged and stopped where the car stands; null is ignored.
void ResetCar(CarInstance* car);
// Mission start: every car back at its spawn, undamaged, empty, stopped.
void ResetCarsForMission();
// Upright on the ground below the car (wrecked cars only with reset), then
// ResetCar when reset is set.
void PlaceCarOnGround(CarInstance* car, uint8_t reset);

void SetCarLightLevel(CarInstance* car, float level);
void ClearCarLightPoints(CarInstance* car);
void SetCarLightPointOn(CarInstance* car, int32_t joint, uint8_t on);
void AddCarLightPoint(CarLight* light, CarLightPoint point);

// ---- Update and driving -------------------------------------------------------------
extern uint8_t gCarLatchEnter;
extern uint8_t gCarLatchEngine;
extern int32_t gCarSmokeTime;
extern float gCarResetHintTimer;  // the reset-key hint shows while above 0

// One frame of one car; every car in slot order plus the developer keys.
void UpdateCar(CarInstance* car);
void UpdateCars();
// The chase camera of the driven car.
void UpdateCarCamera(CarInstance* car);

// ---- Doors, dents and break-up -------------------------------------------------------
// The request (1 open, 2 close) into the door and its child door; other
// indices do nothing.
void SetCarDoorOpen(CarInstance* car, int32_t door, uint8_t request);
void ResetCarDoorAnimations(CarInstance* car);
// Dents and broken lamps of the impacts of the driven car's chassis above 1000.
void UpdateCarDamage(CarInstance* car);
// One impact (impulse, point and normal in the chassis's frame): chassis and
// attached doors dented by impulse x 0.00001, lamps within reach broken.
void DentCar(CarInstance* car, const VEK_BodyImpact& impact);
void BreakOffCarDoor(CarInstance* car, int32_t door, VEK_Matrix chassis);
void CreateCarDoorBody(CarInstance* car, int32_t door, float mass, VEK_Matrix chassis);
void BreakCarApart(CarInstance* car, uint8_t all);
void AnimateCarDoors(CarInstance* car);
