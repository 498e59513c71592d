#pragma once
// What the cockpit HUD reads and shows, as plain functions: the flight values
// of a body, the needle angles, the readout texts, which instruments and lamps
// draw with what inputs. The drawers (hud_gauges.h, hud.h) only put these on
// the screen.
#include <cstdint>
#include <string>

// Speeds reach the needles and readouts multiplied by this.
const float HUD_SPEED_FACTOR = 3250.0f;

// ---- Flight values ------------------------------------------------------------------
struct FlightValues {
    float heading, pitch, bank;  // degrees, the body's Euler angles
    float side, up, forward;     // linear velocity along the body's x, y and z axes
    float x, y, z;               // body position
    float ground;                // terrain height there, 0 over the sea
    float altitude;              // y above ground
};

// rotation: a column-major GL matrix (body axes are its first three columns);
// velocity: world linear velocity; euler: heading, pitch, bank; terrain: the
// terrain's height under the body.
FlightValues ComputeFlightValues(const float rotation[16], const float velocity[3], const float euler[3],
                                 float terrainHeight);

// The on-screen power value of a helicopter: collective (-50..50) times the
// relative rotor speed, less 50, plus the engine spool (0..20) scaled to 50.
float HeliPowerValue(float collective, float relativeRotorSpeed, float engineSpool);
// The aircraft's: -50 at no throttle to 50 at full.
float AircraftPowerValue(float throttle);

// ---- Needles and arcs (degrees, counter-clockwise) --------------------------------------
// 0 .. |trunc(0.01 v)| whole degrees from a random number.
int32_t NeedleJitter(float v, int32_t randomValue);
float SpeedNeedleAngle(float speed, int32_t jitter);         // 90 - 1.8 |speed x 3250|
float VehicleSpeedNeedleAngle(float speed, int32_t jitter);  // three times as fast
float AltimeterNeedleAngle(float altitude);                  // a turn per 10 units
float ClimbNeedleAngle(float verticalSpeed);                 // -180, quarter turn at +-24
float PowerArcSweep(float power);                            // 0 at -100
float TurnBankAngle(float bank);                             // clamped to +-30
float TurnBallOffset(float rate, float width);               // clamped to +-0.03 W
struct ClockHands {
    int32_t hour, minute, second;
};
ClockHands ClockHandAngles(int32_t hours, int32_t minutes, int32_t seconds);

// ---- Compass --------------------------------------------------------------------------
// North is world +z and east -x, so a body's Euler heading (its +z axis turned
// about +y, counter-clockwise seen from above) rises as it turns left; the
// compass heading, 0 to 360 clockwise from north, is its negative.
float CompassHeading(float heading);

// ---- Texts ----------------------------------------------------------------------------
// A speed readout of value x 3250: "{" marks 1 or more, "}" -1 or less.
std::string HudSpeedText(float value);
std::string AltitudeText(float altitude);  // "ALT:%03.0f", never below 0
std::string HeadingText(float heading);    // the compass heading as "%03.0f", 000 to 359
std::string ClockText(int32_t hours, int32_t minutes, int32_t seconds);
std::string DistanceText(float distance);  // " 123 m" up to 1000, then " 1.234 km"

// ---- What the HUD draws -------------------------------------------------------------------
enum HudSubject { HUD_SUBJECT_NONE, HUD_SUBJECT_FLYING, HUD_SUBJECT_CAR, HUD_SUBJECT_SHIP };
// The helicopter (or aircraft) first; a car or ship only with a control index of 0 or more.
HudSubject ChooseHudSubject(bool heli, bool car, int32_t carControl, bool ship, int32_t shipControl);

// The seven panel instruments' inputs.
struct InstrumentInputs {
    float attitude[3];  // the horizon's bank, pitch, heading
    float speed[3];     // forward, side, speed
    float altitude;
    float heading;
    float power;
    int32_t clock[3];
    float turn[2];  // bank, rate
};
InstrumentInputs ComputeInstrumentInputs(const FlightValues& v, bool aircraft, float collective,
                                         float previousHeading, float frameFactor, int32_t hours, int32_t minutes,
                                         int32_t seconds);

// The overlay's inputs and placement in a W x H window.
struct OverlayInputs {
    bool drawn;          // false in layout 2
    float lift;          // y translation of the whole overlay
    float speed[3];      // first, second, speed
    float power, altitude;
    float horizonShift[2];  // the extra move of the horizon
    float attitude[3];      // bank, pitch, heading
};
OverlayInputs ComputeOverlayInputs(const FlightValues& v, bool aircraft, float powerValue, int32_t mode, float width,
                                   float height);

// The status lamps of a helicopter or the aircraft, at their screen centres
// before the overlay's lift.
enum HudLampKind { HUD_LAMP_AUTOHOVER, HUD_LAMP_PRECISION, HUD_LAMP_ENGINE };
struct HudLamp {
    HudLampKind kind;
    float x, y;
    bool lit;
};
// Returns how many lamps went to out (2 without the precision option, else 3).
int32_t ComputeHudLamps(bool autoHover, bool precisionOption, bool precision, bool engine, float width, float height,
                        HudLamp out[3]);
