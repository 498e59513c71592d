/*
 * Turns control amounts fed during a frame into one force and one torque on a Bullet body.
 * Controls add body-axis directions, scaled by parameter slots, into linearInput and torqueInput;
 * VEK_UpdateFlightModel then adds the position and attitude holds, scales the totals, computes
 * drag from the velocities, adds both to the body and zeroes the per-frame vectors. The update
 * reads the model's own copy of the parameters, so edits to the source struct do not reach it.
 * Input given after an update waits for the next one.
 */
#include "vek_flight_model.h"

#include "vek_physics_body.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>

namespace {

VEK_Vec4 Zero4() { return VEK_Vec4(0.0f, 0.0f, 0.0f, 0.0f); }

// The controls and holds read columns 0, 1 and 2 of this matrix as the body's x, y and z axes in
// world space, and m[12..14] as its position.
VEK_Matrix BodyMatrix(btRigidBody* body)
{
    VEK_Matrix m;
    VEK_GetBodyTransform(&m, body);
    return m;
}

VEK_Vec4 ToVec4(const btVector3& v, float w) { return VEK_Vec4(v.x(), v.y(), v.z(), w); }

// Column c of a GL matrix as a direction.
VEK_Vec4 Column(const VEK_Matrix& m, int c) { return VEK_Vec4(m.m[4 * c], m.m[4 * c + 1], m.m[4 * c + 2], 0.0f); }

void AddScaled(VEK_Vec4& to, const VEK_Vec4& v, float s)
{
    to.x += v.x * s;
    to.y += v.y * s;
    to.z += v.z * s;
}

// The angles of the holds: Euler angles plus 180 on each.
VEK_Vec4 HoldAngles(btRigidBody* body)
{
    btVector3 e;
    VEK_GetBodyEuler(&e, body);
    return VEK_Vec4(e.x() + 180.0f, e.y() + 180.0f, e.z() + 180.0f, 0.0f);
}

// A target is taken to within half a turn of the current angle.
float BringNear(float target, float current)
{
    // Example: target 350, current 10 gives 350 - 360 = -10, a 20-degree gap instead of 340. Only
    // one shift is made per side, so a target more than 540 degrees away stays more than half a
    // turn off.
    if (target > current + 180.0f) target -= 360.0f;
    if (target < current - 180.0f) target += 360.0f;
    return target;
}

// Share of the full hold force for an error: the error up to the range,
// divided by it. A range of 0 or below gives the full force for any error
// rather than a division by zero.
float HoldShare(float error, float range)
{
    // The negated comparison also sends NaN to the full-force branch.
    if (!(range > 0.0f)) return 1.0f;
    // Example: error -30 with range 60 gives 30 / 60 = 0.5; error 90 is capped at 60 and gives 1.
    // The sign is dropped, so callers choose the direction.
    return std::fmin(std::fabs(error), range) / range;
}

}  // namespace

// The params slots are copied, so later changes to *params do not reach the update. A null model
// is ignored; a null body is allowed and keeps every control and the update inert until
// VEK_SetFlightBody supplies one.
void VEK_InitFlightModel(VEK_FlightModel* model, btRigidBody* body, VEK_FlightParams* params)
{
    if (!model) return;
    for (int i = 0; i < VEK_FLIGHT_SLOT_COUNT; i++) model->params[i] = params ? params->slot[i] : 0.0f;
    model->source = params;
    model->body = body;
    model->userFlag0 = 0;
    model->userFlag1 = 0;
    model->bankLimitEnabled = 0;
    // Left unset by the original constructor; 0 is the sound start.
    model->limitPair0[0] = model->limitPair0[1] = 0.0f;
    model->limitPair1[0] = model->limitPair1[1] = 0.0f;
    model->bankLimits[0] = model->bankLimits[1] = 0.0f;
    model->positionHold = 0;
    model->holdAxis[0] = model->holdAxis[1] = model->holdAxis[2] = 0;
    model->holdTarget[0] = model->holdTarget[1] = model->holdTarget[2] = 0.0f;
    // A hold range of 1 means the position hold pushes with its full gain once the error reaches
    // one unit.
    model->holdRange[0] = model->holdRange[1] = model->holdRange[2] = 1.0f;
    model->attitudeHold = 0;
    model->holdHeading = model->holdPitch = model->holdRoll = 0;
    model->attitudeRange[0] = model->attitudeRange[1] = model->attitudeRange[2] = 360.0f;
    model->linearEnabled = 1;
    model->angularEnabled = 1;
    model->linearAxisY = model->linearAxisX = model->linearAxisZ = 1;
    model->angularAxisY = model->angularAxisX = model->angularAxisZ = 1;
    model->forwardLift = 1;
    model->sideLift = 1;
    model->gains[0] = model->gains[1] = model->gains[2] = model->gains[3] = 1.0f;
    model->currentAttitude = Zero4();
    // In the +180 scale these are level pitch and roll (180) with heading 90, that is an Euler
    // heading of -90.
    model->attitudeTargets = VEK_Vec4(90.0f, 180.0f, 180.0f, 0.0f);
    model->attitudeReference = VEK_Vec4(90.0f, 180.0f, 180.0f, 0.0f);
    VEK_ClearFlightInputs(model);
}

void VEK_DestroyFlightModel(VEK_FlightModel*) {}

void VEK_ClearFlightInputs(VEK_FlightModel* model)
{
    if (!model) return;
    // The update adds inputs into linearForce and angularForce with += and writes drag only on
    // enabled axes, so without this clear forces would grow from frame to frame and a disabled
    // axis would keep stale drag.
    model->linearDrag = Zero4();
    model->linearForce = Zero4();
    model->linearInput = Zero4();
    model->linearVelocity = Zero4();
    model->angularDrag = Zero4();
    model->angularForce = Zero4();
    model->torqueInput = Zero4();
    model->angularVelocity = Zero4();
}

// ---- Controls ------------------------------------------------------------------

void VEK_ApplyFlightLift(VEK_FlightModel* model, float amount)
{
    if (!model || !model->body) return;
    VEK_Matrix m = BodyMatrix(model->body);
    // Lift runs along the body's y column in world space, so it tilts with the body; the slot
    // scales it per unit of amount.
    AddScaled(model->linearInput, Column(m, 1), model->params[VEK_FLIGHT_LINEAR_SPEED_UP] * amount);
}

void VEK_ApplyFlightForward(VEK_FlightModel* model, float amount)
{
    if (!model || !model->body) return;
    VEK_Matrix m = BodyMatrix(model->body);
    VEK_Vec4 v = Column(m, 2);
    float s = model->params[VEK_FLIGHT_LINEAR_SPEED_FRONT] * amount;
    model->linearInput.x += v.x * s;
    // forwardLift is multiplied in as a number: 0 drops the world-y part of forward thrust so a
    // tilted body does not climb or sink from it, 1 keeps it.
    model->linearInput.y += v.y * s * static_cast<float>(model->forwardLift);
    model->linearInput.z += v.z * s;
}

void VEK_ApplyFlightSide(VEK_FlightModel* model, float amount)
{
    if (!model || !model->body) return;
    VEK_Matrix m = BodyMatrix(model->body);
    VEK_Vec4 v = Column(m, 0);
    // Negated, so a positive amount pushes along the body's -x column.
    float s = -model->params[VEK_FLIGHT_LINEAR_SPEED_RIGHT] * amount;
    model->linearInput.x += v.x * s;
    model->linearInput.y += v.y * s * static_cast<float>(model->sideLift);
    model->linearInput.z += v.z * s;
}

void VEK_ApplyFlightPitch(VEK_FlightModel* model, float amount)
{
    if (!model || !model->body) return;
    VEK_Matrix m = BodyMatrix(model->body);
    // Pitch torque is about the body's x column; yaw below is about its y column, and roll about
    // its z column.
    AddScaled(model->torqueInput, Column(m, 0), model->params[VEK_FLIGHT_ANGULAR_SPEED_UP] * amount);
}

void VEK_ApplyFlightYaw(VEK_FlightModel* model, float amount)
{
    if (!model || !model->body) return;
    VEK_Matrix m = BodyMatrix(model->body);
    AddScaled(model->torqueInput, Column(m, 1), model->params[VEK_FLIGHT_ANGULAR_SPEED_FRONT] * amount);
}

// Returns a factor in [-1, 1] that scales roll input: it falls towards 0 as the roll nears the
// bank limit on the side the amount pushes towards, and turns negative past it so the input pushes
// back.
float VEK_GetFlightRollFactor(VEK_FlightModel* model, float amount)
{
    if (!model || !model->body) return 0.0f;
    if (!model->bankLimitEnabled) return 1.0f;
    model->currentAttitude = HoldAngles(model->body);
    const float r = model->currentAttitude.z;
    const float reference = model->attitudeReference.z;
    if (amount > 0.0f) {
        const float limit = model->bankLimits[1];
        // Example: reference 180, positive limit 30, roll 195: t is 210, so the factor is 15 / 30
        // = 0.5; at roll 220 it is -10 / 30, about -0.33.
        const float t = BringNear(reference + limit, r);
        const float span = std::fabs(limit);
        // A limit of 0 makes any roll past the reference push back fully.
        if (r < t) return span > 0.0f ? std::fmin((t - r) / span, 1.0f) : 1.0f;
        if (t < r) return span > 0.0f ? std::fmax(-(r - t) / span, -1.0f) : -1.0f;
        return 0.0f;
    }
    if (amount < 0.0f) {
        const float limit = model->bankLimits[0];
        // Mirror case: limit -30 with reference 180 gives t = 150; roll 165 gives 0.5, which keeps
        // a negative amount negative, and roll 140 gives -0.33, which turns it into a push back
        // towards 150.
        const float t = BringNear(reference + limit, r);
        const float span = std::fabs(limit);
        if (t < r) return span > 0.0f ? std::fmin((r - t) / span, 1.0f) : 1.0f;
        if (r < t) return span > 0.0f ? std::fmax(-(t - r) / span, -1.0f) : -1.0f;
        return 0.0f;
    }
    return 0.0f;
}

void VEK_ApplyFlightRoll(VEK_FlightModel* model, float amount)
{
    if (!model || !model->body) return;
    float f = VEK_GetFlightRollFactor(model, amount);
    VEK_Matrix m = BodyMatrix(model->body);
    // Example: amount 1 with factor -0.5 gives torque of half the roll speed slot along the body's
    // -z.
    AddScaled(model->torqueInput, Column(m, 2), model->params[VEK_FLIGHT_ANGULAR_SPEED_RIGHT] * amount * f);
}

void VEK_AddFlightTorqueX(VEK_FlightModel* model, float value)
{
    // Added in world axes straight to torqueInput; the update still multiplies it by the angular
    // force and speed slots like every other torque input.
    if (model && model->body) model->torqueInput.x += value;
}

void VEK_AddFlightTorqueY(VEK_FlightModel* model, float value)
{
    if (model && model->body) model->torqueInput.y += value;
}

void VEK_AddFlightTorqueZ(VEK_FlightModel* model, float value)
{
    if (model && model->body) model->torqueInput.z += value;
}

// ---- Update --------------------------------------------------------------------

void VEK_UpdateFlightModel(VEK_FlightModel* model)
{
    if (!model || !model->body) return;
    btRigidBody* body = model->body;
    const float* s = model->params;

    if (model->linearEnabled) {
        // The position hold pushes towards world targets through linearInput, so its push is
        // scaled by the linear slots like pilot input.
        if (model->positionHold) {
            VEK_Matrix m = BodyMatrix(body);
            const float position[3] = {m.m[12], m.m[13], m.m[14]};
            // World x, y and z take the front, up and right stabilise slots in that order.
            const float gain[3] = {s[VEK_FLIGHT_LINEAR_STABILISE_FRONT], s[VEK_FLIGHT_LINEAR_STABILISE_UP],
                                   s[VEK_FLIGHT_LINEAR_STABILISE_RIGHT]};
            float* input[3] = {&model->linearInput.x, &model->linearInput.y, &model->linearInput.z};
            for (int a = 0; a < 3; a++) {
                // Only an exact match adds nothing. Example: target y 10, position 7, range 6,
                // gain 50: e = 3, share 0.5, so linearInput.y gains 25; with range 1 it gains the
                // full 50.
                if (!model->holdAxis[a] || model->holdTarget[a] == position[a]) continue;
                const float e = model->holdTarget[a] - position[a];
                const float sign = e > 0.0f ? 1.0f : -1.0f;
                *input[a] += sign * HoldShare(e, model->holdRange[a]) * gain[a];
            }
        }
        // Velocity is read before this frame's force is applied, so drag opposes the velocity
        // Bullet left from the last step.
        model->linearVelocity = ToVec4(VEK_GetBodyLinearVelocity(body), 1.0f);
        model->linearForce.x += model->linearInput.x;
        model->linearForce.y += model->linearInput.y;
        model->linearForce.z += model->linearInput.z;
        // Example: FFORCE 2 and SPEED 3 give scale 6, so input 10 becomes force 60; FDRAG 0.5
        // gives -1.5 per unit of velocity, so velocity 4 gives drag -6.
        const float scale = s[VEK_FLIGHT_LINEAR_FFORCE] * s[VEK_FLIGHT_LINEAR_SPEED];
        const float drag = -s[VEK_FLIGHT_LINEAR_FDRAG] * s[VEK_FLIGHT_LINEAR_SPEED];
        // An axis with its flag off keeps the raw, unscaled input and the cleared drag of 0.
        if (model->linearAxisX) {
            model->linearForce.x *= scale;
            model->linearDrag.x = drag * model->linearVelocity.x;
        }
        if (model->linearAxisY) {
            model->linearForce.y *= scale;
            model->linearDrag.y = drag * model->linearVelocity.y;
        }
        if (model->linearAxisZ) {
            model->linearForce.z *= scale;
            model->linearDrag.z = drag * model->linearVelocity.z;
        }
        // applyCentralForce multiplies by the body's linear factor and does
        // not wake the body.
        body->applyCentralForce(btVector3(model->linearDrag.x, model->linearDrag.y, model->linearDrag.z));
        // Both calls add into the body's force accumulator, so they sum with any other force given
        // before the step.
        body->applyCentralForce(btVector3(model->linearForce.x, model->linearForce.y, model->linearForce.z));
    }

    if (model->angularEnabled) {
        if (model->attitudeHold) {
            VEK_Matrix m = BodyMatrix(body);
            const VEK_Vec4 axisX = Column(m, 0), axisY = Column(m, 1), axisZ = Column(m, 2);
            model->currentAttitude = HoldAngles(body);
            const VEK_Vec4& e = model->currentAttitude;
            if (model->holdHeading) {
                // The target is brought within half a turn, so a target of 350 against a heading
                // of 10 becomes -10 and the torque takes the short way.
                const float t = BringNear(model->attitudeTargets.x, e.x);
                if (t != e.x) {
                    const float d = HoldShare(e.x - t, model->attitudeRange[0]);
                    // Heading torque is about the body's y column, negative when the target is
                    // below the current angle. Example: current 200, target 170, range 360: share
                    // 30 / 360, about 0.083 of the front stabilise slot, along -y.
                    AddScaled(model->torqueInput, axisY, (t < e.x ? -1.0f : 1.0f) * s[VEK_FLIGHT_ANGULAR_STABILISE_FRONT] * d);
                }
            }
            if (model->holdPitch) {
                const float t = BringNear(model->attitudeTargets.y, e.y);
                if (t != e.y) {
                    const float d = HoldShare(e.y - t, model->attitudeRange[1]);
                    // Pitch uses the opposite sign: a target below the current angle pushes along
                    // +x.
                    AddScaled(model->torqueInput, axisX, (t < e.y ? 1.0f : -1.0f) * s[VEK_FLIGHT_ANGULAR_STABILISE_UP] * d);
                }
            }
            if (model->holdRoll) {
                const float t = BringNear(model->attitudeTargets.z, e.z);
                if (t != e.z) {
                    const float d = HoldShare(e.z - t, model->attitudeRange[2]);
                    // Roll follows the heading rule: a target above the current angle pushes along
                    // +z.
                    AddScaled(model->torqueInput, axisZ, (e.z < t ? 1.0f : -1.0f) * s[VEK_FLIGHT_ANGULAR_STABILISE_RIGHT] * d);
                }
            }
        }
        // Same scheme as the linear half with the angular slots; torqueInput already holds
        // controls, raw torque and the hold terms.
        model->angularVelocity = ToVec4(VEK_GetBodyAngularVelocity(body), 1.0f);
        model->angularForce.x += model->torqueInput.x;
        model->angularForce.y += model->torqueInput.y;
        model->angularForce.z += model->torqueInput.z;
        const float scale = s[VEK_FLIGHT_ANGULAR_FFORCE] * s[VEK_FLIGHT_ANGULAR_SPEED];
        const float drag = -s[VEK_FLIGHT_ANGULAR_FDRAG] * s[VEK_FLIGHT_ANGULAR_SPEED];
        if (model->angularAxisX) {
            model->angularForce.x *= scale;
            model->angularDrag.x = drag * model->angularVelocity.x;
        }
        if (model->angularAxisY) {
            model->angularForce.y *= scale;
            model->angularDrag.y = drag * model->angularVelocity.y;
        }
        if (model->angularAxisZ) {
            model->angularForce.z *= scale;
            model->angularDrag.z = drag * model->angularVelocity.z;
        }
        // applyTorque adds world-space torque to the body's accumulator; drag and control torque
        // go in as two separate additions.
        body->applyTorque(btVector3(model->angularDrag.x, model->angularDrag.y, model->angularDrag.z));
        body->applyTorque(btVector3(model->angularForce.x, model->angularForce.y, model->angularForce.z));
    }

    // Also after a half was switched off, so no input waits for a later frame.
    VEK_ClearFlightInputs(model);
}

// ---- Setters and getters ----------------------------------------------------

void VEK_SetFlightBody(VEK_FlightModel* model, btRigidBody* body) { model->body = body; }
btRigidBody* VEK_GetFlightBody(const VEK_FlightModel* model) { return model->body; }
// Stored and returned only; no computation here reads either user flag, limitPair0, limitPair1 or
// gains.
void VEK_SetFlightUserFlag0(VEK_FlightModel* model, uint8_t on) { model->userFlag0 = on; }
uint8_t VEK_GetFlightUserFlag0(const VEK_FlightModel* model) { return model->userFlag0; }
void VEK_SetFlightUserFlag1(VEK_FlightModel* model, uint8_t on) { model->userFlag1 = on; }
uint8_t VEK_GetFlightUserFlag1(const VEK_FlightModel* model) { return model->userFlag1; }
// Switches the roll limiter in VEK_GetFlightRollFactor; bankLimits are kept either way.
void VEK_SetFlightBankLimit(VEK_FlightModel* model, uint8_t on) { model->bankLimitEnabled = on; }
uint8_t VEK_GetFlightBankLimit(const VEK_FlightModel* model) { return model->bankLimitEnabled; }

void VEK_SetFlightLimitPair0(VEK_FlightModel* model, float a, float b)
{
    model->limitPair0[0] = a;
    model->limitPair0[1] = b;
}

void VEK_GetFlightLimitPair0(const VEK_FlightModel* model, float* a, float* b)
{
    if (a) *a = model->limitPair0[0];
    if (b) *b = model->limitPair0[1];
}

void VEK_SetFlightLimitPair1(VEK_FlightModel* model, float a, float b)
{
    model->limitPair1[0] = a;
    model->limitPair1[1] = b;
}

void VEK_GetFlightLimitPair1(const VEK_FlightModel* model, float* a, float* b)
{
    if (a) *a = model->limitPair1[0];
    if (b) *b = model->limitPair1[1];
}

// Degrees from attitudeReference.z: negative serves negative roll amounts, positive serves
// positive ones, e.g. (-30, 45) with reference 180 lets roll run from 150 to 225.
void VEK_SetFlightBankLimits(VEK_FlightModel* model, float negative, float positive)
{
    model->bankLimits[0] = negative;
    model->bankLimits[1] = positive;
}

void VEK_GetFlightBankLimits(const VEK_FlightModel* model, float* negative, float* positive)
{
    if (negative) *negative = model->bankLimits[0];
    if (positive) *positive = model->bankLimits[1];
}

// Writes the model's copy of the slot; the update multiplies it into both the force scale and the
// drag of the linear half.
void VEK_SetFlightLinearSpeed(VEK_FlightModel* model, float value) { model->params[VEK_FLIGHT_LINEAR_SPEED] = value; }
float VEK_GetFlightLinearSpeed(const VEK_FlightModel* model) { return model->params[VEK_FLIGHT_LINEAR_SPEED]; }
void VEK_SetFlightAngularSpeed(VEK_FlightModel* model, float value) { model->params[VEK_FLIGHT_ANGULAR_SPEED] = value; }
float VEK_GetFlightAngularSpeed(const VEK_FlightModel* model) { return model->params[VEK_FLIGHT_ANGULAR_SPEED]; }
void VEK_SetFlightLinearEnabled(VEK_FlightModel* model, uint8_t on) { model->linearEnabled = on; }
uint8_t VEK_GetFlightLinearEnabled(const VEK_FlightModel* model) { return model->linearEnabled; }
void VEK_SetFlightAngularEnabled(VEK_FlightModel* model, uint8_t on) { model->angularEnabled = on; }
uint8_t VEK_GetFlightAngularEnabled(const VEK_FlightModel* model) { return model->angularEnabled; }
// The flag gates the force scale as well as the drag on that axis.
void VEK_SetFlightLinearDampingX(VEK_FlightModel* model, uint8_t on) { model->linearAxisX = on; }
void VEK_SetFlightLinearDampingY(VEK_FlightModel* model, uint8_t on) { model->linearAxisY = on; }
void VEK_SetFlightLinearDampingZ(VEK_FlightModel* model, uint8_t on) { model->linearAxisZ = on; }
uint8_t VEK_GetFlightLinearDampingX(const VEK_FlightModel* model) { return model->linearAxisX; }
uint8_t VEK_GetFlightLinearDampingY(const VEK_FlightModel* model) { return model->linearAxisY; }
uint8_t VEK_GetFlightLinearDampingZ(const VEK_FlightModel* model) { return model->linearAxisZ; }
void VEK_SetFlightAngularDampingX(VEK_FlightModel* model, uint8_t on) { model->angularAxisX = on; }
void VEK_SetFlightAngularDampingY(VEK_FlightModel* model, uint8_t on) { model->angularAxisY = on; }
void VEK_SetFlightAngularDampingZ(VEK_FlightModel* model, uint8_t on) { model->angularAxisZ = on; }
uint8_t VEK_GetFlightAngularDampingX(const VEK_FlightModel* model) { return model->angularAxisX; }
uint8_t VEK_GetFlightAngularDampingY(const VEK_FlightModel* model) { return model->angularAxisY; }
uint8_t VEK_GetFlightAngularDampingZ(const VEK_FlightModel* model) { return model->angularAxisZ; }
void VEK_SetFlightForwardLift(VEK_FlightModel* model, uint8_t on) { model->forwardLift = on; }
uint8_t VEK_GetFlightForwardLift(const VEK_FlightModel* model) { return model->forwardLift; }
void VEK_SetFlightSideLift(VEK_FlightModel* model, uint8_t on) { model->sideLift = on; }
uint8_t VEK_GetFlightSideLift(const VEK_FlightModel* model) { return model->sideLift; }
void VEK_SetFlightPositionHold(VEK_FlightModel* model, uint8_t on) { model->positionHold = on; }
uint8_t VEK_GetFlightPositionHold(const VEK_FlightModel* model) { return model->positionHold; }
void VEK_SetFlightHoldAxisX(VEK_FlightModel* model, uint8_t on) { model->holdAxis[0] = on; }
void VEK_SetFlightHoldAxisY(VEK_FlightModel* model, uint8_t on) { model->holdAxis[1] = on; }
void VEK_SetFlightHoldAxisZ(VEK_FlightModel* model, uint8_t on) { model->holdAxis[2] = on; }
uint8_t VEK_GetFlightHoldAxisX(const VEK_FlightModel* model) { return model->holdAxis[0]; }
uint8_t VEK_GetFlightHoldAxisY(const VEK_FlightModel* model) { return model->holdAxis[1]; }
uint8_t VEK_GetFlightHoldAxisZ(const VEK_FlightModel* model) { return model->holdAxis[2]; }
// World coordinates, compared with the body position m[12..14] on the matching axis.
void VEK_SetFlightHoldTargetX(VEK_FlightModel* model, float value) { model->holdTarget[0] = value; }
void VEK_SetFlightHoldTargetY(VEK_FlightModel* model, float value) { model->holdTarget[1] = value; }
void VEK_SetFlightHoldTargetZ(VEK_FlightModel* model, float value) { model->holdTarget[2] = value; }
float VEK_GetFlightHoldTargetX(const VEK_FlightModel* model) { return model->holdTarget[0]; }
float VEK_GetFlightHoldTargetY(const VEK_FlightModel* model) { return model->holdTarget[1]; }
float VEK_GetFlightHoldTargetZ(const VEK_FlightModel* model) { return model->holdTarget[2]; }
// The error at which the hold reaches its full gain; 0 or below gives the full gain for any error.
void VEK_SetFlightHoldRangeX(VEK_FlightModel* model, float value) { model->holdRange[0] = value; }
void VEK_SetFlightHoldRangeY(VEK_FlightModel* model, float value) { model->holdRange[1] = value; }
void VEK_SetFlightHoldRangeZ(VEK_FlightModel* model, float value) { model->holdRange[2] = value; }
float VEK_GetFlightHoldRangeX(const VEK_FlightModel* model) { return model->holdRange[0]; }
float VEK_GetFlightHoldRangeY(const VEK_FlightModel* model) { return model->holdRange[1]; }
float VEK_GetFlightHoldRangeZ(const VEK_FlightModel* model) { return model->holdRange[2]; }
void VEK_SetFlightAttitudeHold(VEK_FlightModel* model, uint8_t on) { model->attitudeHold = on; }
uint8_t VEK_GetFlightAttitudeHold(const VEK_FlightModel* model) { return model->attitudeHold; }
void VEK_SetFlightHoldHeading(VEK_FlightModel* model, uint8_t on) { model->holdHeading = on; }
void VEK_SetFlightHoldPitch(VEK_FlightModel* model, uint8_t on) { model->holdPitch = on; }
void VEK_SetFlightHoldRoll(VEK_FlightModel* model, uint8_t on) { model->holdRoll = on; }
uint8_t VEK_GetFlightHoldHeading(const VEK_FlightModel* model) { return model->holdHeading; }
uint8_t VEK_GetFlightHoldPitch(const VEK_FlightModel* model) { return model->holdPitch; }
uint8_t VEK_GetFlightHoldRoll(const VEK_FlightModel* model) { return model->holdRoll; }
void VEK_SetFlightAttitudeRangeHeading(VEK_FlightModel* model, float value) { model->attitudeRange[0] = value; }
void VEK_SetFlightAttitudeRangePitch(VEK_FlightModel* model, float value) { model->attitudeRange[1] = value; }
void VEK_SetFlightAttitudeRangeRoll(VEK_FlightModel* model, float value) { model->attitudeRange[2] = value; }
float VEK_GetFlightAttitudeRangeHeading(const VEK_FlightModel* model) { return model->attitudeRange[0]; }
float VEK_GetFlightAttitudeRangePitch(const VEK_FlightModel* model) { return model->attitudeRange[1]; }
float VEK_GetFlightAttitudeRangeRoll(const VEK_FlightModel* model) { return model->attitudeRange[2]; }

void VEK_SetFlightGains(VEK_FlightModel* model, float a, float b, float c, float d)
{
    model->gains[0] = a;
    model->gains[1] = b;
    model->gains[2] = c;
    model->gains[3] = d;
}

void VEK_GetFlightGains(const VEK_FlightModel* model, float* a, float* b, float* c, float* d)
{
    if (a) *a = model->gains[0];
    if (b) *b = model->gains[1];
    if (c) *c = model->gains[2];
    if (d) *d = model->gains[3];
}

// Angles in the +180 scale; w is stored but not read by the update.
void VEK_SetFlightAttitudeTargets(VEK_FlightModel* model, float heading, float pitch, float roll, float w)
{
    model->attitudeTargets = VEK_Vec4(heading, pitch, roll, w);
}

VEK_Vec4 VEK_GetFlightAttitudeTargets(const VEK_FlightModel* model) { return model->attitudeTargets; }

// Only z is read; heading, pitch and w are stored without use here.
void VEK_SetFlightAttitudeReference(VEK_FlightModel* model, float heading, float pitch, float roll, float w)
{
    model->attitudeReference = VEK_Vec4(heading, pitch, roll, w);
}
