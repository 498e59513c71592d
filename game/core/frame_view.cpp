/*
 * Defines the frame view globals: a 60-degree field, near plane 0.05, far plane 200000 and an
 * identity model matrix.
 */
#include "frame_view.h"

ViewProjection gViewProjection = {60.0f, 0.05f, 200000.0f};
VEK_Matrix gMotionBlurViewMatrix = {};
VEK_Matrix gMotionBlurInverseView = {};
float gModelMatrixTransposed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
