#pragma once
// Where the eye is: written by the camera once per render pass, read by the
// renderer, the culling code, the shader bank and the listener.
#include <cstdint>

#include "vek_math.h"

struct CameraState {
    float x, y, z;
    float heading, pitch, roll;  // degrees; heading 0 looks along -z, positive pitch looks down
};

extern CameraState gCamera;

// The camera-to-world transform of the view last set: its local +z axis points
// where the camera looks and its translation is the eye. The shadow cascades
// slice the view along it.
extern VEK_Matrix gCameraMatrix;

// Rebuilds gCameraMatrix from gCamera, as every camera view ends: translation
// to the eye, then heading, pitch and roll undone, then a half turn about y.
void RebuildCameraMatrix();
// The same with another eye (a shaken one).
void RebuildCameraMatrixAt(const float eye[3]);

// The camera's modes and look angles (degrees). The camera update owns them;
// the vehicle cameras and the cockpit view read and reset them.
extern int32_t gPlayerMode;          // 0 chase or free camera, 1 orbit camera, 2 cockpit view
extern float gLookHeading;           // -90 at start
extern float gLookPitch;             // 10 at start
extern float gOrbitDistance;         // 5 at start; a vehicle's "#camdist" once the player gets in
extern uint8_t gCockpitViewStarted;  // cleared by every view but the cockpit's
