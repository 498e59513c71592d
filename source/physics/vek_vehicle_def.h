#pragma once
// The wheeled-vehicle definition file ("vehicle.ini" of a ground vehicle):
// "#key value" lines naming the chassis and wheel models, the chassis's
// mass, shape and driving limits, and one block of "#t%d_" keys per wheel.
// A definition owns its models; running vehicles share them.
#include <cstdint>

struct VEK_Ms3d_model;
class VEK_PhysicObject;

enum {
    VEK_WHEEL_NONE = 0,
    VEK_WHEEL_FWD = 1,      // "#FWD": front-driven
    VEK_WHEEL_RWD = 2,      // "#RWD": rear-driven
    VEK_WHEEL_FWD_INV = 3,  // "#FWD_INV": front-driven with the force negated
    VEK_WHEEL_RWD_INV = 4,  // "#RWD_INV"
};

// Counts beyond these are refused: no vehicle has that many wheels, and a
// corrupt count must not allocate gigabytes.
enum { VEK_MAX_VEHICLE_WHEELS = 64, VEK_MAX_VEHICLE_WHEEL_MODELS = 64 };

// The masses a ground vehicle's chassis and loose wheels have until its file
// gives usable ones (the estate car's): a body of mass 0 never moves.
constexpr float VEK_VEHICLE_DEFAULT_MASS = 1200.0f;
constexpr float VEK_WHEEL_DEFAULT_MASS = 25.0f;

struct VEK_WheelDef {
    int32_t type;        // VEK_WHEEL_*
    int32_t modelIndex;  // into the wheel models
    int32_t steerType;   // 0 none, 1 with the steering value, 2 with it negated
    int32_t material;    // material tag value
    int32_t shape;       // shape tag of the loose wheel
    float mass;          // of the loose wheel
    float position[3];   // connection point in chassis space
    float friction;
    float rollInfluence;
    float suspensionLength;
    float suspensionDamping;      // on relaxation
    float suspensionStiffness;
    float suspensionCompression;  // damping on compression
    // Running vehicles only:
    uint8_t attached;           // on the raycast vehicle
    int32_t vehicleWheelIndex;  // its place among the raycast vehicle's wheels
    VEK_PhysicObject* looseWheel;  // free body while detached, owned
};

struct VEK_WheeledVehicle {
    int32_t wheelModelCount;
    char* modelPath;                // owned
    char** wheelModelPaths;         // owned array of owned strings (slots may be null)
    VEK_Ms3d_model* chassisModel;   // owned
    VEK_Ms3d_model** wheelModels;   // owned
    VEK_WheelDef* wheels;           // owned
    char* name;                     // owned
    uint8_t crashModel;   // running vehicles take their own copy of the chassis model
    uint8_t crashPhysic;  // and rebuild their chassis shape from it
    int32_t material;
    int32_t shape;
    uint8_t frontDrive;
    uint8_t rearDrive;
    float mass;
    float maxBrake;
    float maxForce;
    float maxForceReverse;
    float maxSpeed;
    float maxSpeedReverse;
    float maxSteerAngle;  // degrees
    float steerSpeed;
    int32_t wheelCount;

    VEK_WheeledVehicle();  // as VEK_ClearWheeledVehicle
};

// Every field 0 or null, but the mass VEK_VEHICLE_DEFAULT_MASS. For a fresh
// record only: owned data is not freed.
void VEK_ClearWheeledVehicle(VEK_WheeledVehicle* def);
// Frees everything the definition owns (models, paths, loose wheels) and
// leaves it cleared.
void VEK_DestroyVehicleDef(VEK_WheeledVehicle* def);

// False when the file does not open (the record is untouched). Lines end at
// LF or a byte 255 and may be any length.
bool VEK_LoadWheeledVehicleFile(VEK_WheeledVehicle* def, const char* path);
// False for a null buffer; nothing is read for a length below 1.
bool VEK_LoadWheeledVehicleMemory(VEK_WheeledVehicle* def, const unsigned char* buffer, int32_t length);
// Applies one line. "#max_wheel_model" must come before the "#m%d" lines and
// "#max_wheel" before the "#t%d_" lines; keys beyond the counts are ignored.
// A new wheel's mass is VEK_WHEEL_DEFAULT_MASS. A "#mass" or "#t%d_mass" that
// is not a finite number above 0 is refused with one line for the file (the
// path being read, "vehicle.ini" from memory), the mass before kept.
void VEK_ParseVehicleLine(VEK_WheeledVehicle* def, const char* line, int32_t length);

// Loads the chassis model and every wheel model that has a path.
void VEK_LoadVehicleModels(VEK_WheeledVehicle* def);
void VEK_LoadVehicleTextures(VEK_WheeledVehicle* def);
void VEK_DeleteVehicleTextures(VEK_WheeledVehicle* def);
// Releases the models' data but keeps the records.
void VEK_ReleaseVehicleModels(VEK_WheeledVehicle* def);

// The two crash flags (of a definition or a running vehicle).
uint8_t VEK_HasCrashModel(const VEK_WheeledVehicle* vehicle);
uint8_t VEK_HasCrashPhysic(const VEK_WheeledVehicle* vehicle);
