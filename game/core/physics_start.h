#pragma once
// The game's side of the physics world's creation: the records of other
// subsystems that a fresh world resets, done right after CreatePhysicsWorld
// so the order stays that of one creation step.

// The map editor's switches and rotation to their start values. The mission
// block, the selected program, point and animation entry and the car and ship
// pools join here once they are built; the helicopter pool, which lives on a
// floor above, is allocated by the start-up right after this call.
void ResetRecordsForPhysicsWorld();
