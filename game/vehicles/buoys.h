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

// Every buoy below 0.1 above the water (taken as no lower than 0) is put on
// the surface, stopped and woken; higher ones fall freely.
void KeepBuoysAfloat();

// The three glow quads of one buoy lamp: a round glow, a thin streak in the
// lamp's colour and a white streak.
struct BuoyGlowQuad {
    float size, angle, aspect;
    float r, g, b, a;
    float u0, u1;
};
struct BuoyGlowInput {
    float distance;         // lamp to camera
    float darkness;         // gDarkness
    float flareSize;        // flare group 0
    const float* colour;    // flare group 0, four values
    float cameraHeading;    // degrees
    float pixelsFromCentre; // window position to the screen centre
};
void ComputeBuoyGlow(const BuoyGlowInput& in, BuoyGlowQuad out[3]);

// Draws every buoy in the view frustum and adds its lamp's glow quads.
void DrawBuoys();
