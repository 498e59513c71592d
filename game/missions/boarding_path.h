#pragma once
// The boarding walk: a person sent to the landed helicopter or the stopped
// ground vehicle walks round it along the vehicle's path ring to the nearest
// door with a path, the shorter way, and waits there.
#include <cstdint>

// Rewrites actor a's program into the walk to the door of the vehicle in use.
void RunActorProgram(int32_t a);
// The joint of the in-use vehicle's path ring nearest to actor a (3D); 0
// without a vehicle or joints.
int32_t FindNearestVehiclePathJoint(int32_t a);

// The ring walk itself, from joint s to joint g on a ring of n joints with
// x-z positions xz[2 * i]: the joints passed in order (the last one g) go to
// out; returns how many, 0 when g is off the ring. Backward wins ties; s = g
// walks the full ring.
int32_t PlanRingWalk(const float* xz, int32_t n, int32_t s, int32_t g, int32_t* out);
