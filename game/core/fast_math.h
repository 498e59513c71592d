#pragma once
// Approximate atan2 and square root that the gameplay thresholds were tuned
// against, and the questions about what lies under a point of the x/z plane.
#include <cstdint>

class btRigidBody;

// -pi..pi, error below 5 milliradians; (0, 0) gives 0, a zero y with a
// negative x gives +pi.
float FastAtan2(float y, float x);
// Two Newton steps from a bit-pattern guess; exact at 1, about 2e-20 at 0.
float FastSqrt(float v);
float Distance2D(float ax, float az, float bx, float bz);
float Distance3D(float ax, float ay, float az, float bx, float by, float bz);

// The first physics hit of a vertical ray that skips game objects and bodies
// without contact response (0x404); 0 when there is none.
float GetGroundHeight(float x, float z);
// The ground height where a sphere of the radius falls down the column
// without touching anything but the terrain mesh and the ground there is at
// most 30 degrees steep; 0 otherwise.
float GetGroundSlope(float x, float z, float radius);
// The first ground body (0x800) below the point and its height; 0 and null
// when there is none.
float GetObjectBelow(float x, float z, btRigidBody** body);
