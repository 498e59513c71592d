/*
 * Holds the eye state and builds the camera-to-world matrix from it. RebuildCameraMatrix passes
 * the unshaken eye, while a shaken eye goes straight to RebuildCameraMatrixAt.
 */
#include "camera_state.h"

CameraState gCamera = {};
VEK_Matrix gCameraMatrix = VEK_SetMatrixIdentity();

void RebuildCameraMatrix()
{
    const float eye[3] = {gCamera.x, gCamera.y, gCamera.z};
    RebuildCameraMatrixAt(eye);
}

void RebuildCameraMatrixAt(const float eye[3])
{
    const float k = 0.0174532924f;
    // VEK_MakeRotationX turns about z, VEK_MakeRotationZ about x.
    VEK_Matrix m = VEK_MakeRotationY(3.14159265f);
    // The half turn about y is the leftmost factor, and roll, pitch and heading follow in that
    // order, each angle negated and turned from degrees into radians by k.
    VEK_Matrix r = VEK_MakeRotationX(-gCamera.roll * k);
    m = VEK_MultiplyMatrices(&m, &r);
    r = VEK_MakeRotationZ(-gCamera.pitch * k);
    m = VEK_MultiplyMatrices(&m, &r);
    r = VEK_MakeRotationY(-gCamera.heading * k);
    m = VEK_MultiplyMatrices(&m, &r);
    // m[12..14] hold the translation, so writing the eye there after the rotations leaves the
    // rotation part untouched.
    m.m[12] = eye[0];
    m.m[13] = eye[1];
    m.m[14] = eye[2];
    gCameraMatrix = m;
}

int32_t gPlayerMode = 0;
float gLookHeading = -90.0f;
float gLookPitch = 10.0f;
float gOrbitDistance = 5.0f;
uint8_t gCockpitViewStarted = 0;
