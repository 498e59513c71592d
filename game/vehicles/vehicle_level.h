#pragma once
// The level's share of the helicopters: the player's helicopter loaded and
// placed on the map's start, the level's release of every instance, and the
// active helicopter as the place trees get bodies around.
#include <cstdint>

#include "vehicle_def.h"
#include "vek_math.h"

// Frees the previous level's helicopter record, loads "models/vehicles/
// vehicle%02d" of the number into the next record and spawns it at the start
// (x, z, heading in degrees).
void LoadLevelHelicopter(int32_t number, const float start[3]);
// At (x, z) on the ground plus the hull's depth below its origin plus 0.25,
// turned to the heading about y.
VEK_Matrix LevelHelicopterMatrix(const VehicleDef* def, float x, float z, float headingDegrees);
// Every helicopter instance released, count 0.
void ReleaseLevelHelicopters();
// The hull position (x, z) of the active helicopter; false without one.
bool ActiveHelicopterFocus(float* x, float* z);
