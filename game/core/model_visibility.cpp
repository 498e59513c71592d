/*
 * Tests a model's bounding sphere against the current view frustum after moving only its centre by
 * the given matrix.
 */
#include "model_visibility.h"

#include "vek_glutil.h"
#include "vek_model.h"

bool IsModelVisible(const VEK_Ms3d_model* model, const VEK_Matrix& matrix)
{
    if (!model)
        return false;
    const float* c = model->boundCentre;
    const float* m = matrix.m;
    // The matrix is column-major: elements 12 to 14 hold the translation, and the centre is taken
    // as a point with w 1.
    const VEK_Vec4 centre(m[0] * c[0] + m[4] * c[1] + m[8] * c[2] + m[12], m[1] * c[0] + m[5] * c[1] + m[9] * c[2] + m[13],
                          m[2] * c[0] + m[6] * c[1] + m[10] * c[2] + m[14], 1.0f);
    return VEK_SphereInFrustum(&gFrustum, centre, model->boundRadius);
}
