#pragma once
// The add-on aircraft: one small plane flown in place of the helicopter,
// defined by "plane.ini" and "plane_phy.ini" in a folder that "data/dlc1.txt"
// lists. The record is global; a level load releases it and, in aircraft
// mode, loads it again at the level's helicopter start.
#include <cstdint>
#include <cstdio>

#include "vek_math.h"
#include "vek_model.h"

class VEK_PhysicObject;
class btHingeConstraint;
struct VEK_FlightModel;
struct VEK_FlightParams;

// The aircraft's mass until its "plane.ini" gives a usable one (the bush plane's).
constexpr float AIRCRAFT_DEFAULT_MASS = 300.0f;

struct AircraftPart {
    float position[3] = {0, 0, 0};  // rest position of its joint in the main model
    int32_t pivotAxis = 0;          // 0 x, 1 y, 2 z
    float rotation[3] = {0, 0, 0};  // degrees about x, y, z
    int32_t controlType = 0;        // 0 none, 1 propeller, 2 yaw, 3 pitch
    float controlFactor = 1.0f;
    float pivotRange = 0.0f;        // full deflection in degrees (types 2 and 3)
    float mass = 0.0f;              // of its own body; 0 none
    btHingeConstraint* hinge = nullptr;
    VEK_Ms3d_model model;
    VEK_PhysicObject* body = nullptr;  // null for a part that is only drawn
};

struct Aircraft {
    uint8_t engineOn;
    uint8_t autohover;
    uint8_t braking;
    uint8_t wrecked;
    int32_t partCount;
    int32_t usedPartCount;  // one past the highest "#part_model" index
    int32_t shape;
    float speedMax;
    float maxHeightBegin;
    float maxHeightEnd;
    float airResistance;
    float manualBrake;
    float contactBrake;
    float rudderAngularUp;
    float rudderAngularRight;
    float engineAccelerate;
    float autohoverSpeedAngularUp;
    float autohoverSpeedAngularRight;
    float angularFrontMultiplier;
    float angularRightMultiplier;
    float angularUpMultiplier;
    float linearFrontMultiplier;
    float fuel;
    float fuelMax;
    float fuelConsumption;
    float chemicalMax;
    AircraftPart* parts;  // partCount records, owned
    float sideForce;
    float throttle;       // 0..1
    float bankControl;    // -1..1
    float yawControl;     // -1..1
    float pitchControl;   // -1..1
    float thrust;         // 0..speedMax
    float propellerSpeed;  // 0..10
    float mass = AIRCRAFT_DEFAULT_MASS;  // a body of mass 0 would never move
    VEK_Matrix startMatrix;
    VEK_Ms3d_model model;
    VEK_PhysicObject* body;
    VEK_FlightModel* flightModel;
    char* name;
    int32_t doorJoints[2];
    float doorRadius;
    uint32_t lastSmokeTime;
    VEK_FlightParams* flightParams;
};

extern Aircraft gAircraft;
extern int32_t gAircraftIndex;  // the folder of the add-on list in use

// One "plane.ini" line applied to the aircraft.
void ParseAircraftKeys(const char* line, int32_t length, Aircraft* aircraft);
// Every line of an open "plane.ini" stream: a line ends at a line feed or a
// byte 255, has any length, and is skipped below 2 characters.
void ReadAircraftKeysStream(FILE* file, Aircraft* aircraft);
// gAircraft from the folder gAddonFolders[index], at the level's start point.
void LoadAircraft(int32_t index);
// Hinges, bodies, parts, name and flight model freed; the main model stays.
void ReleaseAircraft(Aircraft* aircraft);
// Released, loaded again from gAircraftIndex, parked with its controls at rest.
void ReloadAircraft(Aircraft* aircraft);
// The level loaders' step: released always, reloaded in aircraft mode.
void ReloadLevelAircraft();
// The add-on list's reset: index and mode back to 0.
void ResetAircraftChoice();
