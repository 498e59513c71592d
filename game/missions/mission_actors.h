#pragma once
// The mission half of the game frame: effects, ground vehicles and the
// aircraft, the physics world's two half steps, the stretcher carriers'
// watch, the screen fade with the actions it runs at full black, and the rope
// key of a controlled helicopter.
#include <cstdint>

struct VEK_Matrix;

extern uint8_t gPlayerSeated;        // the walking body was removed by getting in
extern float gPhysicsStepSeconds;    // time the physics steps of the last frame took

// One simulated frame; dt is the frame time in seconds (1 / gFpsAverage).
// Without stepWorld the frame's world steps were already taken, sub-frame by
// sub-frame, through StepWorldPhysics.
void UpdateMissionActors(float dt, bool stepWorld = true);
// The aircraft, the ground vehicles and the world's two half steps of dt.
void StepWorldPhysics(float dt);
// The action of the fade, as it runs in the frame at full black; dt as above
// (the upright action shifts the helicopter by it).
void RunScreenFadeAction(int32_t action, float dt);
// Forgets the part number the fade last saw (a new flight).
void ResetMissionActors();

// Steps owned by parts built elsewhere; each does nothing while null.
struct MissionActorSeams {
    void (*updateAircraft)();        // the add-on aircraft's flight, in aircraft mode
    void (*advanceMissionPart)();    // the part advance at full black of a part-done fade
    void (*saveRespawnPoint)();      // the respawn checkpoint after a seat change or a new part
    // The aircraft's exit (door joint, or behind and above its body); false
    // without an aircraft.
    bool (*aircraftExitTransform)(VEK_Matrix* out);
    // The first frame after the menu handed the flight back (fade action 7);
    // null: the trees under objects and people cleared (the terrain fires' update).
    void (*menuReturned)();
    double (*seconds)();             // a clock for the physics timing; null: the profiler's
};
extern MissionActorSeams gMissionActorSeams;
