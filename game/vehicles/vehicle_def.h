#pragma once
// Helicopter types. Every type is a folder ("models/vehicles/vehicle%02d", or
// one named by a "#h_model" line of the model list) whose "vehicle.ini"
// values, flight parameters, models, doors, seats and hoists fill one
// VehicleDef. The table lives for the whole run; instances point into it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "vek_model.h"

class VEK_PhysicObject;
struct VEK_FlightParams;

enum {
    VEHICLE_DEF_CAPACITY = 10,
    VEHICLE_DOOR_CAPACITY = 8,
    PASSENGER_SEAT_CAPACITY = 8,
    VEHICLE_ADD_MODEL_COUNT = 8,  // "vehicle_add1" .. "vehicle_add8"
    HOIST_ADDON_CAPACITY = 2,
    VEHICLE_NAME_SIZE = 52,
    VEHICLE_INI_LINE_MAX = 254,
};

// One door of a vehicle definition or instance (helicopters, ground
// vehicles and ships alike).
struct VehicleDoor {
    uint8_t request = 0;     // 0 idle, 1 open, 2 close
    float openAmount = 0.0f;  // 0 closed .. 1 fully open
    uint8_t usesPath = 0;    // a "#path_djoint" line named a walking-path joint
    int32_t pathJoint = 0;   // joint of the path model people walk to
    VEK_Ms3d_model doorModel;
    VEK_PhysicObject* looseBody = nullptr;  // a torn-off door's body; null while attached
    VEK_Ms3d_model boardingAnimation;
    int32_t childDoor = -1;                // "#door_child": the door that moves with this one
    VehicleDoor* childLink = nullptr;      // in an instance: that door's record
};

// One seat of a passenger list.
struct PassengerSeat {
    int32_t actor = -1;  // program actor in the seat, -1 empty
    VEK_Ms3d_model seatAnimation;
};

// A hoist: its model and the rope speeds of its data file.
struct HoistAddon {
    float ropeSpeedUp = 0.0f;
    float ropeSpeedDown = 0.0f;
    float ropeSpeedDanger = 0.0f;
    VEK_Ms3d_model hoistModel;
};

// A helicopter's mass until its "vehicle.ini" gives a usable one (the light
// helicopter's): a body of mass 0 would never move.
constexpr float HELICOPTER_DEFAULT_MASS = 1000.0f;

// The values block read from "vehicle.ini"; instances reach it through their
// defValues pointer.
struct VehicleValues {
    int32_t category = 0;  // engine sounds: 0 light, 1 medium, any other heavy
    float mainRotorY = 0.0f, mainRotorZ = 0.0f;
    float secondRotorY = 0.0f, secondRotorZ = 0.0f;
    char name[VEHICLE_NAME_SIZE] = {};
    float maxSpeed = 0.0f;
    float torque = 0.0f;
    uint8_t secondRotorVertical = 0;  // "#rot2v": a second lifting rotor with its own body
    uint8_t secondRotorReversed = 0;  // "#rot2dir"
    int32_t addedMeshes = 0;          // rotor and cockpit model sets the folder has
    float cameraDistance = 0.0f;      // "#camdist"
    float sizeXFront = 0.0f, sizeXBack = 0.0f, sizeZ = 0.0f;
    float mass = HELICOPTER_DEFAULT_MASS;
    int32_t type = 0;
    float headRight = 0.0f, headFront = 0.0f, headUp = 0.0f;
    float liftTime = 0.0f;  // "#lifting": ms a hooked bucket releases water
    float height = 0.0f, length = 0.0f, weight = 0.0f, speed = 0.0f, range = 0.0f, ceiling = 0.0f;
    int32_t capacity = 0;
};

struct VehicleDef : VehicleValues {
    VehicleDef() = default;
    ~VehicleDef();
    VehicleDef(const VehicleDef&) = delete;
    VehicleDef& operator=(const VehicleDef&) = delete;

    VEK_Ms3d_model hullModel;
    VEK_Ms3d_model addModels[VEHICLE_ADD_MODEL_COUNT];
    VEK_Ms3d_model glassModel;
    int32_t hoistAddonCount = 0;
    HoistAddon hoistAddons[HOIST_ADDON_CAPACITY];
    int32_t index = 0;  // own position in gVehicleDefs
    int32_t doorCount = 0;
    int32_t doorJoints[VEHICLE_DOOR_CAPACITY] = {};
    float doorReach = 0.0f;  // the number in the comment of the hull's "#door0" joint
    VehicleDoor doors[VEHICLE_DOOR_CAPACITY];
    VEK_Ms3d_model pathModel;
    int32_t seatCount = 0;
    PassengerSeat seats[PASSENGER_SEAT_CAPACITY];
    VEK_FlightParams* flightParams = nullptr;  // owned
};

extern VehicleDef gVehicleDefs[VEHICLE_DEF_CAPACITY];
extern int32_t gVehicleDefCount;
extern VehicleDef gMenuHeliDef;  // the helicopter of the menus and the data sheet
extern uint8_t gUseAlternativeSkin;  // set by the data sheet: load "material1.dds"

// ---- "vehicle.ini" and the hoist data files -------------------------------------
// Reads "<folder>/vehicle.ini" into the definition (keys only overwrite),
// loading the engine sounds on every "#category" line, then replaces the
// flight parameters with ones read from "<folder>/vehicle_phy.ini" (all zero
// when that file is missing).
void ReadVehicleIni(VehicleDef* def, const char* folder);
// Frees old and returns new flight parameters read from the file: all zero
// when it is missing, so a vehicle without one moves on nothing.
VEK_FlightParams* ReloadFlightParams(VEK_FlightParams* old, const std::string& path);
// The key lines of an open "vehicle.ini" stream; the doors' child and path
// links are reset first. The file reader and the fuzz driver share it.
void ReadVehicleIniStream(VehicleDef* def, FILE* file);
// One line without its end.
void ApplyVehicleIniLine(VehicleDef* def, const char* line);
// The engine loop and low loop files of a "#category" value.
const char* const* EngineSoundFiles(int32_t category);

// Reads one hoist data file into hoist slot `slot`; false when it does not open.
bool ReadHoistData(VehicleDef* def, const char* path, int32_t slot);
void ReadHoistDataStream(HoistAddon* hoist, FILE* file);

// ---- Folders ----------------------------------------------------------------------
// Everything a flying helicopter needs. The caller then sets index and raises
// gVehicleDefCount.
void LoadVehicleDef(VehicleDef* def, const char* folder);
// Up to two hoists ("vehicle_add9_1", "vehicle_add9_2"); true when one loaded.
bool LoadHoistAddons(VehicleDef* def, const char* folder);
// The reduced set of the menus into gMenuHeliDef from "models/vehicles/vehicleNN".
void LoadMenuHelicopter(int32_t number, uint8_t reload);
std::string HelicopterFolder(int32_t number);  // "models/vehicles/vehicle%02d"
// The door files "vehicle_door%d.ms3d" (with textures) into doors[d]; the
// count is how many exist, wherever the gaps. With a joint model also the
// boarding animations and, from that model, the "#door%d" joints and the
// reach in the comment of "#door0" (kept when that joint has none).
void LoadVehicleDoors(VehicleDoor* doors, int32_t* doorCount, const std::string& folder,
                      const VEK_Ms3d_model* jointModel, int32_t* doorJoints, float* doorReach);
// The seat animations "cargo_actor_animation%d.ms3d", packed from seat 0.
void LoadPassengerSeats(PassengerSeat* seats, int32_t* seatCount, const std::string& folder);

// ---- Release ------------------------------------------------------------------------
// A door shut, unlinked and without its models (the torn-off body is the
// instance's to destroy).
void ReleaseVehicleDoor(VehicleDoor* door);
// Empties one definition (models, flight parameters, door and seat contents)
// so that its record can be loaded again; its values stay.
void FreeVehicleDef(VehicleDef* def);
// Every record below gVehicleDefCount, then the count to 0.
void FreeVehicleDefs();

// The model list's helicopter loader and the helicopter share of its
// definition release, installed into gModelListLoaders.
void InstallVehicleDefLoaders();
