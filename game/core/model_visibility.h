#pragma once
// The bounding-sphere test every model drawer asks before it draws.
#include "vek_math.h"

struct VEK_Ms3d_model;

// The model's bounding sphere, its centre placed by the matrix, meets the
// current view frustum (gFrustum). The radius is not scaled by the matrix.
bool IsModelVisible(const VEK_Ms3d_model* model, const VEK_Matrix& matrix);
