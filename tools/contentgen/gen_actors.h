#pragma once
// The program actors' content: their model list lines.
#include <string>

namespace contentgen {

// "#s_actor", "#s_animation" and "#s_program" lines for "data/model.txt".
std::string ActorListLines();

}  // namespace contentgen
