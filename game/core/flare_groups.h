#pragma once
// The flare group table and a model's flare joints: the model lists collect
// each building model's "#flare_group%d_num%d" joints at load; the world's
// flares set, blink and draw the groups.
#include <cstdint>

struct VEK_Ms3d_model;

enum { FLARE_GROUP_COUNT = 8, FLARE_JOINT_CAPACITY = 300 };

struct FlareGroup {
    uint8_t on;
    uint32_t offPeriod;  // ms dark; with onPeriod 0 too, no blinking
    uint32_t onPeriod;   // ms lit
    uint32_t lastToggle;
    float size;
    float colour[4];
    uint32_t texture;
};

struct FlareGroupTable {
    int32_t count;  // groups in use; raised by CollectFlareGroups only
    FlareGroup groups[FLARE_GROUP_COUNT];
};

struct FlareJointList {
    int32_t count;
    int32_t pairs[FLARE_JOINT_CAPACITY][2];  // joint index, group number
};

extern FlareGroupTable gFlareGroups;

// Fills pairs (joint, group) with the first joint whose comment holds
// format (group, number) for every group 0..7 and number 0..299, raising the
// table's group count to each group found; at most FLARE_JOINT_CAPACITY pairs
// are kept. The result is the number of further matches dropped.
int32_t CollectFlareJoints(int32_t (*pairs)[2], int32_t* count, const VEK_Ms3d_model* model, const char* format);

// Fills the list with the model's flare joints; at most FLARE_JOINT_CAPACITY
// pairs are kept, further matches are dropped.
void CollectFlareGroups(FlareJointList* list, const VEK_Ms3d_model* model);
