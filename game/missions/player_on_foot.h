#pragma once
// The player on foot: a capsule body pushed by its own flight model (only
// horizontal walking forces, gravity acts freely), the walking controller
// with slopes, running, jumping and head bob, death on lava, and the dead
// player's ragdoll with the camera that looks from it.
#include <cstdint>

#include "player_state.h"
#include "vek_math.h"

class VEK_Ragdoll;
struct VEK_FlightModel;
struct VEK_FlightParams;

extern VEK_FlightModel* gPlayerFlightModel;    // null while there is no body
extern VEK_FlightParams* gPlayerFlightParams;  // "models/player_phy.ini", kept over re-creations
extern VEK_Matrix gPlayerStartMatrix;          // the level's walking start
extern VEK_Vec4 gPlayerContactPoint;           // end of the slope ray, raised by the contact scan
extern int32_t gTutorialStep;                  // the free-flight tutorial's step
extern float gFreeFlightLook;                  // the tutorial's look counter: degrees turned by the mouse

// The parameters read anew and the player model cloned from the global list.
void LoadPlayerPhysics();
// A capsule along Y at the matrix; sets gPlayerBody and gPlayerFlightModel.
void CreatePlayerBody(VEK_Matrix matrix, float radius, float height, float mass);
// The walking body of radius 0.8, height 0.3 and mass 50.
void RecreatePlayerBody(VEK_Matrix matrix);
// Body and flight model gone; parameters and model stay.
void DestroyPlayerBody();
// Body, flight model, parameters and model all freed (before a new load).
void ReleasePlayerBody();
// The dead player's ragdoll gone; nothing without one.
void DestroyPlayerRagdoll();
// The walking body at the matrix at rest, made anew when there is none.
void PlacePlayerBody(const VEK_Matrix& at);
// Once per frame with heading = -gLookHeading (degrees).
void UpdatePlayerOnFoot(float heading);
// Distance of x, y, z (w ignored).
float VecDistance3D(VEK_Vec4 a, VEK_Vec4 b);

// The level loaders' player step: the old body released, parameters and
// model loaded, the start matrix 1.005 above the ground at (x, z) (measured
// once the old body is gone, so it never stands on itself), the look turned
// to heading, the body created there.
void CreateLevelPlayer(float x, float z, float heading);
// After the game frame: the body at least 0.3 above the water (the water
// taken as no lower than -1); only its height changes.
void KeepWalkerClearOfWater();

// The player's death: the mission fails and the figure falls as a ragdoll
// carrying on the walking body's motion. A second call does nothing.
void KillPlayerToRagdoll();
// The transform of the ragdoll's head bone and its Euler angles (degrees);
// nothing written without both the body and the ragdoll.
void GetPlayerViewMatrix(VEK_Matrix* m, VEK_Vec4* angles);

// Seams into parts built elsewhere; null until their owners install them.
struct PlayerSeams {
    void (*triggerMissionFail)();  // the mission state machine's failure
};
extern PlayerSeams gPlayerSeams;
