#pragma once
// The game's side of the physics world's creation: the records of other
// subsystems that a fresh world resets, done right after CreatePhysicsWorld
// so the order stays that of one creation step.

// The map editor's switches and rotation to their start values. The mission
// block, the selected program, point and animation entry and the vehicle pools
// (20 cars, 20 ships, 20 helicopters, in that order) join here once the
// missions and vehicles are built.
void ResetRecordsForPhysicsWorld();
