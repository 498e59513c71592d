#pragma once
// Small in-memory models whose joints carry the given comments.
#include <string>
#include <vector>

#include "vek_model.h"

namespace effectstest {

// One triangle, one material and a root joint per comment, in order.
void BuildJointModel(VEK_Ms3d_model* m, const std::vector<std::string>& comments);

}  // namespace effectstest
