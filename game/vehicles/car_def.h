#pragma once
// Ground-vehicle types. Each "#c_model" line of the model lists names a
// folder whose "vehicle.ini" (the engine's wheeled-vehicle format) and
// "vehicle_data.ini" (camera distance, capacity, door links), door, seat,
// path and glass models fill one CarDef. The table lives for the whole run;
// instances clone its models and keep pointers into it.
#include <cstdint>
#include <cstdio>

#include "vehicle_def.h"
#include "vek_model.h"

struct VEK_WheeledVehicle;

enum { CAR_DEF_CAPACITY = 10 };

struct CarDef {
    CarDef() = default;
    ~CarDef();
    CarDef(const CarDef&) = delete;
    CarDef& operator=(const CarDef&) = delete;

    int32_t index = 0;  // own position in gCarDefs
    int32_t doorCount = 0;
    int32_t doorJoints[VEHICLE_DOOR_CAPACITY] = {};  // chassis joints "#door%d", -1 none
    float doorReach = 0.0f;  // the number in the comment of the chassis's "#door0" joint
    VehicleDoor doors[VEHICLE_DOOR_CAPACITY];
    VEK_WheeledVehicle* vehicle = nullptr;  // owned; null without chassis and wheel models
    float camDistance = 0.0f;  // "#camdist"; capacity follows it (an instance's defValues)
    int32_t capacity = 0;      // "#capacity"
    int32_t seatCount = 0;
    PassengerSeat seats[PASSENGER_SEAT_CAPACITY];
    VEK_Ms3d_model pathModel;   // its joints are the boarding walk's points
    VEK_Ms3d_model glassModel;  // the windows
};

extern CarDef gCarDefs[CAR_DEF_CAPACITY];
extern int32_t gCarDefCount;

// Reads "vehicle_data.ini" and "vehicle.ini" of the folder, then the glass,
// path, door and seat models.
void LoadCarDef(CarDef* def, const char* folder);
void ReadCarData(CarDef* def, const char* folder);
// The lines of an open "vehicle_data.ini"; the door links are reset first.
// The file reader and the fuzz driver share it.
void ReadCarDataStream(CarDef* def, FILE* file);
void ApplyCarDataLine(CarDef* def, const char* line);

// A new wheeled-vehicle definition from a "vehicle.ini" with its models and
// textures loaded; null when it names neither a chassis nor a wheel model.
VEK_WheeledVehicle* LoadCarVehicleFile(const char* path);
void FreeCarDefVehicle(CarDef* def);
void ReloadCarDefTextures(CarDef* def);

// Everything a record holds, released; doorCount 0 (seatCount stays).
void FreeCarDef(CarDef* def);
// Every live car released first, then every loaded record; gCarDefCount 0.
void FreeCarDefs();

// The model list's "#c_model" loader, installed into gModelListLoaders.
void LoadListedCarDef(int32_t slot, const char* folder);
