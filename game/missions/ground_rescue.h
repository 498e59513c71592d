#pragma once
// The rescue on the ground: waiting people walk to the landed vehicle the
// player uses, are seated when the part completes and, at the end, counted
// as delivered. The rope half of the per-frame step lives with the rope.
#include <cstdint>

// The per-frame rescue step: the clears, the failure on a fallen person, the
// walk to a stopped vehicle, then the rope half.
void UpdateRescue();
// Seats the people of target t of the current part who walked to the vehicle.
void BoardTargetActors(int32_t t);
// The people of target t who are on board count as delivered and leave the world.
void DeliverTargetActors(int32_t t);

// The rope half of the rescue step, with the target the ground half chose;
// null until the rope rescue installs it.
typedef void (*RopeRescueSeam)(int32_t target);
extern RopeRescueSeam gRopeRescueSeam;
