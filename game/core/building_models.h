#pragma once
// The building model slots that the model lists fill ("#b_model"), with the
// per-model settings the list parser derives from each model's comments.
#include "flare_groups.h"
#include "vek_model.h"

#include <cstdint>
#include <vector>

enum { BUILDING_MODEL_COUNT = 300 };

extern VEK_Ms3d_model gBuildingModels[BUILDING_MODEL_COUNT];

// One per model group, in group order.
struct BuildingGroupSetting {
    uint8_t alphaZero;  // the group's comment holds "#alpha_zero"
    float noDetail;     // 1.0 when the comment holds "#nodetail"
};

struct BuildingModelInfo {
    float mass;              // "#mass", 0 when absent
    float strength;          // "#strength", 0 when absent
    int32_t collisionShape;  // "#collision" shape type, -1 when absent
    int32_t smokeValue;      // number in the comment of the "#smoke" joint
    int32_t smokeJoint;      // index of the "#smoke" joint, -1 for none
    float animationSpeed;    // 0.01 unless "#anim_speed" gives one
    uint8_t manualAnimation; // "#anim_manual": the game poses it itself
    uint8_t shaderTags;      // the materials carry shader tags
    FlareJointList lights;   // the model's flare joints and their groups
    std::vector<BuildingGroupSetting> groupSettings;
};

extern BuildingModelInfo gBuildingModelInfos[BUILDING_MODEL_COUNT];
