#pragma once
// The program actors: scripted people and scripted vehicles that follow a
// path of points. Each is one record of a fixed table; its behaviour comes
// from a program file or, for walkers, from a building's joint comments.
// Mission programs take slots 0..19, the global programs start at 20 and the
// walkers follow them.
#include <cstdint>

#include "mission_person.h"
#include "vek_math.h"
#include "vek_model.h"

class VEK_PhysicObject;
class VEK_Ragdoll;

enum {
    PROGRAM_POINT_CAPACITY = 100,
    POINT_ANIMATION_CAPACITY = 10,
    ACTOR_FLARE_CAPACITY = 300,
    FIRST_PROGRAM_SLOT = 20,
    ACTOR_MODEL_SLOTS = 27,
    ACTOR_ANIMATION_SLOTS = 30,
    FIRST_VEHICLE_ACTOR_MODEL = 22,
};

struct PointAnimation {
    uint8_t loop;
    int32_t animation;  // into gActorAnimations
    int32_t delayMin;   // ms
    int32_t delayMax;   // ms
};

struct ProgramPoint {
    uint8_t repeatPause;  // roll the idle chance again after a pause entry
    uint8_t run;
    float radius;         // goal scatter around the point
    float position[3];
    int32_t idleChance;   // percent
    int32_t reverseChance;
    int32_t next;
    int32_t prev;
    int32_t animationCount;  // 0..10
    PointAnimation animations[POINT_ANIMATION_CAPACITY];
};

struct ProgramActor {
    uint8_t active;
    uint8_t isVehicle;
    float vehicleSpeed;    // units per 1/60 s
    int32_t driveState;    // 0 stopped, 1 braking, 2 driving
    VEK_PhysicObject* body;
    VEK_Ragdoll* ragdoll;
    uint8_t loopPath;
    uint8_t actionActive;  // 0 freezes the actor
    uint8_t action;
    uint8_t lookAt;
    uint8_t repeatPath;
    uint8_t raycast;
    uint8_t collision;
    uint8_t seen;          // drawn in the last main view
    uint8_t pausePending;
    uint8_t pauseLoops;
    uint8_t turnedBack;
    float height;          // placement height, height above water while swimming
    float fixedHeight;
    uint8_t vanishAtGoal;
    uint8_t gotoActive;
    float gotoPoint[4];
    uint8_t ignoreControlledVehicle;
    int32_t pauseAnimation;
    int32_t pauseDelay;    // ms, 0 none
    uint8_t finished;
    int32_t pointCount;
    ProgramPoint points[PROGRAM_POINT_CAPACITY];
    int32_t rescueWords[2];
    MissionPerson person;
    VEK_Matrix matrix;
    float savedPosition[4];
    float targetPosition[4];
    int32_t modelIndex;    // into gActorModels
    int32_t currentPoint;
    int32_t targetPoint;
    float desiredHeading;
    uint8_t moving;
    uint8_t reverseDirection;  // 1 follows prev
    uint8_t previousDirection;
    float walkSpeed;       // units per 1/60 s
    uint32_t timerStart;   // ms
    int32_t timerDuration; // ms
    int32_t colourIndex;   // into the list colours, -1 none
    int32_t flareCount;
    int32_t flares[ACTOR_FLARE_CAPACITY][2];  // joint, flare group
    int32_t carryJoint;
    VEK_Ms3d_model* carriedModel;
    int32_t linkedDoor;
    int32_t linkedHeli;
    int32_t linkedCar;
    int32_t linkedShip;
};

extern ProgramActor gProgramActors[100];
extern int32_t gProgramActorCount;
extern int32_t gFirstProgramSlot;
extern int32_t gGlobalProgramCount;
extern int32_t gMissionProgramCount;
// The exit programs of the model lists' "#s_program" lines, by slot.
extern ProgramActor gListedActorPrograms[100];
extern VEK_Ms3d_model gActorModels[ACTOR_MODEL_SLOTS];
extern VEK_Ms3d_model gActorAnimations[ACTOR_ANIMATION_SLOTS];
// The mission number the level was loaded for: mission programs never come
// from a later mission's folder.
extern int32_t gProgramSetNumber;
extern const char* const gActorModelNames[ACTOR_MODEL_SLOTS];
extern const char* const gActorAnimationNames[ACTOR_ANIMATION_SLOTS];

void InitActorRecord(ProgramActor* a);
// Reads a program file into the record without clearing it first; false when
// the file does not open (the record untouched). Lines whose point, entry or
// model index or whose count lies outside the record are skipped with a log
// line.
bool LoadActorProgram(ProgramActor* a, const char* path);
// The same over text in memory (the fuzz entry and the file reader share it).
void ParseActorProgram(ProgramActor* a, const char* text, size_t length);
// Writes the record as a program file through a temporary file; false when
// it cannot be written.
bool SaveActorProgram(const ProgramActor* a, const char* path);

// The level's global programs into slots 20 upward.
void LoadPrograms();
// The mission's programs into slots 0..19 (none in free flight).
void LoadMissionPrograms();
// The person's model cloned from the actor's model entry and animation a
// (when not negative) taken over.
void SetProgramActorAnimation(ProgramActor* a, int32_t animation);

// Releases what the actor owns outside its record: the person's model, its
// body (and ragdoll); active 0.
void ReleaseProgramActor(ProgramActor* a);
// The actor's body destroyed and freed, if it has one.
void DestroyProgramActorBody(ProgramActor* a);
void ReleaseProgramActors();
void ReleaseMissionProgramActors();

// The person's model made a clone of source; its animation -1.
bool CreateActorModel(MissionPerson* person, const VEK_Ms3d_model* source);
// Fresh colours for the vehicle actors and the ground vehicles.
void RandomizeActorTimers();

void ClearBuoyBodies();

// The model list's actor entries: a model, a clip, an exit program, textures.
void LoadListedActorModel(int32_t index, const char* path);
void LoadListedActorAnimation(int32_t index, const char* path);
void LoadListedActorProgram(int32_t index, const char* path);
void LoadListedActorModelTextures(int32_t index);
void InstallActorListLoaders();

// The clip of gActorAnimations[a] taken into the person's model, at a random
// frame when randomStart is set, else from the clip's start.
void CopyActorAnimation(MissionPerson* person, int32_t a, bool randomStart);
