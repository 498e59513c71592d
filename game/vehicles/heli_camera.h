#pragma once
// The chase camera of the controlled helicopter.
struct VehicleInstance;

void UpdateHeliCamera(VehicleInstance* heli);
