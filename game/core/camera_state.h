#pragma once
// Where the eye is: written by the camera once per render pass, read by the
// renderer, the culling code, the shader bank and the listener.
#include <cstdint>

struct CameraState {
    float x, y, z;
    float heading, pitch, roll;  // degrees; heading 0 looks along -z, positive pitch looks down
};

extern CameraState gCamera;

// The camera's modes and look angles (degrees). The camera update owns them;
// the vehicle cameras and the cockpit view read and reset them.
extern int32_t gPlayerMode;          // 0 chase or free camera, 1 orbit camera, 2 cockpit view
extern float gLookHeading;           // -90 at start
extern float gLookPitch;             // 10 at start
extern float gOrbitDistance;         // 5 at start; a vehicle's "#camdist" once the player gets in
extern uint8_t gCockpitViewStarted;  // cleared by every view but the cockpit's
