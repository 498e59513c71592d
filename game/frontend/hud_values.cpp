/*
 * Turns a body's raw state into what the cockpit HUD shows. ComputeFlightValues projects the world
 * velocity onto the body axes and measures altitude over the ground. The other functions map those
 * values, or single fields of them, to needle angles, readout strings, instrument and overlay
 * inputs, and lamp placements. Nothing here keeps state between calls, and randomness only comes
 * in as an argument, so the same inputs always give the same outputs.
 */
#include "hud_values.h"

#include "render_state.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Output longer than 63 characters is cut by snprintf; the string stops at the terminating zero.
std::string Format(const char* format, double value)
{
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

FlightValues ComputeFlightValues(const float m[16], const float velocity[3], const float euler[3],
                                 float terrainHeight)
{
    FlightValues v;
    v.heading = euler[0];
    v.pitch = euler[1];
    v.bank = euler[2];
    // In a column-major matrix, m[0..2], m[4..6] and m[8..10] are the body's x, y and z axes, so
    // each dot product is the velocity component along one axis.
    v.side = Dot3(velocity, &m[0]);
    v.up = Dot3(velocity, &m[4]);
    v.forward = Dot3(velocity, &m[8]);
    v.x = m[12];
    v.y = m[13];
    v.z = m[14];
    v.ground = terrainHeight < 0.0f ? 0.0f : terrainHeight;  // open sea counts as ground at 0
    // Because negative terrain is raised to 0, a body at y = 5 over sea at -3 reads altitude 5,
    // not 8.
    v.altitude = v.y - v.ground;
    return v;
}

float HeliPowerValue(float collective, float relativeRotorSpeed, float engineSpool)
{
    // For example, collective 50, rotor speed 1 and spool 20 give 0 + 50 = 50; collective -50,
    // rotor 1 and spool 0 give -100.
    return (collective * relativeRotorSpeed - 50.0f) + engineSpool * 50.0f / 20.0f;
}

// Throttle is clamped first, so 0.25 gives -25 and anything above 1 gives 50.
float AircraftPowerValue(float throttle) { return -50.0f + 100.0f * ClampFloat(throttle, 0.0f, 1.0f); }

int32_t NeedleJitter(float v, int32_t randomValue)
{
    // Capped so that a wild reading cannot overflow the modulus; an unreadable one trembles not.
    const double spread = std::fabs(std::trunc(0.01 * (double)v));
    // Example: v = 250 gives spread 2 and range 3, so the jitter is 0, 1 or 2. A NaN v gives range
    // 1, which is always 0. The fmin cap keeps the int cast and the +1 from overflowing.
    const int32_t range = std::isnan(spread) ? 1 : (int32_t)std::fmin(spread, 1e6) + 1;
    // The remainder of a negative random value is negative, and abs folds it back into 0 ..
    // range-1.
    return std::abs(randomValue % range);
}

float SpeedNeedleAngle(float speed, int32_t jitter)
{
    const float v = std::fabs(speed * HUD_SPEED_FACTOR);
    // Example: speed 0.01 gives v = 32.5, and the angle is 90 - 58.5 = 31.5 degrees before the
    // jitter.
    return 90.0f - 2.0f * v * 0.89999f + (float)jitter;
}

float VehicleSpeedNeedleAngle(float speed, int32_t jitter)
{
    const float v = std::fabs(speed * HUD_SPEED_FACTOR);
    return 90.0f - 3.0f * (2.0f * v * 0.89999f) + (float)jitter;
}

float AltimeterNeedleAngle(float altitude) { return 90.0f - 36.0f * altitude; }

// Clamping starts at |verticalSpeed| = 24 (24 x 3.75 = 90). A climb of 10 gives -180 - 37.5 =
// -217.5.
float ClimbNeedleAngle(float verticalSpeed) { return -180.0f - ClampFloat(verticalSpeed * 3.75f, -90.0f, 90.0f); }

// Power -100 gives 0, power 0 gives -90 and power 100 gives -180, a half turn clockwise.
float PowerArcSweep(float power) { return (power + 100.0f) * -0.005f * 180.0f; }

float TurnBankAngle(float bank) { return ClampFloat(bank, -30.0f, 30.0f); }

float TurnBallOffset(float rate, float width) { return ClampFloat(rate * 7.0f, -0.03f * width, 0.03f * width); }

ClockHands ClockHandAngles(int32_t hours, int32_t minutes, int32_t seconds)
{
    // Integer maths: 3:30:15 gives hour 90 - 90 - 15 = -15, minute 90 - 180 = -90 and second 0.
    // Half a degree of the hour hand per minute is lost to truncation on odd minutes.
    return {90 - 30 * hours - minutes / 2, 90 - 6 * minutes, 90 - 6 * seconds};
}

std::string HudSpeedText(float value)
{
    const float f = value * HUD_SPEED_FACTOR;
    // Example: value 0.001 gives f = 3.25 and "{003". A value between the two bounds gets a
    // leading space, so "-0.5 x factor" still prints without a sign.
    const char* format = f >= 1.0f ? "{%03.0f" : (f <= -1.0f ? "}%03.0f" : " %03.0f");
    return Format(format, std::fabs(f));
}

std::string AltitudeText(float altitude) { return Format("ALT:%03.0f", altitude < 0.0f ? 0.0f : altitude); }

float CompassHeading(float heading)
{
    if (!std::isfinite(heading))
        return 0.0f;
    // fmod keeps the sign of -heading, so heading 90 gives -90, which the next line lifts to 270.
    const float c = std::fmod(-heading, 360.0f);
    return c < 0.0f ? c + 360.0f : c;
}

std::string HeadingText(float heading)
{
    // Rounded first, so that 359.6 reads 000 rather than 360.
    const long whole = std::lround(CompassHeading(heading)) % 360;
    return Format("%03.0f", (double)whole);
}

std::string ClockText(int32_t hours, int32_t minutes, int32_t seconds)
{
    char text[48];
    snprintf(text, sizeof text, "%02d:%02d.%02d", hours, minutes, seconds);
    return text;
}

std::string DistanceText(float distance)
{
    if (distance <= 1000.0f)
        return Format(" %03.0f m", distance);
    // Above 1000 the unit changes, so 1500 prints " 1.500 km". Exactly 1000 still prints " 1000
    // m".
    return Format(" %.3f km", distance / 1000.0f);
}

HudSubject ChooseHudSubject(bool heli, bool car, int32_t carControl, bool ship, int32_t shipControl)
{
    if (heli)
        return HUD_SUBJECT_FLYING;
    if (car && carControl >= 0)
        return HUD_SUBJECT_CAR;
    if (ship && shipControl >= 0)
        return HUD_SUBJECT_SHIP;
    return HUD_SUBJECT_NONE;
}

InstrumentInputs ComputeInstrumentInputs(const FlightValues& v, bool aircraft, float collective,
                                         float previousHeading, float frameFactor, int32_t hours, int32_t minutes,
                                         int32_t seconds)
{
    InstrumentInputs in;
    // In aircraft mode the first two horizon inputs take -pitch and bank instead of bank and
    // pitch.
    in.attitude[0] = aircraft ? -v.pitch : v.bank;
    in.attitude[1] = aircraft ? v.bank : v.pitch;
    in.attitude[2] = v.heading;
    in.speed[0] = v.forward * 0.00065f;
    in.speed[1] = v.side * 0.00065f;
    // The third speed input adds the absolute side speed, so sliding sideways never lowers it.
    in.speed[2] = (std::fabs(v.side) + v.forward) * 0.00065f;
    in.altitude = v.altitude;
    in.heading = -v.heading;
    in.power = 2.5f * collective;
    in.clock[0] = hours;
    in.clock[1] = minutes;
    in.clock[2] = seconds;
    in.turn[0] = -v.bank;
    // A heading that wraps between two renders gives one frame of full deflection.
    in.turn[1] = (previousHeading - v.heading) * frameFactor;
    return in;
}

OverlayInputs ComputeOverlayInputs(const FlightValues& v, bool aircraft, float powerValue, int32_t mode, float width,
                                   float height)
{
    OverlayInputs o = {};
    o.drawn = mode != 2;
    // Layout 1 lifts the overlay by 73% of the window height; every other layout leaves it in
    // place.
    o.lift = mode == 1 ? height - 0.27f * height : 0.0f;
    // This is half the panel's 0.00065 factor, so the overlay needles turn half as far for the
    // same speed.
    const float forward = v.forward * 0.000325f, side = v.side * 0.000325f;
    o.speed[0] = aircraft ? side : forward;
    o.speed[1] = aircraft ? forward : side;
    o.speed[2] = (v.forward + std::fabs(v.side)) * 0.000325f;
    o.power = powerValue * 2.5f;
    o.altitude = v.altitude;
    o.horizonShift[0] = mode == 1 ? 0.28f * width : 0.0f;
    o.horizonShift[1] = mode == 1 ? -0.23f * height : 0.0f;
    o.attitude[0] = aircraft ? -v.pitch : v.bank;
    o.attitude[1] = aircraft ? v.bank : v.pitch;
    o.attitude[2] = v.heading;
    return o;
}

int32_t ComputeHudLamps(bool autoHover, bool precisionOption, bool precision, bool engine, float width, float height,
                        HudLamp out[3])
{
    int32_t n = 0;
    // All lamps share one column 0.265 H in from the right edge. The precision lamp sits 0.25 H
    // further left on the upper line.
    const float x = width - 0.265f * height;
    out[n++] = {HUD_LAMP_AUTOHOVER, x, 0.21f * height, autoHover};
    if (precisionOption)  // without the option the lamp is not drawn at all
        out[n++] = {HUD_LAMP_PRECISION, x - 0.25f * height, 0.21f * height, precision};
    out[n++] = {HUD_LAMP_ENGINE, x, 0.07f * height, engine};
    return n;
}
