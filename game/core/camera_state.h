#pragma once
// Where the eye is: written by the camera once per render pass, read by the
// renderer, the culling code, the shader bank and the listener.
struct CameraState {
    float x, y, z;
    float heading, pitch, roll;  // degrees; heading 0 looks along -z, positive pitch looks down
};

extern CameraState gCamera;
