#pragma once
// The helicopter definition and instance records, as far as the world effects
// read and write them. The helicopter code adds the rest of their fields.
#include <cstdint>

#include "flares.h"
#include "vek_model.h"

struct VehicleDef {
    uint32_t liftTime;  // "#lifting": how long a bucket release lasts, ms
};

struct VehicleInstance {
    VehicleDef* def = nullptr;
    VEK_Ms3d_model hullModel;
    int32_t ropeJoint = -1;     // hull joint where the hoist rope hangs, -1 none
    float ropeRadius = 0.035f;  // drawn radius of the rope
    FlareJointList flareGroups = {};
};
