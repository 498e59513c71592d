#pragma once
// The helicopter the player controls.
#include <cstdint>

#include "world_programs.h"  // the model tint the car and character drawers set

struct VehicleInstance;

extern VehicleInstance* gActiveHeli;  // null when no helicopter is controlled

// The searchlight switch of a helicopter; false for null. The vehicle record
// lands with the helicopter code, which reads its switch byte here.
bool IsSearchlightOn(const VehicleInstance* heli);
