// The ship pool and the ship update: creation from a definition, release,
// removal, the mission reset, and per frame getting aboard and ashore, the
// engine, the steering, the wake and the float on the water or the ground.
#include "ship_instance.h"

#include "active_vehicle.h"
#include "day_lighting.h"
#include "editor_mode.h"
#include "fire_effects.h"
#include "game_clock.h"
#include "input_manager.h"
#include "player_state.h"
#include "render_state.h"
#include "screen_fade.h"
#include "settings.h"
#include "sound_list.h"
#include "terrain_grid.h"
#include "vehicle_physics.h"
#include "vek_flight_model.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_physics_utils.h"
#include "vek_utils.h"
#include "water_decals.h"
#include "water_surface.h"

#include <algorithm>
#include <cmath>

// One array of gShipInstanceCapacity records, of which the first gShipInstanceCount are live;
// RemoveShip keeps them packed.
ShipInstance* gShipInstances = nullptr;
int32_t gShipInstanceCount = 0;
int32_t gShipInstanceCapacity = SHIP_INSTANCE_CAPACITY;
// The engine and enter latches are shared by every ship, so a single press acts on only one ship
// per hold.
uint8_t gShipLatchEngine = 0;
uint8_t gShipLatchEnter = 0;
// All ships share these two sound slots, so starting or stopping one ship's engine affects what
// every ship plays.
VEK_Sound& gShipEngineStartSound = gSoundEffects[32];
VEK_Sound& gShipEngineSound = gSoundEffects[33];

namespace {

const int kGameObjectFlag = 0x400;
const int kEnterKey = 13;
enum { ACTION_ENGINE = 9, ACTION_USE = 11, ACTION_AHEAD = 23, ACTION_ASTERN = 24, ACTION_PORT = 25, ACTION_STARBOARD = 26 };
// Fade actions for going aboard and going ashore; FadeIsForShip matches only these two.
const int32_t kFadeAboard = 16;
const int32_t kFadeAshore = 17;

btRigidBody* BodyOfShip(const ShipInstance* ship) { return ship->body ? ship->body->body : nullptr; }

// Without an input manager every action reads 0.
float ShipAction(int32_t action) { return gInputManager ? VEK_GetActionValue(gInputManager, action) : 0.0f; }

// Only values above 0 count as pressed.
float Pressed(int32_t action) { return std::max(ShipAction(action), 0.0f); }

void StopEngineSounds()
{
    VEK_StopSound(&gShipEngineStartSound);
    VEK_StopSound(&gShipEngineSound);
}

// Empties a record that handed its contents to another: models forgotten
// without release, body and flight model cleared, counts 0.
void ForgetShipContents(ShipInstance* ship)
{
    VEK_InitModel(&ship->hullModel);
    for (VehicleDoor& door : ship->doors) {
        VEK_InitModel(&door.doorModel);
        VEK_InitModel(&door.boardingAnimation);
        door.looseBody = nullptr;
        door.childLink = nullptr;
    }
    for (PassengerSeat& seat : ship->seats) {
        VEK_InitModel(&seat.seatAnimation);
        seat.actor = -1;
    }
    ship->body = nullptr;
    ship->flightModel = nullptr;
    ship->flightParams = nullptr;
    ship->defValues = nullptr;
    ship->doorCount = 0;
    ship->seatCount = 0;
    ship->passengerCount = 0;
}

bool FadeIsForShip() { return gScreenFade.action == kFadeAboard || gScreenFade.action == kFadeAshore; }

// gFadeTargetIndex records which ship the fade acts on; RemoveShip updates it when ships move or
// go away.
void StartShipFade(ShipInstance* ship, int32_t action)
{
    StartScreenFade(action);
    gFadeTargetIndex = ship->index;
}

// The enter key or the use action, latched per press across every ship.
void StepAboardAndAshore(ShipInstance* ship)
{
    // Nothing happens in the editor, while a crash state is 2 or above, or while a boarding,
    // leaving or vehicle-change fade is pending.
    if (gEditorMode || gCrashState >= 2 || !IsPartCodeActive())
        return;
    const bool enter = VEK_IsKeyDown(kEnterKey) != 0;
    const float use = ShipAction(ACTION_USE);
    // The first press sets the latch; nothing more happens until enter is up and use reads exactly
    // 0.
    if ((enter || use > 0.0f) && !gShipLatchEnter) {
        if (gPlayerOnFoot && gPlayerBody) {
            btRigidBody* body = BodyOfShip(ship);
            // Doors are tried in order and the first one whose joint is within doorReach of the
            // player wins; without a body no door is tried.
            for (int32_t d = 0; d < ship->doorCount && d < SHIP_DOOR_CAPACITY && body; ++d) {
                VEK_Vec4 joint;
                if (ship->doorJoints[d] < 0 || !VEK_GetBodyJointPosition(body, ship->doorJoints[d], &joint) ||
                    !PlayerWithinReach(joint, ship->doorReach))
                    continue;
                gShipLatchEnter = 1;
                StartShipFade(ship, kFadeAboard);
                gDoorUseDoor = d;
                // The player model takes the door's boarding animation and shows its frame 1 at
                // once, before the fade begins.
                VEK_CopyAnimationFrom(&gPlayerModel, &ship->doors[d].boardingAnimation, 1, -1.0f, -1.0f, -1.0f);
                VEK_SetAnimationFrame(&gPlayerModel, 1.0f);
                VEK_UpdateSkinnedVertices(&gPlayerModel);
                break;
            }
        } else if (!gPlayerOnFoot && ship->driver >= 0) {
            gShipLatchEnter = 1;
            StartShipFade(ship, kFadeAshore);
            ship->engineOn = 0;
            StopEngineSounds();
            ship->engineVolume = 0.0f;
        }
    }
    if (!enter && use == 0.0f)
        gShipLatchEnter = 0;
}

// Only a ship with a driver reacts; each new press turns the engine on or off.
void StepEngineKey(ShipInstance* ship, const float at[3])
{
    if (ship->driver < 0)
        return;
    const float engine = ShipAction(ACTION_ENGINE);
    if (engine > 0.0f && !gShipLatchEngine) {
        gShipLatchEngine = 1;
        ship->engineOn = ship->engineOn ? 0 : 1;
        if (ship->engineOn) {
            VEK_PlaySoundAtPosition(&gShipEngineStartSound, at);
            VEK_PlaySoundAtPosition(&gShipEngineSound, at);
            // The loop starts silent and StepEngineSound raises it afterwards.
            VEK_SetSoundVolume(&gShipEngineSound, 0.0f);
        } else {
            StopEngineSounds();
        }
        ship->engineVolume = 0.0f;
    }
    if (engine == 0.0f)
        gShipLatchEngine = 0;
}

void StepEngineSound(ShipInstance* ship, const float at[3])
{
    VEK_SetSoundPosition(&gShipEngineStartSound, at);
    VEK_SetSoundPosition(&gShipEngineSound, at);
    // The volume rises by 0.01 × gFrameFactor per frame: at a factor of 1, full volume takes 100
    // frames.
    if (ship->engineVolume < 1.0f) {
        ship->engineVolume = std::min(ship->engineVolume + 0.01f * gFrameFactor, 1.0f);
        VEK_SetSoundVolume(&gShipEngineSound, ship->engineVolume * gSoundVolume);
    }
    // Pitch follows |speed| from 0 to 100: a speed of 50 gives 0.75 + 0.5 × 1.25 = 1.375, and 100
    // or more gives 2.0.
    VEK_SetSoundPitch(&gShipEngineSound, LerpClamped(0.75f, 2.0f, InverseLerpClamped(0.0f, 100.0f, std::fabs(ship->speed))));
}

bool InsideTerrain(float x, float z)
{
    // The grid's size is its cell count times the cell size; points inside 1 unit of the low edges
    // count as outside.
    const float extentX = gTerrain.columns * gTerrain.cellSizeX;
    const float extentZ = gTerrain.rows * gTerrain.cellSizeZ;
    return x > 1.0f && x < extentX && z > 1.0f && z < extentZ;
}

}  // namespace

// The water height, raised to the ground inside the grid, and never below -0.1: water 0 over
// ground 2 gives 2, and water -1 outside the grid gives -0.1.
float ShipFloatHeight(float x, float z)
{
    float h = GetWaterHeight(x, z);
    if (InsideTerrain(x, z))
        h = std::max(GetTerrainHeight(x, z), h);
    return std::max(h, -0.1f);
}

void AllocShipInstances(int32_t n)
{
    // A count of 0 or less keeps the current pool; any other count releases every ship first.
    if (n <= 0)
        return;
    FreeShipInstances();
    gShipInstances = new ShipInstance[n];
    gShipInstanceCapacity = n;
}

void CreateShip(ShipDef* def, VEK_Matrix m)
{
    // A missing definition, a missing pool or a full pool creates nothing.
    if (!def || !gShipInstances || gShipInstanceCount >= gShipInstanceCapacity)
        return;
    ShipInstance* ship = &gShipInstances[gShipInstanceCount];
    // camDistance and capacity sit side by side in ShipDef, so the ship reads both through this
    // one pointer.
    ship->defValues = &def->camDistance;
    ship->flightParams = def->flightParams;
    ship->lastWakeTime = VEK_GetTimeMs();
    ship->engineVolume = 0.0f;
    ship->engineOn = 0;
    ship->mass = def->mass;
    ship->shapeType = def->shapeType;
    ship->index = gShipInstanceCount;
    ship->defIndex = def->index;
    ship->doorCount = std::min<int32_t>(def->doorCount, SHIP_DOOR_CAPACITY);
    ship->doorReach = def->doorReach;
    ship->driver = -1;
    ship->speed = ship->previousSpeed = 0.0f;
    ship->passengerCount = 0;
    // The ship gets its own copy of the hull; the physic object and its joints are built from this
    // copy.
    VEK_CloneModel(&ship->hullModel, &def->hullModel);
    ship->holdHeight = m[13];
    for (int32_t d = 0; d < ship->doorCount; ++d) {
        ship->doorJoints[d] = def->doorJoints[d];
        VehicleDoor& door = ship->doors[d];
        door.request = 0;
        door.openAmount = 0.0f;
        door.looseBody = nullptr;
        // Only a boarding animation with joints is copied; door models are not copied from the
        // definition.
        if (VEK_GetJointCount(&def->doors[d].boardingAnimation) > 0)
            VEK_CloneModel(&door.boardingAnimation, &def->doors[d].boardingAnimation);
    }
    ship->seatCount = std::min<int32_t>(def->seatCount, PASSENGER_SEAT_CAPACITY);
    for (int32_t i = 0; i < ship->seatCount; ++i) {
        ship->seats[i].actor = -1;
        VEK_CloneModel(&ship->seats[i].seatAnimation, &def->seats[i].seatAnimation);
    }

    ship->body = nullptr;
    ship->flightModel = nullptr;
    // Without a physics world the ship has no body and UpdateShip treats it as fixed.
    if (VEK_PHYSICS_WORLD) {
        ship->body = VEK_CreatePhysicObject(VEK_PHYSICS_WORLD, &ship->hullModel, ship->mass, ship->shapeType, m);
        if (!ship->body->body) {
            // No body: the ship keeps its models, every operation passes it by.
            delete ship->body;
            ship->body = nullptr;
        }
    }
    if (btRigidBody* body = BodyOfShip(ship)) {
        body->setCollisionFlags(body->getCollisionFlags() | kGameObjectFlag);
        // Gravity is off: height comes from the float step in UpdateShip and the flight model's Y
        // hold.
        VEK_SetBodyGravity(body, btVector3(0, 0, 0));
        // Mass 0 gives a fixed body without a flight model, so UpdateShip passes the ship by.
        if (ship->mass != 0.0f) {
            body->setFriction(2.0f);
            VEK_FlightModel* fm = new VEK_FlightModel;
            VEK_InitFlightModel(fm, body, ship->flightParams);
            VEK_SetFlightForwardLift(fm, 0);
            VEK_SetFlightAttitudeTargets(fm, def->attitudeTargets[0], def->attitudeTargets[1],
                                         def->attitudeTargets[2], def->attitudeTargets[3]);
            // Pitch and roll are held at the definition's attitude targets while heading stays
            // free; position is held only on Y, within 1 unit of the spawn height.
            VEK_SetFlightAttitudeHold(fm, 1);
            VEK_SetFlightHoldPitch(fm, 1);
            VEK_SetFlightHoldRoll(fm, 1);
            VEK_SetFlightHoldHeading(fm, 0);
            VEK_SetFlightUserFlag0(fm, 1);
            VEK_SetFlightBankLimit(fm, 1);
            VEK_SetFlightLimitPair0(fm, -5.0f, 5.0f);
            VEK_SetFlightBankLimits(fm, -45.0f, 45.0f);
            VEK_SetFlightPositionHold(fm, 1);
            VEK_SetFlightHoldAxisX(fm, 0);
            VEK_SetFlightHoldAxisY(fm, 1);
            VEK_SetFlightHoldAxisZ(fm, 0);
            VEK_SetFlightHoldTargetY(fm, m[13]);
            VEK_SetFlightHoldRangeY(fm, 1.0f);
            ship->flightModel = fm;
        }
    }
    // ResetShipsForMission puts the body back at this matrix.
    ship->spawnMatrix = m;
    ++gShipInstanceCount;
}

// Releases what the record owns but leaves the counts, the driver and the pool untouched.
void ReleaseShip(ShipInstance* ship)
{
    if (!ship)
        return;
    VEK_ReleaseModel(&ship->hullModel, 0);
    for (VehicleDoor& door : ship->doors) {
        VEK_ReleaseModel(&door.doorModel, 0);
        VEK_ReleaseModel(&door.boardingAnimation, 0);
    }
    for (PassengerSeat& seat : ship->seats) {
        seat.actor = -1;
        VEK_ReleaseModel(&seat.seatAnimation, 0);
    }
    DestroyVehicleBody(&ship->body);
    DestroyFlightModel(&ship->flightModel);
}

// Removes by moving the last record into the freed slot, and returns 1 on success or 0 for a bad
// index. With 4 ships, removing 1 moves record 3 into slot 1 and leaves 3 ships.
uint8_t RemoveShip(int32_t index)
{
    if (!gShipInstances || gShipInstanceCount < 1 || index < 0 || index >= gShipInstanceCount)
        return 0;
    ShipInstance* ship = &gShipInstances[index];
    ReleaseShip(ship);
    // Whatever named the removed ship must not keep naming its slot.
    if (gControlledShip == index)
        gControlledShip = -1;
    if (gActiveShip == ship)
        gActiveShip = nullptr;
    if (FadeIsForShip() && gFadeTargetIndex == index)
        gFadeTargetIndex = -1;

    const int32_t last = gShipInstanceCount - 1;
    if (index != last) {
        ShipInstance* moved = &gShipInstances[last];
        *ship = *moved;  // models as plain values: the slot takes over what they point to
        ship->index = index;
        // The body's record names the model its shape and joints come from.
        if (btRigidBody* body = BodyOfShip(ship))
            if (auto* record = static_cast<VEK_BodyUserRecord*>(body->getUserPointer()))
                record->model = &ship->hullModel;
        // The moved record's pointers now belong to the slot it was copied into; forgetting them
        // keeps that slot's contents from being released twice.
        ForgetShipContents(moved);
        if (gControlledShip == last)
            gControlledShip = index;
        if (gActiveShip == moved)
            gActiveShip = ship;
        if (FadeIsForShip() && gFadeTargetIndex == last)
            gFadeTargetIndex = index;
    }
    --gShipInstanceCount;
    return 1;
}

void ReleaseShips()
{
    for (int32_t i = 0; gShipInstances && i < gShipInstanceCount; ++i) {
        ReleaseShip(&gShipInstances[i]);
        // Cleared after release, so the records can be reused by CreateShip.
        ForgetShipContents(&gShipInstances[i]);
    }
    gShipInstanceCount = 0;
    gActiveShip = nullptr;
    gControlledShip = -1;
}

void FreeShipInstances()
{
    if (!gShipInstances)
        return;
    ReleaseShips();
    delete[] gShipInstances;
    gShipInstances = nullptr;
    gShipInstanceCount = 0;
}

void ResetShipsForMission()
{
    // Only ships with a body are moved back and stopped; every ship loses its passengers and
    // engine volume.
    for (int32_t i = 0; gShipInstances && i < gShipInstanceCount; ++i) {
        ShipInstance* ship = &gShipInstances[i];
        if (btRigidBody* body = BodyOfShip(ship)) {
            ship->engineOn = 0;
            ship->driver = -1;
            VEK_SetBodyTransform(body, ship->spawnMatrix);
            VEK_SetBodyLinearVelocity(body, 0.0f, 0.0f, 0.0f);
            VEK_SetBodyAngularVelocity(body, 0.0f, 0.0f, 0.0f);
        }
        ship->passengerCount = 0;
        for (int32_t s = 0; s < ship->seatCount && s < PASSENGER_SEAT_CAPACITY; ++s)
            ship->seats[s].actor = -1;
        StopEngineSounds();
        ship->engineVolume = 0.0f;
    }
}

void ApplyShipControls(ShipInstance* ship)
{
    VEK_FlightModel* fm = ship->flightModel;
    // Control strength grows with speed up to 1 and stops there, so a ship at rest cannot steer or
    // trim.
    const float f = std::min(std::fabs(ship->speed), 1.0f);
    if (gCrashState < 2) {
        const float ahead = Pressed(ACTION_AHEAD), astern = Pressed(ACTION_ASTERN);
        const float port = Pressed(ACTION_PORT), starboard = Pressed(ACTION_STARBOARD);
        // Astern the rudder works the other way round.
        const float turn = ship->speed > 0.0f ? 1.0f : -1.0f;
        // Ahead pushes twice as hard as astern, and the bow dips in proportion to throttle times
        // f.
        if (ahead > 0.0f) {
            VEK_ApplyFlightForward(fm, 2.0f * ahead);
            VEK_ApplyFlightPitch(fm, -1.0f * ahead * f);
        }
        if (astern > 0.0f) {
            VEK_ApplyFlightForward(fm, -1.0f * astern);
            VEK_ApplyFlightPitch(fm, 0.1f * astern * f);
        }
        if (port > 0.0f) {
            // Astern at speed -0.5 with port held gives f = 0.5 and turn = -1, so yaw -0.5 and
            // roll +0.35.
            VEK_ApplyFlightYaw(fm, turn * 1.0f * f * port);
            VEK_ApplyFlightRoll(fm, turn * -0.7f * f * port);
        }
        if (starboard > 0.0f) {
            VEK_ApplyFlightYaw(fm, turn * -1.0f * f * starboard);
            VEK_ApplyFlightRoll(fm, turn * 0.7f * f * starboard);
        }
    }
    // At most one wake decal per 10 ms of game time, placed 1.65 units back along the hull's z
    // axis.
    if (gGameTimeMs - ship->lastWakeTime > 10u) {
        ship->lastWakeTime = gGameTimeMs;
        btRigidBody* body = BodyOfShip(ship);
        VEK_Matrix m;
        VEK_GetBodyTransform(&m, body);
        for (int i = 0; i < 3; ++i)
            m[12 + i] -= 1.65f * m[8 + i];
        AddWaterDecal(m);
    }
}

void UpdateShip(ShipInstance* ship)
{
    // previousSpeed keeps the last frame's value, saved even when the ship is passed by.
    ship->previousSpeed = ship->speed;
    btRigidBody* body = BodyOfShip(ship);
    // A fixed or bodiless ship gets no boarding, engine, control or float handling.
    if (ship->mass == 0.0f || !ship->flightModel || !body) {
        ship->speed = 0.0f;
        return;
    }
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    const float at[3] = {m[12], m[13], m[14]};

    StepAboardAndAshore(ship);
    StepEngineKey(ship, at);

    if (ship->engineOn) {
        const btVector3 v = VEK_GetBodyLinearVelocity(body);
        const btVector3 forward = VEK_GetBodyAxisZ(body);
        ship->speed = forward.dot(v);
        StepEngineSound(ship, at);
        // The ship counts as in the water when a point 1 unit below it is under the local water
        // height or under gWaterLevel.
        const bool inWater = at[1] - 1.0f < GetWaterHeight(at[0], at[2]) || at[1] - 1.0f < gWaterLevel;
        if (inWater && ship->driver >= 0)
            ApplyShipControls(ship);
    }

    // The flight model runs every frame, engine on or off, so the attitude and height holds keep
    // working.
    VEK_UpdateFlightModel(ship->flightModel);

    // Float: a fifth of the way to the water, or the ground above it, each frame.
    VEK_GetBodyTransform(&m, body);
    const float x = m[12], z = m[14];
    const float h = ShipFloatHeight(x, z);
    // Spray grows with the body's speed and stops while the game is paused.
    if (!gPaused)
        SpawnShipSpray(x, z, -0.00025f * gFrameFactor * VEK_GetBodyLinearVelocity(body).length());
    // Each frame closes 0.2 × gFrameFactor of the gap: at y 0 over a float height of 1, one frame
    // at factor 1 gives 0.2.
    const float y = m[13] + (h - m[13]) * 0.2f * gFrameFactor;
    m[13] = y;
    VEK_SetBodyTransform(body, m);
    ship->holdHeight = y;
    // The Y hold follows the float height, so the flight model does not pull the ship back to its
    // spawn height.
    VEK_SetFlightHoldTargetY(ship->flightModel, y);
}

void UpdateShips()
{
    // Ships are updated in pool order, so the first one whose door is in reach takes a shared
    // enter press.
    for (int32_t i = 0; gShipInstances && i < gShipInstanceCount; ++i)
        UpdateShip(&gShipInstances[i]);
}
