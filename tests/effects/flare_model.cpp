/*
 * Builds a small test model in memory: one triangle over three fixed corners, the group "mast",
 * the material "paint", and one joint for each given comment. VEK_FinishModel is called last,
 * after all parts are set.
 */
#include "flare_model.h"

#include <string>

namespace effectstest {

void BuildJointModel(VEK_Ms3d_model* m, const std::vector<std::string>& comments)
{
    VEK_AllocateModel(m, 3, 1, 1, 1, (uint16_t)comments.size());
    const float corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) m->vertices[i].position[k] = corners[i][k];
    for (int c = 0; c < 3; ++c) m->triangles[0].vertexIndices[c] = (uint32_t)c;
    const uint32_t tris[] = {0};
    VEK_SetGroupTriangles(m, 0, "mast", tris, 1, 0);
    VEK_SetMaterialName(m, 0, "paint");
    for (size_t j = 0; j < comments.size(); ++j) {
        VEK_SetJointNames(m, (int32_t)j, ("light" + std::to_string(j)).c_str(), "");
        // Joint j sits j units up the second axis, so each joint has a different position.
        m->joints[j].position[1] = (float)j;
        VEK_SetJointComment(m, (int32_t)j, comments[j].c_str());
    }
    VEK_FinishModel(m);
}

}  // namespace effectstest
