#pragma once
// View state of the frame renderer that other parts read.
#include "vek_math.h"

struct ViewProjection {
    float fieldOfView;  // degrees
    float nearPlane, farPlane;
};

extern ViewProjection gViewProjection;   // 60, 0.05, 200000
extern VEK_Matrix gMotionBlurViewMatrix;  // this frame's view, translation x 0.01
extern VEK_Matrix gMotionBlurInverseView; // its rigid inverse
extern float gModelMatrixTransposed[16];  // model matrix of the object being drawn, transposed
