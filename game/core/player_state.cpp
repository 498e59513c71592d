/*
 * Defines the player's records, starting off foot, with no body or ragdoll and no head bob.
 */
#include "player_state.h"

uint8_t gPlayerOnFoot = 0;
VEK_PhysicObject* gPlayerBody = nullptr;
VEK_Ms3d_model gPlayerModel;
VEK_Ragdoll* gPlayerRagdoll = nullptr;
float gWalkBobRoll = 0.0f;
float gWalkBobDrop = 0.0f;
