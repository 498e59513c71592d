/*
 * Scans a model's joint comments for flare group and number names, records (joint, group) pairs
 * and grows the shared group count.
 */
#include "flare_groups.h"

#include <cstdio>

#include "vek_model.h"

FlareGroupTable gFlareGroups = {};

int32_t CollectFlareJoints(int32_t (*pairs)[2], int32_t* count, const VEK_Ms3d_model* model, const char* format)
{
    *count = 0;
    int32_t dropped = 0;
    char text[64];
    for (int32_t g = 0; g < FLARE_GROUP_COUNT; ++g) {
        for (int32_t n = 0; n < FLARE_JOINT_CAPACITY; ++n) {
            std::snprintf(text, sizeof(text), format, g, n);
            int32_t joint = VEK_FindJointByComment(model, text);
            if (joint < 0) continue;
            if (*count < FLARE_JOINT_CAPACITY) {
                pairs[*count][0] = joint;
                pairs[*count][1] = g;
                (*count)++;
            } else {
                dropped++;
            }
            // The count rises for every joint that is found, whether it was kept or dropped, so a
            // group seen only past capacity still counts.
            if (gFlareGroups.count <= g) gFlareGroups.count = g + 1;
        }
    }
    return dropped;
}

void CollectFlareGroups(FlareJointList* list, const VEK_Ms3d_model* model)
{
    // The dropped count is not passed on.
    CollectFlareJoints(list->pairs, &list->count, model, "#flare_group%d_num%d");
}
