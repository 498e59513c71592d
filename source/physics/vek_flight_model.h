#pragma once
// The force-based flight model: control amounts fed during a frame become one
// force and one torque in the body's Bullet accumulators, with per-axis drag,
// an optional world-position hold and an optional attitude hold.
//
// Angles of the holds and the roll limiter are the body's Euler angles
// (heading, pitch, roll in degrees) plus 180, so level flight at heading 0
// reads (180, 180, 180).
#include "vek_flight_params.h"
#include "vek_math.h"

#include <cstdint>

class btRigidBody;

struct VEK_FlightModel {
    float params[VEK_FLIGHT_SLOT_COUNT];  // the copy the update reads
    VEK_FlightParams* source;             // kept for the owner
    btRigidBody* body;                    // every operation does nothing while null
    uint8_t userFlag0;
    uint8_t userFlag1;
    uint8_t bankLimitEnabled;
    float limitPair0[2];
    float limitPair1[2];
    float bankLimits[2];  // negative, positive (degrees)
    uint8_t positionHold;
    uint8_t holdAxis[3];  // x, y, z
    float holdTarget[3];
    float holdRange[3];
    uint8_t attitudeHold;
    uint8_t holdHeading, holdPitch, holdRoll;
    float attitudeRange[3];  // heading, pitch, roll
    uint8_t linearEnabled, angularEnabled;
    uint8_t linearAxisY, linearAxisX, linearAxisZ;
    uint8_t angularAxisY, angularAxisX, angularAxisZ;
    uint8_t forwardLift, sideLift;
    float gains[4];
    VEK_Vec4 currentAttitude;
    VEK_Vec4 attitudeTargets;    // heading, pitch, roll (+180); w unused
    VEK_Vec4 attitudeReference;  // z: the roll the bank limits count from
    VEK_Vec4 linearDrag;
    VEK_Vec4 linearForce;
    VEK_Vec4 linearInput;  // world-space force input of this frame
    VEK_Vec4 linearVelocity;
    VEK_Vec4 angularDrag;
    VEK_Vec4 angularForce;
    VEK_Vec4 torqueInput;  // world-space torque input of this frame
    VEK_Vec4 angularVelocity;
};

// Every field to its start value; params may be null (all gains 0).
void VEK_InitFlightModel(VEK_FlightModel* model, btRigidBody* body, VEK_FlightParams* params);
void VEK_DestroyFlightModel(VEK_FlightModel* model);
// Zeroes the eight per-frame vectors.
void VEK_ClearFlightInputs(VEK_FlightModel* model);

// Controls, accumulated until the next update. Axes are the body's columns.
void VEK_ApplyFlightLift(VEK_FlightModel* model, float amount);
void VEK_ApplyFlightForward(VEK_FlightModel* model, float amount);
void VEK_ApplyFlightSide(VEK_FlightModel* model, float amount);
void VEK_ApplyFlightPitch(VEK_FlightModel* model, float amount);
void VEK_ApplyFlightYaw(VEK_FlightModel* model, float amount);
void VEK_ApplyFlightRoll(VEK_FlightModel* model, float amount);
// Raw world-axis torque, no gain.
void VEK_AddFlightTorqueX(VEK_FlightModel* model, float value);
void VEK_AddFlightTorqueY(VEK_FlightModel* model, float value);
void VEK_AddFlightTorqueZ(VEK_FlightModel* model, float value);

// Once per frame: inputs, drag and holds into the body's force and torque.
void VEK_UpdateFlightModel(VEK_FlightModel* model);

// The roll limiter's factor for a roll amount, from the body's current roll
// (1 when the limiter is off). Stores the current attitude.
float VEK_GetFlightRollFactor(VEK_FlightModel* model, float amount);

// Setters and getters.
void VEK_SetFlightBody(VEK_FlightModel* model, btRigidBody* body);
btRigidBody* VEK_GetFlightBody(const VEK_FlightModel* model);
void VEK_SetFlightUserFlag0(VEK_FlightModel* model, uint8_t on);
uint8_t VEK_GetFlightUserFlag0(const VEK_FlightModel* model);
void VEK_SetFlightUserFlag1(VEK_FlightModel* model, uint8_t on);
uint8_t VEK_GetFlightUserFlag1(const VEK_FlightModel* model);
void VEK_SetFlightBankLimit(VEK_FlightModel* model, uint8_t on);
uint8_t VEK_GetFlightBankLimit(const VEK_FlightModel* model);
void VEK_SetFlightLimitPair0(VEK_FlightModel* model, float a, float b);
void VEK_GetFlightLimitPair0(const VEK_FlightModel* model, float* a, float* b);
void VEK_SetFlightLimitPair1(VEK_FlightModel* model, float a, float b);
void VEK_GetFlightLimitPair1(const VEK_FlightModel* model, float* a, float* b);
void VEK_SetFlightBankLimits(VEK_FlightModel* model, float negative, float positive);
void VEK_GetFlightBankLimits(const VEK_FlightModel* model, float* negative, float* positive);
void VEK_SetFlightLinearSpeed(VEK_FlightModel* model, float value);
float VEK_GetFlightLinearSpeed(const VEK_FlightModel* model);
void VEK_SetFlightAngularSpeed(VEK_FlightModel* model, float value);
float VEK_GetFlightAngularSpeed(const VEK_FlightModel* model);
void VEK_SetFlightLinearEnabled(VEK_FlightModel* model, uint8_t on);
uint8_t VEK_GetFlightLinearEnabled(const VEK_FlightModel* model);
void VEK_SetFlightAngularEnabled(VEK_FlightModel* model, uint8_t on);
uint8_t VEK_GetFlightAngularEnabled(const VEK_FlightModel* model);
void VEK_SetFlightLinearDampingX(VEK_FlightModel* model, uint8_t on);
void VEK_SetFlightLinearDampingY(VEK_FlightModel* model, uint8_t on);
void VEK_SetFlightLinearDampingZ(VEK_FlightModel* model, uint8_t on);
uint8_t VEK_GetFlightLinearDampingX(const VEK_FlightModel* model);
uint8_t VEK_GetFlightLinearDampingY(const VEK_FlightModel* model);
uint8_t VEK_GetFlightLinearDampingZ(const VEK_FlightModel* model);
void VEK_SetFlightAngularDampingX(VEK_FlightModel* model, uint8_t on);
void VEK_SetFlightAngularDampingY(VEK_FlightModel* model, uint8_t on);
void VEK_SetFlightAngularDampingZ(VEK_FlightModel* model, uint8_t on);
uint8_t VEK_GetFlightAngularDampingX(const VEK_FlightModel* model);
uint8_t VEK_GetFlightAngularDampingY(const VEK_FlightModel* model);
uint8_t VEK_GetFlightAngularDampingZ(const VEK_FlightModel* model);
void VEK_SetFlightForwardLift(VEK_FlightModel* model, uint8_t on);
uint8_t VEK_GetFlightForwardLift(const VEK_FlightModel* model);
void VEK_SetFlightSideLift(VEK_FlightModel* model, uint8_t on);
uint8_t VEK_GetFlightSideLift(const VEK_FlightModel* model);
void VEK_SetFlightPositionHold(VEK_FlightModel* model, uint8_t on);
uint8_t VEK_GetFlightPositionHold(const VEK_FlightModel* model);
void VEK_SetFlightHoldAxisX(VEK_FlightModel* model, uint8_t on);
void VEK_SetFlightHoldAxisY(VEK_FlightModel* model, uint8_t on);
void VEK_SetFlightHoldAxisZ(VEK_FlightModel* model, uint8_t on);
uint8_t VEK_GetFlightHoldAxisX(const VEK_FlightModel* model);
uint8_t VEK_GetFlightHoldAxisY(const VEK_FlightModel* model);
uint8_t VEK_GetFlightHoldAxisZ(const VEK_FlightModel* model);
void VEK_SetFlightHoldTargetX(VEK_FlightModel* model, float value);
void VEK_SetFlightHoldTargetY(VEK_FlightModel* model, float value);
void VEK_SetFlightHoldTargetZ(VEK_FlightModel* model, float value);
float VEK_GetFlightHoldTargetX(const VEK_FlightModel* model);
float VEK_GetFlightHoldTargetY(const VEK_FlightModel* model);
float VEK_GetFlightHoldTargetZ(const VEK_FlightModel* model);
void VEK_SetFlightHoldRangeX(VEK_FlightModel* model, float value);
void VEK_SetFlightHoldRangeY(VEK_FlightModel* model, float value);
void VEK_SetFlightHoldRangeZ(VEK_FlightModel* model, float value);
float VEK_GetFlightHoldRangeX(const VEK_FlightModel* model);
float VEK_GetFlightHoldRangeY(const VEK_FlightModel* model);
float VEK_GetFlightHoldRangeZ(const VEK_FlightModel* model);
void VEK_SetFlightAttitudeHold(VEK_FlightModel* model, uint8_t on);
uint8_t VEK_GetFlightAttitudeHold(const VEK_FlightModel* model);
void VEK_SetFlightHoldHeading(VEK_FlightModel* model, uint8_t on);
void VEK_SetFlightHoldPitch(VEK_FlightModel* model, uint8_t on);
void VEK_SetFlightHoldRoll(VEK_FlightModel* model, uint8_t on);
uint8_t VEK_GetFlightHoldHeading(const VEK_FlightModel* model);
uint8_t VEK_GetFlightHoldPitch(const VEK_FlightModel* model);
uint8_t VEK_GetFlightHoldRoll(const VEK_FlightModel* model);
void VEK_SetFlightAttitudeRangeHeading(VEK_FlightModel* model, float value);
void VEK_SetFlightAttitudeRangePitch(VEK_FlightModel* model, float value);
void VEK_SetFlightAttitudeRangeRoll(VEK_FlightModel* model, float value);
float VEK_GetFlightAttitudeRangeHeading(const VEK_FlightModel* model);
float VEK_GetFlightAttitudeRangePitch(const VEK_FlightModel* model);
float VEK_GetFlightAttitudeRangeRoll(const VEK_FlightModel* model);
void VEK_SetFlightGains(VEK_FlightModel* model, float a, float b, float c, float d);
void VEK_GetFlightGains(const VEK_FlightModel* model, float* a, float* b, float* c, float* d);
void VEK_SetFlightAttitudeTargets(VEK_FlightModel* model, float heading, float pitch, float roll, float w);
VEK_Vec4 VEK_GetFlightAttitudeTargets(const VEK_FlightModel* model);
void VEK_SetFlightAttitudeReference(VEK_FlightModel* model, float heading, float pitch, float roll, float w);
