// The add-on aircraft's frame step. Thrust builds up along the nose (the
// body's +x), bank and pitch torque scale with the speed, and the autohover
// pulls bank and pitch back toward level.
#include "aircraft_flight.h"

#include "aircraft_camera.h"
#include "aircraft_def.h"
#include "day_lighting.h"
#include "game_clock.h"
#include "input_manager.h"
#include "player_state.h"
#include "render_state.h"
#include "settings.h"
#include "terrain_grid.h"
#include "vehicle_instance.h"
#include "vek_flight_model.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics.h"
#include "vek_physics_body.h"
#include "vek_window.h"
#include "water_particles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Refreshed from the body's transform near the start of every UpdateAircraft, before the controls
// run, so Autohover reads this frame's bank (index 1) and pitch (index 2).
float gAircraftEuler[3] = {0, 0, 0};
uint8_t gAircraftMouseSteer = 0;
// Set by PartTouches each frame before ApplyForces reads it, so the brakes act only while a hinged
// part is in contact.
uint8_t gAircraftPartContact = 0;
// Each latch stays 1 while its action is held, so a toggle fires once per press and not on every
// frame.
uint8_t gAircraftEngineLatch = 0;
uint8_t gAircraftAutohoverLatch = 0;
uint8_t gAircraftMouseLatch = 0;
bool (*gAircraftMouseInputSeam)(float out[2]) = nullptr;

namespace {

// The ACTION_ values index the input manager's actions; KEY_ values go to VEK_IsKeyDown and
// MOUSE_MIDDLE to VEK_IsMouseButtonDown.
enum {
    ACTION_THROTTLE_UP = 0,
    ACTION_THROTTLE_DOWN = 1,
    ACTION_AUTOHOVER = 2,
    ACTION_NOSE_DOWN = 5,
    ACTION_NOSE_UP = 6,
    ACTION_LEFT = 7,
    ACTION_RIGHT = 8,
    ACTION_ENGINE = 9,
    ACTION_MOUSE_STEER = 10,
    KEY_PAGE_UP = 0x21,
    KEY_PAGE_DOWN = 0x22,
    KEY_BRAKE = 0x42,
    MOUSE_MIDDLE = 1,
};

// Without an input manager every action reads 0, so nothing steers and every latch clears.
float Action(int32_t action) { return gInputManager ? VEK_GetActionValue(gInputManager, action) : 0.0f; }

// A press edge of an action: once per press, the latch clearing at exactly 0.
bool PressEdge(float value, uint8_t* latch)
{
    // Re-arming only at exactly 0 means an analog value that drops from 1.0 to 0.2 neither fires
    // again nor re-arms.
    if (value == 0.0f)
        *latch = 0;
    if (value > 0.0f && !*latch) {
        *latch = 1;
        return true;
    }
    return false;
}

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Toward 0 by step, without passing it.
float TowardZero(float v, float step)
{
    if (v > 0.0f)
        return std::max(v - step, 0.0f);
    if (v < 0.0f)
        return std::min(v + step, 0.0f);
    return v;
}

struct Marks {
    bool turn = false;
    bool pitch = false;
};

// Nose down wins over nose up, and left over right, when both are held. Pitch moves at
// rudderAngularRight and the turn at rudderAngularUp, with bank and yaw moving together:
// rudderAngularUp 0.05, left 1, ff 1 takes bank 0.3 to 0.25.
void KeySteering(Aircraft* a, float ff, Marks& marks)
{
    const float down = Action(ACTION_NOSE_DOWN), up = Action(ACTION_NOSE_UP);
    if (down > 0.0f) {
        a->pitchControl = std::max(a->pitchControl - a->rudderAngularRight * down * ff, -1.0f);
        marks.pitch = true;
    } else if (up > 0.0f) {
        a->pitchControl = std::min(a->pitchControl + a->rudderAngularRight * up * ff, 1.0f);
        marks.pitch = true;
    }
    const float left = Action(ACTION_LEFT), right = Action(ACTION_RIGHT);
    if (left > 0.0f) {
        const float step = a->rudderAngularUp * left * ff;
        a->bankControl = std::max(a->bankControl - step, -1.0f);
        a->yawControl = std::max(a->yawControl - step, -1.0f);
        marks.turn = true;
    } else if (right > 0.0f) {
        const float step = a->rudderAngularUp * right * ff;
        a->bankControl = std::min(a->bankControl + step, 1.0f);
        a->yawControl = std::min(a->yawControl + step, 1.0f);
        marks.turn = true;
    } else {
        // Only the bank recentres without turn input; yaw and pitch hold until the autohover or
        // further input moves them.
        a->bankControl = TowardZero(a->bankControl, a->rudderAngularUp * ff);
    }
}

void MouseSteering(Aircraft* a, float ff, Marks& marks)
{
    // The seam fills the array only when it reports success; otherwise the frame counts as no
    // mouse movement.
    float mouse[2] = {0.0f, 0.0f};
    if (!gAircraftMouseInputSeam || !gAircraftMouseInputSeam(mouse))
        mouse[0] = mouse[1] = 0.0f;
    // Movement is scaled by sensitivity and window size: sensitivity 5 gives m 0.5, so 60 pixels
    // of y on a 600-high window adds 60 * 0.5 * 20 / 600 = 0.5 to the pitch.
    const float m = (float)gControlSensitivity * 0.1f;
    // A zero window size is read as 1 so the division stays defined.
    const float h = VEK_WIN_HEIGHT > 0 ? (float)VEK_WIN_HEIGHT : 1.0f;
    const float w = VEK_WIN_WIDTH > 0 ? (float)VEK_WIN_WIDTH : 1.0f;
    const float dy = (gInvertMouseY ? -mouse[1] : mouse[1]) * m * 20.0f / h;
    if (dy != 0.0f) {
        a->pitchControl = Clamp(a->pitchControl + dy, -1.0f, 1.0f);
        marks.pitch = true;
    }
    const float dx = mouse[0] * m * 20.0f / w;
    if (dx != 0.0f) {
        a->bankControl = Clamp(a->bankControl + dx, -1.0f, 1.0f);
        a->yawControl = Clamp(a->yawControl + dx, -1.0f, 1.0f);
        marks.turn = true;
    } else {
        // As with the keys, a frame without x movement only eases the bank back toward 0.
        a->bankControl = TowardZero(a->bankControl, a->rudderAngularUp * ff);
    }
}

void Throttle(Aircraft* a, float ff)
{
    // With the engine off the throttle winds down at the same rate whatever the pilot presses.
    const float rate = a->engineAccelerate * ff;
    if (!a->engineOn) {
        a->throttle = std::max(a->throttle - rate, 0.0f);
        return;
    }
    const float w = Action(ACTION_THROTTLE_UP), b = Action(ACTION_THROTTLE_DOWN);
    // Page Up wins over every other input, then throttle up, then Page Down, then throttle down; a
    // held key uses the action's value when it is positive and the full rate otherwise.
    if (VEK_IsKeyDown(KEY_PAGE_UP))
        a->throttle += rate * (w > 0.0f ? w : 1.0f);
    else if (w > 0.0f)
        a->throttle += rate * w;
    else if (VEK_IsKeyDown(KEY_PAGE_DOWN))
        a->throttle -= rate * (b > 0.0f ? b : 1.0f);
    else if (b > 0.0f)
        a->throttle -= rate * b;
    // Steps can overshoot, so the clamp keeps the throttle in 0..1.
    a->throttle = Clamp(a->throttle, 0.0f, 1.0f);
}

void PilotInput(Aircraft* a, float ff, Marks& marks)
{
    // The engine always switches off on a press, but switches on only while fuel is above 0.
    if (PressEdge(Action(ACTION_ENGINE), &gAircraftEngineLatch)) {
        if (a->engineOn)
            SetAircraftEngine(a, 0);
        else if (a->fuel > 0.0f)
            SetAircraftEngine(a, 1);
    }
    const float hover = Action(ACTION_AUTOHOVER);
    const bool middle = VEK_IsMouseButtonDown(MOUSE_MIDDLE) != 0;
    // The autohover action and the middle button share one latch, so both must be released before
    // another toggle.
    if (hover == 0.0f && !middle)
        gAircraftAutohoverLatch = 0;
    if ((hover > 0.0f || middle) && !gAircraftAutohoverLatch) {
        gAircraftAutohoverLatch = 1;
        a->autohover = !a->autohover;
    }
    if (PressEdge(Action(ACTION_MOUSE_STEER), &gAircraftMouseLatch))
        gAircraftMouseSteer = !gAircraftMouseSteer;
    // Steering runs before Throttle, and both run on every frame the player is aboard.
    if (gAircraftMouseSteer)
        MouseSteering(a, ff, marks);
    else
        KeySteering(a, ff, marks);
    Throttle(a, ff);
}

// One attitude control pulled toward the share of its angle that levels it.
float Level(float control, float angle, float rate, float sign)
{
    // The target is the angle's share of 90 degrees, capped at 1: a 45 degree angle gives 0.5, and
    // with sign 1 a control at 0 rises by rate per frame until it reaches 0.5. Sign -1 makes a
    // positive angle push the control negative.
    const float t = std::min(std::fabs(angle), 90.0f) / 90.0f;
    if (sign * angle > 0.0f && control < t)
        return std::min(control + rate, t);
    if (sign * angle < 0.0f && control > -t)
        return std::max(control - rate, -t);
    return control;
}

void Autohover(Aircraft* a, float ff, Marks& marks)
{
    // Bank is levelled only when the pilot made no turn this frame; pitch is levelled on every
    // autohover frame.
    const float bank = gAircraftEuler[1], pitch = gAircraftEuler[2];
    if (!marks.turn) {
        // The step shrinks as the yaw nears centre: yaw 0.5, rudderAngularUp 0.1, ff 1 gives 0.05.
        // Bank follows yaw down but is stopped at 0 rather than crossing it.
        const float step = std::min(std::fabs(a->yawControl), 1.0f) * a->rudderAngularUp * ff;
        if (a->yawControl > 0.0f) {
            a->bankControl = std::max(a->bankControl - step, 0.0f);
            a->yawControl = std::max(a->yawControl - step, 0.0f);
            marks.turn = true;
        } else if (a->yawControl < 0.0f) {
            a->bankControl = std::min(a->bankControl + step, 0.0f);
            a->yawControl = std::min(a->yawControl + step, 0.0f);
            marks.turn = true;
        }
        a->bankControl = Level(a->bankControl, bank, a->autohoverSpeedAngularUp * ff, 1.0f);
        if (bank != 0.0f)
            marks.pitch = true;
    }
    a->pitchControl = Level(a->pitchControl, pitch, a->autohoverSpeedAngularRight * ff, -1.0f);
    if (pitch != 0.0f)
        marks.pitch = true;
}

void MoveParts(Aircraft* a, float ff, const Marks& marks)
{
    // Both counts bound the loop, and a part whose pivot axis is outside 0..2 is left as it is.
    for (int32_t i = 0; a->parts && i < a->usedPartCount && i < a->partCount; ++i) {
        AircraftPart& p = a->parts[i];
        if (p.pivotAxis < 0 || p.pivotAxis > 2)
            continue;
        float& angle = p.rotation[p.pivotAxis];
        // Propellers spin on every frame at a rate set by propellerSpeed. Rudder and elevator
        // angles are set outright from the control, but only on frames that marked their axis, so
        // otherwise they hold their last angle.
        if (p.controlType == 1)
            angle += p.controlFactor * a->propellerSpeed * ff;
        else if (p.controlType == 2 && marks.turn)
            angle = p.pivotRange * a->yawControl * p.controlFactor;
        else if (p.controlType == 3 && marks.pitch)
            angle = p.pivotRange * a->pitchControl * p.controlFactor;
    }
}

void ApplyForces(Aircraft* a, float ff, float speed, float height, float climb)
{
    VEK_FlightModel* fm = a->flightModel;
    // Every torque below is scaled by speed, so an aircraft at rest gets no attitude torque from
    // the controls.
    VEK_ApplyFlightPitch(fm, speed * a->bankControl * a->angularUpMultiplier);
    float h = 1.0f;
    // Thrust fades only while climbing above maxHeightBegin: with begin 100 and end 200, climbing
    // at height 150 gives h 0.5.
    if (climb > 0.0f && height > a->maxHeightBegin)
        h = 1.0f - InverseLerpClamped(a->maxHeightBegin, a->maxHeightEnd, height);
    // Thrust builds up with throttle each frame rather than being set from it, and is capped at
    // speedMax.
    a->thrust = std::min(a->thrust + a->linearFrontMultiplier * a->throttle * h * ff, a->speedMax);
    // Cleared each frame, so braking is 1 only on frames the manual brake actually slowed the
    // aircraft.
    a->braking = 0;
    if (gAircraftPartContact) {
        if (VEK_IsKeyDown(KEY_BRAKE) && a->thrust != 0.0f) {
            a->thrust = std::max(a->thrust - a->manualBrake * ff, 0.0f);
            a->braking = 1;
        }
        // Contact brake acts on every frame a hinged part touches, pressed key or not.
        a->thrust = std::max(a->thrust - a->contactBrake * ff, 0.0f);
    }
    // Air resistance drains thrust on every frame, so thrust falls to 0 once the throttle is
    // closed.
    a->thrust = std::max(a->thrust - a->airResistance * ff, 0.0f);
    a->sideForce = -a->thrust * h;
    VEK_ApplyFlightSide(fm, a->sideForce);
    VEK_AddFlightTorqueY(fm, -a->yawControl * speed * a->angularFrontMultiplier);
    VEK_ApplyFlightRoll(fm, speed * a->pitchControl * a->angularRightMultiplier);
}

// Raises a body to stand at least its foot's depth above the terrain.
void LiftAbove(btRigidBody* body, float ground, float depth)
{
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    // Only the height changes; x, z, rotation and velocity are kept.
    m[13] = ground + depth;
    VEK_SetBodyTransform(body, m);
}

void ClampToGround(Aircraft* a)
{
    btRigidBody* body = a->body->body;
    VEK_Matrix t;
    VEK_GetBodyTransform(&t, body);
    // The main body is tested at its origin and, when below the terrain, lifted to sit the model's
    // lowest point above it; parts are tested at their own lowest point.
    const float g = GetTerrainHeight(t[12], t[14]);
    if (g > t[13])
        LiftAbove(body, g, std::fabs(a->model.boundMin[1]));
    for (int32_t i = 0; a->parts && i < a->usedPartCount && i < a->partCount; ++i) {
        AircraftPart& p = a->parts[i];
        // Only hinged parts with bodies are clamped; drawn-only parts follow the main model.
        if (!p.hinge || !p.body || !p.body->body)
            continue;
        VEK_Matrix pm;
        VEK_GetBodyTransform(&pm, p.body->body);
        const float depth = std::fabs(p.model.boundMin[1]);
        const float gp = GetTerrainHeight(pm[12], pm[14]);
        if (gp > pm[13] - depth)
            LiftAbove(p.body->body, gp, depth);
    }
}

bool IsHingedPartBody(const Aircraft* a, const btCollisionObject* o)
{
    for (int32_t i = 0; a->parts && i < a->usedPartCount && i < a->partCount; ++i)
        if (a->parts[i].hinge && a->parts[i].body && a->parts[i].body->body == o)
            return true;
    return false;
}

bool PartTouches(const Aircraft* a)
{
    if (!VEK_PHYSICS_WORLD)
        return false;
    btDispatcher* d = VEK_PHYSICS_WORLD->getDispatcher();
    for (int i = 0; i < d->getNumManifolds(); ++i) {
        const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        // Only manifolds with live contacts count, and only for hinged part bodies; the main
        // body's own contacts do not set part contact.
        if (m->getNumContacts() > 0 && (IsHingedPartBody(a, m->getBody0()) || IsHingedPartBody(a, m->getBody1())))
            return true;
    }
    return false;
}

const void* Owner(const btCollisionObject* o)
{
    // Only records of the physic-object kind yield an owner; terrain and every other body give
    // null.
    const auto* record = static_cast<const VEK_BodyUserRecord*>(o->getUserPointer());
    return record && record->kind == VEK_BODY_KIND_PHYSIC_OBJECT ? record->owner : nullptr;
}

void WreckSmoke(Aircraft* a)
{
    VEK_Matrix t;
    VEK_GetBodyTransform(&t, a->body->body);
    // Smoke puffs only above height 0 and at most once per 25 ms; the unsigned difference stays
    // correct when the clock wraps.
    if (!(t[13] > 0.0f) || (uint32_t)(gGameTimeMs - a->lastSmokeTime) <= 25u)
        return;
    a->lastSmokeTime = gGameTimeMs;
    const int r1 = rand(), r2 = rand(), r3 = rand(), r4 = rand(), r5 = rand();
    SpawnWaterParticle(0, t[12], t[13], t[14], 0.625f + 0.025f * (float)(r5 % 50), 15.0f + (float)(r4 % 25),
                       (float)(r3 % 360), -80.0f - (float)(r2 % 20), 0.05f + 0.005f * (float)(r1 % 10), 1.0f, 1.0f);
}

// In aircraft mode the level helicopter still stands at the same start
// point, never drawn, only as the seat the get-in and get-out steps use: the
// aircraft passes through its bodies instead of crashing on them.
void PassThroughHelicopters(Aircraft* a)
{
    // Run every frame; once a pair is ignored checkCollideWith turns false, so each pair is set
    // only once. Parts are walked up to partCount, not usedPartCount.
    for (int32_t i = 0; gVehicleInstances && i < gVehicleInstanceCount; ++i) {
        const VehicleInstance& h = gVehicleInstances[i];
        for (const VEK_PhysicObject* o : {h.hullBody, h.mainRotorBody, h.tailRotorBody}) {
            if (!o || !o->body)
                continue;
            if (a->body->body->checkCollideWith(o->body))
                a->body->body->setIgnoreCollisionCheck(o->body, true);
            for (int32_t p = 0; a->parts && p < a->partCount; ++p)
                if (a->parts[p].body && a->parts[p].body->body->checkCollideWith(o->body))
                    a->parts[p].body->body->setIgnoreCollisionCheck(o->body, true);
        }
    }
}

}  // namespace

float AircraftCrashImpulse(const Aircraft* a)
{
    // Returns 0 with no aircraft, body or physics world.
    if (!a || !a->body || !VEK_PHYSICS_WORLD)
        return 0.0f;
    float largest = 0.0f;
    btDispatcher* d = VEK_PHYSICS_WORLD->getDispatcher();
    for (int i = 0; i < d->getNumManifolds(); ++i) {
        const btPersistentManifold* m = d->getManifoldByIndexInternal(i);
        const void* o0 = Owner(m->getBody0());
        const void* o1 = Owner(m->getBody1());
        // Only a walking player's body is passed over; while the player sits
        // aboard there is none, and the ground (no owner) still counts.
        if (gPlayerBody && (o0 == gPlayerBody || o1 == gPlayerBody))
            continue;
        // Only manifolds that involve the main body count; hinged parts touching the ground do not
        // crash it.
        if (o0 != a->body && o1 != a->body)
            continue;
        for (int c = 0; c < m->getNumContacts(); ++c) {
            const btManifoldPoint& p = m->getContactPoint(c);
            // Only penetrating contacts count, and the result is the largest absolute impulse
            // among them; UpdateAircraft wrecks the aircraft above 400.
            if (p.getDistance() < 0.0f)
                largest = std::max(largest, std::fabs(p.getAppliedImpulse()));
        }
    }
    return largest;
}

void SetAircraftEngine(Aircraft* a, uint8_t on)
{
    a->engineOn = on;
    // Without a flight model only the flag changes.
    if (a->flightModel)
        VEK_SetFlightLinearDampingY(a->flightModel, on);
}

void SetAircraftWrecked(Aircraft* a)
{
    // The flag and view are set even without a body; then there is no position for the burst.
    a->wrecked = 1;
    gAircraftView = 5;
    if (!a->body)
        return;
    VEK_Matrix t;
    VEK_GetBodyTransform(&t, a->body->body);
    const float x = t[12], y = t[13], z = t[14];
    // Twenty particles of type 0 are spawned, then ten of types 2 to 4, all at the body's
    // position.
    for (int i = 0; i < 20; ++i) {
        const int r1 = rand(), r2 = rand(), r3 = rand(), r4 = rand(), r5 = rand();
        SpawnWaterParticle(0, x, y, z, 1.25f + 0.025f * (float)(r5 % 100), 100.0f + (float)(r4 % 50),
                           (float)(r3 % 360), -30.0f - (float)(r2 % 120), 0.25f + 0.025f * (float)(r1 % 10), 1.0f,
                           1.0f);
    }
    for (int i = 0; i < 10; ++i) {
        const int r1 = rand(), r2 = rand(), r3 = rand(), r4 = rand(), r5 = rand(), r6 = rand();
        SpawnWaterParticle(2 + r6 % 3, x, y, z, 5.0f + 0.1f * (float)(r5 % 200), 100.0f + (float)(r4 % 50),
                           (float)(r3 % 360), -30.0f - (float)(r2 % 120), 0.125f + 0.0125f * (float)(r1 % 10), 1.0f,
                           1.0f);
    }
}

void UpdateAircraft(Aircraft* a)
{
    if (!a || !a->body || !a->body->body || !a->flightModel)
        return;
    btRigidBody* body = a->body->body;
    // Runs first so this frame's step already ignores the level helicopter's bodies.
    PassThroughHelicopters(a);
    const float ff = gFrameFactor;
    VEK_Matrix t;
    VEK_GetBodyTransform(&t, body);
    const btVector3 v = VEK_GetBodyLinearVelocity(body);
    // Capped at speedMax, so the speed-scaled torques never exceed their speedMax values.
    const float speed = std::min((float)v.length(), a->speedMax);
    gAircraftPartContact = PartTouches(a) ? 1 : 0;
    btVector3 e;
    VEK_MatrixToBodyEuler(&e, &t);
    gAircraftEuler[0] = e.x();
    gAircraftEuler[1] = e.y();
    gAircraftEuler[2] = e.z();
    // The propeller spins up ten times faster than it coasts down: at ff 1 it reaches 10 after 100
    // frames and stops after 1000.
    if (a->engineOn && !a->wrecked)
        a->propellerSpeed = std::min(a->propellerSpeed + 0.1f * ff, 10.0f);
    else
        a->propellerSpeed = std::max(a->propellerSpeed - 0.01f * ff, 0.0f);
    if (!a->wrecked) {
        Marks marks;
        // On foot the controls are not read, but the autohover, parts and forces still run.
        if (!gPlayerOnFoot)
            PilotInput(a, ff, marks);
        // Runs after the pilot input so its marks show what the pilot already moved this frame.
        if (a->autohover)
            Autohover(a, ff, marks);
        MoveParts(a, ff, marks);
        ApplyForces(a, ff, speed, t[13], v.y());
    }
    // The ground clamp also holds a wreck above the terrain.
    ClampToGround(a);
    if (!a->wrecked) {
        VEK_UpdateFlightModel(a->flightModel);
        // The crash check follows the flight model update; once wrecked, later frames skip both
        // and only smoke.
        if (AircraftCrashImpulse(a) > 400.0f)
            SetAircraftWrecked(a);
        return;
    }
    WreckSmoke(a);
}

bool AircraftExitTransform(const Aircraft* a, VEK_Matrix* out)
{
    btRigidBody* body = a && a->body ? a->body->body : nullptr;
    if (!body)
        return false;
    VEK_GetBodyTransform(out, body);
    VEK_Matrix& m = *out;
    // The two door joints are tried in order; the first with an index of 0 or more whose position
    // lookup succeeds gives the exit point, and the orientation stays the body's.
    for (int32_t d = 0; d < 2; ++d) {
        VEK_Vec4 door;
        if (a->doorJoints[d] >= 0 && VEK_GetBodyJointPosition(body, a->doorJoints[d], &door)) {
            m[12] = door.x;
            m[13] = door.y;
            m[14] = door.z;
            return true;
        }
    }
    // Without a door, m[0..2] is the body's x (nose) axis and m[4..6] its y axis: a radius of 8
    // moves the point 2 back along the nose and 0.25 along y.
    const float back = 0.25f * a->model.boundRadius;
    for (int i = 0; i < 3; ++i)
        m[12 + i] += -back * m[i] + 0.25f * m[4 + i];
    return true;
}
