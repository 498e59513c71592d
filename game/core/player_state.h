#pragma once
// The player's own records as the vehicles and the camera read them: whether
// the player walks, the walking body and the character model (also drawn as
// the pilot and seated in vehicles). The player-on-foot code creates and
// destroys the body and fills the model.
#include <cstdint>

#include "vek_model.h"
#include "vek_ragdoll_def.h"

class VEK_PhysicObject;
class VEK_Ragdoll;

extern uint8_t gPlayerOnFoot;
extern VEK_PhysicObject* gPlayerBody;  // null while the player is not on foot
extern VEK_Ms3d_model gPlayerModel;
// The player thrown out of a crash or killed: null while there is none. The
// definition is the people's (gRagdollDef, "data/ragdoll.ini").
extern VEK_Ragdoll* gPlayerRagdoll;
// Head bob of the walking player: roll in degrees (the camera's roll while
// walking) and a drop in world units taken off the walking eye height.
extern float gWalkBobRoll;
extern float gWalkBobDrop;
