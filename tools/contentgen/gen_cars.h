#pragma once
// The ground vehicles' folders: the estate car and the fire truck.

namespace contentgen {

const char* const kCarDefinitionFile = "models/cars/car00/vehicle.ini";
const char* const kFireTruckFolder = "models/cars/car01";

}  // namespace contentgen
