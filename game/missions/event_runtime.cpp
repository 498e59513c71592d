/*
 * Advances each world event one step. An event that has not fired finds the mover its required
 * value selects and tests that mover's sphere against the event sphere. The on-foot player has
 * radius 2, and the controlled helicopter, car or ship has radius a quarter of a definition value.
 * When the mover is inside, the event runs the effects its flag bits select. A fired event only
 * advances its building model's animation. Tilt events rotate a building body a step each frame
 * while something is inside and step back otherwise: frameEnd accumulates the angle in degrees,
 * frameBegin holds this frame's step, and animationLoop marks that a step must be applied to the
 * body.
 */
#include "event_runtime.h"

#include "actor_record.h"
#include "building_models.h"
#include "buildings.h"
#include "car_instance.h"
#include "day_lighting.h"
#include "game_clock.h"
#include "mission_block.h"
#include "mission_run.h"
#include "mission_world.h"
#include "object_fires.h"
#include "overlap_tests.h"
#include "player_state.h"
#include "ship_instance.h"
#include "terrain_fires.h"
#include "vehicle_instance.h"
#include "world_events.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"
#include "vek_utils.h"

#include <cmath>

namespace {

// These are bit masks, and one event may combine any of them.
enum {
    EVENT_TERRAIN_FIRE = 1,
    EVENT_OBJECT_FIRE = 2,
    EVENT_REPLACE = 4,
    EVENT_ACTOR_ACTS = 8,
    EVENT_ANIMATION = 32,
    EVENT_TILT = 64,
    EVENT_ENGINE_FAILURE = 128,
    EVENT_TIMED_FIRE = 256,
};
// The most negative accumulated tilt angle, in degrees, that TiltDown steps toward.
constexpr float kTiltLimit = -75.0f;

struct EventMover {
    VEK_Vec4 at;
    float radius;
};

bool Walker(EventMover* m)
{
    if (!gPlayerOnFoot || !ObjectPosition(gPlayerBody, &m->at))
        return false;
    m->radius = 2.0f;
    return true;
}

bool Helicopter(EventMover* m)
{
    VehicleInstance* heli = gPlayerOnFoot ? nullptr : ControlledHeliInstance();
    if (!heli || !heli->mainRotorHinge || !ObjectPosition(heli->hullBody, &m->at))
        return false;
    // The radius is a quarter of cameraDistance (20 gives 5), or 0 without a definition. A
    // helicopter with no main rotor hinge is not a mover.
    m->radius = 0.25f * (heli->defValues ? heli->defValues->cameraDistance : 0.0f);
    return true;
}

bool Car(EventMover* m)
{
    CarInstance* car = gPlayerOnFoot ? nullptr : ControlledCarInstance();
    btRigidBody* body = car ? CarBody(car) : nullptr;
    if (!body)
        return false;
    VEK_Matrix t;
    VEK_GetBodyTransform(&t, body);
    m->at = VEK_Vec4(t.m[12], t.m[13], t.m[14], 1.0f);
    // For cars and ships the radius is a quarter of defValues[0].
    m->radius = 0.25f * (car->defValues ? car->defValues[0] : 0.0f);
    return true;
}

bool Ship(EventMover* m)
{
    ShipInstance* ship = gPlayerOnFoot ? nullptr : ControlledShipInstance();
    if (!ship || !ObjectPosition(ship->body, &m->at))
        return false;
    m->radius = 0.25f * (ship->defValues ? ship->defValues[0] : 0.0f);
    return true;
}

bool FindEventMover(int32_t required, EventMover* m)
{
    switch (required) {
    case 4: return Walker(m);
    case 2: return Helicopter(m);
    case 1: return Car(m);
    case 3: return Ship(m);
    // For 0 the movers are tried in the order walker, helicopter, car, ship, and the first found
    // is used.
    case 0: return Walker(m) || Helicopter(m) || Car(m) || Ship(m);
    default: return false;
    }
}

bool Inside(const WorldEvent& e, const VEK_Vec4& at, float radius)
{
    // position holds the centre in [0..2] and the radius in [3].
    return SpheresOverlap(e.position[0], e.position[1], e.position[2], e.position[3], at.x, at.y, at.z, radius);
}

VEK_Matrix TargetMatrix(const WorldEvent& e)
{
    // An identity matrix whose translation row comes from targetPosition, including its w in
    // m[15].
    VEK_Matrix m = VEK_SetMatrixIdentity();
    for (int k = 0; k < 4; ++k)
        m.m[12 + k] = e.targetPosition[k];
    return m;
}

bool ActsOnActor(int32_t i) { return i >= 0 && i < gProgramActorCount && i < PROGRAM_ACTOR_CAPACITY; }

bool TiltsObject(int32_t i) { return IsBuildingIndex(i) && gBuildingBodies[i].body; }

void AnimateFired(WorldEvent* e)
{
    const int32_t m = e->animationModel;
    if (!(e->flags & EVENT_ANIMATION) || m < 0 || m >= BUILDING_MODEL_COUNT || !VEK_HasAnimation(&gBuildingModels[m]))
        return;
    VEK_Ms3d_model& model = gBuildingModels[m];
    VEK_UpdateAnimation(&model, e->animationSpeed);
    VEK_UpdateSkinnedVertices(&model);
    // Each LOD is set to the main model's current frame so all levels show the same pose.
    for (int32_t k = 0; model.lods && k < model.lodCount; ++k) {
        VEK_SetAnimationFrame(&model.lods[k], VEK_GetCurrentFrame(&model));
        VEK_UpdateSkinnedVertices(&model.lods[k]);
    }
}

void TiltDown(WorldEvent* e)
{
    // The step is the speed scaled by the frame factor and is negative when tilting down; for
    // example, speed 1.5 at factor 2 gives -3, so frameEnd goes 0, -3, -6 and so on until it is no
    // longer above -75.
    e->frameBegin = -e->animationSpeed * gFrameFactor;
    // One step a frame while above the limit: as a loop it would never end
    // at speed 0.
    if (e->frameEnd > kTiltLimit) {
        e->frameEnd -= std::fabs(e->frameBegin);
        // The flag tells UpdateEvent to apply frameBegin to the body this frame.
        e->animationLoop = 1;
    }
}

void TiltBack(WorldEvent* e)
{
    e->frameBegin = e->animationSpeed * gFrameFactor;
    // It steps back toward upright only while more than one step below 0, so it stops within one
    // step; for example, frameEnd -4 with step 3 becomes -1 and then stays.
    if (e->frameEnd < -std::fabs(e->frameBegin)) {
        e->frameEnd += std::fabs(e->frameBegin);
        e->animationLoop = 1;
    }
}

bool ScriptedVehicleInside(const WorldEvent& e)
{
    for (int32_t i = 0; i < gProgramActorCount && i < PROGRAM_ACTOR_CAPACITY; ++i) {
        const ProgramActor& a = gProgramActors[i];
        if (!a.active || !a.person.visible || !a.actionActive || !a.isVehicle)
            continue;
        if (Inside(e, VEK_Vec4(a.person.x, a.person.y, a.person.z, 1.0f), 2.0f))
            return true;
    }
    return false;
}

void RunEffects(WorldEvent* e)
{
    const int32_t f = e->flags;
    if (f & EVENT_TERRAIN_FIRE) {
        IgniteTerrainAt(e->targetPosition[0], e->targetPosition[2]);
        // Setting fired means later calls only animate. Tilt and timed fire never set it, so they
        // keep working each frame.
        e->fired = 1;
    }
    if (f & EVENT_OBJECT_FIRE) {
        IgniteObject(TargetMatrix(*e));
        e->fired = 1;
    }
    if ((f & EVENT_REPLACE) && IsBuildingIndex(e->replacement.objectIndex)) {
        ReplaceObject(&e->replacement);
        e->fired = 1;
    }
    if ((f & EVENT_ACTOR_ACTS) && ActsOnActor(e->targetIndex)) {
        gProgramActors[e->targetIndex].actionActive = 1;
        e->fired = 1;
    }
    const int32_t m = e->animationModel;
    // A positive frameEnd plays the range frameBegin to frameEnd; otherwise the model plays from
    // frame 1.
    if ((f & EVENT_ANIMATION) && m >= 0 && m < BUILDING_MODEL_COUNT) {
        VEK_Ms3d_model& model = gBuildingModels[m];
        if (e->frameEnd > 0.0f)
            VEK_PlayAnimationRange(&model, e->frameBegin, e->frameEnd);
        else
            VEK_PlayAnimationFrom(&model, 1.0f);
        VEK_SetAnimationLoop(&model, e->animationLoop);
        e->fired = 1;
    }
    if (f & EVENT_TILT)
        TiltDown(e);
    if (f & EVENT_ENGINE_FAILURE) {
        VehicleInstance* heli = ControlledHeliInstance();
        // Only the first failure of an engine that is still working counts as firing.
        if (heli && !heli->engineFailure) {
            heli->engineFailure = 1;
            e->fired = 1;
        }
    }
    // Fires again once more than interval ms have passed since timeBase, then draws a new interval
    // from time1 to time2. spread and launch are tenths; for example, a draw of 35 gives 3.5.
    if ((f & EVENT_TIMED_FIRE) && (uint32_t)(gGameTimeMs - e->timeBase) > e->interval) {
        e->interval = (uint32_t)VEK_RandomInt(e->time1, e->time2);
        e->timeBase = gGameTimeMs;
        const float spread = (float)VEK_RandomInt(20, 100) * 0.1f;
        const float launch = (float)VEK_RandomInt(40, 100) * 0.1f;
        AddObjectFire(TargetMatrix(*e), spread, launch, VEK_RandomInt(25, 100));
    }
}

}  // namespace

void UpdateEvent(WorldEvent* e)
{
    // A fired event runs no mover test or effect.
    if (e->fired) {
        AnimateFired(e);
        return;
    }
    EventMover mover;
    const bool found = FindEventMover(e->required, &mover);
    bool vehicleInside = false;
    // A scripted vehicle inside the sphere tilts the object whatever the mover does, and it stops
    // the tilt back below.
    if ((e->flags & EVENT_TILT) && ScriptedVehicleInside(*e)) {
        TiltDown(e);
        vehicleInside = true;
    }
    if (found && Inside(*e, mover.at, mover.radius)) {
        // Another part's event runs no effect; a scripted vehicle's tilt step
        // above still turns the object below.
        if (e->part < 0 || e->part == gMission.currentPart)
            RunEffects(e);
    } else if (!vehicleInside && (e->flags & EVENT_TILT)) {
        TiltBack(e);
    }
    // The flag lasts one frame: it is cleared here whether or not a body is turned.
    if (!e->animationLoop)
        return;
    e->animationLoop = 0;
    if (!TiltsObject(e->targetIndex))
        return;
    btRigidBody* body = gBuildingBodies[e->targetIndex].body;
    VEK_Matrix current;
    VEK_GetBodyTransform(&current, body);
    // VEK_MakeRotationX turns about the z axis.
    const VEK_Matrix tilt = VEK_MakeRotationX(e->frameBegin * 0.017453292f);
    // frameBegin is in degrees and is converted with π/180 before the step is applied to the
    // body's current transform.
    VEK_SetBodyTransform(body, VEK_MultiplyMatrices(&tilt, &current));
}

void UpdateEvents()
{
    // Bounded by both the count and the array capacity.
    for (int32_t i = 0; i < gEventCount && i < EVENT_CAPACITY; ++i)
        UpdateEvent(&gEvents[i]);
}
