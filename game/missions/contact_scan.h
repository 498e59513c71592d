#pragma once
// The helicopters' contacts with the people around them: one walk over the
// world's contact manifolds per helicopter and frame (rotor strikes, hull,
// rotor, watched-object and walking-player touches, the hardest impact), and
// whether a point lies in the rotor wash of the active helicopter.
#include <cstdint>

class btRigidBody;
class VEK_PhysicObject;
struct VehicleInstance;

// The five touch bytes are set, never cleared: the caller clears them. The
// result is the largest applied impulse among the counted contacts.
float ScanVehicleContacts(VehicleInstance* instance, VEK_PhysicObject* watched, uint8_t* rotorTouch,
                          uint8_t* hullTouch, uint8_t* watchedTouch, uint8_t* playerTouch, uint8_t* rotorStrike);

// A sphere of 0.6 around the point against the turning rotors of the active
// helicopter; the developer's H key makes every point count.
bool IsInRotorWash(float x, float y, float z);

// A scripted person's body (collision flag 0x2000) struck by a body faster
// than 10: the program actors turn the person into a ragdoll, with bone
// friction 2.0 when the struck body was the manifold's first. Null until the
// program actors install it.
typedef void (*StruckPersonSeam)(btRigidBody* struck, const btRigidBody* striker, bool struckIsFirst);
extern StruckPersonSeam gRagdollStruckPersonSeam;
