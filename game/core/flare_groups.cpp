#include "flare_groups.h"

#include <cstdio>

#include "vek_model.h"

FlareGroupTable gFlareGroups = {};

void CollectFlareGroups(FlareJointList* list, const VEK_Ms3d_model* model)
{
    list->count = 0;
    char text[48];
    for (int32_t g = 0; g < FLARE_GROUP_COUNT; ++g) {
        for (int32_t n = 0; n < FLARE_JOINT_CAPACITY; ++n) {
            std::snprintf(text, sizeof(text), "#flare_group%d_num%d", g, n);
            int32_t joint = VEK_FindJointByComment(model, text);
            if (joint < 0) continue;
            if (list->count < FLARE_JOINT_CAPACITY) {
                list->pairs[list->count][0] = joint;
                list->pairs[list->count][1] = g;
                list->count++;
            }
            if (gFlareGroups.count <= g) gFlareGroups.count = g + 1;
        }
    }
}
