#pragma once
// The game camera: the eye for the current state (mission intro, walking
// player or death camera, chase or free camera, orbit camera, cockpit view),
// the view multiplied onto the current OpenGL matrix, gCamera and
// gCameraMatrix. The vehicles' chase cameras write gCamera before it runs.
#include <cstdint>

#include "vek_math.h"

extern uint8_t gIntroCamera;      // the mission's opening camera flies
extern float gIntroTarget[3];
extern float gIntroHeading;
extern float gIntroRepickTimer;
extern uint8_t gIntroSnapHeight;

// Things other parts own; null answers "none".
struct CameraSeams {
    // The camera-shake offset of this frame; false while the shake amount is 0.
    bool (*shakeOffset)(float offset[3]);
    // The player's ragdoll exists (a dead player).
    bool (*playerRagdoll)();
    // The matrix of the ragdoll body the death camera follows, and its Euler angles.
    bool (*playerViewMatrix)(VEK_Matrix* matrix, float euler[3]);
    // The walking player's head bob: roll (degrees) and drop.
    void (*walkBob)(float* roll, float* drop);
    // The test panel's "Camera" box is ticked.
    bool (*cameraBoxChecked)();
};
extern CameraSeams gCameraSeams;

// The view a branch chose: 0 none, 1 the standard rotations and translation,
// 2 the intro's (no roll), 3 a whole matrix (death and cockpit views).
struct CameraView {
    int32_t kind;
    float eye[3];  // shaken where the branch shakes it
    VEK_Matrix matrix;
};

// Computes the eye for the current state into gCamera and gCameraMatrix and
// returns the view, without touching OpenGL.
CameraView ComputeCameraView();
// ComputeCameraView, then the view multiplied onto the current matrix.
void UpdateCamera();
// Counts the intro's repick timer down and, below 0, moves the eye to a new
// vantage point near gIntroTarget.
void PickAmbientSpawn();
float GetIntroRepickTimer();
// The opening camera aimed: gIntroTarget from the loaded mission's first part
// (kept without one), the eye placed at once at a vantage point near it.
void AimMenuCamera();
// The opening camera's end: the fade back from the frame copy, the part
// text's timer, the camera at the start point, Esc held off, the first voice.
void EndOpeningCamera(uint32_t frameCopy);
