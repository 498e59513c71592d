#pragma once
// Light points of models (flare joints) turned into glow sprites and, when
// near, into deferred point lights; and the three glow sprites every lamp
// (car lamps included) is drawn with.
#include <cstdint>

#include "flare_groups.h"
#include "vek_math.h"

struct VEK_Ms3d_model;
class btRigidBody;

// The daylight level (0 night .. about 0.8 day) the light points dim with;
// null counts as night.
typedef float (*DaylightLevelHook)();
extern DaylightLevelHook gDaylightLevelHook;

// The three sprites of one lamp at a world point, with alpha a: a round glow
// of size glowSize turned to the camera, a long thin streak of length
// L = streak x d - f (f = 3 (d - 25) beyond 25 units, L kept within 0..12)
// and a white core of 1.3 L; the streaks fade towards the window's edges.
void AddLightGlows(const float world[3], float glowSize, float streak, float r, float g, float b, float a);

// The flare joints of one model at the world matrix. k is 7 for program
// vehicles and 4 for objects and helicopters; the brake-light group 4 of a
// vehicle lights at half power unless its drive state is 1 (braking).
void ProjectLightPoints(const int32_t (*pairs)[2], int32_t count, const VEK_Ms3d_model* model, const VEK_Matrix& m,
                        float k, bool vehicle, int32_t driveState);
void ProjectActorLights(const int32_t (*pairs)[2], int32_t count, const VEK_Ms3d_model* model, VEK_Matrix m,
                        int32_t driveState);
// The same at the body's current transform; nothing without a body.
void ProjectObjectLights(const FlareJointList* list, const VEK_Ms3d_model* model, btRigidBody* body);
// Every placed object whose model has flare points (gLitBuildings).
void ProjectPlacedObjectLights();
