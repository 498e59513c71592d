#pragma once
// Which target of the current part the player is at, and whether the
// player's mover (the vehicle in use or the walking player) touches one.
#include <cstdint>

// The target the rescue works on this frame: among the overlapped targets
// the one whose centre is nearest (target 0 only through its centre's
// distance), else the one whose surface is nearest. 0 for parts of fewer
// than two targets, without a part or without a mover.
int32_t CheckTargetsReached();
// The mover's sphere overlaps target t's; false without a mover.
bool GetTargetCheckPoint(int32_t t);
