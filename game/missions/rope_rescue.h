#pragma once
// The rope half of the rescue: in a rope part nobody walks to the
// helicopter. The player hovers over the target, the rescuer goes down on the
// rope, and each person is hooked, held for the part's hold time and hoisted
// aboard, one at a time. What must not be seen happening (the rope going down
// or up, a person going aboard) is asked of the screen fade.
#include <cstdint>

// One frame of the rope rescue for target t of the current part (the
// target the ground half chose): picks the person to hook, pays the rope out
// or reels it in with the reason shown, runs the hold on the hook and takes
// the hooked person aboard. Nothing without a mission part.
void UpdateRopeRescue(int32_t target);
