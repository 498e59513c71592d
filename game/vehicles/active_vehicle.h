#pragma once
// The helicopter the player controls and the tint that the car and character
// drawers set before they select their programs.
#include <cstdint>

struct VehicleInstance;

extern VehicleInstance* gActiveHeli;  // null when no helicopter is controlled
extern uint8_t gModelTintEnabled;
extern float gModelTintColor[3];

// The searchlight switch of a helicopter; false for null. The vehicle record
// lands with the helicopter code, which reads its switch byte here.
bool IsSearchlightOn(const VehicleInstance* heli);
