#pragma once
// The helicopters in the world: one fixed array of VehicleInstance records,
// allocated once with the physics world. Records below the count are live;
// the rest own nothing. Instance 0 is the player's helicopter. Other code
// keeps indices into the array or pointers to its records, never copies.
#include <cstdint>

#include "flare_groups.h"
#include "mission_person.h"
#include "vehicle_def.h"
#include "vek_math.h"
#include "vek_model.h"

class VEK_PhysicObject;
class btTypedConstraint;
struct VEK_FlightModel;
struct VEK_FlightParams;

enum {
    VEHICLE_INSTANCE_CAPACITY = 20,
    INSTANCE_ADD_MODEL_COUNT = 9,  // the definition's add-ons; the first the main rotor, the second the tail rotor
    LOOSE_PIECE_CAPACITY = 10,
    CONTROL_STATE_COUNT = 7,
};

// A loose piece of the main-rotor model after a crash.
struct LoosePiece {
    int32_t group = 0;
    VEK_PhysicObject* body = nullptr;
};

struct VehicleInstance {
    int32_t index = 0;
    int32_t defIndex = 0;
    int32_t pilot = -1;  // 0 while the player sits at the controls
    uint8_t hoverMode = 0;
    VehicleValues* defValues = nullptr;  // the definition's "vehicle.ini" values; models via defIndex
    uint8_t updateFlag = 0;
    int32_t ropeJoint = -1;    // hull joint of the hoist rope, "#rope" or "#stuff_rope"
    float ropeOffset = 0.0f;   // the drawn rope's diameter: 0.035 person rope, 0.055 cargo rope
    float speed = 0.0f;
    float previousSpeed = 0.0f;
    float groundEffect = 0.0f;  // 0 to 4; lowers the chase camera
    VEK_Ms3d_model hullModel;
    VEK_Ms3d_model addModels[INSTANCE_ADD_MODEL_COUNT];
    VEK_Ms3d_model glassModel;
    HoistAddon* hoistDef = nullptr;  // the definition's first hoist, null without one
    VEK_Matrix spawnMatrix = {};
    VEK_PhysicObject* hullBody = nullptr;
    VEK_PhysicObject* mainRotorBody = nullptr;
    VEK_PhysicObject* tailRotorBody = nullptr;  // only with "#rot2v"
    VEK_FlightModel* flightModel = nullptr;     // owned
    VEK_FlightParams* flightParams = nullptr;   // the definition's
    btTypedConstraint* mainRotorHinge = nullptr;  // null once the rotor broke off: nobody gets in
    btTypedConstraint* tailRotorHinge = nullptr;
    btTypedConstraint* ropeConstraint = nullptr;
    int32_t pieceCount = 0;
    LoosePiece pieces[LOOSE_PIECE_CAPACITY];
    uint8_t ropeLatch = 0;
    float ropeLength = 0.0f;
    int32_t hookedSlot = -1;
    MissionPerson ropeRider = {};
    MissionPerson hookedPerson = {};
    int32_t hookedActor = -1;
    FlareJointList flareJoints = {};
    float camDistance = 5.0f;
    float camDistanceTarget = 5.0f;
    float camHeading = 0.0f;
    float camPitch = 0.0f;
    uint8_t searchlightOn = 0;
    int32_t searchlightJoint = -1;
    float searchlightYaw = 0.0f;
    float searchlightPitch = 0.0f;
    float searchlightBeam = 0.0f;
    VEK_Matrix searchlightMatrix = {};
    VEK_Vec4 searchlightPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t lastImpactTime = 0;
    uint8_t hullContact = 0;
    int32_t doorJoints[VEHICLE_DOOR_CAPACITY] = {};
    float doorReach = 0.0f;
    int32_t doorCount = 0;
    VehicleDoor doors[VEHICLE_DOOR_CAPACITY];
    int32_t passengerCount = 0;
    int32_t seatCount = 0;
    PassengerSeat seats[PASSENGER_SEAT_CAPACITY];
    float rotorAngle = 0.0f;
    float rotorSpeed = 0.0f;
    float rotorSpin = 0.0f;
    float groundHeight = 0.0f;
    VEK_Vec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    float enginePower = 0.0f;
    uint8_t engineOn = 0;
    float engineStartup = 0.0f;
    float controlState[CONTROL_STATE_COUNT] = {};
    uint8_t engineFailure = 0;
    int32_t entryDoor = 0;
};

extern VehicleInstance* gVehicleInstances;  // null before allocation and after the release
extern int32_t gVehicleInstanceCount;
extern int32_t gVehicleInstanceCapacity;

// n records (n > 0), each in its allocated state; the count is not touched.
void AllocVehicleInstances(int32_t n);
// Releases every live record, destroys the array, count 0.
void FreeVehicleInstances();
// Takes the record at the count for a new helicopter of the definition:
// index, defIndex and defValues set, the count raised. Null when the pool is
// full or not allocated.
VehicleInstance* AppendVehicleInstance(VehicleDef* def);
// Releases the record at index and moves the last live record into its slot.
// 0 for a bad index or an empty pool, else 1.
uint8_t RemoveVehicleInstance(int32_t index);
// Moves everything src owns into dst (whose own contents must be released)
// and leaves src owning nothing.
void MoveVehicleInstance(VehicleInstance* dst, VehicleInstance* src);

// Gives back everything an instance owns: models, door and seat contents,
// hinges, bodies and the flight model; def values cleared. Twice is harmless.
void ReleaseVehiclePhysics(VehicleInstance* heli);

// The shutdown release of the helicopters: the menu definition, the
// instances, then the definition table.
void ReleaseHelicopters();
