/*
 * Finds and draws the vehicle nearest the camera, and sets the active helicopter's searchlight as
 * a fixed-function GL light. FindNearestVehicle gathers one position per helicopter hull, per
 * ground vehicle reported by the car hook and per ship into flat (x, y, z) lists, then
 * ChooseNearestVehicle writes the winner into gNearestVehicle. DrawNearestVehicle only reads that
 * choice, so FindNearestVehicle has to run first in the frame. The index stored is the record's
 * index in its own pool, which is why every record adds a position.
 */
#include "nearest_vehicle.h"

#include <GL/glew.h>

#include <cmath>
#include <vector>

#include "active_vehicle.h"
#include "camera_state.h"
#include "game_hooks.h"
#include "heli_draw.h"
#include "ship_instance.h"
#include "vehicle_instance.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "water_surface.h"

NearestVehicle gNearestVehicle = {NEAREST_NONE, 0};

NearestVehicle ChooseNearestVehicle(const float camera[3], const NearestCandidates* lists, int32_t listCount)
{
    NearestVehicle best = {NEAREST_NONE, 0};
    // -1 marks "nothing chosen yet", so the first candidate is always taken whatever its distance.
    float bestDistance = -1.0f;
    for (int32_t l = 0; l < listCount; ++l) {
        const NearestCandidates& c = lists[l];
        for (int32_t i = 0; i < c.count; ++i) {
            const float* p = c.xyz + 3 * i;
            const float dx = p[0] - camera[0], dy = p[1] - camera[1], dz = p[2] - camera[2];
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            // With <= a later equal distance wins: two helicopters both 5 units away give index 1,
            // not 0.
            if (d <= bestDistance || bestDistance == -1.0f) {
                bestDistance = d;
                best = {c.kind, i};
            }
        }
    }
    return best;
}

namespace {

// A record without an object or body still adds the translation of VEK_SetMatrixZero's matrix, so
// later records keep their pool index.
void AppendBody(std::vector<float>& xyz, VEK_PhysicObject* object)
{
    VEK_Matrix m;
    if (object && object->body)
        VEK_GetBodyTransform(&m, object->body);
    else
        m = VEK_SetMatrixZero();
    xyz.insert(xyz.end(), {m.m[12], m.m[13], m.m[14]});
}

}  // namespace

void FindNearestVehicle()
{
    // Every record counts, in index order, so that the index is the pool's.
    std::vector<float> helis, cars, ships;
    for (int32_t i = 0; gVehicleInstances && i < gVehicleInstanceCount; ++i)
        AppendBody(helis, gVehicleInstances[i].hullBody);
    if (gCarPositionsHook) {
        // The hook may write up to 256 triples. The list is then cut to the count it returns: a
        // return of 3 leaves 9 floats.
        cars.resize(3 * 256);
        cars.resize(3 * (size_t)gCarPositionsHook(cars.data(), 256));
    }
    for (int32_t i = 0; gShipInstances && i < gShipInstanceCount; ++i)
        AppendBody(ships, gShipInstances[i].body);
    // Each list's count is its float count divided by 3.
    const NearestCandidates lists[3] = {{NEAREST_HELI, (int32_t)helis.size() / 3, helis.data()},
                                        {NEAREST_CAR, (int32_t)cars.size() / 3, cars.data()},
                                        {NEAREST_SHIP, (int32_t)ships.size() / 3, ships.data()}};
    const float camera[3] = {gCamera.x, gCamera.y, gCamera.z};
    gNearestVehicle = ChooseNearestVehicle(camera, lists, 3);
}

void DrawNearestVehicle(float mirror, float shadow, float b4r, float refr)
{
    const int32_t index = gNearestVehicle.index;
    switch (gNearestVehicle.kind) {
    case NEAREST_HELI:
        // The pool can change between the choice and the draw, so the index is checked against the
        // current count.
        if (gVehicleInstances && index >= 0 && index < gVehicleInstanceCount) {
            // The refraction holds what lies under the water: the hull's
            // programs drop all above half a metre themselves, and the rotor
            // discs, whose program drops nothing, only laid a faint ghost of
            // themselves in the air over the sea. Clipped there, a helicopter
            // in the air leaves the rasterizer nothing to shade. (A car's or
            // a ship's people keep all of theirs, as their program does.)
            const bool clip = refr > 0.5f;
            if (clip)
                ClipToUnderWater(true);
            DrawVehicle(&gVehicleInstances[index], mirror, shadow, b4r, refr);
            if (clip)
                ClipToUnderWater(false);
        }
        break;
    case NEAREST_CAR:
        if (gDrawCarHook)
            gDrawCarHook(index, mirror, shadow, b4r, refr);
        break;
    case NEAREST_SHIP:
        // The ship hook takes mirror, shadow, refr and a fixed 0.0f; b4r is not passed to it.
        if (gDrawShipHook)
            gDrawShipHook(index, mirror, shadow, refr, 0.0f);
        break;
    default:
        break;
    }
}

void EnableSearchlightLight(int32_t i)
{
    const VehicleInstance* heli = gActiveHeli;
    if (!heli)
        return;
    // i counts from GL_LIGHT0, so i = 2 drives GL_LIGHT2.
    const GLenum light = GL_LIGHT0 + (GLenum)i;
    glEnable(light);
    // Attenuation is 1 / (0.04 d + 0.01 d²), with no constant term: at 10 units that is 1 / 1.4,
    // about 0.71 of full strength.
    glLightf(light, GL_CONSTANT_ATTENUATION, 0.0f);
    glLightf(light, GL_LINEAR_ATTENUATION, 0.04f);
    glLightf(light, GL_QUADRATIC_ATTENUATION, 0.01f);
    glLightf(light, GL_SPOT_CUTOFF, heli->searchlightBeam);
    glLightf(light, GL_SPOT_EXPONENT, 0.0f);
    const float* m = heli->searchlightMatrix.m;
    // The third column of the searchlight matrix, its z axis, is the spot direction.
    const float direction[3] = {m[8], m[9], m[10]};
    glLightfv(light, GL_SPOT_DIRECTION, direction);
    float position[4];
    // SearchlightPosition fills the four values passed to GL_POSITION.
    SearchlightPosition(heli, position);
    glLightfv(light, GL_POSITION, position);
    const float ambient[4] = {0.75f, 0.75f, 0.75f, 1.0f}, diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f},
                specular[4] = {0.95f, 0.95f, 0.95f, 1.0f};
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_SPECULAR, specular);
}

// Turns off the same GL_LIGHT0 + i light that EnableSearchlightLight set up.
void DisableGlLight(int32_t i)
{
    glDisable(GL_LIGHT0 + (GLenum)i);
}
