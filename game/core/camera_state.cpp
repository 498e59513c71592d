#include "camera_state.h"

CameraState gCamera = {};
int32_t gPlayerMode = 0;
float gLookHeading = -90.0f;
float gLookPitch = 10.0f;
float gOrbitDistance = 5.0f;
uint8_t gCockpitViewStarted = 0;
