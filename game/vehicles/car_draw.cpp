/*
 * Draws the live cars in several passes: the full colour pass, light-ray geometry, deferred
 * normals and lamp glows. Each pass takes the chassis transform from the car's physics body, culls
 * every model with DrawOpVisible and picks its level of detail with CarLodAt. A door pass runs
 * only when the chassis is visible. It first rebuilds gCarDoorDrawList through CollectDoors and
 * then draws from it, so the list only ever holds the current car's doors. Tinting goes through
 * gModelTintColor and gModelTintEnabled, which ApplyColour and the door loop set and DrawCar
 * clears.
 */
#include "car_draw.h"

#include <algorithm>
#include <cmath>

#include "asset_lists.h"
#include "camera_state.h"
#include "draw_ops.h"
#include "flares.h"
#include "game_hooks.h"
#include "light_points.h"
#include "model_lists.h"
#include "nearest_vehicle.h"
#include "player_state.h"
#include "vek_physics_body.h"
#include "vek_vehicle.h"
#include "world_programs.h"

// CollectDoors rebuilds this list per car and per pass. Its entries index that car's doors array.
DoorDrawList gCarDoorDrawList;

namespace {

// The pass flags given to DrawCar; a value under 0.5 counts as off.
struct PassValues {
    float mirror, shadow, b4r, refr;
};

// The chassis transform and model; false without a vehicle or body.
bool Chassis(CarInstance* car, VEK_Matrix* t, VEK_Ms3d_model** model)
{
    // CarBody gives null without a vehicle, so the chassis model is read only once a body exists.
    btRigidBody* body = CarBody(car);
    if (!body)
        return false;
    VEK_GetBodyTransform(t, body);
    *model = car->vehicle->chassisModel;
    return true;
}

// A model without levels of detail is drawn whole.
bool HasLods(const VEK_Ms3d_model* model)
{
    return VEK_GetModelLodCount(model) > 0;
}

// Model at its level of detail (when it has levels), full or geometry only.
void DrawAtLod(VEK_Ms3d_model* model, int32_t lod, bool geometry)
{
    if (HasLods(model))
        DrawOpModel(geometry ? DRAW_OP_LOD_GEOMETRY : DRAW_OP_LOD, model, lod);
    else
        DrawOpModel(geometry ? DRAW_OP_GEOMETRY : DRAW_OP_MODEL, model);
}

// The tint of a car with a colour: gModelTintColor and gModelTintEnabled.
bool ApplyColour(const CarInstance* car)
{
    // A colourIndex of -1, as set at creation, or any value out of range, leaves the tint globals
    // untouched.
    if (car->colourIndex < 0 || car->colourIndex >= LIST_COLOR_COUNT)
        return false;
    for (int i = 0; i < 3; ++i)
        gModelTintColor[i] = gListColors[car->colourIndex][i];
    gModelTintEnabled = 1;
    return true;
}

// The visible doors into gCarDoorDrawList, nearest first.
void CollectDoors(CarInstance* car, const VEK_Matrix& chassis)
{
    // Zero-initialised, so a door without a loose body keeps loose at 0.
    HeliDoorView views[VEHICLE_DOOR_CAPACITY] = {};
    // A negative doorCount gives no doors; a count above the capacity is cut to the capacity.
    const int32_t count = std::clamp(car->doorCount, 0, (int32_t)VEHICLE_DOOR_CAPACITY);
    for (int32_t d = 0; d < count; ++d) {
        VehicleDoor& door = car->doors[d];
        views[d].model = &door.doorModel;
        // Only a torn-off door that has a physics body is marked loose and given that body's
        // transform.
        if (door.looseBody && door.looseBody->body) {
            views[d].loose = 1;
            VEK_GetBodyTransform(&views[d].bodyMatrix, door.looseBody->body);
        }
    }
    const float camera[3] = {gCamera.x, gCamera.y, gCamera.z};
    CollectDoorDrawList(views, count, chassis, camera, DrawOpVisible, &gCarDoorDrawList);
}

// PEOPLE_FULL binds the man program around all people and draws their full models. PEOPLE_NORMALS
// binds the normal program per person and draws geometry only.
enum PeoplePass { PEOPLE_FULL, PEOPLE_NORMALS };

// The driver (the player) and the seated passengers in the chassis frame
// (already multiplied).
void DrawPeople(CarInstance* car, PeoplePass pass, const PassValues& v, float height)
{
    // height comes from the callers as the chassis's world y, t.m[13].
    if (pass == PEOPLE_FULL)
        DrawOpManProgram(v.mirror, height, 0.0f, v.refr);
    auto person = [&](VEK_Ms3d_model* model) {
        if (!model)
            return;
        if (pass == PEOPLE_NORMALS) {
            DrawOpNormalProgram();
            DrawOpTexture(1, FirstMaterialTexture(model, 1));
            DrawOpTexture(0, FirstMaterialTexture(model, 0));
            DrawOpModel(DRAW_OP_GEOMETRY, model);
            DrawOpNoProgram();
        } else {
            DrawOpTexture(1, FirstMaterialTexture(model, 1));
            DrawOpModel(DRAW_OP_MODEL, model);
        }
    };
    // The player model shows only while not ragdolled, not on foot and not in player mode 2.
    if (!gPlayerRagdoll && !gPlayerOnFoot && gPlayerMode != 2)
        person(&gPlayerModel);
    // Seats are scanned up to passengerCount. Seats with no actor (-1), or a missing actor-model
    // hook, draw no one.
    for (int32_t s = 0; s < car->passengerCount && s < PASSENGER_SEAT_CAPACITY; ++s)
        if (car->seats[s].actor >= 0 && gActorModelHook)
            person(gActorModelHook(car->seats[s].actor));
    // Makes texture unit 0 active again after units 1 and 0 were bound.
    DrawOpActiveUnit(0);
    if (pass == PEOPLE_FULL)
        DrawOpNoProgram();
}

// Each wheel with a model that is visible at its transform.
template <typename F>
void ForEachVisibleWheel(CarInstance* car, F f)
{
    VEK_WheeledVehicleInstance* v = car->vehicle;
    // A car without a vehicle has no wheels to visit.
    for (int32_t w = 0; v && w < v->wheelCount; ++w) {
        VEK_Matrix at;
        VEK_Ms3d_model* model = nullptr;
        VEK_GetWheelTransform(&at, v, w, &model);
        // A wheel for which the engine gives no model is skipped, and so is one outside the view.
        if (model && DrawOpVisible(model, at))
            f(model, at);
    }
}

void EachCar(void (*f)(CarInstance*))
{
    // Visits only live instances, and nothing while the array is unallocated.
    for (int32_t i = 0; gCarInstances && i < gCarInstanceCount; ++i)
        f(&gCarInstances[i]);
}

// Wraps the draw in push, multiply and pop, so the caller's matrix is unchanged afterwards.
void DrawAt(VEK_Ms3d_model* model, const VEK_Matrix& at, DrawOpKind kind, int32_t value = 0)
{
    DrawOpPush();
    DrawOpMultiply(at);
    DrawOpModel(kind, model, value);
    DrawOpPop();
}

}  // namespace

int32_t CarLodAt(const VEK_Matrix& matrix)
{
    return LodLevelAt(matrix);
}

void DrawCars(float mirror, float shadowPower, float b4r, float refr)
{
    for (int32_t i = 0; gCarInstances && i < gCarInstanceCount; ++i) {
        // The car recorded as nearest is skipped by this loop.
        if (gNearestVehicle.kind == NEAREST_CAR && gNearestVehicle.index == i)
            continue;
        DrawCar(&gCarInstances[i], mirror, shadowPower, b4r, refr);
    }
}

void DrawCar(CarInstance* car, float mirror, float shadowPower, float b4r, float refr)
{
    VEK_Matrix t;
    VEK_Ms3d_model* chassis = nullptr;
    if (!car || !Chassis(car, &t, &chassis))
        return;
    const PassValues v = {mirror, shadowPower, b4r, refr};
    // Only the chassis and the doors depend on this flag; the glass and the visible wheels are
    // drawn even when the chassis is culled.
    const uint8_t visible = chassis && DrawOpVisible(chassis, t) ? 1 : 0;
    if (visible) {
        const int32_t lod = CarLodAt(t);
        DrawOpPush();
        DrawOpMultiply(t);
        // Occupants are drawn only in the plain pass, with every flag under 0.5, and only with a
        // driver at level 0.
        if (mirror < 0.5f && shadowPower < 0.5f && b4r < 0.5f && refr < 0.5f && car->driver >= 0 && lod == 0)
            DrawPeople(car, PEOPLE_FULL, v, t.m[13]);
        // Without a colour the tint stays off, because it is cleared at the end of every DrawCar.
        ApplyColour(car);
        DrawOpCarProgram(t, mirror, shadowPower, b4r, refr);
        DrawOpTexture(2, StartTextureByPath("gfx/env2.dds"));
        DrawOpTexture(1, FirstMaterialTexture(chassis, 1));
        DrawOpTexture(0, FirstMaterialTexture(chassis, 0));
        // Without levels of detail, groups 1 onward draw first, then group 0 with "modyf" set to
        // 1. With levels, the chosen level draws in one call.
        if (!HasLods(chassis)) {
            for (int32_t g = 1; g < (int32_t)chassis->groupCount; ++g)
                DrawOpModel(DRAW_OP_GROUP, chassis, g);
            DrawOpCarUniform("modyf", 1.0f);
            DrawOpModel(DRAW_OP_GROUP, chassis, 0);
        } else {
            DrawOpModel(DRAW_OP_LOD, chassis, lod);
        }
        DrawOpNoProgram();
        DrawOpPop();
    }
    DrawCarDoors(car, t, visible, mirror, shadowPower, b4r, refr);
    // Clears the tint, so the glass, wheels and the next car draw untinted.
    gModelTintEnabled = 0;

    // Sets "add_rgb" to 0 in the car program and unbinds it; the glass then draws with no program
    // bound.
    DrawOpCarProgram(t, mirror, shadowPower, b4r, refr);
    DrawOpCarUniform("add_rgb", 0.0f);
    DrawOpNoProgram();
    DrawAt(&car->glassModel, t, DRAW_OP_MODEL);

    // Each visible wheel binds the program at its own transform and draws at its own level of
    // detail.
    ForEachVisibleWheel(car, [&](VEK_Ms3d_model* model, const VEK_Matrix& at) {
        DrawOpCarProgram(at, mirror, shadowPower, b4r, refr);
        DrawAt(model, at, HasLods(model) ? DRAW_OP_LOD : DRAW_OP_MODEL, CarLodAt(at));
        DrawOpNoProgram();
    });
}

void DrawCarDoors(CarInstance* car, VEK_Matrix chassis, uint8_t visible, float mirror, float shadowPower, float b4r,
                  float refr)
{
    if (!visible)
        return;
    CollectDoors(car, chassis);
    // Uses the same range test as ApplyColour.
    const bool coloured = car->colourIndex >= 0 && car->colourIndex < LIST_COLOR_COUNT;
    for (int32_t i = 0; i < gCarDoorDrawList.count; ++i) {
        const DoorDrawEntry& e = gCarDoorDrawList.entries[i];
        VEK_Ms3d_model* model = &car->doors[e.door].doorModel;
        DrawOpCarProgram(e.matrix, mirror, shadowPower, b4r, refr);
        DrawOpPush();
        DrawOpMultiply(e.matrix);
        // Only group 0 of a coloured car gets add_rgb 1 and the tint. The flag ends at the last
        // group's value until DrawCar clears it.
        for (int32_t g = 0; g < (int32_t)model->groupCount; ++g) {
            const bool tinted = g == 0 && coloured;
            DrawOpCarUniform("add_rgb", tinted ? 1.0f : 0.0f);
            gModelTintEnabled = tinted ? 1 : 0;
            DrawOpModel(DRAW_OP_GROUPS, model, g);
        }
        DrawOpPop();
    }
}

// The light-ray pass: geometry only, with no materials or programs.
void DrawCarsRaysPass()
{
    EachCar(DrawCarGeometry);
}

void DrawCarGeometry(CarInstance* car)
{
    VEK_Matrix t;
    VEK_Ms3d_model* chassis = nullptr;
    if (!car || !Chassis(car, &t, &chassis))
        return;
    const uint8_t visible = chassis && DrawOpVisible(chassis, t) ? 1 : 0;
    if (visible) {
        DrawOpPush();
        DrawOpMultiply(t);
        // Here the glass draws only when the chassis is visible, unlike in DrawCar.
        DrawOpModel(DRAW_OP_GEOMETRY, &car->glassModel);
        DrawAtLod(chassis, CarLodAt(t), true);
        DrawOpPop();
    }
    DrawCarDoorsGeometry(car, t, visible);
    ForEachVisibleWheel(car, [&](VEK_Ms3d_model* model, const VEK_Matrix& at) {
        DrawOpPush();
        DrawOpMultiply(at);
        DrawAtLod(model, CarLodAt(at), true);
        DrawOpPop();
    });
}

void DrawCarDoorsGeometry(CarInstance* car, VEK_Matrix chassis, uint8_t visible)
{
    if (!visible)
        return;
    CollectDoors(car, chassis);
    for (int32_t i = 0; i < gCarDoorDrawList.count; ++i) {
        const DoorDrawEntry& e = gCarDoorDrawList.entries[i];
        DrawAt(&car->doors[e.door].doorModel, e.matrix, DRAW_OP_GEOMETRY);
    }
}

void DrawCarsNormals()
{
    EachCar(DrawCarNormals);
}

namespace {

// One model into the normal target: its textures, geometry only, program 0.
void NormalsAt(VEK_Ms3d_model* model, const VEK_Matrix& at, int32_t lod, bool textured)
{
    // The normal program is bound and unbound around each model. An untextured model, such as the
    // glass, binds no textures of its own.
    DrawOpNormalProgram();
    if (textured) {
        DrawOpTexture(1, FirstMaterialTexture(model, 1));
        DrawOpTexture(0, FirstMaterialTexture(model, 0));
    }
    DrawOpPush();
    DrawOpMultiply(at);
    DrawAtLod(model, lod, true);
    DrawOpPop();
    DrawOpNoProgram();
}

}  // namespace

void DrawCarNormals(CarInstance* car)
{
    VEK_Matrix t;
    VEK_Ms3d_model* chassis = nullptr;
    if (!car || !Chassis(car, &t, &chassis))
        return;
    const uint8_t visible = chassis && DrawOpVisible(chassis, t) ? 1 : 0;
    if (visible) {
        const int32_t lod = CarLodAt(t);
        if (car->driver >= 0 && lod == 0) {
            DrawOpPush();
            DrawOpMultiply(t);
            // The pass values stay zero because the normals branch of DrawPeople never reads them.
            DrawPeople(car, PEOPLE_NORMALS, PassValues{}, t.m[13]);
            DrawOpPop();
        }
        NormalsAt(chassis, t, lod, true);
    }
    DrawCarDoorsNormals(car, t, visible);
    // The glass normals draw at level 0 and regardless of whether the chassis is visible.
    NormalsAt(&car->glassModel, t, 0, false);
    ForEachVisibleWheel(car, [&](VEK_Ms3d_model* model, const VEK_Matrix& at) {
        NormalsAt(model, at, CarLodAt(at), true);
    });
}

void DrawCarDoorsNormals(CarInstance* car, VEK_Matrix chassis, uint8_t visible)
{
    if (!visible)
        return;
    CollectDoors(car, chassis);
    for (int32_t i = 0; i < gCarDoorDrawList.count; ++i) {
        const DoorDrawEntry& e = gCarDoorDrawList.entries[i];
        // Doors are always drawn at level 0 in this pass.
        NormalsAt(&car->doors[e.door].doorModel, e.matrix, 0, true);
    }
}

void ProjectCarsToScreen()
{
    EachCar(ProjectCarLights);
}

void ProjectCarLights(CarInstance* car)
{
    VEK_Matrix t;
    VEK_Ms3d_model* chassis = nullptr;
    // Lamps glow only when lightLevel is above zero, the engine runs, the car is not wrecked and
    // the chassis is in view. A NaN lightLevel also fails the !(x > 0) test.
    if (!car || !(car->lightLevel > 0.0f) || !car->engineOn || car->wrecked || !Chassis(car, &t, &chassis) ||
        !chassis || !DrawOpVisible(chassis, t))
        return;
    for (int32_t k = 0; k < CAR_LIGHT_KINDS; ++k) {
        const CarLight& light = car->lights[k];
        if (!light.on)
            continue;
        // The back lamps scale by brakeLight, which is 1 at creation. Alpha multiplies intensity,
        // light level and the colour's alpha: 1 × 0.5 × 1 gives 0.5.
        const float dim = k == CAR_LIGHT_BACK ? car->brakeLight : 1.0f;
        const float r = light.colour[0] * dim, g = light.colour[1] * dim, b = light.colour[2] * dim;
        const float a = light.intensity * car->lightLevel * light.colour[3];
        for (const CarLightPoint& point : light.points) {
            VEK_Vec4 p;
            // Skips points switched off by dents, points without a joint and points whose joint
            // has no rest position.
            if (!point.on || point.joint < 0 || !VEK_GetJointRestPositionWorld(chassis, point.joint, t, &p))
                continue;
            const float world[3] = {p.x, p.y, p.z};
            AddLightGlows(world, point.size, point.size, r, g, b, a);
        }
    }
}

// Draws the definition's models with no culling, level of detail or program. A definition without
// a vehicle still draws its doors and glass.
void DrawCarDefAt(CarDef* def, VEK_Matrix matrix)
{
    if (!def)
        return;
    DrawOpPush();
    DrawOpMultiply(matrix);
    if (def->vehicle)
        DrawOpModel(DRAW_OP_MODEL, def->vehicle->chassisModel);
    for (int32_t d = 0; d < def->doorCount && d < VEHICLE_DOOR_CAPACITY; ++d)
        DrawOpModel(DRAW_OP_MODEL, &def->doors[d].doorModel);
    DrawOpModel(DRAW_OP_MODEL, &def->glassModel);
    DrawOpPop();
}

// Writes at most capacity x,y,z triples. A car without a body still uses a slot, filled with the
// translation of the zero matrix, so triple n belongs to instance n.
int32_t CarBodyPositions(float* xyz, int32_t capacity)
{
    int32_t n = 0;
    for (int32_t i = 0; gCarInstances && i < gCarInstanceCount && n < capacity; ++i) {
        VEK_Matrix m = VEK_SetMatrixZero();
        if (btRigidBody* body = CarBody(&gCarInstances[i]))
            VEK_GetBodyTransform(&m, body);
        xyz[3 * n] = m.m[12];
        xyz[3 * n + 1] = m.m[13];
        xyz[3 * n + 2] = m.m[14];
        ++n;
    }
    return n;
}
