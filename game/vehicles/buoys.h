#pragma once
// Buoys: small floating bodies that missions place or the player drops from
// the rope. The water keeps them at its surface; each shows a glowing lamp.
#include <vector>

#include "vek_math.h"

class VEK_PhysicObject;

// One body per buoy in creation order; users skip null entries.
extern std::vector<VEK_PhysicObject*> gBuoyBodies;

// A buoy of gBuoyModel (mass 10, convex hull) at the matrix, moving up at the
// given vertical speed, appended to gBuoyBodies. Null without a physics
// world or when the model gives no body (then nothing is appended).
VEK_PhysicObject* CreateBuoyBody(VEK_Matrix matrix, float verticalSpeed);
