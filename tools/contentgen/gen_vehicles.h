#pragma once
// The vehicle content: flight-parameter files.
struct VEK_FlightParams;

namespace contentgen {

const char* const kHelicopterFlightFile = "models/vehicles/vehicle00/vehicle_phy.ini";
const char* const kPlayerFlightFile = "models/player_phy.ini";

// The light helicopter's and the walker's flight numbers.
void HelicopterFlightParams(VEK_FlightParams* params);
void PlayerFlightParams(VEK_FlightParams* params);

}  // namespace contentgen
