#pragma once
// The helicopters on screen: every instance in the full shaded draw, the
// light-rays and normal-depth geometry, the shadow casters and the deferred
// normals, plus the menu helicopter's doors and the editor's placement
// preview. Each per-instance routine gathers the instance into a
// HeliDrawSubject, builds its pass list (heli_draw_list.h) and walks it.
//
// GL state on return from the full draws: blending on, alpha testing off,
// face culling on, texture unit 0 active, no program bound.
#include <cstdint>

#include "heli_draw_list.h"
#include "vehicle_instance.h"

// The instance as the passes read it: models, body transforms, rotor speed,
// elements, doors and seated passengers.
void GatherHeliDrawSubject(VehicleInstance* heli, HeliDrawSubject* out);
// The camera, the player, the terrain grid and IsModelVisible, with the four
// shading values.
HeliDrawScene CurrentHeliDrawScene(float mirror, float shadow, float b4r, float refr);
// Draws a list with GL in its order.
void WalkHeliDrawList(const std::vector<HeliDrawItem>& list, const HeliDrawScene& scene);

// The searchlight's world position (w 1): the hull's "#reflector0" joint at
// the hull's transform, else the hull's origin.
void SearchlightPosition(const VehicleInstance* heli, float out[4]);

void DrawVehicles(float mirror, float shadow, float b4r, float refr);
void DrawVehicle(VehicleInstance* heli, float mirror, float shadow, float b4r, float refr);
void DrawVehiclesRaysPass();
void DrawVehicleRaysGeometry(VehicleInstance* heli);
void DrawVehiclesGeometry();
void DrawVehicleShadowGeometry(VehicleInstance* heli);
void DrawVehiclesNormals();
void DrawVehicleNormalPass(VehicleInstance* heli);
// Every helicopter's glass at its hull with the bound program (the rain mask).
void DrawVehicleGlassMasks();

// The menu helicopter's doors, sorted, at the matrix; the caller binds the program.
void DrawMenuHelicopter(VEK_Matrix matrix);
// A whole definition at the map editor's placement matrix.
void DrawPlacementHelicopter(VehicleDef* def, VEK_Matrix matrix, float mirror, float shadow, float b4r, float refr);
