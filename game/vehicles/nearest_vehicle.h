#pragma once
// The vehicle nearest the camera, which every pass draws apart from the
// vehicle lists, and the active helicopter's searchlight as GL light for the
// fixed-function passes.
#include <cstdint>

enum NearestVehicleKind { NEAREST_NONE = 0, NEAREST_CAR = 1, NEAREST_SHIP = 2, NEAREST_HELI = 3 };

struct NearestVehicle {
    int32_t kind;   // NearestVehicleKind
    int32_t index;
};
extern NearestVehicle gNearestVehicle;

// One kind's candidates: count (x, y, z) triples.
struct NearestCandidates {
    int32_t kind;
    int32_t count;
    const float* xyz;
};
// Helicopters, then ground vehicles, then ships, each in order: the least
// distance wins and equal distances go to the one visited later. No
// candidates give kind 0, index 0.
NearestVehicle ChooseNearestVehicle(const float camera[3], const NearestCandidates* lists, int32_t listCount);

// Once per outside-view frame from gCamera over the live pools.
void FindNearestVehicle();
// Draws the chosen vehicle with the four shading values; kind 0 draws nothing.
void DrawNearestVehicle(float mirror, float shadow, float b4r, float refr);

// GL light (GL_LIGHT0 + i) as the active helicopter's searchlight spot;
// nothing without an active helicopter.
void EnableSearchlightLight(int32_t i);
void DisableGlLight(int32_t i);
