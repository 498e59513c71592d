#pragma once
// The small helicopter type of the physics tests: a 2 m hull box with the
// given joints, a main rotor 2 m above it, a tail rotor 4 m behind, and two
// door boxes with a hinge joint.
#include <vector>

#include "vehicle_def.h"
#include "vehicles_fixture.h"

namespace vehiclestest {

inline void BuildSmallHelicopterDef(VehicleDef& d, const std::vector<JointSpec>& hullJoints)
{
    static_cast<VehicleValues&>(d) = VehicleValues{};
    BuildJointBox(&d.hullModel, 1.0f, hullJoints);
    BuildJointBox(&d.addModels[0], 0.5f, {});
    BuildJointBox(&d.addModels[1], 0.3f, {});
    d.index = 0;
    d.mass = 1000.0f;
    d.mainRotorY = 2.0f;
    d.secondRotorY = 0.5f;
    d.secondRotorZ = -4.0f;
    d.doorCount = 2;
    for (int i = 0; i < 2; i++) {
        BuildJointBox(&d.doors[i].doorModel, 0.4f, {{"hinge", "", {0, 0, 0}}});
        d.doors[i].childDoor = -1;
    }
}

}  // namespace vehiclestest
