#include "heli_camera.h"

// Seam: the helicopter's chase camera joins with the flight controls.
void UpdateHeliCamera(VehicleInstance* heli) { (void)heli; }
