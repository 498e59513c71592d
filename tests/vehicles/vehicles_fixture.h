#pragma once
// Helpers of the vehicle tests: small models with named joints written to
// files, and counting log lines.
#include <string>
#include <vector>

#include "test_util.h"
#include "vek_model.h"

namespace vehiclestest {

struct JointSpec {
    std::string name;
    std::string comment;
    float at[3];
};

// One box (half size h) around the origin in one group and material, with a
// root joint for each entry; the vertices are bound to no joint.
void BuildJointBox(VEK_Ms3d_model* m, float h, const std::vector<JointSpec>& joints);
// The same written as a MilkShape file (folders made); false when not written.
bool WriteJointBox(const std::string& path, float h, const std::vector<JointSpec>& joints = {});
bool WriteText(const std::string& path, const std::string& text);

// The walking player for the throw-out tests: gPlayerModel a box with one
// joint and gRagdollDef a one-bone ragdoll definition. The release destroys
// gPlayerRagdoll and the definition and empties the model.
bool LoadTestPlayer();  // false when the ragdoll definition does not read
void FreeTestPlayer();

using vektest::CountLines;

}  // namespace vehiclestest
