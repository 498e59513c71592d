#include "vehicle_instance.h"

// Seam: the hinges, bodies, torn-off doors and flight model join with the
// helicopters' physics; until then the pool releases the record's models
// itself when a record leaves.
void ReleaseVehiclePhysics(VehicleInstance* heli) { (void)heli; }
