#pragma once
// The eighteen tuning numbers of the force-based flight model and the small
// "#key value" text file they come from ("vehicle_phy.ini", "ship_phy.ini",
// "plane_phy.ini", "models/player_phy.ini").
#include <cstdint>

enum VEK_FlightSlot {
    VEK_FLIGHT_LINEAR_SPEED = 0,           // "#linear_speed": scales linear force and drag
    VEK_FLIGHT_LINEAR_FDRAG,               // "#linear_fdrag"
    VEK_FLIGHT_LINEAR_FFORCE,              // "#linear_fforce"
    VEK_FLIGHT_LINEAR_SPEED_UP,            // "#linear_speed_up": lift gain (body Y)
    VEK_FLIGHT_LINEAR_SPEED_FRONT,         // "#linear_speed_front": forward gain (body Z)
    VEK_FLIGHT_LINEAR_SPEED_RIGHT,         // "#linear_speed_right": side gain (body -X)
    VEK_FLIGHT_ANGULAR_SPEED_UP,           // "#angular_speed_up": pitch gain (body X)
    VEK_FLIGHT_ANGULAR_SPEED_FRONT,        // "#angular_speed_front": yaw gain (body Y)
    VEK_FLIGHT_ANGULAR_SPEED_RIGHT,        // "#angular_speed_right": roll gain (body Z)
    VEK_FLIGHT_LINEAR_STABILISE_UP,        // "#linear_stabilise_speed_up": hold gain, world Y
    VEK_FLIGHT_LINEAR_STABILISE_FRONT,     // "#linear_stabilise_speed_front": hold gain, world X
    VEK_FLIGHT_LINEAR_STABILISE_RIGHT,     // "#linear_stabilise_speed_right": hold gain, world Z
    VEK_FLIGHT_ANGULAR_STABILISE_UP,       // "#angular_stabilise_speed_up": pitch hold gain
    VEK_FLIGHT_ANGULAR_STABILISE_FRONT,    // "#angular_stabilise_speed_front": heading hold gain
    VEK_FLIGHT_ANGULAR_STABILISE_RIGHT,    // "#angular_stabilise_speed_right": roll hold gain
    VEK_FLIGHT_ANGULAR_SPEED,              // "#angular_speed": scales torque and angular drag
    VEK_FLIGHT_ANGULAR_FDRAG,              // "#angular_fdrag"
    VEK_FLIGHT_ANGULAR_FFORCE,             // "#angular_fforce"
    VEK_FLIGHT_SLOT_COUNT
};

struct VEK_FlightParams {
    float slot[VEK_FLIGHT_SLOT_COUNT];

    // Zeroed, so a key that a file leaves out reads as 0 rather than as
    // whatever the memory held.
    VEK_FlightParams();
};

static_assert(sizeof(VEK_FlightParams) == 18 * sizeof(float), "18 floats and nothing else");

void VEK_InitFlightParams(VEK_FlightParams* params);     // zeroes every slot
void VEK_DestroyFlightParams(VEK_FlightParams* params);  // owns nothing

// The key of a slot ("#linear_speed" ...), null outside 0..17.
const char* VEK_GetFlightParamKey(int32_t slot);

// False when the file does not open (the record is untouched); true otherwise,
// also for an empty file. Lines end at LF or a byte 255 and may be any length.
bool VEK_LoadFlightParamsFile(VEK_FlightParams* params, const char* path);
// The same over bytes in memory; false for a null buffer, true otherwise
// (nothing is read for a length below 1). CRs are not removed.
bool VEK_LoadFlightParamsMemory(VEK_FlightParams* params, const unsigned char* buffer, int32_t length);
// Applies one line: token 0 a key (any case), token 1 its value (atof rules).
// Short lines, unknown keys and keys without a value change nothing.
void VEK_ParseFlightParamsLine(VEK_FlightParams* params, const char* line, int32_t length);

// Writes all 18 keys, one "%s %f" line each, keys padded to the editor's
// columns, CR LF line ends; the old file stays whole until the new one is
// complete. False when it could not be written.
bool VEK_SaveFlightParamsFile(const VEK_FlightParams* params, const char* path);
