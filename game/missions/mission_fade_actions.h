#pragma once
// The fade actions that change the mission rather than the player's seat:
// the cargo hook (3 hook, 4 release), the rescuer on the rope (5 down, 6 up),
// a part or one of its targets done (8, 10), the next person on the rope (13)
// and the stretcher carriers at a landing target (18). Each runs in the one
// frame at full black, tests its own preconditions and does nothing when they
// fail.
#include <cstdint>

#include "hoist_guides.h"  // gRopeReachTarget, written every frame by the rope guide pass

// Runs one of the actions above; any other code does nothing.
void RunMissionFadeAction(int32_t action);
// The box body hanging from the controlled helicopter's rope joint, tied to
// the hull by gRopeJoint; false (nothing made) without a hull, a rope joint or
// a physics world.
bool BuildCargoHookBody();
