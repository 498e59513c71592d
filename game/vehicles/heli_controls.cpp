/*
 * Runs the pilot's control law for one helicopter per frame. Most steps start from a HullFrame
 * read off the hull body: axes, local velocity, and pitch and roll offset so that 180 is level.
 * Collective, collective rate and pedal live in controlState; the automatic collective, latches
 * and tap counters are file or global state shared by every helicopter. StepPilotControls fixes
 * the order: pedal keys, collective input, lift gains, rate integration, double tap or automatic
 * collective, clamp and decay, then cyclic, tilt and lift once the rotor reaches speed 20. All
 * forces and torques go out through gHeliFlightOps, so the table can be swapped.
 */
#include "heli_controls.h"

#include <cmath>

#include "day_lighting.h"
#include "game_clock.h"
#include "heli_sounds.h"
#include "input_manager.h"
#include "player_state.h"
#include "render_state.h"
#include "settings.h"
#include "terrain_grid.h"
#include "vehicle_instance.h"
#include "vek_actionmap.h"
#include "vek_flight_model.h"
#include "vek_keys.h"
#include "vek_physic_object.h"
#include "vek_physics_body.h"

namespace {

// Adds a world-space vector to the flight model's linear force accumulator. It does nothing when
// the model or its body is missing.
void AddAccumulatedForce(VEK_FlightModel* model, float x, float y, float z)
{
    if (!model || !model->body)
        return;
    model->linearForce.x += x;
    model->linearForce.y += y;
    model->linearForce.z += z;
}

}  // namespace

const HeliFlightOps kEngineHeliFlightOps = {VEK_ApplyFlightLift, VEK_ApplyFlightPitch, VEK_ApplyFlightRoll,
                                            VEK_AddFlightTorqueY, AddAccumulatedForce,  VEK_UpdateFlightModel};
// A mutable copy of the engine table, which the steps call through; it can be reassigned as a
// whole.
HeliFlightOps gHeliFlightOps = kEngineHeliFlightOps;

// While set, StepAutoCollective drives the collective to gAutoCollectiveTarget and clears this
// flag on arrival. StepCollectiveInput ignores the pilot in the meantime.
uint8_t gAutoCollective = 0;
float gAutoCollectiveTarget = 0.0f;
float gHeliSpeedFactor = 0.05f;
uint8_t gZoomView = 0;
float gTargetFieldOfView = 60.0f;
int32_t gMouseDelta[2] = {0, 0};
float gGroundMarkerFade = 0.0f;
uint8_t gMouseControlMode = 0;
float gMouseLookRate = 0.06f;

namespace {

// The multiplier PrecisionGain returns while gZoomView is set.
const float kPrecisionGain = 0.25f;

// One tap series of a collective key (E5).
struct TapCounter {
    uint8_t count = 0;
    uint32_t firstMs = 0;
    uint8_t latch = 0;
};
TapCounter sTapUp, sTapDown;
// Edge latches for the engine and hover keys: a press acts once and must be released before it can
// act again.
uint8_t sEngineKeyLatch = 0;
uint8_t sHoverKeyLatch = 0;

btRigidBody* Body(VEK_PhysicObject* o) { return o ? o->body : nullptr; }

// These return references into controlState, so the steps write the instance's values directly.
float& Collective(VehicleInstance* h) { return h->controlState[CONTROL_COLLECTIVE]; }
float& CollectiveRate(VehicleInstance* h) { return h->controlState[CONTROL_COLLECTIVE_RATE]; }
float& Pedal(VehicleInstance* h) { return h->controlState[CONTROL_PEDAL]; }

// The hull's axes (columns of its transform) and its velocity in them.
struct HullFrame {
    VEK_Matrix m;
    btVector3 side, up, forward, velocity, local;
    float pitch, roll;  // P and R: Euler pitch and roll + 180
};

// Returns false without a hull body; every caller then skips its work for the frame.
bool ReadHull(VehicleInstance* h, HullFrame* f)
{
    btRigidBody* body = Body(h->hullBody);
    if (!body)
        return false;
    VEK_GetBodyTransform(&f->m, body);
    f->side = btVector3(f->m[0], f->m[1], f->m[2]);
    f->up = btVector3(f->m[4], f->m[5], f->m[6]);
    f->forward = btVector3(f->m[8], f->m[9], f->m[10]);
    f->velocity = VEK_GetBodyLinearVelocity(body);
    f->local = btVector3(f->side.dot(f->velocity), f->up.dot(f->velocity), f->forward.dot(f->velocity));
    btVector3 e;
    VEK_GetBodyEuler(&e, body);
    f->pitch = e.y() + 180.0f;
    f->roll = e.z() + 180.0f;
    return true;
}

bool FlightAssist() { return gHeliToggleEnabled != 0; }
float PrecisionGain() { return gZoomView ? kPrecisionGain : 1.0f; }

// Moves by step without overshooting. Example: value 10, target 12, step 5 gives 12.
float MoveToward(float value, float target, float step)
{
    if (value < target)
        return value + step > target ? target : value + step;
    return value - step < target ? target : value - step;
}

// E2: lift value and the climb and lift gains.
struct LiftGains {
    float lift, climb, liftGain;
};

// lift = (collective × enginePower + 50) × 0.14. Example: collective 50 at power 1 gives 14;
// collective -50 gives 0. While the collective is positive, climb and liftGain fade from 1 to 0
// between heights 2900 and 3000 (2950 gives 0.5). Below 6.5 units of terrain clearance, climb
// alone shrinks (3.25 gives 0.5). A positive down input b then overrides climb.
LiftGains ComputeLiftGains(VehicleInstance* h, const HullFrame& f, float b)
{
    LiftGains g;
    g.lift = (Collective(h) * h->enginePower + 50.0f) * 0.14f;
    g.climb = 1.0f;
    g.liftGain = 1.0f;
    if (Collective(h) > 0.0f) {
        const float y = f.m[13];
        if (y > 3000.0f) {
            g.climb = g.liftGain = 0.0f;
        } else if (y > 2900.0f) {
            g.climb = g.liftGain = (3000.0f - y) / 100.0f;
        } else {
            const float above = y - GetTerrainHeight(f.m[12], f.m[14]);
            if (above < 6.5f)
                g.climb = above / 6.5f;
        }
    }
    if (b > 0.0f)
        g.climb = b;
    return g;
}

// E1: the input modes.
void StepCollectiveInput(VehicleInstance* h, float a, float b, bool wheelUp, bool wheelDown)
{
    // The pilot has no collective input while the automatic collective runs or the rotor is below
    // speed 20.
    if (gAutoCollective || h->rotorSpeed < 20.0f)
        return;
    const float ff = gFrameFactor;
    // After an engine failure, every mode still allows lowering but blocks raising.
    const bool locked = h->engineFailure != 0;
    float& c = Collective(h);
    float& rate = CollectiveRate(h);
    switch (gHeliControlMode) {
    // Mode 0 drives the rate, not the collective. Keys or wheel change it each frame, a wheel
    // notch counts double, and the result is clamped to -1..1.
    case 0:
        if (a > 0.0f || wheelUp) {
            if (!locked) {
                rate += 0.015f * h->enginePower * (wheelUp ? 2.0f : 1.0f) * PrecisionGain() * ff;
                if (rate > 1.0f)
                    rate = 1.0f;
            }
        } else if (b > 0.0f || wheelDown) {
            rate -= 0.02f * h->enginePower * (wheelDown ? 2.0f : 1.0f) * PrecisionGain() * ff;
            if (rate < -1.0f)
                rate = -1.0f;
        }
        break;
    case 1: {
        // Mode 1 reads an axis centred at 0.5: 0.75 maps to target 25, and the collective moves
        // toward it by one frame factor per frame. Exactly 0.5 leaves the collective alone.
        if (a == 0.5f)
            break;
        const float t = (a - 0.5f) * 100.0f;
        if (!(locked && t > c))
            c = MoveToward(c, t, ff);
        break;
    }
    case 2: {
        // Mode 2 has two triggers: up maps to 0..50, down to 0..-50, and neither pressed eases
        // back to 0.
        const float t = a > 0.0f ? 50.0f * a : (b > 0.0f ? -50.0f * b : 0.0f);
        if (!(locked && t > c))
            c = MoveToward(c, t, ff);
        break;
    }
    // Mode 3 sets the collective directly, with no easing.
    case 3:
        if (a > 0.0f && !locked)
            c = 50.0f * a;
        else if (b > 0.0f)
            c = -50.0f * b;
        else
            c = 0.0f;
        break;
    default:
        break;
    }
}

void StartAutoCollective(float target)
{
    gAutoCollective = 1;
    gAutoCollectiveTarget = target;
}

// One key's tap series; true when it started the automatic collective.
void StepTaps(TapCounter* tap, float value, float collective, bool up)
{
    if (value == 0.0f)
        tap->latch = 0;
    else if (!tap->latch) {
        tap->latch = 1;
        if (tap->count++ == 0)
            tap->firstMs = gGameTimeMs;
    }
    if (tap->count == 0)
        return;
    if (gGameTimeMs - tap->firstMs < 500u) {
        if (tap->count >= 2 && gDoublePressEnabled) {
            if (up) {
                if (collective < 0.0f)
                    StartAutoCollective(0.0f);
                else if (collective < 50.0f)
                    StartAutoCollective(50.0f);
            } else {
                if (collective > 0.0f)
                    StartAutoCollective(0.0f);
                else if (collective > -50.0f)
                    StartAutoCollective(-50.0f);
            }
            tap->count = 0;
            tap->latch = 0;
        }
    } else {
        // The window ran out, so the series starts over from the next press.
        tap->count = 0;
        tap->latch = 0;
    }
}

// E5: double tap, or the pilot countering the running automatic collective.
// True when the automatic collective was cancelled in this frame.
bool StepDoubleTap(VehicleInstance* h, float a, float b, bool wheelUp, bool wheelDown)
{
    // Taps are counted only in mode 0, with no engine failure and no automatic collective running.
    if (!h->engineFailure && !gAutoCollective && gHeliControlMode == 0) {
        StepTaps(&sTapUp, a, Collective(h), true);
        StepTaps(&sTapDown, b, Collective(h), false);
        return false;
    }
    if (!gAutoCollective)
        return false;
    const bool rising = Collective(h) < gAutoCollectiveTarget;
    // Pressing against the running movement cancels it. Up or wheel-up cancels a descent; down or
    // wheel-down cancels a rise. Returning true makes the caller skip StepAutoCollective this
    // frame.
    if ((rising && (b > 0.0f || wheelDown)) || (!rising && (a > 0.0f || wheelUp))) {
        gAutoCollective = 0;
        return true;
    }
    return false;
}

// E6.
void StepAutoCollective(VehicleInstance* h, float gain)
{
    if (!gAutoCollective || h->rotorSpeed < 20.0f)
        return;
    float& c = Collective(h);
    // The step scales with engine power and the climb gain. Example: power 1, gain 1, frame factor
    // 1 gives 0.5 per frame.
    const float step = 0.5f * h->enginePower * gain * gFrameFactor;
    if (c > gAutoCollectiveTarget) {
        c -= step;
        if (c <= gAutoCollectiveTarget) {
            c = gAutoCollectiveTarget;
            gAutoCollective = 0;
        }
    } else if (c < gAutoCollectiveTarget && h->engineOn && !h->engineFailure) {
        c += step;
        if (c >= gAutoCollectiveTarget) {
            c = gAutoCollectiveTarget;
            gAutoCollective = 0;
        }
    }
}

// E7 and D3.
void FinishCollective(VehicleInstance* h)
{
    // Clamps to the documented -50..50 range after every source of change in the frame.
    Collective(h) = ClampFloat(Collective(h), -50.0f, 50.0f);
    // At frame factor 1, pedal and rate keep 90% of their value per frame.
    const float decay = 1.0f - 0.1f * gFrameFactor;
    Pedal(h) *= decay;
    CollectiveRate(h) *= decay;
}

// D2.
void StepPedalKeys(VehicleInstance* h, const HullFrame& f)
{
    const float ff = gFrameFactor;
    // Without flight assistance, pedal authority falls with forward speed. Local z 125 gives 0.5,
    // and 250 or more gives 0.
    const float v = FlightAssist() ? 1.0f : 1.0f - ClampFloat(std::fabs(f.local.z()) * 0.004f, 0.0f, 1.0f);
    // The rate grows as the pedal moves right: at pedal -50 it is zero, and at pedal 0 with power
    // 1 and v 1 it is 0.2.
    const float rate = (50.0f + Pedal(h)) * 0.004f * h->enginePower * v;
    const float left = HeliAction(3), right = HeliAction(4);
    // Mouse buttons 0 and 2 act as pedal keys only when the matching action reads 0.
    if (left > 0.0f)
        Pedal(h) -= left * rate * ff;
    else if (VEK_IsMouseButtonDown(0))
        Pedal(h) -= rate * ff;
    if (right > 0.0f)
        Pedal(h) += right * rate * ff;
    else if (VEK_IsMouseButtonDown(2))
        Pedal(h) += rate * ff;
}

// F: cyclic and pedal torques.
void StepCyclic(VehicleInstance* h, const HullFrame& f)
{
    VEK_FlightModel* fm = h->flightModel;
    const float ff = gFrameFactor;
    const float s = 0.1f * (float)gControlSensitivity;
    const float g = PrecisionGain();
    // Hover mode or speed gives authority k, capped at 1; hover alone gives full authority.
    float k = (h->hoverMode ? 1.0f : 0.0f) + h->speed;
    if (k > 1.0f)
        k = 1.0f;
    const float a5 = HeliAction(5), a6 = HeliAction(6), a7 = HeliAction(7), a8 = HeliAction(8);
    const float dx = (float)gMouseDelta[0], dy = (float)gMouseDelta[1];

    float r = 0.0f;
    // With both roll actions held, action 8 wins. The mouse steers only in mouse mode 0.
    if (a7 > 0.0f)
        r = a8 > 0.0f ? 25.0f * k * a8 : -25.0f * k * a7;
    else if (a8 > 0.0f)
        r = 25.0f * k * a8;
    else if (gMouseControlMode == 0)
        r = ClampFloat(s * dx * ff * k, -25.0f, 25.0f);

    float p = 0.0f;
    if (a5 > 0.0f || a6 > 0.0f) {
        p = a5 > 0.0f ? 25.0f * k * a5 : -25.0f * k * a6;
        if (gInvertMouseY)
            p = -p;
    } else if (gMouseControlMode == 0) {
        p = ClampFloat(s * dy * ff * k, -25.0f, 25.0f);
    }
    r *= g;
    p *= g;

    const float P = f.pitch;
    bool pitchTorque = true;
    float pf = 0.0f;
    // Pitch torque applies only with P inside 90..270, within 90° of level. Example: P 135 with
    // non-negative dy gives pf 0.5. Beyond that band no pitch torque is sent.
    if (P > 90.0f && P <= 180.0f)
        pf = dy < 0.0f ? 1.0f : InverseLerpClamped(90.0f, 180.0f, P);
    else if (P > 180.0f && P < 270.0f)
        pf = dy <= 0.0f ? 1.0f - InverseLerpClamped(180.0f, 270.0f, P) : 1.0f;
    else
        pitchTorque = false;
    if (pitchTorque) {
        const float amount = 0.05f * p * pf * k;
        gHeliFlightOps.applyPitch(fm, gInvertMouseY ? -amount : amount);
    }

    // Yaw torque opposes the pedal and is scaled by the precision gain.
    gHeliFlightOps.addTorqueY(fm, -0.5f * Pedal(h) * g);

    // Key roll uses a 1.25 scale. Mouse roll reuses r, scaled again by 0.05 × s × k.
    float roll = 0.0f;
    if (a8 > 0.0f)
        roll = 1.25f * k * a8;
    else if (a7 > 0.0f)
        roll = -1.25f * k * a7;
    else if (gMouseControlMode == 0)
        roll = ClampFloat(r * 0.05f * s * k, -25.0f, 25.0f);
    gHeliFlightOps.applyRoll(fm, roll);
}

// G: tilt and lift forces.
void StepTiltAndLift(VehicleInstance* h, const HullFrame& f, const LiftGains& lg)
{
    VEK_FlightModel* fm = h->flightModel;
    // The flight model's right-speed parameter scales both tilt forces; without a model it is 0.
    const float p5 = fm ? fm->params[VEK_FLIGHT_LINEAR_SPEED_RIGHT] : 0.0f;
    const float L = lg.lift, hf = gGroundMarkerFade, g = PrecisionGain();
    const float P = f.pitch, R = f.roll;
    const bool assist = FlightAssist();

    float c = 0.0f;
    // A roll off level pushes along the side axis. Example: R 135 gives (1 - 0.5) × -5 × L × fade
    // = -2.5·L·fade. Level roll adds nothing.
    if (R < 180.0f)
        c = (1.0f - InverseLerpClamped(90.0f, 180.0f, R)) * -5.0f * L * hf;
    else if (R > 180.0f)
        c = 5.0f * L * InverseLerpClamped(180.0f, 270.0f, R) * hf;
    if (c != 0.0f) {
        const btVector3 v = f.side * (-p5 * c * g);
        // With flight assistance the vertical part of the tilt force is dropped, so tilting does
        // not change height.
        gHeliFlightOps.addForce(fm, v.x(), assist ? 0.0f : v.y(), v.z());
    }

    c = 0.0f;
    // Pitch works the same way along the forward axis, but with twice the gain.
    if (P < 180.0f)
        c = (1.0f - InverseLerpClamped(90.0f, 180.0f, P)) * 10.0f * L * hf;
    else if (P > 180.0f)
        c = -10.0f * L * InverseLerpClamped(180.0f, 270.0f, P) * hf;
    if (c != 0.0f) {
        const btVector3 v = f.forward * (p5 * c * g);
        gHeliFlightOps.addForce(fm, v.x(), assist ? 0.0f : v.y(), v.z());
    }

    float m = 1.0f;
    // With assistance and collective above 16.5, lift falls with the larger tilt. Example: 45° off
    // level gives q 0.5 and m 0.25.
    if (assist && !(P == 180.0f && R == 180.0f) && Collective(h) > 16.5f) {
        const float t = std::fmax(std::fabs(P - 180.0f), std::fabs(R - 180.0f));
        const float q = 1.0f - InverseLerpClamped(0.0f, 90.0f, t);
        m = q * q;
    }
    // Lift acts along world up, scaled by the height fade and rotor spin.
    gHeliFlightOps.addForce(fm, 0.0f, L * 3.0f * m * lg.liftGain * h->rotorSpin, 0.0f);
}

// H1: the hover-hold switch.
void StepHoverSwitch(VehicleInstance* h, const HullFrame& f)
{
    const bool pressed = HeliAction(2) > 0.0f || VEK_IsMouseButtonDown(1);
    // Hover hold drops out once horizontal local speed, times 1.056, exceeds 18; in other words,
    // above about 17.05.
    if (h->hoverMode && (std::fabs(f.local.x()) + std::fabs(f.local.z())) * 1.056f > 18.0f) {
        h->hoverMode = 0;
        PlayHoverVoice(false);
    } else if (pressed && !sHoverKeyLatch) {
        // The press toggles hover. Switching it off also cancels any automatic collective.
        h->hoverMode = h->hoverMode ? 0 : 1;
        if (!h->hoverMode)
            gAutoCollective = 0;
        PlayHoverVoice(h->hoverMode != 0);
    }
    sHoverKeyLatch = pressed ? 1 : 0;
}

// C: engine power.
void StepEnginePower(VehicleInstance* h)
{
    const float ff = gFrameFactor;
    // Power ramps by 0.001 × frame factor toward the ceiling while the engine runs. It falls to 0
    // when the engine is off, and reaching 0 resets gEngineSoundState.
    const float ceiling = EnginePowerCeiling(h);
    if (h->engineOn) {
        if (h->enginePower < ceiling) {
            h->enginePower += 0.001f * ff;
            if (h->enginePower > ceiling)
                h->enginePower = ceiling;
        }
    } else if (h->enginePower > 0.0f) {
        h->enginePower -= 0.001f * ff;
        if (h->enginePower < 0.0f) {
            h->enginePower = 0.0f;
            gEngineSoundState = 0;
        }
    }
}

}  // namespace

float HeliAction(int32_t action)
{
    return gInputManager ? VEK_GetActionValue(gInputManager, action) : 0.0f;
}

bool HeliWheelUp() { return VEK_WasKeyPressed(VEK_KEY_WHEEL_UP) != 0; }
bool HeliWheelDown() { return VEK_WasKeyPressed(VEK_KEY_WHEEL_DOWN) != 0; }

bool IsHeliPiloted(const VehicleInstance* heli) { return heli->pilot == 0 && !gPlayerOnFoot; }

float EnginePowerCeiling(const VehicleInstance* heli)
{
    // Returns 0 without values or with zero mass, which avoids a division by zero. Example: torque
    // 50, mass 100 gives 1.1.
    if (!heli->defValues || heli->defValues->mass == 0.0f)
        return 0.0f;
    return 2.2f * heli->defValues->torque / heli->defValues->mass;
}

void StepRotorSpeed(VehicleInstance* heli)
{
    const float ff = gFrameFactor;
    // Startup: the startup counter climbs to 4 at 0.01 per frame, then rotor speed climbs to 20 at
    // 0.05 per frame. That is 400 frames each at frame factor 1. Reaching 20 cancels the automatic
    // collective.
    if (heli->engineOn && heli->mainRotorHinge) {
        if (heli->engineStartup < 4.0f) {
            heli->engineStartup += 0.01f * ff;
            if (heli->engineStartup > 4.0f)
                heli->engineStartup = 4.0f;
        } else if (heli->rotorSpeed < 20.0f) {
            heli->rotorSpeed += 0.05f * ff;
            if (heli->rotorSpeed > 20.0f) {
                heli->rotorSpeed = 20.0f;
                gAutoCollective = 0;
            }
        }
    } else if (heli->rotorSpeed > 0.0f) {
        // Spin-down runs at 0.02 per frame. Reaching 0 also resets the startup counter, so the
        // next start repeats both phases.
        heli->rotorSpeed -= 0.02f * ff;
        if (heli->rotorSpeed < 0.0f) {
            heli->rotorSpeed = 0.0f;
            heli->engineStartup = 0.0f;
        }
    }
}

void StepInvertedLift(VehicleInstance* heli, uint8_t engineWasOn)
{
    HullFrame f;
    if (!engineWasOn || heli->rotorSpeed < 20.0f || !heli->flightModel || !ReadHull(heli, &f))
        return;
    // Pitched beyond 90° from level, lift is applied by the fraction past 90. Example: pitch 300
    // gives 0.333.
    if (f.pitch > 270.0f)
        gHeliFlightOps.applyLift(heli->flightModel, (f.pitch - 270.0f) / 90.0f);
    else if (f.pitch < 90.0f)
        gHeliFlightOps.applyLift(heli->flightModel, (90.0f - f.pitch) / 90.0f);
}

void StepFlightModel(VehicleInstance* heli, uint8_t engineWasOn)
{
    if (!heli->flightModel)
        return;
    // The model keeps updating after the engine stops while the rotor still spins on its hinge.
    if (engineWasOn || (!heli->engineOn && heli->rotorSpin != 0.0f && heli->mainRotorHinge))
        gHeliFlightOps.update(heli->flightModel);
}

void StepPedalCoupling(VehicleInstance* heli)
{
    HullFrame f;
    if (FlightAssist() || !ReadHull(heli, &f))
        return;
    // Without assistance, roll keys also drive the pedal, scaled by forward speed. Local z 500
    // gives turn 0.5.
    const float turn = ClampFloat(std::fabs(f.local.z()) * 0.001f, 0.0f, 1.0f);
    const float rate = (50.0f + Pedal(heli)) * 0.01f * heli->enginePower;
    if (HeliAction(7) > 0.0f)
        Pedal(heli) -= rate * gFrameFactor * turn;
    else if (HeliAction(8) > 0.0f)
        Pedal(heli) += rate * gFrameFactor * turn;
}

void StepEngineKey(VehicleInstance* heli)
{
    const float value = HeliAction(9);
    if (value == 0.0f) {
        sEngineKeyLatch = 0;
        return;
    }
    if (sEngineKeyLatch)
        return;
    sEngineKeyLatch = 1;
    // Either press clears hover, zoom and searchlight. A running engine only calls
    // PlayEngineStopSounds; engineOn is not changed here.
    heli->hoverMode = 0;
    gTargetFieldOfView = 60.0f;
    gZoomView = 0;
    heli->searchlightOn = 0;
    if (!heli->engineOn) {
        heli->engineOn = 1;
        PlayEngineStartSounds(heli);
    } else {
        PlayEngineStopSounds(heli);
    }
}

void StepPilotControls(VehicleInstance* heli)
{
    HullFrame f;
    if (!ReadHull(heli, &f))
        return;
    const float a = HeliAction(0), b = HeliAction(1);
    const bool wheelUp = HeliWheelUp(), wheelDown = HeliWheelDown();
    // E0: engine off and the rotor at rest: only the automatic collective moves.
    if (!heli->engineOn && heli->rotorSpin == 0.0f) {
        StepAutoCollective(heli, 1.0f);
        FinishCollective(heli);
        StepEnginePower(heli);
        return;
    }
    StepPedalKeys(heli, f);
    StepCollectiveInput(heli, a, b, wheelUp, wheelDown);
    const LiftGains gains = ComputeLiftGains(heli, f, b);
    const float ff = gFrameFactor;
    // The rate is integrated into the collective. Example: rate 1, climb 1, frame factor 1 adds
    // 2.5 per frame.
    if (heli->rotorSpeed >= 20.0f)
        Collective(heli) += CollectiveRate(heli) * 2.5f * gains.climb * ff;
    // Example: speed 10 gives 0.5. StepHoverHold reads this value.
    gHeliSpeedFactor = ClampFloat(0.05f * heli->speed, 0.05f, 1.0f);
    if (!StepDoubleTap(heli, a, b, wheelUp, wheelDown))
        StepAutoCollective(heli, gains.climb);
    FinishCollective(heli);
    if (heli->rotorSpeed >= 20.0f) {
        StepCyclic(heli, f);
        StepTiltAndLift(heli, f, gains);
    }
    if (heli->engineOn)
        StepHoverSwitch(heli, f);
    StepEnginePower(heli);
}

// The hover hold keeps the height too, through the flight model's position
// hold on the vertical axis: its target is the height where the pilot last
// let go of the collective (or switched the hold on).
void HoldHoverHeight(VehicleInstance* heli, const HullFrame& f, bool collectiveInput)
{
    VEK_FlightModel* fm = heli->flightModel;
    if (!fm)
        return;
    // The target is re-armed every frame the pilot touches the collective, or whenever the hold is
    // off. The target therefore ends at the height where input last stopped.
    if (collectiveInput || !VEK_GetFlightPositionHold(fm)) {
        VEK_SetFlightPositionHold(fm, 1);
        VEK_SetFlightHoldAxisX(fm, 0);
        VEK_SetFlightHoldAxisY(fm, 1);
        VEK_SetFlightHoldAxisZ(fm, 0);
        VEK_SetFlightHoldRangeY(fm, 1.0f);
        VEK_SetFlightHoldTargetY(fm, f.m[13]);
    }
}

void StepHoverHold(VehicleInstance* heli)
{
    HullFrame f;
    if (!heli->hoverMode || !ReadHull(heli, &f))
        return;
    const bool input = HeliAction(0) > 0.0f || HeliAction(1) > 0.0f || HeliWheelUp() || HeliWheelDown();
    HoldHoverHeight(heli, f, input);
    // While the pilot is hands-off, each frame restarts the automatic collective toward 0.
    if (!input)
        StartAutoCollective(0.0f);
    else
        gAutoCollective = 0;
    // Self-levelling nudges pitch and roll toward 180 by half the speed factor. Example: factor
    // 0.05 gives 0.025.
    const float q = 0.5f * std::fabs(gHeliSpeedFactor);
    if (f.pitch < 180.0f)
        gHeliFlightOps.applyPitch(heli->flightModel, -q);
    else if (f.pitch > 180.0f)
        gHeliFlightOps.applyPitch(heli->flightModel, q);
    if (f.roll < 180.0f)
        gHeliFlightOps.applyRoll(heli->flightModel, q);
    else if (f.roll > 180.0f)
        gHeliFlightOps.applyRoll(heli->flightModel, -q);
}

void ReleaseHoverHeight(VehicleInstance* heli)
{
    if (heli->flightModel)
        VEK_SetFlightPositionHold(heli->flightModel, 0);
}

void ResetHeliControls()
{
    // Zoom, field of view and the mouse settings are left as they are.
    gAutoCollective = 0;
    gAutoCollectiveTarget = 0.0f;
    gHeliSpeedFactor = 0.05f;
    sTapUp = TapCounter();
    sTapDown = TapCounter();
    sEngineKeyLatch = 0;
    sHoverKeyLatch = 0;
}
