#include "camera_state.h"

CameraState gCamera = {};
