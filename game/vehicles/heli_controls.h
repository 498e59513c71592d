#pragma once
// The pilot's side of the helicopter update: engine start-up and rotor speed,
// engine power, the collective with its input modes, automatic movement and
// double tap, the pedal, the cyclic, hover hold, the precision gain, and the
// forces and torques that turn them into flight. Every step runs inside one
// UpdateVehicleInstance call for one helicopter.
#include <cstdint>

struct VehicleInstance;
struct VEK_FlightModel;

// The flight model as the control law calls it. Tests swap in a recorder.
struct HeliFlightOps {
    void (*applyLift)(VEK_FlightModel* model, float amount);
    void (*applyPitch)(VEK_FlightModel* model, float amount);
    void (*applyRoll)(VEK_FlightModel* model, float amount);
    void (*addTorqueY)(VEK_FlightModel* model, float value);
    // A world vector straight into the force accumulator.
    void (*addForce)(VEK_FlightModel* model, float x, float y, float z);
    void (*update)(VEK_FlightModel* model);
};
extern HeliFlightOps gHeliFlightOps;
// The table that drives the engine's flight model.
extern const HeliFlightOps kEngineHeliFlightOps;

// Indices of VehicleInstance::controlState.
enum {
    CONTROL_COLLECTIVE = 0,       // -50..50
    CONTROL_COLLECTIVE_RATE = 1,  // -1..1
    CONTROL_PEDAL = 2,            // yaw input, decays every frame
};

// Shared by every helicopter.
extern uint8_t gAutoCollective;
extern float gAutoCollectiveTarget;
extern float gHeliSpeedFactor;   // clamp(0.05 x speed, 0.05, 1) of the last piloted helicopter
extern uint8_t gZoomView;        // precision mode: gain 0.25 on the fine controls
extern float gTargetFieldOfView; // 45 in precision mode, else 60
extern int32_t gMouseDelta[2];   // this frame's mouse movement (pixels), stored by the frame step
extern float gGroundMarkerFade;  // min(1, 0.15 x clearance under the helicopter), left by the ground marker; scales the tilt forces
extern uint8_t gMouseControlMode;  // 0 the mouse flies, 1 turns the orbit, 2 aims the searchlight
extern float gMouseLookRate;       // degrees per mouse unit per frame

// Inputs the steps read (action map, wheel and mouse buttons), 0 without a map.
float HeliAction(int32_t action);
bool HeliWheelUp();
bool HeliWheelDown();

// A piloted helicopter: pilot 0 and nobody on foot.
bool IsHeliPiloted(const VehicleInstance* heli);
// 2.2 x "#torque" / "#mass".
float EnginePowerCeiling(const VehicleInstance* heli);

// The steps, in the order the update runs them (see UpdateVehicleInstance).
void StepRotorSpeed(VehicleInstance* heli);                  // every helicopter, first
void StepInvertedLift(VehicleInstance* heli, uint8_t engineWasOn);
void StepFlightModel(VehicleInstance* heli, uint8_t engineWasOn);
void StepPedalCoupling(VehicleInstance* heli);               // piloted, without flight assistance
void StepEngineKey(VehicleInstance* heli);                   // piloted, with a main rotor
// Pedal keys, collective, cyclic, tilt and lift, hover switch and engine
// power of a piloted helicopter (the map area runs before it in the update).
void StepPilotControls(VehicleInstance* heli);
// Hover-hold collective and self-levelling in the hull velocity step.
void StepHoverHold(VehicleInstance* heli);
// The height hold of a helicopter whose hover hold is off lets go.
void ReleaseHoverHeight(VehicleInstance* heli);

// Back to the start state: automatic collective, tap counters, latches.
void ResetHeliControls();
