#pragma once
// The running mission: the start from a clean world, the state machine that
// shows the part's text, keeps the clocks and tests the part's goal once a
// second, the failure, and the part advance at full black of the part-done
// fade (boarding, unloading, going back, the next part, success).
#include <cstdint>
#include <string>

struct MissionPart;
struct MissionPerson;
struct VehicleInstance;
struct CarInstance;
struct ShipInstance;
struct VEK_Vec4;
class VEK_PhysicObject;

// Puts the whole game back to the beginning of the loaded mission and
// switches it on (the menu's flight start and the restart control).
void StartMission();
// The parts, their targets and people, the buoys and the weather at part 0.
void SetupMissionParts();

// Once per drawn frame: counts the message timer down and runs the mission
// logic while a mission is active, else shows the ending message.
void UpdateMissionOverlay();
// The per-frame logic of a running mission (the mission's stored function).
void RunMissionLogic();
// Ends the mission in failure; a reason already given to the same failure
// stays.
void TriggerMissionFail();
// Ends the mission in failure for a reason the failure text names.
void FailMissionFor(uint8_t reason);
// The controlled helicopter was wrecked: a running mission fails for it.
void FailMissionHelicopterWrecked(const VehicleInstance* heli);

// Lines of "texts.gam" that say why a mission failed and how long a timed
// part has left (one "%s": the time).
enum { GAME_TEXT_TIME_UP = 26, GAME_TEXT_CRASHED = 27, GAME_TEXT_TIME_LEFT = 28 };
// Completes the current part (fade action 8 at full black).
void AdvanceMissionPart();

// The people of the reached target start walking (type 2 hold), or go back
// to their base animation.
void StartTargetPeopleWalking();
void StopTargetPeopleWalking();

// The part text as shown: the "%s" marks of a part with text inputs take the
// binding names of those actions in order; every other '%' stays as it is.
// The failure text without a part failure text is game text 24 with the
// restart binding and "ESCAPE"; a failure for a known reason (the time ran
// out, the helicopter was wrecked) says it first.
std::string MissionMessageText();

// The radius of the mover's sphere (the vehicle in use or the walking
// player) in the goal tests of the running parts: a target counts when the
// two spheres overlap.
constexpr float kMissionMoverRadius = 5.0f;
// How far a target's ring reaches, in metres across the ground round the
// target's middle: a mover anywhere inside it counts at every height within
// TargetRingHeight of the middle, up or down. A sphere gives no one width:
// three quarters of its reach (radius plus the mover's) up and down leaves
// the ring two thirds of that reach. A reach of 0 or less (or not a
// number) gives 0.
float TargetRingRadius(float targetRadius);
float TargetRingHeight(float targetRadius);

// The vehicle the player controls, by kind; null for none.
VehicleInstance* ControlledHeliInstance();
CarInstance* ControlledCarInstance();
ShipInstance* ControlledShipInstance();
// The translation of an object's body; false without one.
bool ObjectPosition(const VEK_PhysicObject* object, VEK_Vec4* at);
// The controlled helicopter's hull, else the ground vehicle's chassis, else
// the ship's body, with that vehicle's "#camdist"; false with none.
bool ControlledVehiclePosition(VEK_Vec4* at, float* cameraDistance);

// What the mission run asks of parts of the game built elsewhere; each may be
// null, and then that step does nothing.
struct MissionRunSeams {
    // The mission text box (text, timer, flags).
    void (*drawMissionText)(const char* text, float timer, int32_t flags);
    // The game loop's clock restarted at the system time: gGameTimeMs, the
    // frame tick and the paused-span bookkeeping. Null keeps gGameTimeMs.
    void (*restartGameClock)();
    // The respawn checkpoint marked invalid.
    void (*invalidateRespawn)();
    // The free camera's look angles reset (heading 180), with the clock.
    void (*resetFreeCameraLook)();
    // In developer mode: the free camera put to the camera position.
    void (*resetEditorCamera)();
};
extern MissionRunSeams gMissionRunSeams;
