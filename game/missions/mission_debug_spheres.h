#pragma once
// The developer's view of what the mission logic measures: translucent
// spheres at the targets, their explosions, the player, the helicopter, the
// rope's end and the hook points, toggled with Y in developer mode.
#include <cstdint>

extern uint8_t gMissionDebugSpheresShown;

// Once per frame in the 3D pass, after the hoist (never in free flight).
void DrawMissionDebugSpheres();
