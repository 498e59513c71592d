#pragma once
// Ship types. Every type is a folder named by a "#s_model" line of the model
// lists: "vehicle_data.ini" (camera distance, capacity), "ship_phy.ini"
// (flight parameters), the hull "ship.ms3d" with "#door%d" joints, the door
// and boarding models and the seat animations. The table lives for the
// whole run; ships point into it.
#include <cstdint>
#include <cstdio>

#include "vehicle_def.h"
#include "vek_model.h"

struct VEK_FlightParams;

enum {
    SHIP_DEF_CAPACITY = 10,
    SHIP_DOOR_CAPACITY = 6,
};

struct ShipDef {
    ShipDef() = default;
    ~ShipDef();
    ShipDef(const ShipDef&) = delete;
    ShipDef& operator=(const ShipDef&) = delete;

    int32_t index = 0;  // own position in gShipDefs; the kind in placement files
    float mass = 0.0f;  // 0: a fixed body without flight model
    int32_t shapeType = 0;
    float attitudeTargets[4] = {};
    // camDistance and capacity stay side by side: ships read them through
    // their defValues pointer.
    float camDistance = 0.0f;
    int32_t capacity = 0;
    int32_t doorCount = 0;
    int32_t doorJoints[SHIP_DOOR_CAPACITY] = {};
    float doorReach = 0.0f;  // the number in the comment of the hull's "#door0" joint
    VehicleDoor doors[SHIP_DOOR_CAPACITY];
    VEK_Ms3d_model hullModel;
    int32_t seatCount = 0;
    PassengerSeat seats[PASSENGER_SEAT_CAPACITY];
    VEK_FlightParams* flightParams = nullptr;  // owned
};

extern ShipDef gShipDefs[SHIP_DEF_CAPACITY];
extern int32_t gShipDefCount;

// Fills one definition from its folder: mass, shape tag and the attitude the
// flight model holds (x, y, z and 1.0), then the folder's files.
void LoadShipDef(ShipDef* def, const char* folder, float mass, int32_t shapeType, const float attitude[4]);
// "vehicle_data.ini" (keys only overwrite; a missing file keeps both) and
// "ship_phy.ini" (all zero when missing) of the folder.
void ReadShipData(ShipDef* def, const char* folder);
// The key lines of an open "vehicle_data.ini" stream; the fuzz driver shares it.
void ReadShipDataStream(ShipDef* def, FILE* file);
// Empties one definition so that its record can be loaded again.
void FreeShipDef(ShipDef* def);
// Every loaded definition, then the count to 0.
void FreeShipDefs();

// The model list's ship loader: only below ten definitions.
void LoadListedShipDef(int32_t slot, const char* folder, float mass, int32_t shape, const float attitude[4]);
