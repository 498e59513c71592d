#pragma once
// The cockpit HUD: the instrument panel rendered into gInstrumentTexture for
// the 3D cockpit, the gauges and lamps in the lower right corner in one of
// three layouts, and the compass tape with the time of day at the top.
#include <cstdint>

class btRigidBody;
class VEK_PhysicObject;

extern int32_t gHudMode;         // 0 normal, 1 raised, 2 no overlay; F5 advances it
extern float gHudPrevHeading;    // the heading of the last panel render
extern uint32_t& gInstrumentTexture;  // render target row 1

// The overlay and, when renderInstruments is set, first the panel texture.
// The time is the panel clock's.
void DrawHud(bool renderInstruments, int32_t hours, int32_t minutes, int32_t seconds);
// The compass tape and the time of day at the top centre; heading in degrees.
void DrawMissionClock(float heading, int32_t hours, int32_t minutes, int32_t seconds);
// The square map in a HUD cell whose lower-left corner is (x, y).
void DrawMinimap(float x, float y);

// The rigid body of a physic object; null for none.
btRigidBody* HudBody(VEK_PhysicObject* object);

// The vehicles the HUD and the map read that their owners have not built
// yet. Each is null until installed; null reads as "none" (no aircraft, a car
// with control index -1, an engine that is off), so such a vehicle shows no HUD.
struct HudSeams {
    btRigidBody* (*aircraftBody)();   // the add-on aircraft's body
    float (*aircraftThrottle)();      // 0..1
    bool (*aircraftEngineOn)();
    bool (*aircraftBraking)();        // braking on the ground
};
extern HudSeams gHudSeams;
