#pragma once
// The hoist rope as a physical chain: a ragdoll on the rope model's bones,
// hung 0.5 below the active helicopter's hull centre by a 6-DOF joint and
// skinned onto the rope mesh every frame; what hangs on the cargo hook is
// damped.
#include <cstdint>

#include "vek_math.h"
#include "vek_model.h"

struct VEK_RagdollDef;

extern VEK_Ms3d_model gRopeModel;        // "models/rope2/rope.ms3d", one bone per vertex
extern VEK_RagdollDef* gRopeRagdollDef;  // "models/rope2/rope_ragdoll.ini", null when not loaded

// The rope's records empty, once before the first level load.
void InitRopeRecord();
// The rope's model and bone definition read (the level loaders, every mode).
void LoadRopeModel();
// The rope off the helicopter it hangs from (also one the player walked
// away from), then its definition and model freed.
void ReleaseRopeModel();
// The chain under the active helicopter: the model posed at frame, the
// ragdoll at placement, one update, the joint to the hull. Nothing without a
// helicopter; nothing, with one log line, without a rope model or bones.
void CreateRopeChain(int32_t frame, VEK_Matrix placement);
// Once per frame: the mesh follows the chain; the hooked cargo and the hook
// are damped.
void UpdateRope();
// The level loaders' step: the rope reloaded, then the walking player made
// anew at (x, z) facing heading.
void CreateRopeAndPlayer(float x, float z, float heading);
