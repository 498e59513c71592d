#pragma once
// The five helicopter types of the demo content, each a folder
// "models/vehicles/vehicleNN" with its "vehicle.ini", flight parameters,
// hull, glass, rotors, cockpit, doors, path, boarding and seat animations,
// hoist and liveries. The tests read the same table back through the game's
// readers.
#include <array>
#include <string>
#include <vector>

struct VEK_FlightParams;

namespace contentgen {

struct HelicopterType {
    std::string folder;  // "models/vehicles/vehicle%02d"
    // "vehicle.ini", in the file's order of keys.
    std::string name;
    int category;
    float maxSpeed, torque, mass;
    float mainRotorY, mainRotorZ, secondRotorY, secondRotorZ;
    int secondRotorVertical, secondRotorReversed, addedMeshes;
    float cameraDistance, sizeXFront, sizeXBack, sizeZ;
    int type;
    float headRight, headFront, headUp, liftTime;
    float height, length, weight, speed, range, ceiling;
    int capacity;
    // The folder.
    int doors;           // "vehicle_door0" .. without gaps
    int seats;           // "cargo_actor_animation0" ..
    int bladeElements;   // "vehicle_add1_element0" ..
    bool alternativeSkin;  // "material1.dds"
    float doorReach;     // the comment of the hull's "#door0" joint
    float hoistUp, hoistDown, hoistDanger;  // "vehicle_add9_1_data.txt"
};

const std::vector<HelicopterType>& HelicopterTypes();

// The flight parameters of a type: the light helicopter's, scaled by mass.
void HelicopterFlightParamsFor(const HelicopterType& type, VEK_FlightParams* params);

// Where a pilot on foot stands beside type n's door sides (the sides with a
// door, from the back of the cabin or its skids to the cabin's front, close
// to the hull and out to 2 m from it): the centre of the walking body, in the
// hull model's frame. E boards from each of them.
std::vector<std::array<float, 3>> HelicopterDoorSideStands(int n);

// Joint comments of the hull besides the doors.
const char* const kSearchlightComment = "#reflector0";
const char* const kPersonRopeComment = "#rope";
const char* const kCargoRopeComment = "#stuff_rope";
const int kHullFlareCount = 10;  // "#flare_group%d_num0" .. "num9"

}  // namespace contentgen
