#pragma once
// The add-on aircraft's control law, once per frame in aircraft mode: the
// pilot's switches and controls, the autohover, the moving parts, thrust and
// torques into the flight model, the ground clamp, the crash and the smoke.
#include <cstdint>

struct Aircraft;
struct VEK_Matrix;

extern float gAircraftEuler[3];        // heading, bank (about the nose, x), pitch (about z); degrees
extern uint8_t gAircraftMouseSteer;    // steering by mouse instead of keys
extern uint8_t gAircraftPartContact;   // a hinged part touches something this frame
extern uint8_t gAircraftEngineLatch;
extern uint8_t gAircraftAutohoverLatch;
extern uint8_t gAircraftMouseLatch;

// The mouse movement of this frame (x, y) as the game frame step measured
// it; null, or false, reads as no movement.
extern bool (*gAircraftMouseInputSeam)(float out[2]);

// The frame step; the level helicopter (kept only as the seat marker in
// aircraft mode) is passed through rather than collided with.
void UpdateAircraft(Aircraft* aircraft);
// The engine switch together with the flight model's vertical damping.
void SetAircraftEngine(Aircraft* aircraft, uint8_t on);
// The crash: wrecked, the camera to view 5, a burst of smoke and debris.
void SetAircraftWrecked(Aircraft* aircraft);

// The largest impulse of a contact between the aircraft's body and anything
// but the walking player; 0 without one.
float AircraftCrashImpulse(const Aircraft* aircraft);

// Where the pilot stands after getting out: the body's transform with its
// position at the first door joint the aircraft has, or without one a
// quarter of its radius back along the nose axis and a quarter unit up;
// false without a body.
bool AircraftExitTransform(const Aircraft* aircraft, VEK_Matrix* out);
