/*
 * Draws ships for each render pass through the draw-op calls. Every pass goes through ShipInView,
 * which needs a live body and a hull in view, then picks the hull or a level-of-detail model with
 * ShipLodModel. The helmsman and passengers are drawn only when the full hull is chosen. DrawShips
 * skips the ship in gNearestVehicle, which DrawNearestVehicle draws on its own. DrawHullModel
 * leaves texture unit 0 active and no program bound for whatever draws next.
 */
#include "ship_draw.h"

#include <algorithm>

#include "asset_lists.h"
#include "camera_state.h"
#include "draw_ops.h"
#include "game_hooks.h"
#include "nearest_vehicle.h"
#include "player_state.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

namespace {

// The body's transform when the ship has a body and its hull is in view.
bool ShipInView(ShipInstance* ship, VEK_Matrix* t)
{
    // Both the physic object and its rigid body must exist before the transform is read.
    if (!ship || !ship->body || !ship->body->body)
        return false;
    VEK_GetBodyTransform(t, ship->body->body);
    return DrawOpVisible(&ship->hullModel, *t);
}

enum PeopleKind { PEOPLE_SHADED, PEOPLE_NORMALS };

// The player at the helm and the seated passengers, in the ship's frame.
void DrawShipPeople(ShipInstance* ship, const VEK_Matrix& t, PeopleKind kind)
{
    // Every person binds its first material texture on unit 1; the normals pass also binds unit 0
    // and draws geometry only.
    auto person = [&](VEK_Ms3d_model* model) {
        if (!model)
            return;
        DrawOpTexture(1, FirstMaterialTexture(model, 1));
        if (kind == PEOPLE_NORMALS) {
            DrawOpTexture(0, FirstMaterialTexture(model, 0));
            DrawOpModel(DRAW_OP_GEOMETRY, model);
        } else {
            DrawOpModel(DRAW_OP_MODEL, model);
        }
    };
    DrawOpPush();
    DrawOpMultiply(t);
    // The player is drawn at the helm only while the ship has a driver, the player is not on foot
    // and gPlayerMode is not 2.
    if (ship->driver >= 0 && !gPlayerOnFoot && gPlayerMode != 2)
        person(&gPlayerModel);
    // Bounded by both counts. Empty seats (actor below 0) and a missing actor hook draw nothing.
    for (int32_t s = 0; s < ship->passengerCount && s < PASSENGER_SEAT_CAPACITY; ++s)
        if (ship->seats[s].actor >= 0 && gActorModelHook)
            person(gActorModelHook(ship->seats[s].actor));
    DrawOpPop();
}

// Each ship with a body whose hull is in view, with its transform.
template <typename F>
void EachShipInView(F f)
{
    for (int32_t i = 0; gShipInstances && i < gShipInstanceCount; ++i) {
        VEK_Matrix t;
        if (ShipInView(&gShipInstances[i], &t))
            f(&gShipInstances[i], t);
    }
}

void DrawHullModel(ShipInstance* ship, VEK_Ms3d_model* model, const VEK_Matrix& t, DrawOpKind kind)
{
    DrawOpTexture(1, FirstMaterialTexture(&ship->hullModel, 1));
    DrawOpPush();
    DrawOpMultiply(t);
    DrawOpModel(kind, model);
    DrawOpPop();
    DrawOpActiveUnit(0);
    DrawOpNoProgram();
}

}  // namespace

VEK_Ms3d_model* ShipLodModel(ShipInstance* ship, const VEK_Matrix& t)
{
    // k is the level asked for, capped at the model's level count: a request of 3 on a hull with 2
    // levels gives k = 2 and level 1. k = 0, or a hull without levels, keeps the hull.
    const int32_t n = VEK_GetModelLodCount(&ship->hullModel);
    const int32_t k = std::min(LodLevelAt(t), n);
    return k >= 1 ? VEK_GetModelLod(&ship->hullModel, k - 1) : &ship->hullModel;
}

void DrawShips(float a, float b, float c)
{
    for (int32_t i = 0; gShipInstances && i < gShipInstanceCount; ++i) {
        // The nearest ship is drawn by DrawNearestVehicle, so drawing it here would draw it twice.
        if (gNearestVehicle.kind == NEAREST_SHIP && gNearestVehicle.index == i)
            continue;
        DrawShip(&gShipInstances[i], a, b, c);
    }
    // The material is reset once, after every ship has been drawn.
    DrawOpResetMaterial();
}

void DrawShip(ShipInstance* ship, float a, float b, float c)
{
    VEK_Matrix t;
    if (!ShipInView(ship, &t))
        return;
    VEK_Ms3d_model* model = ShipLodModel(ship, t);
    // The character program gets the ship's height (t.m[13]), set before the people are drawn with
    // it.
    DrawOpManProgram(a, t.m[13], 0.0f, c);
    if (model == &ship->hullModel)
        DrawShipPeople(ship, t, PEOPLE_SHADED);
    DrawOpModelProgram(t, a, 1.0f, b, 0.0f, c);
    // Unit 2 carries the environment map for the hull's model program.
    DrawOpTexture(2, StartTextureByPath("gfx/env.dds"));
    DrawHullModel(ship, model, t, DRAW_OP_MODEL);
}

void DrawShipsNormals()
{
    EachShipInView([](ShipInstance* ship, const VEK_Matrix& t) {
        VEK_Ms3d_model* model = ShipLodModel(ship, t);
        DrawOpNormalProgram();
        if (model == &ship->hullModel)
            DrawShipPeople(ship, t, PEOPLE_NORMALS);
        DrawOpTexture(2, StartTextureByPath("gfx/env.dds"));
        DrawOpTexture(0, FirstMaterialTexture(&ship->hullModel, 0));
        DrawHullModel(ship, model, t, DRAW_OP_GEOMETRY);
    });
}

void DrawShipsRaysPass()
{
    EachShipInView([](ShipInstance* ship, const VEK_Matrix& t) {
        DrawOpPush();
        DrawOpMultiply(t);
        DrawOpModel(DRAW_OP_GEOMETRY, ShipLodModel(ship, t));
        DrawOpPop();
        DrawOpNoProgram();
    });
}

void DrawShipHullNormals()
{
    EachShipInView([](ShipInstance* ship, const VEK_Matrix& t) {
        DrawOpTexture(1, FirstMaterialTexture(&ship->hullModel, 1));
        DrawOpNormalProgram();
        DrawOpPush();
        DrawOpMultiply(t);
        DrawOpModel(DRAW_OP_GEOMETRY, ShipLodModel(ship, t));
        DrawOpPop();
        DrawOpActiveUnit(0);
        DrawOpNoProgram();
    });
}
